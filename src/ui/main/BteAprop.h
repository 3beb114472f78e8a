#pragma once
// The about box: name, version, maker and the system panel.
#include "app/FormBase.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class BteAprop : public FormBase {
    Q_OBJECT
public:
    explicit BteAprop(QWidget* parent = nullptr);
    QLabel* Eti_App = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Eti_Version = nullptr;
    QLabel* Label1 = nullptr;  // maker line
    QLabel* Eti_Info = nullptr;
    QPlainTextEdit* Eti_ValeursInfo = nullptr;
    QPushButton* Version = nullptr;
    QPushButton* OK = nullptr;

    // Pause between two steps of the opening and closing animation (ms).
    static int Pause;
    // The system panel's text for a system line and a processor.
    static QString TexteSysteme(const QString& systeme, const struct InfoProcesseur& p, const QString& ado);

    void OK_Click();
    // Opens the box (not modal); it shows the main window again when it unloads.
    static void Affiche();

protected:
    void Form_Load() override;
    void Form_Unload() override;

private:
    void Anime(bool ouverture);
};
