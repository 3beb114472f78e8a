// Times the report queries beside raw SQLite computing the same rows in the
// same run, on a copy of a gen_cellar file whose busiest owner first gets
// stock lines up to 20,000 with bottles (each with its wine's classification):
//   reports_bench FILE [--lines N] [--only query|criteria|window|user|export]
// Figures: the stock report (mode "0", then "7"), the entries of the whole
// period (mode "1"), the merged criteria report, the stock report with its
// list in an offscreen report window, what the user waits for on a list of
// about 30,000 rows, and the exports. Each is the best of a few runs.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include "Brut.h"
#include "Mesure.h"
#include "Programme.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Export.h"
#include "reports/Fvadu5.h"
#include "reports/Requetes.h"

namespace {

using mesure::bestMs;
using mesure::sink;

// Raw SQLite handle on the copy, set in main from what OuvreFichier returns. The helpers below and
// the hand-written query loops all go through it, so none of them may run before that assignment.
sqlite3* gDb = nullptr;

// Runs one SQL statement and throws away the rows it gives. The values are bound in list order
// from parameter 1, so a statement using ?1, ?2 and ?3 needs its list in that order. A failure to
// prepare or to run ends the process with code 2, so nothing is timed on a half-prepared copy.
void exec(const char* sql, std::initializer_list<long long> valeurs = {})
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(gDb, sql, -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(gDb));
        std::exit(2);
    }
    int i = 1;
    for (long long v : valeurs)
        sqlite3_bind_int64(s, i++, v);
    int rc;
    // An INSERT, BEGIN or COMMIT is over at the first step; the loop lets a statement that returns
    // rows run to its end too. Whatever stops it other than SQLITE_DONE is an error.
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(gDb));
        std::exit(2);
    }
    sqlite3_finalize(s);
}

// First column of the first row as an integer. The result is 0 both when there is no row, such as
// an OFFSET past the last one, and when the value is NULL, such as min() over no rows.
long long scalaire(const char* sql, std::initializer_list<long long> valeurs = {})
{
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(gDb, sql, -1, &s, nullptr);
    int i = 1;
    for (long long v : valeurs)
        sqlite3_bind_int64(s, i++, v);
    const long long r = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_finalize(s);
    return r;
}

// Extra stock lines for the owner: the wines already classified, in other
// containers and packagings, until the owner holds n lines with bottles.
void LignesSupplementaires(int cli, int n)
{
    // One transaction holds all the rounds, so SQLite commits once. The count made at the start of
    // each round still sees the rows of the earlier ones, being read on the same connection.
    exec("BEGIN");
    // Each round uses its own packaging number, since a wine in a given container and packaging
    // can be added only once per owner. A round therefore adds at most wines times containers;
    // after 50 rounds the filling stops even if n is not reached.
    for (int cnd = 0; cnd < 50; ++cnd) {
        // Counted again each round from what the table really holds. With n = 20000 and 3000 lines
        // held, the first round asks for 17000; if it can add only 9000, the next asks for 8000.
        const long long manque =
            n - scalaire("SELECT count(*) FROM Solde WHERE Cli_Id = ? AND QtéCnt > 0", {cli});
        if (manque <= 0)
            break;
        // Quantities and prices are worked out from the ids, so the same file gives the same lines
        // each time. For CVn_Id 10 and Cnt_Id 3 the quantity is 1 + 73 % 24 = 2 and the price 133
        // / 100.0 = 1.33. The leading 1 keeps the quantity from being zero, without which the line
        // would not count towards n. The ORDER BY makes the choice of rows under LIMIT repeatable.
        exec("INSERT INTO Solde (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, QtéCnd,"
             " QtéCnt, PrixUn, PrixUE, Avant, Apres, Empl, DevOri, MntOri, SolMaj)"
             " SELECT ?1, c.Pay_Id, c.Ter_Id, c.Cat_Id, c.App_Id, c.Cru_Id, c.Mil_Id, k.Cnt_Id, ?2, 0,"
             " 1 + (c.CVn_Id * 7 + k.Cnt_Id) % 24, ((c.CVn_Id * 13 + k.Cnt_Id) % 9000) / 100.0,"
             " ((c.CVn_Id * 13 + k.Cnt_Id) % 9000) / 100.0, 0, 0, 'Cave', 'EUR', 0, '2024010100:00:00'"
             " FROM ClaVin c CROSS JOIN Cont k WHERE NOT EXISTS (SELECT 1 FROM Solde s WHERE s.Cli_Id = ?1"
             " AND s.Pay_Id = c.Pay_Id AND s.Ter_Id = c.Ter_Id AND s.Cat_Id = c.Cat_Id AND s.App_Id = c.App_Id"
             " AND s.Cru_Id = c.Cru_Id AND s.Mil_Id = c.Mil_Id AND s.Cnt_Id = k.Cnt_Id AND s.Cnd_Id = ?2)"
             " ORDER BY c.CVn_Id, k.Cnt_Id LIMIT ?3",
             {cli, cnd, manque});
    }
    exec("COMMIT");
}

