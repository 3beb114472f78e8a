#pragma once
// What the movement windows share: the input check, the program-wide state of
// a movement being typed, the work file of chosen rack cells, the typed
// numbers and dates, and the lists that also take typed text.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/qnamespace.h>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "app/EcritureReprise.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "db/access/Sortie.h"
#include "racks/layout/RngEntete.h"
#include "reports/EtatsGlobaux.h"
#include "base/EtatCommandes.h"
#include "ui/consult/Consultation.h"
#include "ui/refdata/Fvadu7.h"

class QComboBox;
class QFile;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
struct Rec_Solde;
namespace ui {
class ListSink;
}

extern int16_t gSaisieInvalide;  // 0 complete, 1 refused
extern int16_t gTypeCourant;     // 99: the exit window's balance label is left alone
extern int32_t gNbCasesPlacees;  // cells chosen for the entry being typed
extern bool gLVActif;            // the report list reacts to the mouse
// Texts handed to the short-code and volume dialogs and back.
extern QString gLibSaisie, gCodeAbrege, gLibContenant, gVolContenant;

// The controls the input check reads; the exit window has no title, supplier
// or classification list.
struct ControlesMouvement {
    bool entree = true;
    QComboBox *LPays = nullptr, *LTer = nullptr, *LApp = nullptr, *LTit = nullptr, *LFou = nullptr,
              *LCru = nullptr, *LCou = nullptr, *LCnt = nullptr, *LMil = nullptr, *LCla = nullptr;
    QLineEdit* Qté = nullptr;
    QLabel* Solde = nullptr;
    QPushButton* Notes = nullptr;
};
// Loads the current records of a stock line's wine: country, appellation and
// its region, wine with its title and article, colour, container, vintage.
void ChargeVinLigne(const Rec_Solde& ligne);
// The key of the wine the current records name.
CleVin CleVinCourante();
// An entry of the owner cli keyed by the current records (the container's
// too), its other fields empty.
Rec_Entree CleEntreeCourante(int32_t cli);
// The ids of the current selection into a movement record (an entry or an exit).
template <class Mouvement> void IdsSelection(Mouvement& m)
{
    m.Cli_Id = gCliId;
    m.Pay_Id = gPayId;
    m.Ter_Id = gTerId;
    m.Cat_Id = gCatId;
    m.App_Id = gAppId;
    m.Cru_Id = gCruId;
    m.Mil_Id = gMilId;
    m.Cnt_Id = gCntId;
    m.Cnd_Id = gCndId;
}
namespace mvt {
struct Rec_CaseMvt;
}
// The sentence of key cle naming a cell chosen ("|1", as "A, 12") and its rack ("|2").
QString MessageCase(const char* cle, const mvt::Rec_CaseMvt& c);

// A cell text ("A, 12") cut at its first comma: row label and column, trimmed.
void CelluleLigCol(const QString& cellule, QString& lig, QString& col);
namespace mvt {
struct Rec_CaseMvt;
}
// The rack of a work-file record into gRng and its cell looked up into gRDt;
// true when a bottle is recorded there (gRDt then holds its row). casierLu:
// gRng is that rack already, read in the transaction under way.
bool CaseOccupee(const mvt::Rec_CaseMvt& c, bool casierLu = false);

// Leaves its verdict in gSaisieInvalide; a refusal shows its message and puts
// the focus on the faulty control.
void Controle_Saisie(const ControlesMouvement& f, bool quantiteRequise);

