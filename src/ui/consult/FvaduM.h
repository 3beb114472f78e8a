#pragma once
// The cellar-book sheet of one stock line: the wine, its balance, storage and
// drinking window, its movements with running balance and values, its notes
// and label picture; it opens the rack plans of the line and prints the sheet.
#include <QtCore/QStringList>

#include <vector>

#include "app/FormBase.h"
#include "db/access/ListesMvt.h"
#include "ui/consult/Consultation.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

class FvaduM : public FormBase {
    Q_OBJECT
public:
    explicit FvaduM(QWidget* parent = nullptr);
    // Shows the sheet of gSolId (0: of the current records): modal over the
    // history window, else the caller hides and comes back when it closes.
    static void Ouvre(QWidget* appelant, bool modale = false);
    void MarqueModale() { m_modaleSurFenetre = true; }

    QLabel *Titre1 = nullptr, *Titre2 = nullptr, *Titre3 = nullptr, *Label1 = nullptr, *Label2 = nullptr,
           *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr,
           *Solde = nullptr, *Comment = nullptr, *Empl = nullptr, *Notes = nullptr, *Im1 = nullptr,
           *FormName = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QPlainTextEdit* Txt = nullptr;
    QPushButton *Enre = nullptr, *PlVad = nullptr, *Imprimer = nullptr, *Imprimante = nullptr,
                *Abandon = nullptr;
    QStringList List1;          // racks holding the line
    QListWidget* LC = nullptr;  // cells of the line in the rack whose plan is open
    bool ImageChargee = false;

    void Charger_VinCourant();
    void Charger_Etiquette();
    void ImpLV1Ent();
    void RemplirLV1Mvt();
    void Txt_Change();
    void Enre_Click();
    void PlVad_Click();
    void Imprimante_Click();
    void Imprimer_Fiche();
    // The sheet read again after another user's changes, when the user asks;
    // notes typed and not saved stay as typed.
    void Relire();

    static constexpr int kLargeur = 13980;
    static constexpr int kHauteur = 9720;

protected:
    void Form_Load() override;
    bool Form_QueryUnload() override;
    void Form_Activate() override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The wine, its line and its movements as the records hold them.
    void Charger_Fiche();
    int32_t m_solLu = 0;  // the stock line on show
    std::vector<MouvementDetail> m_detail;  // movements of the line, in date order
    consult::CleNotes m_cle;
    bool m_chargee = false;
};

namespace consult {
// The container word of a balance line: its plural for more than one bottle,
// else the label as stored (Italian and Catalan singular endings restored).
QString MotContenant(const QString& libelle, long long bouteilles);
}  // namespace consult
