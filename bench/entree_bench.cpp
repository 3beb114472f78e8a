// Times the entry window's own routines beside raw SQLite reading the same
// rows, in the same run and on the same connection: the refill of its lists,
// and the reads of the preselection of a stock line. Then a save of 2 bottles
// placed in 2 cells through the window, beside raw SQLite doing the same finds,
// writes and row-id reads in one transaction, each side on its own copy. Last,
// the movement list of the deletion window and an exit of one bottle from one
// cell through the exit window, each beside raw SQLite; and the statements of
// a stock sheet's save of one value of a line.
//
//   QT_QPA_PLATFORM=offscreen entree_bench FILE [--statements]     (FILE made by gen_cellar)
// --statements: each save's statements are printed after its count.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <vector>

#include "Brut.h"
#include "Instructions.h"
#include "Mesure.h"
#include "Programme.h"
#include "Saisie.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Fournisseur.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "racks/layout/Rangement.h"
#include "racks/pickers/FenetreCasier.h"
#include "racks/view/CasierVue.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"
#include "ui/consult/Fvadu4.h"
#include "ui/movements/Fvadu2.h"
#include "ui/movements/Fvadu31.h"
#include "ui/movements/Fvadu9.h"
#include "ui/movements/Mouvements.h"

namespace {

using mesure::bestMs;
using mesure::sink;

// The connection on which a Raw is prepared and from which the last inserted row id is read. It
// changes during the run: main points it at the opened file, Enregistrement at its raw copy,
// Sorties at the program's connection for the list and then at its raw copy. Set it before
// building a Raw.
sqlite3* gDb = nullptr;
// The statements of the saves printed, not only counted.
bool gTextes = false;

// A raw statement that can be run again. avec binds and runs in one call; code that needs a
// column's value binds and steps s itself, then resets it. The constructor prepares on gDb as it
// stands at that moment.
struct Raw : mesure::Instruction {
    explicit Raw(const char* sql) : Instruction(gDb, sql) {}
    // Binds the values in order, steps to the end; every row's columns read.
    long long avec(std::initializer_list<QVariant> valeurs)
    {
        // SQLite numbers parameters from 1, so the first value of the list goes to ?1, the second
        // to ?2, and so on.
        int i = 1;
        for (const QVariant& v : valeurs) {
            // The type held by the QVariant decides the binding: a QString goes as text and a
            // double as a real, while the rest, ids read from the database included, go through
            // toLongLong. A null value is therefore bound as 0, not as NULL.
            if (v.typeId() == QMetaType::QString) {
                const QByteArray t = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite take its own copy, needed because t is destroyed
                // at the end of this branch, before the statement runs.
                sqlite3_bind_text(s, i++, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            } else if (v.typeId() == QMetaType::Double) {
                sqlite3_bind_double(s, i++, v.toDouble());
            } else {
                sqlite3_bind_int64(s, i++, v.toLongLong());
            }
        }
        // lit steps with the values just bound and resets the statement; the bindings are cleared
        // after it, so the next run starts with its parameters at NULL.
        const long long n = lit();
        sqlite3_clear_bindings(s);
        return n;
    }
    // Every row's columns read as texts or numbers.
    long long lit()
    {
        // Adds up what was read so that the columns are really fetched: a text counts for its
        // length after decoding and trimming, other values for their integer value. A row holding
        // 3 and "ab " gives 3 + 2 = 5. A statement without rows, such as BEGIN, gives 0.
        long long n = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int i = 0, c = sqlite3_column_count(s); i < c; ++i)
                n += sqlite3_column_type(s, i) == SQLITE_TEXT
                         ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                             sqlite3_column_bytes(s, i))
                               .trimmed()
                               .size()
                         : sqlite3_column_int64(s, i);
        // Ends the read, so that the statement does not hold its lock, and makes it ready for new
        // bindings.
        sqlite3_reset(s);
        return n;
    }
};

long long Compte(adodb::Connection& c, const QString& sql, const QVariantList& valeurs = {})
{
    // Called outside the timed code, to check what the saves have left in the database.
    return c.Scalar(sql, valeurs).toLongLong();
}

