// The import's storing of lines by blocks, and on a server: lines lost with a
// race or a connection, resumed once each; other users saving beside it.
#include <libpq-fe.h>

#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include "ImportBase.h"
#include "Enregistreurs.h"
#include "ServeurPg.h"
#include "app/EcritureReprise.h"
#include "base/Nombres.h"
#include "platform/adodb/Engine.h"

using namespace importtest;

namespace {

// A file of several blocks whose 37 wines and three vintages come back in
// every block: 1,100 lines, 11 of each wine and vintage.
struct LignesEnBlocs {
    QString csv;
    QString attendu;  // wine:vintage:bottles of each stock line, by wine then vintage
    int lignes = 0, fusions = 0;
    LignesEnBlocs(int refusee, const QString& titres)
    {
        std::map<std::pair<int, int>, int> stock;
        csv = titres;
        for (int i = 0; i < 1100; ++i) {
            const int vin = i % 37, annee = 2000 + i % 3;
            const int q = i + 2 == refusee ? 13 : 1 + i % 5;
            csv += QStringLiteral("France;Bordeaux;Pauillac;Cave Martin;Vin %1;Rouge;Bouteille;%2;Cru;9;0;%3;%3\n")
                       .arg(vin)
                       .arg(annee)
                       .arg(q);
            if (i + 2 == refusee)
                continue;
            ++lignes;
            fusions += stock.count({vin, annee});
            stock[{vin, annee}] += q;
        }
        QStringList l;
        for (const auto& [cle, q] : stock)
            l << QStringLiteral("Vin %1:%2:%3").arg(cle.first).arg(cle.second).arg(q);
        attendu = l.join(u',');
    }
};
const QString kStockParVin =
    QStringLiteral("SELECT trim(C.CruLib), trim(M.MilLib), S.QtéCnt FROM Solde S JOIN Cru C ON C.Cru_Id = S.Cru_Id "
                   "JOIN Mill M ON M.Mil_Id = S.Mil_Id ORDER BY C.Cru_Id, M.MilLib");

// Lines stored by blocks: each line once, a wine and vintage's bottles in
// one stock line and one classification; a line the engine refuses in the
// second block is told and logged alone, every other line of every block stored.
TEST_F(ImportBaseTest, LinesStoredByBlocksEachOnceAndARefusedOneAlone)
{
    constexpr int kRefusee = 602;
    // The engine refuses an entry of 13 bottles.
    if (surServeur)
        Sql("ALTER TABLE Entree ADD CONSTRAINT treize CHECK (QtéCnt <> 13)");
    else
        gCnx->Execute(QStringLiteral("CREATE TEMP TRIGGER treize BEFORE INSERT ON data.Entree "
                                     "WHEN NEW.QtéCnt = 13 BEGIN SELECT RAISE(ABORT, 'thirteen'); END"));
    const LignesEnBlocs f(kRefusee, kTitres);
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2024mes")) + u' ' + QString::number(kRefusee));
    const ResultatImport r = ImporterFichier(Parametres(Csv(f.csv)));
    EXPECT_TRUE(script.done());
    if (!surServeur)
        gCnx->Execute(QStringLiteral("DROP TRIGGER temp.treize"));
    EXPECT_EQ(r.traites, 1100);
    EXPECT_EQ(r.rejets, 1);
    EXPECT_EQ(r.stockees, f.lignes);
    EXPECT_EQ(r.fusionnees, f.fusions);
    EXPECT_EQ(r.reprise, 0);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), f.lignes);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree WHERE QtéCnt = 13").toInt(), 0);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Cru").toInt(), 37);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM ClaVin").toInt(), 111);
    EXPECT_EQ(Rangees(kStockParVin, QStringLiteral(":")).toStdString(), f.attendu.toStdString());
    const QString log = Journal(r);
    EXPECT_EQ(log.count(QStringLiteral(";13;13")), 1);
    EXPECT_EQ(gEtatCru.Nb, 37);
    EXPECT_EQ(gEtatClaVin.Nb, 111);
}