namespace mvt {

// Called before each write of a movement save with its step text (tests make
// a write fail there).
extern std::function<void(const QString& etape)> gAvantEcriture;

// Drops what the stock-line, classification and cell tables hold in memory,
// so that the next finds read the rows as the file has them (other users'
// writes included): called once a save holds the write lock. The open
// families stay open (their tables are not looked up again); their counts
// are read again.
void RelitLignes();

// An entry or exit of a wine, as the deletion window lists it.
using MouvementListe = MouvementVin;
// The owner's entries in id order, then its exits in id order, of one wine,
// vintage, colour and container.
std::vector<MouvementListe> MouvementsDuVin(int32_t cli, int32_t cnt, int32_t cru, int32_t mil, int32_t cat);

// A quantity of bottles typed: a whole number from 1 to 99,999, read in the
// user's marks; false (quantite 0) for anything else.
bool QuantiteValide(const QString& texte, int32_t& quantite);
// The quantity typed, 0 while it is not a valid one.
int32_t QuantiteSaisie(const QString& texte);
// The leading number of a text rounded to 32 bits; false when out of range.
bool Entier32(double valeur, int32_t& resultat);
// A typed day/month/year ("E" day first, else month first) that exists and is
// not after today, from 1800 on; OLE day number in date.
bool DateMouvementValide(const QString& texte, const QString& fmtDate, double& date);
// "mm/yyyy" as yyyymm; the untouched mask is 0; false for a month out of 1..12
// or a year of fewer than four digits.
bool MoisSaisi(const QString& texte, int32_t& yyyymm);
// Empty or four digits.
bool AnneeValide(const QString& texte);
using ::AnneesApogee;
using ::MoisAffiche;
// A unit price as the window shows it: two decimals when the currency has decimals.
QString PrixAffiche(double prix, bool decimales);
// The price typed, from 0 to 999,999.99 with at most two decimals; empty is 0.
bool PrixSaisi(const QString& texte, double& prix);
// The volume of a container typed in litres: above 0, at most 1,000.
bool VolumeSaisi(const QString& texte, double& litres);

// Lists that also take typed text: typing leaves no entry chosen, without a
// Click; code that sets the choice runs the Click.
void RendSaisissable(QComboBox* l);
// Refills a list without running its Click, leaving no entry chosen.
void Remplit(QComboBox* l, const std::function<void()>& remplissage);
// The same from a list routine writing into the list, which the list keeps
// to be read again as stored now (listes::Remplit).
void RemplitDe(QComboBox* l, const std::function<void(ui::ListSink&)>& liste);
void Vide(QComboBox* l);
// First entry equal to texte (trimmed both), with or without regard to case; -1 for none.
int Cherche(QComboBox* l, const QString& texte, bool casse);
// The same in the list read again as stored now: an entry listed is the
// entry of its row under its name as stored now (another user may have
// renamed it meanwhile; -1 when he deleted it); none listed, the entries
// read again are searched (he may have made or renamed one meanwhile).
int ChercheRelue(QComboBox* l, const QString& texte, bool casse);
// Chooses the entry of the row id, which runs the list's Click; nothing when there is none.
void SelectionneId(QComboBox* l, int32_t id);
// The same for each list in turn (each Click fills the lists after it).
void SelectionneIds(std::initializer_list<std::pair<QComboBox*, int32_t>> choix);
// Chooses the first entry equal to texte (trimmed both, case counting), which
// runs the list's Click; nothing when there is none.
void SelectionnePar(QComboBox* l, const QString& texte);
// The chosen entry's text, "" when none is chosen.
QString TexteChoisi(const QComboBox* l);
// Inserts t, the entry of row id, before the first entry that sorts after it
// by character codes (before the first that sorts before it when
// decroissant); returns its index.
int InsereTrie(QComboBox* l, const QString& t, int32_t id, bool decroissant = false);
// The edit text (editable lists) or the chosen entry's text.
QString Texte(const QComboBox* l);
void SetTexte(QComboBox* l, const QString& t);

// One 40-byte record of the movement work files: rack name (32) and cell (8),
// Windows-1252, blank-padded.
struct Rec_CaseMvt {
    QString NomRng;
    QString Cellule;
};
inline constexpr int kTailleCaseMvt = 40;
// True when Windows-1252 holds every character of the text.
bool Cp1252(const QString& texte);
QByteArray EncodeCaseMvt(const Rec_CaseMvt& r);
Rec_CaseMvt DecodeCaseMvt(const QByteArray& octets);

// A work file of chosen cells, open for the window's life.
class FichierCases {
public:
    ~FichierCases();
    // Deletes any earlier file and opens it empty.
    void Ouvre(const QString& chemin);
    // Closes and deletes it.
    void Ferme();
    bool estOuvert() const;
    QString chemin() const { return m_chemin; }
    std::vector<Rec_CaseMvt> Lit() const;
    // Records whose rack name is not blank.
    std::vector<Rec_CaseMvt> CasesChoisies() const;
    void Ajoute(const Rec_CaseMvt& r);
    // Blanks in place every record of that rack (names compared at 32 characters).
    void EffaceRangement(const QString& nom);

private:
    QFile* m_fichier = nullptr;
    QString m_chemin;
};

}  // namespace mvt