// The save of 2 bottles in 2 cells of a rack with room, on copies of fichier.
void Enregistrement(const QString& fichier, int32_t ligne, int runs)
{
    // Two copies of the file receive the same saves, one through the window and one through raw
    // statements, in alternation. The cells and the bottles are then compared, so that a time is
    // reported only when the two sides did the same work.
    QTemporaryDir dossier;
    const QString notre = dossier.filePath(QStringLiteral("ours.mdb"));
    const QString brut = dossier.filePath(QStringLiteral("raw.mdb"));
    for (const QString& copie : {notre, brut}) {
        QFile::copy(fichier, copie);
        adodb::Connection c;
        c.Open(copie);
        // An empty rack laid out as the largest one of the cellar.
        c.Execute(QStringLiteral("INSERT INTO Rng (Nom, Tab, Cli_Id, RngMaj) "
                                 "SELECT 'Bench', Tab, 1, 'x' FROM Rng ORDER BY length(Tab) DESC LIMIT 1"));
    }
    // The program works on its own copy; the raw side opens the other one further down, so neither
    // finds rows written by the other.
    mesure::OuvreProgramme(dossier.path(), notre, 1);
    gPlan = true;
    gCoupon = gMesCnf = false;
    // A message that nobody answers would block or distort a timed save, so it ends the program
    // with status 3.
    ui::setFailureHandler([](const QString& m) {
        std::fprintf(stderr, "entree_bench: unexpected %s\n", qPrintable(m));
        std::exit(3);
    });
    ui::ModalScript aucun;
    // Gives each run two new cells of row A: run 0 takes "A, 1" and "A, 2", run 3 takes "A, 7" and
    // "A, 8". Ten runs need 20 columns in that row; no cell is filled twice.
    auto cellules = [](int i) {
        return QStringList{QStringLiteral("A, %1").arg(2 * i + 1), QStringLiteral("A, %1").arg(2 * i + 2)};
    };

    // Raw: the same finds and writes in one transaction, with what the save reads
    // again at once: the row ids of the entry's key and of the owner's stock
    // lines, and the rack-content query the program keeps open.
    adodb::Connection c;
    // This connection stays open after the program's is closed, because the final checks still
    // read the raw copy through it.
    c.Open(brut);
    gDb = c.Handle();
    // k holds the eight key ids at 0 to 7, in the order of the entry's columns, and at 8 the
    // bottles before the first save, from which the expected final stock is worked out.
    const QVariantList k = c.Query(QStringLiteral("SELECT Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, "
                                                  "Cnt_Id, QtéCnt FROM Solde WHERE Sol_Id = ?"),
                                   {ligne})
                               .at(0);
    const QString dev = gDeviseCli.DevCod.trimmed();
    // One raw save. Its statements are prepared inside, so their preparation is part of the raw
    // time at each run. The order is a few reads, then BEGIN IMMEDIATE, the entry, the stock line,
    // the class, the cells, two last reads and COMMIT.
    auto brutUn = [&](const QStringList& cel) {
        const QString maj = QStringLiteral("2026121212000000");
        Raw cru("SELECT * FROM Cru WHERE Cru_Id = ?1");
        Raw devise("SELECT * FROM Devise WHERE DevCod = ?1");
        Raw racks("SELECT count(*) FROM Rng WHERE Cli_Id = ?1");
        Raw ent("INSERT INTO Entree (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, "
                "Fou_Id, QtéCnd, QtéCnt, PrixUn, PrixUE, DevOri, MntOri, Date, Dat1, Dat2, MvEMaj) VALUES "
                "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, 1, 0, 2, 0, 0, ?9, 0, 46000, '20251213', '202512', ?10)");
        Raw entLue("SELECT * FROM Entree WHERE MvE_Id = ?1");
        Raw entIds("SELECT rowid FROM Entree WHERE Cli_Id = ?1 AND Pay_Id = ?2 AND Ter_Id = ?3 AND Cat_Id = ?4 "
                   "AND App_Id = ?5 AND Cru_Id = ?6 AND Mil_Id = ?7 AND Cnt_Id = ?8 ORDER BY MvE_Id");
        Raw sol("SELECT * FROM Solde WHERE Cli_Id = ?1 AND Pay_Id = ?2 AND Ter_Id = ?3 AND Cat_Id = ?4 AND "
                "App_Id = ?5 AND Cru_Id = ?6 AND Mil_Id = ?7 AND Cnt_Id = ?8");
        // Adds the same 2 bottles as the entry inserted above, which writes 2 in QtéCnt; the check
        // at the end relies on both figures agreeing.
        Raw solMaj("UPDATE Solde SET QtéCnt = QtéCnt + 2, PrixUn = 0, PrixUE = 0, DevOri = ?1, MntOri = 0, "
                   "Empl = 'Bench', Apres = 0, Avant = 0, QtéCnd = 0, SolMaj = ?2 WHERE Sol_Id = ?3");
        Raw solIds("SELECT rowid FROM Solde WHERE Cli_Id = ?1 ORDER BY Sol_Id");
        Raw cla("SELECT * FROM ClaVin WHERE Pay_Id = ?1 AND Ter_Id = ?2 AND Cat_Id = ?3 AND App_Id = ?4 AND "
                "Cru_Id = ?5 AND Mil_Id = ?6");
        // Cla_Id is set to itself: the row is written with a new stamp while its class stays as it
        // was.
        Raw claMaj("UPDATE ClaVin SET Cla_Id = Cla_Id, CVnMaj = ?1 WHERE Pay_Id = ?2 AND Ter_Id = ?3 AND "
                   "Cat_Id = ?4 AND App_Id = ?5 AND Cru_Id = ?6 AND Mil_Id = ?7");
        Raw rng("SELECT * FROM Rng WHERE Nom = ?1");
        Raw rdt("SELECT * FROM RDt WHERE Rng_Id = ?1 AND Lig = ?2 AND Col = ?3");
        Raw rdtAjout("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES (?1, ?2, ?3, ?4, ?5)");
        Raw rdtLue("SELECT * FROM RDt WHERE RDt_Id = ?1");
        // Bottles of the line that have no cell yet: 12 bottles with 8 cells filled give 4.
        Raw reste("SELECT QtéCnt - (SELECT count(*) FROM RDt WHERE Sol_Id = ?1) FROM Solde WHERE Sol_Id = ?1");
        Raw contenu(mesure::kRngVinToutRaw);
        Raw debut("BEGIN IMMEDIATE");
        Raw fin("COMMIT");
        sink(cru.avec({k[5]}) + devise.avec({dev}) + racks.avec({1}));
        debut.lit();
        ent.avec({k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], dev, maj});
        // The row id is taken right after the insert, because the cells inserted later on this
        // connection replace it.
        sink(entLue.avec({sqlite3_last_insert_rowid(gDb)}));
        sink(entIds.avec({k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7]}));
        sink(sol.avec({k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7]}));
        solMaj.avec({dev, maj, ligne});
        sink(solIds.avec({k[0]}));
        sink(cla.avec({k[1], k[2], k[3], k[4], k[5], k[6]}));
        claMaj.avec({maj, k[1], k[2], k[3], k[4], k[5], k[6]});
        for (const QString& cellule : cel) {
            QString lig, col;
            CelluleLigCol(cellule, lig, col);
            // Bound and stepped by hand because the rack's id is needed, where avec would return a
            // sum. SQLITE_STATIC is enough for a literal, which outlives the statement.
            sqlite3_bind_text(rng.s, 1, "Bench", -1, SQLITE_STATIC);
            int rngId = 0;
            if (sqlite3_step(rng.s) == SQLITE_ROW)
                rngId = sqlite3_column_int(rng.s, sqlite3_column_count(rng.s) - 2);
            // The same statement is bound again for the second cell, which SQLite accepts only
            // after a reset.
            sqlite3_reset(rng.s);
            sink(rdt.avec({rngId, lig, col}));
            rdtAjout.avec({lig, col, ligne, rngId, maj});
            sink(rdtLue.avec({sqlite3_last_insert_rowid(gDb)}));
        }
        sink(reste.avec({ligne}));
        sink(contenu.avec({}));
        fin.lit();
    };

    // The two sides in turn, so that both meet the same load of the disk.
    double notreMs = 1e300, brutMs = 1e300;
    mesure::Instructions instructions;
    for (int i = 0; i < runs; ++i) {
        const QStringList cel = cellules(i);
        // The window is opened and its cells placed before the clock starts; only
        // Enregistrer_Entree is timed.
        const std::unique_ptr<Fvadu2> w = mesure::EntreePlacee(ligne, cel, "entree_bench");
        // Attached just before the save and read just after it, so the statements that prepared
        // the window are not counted. The figures reported are those of the last run.
        mesure::CompteInstructions compte(gCnx->Handle(), gTextes);
        notreMs = std::min(notreMs, bestMs(1, [&] { w->Enregistrer_Entree(); }));
        instructions = compte.compte();
        brutMs = std::min(brutMs, bestMs(1, [&] { brutUn(cel); }));
    }
    // Read before DB_Close, since it goes through the program's connection.
    const long long cases = Compte(*gCnx, QStringLiteral("SELECT count(*) FROM RDt WHERE Sol_Id = ?"), {ligne});
    DB_Close();
    const long long casesBrut = Compte(c, QStringLiteral("SELECT count(*) FROM RDt WHERE Sol_Id = ?"), {ligne});
    const long long stock = Compte(c, QStringLiteral("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?"), {ligne});
    // Each run fills 2 cells and adds 2 bottles: a line that began with 6 bottles must hold 26
    // after ten runs. On a mismatch the program stops before printing times for unequal work.
    if (cases != casesBrut || stock != k[8].toLongLong() + 2 * runs) {
        std::fprintf(stderr, "entree_bench: the two sides differ (%lld and %lld cells)\n", cases, casesBrut);
        std::exit(3);
    }
    mesure::report("window", QStringLiteral("save of 2 bottles in 2 cells"), notreMs, brutMs);
    mesure::reportInstructions(QStringLiteral("save of 2 bottles in 2 cells"), instructions);
}

