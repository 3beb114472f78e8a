#pragma once
// The lines the runs stored, known by the values they hold: each line's key,
// the keys of the lines stored into each cellar, and where a stopped run on a
// file resumes. Not for use outside the import.
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVarLengthArray>
#include <vector>

#include "import/Import.h"

class JetonSauvegarde;
struct EnregistrementCsv;
class LecteurCsv;

namespace import_run {

// The open cellar in the keys, and a file of it.
QString CleCave();
QString CleFichier(const QString& fichier);

// A line's keys: what it holds, by its fields as written whatever the
// columns' pairing; the wine, container and vintage it names through the
// pairing, and that wine with the value of every field paired (the same line
// whatever its titles or the order of its columns); none of the two for a
// line refused whole or naming no wine. The last two a byte longer than a
// line's, so that the cellar's table tells them apart.
struct ClesLigne {
    CleLigne ligne;
    CleLigne vin;
    CleLigne valeurs;
};

// What the lines of the list hold as the run reads them: each one by its
// fields as written (a number by its value), the same list known however its
// columns are paired, and, where its titles name its columns, in whatever
// order they come. The first line counts as a line whether it holds the
// titles or not: a list taken with its first wine as titles holds lines
// already stored.
class EmpreinteValeurs {
public:
    explicit EmpreinteValeurs(const ParametresImport& p);
    ~EmpreinteValeurs();
    EmpreinteValeurs(const EmpreinteValeurs&) = delete;
    EmpreinteValeurs& operator=(const EmpreinteValeurs&) = delete;
    // The record's keys, its line's added to the list's.
    ClesLigne ajoute(const EnregistrementCsv& e, const LecteurCsv& lecteur);
    QString cle();

private:
    struct Etat;
    Etat* m_etat;
};

// A key as the cellar's table holds it: 64 bits of its hash, even for a
// line's, odd for a wine's.
qint64 CleEnCave(const CleLigne& k);
// What a key counts, read whole, at most: more lines than any list holds, so
// that rows a writer added never turn a count round to nothing.
inline constexpr int kNombreMax = 1 << 30;
// The lines stored into the open cellar of these keys (each once), and how
// many times each, as the transaction under way reads them; a key of no line
// stored is left out.
ClesComptees LignesStockees(const QList<CleLigne>& cles);
// The same by the list each was stored from (ListeNouvelle; 0: before lists
// had one), most keys of one list.
using ParListe = QVarLengthArray<std::pair<qint64, int>, 1>;
QHash<CleLigne, ParListe> LignesStockeesParListe(const QList<CleLigne>& cles);
// The keys of lines stored in the transaction under way, added to the
// cellar's: those of the lines, of the wines they name and of their values
// (ClesLigne), as stored from the list `liste`.
void EcritLignesStockees(const std::vector<CleLigne>& cles, qint64 liste);
// An id for a list none of whose lines the cellar holds: its runs, and those
// of the lists that correct it, store their lines under it.
qint64 ListeNouvelle();

// A line of the list as read, to be found in the stock an earlier release
// stored: its place, its fields, and the key of the wine it names (none: a
// line refused whole or naming no wine).
struct LigneLue {
    int ligne = 0;
    QStringList champs;
    CleLigne vin;
};
// The lines an earlier release stored, which kept no key of them, known by
// what the cellar holds: a line is found when it names, through the pairing,
// a wine, vintage and container of the cellar that holds the movement it
// makes (its purchase of that many bottles, else its exit of that many, else
// the stock line alone), one not taken by another line found nor by the
// lines this release stored naming that wine. Its assignment in a run's state
// of its own (the values given once for the fields without a column taken
// from `fixe`), no question asked: a line whose field is empty is not found.
// Asked in turns, the lines in the list's order.
class StockSansCles {
public:
    StockSansCles(const Appariement& a, const QString (&fixe)[kNbChampsImport + 1]);
    ~StockSansCles();
    StockSansCles(const StockSansCles&) = delete;
    StockSansCles& operator=(const StockSansCles&) = delete;
    std::vector<bool> trouvees(const std::vector<LigneLue>& lignes);

private:
    struct Etat;
    Etat* m_etat;
};
// A lot's transaction begun, its turn kept since the last one or not
// (CommenceLot): on a server, the lines stored of the list's keys read at
// once when another run's lot may have come between, then kept up to date by
// the run's commits.
void LotCommence(bool tourGarde);
// The keys of the lines a commit is about to store (two lines alike, twice),
// in its transaction: how many of those lines another run stored since this
// one knew the cellar's (Course::attendues), each stored line once.
int LignesStockeesAilleurs(const std::vector<CleLigne>& cles);
// Those lines committed.
void LignesEngagees(const std::vector<CleLigne>& cles);

void NoteImportFait(const QString& cle, int stockees);
// A stopped run: the line it resumes at, the lines stored; the key of the
// lines it handled before it (SuiteDesLignes: before `ligne`, and before
// `ligneSiFait` when its last commit's answer was lost), whether it stores
// the new lines only, the key of a line it stored (Course::temoin), and the
// lines counted as stored whose keys the cellar does not hold (stored by a
// release that kept none, StockeesSansCles). A run that went to its end
// forgets its file's stop.
void NoteReprise(const QString& fichier, int ligne, int stockees, const JetonSauvegarde& jeton, int ligneSiFait,
                 int stockeesSiFait, const QByteArray& suite, const QByteArray& suiteSiFait, bool nouvellesSeules,
                 const CleLigne& temoin, int sansCles);
// The key of a line the stopped run on the file stored.
CleLigne TemoinReprise(const QString& fichier);
// The lines the stopped run on the file counts as stored of which the cellar
// holds no key: all of them for a stop an earlier release left.
int StockeesSansCles(const QString& fichier);
// The lines of the list before `jusqua`, by value and in order, as one key.
QByteArray SuiteDesLignes(const std::vector<std::pair<int, CleLigne>>& lignes, int jusqua);

// The connection went under a run and could not be opened again then: what
// comes next opens it first (raises while the server cannot be reached).
extern bool g_connexionARetablir;
void RetablitConnexion();

}  // namespace import_run
