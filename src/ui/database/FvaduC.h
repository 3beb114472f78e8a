#pragma once
// The backup window: copies the data file in use to a target the user chooses.
// What the caller finds in gModifBase afterwards: "0" after a copy, "a" after
// Cancel, its own mark when the window was closed otherwise, except that the
// backup command's mark "S" becomes "1" when no copy was made (the changes
// are still to be backed up); gBackup becomes the target of a copy and
// gRapSauv follows the reminder box.
#include <cstdint>

#include "app/FormBase.h"
#include "db/TableSet.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class FvaduC : public FormBase {
    Q_OBJECT
public:
    explicit FvaduC(QWidget* parent = nullptr);

    QLabel* Etiq1 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* Changer = nullptr;
    QCheckBox* Rappel = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* Sauvegarder = nullptr;
    QPushButton* Annuler = nullptr;
    QLabel* FormName = nullptr;

    void Changer_Click();
    void Rappel_Click();
    void Sauvegarder_Click();
    void Annuler_Click();
    void MajRappel();
    // 0 when the copy is complete; else the error number, the error reported.
    int32_t CopyFile(const QString& source, const QString& cible);

    // Shows the window modally over the main window.
    static void Affiche();

protected:
    // The window's name, the module its reports name, the start of its
    // geometry settings and its design size (twips).
    FvaduC(const QString& nom, const QString& module, const QString& prefixeGeometrie, int largeur,
           int hauteur, QWidget* parent);
    // Key of this window's section.
    QString Cle(const char* suffixe) const;
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Activate() override;
    bool eventFilter(QObject* objet, QEvent* e) override;
    // What a variant adds: its texts, and its controls for the resizing.
    virtual void ChargeTextesPropres() {}
    virtual void EnregistreControlesPropres() {}

private:
    void creeControles();
    // Enter: the default button.
    void Entree();
    // "0396mes" with the number and its description.
    void MessageErreurFichier(int32_t numero);
    void ChargeGeometrieSauvegarde();
    const QString m_module;
    const QString m_prefixe;
    const int m_largeur;
    const int m_hauteur;
    int m_haut = 0;
    int m_gauche = 0;
};
