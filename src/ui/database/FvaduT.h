#pragma once
// Users and groups of the workgroup file in use: accounts, memberships, the
// access level of each group on the tables, and passwords. Creations and
// deletions take effect at once; memberships, levels and passwords when the
// page shown is applied.
#include <QtCore/QStringList>

#include "app/FormBase.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabBar;

// Rights masks of the three access levels, written on every table of the walk.
inline constexpr qint32 kDroitsLecture = qint32(0x80020000u);
inline constexpr qint32 kDroitsEcriture = qint32(0xC00FCD00u);
inline constexpr qint32 kDroitsAdmin = qint32(0x000E0000u);
// What a group given kDroitsLecture reads back (read data comes with read design).
inline constexpr qint32 kDroitsLectureLus = qint32(0x80020400u);

// The level a group's rights on a table read back as: the option that shows
// it (1 read only, 2 read and write, 3 administrator, 4 no access), or 0 for
// rights that make none of them.
int NiveauDeDroits(qint32 droits);

// Tables whose rights the window sets, in catalog order: linked and local
// tables of gCatalog, system tables left out.
QStringList TablesDroits();

class FvaduT : public FormBase {
    Q_OBJECT
public:
    explicit FvaduT(QWidget* parent = nullptr);

    QTabBar* Tab1 = nullptr;
    QFrame* Fram1[3] = {};
    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* LUsr = nullptr;
    QPushButton* NUsr = nullptr;
    QPushButton* SUsr = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* List1 = nullptr;
    QListWidget* List2 = nullptr;
    QListWidget* List3 = nullptr;
    QPushButton* Inscr = nullptr;
    QPushButton* DesInscr = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* LGrp = nullptr;
    QPushButton* NGrp = nullptr;
    QPushButton* SGrp = nullptr;
    QWidget* Picture1 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* PswdA = nullptr;
    QLineEdit* PswdN = nullptr;
    QLineEdit* PswdC = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Ann = nullptr;
    QPushButton* Apply = nullptr;
    QLabel* FormName = nullptr;

    void Tab1_Click();
    void LUsr_Click();
    void NUsr_Click();
    void SUsr_Click();
    void Inscr_Click();
    void DesInscr_Click();
    void LGrp_Click();
    void NGrp_Click();
    void SGrp_Click();
    void Option_Click();
    void Apply_Click();
    void OK_Click();
    void Ann_Click();
    void Pswd_Change();

    // The page shown: 0 before the first, then 1 to 3.
    int page() const { return m_page; }
    // The user the password page acts on.
    QString utilisateur() const { return m_utilisateur; }

    // Opens the window modeless; it deletes itself when it unloads and shows
    // the main window again.
    static void Affiche();

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Unload() override;
    void Form_Activate() override;

private:
    void creeControles();
    bool AppliqueMembres();
    bool AppliqueDroits();
    bool AppliqueMotPasse();
    // Runs a handler's work; a failing call is reported and the window stays usable.
    template <class F> bool Protege(const char* procedure, F&& travail);

    // The chosen group's level as the workgroup gave it (NiveauDeDroits).
    int niveauChoisi() const;
    void montreNiveau(int niveau);

    int m_page = 0;
    int m_niveauLu = 0;
    QString m_utilisateur;
    bool m_detruire = false;
};
