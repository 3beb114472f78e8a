#pragma once
// What the pairings window and its read-only twin share: a wine chosen on
// the left, a dish on the right, and one list of the dishes of the wine
// (mode 1) or of the wines of the dish (mode 2).
#include <vector>

#include "pairing/Accords.h"
#include "pairing/FenetreAccord.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class AccordsVins : public FenetreAccord {
    Q_OBJECT
public:
    static constexpr int kLargeur = 12255;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label17 = nullptr;
    QComboBox* LPays = nullptr;
    QComboBox* LTer = nullptr;
    QComboBox* LApp = nullptr;
    QComboBox* LCru = nullptr;
    QComboBox* LCat = nullptr;
    QComboBox* LMill = nullptr;
    QComboBox* LTMt = nullptr;
    QComboBox* LMet = nullptr;
    QPushButton* Recette = nullptr;
    QPushButton* LMetsVin = nullptr;
    QTreeWidget* LstV1 = nullptr;
    QPushButton* LVinsMet = nullptr;
    QPushButton* Reinit = nullptr;
    QPushButton* Fermer = nullptr;
    QLabel* FormName = nullptr;

    int ModeLV1 = 0;
    bool MetsCharges = false;
    bool VinsCharges = false;
    bool ClicLV1 = false;
    std::vector<Rec_LigneMet> TabMets;
    std::vector<Rec_LigneVin> TabVins;

    void LPays_Click();
    void LTer_Click();
    void LApp_Click();
    void LCru_Click();
    void LCat_Click();
    void ListeMetsVin();  // LMill
    void LTMt_Click();
    void ListeVinsMet();  // LMet
    void LMetsVin_Click();
    void LVinsMet_Click();
    void LstV1_Click();
    void Reinit_Click();
    void Recette_Click();
    void AffQteStock();

    // Column widths (twips) of a list mode for a list W twips wide.
    static std::vector<int> LargeursColonnes(int mode, int largeur);
    // Chooses entry index of a list and runs its handler, as a user's choice does.
    void Choisit(QComboBox* liste, int index);

protected:
    // consultation: the read-only twin (no add, no delete, each dish once).
    AccordsVins(const QString& nom, int hauteur, bool consultation, QWidget* parent);

    // The texts, the lists filled, the geometry; then the window's own steps.
    void ChargeAccords(std::initializer_list<QWidget*> propres);
    // What the selection allows (the pairings window's add and delete).
    virtual void EtatBoutons() {}
    virtual void ReinitPropre() {}
    QString Cle(const char* numero) const;
    void Protege(const char* procedure, const std::function<void()>& f);
    void ImpLV1Mets();
    void ImpLV1Vins();
    void RemplirLV1Mets();
    void RemplirLV1Vins();
    void ActiverBoutonsListe();
    // The current pairing from a first row.
    static void AccordCourant(int32_t cmtId);
    // The vintage id of LMill's choice: 0 for the entry without vintage.
    int32_t MillesimeChoisi() const;

    bool m_consultation;

private:
    void Vide(QComboBox* l);
    // Highlights the first row choisie accepts, else the first row.
    void Surligne(const std::function<bool(const QTreeWidgetItem&)>& choisie);
    bool ChoisitTexte(QComboBox* l, const QString& texte);
    void Colonnes(const QStringList& titres);
    QHash<QComboBox*, std::function<void()>> m_handlers;
};