// The deletion window's list of the movements of the owner's stock line that
// has most, and the exit of one bottle from one cell through the exit window,
// on copies of fichier.
void Sorties(const QString& fichier, int runs)
{
    // Works in two parts on the same pair of copies. The movement list only reads, so both of its
    // sides use the program's connection; the exits write, so the raw side then moves to its own
    // copy.
    QTemporaryDir dossier;
    const QString notre = dossier.filePath(QStringLiteral("ours.mdb"));
    const QString brut = dossier.filePath(QStringLiteral("raw.mdb"));
    QFile::copy(fichier, notre);
    QFile::copy(fichier, brut);
    mesure::OuvreProgramme(dossier.path(), notre, 1);
    gPlan = true;
    gMesCnf = false;
    gFmtDate = QStringLiteral("E");
    ui::setFailureHandler([](const QString& m) {
        std::fprintf(stderr, "entree_bench: unexpected %s\n", qPrintable(m));
        std::exit(3);
    });
    ui::ModalScript aucun;

    // The movement list: the click on the container fills it.
    const QVariantList vin = gCnx->Query(QStringLiteral("SELECT Cru_Id, Mil_Id, Cat_Id, Cnt_Id FROM Entree WHERE "
                                                        "Cli_Id = 1 GROUP BY Cru_Id, Mil_Id, Cat_Id, Cnt_Id "
                                                        "ORDER BY count(*) DESC LIMIT 1"))
                                 .at(0);
    // Remplir_Mouvements takes no argument: the wine, vintage, category and container are given
    // through these records, loaded before the window. vin holds their ids in the order Cru, Mil,
    // Cat, Cnt.
    gCru.Cru_Id = vin[0].toInt();
    Cru_FindById(gCru);
    gMill.Mil_Id = vin[1].toInt();
    Mill_FindById(gMill);
    gCateg.Cat_Id = vin[2].toInt();
    Categ_FindById(gCateg);
    gCont.Cnt_Id = vin[3].toInt();
    Cont_FindById(gCont);
    int mouvements = 0;
    double liste = 1e300, listeRaw = 1e300;
    {
        // The block ends the window and the two raw statements before DB_Close is called on their
        // connection.
        Fvadu31 d;
        d.Load();
        gDb = gCnx->Handle();
        Raw e("SELECT MvE_Id, Date, QtéCnt FROM Entree WHERE Cli_Id = ?1 AND Cnt_Id = ?2 AND Cru_Id = ?3 AND "
              "Mil_Id = ?4 AND Cat_Id = ?5 ORDER BY MvE_Id");
        Raw s("SELECT MvS_Id, Date, QtéCnt FROM Sortie WHERE Cli_Id = ?1 AND Cnt_Id = ?2 AND Cru_Id = ?3 AND "
              "Mil_Id = ?4 AND Cat_Id = ?5 ORDER BY MvS_Id");
        for (int i = 0; i < runs; ++i) {
            liste = std::min(liste, bestMs(1, [&] {
                d.Remplir_Mouvements();
                mouvements = d.LMvt->count();
            }));
            listeRaw = std::min(listeRaw, bestMs(1, [&] {
                // Both statements take the owner, container, wine, vintage and category in that
                // order, hence vin[3] ahead of vin[0], vin[1] and vin[2].
                for (Raw* r : {&e, &s})
                    sink(r->avec({1, vin[3], vin[0], vin[1], vin[2]}));
            }));
        }
        d.Unload();
    }
    mesure::report("window", QStringLiteral("movement list of %1 movements, deletion window").arg(mouvements), liste,
                   listeRaw);

    // An exit of one bottle from one cell: the owner's placed line with most bottles.
    const int32_t ligne = gCnx->Scalar(QStringLiteral("SELECT Sol_Id FROM Solde s WHERE Cli_Id = 1 AND EXISTS "
                                                      "(SELECT 1 FROM RDt r WHERE r.Sol_Id = s.Sol_Id) "
                                                      "ORDER BY QtéCnt DESC LIMIT 1"))
                              .toInt();
    // The rack that holds the first placed cell of the line. The line was chosen with an EXISTS on
    // RDt, so a placement is there to be found.
    const QVariantList premiere =
        gCnx->Query(QStringLiteral("SELECT g.Nom, g.Rng_Id FROM RDt r JOIN Rng g ON g.Rng_Id = r.Rng_Id WHERE "
                                   "r.Sol_Id = ? ORDER BY r.RDt_Id LIMIT 1"),
                    {ligne})
            .at(0);
    const QString casier = premiere[0].toString().trimmed();
    QStringList cellules;
    // The cells of the line in that one rack, written as "A, 3", the form that CelluleLigCol
    // splits and that the picker's search receives.
    for (const QVariantList& c :
         gCnx->Query(QStringLiteral("SELECT trim(Lig) || ', ' || trim(Col) FROM RDt WHERE Sol_Id = ? AND Rng_Id = ? "
                                    "ORDER BY RDt_Id"),
                     {ligne, premiere[1]}))
        cellules << c[0].toString();
    // Each exit empties one cell, and run i takes the cell at index i, so there must be at least
    // as many cells as runs.
    if (cellules.size() < runs) {
        std::fprintf(stderr, "entree_bench: too few cells for the exits\n");
        std::exit(3);
    }
    adodb::Connection c;
    c.Open(brut);
    // Here Cnd_Id sits at 8 and the bottles before the exits at 9, unlike the list used for the
    // entries.
    const QVariantList k = c.Query(QStringLiteral("SELECT Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, "
                                                  "Cnt_Id, Cnd_Id, QtéCnt FROM Solde WHERE Sol_Id = ?"),
                                   {ligne})
                               .at(0);
    const QString dev = gDeviseCli.DevCod.trimmed();
    auto brutUn = [&](const QString& cellule) {
        // Set again at each call, before the first Raw is built: the movement list left gDb on the
        // program's connection, and these writes belong to the raw copy.
        gDb = c.Handle();
        const QString maj = QStringLiteral("2026121212000000");
        Raw sol("SELECT * FROM Solde WHERE Cli_Id = ?1 AND Pay_Id = ?2 AND Ter_Id = ?3 AND Cat_Id = ?4 AND "
                "App_Id = ?5 AND Cru_Id = ?6 AND Mil_Id = ?7 AND Cnt_Id = ?8");
        Raw sortie("INSERT INTO Sortie (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, "
                   "QtéCnd, QtéCnt, PrixUn, PrixUE, DevOri, MntOri, Date, Dat1, Dat2, MvSMaj) VALUES "
                   "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0, 1, 0, 0, ?10, 0, 46000, '20251213', '202512', ?11)");
        Raw sortieLue("SELECT * FROM Sortie WHERE MvS_Id = ?1");
        Raw solMaj("UPDATE Solde SET QtéCnt = QtéCnt - 1, PrixUn = 0, PrixUE = 0, DevOri = ?1, MntOri = 0, "
                   "Apres = 0, Avant = 0, QtéCnd = 0, SolMaj = ?2 WHERE Sol_Id = ?3");
        Raw rng("SELECT * FROM Rng WHERE Nom = ?1");
        Raw rdt("SELECT RDt_Id FROM RDt WHERE Rng_Id = ?1 AND Lig = ?2 AND Col = ?3");
        Raw rdtSuppr("DELETE FROM RDt WHERE RDt_Id = ?1");
        Raw debut("BEGIN IMMEDIATE");
        Raw fin("COMMIT");
        QString lig, col;
        CelluleLigCol(cellule, lig, col);
        // The stock line is read once before the transaction and once inside it. After BEGIN
        // IMMEDIATE no other connection can write, so the second read is the state that the update
        // starts from.
        sink(sol.avec({k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7]}));
        debut.lit();
        sink(sol.avec({k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7]}));
        sortie.avec({k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], dev, maj});
        sink(sortieLue.avec({sqlite3_last_insert_rowid(gDb)}));
        solMaj.avec({dev, maj, ligne});
        sink(rng.avec({casier}));
        // Bound by hand because the id of the cell's row is needed for the delete.
        sqlite3_bind_int64(rdt.s, 1, premiere[1].toLongLong());
        const QByteArray l = lig.toUtf8(), co = col.toUtf8();
        sqlite3_bind_text(rdt.s, 2, l.constData(), int(l.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(rdt.s, 3, co.constData(), int(co.size()), SQLITE_TRANSIENT);
        // Stays 0 when no row matches the cell; the count of cells compared after the loop would
        // then show the difference.
        long long id = 0;
        if (sqlite3_step(rdt.s) == SQLITE_ROW)
            id = sqlite3_column_int64(rdt.s, 0);
        sqlite3_reset(rdt.s);
        rdtSuppr.avec({id});
        fin.lit();
    };
    double notreMs = 1e300, brutMs = 1e300;
    mesure::Instructions instructions;
    for (int i = 0; i < runs; ++i) {
        gSolIdSel = ligne;
        // Cleared at each run, so that the test for one chosen cell below speaks of this run and
        // not of the one before.
        gNbCasesSortie = 0;
        Fvadu9 w;
        w.Load();
        w.Qté->setText(QStringLiteral("1"));
        const QString cellule = cellules[i];
        // Must exist before the rack is chosen, since that choice opens the picker. The script
        // answers for the user: it looks up the cell in gRngLignes, presses the mouse at the
        // centre of its square and clicks Valider. A cell that is not found leaves nothing
        // selected, which the count after it catches.
        ui::ModalScript choix;
        choix.window(QStringLiteral("FvaduZ4"), [cellule](QWidget* p) {
            auto* z = static_cast<FenetreCasier*>(p);
            int r = 0, n = 0;
            if (TrouvePosition(gRngLignes, cellule, r, n))
                z->Picture1_MouseDown(Qt::LeftButton, z->Picture1->CentreCase(r, n));
            z->Valider->click();
        });
        // The index goes through -1 first, so that selecting the rack is a change even if it was
        // already current; a combo box emits no signal for an unchanged index.
        w.Empl->setCurrentIndex(-1);
        w.Empl->setCurrentIndex(w.Empl->findText(casier));
        if (gNbCasesSortie != 1) {
            std::fprintf(stderr, "entree_bench: the cell of the exit was not chosen\n");
            std::exit(3);
        }
        // Begins after the picker is closed, so that its reads stay out of the count as they stay
        // out of the time.
        mesure::CompteInstructions compte(gCnx->Handle(), gTextes);
        notreMs = std::min(notreMs, bestMs(1, [&] { w.Enregistrer_Sortie(); }));
        instructions = compte.compte();
        brutMs = std::min(brutMs, bestMs(1, [&] { brutUn(cellule); }));
        w.Unload();
    }
    const long long cases = Compte(*gCnx, QStringLiteral("SELECT count(*) FROM RDt WHERE Sol_Id = ?"), {ligne});
    const long long stock = Compte(*gCnx, QStringLiteral("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?"), {ligne});
    DB_Close();
    const long long casesBrut = Compte(c, QStringLiteral("SELECT count(*) FROM RDt WHERE Sol_Id = ?"), {ligne});
    const long long stockBrut = Compte(c, QStringLiteral("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?"), {ligne});
    // Both copies must have the same cells and bottles, and the stock must have dropped by one
    // bottle a run: 30 bottles become 20 after ten exits.
    if (cases != casesBrut || stock != stockBrut || stock != k[9].toLongLong() - runs) {
        std::fprintf(stderr, "entree_bench: the two exits differ (%lld and %lld cells, %lld and %lld bottles)\n",
                     cases, casesBrut, stock, stockBrut);
        std::exit(3);
    }
    mesure::report("window", QStringLiteral("exit of 1 bottle from 1 cell"), notreMs, brutMs);
    mesure::reportInstructions(QStringLiteral("exit of 1 bottle from 1 cell"), instructions);
}