// On a server, the lines since the last commit are lost with their
// transaction when another user's save wins a race or when the connection
// goes. A race is run again by itself; a lost connection stops the run before
// the first of them, or after them when the commit's token says it went
// through, and resumed it stores each line once.
class ImportServeurTest : public ImportBaseTest {
protected:
    void SetUp() override
    {
        ImportBaseTest::SetUp();
        if (!surServeur)
            GTEST_SKIP() << "about a cellar on a server";
        autre.Open(adresse);
    }
    void TearDown() override
    {
        gAutourCommit = nullptr;
        gAvantBlocImport = nullptr;
        ImportBaseTest::TearDown();
    }

public:
    // The run resumed at line `depuis` goes to its end: the lines it stored,
    // then each wine's stock and entries.
    void Reprend(const QString& csv, int depuis, int stockees, const QString& vins)
    {
        ParametresImport p = Parametres(csv);
        p.reprise = depuis;
        const ResultatImport r = ImporterFichier(p);
        EXPECT_EQ(r.reprise, 0);
        EXPECT_EQ(r.stockees, stockees);
        EXPECT_EQ(Rangees("SELECT trim(CruLib), S.QtéCnt, (SELECT count(*) FROM Entree E WHERE E.Cru_Id = "
                          "C.Cru_Id) FROM Cru C JOIN Solde S ON S.Cru_Id = C.Cru_Id ORDER BY C.Cru_Id",
                          QStringLiteral(":")),
                  vins);
    }
    adodb::Connection autre;  // another user's
    static inline ImportServeurTest* courant = nullptr;
};

// Another user holds the stock line a line merges into and commits while the
// import waits for it (a thread of the test, on a connection of its own).
class DetenteurDeLigne {
public:
    explicit DetenteurDeLigne(const QString& base) : m_cnx(PQconnectdb(base.toUtf8().constData()))
    {
        Execute("BEGIN");
        Execute("UPDATE solde SET qtécnt = qtécnt");
        m_fil = std::thread([this] {
            // Committed once the import waits for the row, or after ten seconds: a
            // wait of this holder's own (other tests share the server).
            for (int i = 0; i < 1000 &&
                            Valeur("SELECT count(*) FROM pg_stat_activity "
                                   "WHERE pg_backend_pid() = ANY (pg_blocking_pids(pid))") == 0;
                 ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Execute("COMMIT");
        });
    }
    ~DetenteurDeLigne()
    {
        m_fil.join();
        PQfinish(m_cnx);
    }

private:
    void Execute(const char* sql) { PQclear(PQexec(m_cnx, sql)); }
    int Valeur(const char* sql)
    {
        PGresult* r = PQexec(m_cnx, sql);
        const int v = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoi(PQgetvalue(r, 0, 0)) : -1;
        PQclear(r);
        return v;
    }
    PGconn* m_cnx;
    std::thread m_fil;
};

TEST_F(ImportServeurTest, ALostBatchStopsTheRunWhichResumesWithEveryLineOnce)
{
    enum Faute { PerteAvantCommit, ReponsePerdue, ServeurInjoignable };
    const struct {
        const char* quoi;
        Faute faute;
        int reprise;  // as the run tells it
    } cas[] = {
        {"the connection went before the commit", PerteAvantCommit, 4},
        {"the commit's answer went with the connection", ReponsePerdue, 4},
        // Not known then: from the start, until the token is read.
        {"the commit's answer went with the connection, the server unreachable a while", ServeurInjoignable, 1},
    };
    // Lines 2 Alpha, 3 wrong (its message commits Alpha), 4 Latour merged
    // into its stock line, 5 Gamma. The run stops at line 4.
    const QString csv =
        Csv(kTitres + Ligne("Alpha") + QStringLiteral("a;b\n") + Ligne("Latour") + Ligne("Gamma"));
    const QString latour = folder->file(QStringLiteral("latour.csv"));
    {
        QFile f(latour);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((kTitres + Ligne("Latour")).toUtf8());
    }
    courant = this;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        ASSERT_EQ(ImporterFichier(Parametres(latour)).stockees, 1);
        static Faute faute;
        static int commits;
        faute = c.faute;
        commits = 0;
        // The second commit fails; when its answer is lost, the first, which
        // comes before the wrong line's message (then not shown).
        gAutourCommit = [](bool apres) {
            const bool reponse = faute != PerteAvantCommit;
            if (apres != reponse || ++commits != (reponse ? 1 : 2))
                return;
            gAutourCommit = nullptr;
            testsupport::CoupeConnexionProgramme(courant->autre);
            if (faute == ServeurInjoignable)
                courant->Connexions(false);
            if (apres) {
                throw testsupport::ErreurConnexionPerdue();
            }
        };
        ResultatImport r;
        {
            ui::ModalScript script;
            if (c.faute == PerteAvantCommit)
                script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2018mes")));
            r = ImporterFichier(Parametres(csv));
            EXPECT_TRUE(script.done());
        }
        if (c.faute == ServeurInjoignable)
            Connexions(true);
        EXPECT_EQ(gAutourCommit, nullptr);
        gAutourCommit = nullptr;
        EXPECT_EQ(r.reprise, c.reprise);
        EXPECT_EQ(r.stockees, c.reprise == 4 ? 1 : 0);
        EXPECT_FALSE(r.interruption.isEmpty());
        // Line 3, logged also when its message went unshown; none before the run's start.
        EXPECT_EQ(r.rejets, c.reprise == 4 ? 1 : 0);
        EXPECT_EQ(Rangees("SELECT trim(CruLib), S.QtéCnt FROM Cru C JOIN Solde S ON S.Cru_Id = C.Cru_Id "
                          "ORDER BY C.Cru_Id",
                          QStringLiteral(":")),
                  QStringLiteral("Latour:4,Alpha:4"));
        EXPECT_TRUE(Journal(r).contains(
            Lire_Lang(QStringLiteral("Import2392mes"), {{"|1", QString::number(c.reprise)}})));
        int stockees = 0;
        EXPECT_EQ(RepriseImport(csv, &stockees), 4);
        EXPECT_EQ(stockees, 1);

        // Resumed there, on the connection opened again after a loss.
        Reprend(csv, 4, 3, QStringLiteral("Latour:8:2,Alpha:4:1,Gamma:4:1"));
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM vadu_jeton").toInt(), 0);
        Vide({"Entree", "Sortie", "Solde", "ClaVin", "Cru"});
    }
}

