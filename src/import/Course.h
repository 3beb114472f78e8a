#pragma once
// The state of an import run, shared by its parts: the values of a line
// (Valeurs.cpp), the storing of a line (Stockage.cpp) and the run with its
// log (Import.cpp). Not for use outside the import.
#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "base/Langue.h"
#include "base/Messages.h"
#include "base/Nombres.h"
#include "base/Saisie.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Classement.h"
#include "db/access/CleVin.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Fournisseur.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "import/Import.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

class LecteurCsv;
struct EnregistrementCsv;

namespace import_run {

inline QString texte(const char* cle)
{
    return Lire_Lang(QString::fromLatin1(cle));
}

// A line that cannot be stored: what the user is told and what the log says.
struct Refus {
    QString message;
};

// A line stored since the last commit, to be stored again: its fields and
// the values the user gave for its empty ones.
struct LigneStockee {
    int ligne = 0;
    QByteArray brut;
    QStringList champs;
    QStringList reponses;
    bool fusionnee = false;  // its bottles went to a stock line already there
    CleLigne cle;            // what it holds (LignesConnues.h)
    CleLigne vin;            // the wine, container and vintage it names (ClesLigne)
    CleLigne valeurs;        // that wine with its values (ClesLigne)
};

// A line assigned and its reference values found or added (Prepare): its
// wine, classification, movements and stock line wait to be stored with the
// lines of its block.
struct LignePrete {
    LigneStockee ligne;
    Rec_Cru cru;  // the wine as it is added when missing
    QString cruCherche;  // its name as it is looked up (NomCherche)
    CleVin cle;   // the wine's id once known
    int32_t claId = 0, cntId = 0, fouId = 0;
    Rec_Entree entree;
    Rec_Sortie sortie;
    Rec_Solde solde;
};

// A refused line in the reject log: why, and its bytes as read.
struct Rejet {
    int ligne = 0;
    QString raison;
    QByteArray brut;  // empty: a line too long to be copied
};

// The run stops before a line (the user's choice), or on a full disk.
struct Arret {
    int ligne = 0;
};
struct DisqueComplet {
    QString message;
};
// The cellar taken by another program while the user was asked something,
// or the turn kept by another session past the wait the user chose to give it.
struct CaveOccupee {
    QString message;
};
// The transaction of the lines stored since the last commit is lost whole:
// another user's save won a race (conflit), or the connection to the server
// went. The run stops before the first of them (after them when their
// commit went through after all).
struct LotInterrompu {
    QString message;
    bool conflit = false;
    bool perte = false;   // the connection went
    bool course = false;  // on a server, another user's save won a race
};
// Another session holds what the lot stores (a table, on a server) past the
// one wait: no fault of the line; the user is asked (RepriseLotTenu).
struct LotTenu {
    vb::Error erreur;
};
// Raises LotInterrompu for a failure that ends the transaction whatever the
// line (a lost race, a lost connection); nothing for another.
void InterromptSiLotPerdu(const std::exception& e);
// Other users' saves kept winning races against the run: the user stopped it
// before the first line not stored.
struct ArretCourses {};
// Lines of the lot about to be committed were stored meanwhile by another run
// (of this list, or of one holding the same lines): the lot is given up and
// the run stops before its first line.
struct StockeesAilleurs {
    int lignes = 0;
};

// A commit every 1,000 lines stored, but not sooner than a second after the
// previous one: each commit writes every page the lines touched (a few
// thousand with the movements' indexes), and the write lock is held a second
// at most, far below the other connections' busy time-out.
inline constexpr size_t kLignesParValidation = 1000;
inline constexpr qint64 kMsEntreValidations = 1000;
// The fewest lines stored between commits after lost races, on a server: one
// line touches the fewest stock lines another user may be saving.
inline constexpr size_t kLignesApresCourse = 1;

// The run in progress.
struct Course {
    Appariement appariement;
    // The key of a line the run (or the one it resumes) committed: the
    // cellar that knows it is the one the run stored into.
    CleLigne temoin;
    // The list the run stores its lines as (LignesConnues.h).
    qint64 liste = 0;
    // The keys of lines an earlier release stored and kept no key of, as the
    // stock shows them (StockSansCles), written with the run's next commit:
    // those before a stop it left, resumed (`lignesAvantReprise` lines, told
    // written once committed), and those the run skips as the user chose.
    std::vector<CleLigne> avantReprise;
    bool avantRepriseEcrites = false;
    int lignesAvantReprise = 0;
    const DialoguesImport* dialogues = nullptr;
    const LecteurCsv* lecteur = nullptr;
    const QByteArray* brut = nullptr;  // the line in hand, none before the first
    int numLigne = 0;
    bool ligneFinie = false;  // the line in hand is stored or refused
    // Answers given once at the start for mandatory fields without a column.
    QString fixe[kNbChampsImport + 1];
    // Answers given for every line with a field empty, by field.
    std::optional<ReponseImport> pourTout[kNbChampsImport + 1];
    QString raison;  // why the line in hand is refused, set by the assignment
    // The name fields of the line in hand written all in capitals (stored
    // capitalised), as written; empty for the others.
    QString enCapitales[kNbChampsImport + 1];
    // The values the user gave for the line in hand; when a line is stored
    // again, the values it was given, taken in turn instead of asking.
    QStringList reponses;
    const QStringList* rejeu = nullptr;
    qsizetype suivanteRejouee = 0;
    bool silence = false;  // refused lines go to the log without a message
    std::vector<Rejet> rejets;
    std::map<int, QStringList> notes;  // of lines stored, for the log
    // Names cut to their column, by field and by what is kept: the name as
    // written and its line, so that two names cut alike are not merged.
    QHash<QString, std::pair<QString, int>> coupes[kNbChampsImport + 1];
    // The names cut, by line: field and name as written (counted for the
    // closing message over the lines stored).
    std::map<int, std::set<std::pair<int, QString>>> coupees;
    int fusionnees = 0;   // lines stored and committed that did
    // Lines whose price was in another currency of the cellar, converted; lines
    // read in the other encoding than the file's. Both named in the log.
    std::set<int> converties, autreCodage;
    // The cellar's currencies a price may name, the first row of each code.
    std::vector<Rec_Devise> devises;
    // Every row of them, read on the first price: a code's rate is the row in
    // effect on the movements' date.
    std::optional<std::vector<Rec_Devise>> lignesDevises;
    // The decimal mark of the file's numbers: the user's until the file first shows its own.
    MarqueDecimale marque;
    // The date of the movements, for the second it was read in.
    qint64 seconde = -1;
    double aujourdhui = 0;
    QString dat1, dat2;
    // The lines stored since the last commit: a refused line rolls the
    // transaction back and they are stored again, so no line stays in part.
    std::deque<LigneStockee> lot;
    // The lines assigned and waiting to be stored together, before the lot's commit.
    std::vector<LignePrete> attente;
    // Lines stored between commits: fewer once another user's save won a race
    // (on a server), so that the transactions meet fewer saves.
    size_t parValidation = kLignesParValidation;
    int courses = 0;  // races lost since a commit stored lines
    int coursesPerdues = 0;  // races lost in the run
    // The lines stored into the cellar that a commit expects to find, by key:
    // those the user was told of before the run (when not told, those the
    // first commit of a key finds) and those its commits added. Lines found
    // beyond them another run stored.
    ClesComptees attendues;
    bool attenduesAuPremierCommit = false;
    // On a server: the lines stored of the keys read in the run's turn (the
    // list's, then any other a lot holds), kept up to date by its commits
    // while its lots keep their turn (LotCommence).
    ClesComptees vues;
    bool vuesValides = false;
    int debutLot = 1;                 // first line whose rows are not committed
    int stockees = 0;                 // lines stored and committed
    int derniereStockee = 0;          // the last line stored
    QElapsedTimer depuisValidation;   // since the last commit
    std::function<void()> compteurs;  // shows the counters as they are
};

extern Course g_course;

// The reference rows of the run by the name (and parent) looked up: each found
// or added once. Forgotten when a line is rolled back, which may take rows the
// memory holds.
using CleNom = std::pair<QString, int32_t>;  // name's key, parent id
// A name's keys (CleDeRecherche): its i's folded as most languages fold them,
// and, for a name in capitals, as Turkish does. A name is known under either,
// as the cellar finds it (a dotless ı in small letters stays apart from i).
inline std::array<CleNom, 2> ClesDeNom(const QString& nom, int32_t parent)
{
    const QString cle = CleDeRecherche(nom, false);
    return {CleNom{cle, parent}, CleNom{EnCapitales(nom) ? CleDeRecherche(nom, true) : cle, parent}};
}
// (The records held apart: a table that grows moves its entries, not the records.)
template <class Rec> using Memo = QHash<CleNom, std::shared_ptr<const Rec>>;
// The record known under a name (none when it is not).
template <class Rec> std::shared_ptr<const Rec> Connu(const Memo<Rec>& m, const QString& nom, int32_t parent)
{
    // Most names are known under their first key: the second made only when not.
    const QString cle = CleDeRecherche(nom, false);
    if (const auto it = m.constFind(CleNom{cle, parent}); it != m.cend())
        return *it;
    if (EnCapitales(nom))
        if (const auto it = m.constFind(CleNom{CleDeRecherche(nom, true), parent}); it != m.cend())
            return *it;
    return nullptr;
}
// The record known from now on under a name's keys (a key already known keeps its record).
template <class Rec> void Retient(Memo<Rec>& m, const QString& nom, int32_t parent, std::shared_ptr<const Rec> r)
{
    for (const CleNom& k : ClesDeNom(nom, parent))
        if (!m.contains(k))
            m.insert(k, r);
}
// The wine and vintage of a classification: its six ids.
struct HacheVin {
    size_t operator()(const CleVin& c) const noexcept
    {
        return qHashMulti(0, c.Pay_Id, c.Ter_Id, c.Cat_Id, c.App_Id, c.Cru_Id, c.Mil_Id);
    }
};
struct MemeVin {
    bool operator()(const CleVin& a, const CleVin& b) const noexcept
    {
        return a.Pay_Id == b.Pay_Id && a.Ter_Id == b.Ter_Id && a.Cat_Id == b.Cat_Id && a.App_Id == b.App_Id &&
               a.Cru_Id == b.Cru_Id && a.Mil_Id == b.Mil_Id;
    }
};
using Memoire_t =
    std::tuple<Memo<Rec_Art>, Memo<Rec_Titre>, Memo<Rec_Fournisseur>, Memo<Rec_Categ>, Memo<Rec_Cont>,
               Memo<Rec_Mill>, Memo<Rec_Classement>, Memo<Rec_Pays>, Memo<Rec_Terroir>, Memo<Rec_App>,
               Memo<Rec_Cru>, std::unordered_set<CleVin, HacheVin, MemeVin>>;
extern Memoire_t g_memoire;
template <class Rec> Memo<Rec>& Memoire()
{
    return std::get<Memo<Rec>>(g_memoire);
}

// The values of a line (Valeurs.cpp).
// A text in one Unicode form (NFC): accents written apart from their letters
// (as some Mac programs write them) joined to them, as typed ones are.
QString UneForme(const QString& t);
// Without blanks of any kind at either end (spaces, no-break spaces, tabs).
QString SansBlancs(const QString& t);
bool Obligatoire(int n);
QString Tronque(const QString& v, qsizetype largeur);
QString Coupe(const QString& v, int largeur);
QString Abrege(const QString& t);
void Met(vb::TexteFixe& champ, const QString& texte);
QString Libelle(int n);
void Note(const QString& texteNote);
void Refuser(const QString& raison);
QString Demande(int n);
// The import field of the bottles in stock.
inline constexpr int kChampStock = 14;
// A quantity as the file writes it; false, the line refused with the reason, otherwise.
bool Quantite(int n, const QString& v, int32_t& q);
// A number of the file, read in the decimal mark it showed first (else marque's), which it then keeps.
NombreLu NombreDuFichier(const QString& v, const FormeNombre& forme, MarqueDecimale& marque);
// The value the run reads from a field of import field n, to compare lines
// by: a number as its value (and currency), a vintage as stored, a name as
// the cellar finds it (case and apostrophes aside); a text that is no number
// as written, marked so.
QString ValeurLue(int n, const QString& texte, MarqueDecimale& marque);
// The name of field n as it is looked up: as stored, or, written all in
// capitals in the list, in its capitals (the cellar's comparison ignores case;
// a Turkish I is then read as Turkish reads it too: KAVAKLIDERE finds
// Kavaklıdere as well as Kavaklidere).
QString NomCherche(int n, const QString& nom);
// The names cut to their column's width on the lines stored before reprise
// (0: all), each once.
int NomsCoupes(int reprise);

// Storing lines (Stockage.cpp): a line's references, then its block's rows,
// each false and why when refused (a block: one line of it, not told which).
bool Prepare(LignePrete& pret, QString& refus);
bool StockeBloc(std::vector<LignePrete>& lignes, std::vector<bool>& fusions, QString& refus);
// Lines stored together: their rows of each table read and written in one go
// (a few round trips on a server for the whole block).
inline constexpr size_t kLignesParBloc = 500;
// The working records of a line and its selection ids; empty when made so.
struct EnregistrementsLigne {
    Rec_Pays pays;
    Rec_Terroir terroir;
    Rec_App app;
    Rec_Fournisseur fournisseur;
    Rec_Cru cru;
    Rec_Categ categ;
    Rec_Cont cont;
    Rec_Mill mill;
    Rec_Classement classement;
    Rec_Titre titre;
    Rec_Art art;
    Rec_Entree entree;
    Rec_Sortie sortie;
    Rec_Solde solde;
    std::array<int32_t, 11> ids{};
    // Those of the line in hand.
    static EnregistrementsLigne Actuels();
    // Made the line in hand's.
    void Remet() const;
};
void VideEnregistrements();
void AffecteLigne(const QStringList& champs);
// Stores again the first n lines of the lot in a transaction begun anew, the
// lines refused on the way taken out of it (into refusees); the lines of the
// lot then stored, from its start.
size_t RejoueLot(std::vector<std::pair<LigneStockee, QString>>& refusees, size_t n);

// The run (Import.cpp).
// Begins the transaction of the lines stored until the next commit. The
// transactions that store lines, with their keys, take turns: on a server
// each waits for another run's lot to end, and reads what it committed. Past
// the one wait the user, told who holds the turn, waits again or stops the
// run there (CaveOccupee).
void CommenceLot();
// The turn given back, while the user is asked something and at the run's end.
void LaisseTour();
void Valide();
// The same; on a server, another user's save that won a race makes the lines
// since the last commit stored again (Recupere) first.
void ValideMalgreCourses();
int Message(const QString& t, int style);
void Signale(const QString& message, int ligne);

// Why a file cannot be imported as it is written, told before anything is
// stored: a UTF-16 file holding what UTF-16 cannot, or a line of the list
// (of `colonnes` fields) that does not read in the code page: read in the one
// guessed, as no language writes; in the one chosen, with a byte it leaves
// undefined. Empty when none.
QString CodageFautif(const QString& fichier, char separateur, int colonnes, std::optional<PageDeCode> page);
// The code page a list not all UTF-8 is read in when none was chosen: the one
// its lines show beyond doubt. Empty when it has one or none reads it (then
// CodageFautif tells its lines), else why it cannot be read: he must choose
// among several.
QString PageSansChoix(const QString& fichier, char separateur, int colonnes, std::optional<PageDeCode>& page);
// Why a record cannot be read, in the user's words.
QString RaisonDefaut(const EnregistrementCsv& e);

// No lock is held while the user is asked something, and the counters are
// up to date. The transaction starts again after the answer; another program
// may have taken the cellar meanwhile, which stops the run there. (An answer
// that stops the run leaves the transaction to the stop's own rollback.)
template <class F> auto SansVerrou(F f)
{
    if (g_course.compteurs)
        g_course.compteurs();
    const bool enTransaction = gCnx && gCnx->InTransaction();
    if (enTransaction) {
        ValideMalgreCourses();
        LaisseTour();
    }
    const auto reponse = f();
    if (enTransaction) {
        try {
            CommenceLot();
        } catch (const std::exception& e) {
            InterromptSiLotPerdu(e);
            throw CaveOccupee{TexteErreurUtilisateur(e)};
        }
    }
    return reponse;
}

}  // namespace import_run