// The stock sheet of the first owner's first line: its keeping year typed
// (the save asks first), on a copy of fichier. Its statements are counted.
void Fiche(const QString& fichier, int runs)
{
    // Measures the program's side alone; there is no raw counterpart, and a single copy keeps the
    // caller's file unchanged.
    QTemporaryDir dossier;
    const QString notre = dossier.filePath(QStringLiteral("ours.mdb"));
    QFile::copy(fichier, notre);
    mesure::OuvreProgramme(dossier.path(), notre, 1);
    ui::setFailureHandler([](const QString& m) {
        std::fprintf(stderr, "entree_bench: unexpected %s\n", qPrintable(m));
        std::exit(3);
    });
    ui::ModalScript aucun;
    const int32_t ligne =
        gCnx->Scalar(QStringLiteral("SELECT Sol_Id FROM Solde WHERE Cli_Id = 1 ORDER BY Sol_Id LIMIT 1")).toInt();
    // The line is given to the sheet through both globals and its record loaded before the window
    // is built.
    gSolIdSel = gSolde.Sol_Id = ligne;
    Solde_FindById(gSolde);
    Fvadu4 f(true);
    f.Load();
    double ms = 1e300;
    mesure::Instructions instructions;
    for (int i = 0; i < runs; ++i) {
        // A different year at each run, 2031, then 2032, up to 2040 for ten runs. A line edit
        // given the text it already shows emits no change, so a repeated year would save nothing.
        const QString annee = QString::number(2031 + i);
        // Holds one answer, yes, for the question asked by the save. It is made anew at each run,
        // and done() then tells whether the question really came.
        ui::ModalScript oui;
        oui.message(ui::vbYes);
        mesure::CompteInstructions compte(gCnx->Handle(), gTextes);
        // The save runs inside setText, through the window's reaction to the changed text, so this
        // one call covers the question and the writes.
        ms = std::min(ms, bestMs(1, [&] { f.Garde->setText(annee); }));
        instructions = compte.compte();
        // The year is read back from the QtéCnd column of the stock line, where the sheet keeps
        // it.
        if (!oui.done() || Compte(*gCnx, QStringLiteral("SELECT QtéCnd FROM Solde WHERE Sol_Id = ?"), {ligne}) !=
                               2031 + i) {
            std::fprintf(stderr, "entree_bench: the stock sheet did not save\n");
            std::exit(3);
        }
    }
    f.Unload();
    DB_Close();
    std::printf("%-52s window %9.2f ms\n", "stock sheet save of one value", ms);
    mesure::reportInstructions(QStringLiteral("stock sheet save of one value"), instructions);
}

}  // namespace

