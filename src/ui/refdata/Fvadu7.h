#pragma once
// The supplier dialogs: Fvadu7 creates a supplier, Fvadu71 modifies one.
#include "db/access/Fournisseur.h"
#include "ui/refdata/FenetreRef.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The new-supplier dialog's answer: "1" after a save, "9" after any other close.
extern QString gFouEnregistre;

class Fvadu7 : public FenetreRef {
    Q_OBJECT
public:
    explicit Fvadu7(QWidget* parent = nullptr) : Fvadu7(QStringLiteral("Fvadu7"), parent) {}

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr;
    QComboBox* LTyp = nullptr;
    QLineEdit *Nom = nullptr, *Adr = nullptr, *CPo = nullptr, *Vil = nullptr, *Tel = nullptr, *Fax = nullptr,
              *Obs = nullptr;
    QPushButton *OK = nullptr, *Annul = nullptr;

    void LTyp_Click();
    void Ajouter_TypFou();
    virtual void OK_Click();
    void Annul_Click();

    // Shows the dialog modally with the name typed in the entry window; returns
    // the text of its name box when it closed (gFouEnregistre says whether it saved).
    static QString Affiche(QWidget* parent, const QString& nom);

protected:
    Fvadu7(const QString& nom, QWidget* parent);
    void Form_Load() override;
    bool Form_QueryUnload() override;
    QString cle(const char* suffixe) const { return nom() + QLatin1String(suffixe); }
    // The texts of the boxes and the type chosen copied into f.
    void CopieBoites(Rec_Fournisseur& f) const;
    // A type chosen and a name typed; otherwise told, and false.
    bool SaisieComplete();
    // A supplier of that name other than fouId: told, and true.
    bool NomPris(int32_t fouId);
    bool m_modif = false;
    bool m_ajoutTypeEnCours = false;
};

class Fvadu71 : public Fvadu7 {
    Q_OBJECT
public:
    explicit Fvadu71(const QString& fournisseur, QWidget* parent = nullptr);
    void OK_Click() override;
    // Shows the dialog modally on the supplier of that name.
    static void Affiche(QWidget* parent, const QString& fournisseur);

protected:
    void Form_Load() override;

private:
    // A save refused: the columns another user changed too, as stored now.
    void DitChangees(const QStringList& colonnes, const Rec_Fournisseur& stocke);
    QString m_fournisseur;
    int32_t m_fouId = 0;  // the supplier loaded, 0 when it is gone
    Rec_Fournisseur m_lu;  // as read when loaded
};