// Other users save the stock lines an import merges into while it runs
// (threads of the test, each on a connection of its own, every 0 to 800 ms),
// or hold them: a transaction of the import beaten by another's save is
// stored again by itself, in smaller transactions, and the import started in
// the window finishes without asking, every line stored once.
TEST_F(ImportServeurTest, AnImportBesideOtherUsersSavingFinishesWithEveryLineOnce)
{
    // Five wines in stock, then 2,000 lines merging into their stock lines.
    const char* vins[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
    QString stock = kTitres, lignes = kTitres;
    for (const char* vin : vins)
        stock += Ligne(vin, "Pauillac", "Bordeaux", 0, 0, 10);
    for (int i = 0; i < 2000; ++i)
        lignes += Ligne(vins[i % 5], "Pauillac", "Bordeaux", 1, 0, 1);
    ASSERT_EQ(ImporterFichier(Parametres(Csv(stock))).stockees, 5);
    const QString csv = folder->file(QStringLiteral("lignes.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lignes.toUtf8());
    }
    courant = this;
    struct {
        const char* quoi;
        bool detenteur;  // another user holds the stock lines until the import waits for one
    } cas[] = {{"a race lost at the commit, others saving", false}, {"a race lost at a stock line", true}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        // The first commit refused as one whose rows another user's save
        // changed first: that race at least is lost.
        gAutourCommit = [](bool apres) {
            if (apres)
                return;
            gAutourCommit = nullptr;
            gCnx->Execute(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'could not serialize access due to "
                                         "concurrent update' USING ERRCODE = 'serialization_failure'; END $$"));
        };
        const int entrees = SqlValeur("SELECT count(*) FROM Entree").toInt();
        ImpExp f;
        Ouvre(f, csv);
        ui::ModalScript script;
        // The same file again: its bottles count twice, as the test wants.
        if (c.detenteur)
            script.message(ui::vbYes, Lire_Lang(QStringLiteral("Import2396mes")));
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")));
        if (c.detenteur) {
            gAutourCommit = nullptr;
            const DetenteurDeLigne detenteur(baseServeur);
            f.btnValider->click();
        } else {
            const testsupport::Enregistreurs autres(baseServeur, 3, 800);
            f.btnValider->click();
            EXPECT_GT(autres.faites(), 0);
            EXPECT_EQ(gAutourCommit, nullptr);
        }
        EXPECT_TRUE(script.done());
        f.Unload();
        gAutourCommit = nullptr;
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt() - entrees, 2000);
        EXPECT_EQ(SqlValeur("SELECT sum(QtéCnt) FROM Solde").toInt(), 50 + 2000 * (&c - cas + 1));
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM vadu_jeton").toInt(), 0);
        EXPECT_EQ(RepriseImport(csv), 0);
    }
}