// First times reads on the file itself (lists, preselection, last entries, first exits), then
// closes it and runs the three parts that write on copies. Returns 2 for bad arguments and 1 for a
// database error; a failed check inside a part exits with 3.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const char* usage = "entree_bench FILE [--statements]   (FILE made by gen_cellar)";
    const QString cave = mesure::Cave(argc, argv, usage);
    if (cave.isEmpty())
        return 2;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--statements") != 0) {
            std::fprintf(stderr, "usage: %s\n", usage);
            return 2;
        }
        gTextes = true;
    }
    const int runs = 5;
    try {
        gDb = mesure::OuvreFichier(cave);
        mesure::ChargeProprietaire(1);
        gPlan = true;
        gFmtDate = QStringLiteral("E");

        // The list refill of the load, with a country and a region current.
        Fvadu2 f;
        {
            // Puts the country and region of the owner's first stock line in gPays and gTerroir.
            // The raw queries below bind these same ids, so both sides fill lists of the same
            // length.
            Raw q("SELECT Pay_Id, Ter_Id FROM Solde WHERE Cli_Id = 1 ORDER BY Sol_Id LIMIT 1");
            if (sqlite3_step(q.s) == SQLITE_ROW) {
                gPays.Pay_Id = sqlite3_column_int(q.s, 0);
                Pays_FindById(gPays);
                gTerroir.Ter_Id = sqlite3_column_int(q.s, 1);
                Terroir_FindById(gTerroir);
            }
        }
        const double listes = bestMs(runs, [&] {
            f.Init_Listes(0);
            sink(f.LPays->count() + f.LMil->count());
        });
        const double listesRaw = bestMs(runs, [&] {
            const char* const requetes[] = {
                "SELECT PayLib FROM Pays ORDER BY PayLib",
                "SELECT TerLib FROM Terroir WHERE Pay_Id = ?1 ORDER BY TerLib",
                "SELECT AppLib FROM App WHERE Ter_Id = ?2 ORDER BY AppLib",
                "SELECT TitLib FROM Titre ORDER BY TitLib",
                "SELECT ArtLib FROM Art ORDER BY ArtLib",
                "SELECT FouNom FROM Fournisseur ORDER BY FouNom",
                "SELECT CatLib FROM Categ ORDER BY CatLib",
                "SELECT CntLib FROM Cont ORDER BY CntLib",
                "SELECT MilLib FROM Mill ORDER BY MilLib DESC",
                "SELECT ClaLib FROM Classement ORDER BY ClaLib",
                "SELECT Nom FROM Rng WHERE Cli_Id = ?3 ORDER BY Nom"};
            for (const char* sql : requetes) {
                Raw q(sql);
                // The count is the highest parameter number, not the number of placeholders: the
                // query with ?2 alone gives 2, so 1 is bound too, without effect. That keeps the
                // meaning fixed for the whole table: 1 country, 2 region, 3 owner.
                for (int i = 1, n = sqlite3_bind_parameter_count(q.s); i <= n; ++i) {
                    const int v = i == 1 ? gPays.Pay_Id : i == 2 ? gTerroir.Ter_Id : gCliId;
                    sqlite3_bind_int(q.s, i, v);
                }
                sink(q.lit());
            }
        });
        mesure::report("window", QStringLiteral("list refill of the load"), listes, listesRaw);

        // The reads of the preselection, for 200 stock lines of the owner.
        std::vector<int> lignes;
        {
            Raw q("SELECT Sol_Id FROM Solde WHERE Cli_Id = 1 ORDER BY Sol_Id");
            while (sqlite3_step(q.s) == SQLITE_ROW)
                lignes.push_back(sqlite3_column_int(q.s, 0));
        }
        std::vector<int> choix;
        // Steps through the lines by 7919 modulo their number, which scatters the choices yet
        // gives the same ones at each launch: with 1,000 lines the first indexes are 0, 919 and
        // 838. With fewer than 200 lines some come back more than once.
        for (size_t i = 0; i < 200 && !lignes.empty(); ++i)
            choix.push_back(lignes[(i * 7919) % lignes.size()]);
        const double lectures = bestMs(runs, [&] {
            for (int id : choix) {
                // The order matters: ChargeVinLigne loads the wine of gSoldeTmp, CleEntreeCourante
                // then makes the entry's key from the current records, and the supplier is found
                // through the entry that this key brings back.
                gSolde.Sol_Id = id;
                Solde_FindById(gSolde);
                gSoldeTmp.Sol_Id = id;
                Solde_FindById(gSoldeTmp);
                ChargeVinLigne(gSoldeTmp);
                gEntree = CleEntreeCourante(gSoldeTmp.Cli_Id);
                Entree_FindByKey(gEntree);
                gFournisseur.Fou_Id = gEntree.Fou_Id;
                Fournisseur_FindById(gFournisseur);
                sink(gFournisseur.Fou_Id + gMill.Mil_Id);
            }
        });
        const double lecturesRaw = bestMs(runs, [&] {
            Raw solde("SELECT * FROM Solde WHERE Sol_Id = ?1");
            Raw pays("SELECT * FROM Pays WHERE Pay_Id = ?1");
            Raw appel("SELECT * FROM App WHERE App_Id = ?1");
            Raw ter("SELECT * FROM Terroir WHERE Ter_Id = ?1");
            Raw cru("SELECT * FROM Cru WHERE Cru_Id = ?1");
            Raw tit("SELECT * FROM Titre WHERE Tit_Id = ?1");
            Raw art("SELECT * FROM Art WHERE Art_Id = ?1");
            Raw cat("SELECT * FROM Categ WHERE Cat_Id = ?1");
            Raw cnt("SELECT * FROM Cont WHERE Cnt_Id = ?1");
            Raw mil("SELECT * FROM Mill WHERE Mil_Id = ?1");
            Raw ent("SELECT * FROM Entree WHERE Cli_Id = ?1 AND Pay_Id = ?2 AND Ter_Id = ?3 AND Cat_Id = ?4 AND "
                    "App_Id = ?5 AND Cru_Id = ?6 AND Mil_Id = ?7 AND Cnt_Id = ?8 ORDER BY MvE_Id DESC LIMIT 1");
            Raw fou("SELECT * FROM Fournisseur WHERE Fou_Id = ?1");
            // Gathers the ids that the other reads need. Positions 0 to 7 are the entry's key,
            // with country and region taken from App; 8 is the country of the stock line itself, 9
            // and 10 the title and article of the wine.
            Raw cle("SELECT s.Cli_Id, a.Pay_Id, a.Ter_Id, s.Cat_Id, s.App_Id, s.Cru_Id, s.Mil_Id, s.Cnt_Id, "
                    "s.Pay_Id, c.Tit_Id, c.Art_Id FROM Solde s JOIN App a ON a.App_Id = s.App_Id JOIN Cru c ON "
                    "c.Cru_Id = s.Cru_Id WHERE s.Sol_Id = ?1");
            Raw fouId("SELECT Fou_Id FROM Entree WHERE Cli_Id = ?1 AND Pay_Id = ?2 AND Ter_Id = ?3 AND "
                      "Cat_Id = ?4 AND App_Id = ?5 AND Cru_Id = ?6 AND Mil_Id = ?7 AND Cnt_Id = ?8 "
                      "ORDER BY MvE_Id DESC LIMIT 1");
            auto un = [](Raw& r, int id) {
                sqlite3_bind_int(r.s, 1, id);
                sink(r.lit());
            };
            for (int id : choix) {
                // Read twice, as the program's side loads both gSolde and gSoldeTmp.
                un(solde, id);
                un(solde, id);
                int k[11] = {};
                sqlite3_bind_int(cle.s, 1, id);
                if (sqlite3_step(cle.s) == SQLITE_ROW)
                    for (int i = 0; i < 11; ++i)
                        k[i] = sqlite3_column_int(cle.s, i);
                sqlite3_reset(cle.s);
                un(pays, k[8]);
                un(appel, k[4]);
                un(ter, k[2]);
                un(cru, k[5]);
                un(tit, k[9]);
                un(art, k[10]);
                un(cat, k[3]);
                un(cnt, k[7]);
                un(mil, k[6]);
                // The first eight ids of k are in the order of ?1 to ?8 in both statements.
                for (int i = 0; i < 8; ++i) {
                    sqlite3_bind_int(ent.s, i + 1, k[i]);
                    sqlite3_bind_int(fouId.s, i + 1, k[i]);
                }
                sink(ent.lit());
                int fournisseur = 0;
                // The supplier's id needs its own statement, since lit returns a sum and not a
                // column. It stays 0 when the key has no entry, and the supplier is then searched
                // under 0.
                if (sqlite3_step(fouId.s) == SQLITE_ROW)
                    fournisseur = sqlite3_column_int(fouId.s, 0);
                sqlite3_reset(fouId.s);
                un(fou, fournisseur);
            }
        });
        mesure::report("window", QStringLiteral("preselection reads of %1 stock lines").arg(choix.size()), lectures,
                       lecturesRaw);
        // The entry of the key recorded last, on its own: the costliest read.
        std::vector<Rec_Entree> cles;
        // The keys are built beforehand, so that the timing below holds the search by key and
        // nothing else.
        for (int id : choix) {
            gSoldeTmp.Sol_Id = id;
            Solde_FindById(gSoldeTmp);
            ChargeVinLigne(gSoldeTmp);
            cles.push_back(CleEntreeCourante(gSoldeTmp.Cli_Id));
        }
        // The keys alone, as exits: the finds reload the records they are given.
        std::vector<Rec_Sortie> sorties;
        for (const Rec_Entree& e : cles) {
            Rec_Sortie r;
            r.Cli_Id = e.Cli_Id;
            r.Pay_Id = e.Pay_Id;
            r.Ter_Id = e.Ter_Id;
            r.Cat_Id = e.Cat_Id;
            r.App_Id = e.App_Id;
            r.Cru_Id = e.Cru_Id;
            r.Mil_Id = e.Mil_Id;
            r.Cnt_Id = e.Cnt_Id;
            sorties.push_back(r);
        }
        // Prepares once and runs the statement for each key, so one preparation is spread over the
        // whole list. The caller's ORDER BY decides between the last entry and the first exit.
        auto parCle = [&](const char* sql) {
            Raw q(sql);
            for (const Rec_Sortie& r : sorties)
                sink(q.avec({r.Cli_Id, r.Pay_Id, r.Ter_Id, r.Cat_Id, r.App_Id, r.Cru_Id, r.Mil_Id, r.Cnt_Id}));
        };
        const double entrees = bestMs(runs, [&] {
            for (Rec_Entree& e : cles) {
                Entree_FindByKey(e);
                sink(e.MvE_Id);
            }
        });
        const double entreesRaw = bestMs(runs, [&] {
            parCle("SELECT * FROM Entree WHERE Cli_Id = ?1 AND Pay_Id = ?2 AND Ter_Id = ?3 AND Cat_Id = ?4 AND "
                   "App_Id = ?5 AND Cru_Id = ?6 AND Mil_Id = ?7 AND Cnt_Id = ?8 ORDER BY MvE_Id DESC LIMIT 1");
        });
        mesure::report("family", QStringLiteral("of which the last entries of %1 keys").arg(choix.size()), entrees,
                       entreesRaw);
        // The first exit of the same keys.
        const double premieres = bestMs(runs, [&] {
            // Taken by copy, so that each pass starts again from the bare key and not from the
            // record found by the pass before.
            for (Rec_Sortie r : sorties) {
                Sortie_FindByKey(r);
                sink(r.MvS_Id);
            }
        });
        const double premieresRaw = bestMs(runs, [&] {
            parCle("SELECT * FROM Sortie WHERE Cli_Id = ?1 AND Pay_Id = ?2 AND Ter_Id = ?3 AND Cat_Id = ?4 AND "
                   "App_Id = ?5 AND Cru_Id = ?6 AND Mil_Id = ?7 AND Cnt_Id = ?8 ORDER BY MvS_Id LIMIT 1");
        });
        mesure::report("family", QStringLiteral("first exits of the same %1 keys").arg(sorties.size()), premieres,
                       premieresRaw);
        // The file is closed before it is copied; each part below then opens the program on its
        // own copy.
        DB_Close();
        // choix.front() is the first stock line of the owner, so the owner needs at least one. The
        // number of runs is doubled to ten for the parts that write.
        Enregistrement(cave, choix.front(), 2 * runs);
        Sorties(cave, 2 * runs);
        Fiche(cave, 2 * runs);
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "entree_bench: %s (%ld)\n", qPrintable(e.description), e.number);
        return 1;
    }
    return 0;
}
