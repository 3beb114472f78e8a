#pragma once
// The lines the runs stored, known by the values they hold: each line's key,
// the keys of the lines stored into each cellar, and where a stopped run on a
// file resumes. Not for use outside the import.
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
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
// columns' pairing; and the wine, container and vintage it names through the
// pairing (none for a line refused whole or naming no wine), a byte longer
// than a line's so that the cellar's table tells them apart.
struct ClesLigne {
    CleLigne ligne;
    CleLigne vin;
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
// The lines stored into the open cellar of these keys (each once), and how
// many times each, as the transaction under way reads them; a key of no line
// stored is left out.
ClesComptees LignesStockees(const QList<CleLigne>& cles);
// The keys of lines stored in the transaction under way, added to the
// cellar's: those of the lines, and of the wines they name (ClesLigne).
void EcritLignesStockees(const std::vector<CleLigne>& cles);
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