// Other users' saves win every race: after a few runs the user is asked, may
// try again, or stop the run; the window then says that other users were
// saving (not that another program holds the cellar, nor its address), and
// resumed the run stores each line once.
TEST_F(ImportServeurTest, RacesLostEveryTimeAskTheUserWhoMayStopTheRun)
{
    ASSERT_EQ(Importe(kTitres + Ligne("Latour")).stockees, 1);
    const QString csv = Csv(kTitres + Ligne("Alpha") + Ligne("Beta") + Ligne("Gamma"));
    static int courses;
    courses = 0;
    // Each run refused at its commit, as the server refuses a save whose rows
    // another user's changed first.
    gAutourCommit = [](bool apres) {
        if (apres)
            return;
        ++courses;
        gCnx->Execute(QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'could not serialize access due to concurrent "
                                     "update' USING ERRCODE = 'serialization_failure'; END $$"));
    };
    // Nothing stored: the run resumes from the start.
    const QString question = Lire_Lang(QStringLiteral("Import2408mes"), {{"|1", "1"}});
    ImpExp f;
    Ouvre(f, csv);
    ui::ModalScript script;
    script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
    script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
    script.message(ui::vbRetry, question);
    script.message(ui::vbCancel, question);
    script.message(ui::vbOK, QString(), [](const ui::ModalCall& m) {
        EXPECT_TRUE(m.text.startsWith(Lire_Lang(QStringLiteral("Import2410mes"), {{"|1", "0"}, {"|2", "1"}})))
            << m.text.toStdString();
        EXPECT_FALSE(m.text.contains(gFicOuvert)) << m.text.toStdString();
    });
    f.btnValider->click();
    EXPECT_TRUE(script.done());
    f.Unload();
    gAutourCommit = nullptr;
    // The first commit, then four runs before each question.
    EXPECT_EQ(courses, 1 + 2 * kCoursesSansDemander);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), 1);
    EXPECT_EQ(RepriseImport(csv), 1);

    Reprend(csv, 1, 3, QStringLiteral("Latour:4:1,Alpha:4:1,Beta:4:1,Gamma:4:1"));
}

// The server ends the connection between two blocks of a run: the run stops
// where its last commit left it and resumed there stores every line once.
// Each commit carries the run's token, and none is left behind.
TEST_F(ImportServeurTest, ABackendEndedBetweenBlocksStopsTheRunWhichResumesWithEveryLineOnce)
{
    const LignesEnBlocs f(0, kTitres);
    const QString csv = Csv(f.csv);
    courant = this;
    static int commits, sansJeton, blocs;
    commits = sansJeton = blocs = 0;
    // The token goes with the COMMIT: it is there once the commit is done.
    gAutourCommit = [](bool apres) {
        if (!apres)
            return;
        ++commits;
        const JetonSauvegarde* j = JetonEnCours();
        if (!j || gCnx->Scalar(QStringLiteral("SELECT count(*) FROM vadu_jeton WHERE jeton = ?"), {j->Id()}).toInt() != 1)
            ++sansJeton;
    };
    // The second block: the first stored, not committed (no commit before 1,000 lines).
    gAvantBlocImport = [](int) {
        if (++blocs == 2)
            testsupport::CoupeConnexionProgramme(courant->autre);
    };
    const ResultatImport r = ImporterFichier(Parametres(csv));
    gAvantBlocImport = nullptr;
    EXPECT_FALSE(r.interruption.isEmpty());
    EXPECT_EQ(r.reprise, 1);  // from the start
    EXPECT_EQ(r.stockees, 0);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), 0);
    EXPECT_EQ(RepriseImport(csv), 1);

    ParametresImport p = Parametres(csv);
    p.reprise = r.reprise;
    const ResultatImport suite = ImporterFichier(p);
    gAutourCommit = nullptr;
    EXPECT_EQ(suite.reprise, 0);
    EXPECT_EQ(suite.stockees, 1100);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), 1100);
    EXPECT_EQ(Rangees(kStockParVin, QStringLiteral(":")).toStdString(), f.attendu.toStdString());
    EXPECT_GE(commits, 1);
    EXPECT_EQ(sansJeton, 0);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM vadu_jeton").toInt(), 0);
}

// The window tells the run stopped by a lost connection in the program's
// words, and where it resumes; the cellar's connection is open again.
TEST_F(ImportServeurTest, TheWindowTellsWhyTheRunStoppedAndWhereItResumes)
{
    const QString csv = Csv(kTitres + Ligne("Alpha") + Ligne("Beta"));
    courant = this;
    gAutourCommit = [](bool apres) {
        if (apres)
            return;
        gAutourCommit = nullptr;
        testsupport::CoupeConnexionProgramme(courant->autre);
    };
    ImpExp f;
    Ouvre(f, csv);
    ui::ModalScript script;
    script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
    script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
    script.message(ui::vbOK, QString(), [](const ui::ModalCall& m) {
        const QString arret =
            Lire_Lang(QStringLiteral("Import2328mes"), {{"|1", "0"}, {"|2", "1"}, {"|3", gFicOuvert}});
        // The lost connection said first.
        EXPECT_GT(m.text.indexOf(arret), 0) << m.text.toStdString();
    });
    f.btnValider->click();
    EXPECT_TRUE(script.done());
    f.Unload();
    EXPECT_EQ(gCnx->Scalar(QStringLiteral("SELECT count(*) FROM Cru")).toInt(), 0);
    EXPECT_EQ(RepriseImport(csv), 1);
}

}  // namespace
