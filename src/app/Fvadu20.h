#pragma once
// The error window: shows the last error report, its details, and copies or
// prints them.
#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;
class QFrame;
class QPlainTextEdit;

class Fvadu20 : public QDialog {
    Q_OBJECT
public:
    explicit Fvadu20(QWidget* parent = nullptr);
    ~Fvadu20() override;

    QLabel* imgError = nullptr;
    QLabel* ImgErrEx = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* CmdPrint = nullptr;
    QPushButton* CmdClipBrd = nullptr;
    QPushButton* cmdDetails = nullptr;
    QFrame* Line1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QLabel* FormName = nullptr;

    void Form_Load();
    void Form_Unload();
    void cmdOK_Click();
    void CmdPrint_Click();
    void CmdClipBrd_Click();
    void cmdDetails_Click();

    // The details of gErreur, lines joined by CR LF.
    static QString TexteDetails();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Lays the buttons out from their texts; the window width that holds them.
    int DisposeBoutons();
    void creeControles();
    QString m_sectionSauvee;
    bool m_charge = false;
    int m_plusHaut = 0;  // twips the message takes beyond its designed lines
};