// Times a report's own SQL on the raw handle. The row count comes back in lignes, which the query
// part compares with the program's.
double Brut(int runs, const TexteRequete& q, long long& lignes)
{
    return mesure::brutMs(gDb, runs, q, lignes);
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString cave =
        mesure::Cave(argc, argv, "reports_bench FILE [--lines N] [--only PART]   (FILE made by gen_cellar)");
    if (cave.isEmpty())
        return 2;
    int nLignes = 20000;
    QString seule;
    // Starts after FILE and needs a value behind each option, hence i + 1 < argc. An argument that
    // is not recognised is passed over. A --lines value that is not a number reads as 0, which
    // adds no lines.
    for (int i = 2; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--lines"))
            nLignes = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--only"))
            seule = QString::fromLocal8Bit(argv[++i]);
    }
    // One part of the figures, or every one.
    auto partie = [&seule](const char* nom) { return seule.isEmpty() || seule == QLatin1String(nom); };
    const int runs = 5;
    const int runs_ = runs;
    // Holds the copy and the exported files, and removes them when main returns.
    QTemporaryDir dossier;
    const QString copie = dossier.filePath(QStringLiteral("cave.mdb"));
    QFile::copy(cave, copie);
    // QFile::copy carries the permissions over, so a read-only FILE would give a copy that refuses
    // the added stock lines.
    QFile::setPermissions(copie, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    gFicLang = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../English.lang"));
    vb::setSeparators(u'.', u',');
    gFmtDate = QStringLiteral("E");
    try {
        gDb = mesure::OuvreFichier(copie);

        const int cli = mesure::ProprietairePrincipal(*gCnx);
        // The lines go in before the tables are opened and the owner is loaded, so that whatever
        // those steps read already includes them.
        LignesSupplementaires(cli, nLignes);
        gCliId = cli;
        Client_Open();
        Devise_Open();
        mesure::ChargeProprietaire(cli);
        std::printf("owner %d: %lld stock lines with bottles, %lld entries\n", cli,
                    scalaire("SELECT count(*) FROM Solde WHERE Cli_Id = ? AND QtéCnt > 0", {cli}),
                    scalaire("SELECT count(*) FROM Entree WHERE Cli_Id = ?", {cli}));

        struct Cas {
            const char* mode;
            const char* quoi;
        };
        // Stays empty when the query part is not asked for, and the loop below then does nothing.
        std::vector<Cas> cas;
        if (partie("query"))
            cas = {{"0", "qqEtat_Std mode 0, layout 10"}, {"7", "qqEtat_Std mode 7, layout 10"},
                   {"1", "qqEnt_Std mode 1, ten years, layout 10"}};
        for (const Cas& c : cas) {
            gModeEtat = QString::fromLatin1(c.mode);
            gFiltreBoire = QStringLiteral("0");
            gTypeMvt = 7;
            if (gModeEtat == u"1")
                Entree_GetPeriod();
            // Built after the mode, the filter and the period are set, so the raw SQL and the
            // program's query work from the same settings. The argument 9 is the zero-based index
            // of what the labels call layout 10.
            const TexteRequete q = gModeEtat == u"1" ? TexteEnt_Std(9) : TexteEtat_Std(9);
            long long brutes = 0;
            const double brut = Brut(runs, q, brutes);
            const double nous = bestMs(runs, [&] {
                OublieChargement();  // the rows read, not those kept from the previous run
                if (gModeEtat == u"1")
                    qqEnt_Std(9);
                else
                    qqEtat_Std(9);
            });
            // Different counts mean the two times do not measure the same work. This is only a
            // warning: the figure is still printed.
            if (gNbLignesEtat != brutes)
                std::fprintf(stderr, "row counts differ: %d and %lld\n", gNbLignesEtat, brutes);
            mesure::report("query", QStringLiteral("%1 (%2 rows)").arg(QLatin1String(c.quoi)).arg(gNbLignesEtat),
                           nous, brut);
        }

        // Entries of a period by the seven descriptive criteria, merged: the
        // criteria query and the merge beside one SELECT and a loop summing the runs.
        if (partie("criteria")) {
            gModeEtat = QStringLiteral("A");
            gTypeMvt = 7;
            gTriDate = 0;
            Selection_Clear();
            // Set again after the clearing, so the query's owner does not depend on what
            // Selection_Clear leaves behind.
            gCliId = cli;
            const char* cles[] = {"Mdbvadu1992lab", "Mdbvadu0786lab", "Mdbvadu0058lab", "Mdbvadu0060lab",
                                  "Mdbvadu0064lab", "Mdbvadu0070lab", "Mdbvadu0068lab"};
            // Empties the whole array first, since only its first seven entries are filled below.
            for (QString& c : gCriteres)
                c.clear();
            for (int i = 0; i < 7; ++i)
                gCriteres[i] = vb::Fixed(Lire_Lang(QLatin1String(cles[i])), 14) + QStringLiteral(": ");
            gNbCriteres = 7;
            // The column titles the merge compares the criteria with, as the report window loads them.
            gTitPays = Lire_Lang(QStringLiteral("Fvadu51992tit"));
            gTitTer = Lire_Lang(QStringLiteral("Fvadu50786tit"));
            gTitCat = Lire_Lang(QStringLiteral("Fvadu50058tit"));
            gTitApp = Lire_Lang(QStringLiteral("Fvadu50060tit"));
            gTitCru = Lire_Lang(QStringLiteral("Fvadu50064tit"));
            gTitMil = Lire_Lang(QStringLiteral("Fvadu50070tit"));
            gTitCnt = Lire_Lang(QStringLiteral("Fvadu50068tit"));
            // A period holding about 25,000 of the owner's entries.
            gRefDebut = int32_t(scalaire("SELECT CAST(min(Date) AS INTEGER) FROM Entree WHERE Cli_Id = ?", {cli}));
            // CAST drops the time of day, so both bounds are whole days. OFFSET 25000 skips 25,000
            // entries and takes the day of the next one, and that last day counts in full: a bound
            // of 45000 takes in an entry at 45000.75, as the count below does with Date < gRefFin
            // + 1. The owner needs more than 25,000 entries for the OFFSET to find a row.
            gRefFin = int32_t(scalaire("SELECT CAST(Date AS INTEGER) FROM Entree WHERE Cli_Id = ? ORDER BY Date"
                                       " LIMIT 1 OFFSET 25000",
                                       {cli}));
            const TexteRequete q = TexteEtat_Sp();
            const QByteArray sql = q.sql.toUtf8();
            sqlite3_stmt* st = nullptr;
            // Prepared once, outside the timed function, so this raw time covers binding, reading
            // and summing but not the preparation.
            sqlite3_prepare_v2(gDb, sql.constData(), -1, &st, nullptr);
            long long suites = 0, lues = 0;
            const double brut = bestMs(runs_, [&] {
                for (int i = 0; i < q.params.size(); ++i)
                    sqlite3_bind_int64(st, i + 1, q.params[i].toLongLong());
                // Starts empty in each run. The first key has seven elements, so it differs from
                // the empty list even if all seven texts are blank, and the first row always opens
                // a run.
                QStringList cle, precedente;
                long long qte = 0;
                double valeur = 0;
                suites = lues = 0;
                while (sqlite3_step(st) == SQLITE_ROW) {
                    cle.clear();
                    // The seven descriptive columns that make up a row's key. They are trimmed so
                    // that padding alone cannot split a run.
                    for (int c : {13, 11, 0, 1, 2, 3, 4})
                        cle << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))).trimmed();
                    const long long q1 = sqlite3_column_int64(st, 6);
                    // Only neighbouring rows are compared, so the count relies on the query's
                    // order. Keys A, A, B make two runs out of three rows, while A, B, A would
                    // make three.
                    if (cle != precedente) {
                        ++suites;
                        // Hands the finished run's totals to sink, so that the summing has a use
                        // and stays part of the work timed.
                        sink(qte + static_cast<long long>(valeur));
                        qte = 0;
                        valeur = 0;
                        precedente = cle;
                    }
                    qte += q1;
                    valeur += double(q1) * sqlite3_column_double(st, 7);
                    ++lues;
                }
                // The statement must be reset before the next run can bind its parameters again.
                sqlite3_reset(st);
            });
            sqlite3_finalize(st);
            int32_t fusionnees = 0;
            // CumulLignes merges the rows qqEtat_Sp has just loaded, so the order matters, and
            // gNbLignesEtat holds the merged count only once both have run.
            const double nous = bestMs(runs_, [&] {
                qqEtat_Sp();
                CumulLignes();
                fusionnees = gNbLignesEtat;
            });
            if (fusionnees != suites)
                std::fprintf(stderr, "merged rows differ: %d and %lld\n", fusionnees, suites);
            // An entry is read once for each stock line of its wine and container.
            const long long entrees = scalaire("SELECT count(*) FROM Entree WHERE Cli_Id = ? AND Date >= ? AND Date < ?",
                                               {cli, gRefDebut, gRefFin + 1});
            mesure::report("query",
                           QStringLiteral("qqEtat_Sp + CumulLignes (%1 entries, %2 rows read, %3 merged)")
                               .arg(entrees)
                               .arg(lues)
                               .arg(fusionnees),
                           nous, brut);
        }

        // The stock report into an offscreen report window: query, headers, list, sort.
        if (partie("window")) {
        gModeEtat = QStringLiteral("0");
        long long brutes = 0;
        // The query alone serves as the reference for all four window figures, including those
        // that time only list work, so their ratios share one base.
        const double brut = Brut(runs, TexteEtat_Std(9), brutes);
        Fvadu5 f;
        f.Load();
        // The first fill: query and list, no rows kept from before.
        const double fenetre = bestMs(runs, [&] {
            OublieChargement();
            f.MEtat_Click(9);
        });
        mesure::report("window", QStringLiteral("MEtat_Click mode 0 (%1 items)").arg(f.ListView1->topLevelItemCount()),
                       fenetre, brut);
        // The same work as the first fill but without the click handler. Set against the next
        // figure, it shows how the time divides between reading the rows and filling the list.
        const double remplir = bestMs(runs, [&] {
            OublieChargement();
            qqEtat_Std(9);
            f.RemplirLV1();
        });
        mesure::report("window", QStringLiteral("qqEtat_Std + RemplirLV1 mode 0"), remplir, brut);
        // Fills the list from the rows the previous measure left loaded, so it has to come after
        // it.
        const double seul = bestMs(runs, [&] { f.RemplirLV1(); });
        mesure::report("window", QStringLiteral("RemplirLV1 alone"), seul, brut);
        const double tri = bestMs(runs, [&] { f.trieur()->Sort(true, 1, 0); });
        mesure::report("window", QStringLiteral("sort of the list by its first column"), tri, brut);
        f.Unload();
        }

        // What the user waits for on a list of about 30,000 rows (the entries
        // of a period): a layout change, a sort by a column and its reversal,
        // a refresh after a change of width; each should end within 500 ms.
        if (partie("user")) {
            gModeEtat = QStringLiteral("1");
            gTypeMvt = 7;
            gTriDate = 0;
            gDateDebut = double(scalaire("SELECT CAST(min(Date) AS INTEGER) FROM Entree WHERE Cli_Id = ?", {cli}));
            // The period ends on the day of the 14,001st entry, fewer than the 30,000 or so rows
            // aimed at, because the list can hold more than one row for an entry.
            gDateFin = double(scalaire("SELECT CAST(Date AS INTEGER) FROM Entree WHERE Cli_Id = ? ORDER BY Date"
                                       " LIMIT 1 OFFSET 14000",
                                       {cli}));
            long long brutes = 0;
            const double brut = Brut(runs, TexteEnt_Std(9), brutes);
            Fvadu5 u;
            u.Load();
            // Shows layout index 9 before any timing, so the first timed click, which asks for 3,
            // is already a real change.
            u.MEtat_Click(9);
            const int n = u.ListView1->topLevelItemCount();
            int16_t disposition = 9;
            const double changement = bestMs(runs, [&] {
                // Goes back and forth between 9 and 3 so that no run asks for the layout already
                // shown. The loaded rows are not dropped here, unlike in the first fill, so those
                // kept from before can serve again.
                disposition = disposition == 9 ? 3 : 9;
                u.MEtat_Click(disposition);
            });
            mesure::report("user", QStringLiteral("layout change, entries (%1 rows)").arg(n), changement, brut);
            // The wine's column sorts on a key of its own, written for each row.
            int colonneVin = 0;
            // Looked up by title after the layout changes, because a column's position depends on
            // the layout now shown.
            for (int c = 0; c < u.ListView1->columnCount(); ++c)
                if (u.ListView1->headerItem()->text(c) == gTitCru)
                    colonneVin = c;
            double tri = 1e300;
            // The untimed click on column 0 comes before each timed one. Without it, the second
            // run would click the column already sorted on and measure a reversal instead of a new
            // sort.
            for (int i = 0; i < runs; ++i) {
                u.ListView1_ColumnClick(0);
                tri = std::min(tri, bestMs(1, [&] { u.ListView1_ColumnClick(colonneVin); }));
            }
            mesure::report("user", QStringLiteral("sort by the wine, from another column (%1 rows)").arg(n), tri, brut);
            // The list is already sorted on this column when the loop above ends, so each click
            // here reverses the order.
            const double inverse = bestMs(runs, [&] { u.ListView1_ColumnClick(colonneVin); });
            mesure::report("user", QStringLiteral("same column again: order reversed (%1 rows)").arg(n), inverse, brut);
            const double rafraichit = bestMs(runs, [&] { u.RafraichirEtat(); });
            mesure::report("user", QStringLiteral("refresh after a change of width (%1 rows)").arg(n), rafraichit,
                           brut);
            u.Unload();
        }

        // Exports of the entries list of a period: CSV, XML, workbook, beside one
        // SELECT of the same rows written with stdio and with the workbook library.
        if (partie("export")) {
            gModeEtat = QStringLiteral("1");
            gTypeMvt = 7;
            gTriDate = 0;
            gDateDebut = double(scalaire("SELECT CAST(min(Date) AS INTEGER) FROM Entree WHERE Cli_Id = ?", {cli}));
            gDateFin = double(scalaire("SELECT CAST(Date AS INTEGER) FROM Entree WHERE Cli_Id = ? ORDER BY Date"
                                       " LIMIT 1 OFFSET 11500",
                                       {cli}));
            Fvadu5 e;
            e.Load();
            // Fills the list the three exports below work from, and sets the row count printed
            // with their figures.
            e.MEtat_Click(9);
            const QString csv = dossier.filePath(QStringLiteral("e.CSV"));
            const QString xml = dossier.filePath(QStringLiteral("e.XML"));
            const QString xlsx = dossier.filePath(QStringLiteral("e.XLSX"));
            // Opening for writing empties the file, so each run writes it afresh. The file is
            // closed as the lambda ends, which keeps the flush inside the time measured.
            auto ecrit = [](const QString& chemin, const QByteArray& b) {
                QFile fic(chemin);
                fic.open(QIODevice::WriteOnly);
                fic.write(b);
            };
            const double nousCsv = bestMs(3, [&] { ecrit(csv, e.LignesExport(QStringLiteral(";"), QStringLiteral("."))); });
            const double nousXml = bestMs(3, [&] { ecrit(xml, TexteXml(e, QString())); });
            QString erreur;
            const double nousXlsx = bestMs(3, [&] { ClasseurXlsx(e.ListView1, xlsx, erreur); });

            const TexteRequete q = TexteEnt_Std(9);
            const QByteArray sql = q.sql.toUtf8();
            // Runs the entries query and calls ligne for each row with the row's number, counted
            // from 1. Preparing and binding are inside the time here, unlike in the criteria part.
            // The statement belongs to this lambda, and a text pointer read from it holds only
            // until the next step.
            auto parcours = [&](const std::function<void(sqlite3_stmt*, int)>& ligne) {
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(gDb, sql.constData(), -1, &st, nullptr);
                for (int i = 0; i < q.params.size(); ++i)
                    sqlite3_bind_double(st, i + 1, q.params[i].toDouble());
                int r = 0;
                while (sqlite3_step(st) == SQLITE_ROW)
                    ligne(st, ++r);
                sqlite3_finalize(st);
            };
            // Positions in the query's result, in the order they are written; column 18 takes the
            // eighth place.
            const int colonnes[] = {0, 1, 2, 3, 4, 5, 6, 18, 8, 9};
            const double brutCsv = bestMs(3, [&] {
                // Binary mode keeps the line ends written below exactly as given. The file begins
                // with the UTF-8 byte order mark.
                std::FILE* out = std::fopen(dossier.filePath(QStringLiteral("r.csv")).toLocal8Bit().constData(), "wb");
                std::fputs("\xEF\xBB\xBF", out);
                parcours([&](sqlite3_stmt* st, int) {
                    for (int c : colonnes)
                        std::fprintf(out, "\"%s\";", reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
                    std::fputs("\r\n", out);
                });
                std::fclose(out);
            });
            const double brutXlsx = bestMs(3, [&] {
                lxw_workbook* wb = workbook_new(dossier.filePath(QStringLiteral("r.xlsx")).toUtf8().constData());
                lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
                parcours([&](sqlite3_stmt* st, int r) {
                    // Counts the sheet's columns separately from the query's: result column 18
                    // goes to sheet column 7. Rows are numbered from 1, so the sheet's row 0 stays
                    // empty.
                    int k = 0;
                    for (int c : colonnes) {
                        // The type SQLite reports for each value decides the kind of cell.
                        // Whatever is not text is written as a number, so a NULL would become 0.
                        if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                            worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(k++),
                                                   reinterpret_cast<const char*>(sqlite3_column_text(st, c)), nullptr);
                        else
                            worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(k++), sqlite3_column_double(st, c),
                                                   nullptr);
                    }
                });
                // This is where the library writes the file out and frees the workbook, so it has
                // to be inside the time measured; wb and ws are not valid afterwards.
                workbook_close(wb);
            });
            const QString rangs = QStringLiteral(" (%1 rows)").arg(gNbLignesEtat);
            mesure::report("export", QStringLiteral("CSV export") + rangs, nousCsv, brutCsv);
            // There is no raw XML writer here, so the XML export is set against the raw CSV time.
            mesure::report("export", QStringLiteral("XML export") + rangs, nousXml, brutCsv);
            mesure::report("export", QStringLiteral("XLSX export") + rangs, nousXlsx, brutXlsx);
            e.Unload();
        }
    } catch (const vb::Error& e) {
        // Errors raised by the program's own code end with code 1; a missing FILE or a failed
        // statement in exec ends with 2.
        std::fprintf(stderr, "error %ld: %s\n", long(e.number), e.description.toUtf8().constData());
        return 1;
    }
    return 0;
}
