#pragma once
// The login dialog: user name and password of a secured data file, or of an
// account of a cellar on a server (the name proposed, the password kept on
// this computer when asked).
#include <QtWidgets/QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

class FvaduU : public QDialog {
    Q_OBJECT
public:
    explicit FvaduU(QWidget* parent = nullptr);
    ~FvaduU() override;

    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtPassword = nullptr;
    // On a server cellar: the password kept in the server's password file once the server took it.
    QCheckBox* Retenir = nullptr;
    QLabel* lblLabels[2] = {};
    QLabel* lblTitle = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Fermer = nullptr;
    QLabel* FormName = nullptr;
    QLabel* Image2 = nullptr;
    QFrame* Frame1 = nullptr;
    QFrame* Frame2 = nullptr;

    void Form_Load();
    void OK_Click();
    void Fermer_Click();
    void Form_Unload();

    // True once OK was pressed.
    bool valide() const { return m_valide; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void creeControles();
    QString m_sectionSauvee;
    int m_souris = 0;
    bool m_charge = false;
    bool m_valide = false;
};

// Shows the dialog modally; false when the user cancelled.
bool DemandeLogin();
namespace adodb {
class Workgroup;
}
// Asks for a user name and password (gDemandeLogin) until the workgroup file
// accepts them, telling each refusal. false when the user cancels: the user
// and password of before are kept.
bool IdentifieUtilisateur(const adodb::Workgroup& securite);
