// One list imported by two users at once, each in his own program (copies of
// this test program, in processes of their own), on a cellar file and on a
// server (one of them behind a slow link): every line stored once, the one
// who meets the other's lines told with the counts and offered the rest.
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <memory>
#include <optional>
#include <unistd.h>

#include "../support/Relais.h"
#include "ImportBase.h"
#include "base/Messages.h"
#include "db/Schema.h"
#include "platform/adodb/SideFiles.h"
#include "platform/adodb/pg/CellarLock.h"
#include "platform/adodb/pg/Connection.h"
#include "platform/ui/Modal.h"

using namespace importtest;

namespace {

// What a copy was shown after it pressed OK, each message apart.
const QString kEntreMessages = QStringLiteral("\n\x1E\n");

// Waits until a file exists (a minute at most): whether it does.
bool Attend(const QString& fichier)
{
    for (int i = 0; i < 1200 && !QFile::exists(fichier); ++i)
        QThread::msleep(50);
    return QFile::exists(fichier);
}

void Cree(const QString& fichier)
{
    QFile f(fichier);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << fichier.toStdString();
}

// The file made after the copy's first commit, for the gAutourCommit hook.
QString g_apresCommit;

// One copy of the program, run by the tests below: the import window on the
// list and the cellar it is given, OK pressed and the owner (Jean unless
// told) and currency chosen; the question about lines stored before answered
// Yes when it is expected, the last message No (the stop after another
// user's lines: the rest is left to him). The user's timing given by files:
// made once the list was read against the cellar, or after the first commit;
// waited for before OK, or at the choice of the currency.
class CopieImport : public ImportBaseTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("VADU_IMPORT_CAVE").isEmpty())
            GTEST_SKIP() << "run by the tests of two imports at once";
        ImportBaseTest::SetUp();
        DB_Close();
        fichier = gFicPath = gFicOuvert = qEnvironmentVariable("VADU_IMPORT_CAVE");
        Setting_Open();
    }
    void TearDown() override
    {
        gAutourCommit = nullptr;
        ImportBaseTest::TearDown();
    }
};

TEST_F(CopieImport, ImportsTheList)
{
    const auto env = [](const char* nom) { return qEnvironmentVariable(nom); };
    g_apresCommit = env("VADU_IMPORT_ENGAGEE");
    if (!g_apresCommit.isEmpty())
        gAutourCommit = [](bool apres) {
            if (apres && !QFile::exists(g_apresCommit))
                Cree(g_apresCommit);
        };
    if (!env("VADU_IMPORT_AVANT").isEmpty()) {
        ASSERT_TRUE(Attend(env("VADU_IMPORT_AVANT")));
    }
    ImpExp f;
    Ouvre(f, env("VADU_IMPORT_LISTE"));
    ui::ModalScript script;
    if (env("VADU_IMPORT_QUESTION") == u"1")
        script.message(ui::vbYes, Lire_Lang(QStringLiteral("Import2510mes")).section(QStringLiteral("|1"), 1));
    const QByteArray proprietaire = env("VADU_IMPORT_PROPRIETAIRE").isEmpty()
                                        ? QByteArray("Jean")
                                        : env("VADU_IMPORT_PROPRIETAIRE").toUtf8();
    script.window(QStringLiteral("ChoixCli"),
                  [&proprietaire](QWidget* w) { Choisit(w, proprietaire.constData()); });
    script.window(QStringLiteral("ChoixDev"), [&env](QWidget* w) {
        if (!env("VADU_IMPORT_LUE").isEmpty())
            Cree(env("VADU_IMPORT_LUE"));
        if (!env("VADU_IMPORT_ENSEMBLE").isEmpty()) {
            EXPECT_TRUE(Attend(env("VADU_IMPORT_ENSEMBLE")));
        }
        Choisit(w, "EUR");
    });
    script.message(ui::vbNo);
    f.btnValider->click();
    EXPECT_TRUE(script.done());
    f.Unload();
    QStringList montres;
    for (const ui::ModalCall& m : script.shown())
        if (m.kind == ui::ModalKind::Message)
            montres << m.text;
    QFile resultat(env("VADU_IMPORT_RESULTAT"));
    ASSERT_TRUE(resultat.open(QIODevice::WriteOnly));
    resultat.write(montres.join(kEntreMessages).toUtf8());
}

class ImpExpTestEnsemble : public ImportBaseTest {
protected:
    void TearDown() override
    {
        gAvantBlocImport = nullptr;
        ImportBaseTest::TearDown();
    }
    static constexpr int kLignes = 2000;
    // Line i holds wine i, but every tenth line the one above it again: two
    // purchases alike, each stored.
    static QString Liste(int debut = 2, int fin = kLignes + 1, const char* prix = "12,50")
    {
        QString l = kTitres;
        for (int i = debut; i <= fin; ++i)
            l += Ligne(qPrintable(QStringLiteral("Vin %1").arg(i % 10 == 0 ? i - 1 : i)), "Pauillac",
                       "Bordeaux", 6, 2, 4, prix);
        return l;
    }
    QString Ecrit(const QString& nom, const QString& contenu)
    {
        const QString chemin = folder->file(nom);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu.toUtf8());
        return chemin;
    }
    // A copy of the program importing liste into the cellar by adresse (the
    // cellar's own when empty); its environment's other names given.
    struct Copie {
        std::unique_ptr<QProcess> p = std::make_unique<QProcess>();
        QString resultat;
    };
    Copie Lance(int numero, const QString& liste, const QString& adresseCopie,
                const QList<std::pair<const char*, QString>>& autres)
    {
        Copie c;
        c.resultat = folder->file(QStringLiteral("copie%1.txt").arg(numero));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VADU_IMPORT_CAVE"), adresseCopie.isEmpty() ? fichier : adresseCopie);
        env.insert(QStringLiteral("VADU_IMPORT_LISTE"), liste);
        env.insert(QStringLiteral("VADU_IMPORT_RESULTAT"), c.resultat);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const auto& [nom, valeur] : autres)
            env.insert(QString::fromLatin1(nom), valeur);
        c.p->setProcessEnvironment(env);
        c.p->setProcessChannelMode(QProcess::MergedChannels);
        c.p->start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=CopieImport.ImportsTheList")});
        EXPECT_TRUE(c.p->waitForStarted());
        return c;
    }
    // The messages the copy was shown, once it ended.
    static QStringList Fin(Copie& c)
    {
        EXPECT_TRUE(c.p->waitForFinished(600000));
        const std::string sortie = QString::fromLocal8Bit(c.p->readAll()).toStdString();
        EXPECT_EQ(c.p->exitCode(), 0) << sortie;
        EXPECT_NE(sortie.find("[  PASSED  ] 1 test"), std::string::npos) << sortie;
        QFile f(c.resultat);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(kEntreMessages);
    }
    // The closing message of a run to its end that stored n lines.
    static bool Finie(const QString& message, int n)
    {
        return message.startsWith(Lire_Lang(QStringLiteral("Import2030mes"))) &&
               message.contains(
                   Lire_Lang(QStringLiteral("Import2386mes"), {{"|1", QString::number(n)}, {"|2", "@"}})
                       .section(u'@', 0, 0));
    }
    // The stop after another user's lines: the lines this run stored, the
    // line it stopped at; the lines it found stored (0 when not told).
    static int Trouvees(const QString& message, int stockees, int ligne)
    {
        const QString debut =
            Lire_Lang(QStringLiteral("Import2518mes"),
                      {{"|1", QString::number(stockees)}, {"|2", QString::number(ligne)}, {"|3", "@"}})
                .section(u'@', 0, 0);
        if (!message.startsWith(debut))
            return 0;
        return message.mid(debut.size()).section(u'.', 0, 0).toInt();
    }
    // Purchases, bottles in stock, the lines stored: what one import of the
    // list adds to them (avant: as they were before).
    QString Totaux()
    {
        return Rangees("SELECT (SELECT count(*) FROM Entree), (SELECT coalesce(sum(QtéCnt), 0) FROM Solde), "
                       "(SELECT coalesce(sum(nombre), 0) FROM vadu_ligne_importee WHERE cle % 2 = 0)",
                       QStringLiteral(" "));
    }
    // Two copies importing at the same moment, each once both have read the
    // list against the cellar: the first `premiere` (on a server behind a
    // slow link), the second `seconde` (its environment's other names given).
    // The closing message of the one that stored the list whole, then the other's.
    void AEnsemble(const QString& premiere, const QString& seconde, const QList<std::pair<const char*, QString>>& autres,
                   QStringList& fins)
    {
        std::unique_ptr<testsupport::Relais> relais;
        QString lent;
        if (surServeur) {
            relais = std::make_unique<testsupport::Relais>(baseServeur);
            ASSERT_TRUE(relais->pret());
            relais->retarde(std::chrono::milliseconds(3));
            lent = relais->adresse(testsupport::NomBase(baseServeur));
        }
        const QString lue[] = {folder->file(QStringLiteral("lue0")), folder->file(QStringLiteral("lue1"))};
        Copie copies[] = {
            Lance(0, premiere, lent, {{"VADU_IMPORT_LUE", lue[0]}, {"VADU_IMPORT_ENSEMBLE", lue[1]}}),
            Lance(1, seconde, {}, QList<std::pair<const char*, QString>>{{"VADU_IMPORT_LUE", lue[1]},
                                                                           {"VADU_IMPORT_ENSEMBLE", lue[0]}} +
                                     autres),
        };
        fins.clear();
        for (Copie& c : copies) {
            const QStringList montres = Fin(c);
            ASSERT_EQ(montres.size(), 1) << montres.join(u'\n').toStdString();
            fins << montres.front();
        }
        if (!Finie(fins[0], kLignes))
            fins.swapItemsAt(0, 1);
        EXPECT_TRUE(Finie(fins[0], kLignes)) << fins[0].toStdString();
    }
    void UneFois(const QString& avant = QStringLiteral("0 0 0"))
    {
        const QStringList a = avant.split(u' ');
        ASSERT_EQ(a.size(), 3);
        EXPECT_EQ(Totaux().toStdString(), QStringLiteral("%1 %2 %3")
                                              .arg(a[0].toInt() + kLignes)
                                              .arg(a[1].toInt() + 4 * kLignes)
                                              .arg(a[2].toInt() + kLignes)
                                              .toStdString());
    }
};

// Two users start importing one list of wines the cellar has, for two
// owners, at the same moment: both have read it against the cellar (none of
// its lines stored), neither is asked, and no row is written by both. One
// stores it whole; the other meets its lines at his first commit, stores none
// of them and is told so with the counts. On a server the first is behind a
// slow link.
TEST_F(ImpExpTestEnsemble, TwoImportingOneListAtOnceStoreItOnce)
{
    // The wines as typed in by hand: no list of them imported.
    ASSERT_EQ(ImporterFichier(Parametres(Ecrit(QStringLiteral("avant.csv"), Liste(2, kLignes + 1, "9,00"))))
                  .stockees,
              kLignes);
    OublieLignesStockees();
    const QString avant = Totaux();
    const QString liste = Ecrit(QStringLiteral("liste.csv"), Liste());
    QStringList fins;
    ASSERT_NO_FATAL_FAILURE(AEnsemble(liste, liste, {{"VADU_IMPORT_PROPRIETAIRE", "Eva"}}, fins));
    const int trouvees = Trouvees(fins[1], 0, 1);
    EXPECT_GT(trouvees, 0) << fins[1].toStdString();
    EXPECT_LE(trouvees, kLignes);
    UneFois(avant);
}

// The same list as a spreadsheet saves it again: commas between the fields,
// the texts in quotes, the price as the spreadsheet writes the number, CRLF.
QString CommeUnTableur(const QString& liste)
{
    QString l;
    for (const QString& ligne : liste.split(u'\n', Qt::SkipEmptyParts)) {
        QStringList champs = ligne.split(u';');
        for (int i = 0; i < champs.size(); ++i) {
            if (champs[i] == u"12,50")
                champs[i] = QStringLiteral("\"12,5\"");
            else if (!champs[i].toInt() && champs[i] != u"0")
                champs[i] = u'"' + champs[i] + u'"';
        }
        l += champs.join(u',') + QStringLiteral("\r\n");
    }
    return l;
}

// One member imports the list as it came, the other the copy a spreadsheet
// saved again, at the same moment (on a server the first on a slow link):
// the same lines, stored once; the one who meets the other's lines is told.
TEST_F(ImpExpTestEnsemble, TheListSavedAgainByASpreadsheetAndImportedAtOnceIsStoredOnce)
{
    const QString liste = Ecrit(QStringLiteral("liste.csv"), Liste());
    const QString tableur = Ecrit(QStringLiteral("tableur.csv"), CommeUnTableur(Liste()));
    QStringList fins;
    ASSERT_NO_FATAL_FAILURE(AEnsemble(liste, tableur, {}, fins));
    EXPECT_GT(Trouvees(fins[1], 0, 1), 0) << fins[1].toStdString();
    UneFois();
    EXPECT_EQ(Rangees("SELECT count(*) FROM Entree WHERE PrixUn <> 12.5").toStdString(), "0");
}

// The second user starts once the first has committed lines: he is asked
// about the lines stored with their counts, Yes imports the new ones only,
// and whatever the first stores meanwhile is not stored twice.
TEST_F(ImpExpTestEnsemble, TheSecondStartingAfterAFirstCommitIsAsked)
{
    const QString liste = Ecrit(QStringLiteral("liste.csv"), Liste());
    const QString engagee = folder->file(QStringLiteral("engagee"));
    Copie premiere = Lance(0, liste, {}, {{"VADU_IMPORT_ENGAGEE", engagee}});
    Copie seconde = Lance(1, liste, {}, {{"VADU_IMPORT_AVANT", engagee}, {"VADU_IMPORT_QUESTION", "1"}});
    const QStringList a = Fin(premiere), b = Fin(seconde);
    ASSERT_EQ(a.size(), 1);
    ASSERT_EQ(b.size(), 2) << b.join(u'\n').toStdString();
    EXPECT_TRUE(b[0].contains(Lire_Lang(QStringLiteral("Import2510mes")).section(QStringLiteral("|1"), 1)))
        << b[0].toStdString();
    UneFois();
}

// While this user's run waits at the choice of the owner, another user
// imports the first half of the list: the run stops at its first commit,
// told with the counts; Yes imports the rest's new lines only, and the
// closing message counts those it skipped.
TEST_F(ImpExpTestEnsemble, TheRestIsOfferedAsNewLinesOnly)
{
    const QString liste = Ecrit(QStringLiteral("liste.csv"), Liste());
    const QString moitie = Ecrit(QStringLiteral("moitie.csv"), Liste(2, kLignes / 2 + 1));
    ImpExp f;
    Ouvre(f, liste);
    ui::ModalScript script;
    script.window(QStringLiteral("ChoixCli"), [&](QWidget* w) {
        Copie autre = Lance(0, moitie, {}, {});
        const QStringList montres = Fin(autre);
        EXPECT_TRUE(!montres.isEmpty() && Finie(montres.front(), kLignes / 2))
            << montres.join(u'\n').toStdString();
        Choisit(w, "Jean");
    });
    script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
    const auto texte = [](const char* cle, int a, int b) {
        return Lire_Lang(QString::fromLatin1(cle), {{"|1", QString::number(a)}, {"|2", QString::number(b)}});
    };
    script.message(ui::vbYes, QString(), [&](const ui::ModalCall& m) {
        EXPECT_EQ(Trouvees(m.text, 0, 1), kLignes / 2) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(texte("Import2520mes", kLignes / 2, 1))) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(Lire_Lang(QStringLiteral("Import2522mes"))));
    });
    script.message(ui::vbOK, QString(), [&](const ui::ModalCall& m) {
        EXPECT_TRUE(Finie(m.text, kLignes / 2)) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(
            Lire_Lang(QStringLiteral("Import2500mes"), {{"|1", QString::number(kLignes / 2)}})))
            << m.text.toStdString();
    });
    f.btnValider->click();
    EXPECT_TRUE(script.done());
    f.Unload();
    UneFois();
    EXPECT_EQ(RepriseImport(liste), 0);
}

// Another keeps the turn of the runs storing lines: on a server Marc, a
// member on psql who may only read, holding its lock (as a program stuck in
// its lot would); on a file the sqlite3 shell holding the write lock. Between
// two lots (he takes it while the user is told of a refused line) and as the
// resumed run starts, the run waits once, then asks naming him alone (not
// Paul, who holds a table the run does not write and waits for the turn
// too): Cancel stops it before its first line not stored; resumed, Retry
// while he holds it waits once more and asks again, Retry once he has let go
// stores the rest. Every line stored once.
TEST_F(ImpExpTestEnsemble, ARunKeptFromItsTurnAsksNamingItsHolder)
{
    const QString liste = Ecrit(QStringLiteral("liste.csv"),
                                kTitres + Ligne("Alpha") + QStringLiteral("a;b\n") + Ligne("Beta") + Ligne("Gamma"));
    const qint64 tour = adodb::pg::TurnKey(QString::fromLatin1(db::kTableLignesImportees));
    adodb::pg::Connection su, marc, paul, paulAttend;
    std::unique_ptr<testsupport::ShellSqlite> shell;
    QString tenant, autre;
    std::function<void()> prend, lache;
    testsupport::LoginPsql loginMarc, loginPaul;
    if (surServeur) {
        loginMarc = testsupport::NouveauLoginPsql(adresse, QStringLiteral("marc"));
        loginPaul = testsupport::NouveauLoginPsql(adresse, QStringLiteral("paul"));
        su.Open(baseServeur);
        su.ExecuteScript(QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM \"%1\"; "
                                        "GRANT SELECT ON ALL TABLES IN SCHEMA public TO \"%1\"")
                             .arg(loginMarc.nom));
        tenant = TexteProgramme(kTexteTourTenuPar, {{QStringLiteral("|1"), loginMarc.nom}});
        autre = loginPaul.nom;
        marc.Open(loginMarc.adresse);
        paul.Open(loginPaul.adresse);
        paul.Begin();
        paul.Execute(QStringLiteral("LOCK TABLE met IN SHARE MODE"));
        prend = [&] {
            marc.Execute(QStringLiteral("SELECT pg_advisory_lock($1::bigint)"), {tour});
            // Paul asks for the turn too, and waits.
            paulAttend.Open(loginPaul.adresse);
            paulAttend.Execute(QStringLiteral("SET lock_timeout = 0"));
            ASSERT_TRUE(paulAttend.SendAside(QStringLiteral("SELECT pg_advisory_lock(%1::bigint)").arg(tour)));
            for (int i = 0; i < 200 && su.Scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = "
                                                                "'advisory' AND NOT granted"))
                                               .toInt() == 0;
                 ++i)
                QThread::msleep(25);
        };
        lache = [&] { marc.Execute(QStringLiteral("SELECT pg_advisory_unlock($1::bigint)"), {tour}); };
    } else {
        const QString qui = adodb::UserName(::geteuid()) + QStringLiteral(" (sqlite3)");
        tenant = TexteProgramme(kTexteCaveOccupee) + u' ' +
                 TexteProgramme(kTexteTenuePar, {{QStringLiteral("|1"), qui}});
        shell = std::make_unique<testsupport::ShellSqlite>(fichier);
        prend = [&shell] { ASSERT_TRUE(shell->Dit(QStringLiteral("BEGIN IMMEDIATE"))); };
        lache = [&shell] { ASSERT_TRUE(shell->Dit(QStringLiteral("ROLLBACK"))); };
    }
    std::vector<QString> questions;
    const auto note = [&](const ui::ModalCall& m) { questions.push_back(m.text); };
    const auto demande = [&](int ligne) {
        return tenant + QStringLiteral("\r\n") +
               Lire_Lang(QStringLiteral("Import2530mes"), {{QStringLiteral("|1"), QString::number(ligne)}});
    };
    ParametresImport params = Parametres(liste);
    ResultatImport r;
    int attentes = -1;
    {
        // Alpha committed, line 3 refused: he takes the turn while the user reads it.
        ui::ModalScript s;
        s.message(ui::vbYes, Lire_Lang(QStringLiteral("Import2018mes")), [&](const ui::ModalCall&) { prend(); });
        s.message(ui::vbCancel, demande(4), note);
        attentes = testsupport::AttentesDeVerrou([&] { r = ImporterFichier(params); });
        EXPECT_TRUE(s.done());
    }
    if (surServeur) {
        su.Execute(QStringLiteral("SELECT pg_terminate_backend($1)"), {paulAttend.OwnSession().pid});
        paulAttend.Close();
    }
    EXPECT_EQ(attentes, 1);
    EXPECT_FALSE(r.occupee.isEmpty());
    EXPECT_EQ(r.stockees, 1);
    EXPECT_EQ(r.reprise, 4);
    EXPECT_EQ(Totaux(), QStringLiteral("1 4 1"));
    {
        // Resumed while he holds it: asked again after each wait; he lets go at the second question.
        ui::ModalScript s;
        s.message(ui::vbRetry, demande(4), note);
        s.message(ui::vbRetry, demande(4), [&](const ui::ModalCall& m) {
            note(m);
            lache();
        });
        params.reprise = r.reprise;
        attentes = testsupport::AttentesDeVerrou([&] { r = ImporterFichier(params); });
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(attentes, 2);
    EXPECT_EQ(r.reprise, 0);
    EXPECT_EQ(r.stockees, 3);
    EXPECT_EQ(Totaux(), QStringLiteral("3 12 3"));
    ASSERT_EQ(questions.size(), 3u);
    for (const QString& q : questions) {
        EXPECT_TRUE(q.startsWith(demande(4))) << q.toStdString();
        EXPECT_TRUE(autre.isEmpty() || !q.contains(autre)) << q.toStdString();
    }
    if (surServeur)
        paul.Rollback();
}

int g_blocs = 0;

// Whether the other copy waits for the turn of the imports of the cellar.
bool AttendLeTour(const QString& base)
{
    adodb::pg::Connection c;
    c.Open(base);
    const qint64 tour = adodb::pg::TurnKey(QString::fromLatin1(db::kTableLignesImportees));
    for (int i = 0; i < 1200; ++i) {
        if (c.Scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted "
                                    "AND classid::bigint = $1 AND objid::bigint = $2 AND database = (SELECT oid "
                                    "FROM pg_database WHERE datname = current_database())"),
                     {tour >> 32, tour & 0xFFFFFFFF})
                .toInt() > 0)
            return true;
        QThread::msleep(50);
    }
    return false;
}

// On a server, another user's run asks for the turn while this one stores its
// first lot: this one gives it up after its commit, and its next lot reads the
// lines the other stored meanwhile (the last half of the list): it stops
// there, told, none stored twice.
TEST_F(ImpExpTestEnsemble, ALotAfterAnotherRunsTurnMeetsItsLines)
{
    if (!surServeur)
        GTEST_SKIP() << "on a file each commit reads the lines of its lot";
    const QString liste = Ecrit(QStringLiteral("liste.csv"), Liste());
    const QString reste = Ecrit(QStringLiteral("reste.csv"), Liste(kLignes / 2 + 2));
    std::optional<Copie> autre;
    g_blocs = 0;
    static std::function<void()> lanceAutre;
    lanceAutre = [&] {
        autre.emplace(Lance(0, reste, {}, {}));
        // Until the other waits for the turn (the run's server serves other tests' cellars too).
        AttendLeTour(baseServeur);
    };
    gAvantBlocImport = [](int) {
        if (++g_blocs == 2)
            lanceAutre();
    };
    ParametresImport p = Parametres(liste);
    p.connues = EtatDeLaListe(p).clesStockees;
    const ResultatImport r = ImporterFichier(p);
    ASSERT_TRUE(autre);
    const QStringList montres = Fin(*autre);
    EXPECT_TRUE(!montres.isEmpty() && Finie(montres.front(), kLignes / 2))
        << montres.join(u'\n').toStdString();
    EXPECT_EQ(r.stockees, kLignes / 2);
    EXPECT_EQ(r.reprise, kLignes / 2 + 2);
    EXPECT_EQ(r.ailleurs, kLignes / 2);
    UneFois();
}

testsupport::Relais* g_relais = nullptr;
QString g_ensemble, g_base;

// On a server, this user's program on Wi-Fi and another's import the same list,
// both having read none of it stored. The link is reset in the middle of this
// one's second lot while the other waits for the turn: this run stops on the
// lost connection, the other stores the lines (or stops at this one's). Each
// then imports the list again as a user does, answering Yes to the lines not
// stored yet: every line stored once.
TEST_F(ImpExpTestEnsemble, ALinkResetInTheMiddleOfALotWhileAnotherStoresTheList)
{
    if (!surServeur)
        GTEST_SKIP() << "a link to a server";
    const QString liste = Ecrit(QStringLiteral("liste.csv"), Liste());
    testsupport::Relais relais(baseServeur);
    ASSERT_TRUE(relais.pret());
    relais.retarde(std::chrono::milliseconds(1));
    DB_Close();
    gFicPath = gFicOuvert = relais.adresse(testsupport::NomBase(baseServeur));
    Setting_Open();
    const QString lue = folder->file(QStringLiteral("lue")), ensemble = folder->file(QStringLiteral("ensemble"));
    Copie autre = Lance(0, liste, adresse, {{"VADU_IMPORT_LUE", lue}, {"VADU_IMPORT_ENSEMBLE", ensemble}});
    ASSERT_TRUE(Attend(lue));
    g_relais = &relais;
    g_ensemble = ensemble;
    g_base = baseServeur;
    g_blocs = 0;
    gAvantBlocImport = [](int) {
        if (++g_blocs != 2)
            return;
        Cree(g_ensemble);
        EXPECT_TRUE(AttendLeTour(g_base));
        g_relais->coupe();
    };
    ParametresImport p = Parametres(liste);
    p.connues = EtatDeLaListe(p).clesStockees;
    const ResultatImport r = ImporterFichier(p);
    gAvantBlocImport = nullptr;
    EXPECT_FALSE(r.interruption.isEmpty());
    const QStringList montres = Fin(autre);
    ASSERT_EQ(montres.size(), 1) << montres.join(u'\n').toStdString();
    const bool finie = Finie(montres.front(), kLignes);
    EXPECT_TRUE(finie || Trouvees(montres.front(), 0, 1) > 0) << montres.front().toStdString();
    if (!finie) {
        Copie encore = Lance(1, liste, adresse, {{"VADU_IMPORT_QUESTION", "1"}});
        const QStringList fin = Fin(encore);
        EXPECT_EQ(fin.size(), 2) << fin.join(u'\n').toStdString();
    }
    // This user imports it again: asked about the lines stored (every one), Yes stores none.
    ImpExp f;
    Ouvre(f, liste);
    ui::ModalScript script;
    script.message(ui::vbYes,
                   Lire_Lang(QStringLiteral("Import2510mes"), {{"|1", QString::number(kLignes)}, {"|2", "@"}})
                       .section(u'@', 0, 0));
    JeanEnEuros(script);
    script.message(ui::vbOK, QString(), [](const ui::ModalCall& m) { EXPECT_TRUE(Finie(m.text, 0)) << m.text.toStdString(); });
    f.btnValider->click();
    EXPECT_TRUE(script.done());
    f.Unload();
    UneFois();
}

testsupport::Relais* g_point = nullptr;
int g_blocsCoupe = 0;

// Last month's list stored whole; this month's buys its wines again (its even
// lines, other numbers), adds as many (its odd lines) and holds two of last
// month's lines as written. One member's import of it goes as far as line
// 1,000 and no further: he stops it, his hotspot cuts the link (on a server),
// or another member's import (two, then three members at once) stores those
// lines while his own waits. The list is then finished through the window:
// the lines of it stored before (by this list or by last month's) are told as
// such, no line as a correction, and every line of the list is in the cellar
// once, its re-orders too.
TEST_F(ImpExpTestEnsemble, AListBuyingAnotherListsWinesAgainIsFinishedWhole)
{
    constexpr int kVins = 600, kLignes2 = 2 * kVins, kAvant = 1000;
    // Last month: wines 1 to kVins, 6 bottles at 12.50.
    QString moisPasse = kTitres;
    for (int i = 1; i <= kVins; ++i)
        moisPasse += Ligne(qPrintable(QStringLiteral("Vin %1").arg(i, 3, 10, QChar(u'0'))), "Pauillac", "Bordeaux",
                           6, 0, 6);
    // This month, its lines de to a: odd ones new wines, even ones last
    // month's bought again (3 bottles at 14.00), but the last two, as written
    // last month.
    const auto ceMois = [](int de, int a) {
        QString l = kTitres;
        for (int i = de; i <= a; ++i) {
            const QString vin = QStringLiteral("%1 %2").arg(i % 2 ? "Neuf" : "Vin").arg((i + 1) / 2, 3, 10, QChar(u'0'));
            l += i % 2 || i > kLignes2 - 4 ? Ligne(qPrintable(vin), "Pauillac", "Bordeaux", 6, 0, 6)
                                           : Ligne(qPrintable(vin), "Pauillac", "Bordeaux", 3, 0, 3, "14,00");
        }
        return l;
    };
    const QString passe = Ecrit(QStringLiteral("passe.csv"), moisPasse);
    const QString liste = Ecrit(QStringLiteral("liste.csv"), ceMois(1, kLignes2));
    const QString premiers = Ecrit(QStringLiteral("premiers.csv"), ceMois(1, kAvant));
    const QString moitie1 = Ecrit(QStringLiteral("moitie1.csv"), ceMois(1, kAvant / 2));
    const QString moitie2 = Ecrit(QStringLiteral("moitie2.csv"), ceMois(kAvant / 2 + 1, kAvant));
    enum Arret { ArreteParLui, LienCoupe, DeuxMembres, TroisMembres };
    const struct {
        const char* nom;
        Arret arret;
    } cas[] = {
        {"stopped", ArreteParLui},
        {"the link cut", LienCoupe},
        {"two members at once", DeuxMembres},
        {"three members at once", TroisMembres},
    };
    const auto texte = [](const char* cle, int a, int b = 0) {
        return Lire_Lang(QString::fromLatin1(cle), {{"|1", QString::number(a)}, {"|2", QString::number(b)}});
    };
    // The question about the list as a person says it, its counts those of the cellar.
    const auto question = [&texte](int connues, int nouvelles) {
        return texte(connues == 1 ? "Import2700mes" : "Import2510mes", connues) + u' ' +
               (nouvelles ? texte("Import2706mes", nouvelles) : texte("Import2710mes", 0)) + u'\n' +
               (nouvelles ? texte("Import2512mes", nouvelles) : texte("Import2714mes", 0)) + u'\n' +
               texte("Import2514mes", connues + nouvelles) + u' ' + texte("Import2722mes", connues) + u'\n' +
               Lire_Lang(QStringLiteral("Import2516mes"));
    };
    const auto finie = [&texte](const QString& t, int stockees, int passees) {
        EXPECT_TRUE(Finie(t, stockees)) << t.toStdString();
        EXPECT_TRUE(t.contains(texte("Import2500mes", passees))) << t.toStdString();
        EXPECT_FALSE(t.contains(Lire_Lang(QStringLiteral("Import2778mes")).section(u'|', 0, 0)))
            << t.toStdString();
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        if (c.arret == LienCoupe && !surServeur)
            continue;
        ASSERT_EQ(ImporterFichier(Parametres(passe)).stockees, kVins);
        if (c.arret == ArreteParLui) {
            ASSERT_NO_FATAL_FAILURE(ArreteA(liste, kAvant + 2));
        } else if (c.arret == LienCoupe) {
            // Through a hotspot: its first commit after line 1,001 (a second
            // after its start), the link cut in its next lot.
            testsupport::Relais relais(baseServeur);
            ASSERT_TRUE(relais.pret());
            DB_Close();
            gFicPath = gFicOuvert = relais.adresse(testsupport::NomBase(baseServeur));
            Setting_Open();
            g_point = &relais;
            g_blocsCoupe = 0;
            gAvantBlocImport = [](int) {
                if (++g_blocsCoupe == 2)
                    QThread::msleep(1100);
                else if (g_blocsCoupe == 3)
                    g_point->coupe();
            };
            const ResultatImport r = ImporterFichier(Parametres(liste));
            gAvantBlocImport = nullptr;
            EXPECT_FALSE(r.interruption.isEmpty());
            EXPECT_EQ(r.reprise, kAvant + 2);
            EXPECT_EQ(r.stockees, kAvant);
            DB_Close();
            gFicPath = gFicOuvert = adresse;
            Setting_Open();
        }
        // The member who finishes it, on another computer.
        SansNotes();
        ImpExp f;
        Ouvre(f, liste);
        ui::ModalScript script;
        if (c.arret == ArreteParLui || c.arret == LienCoupe) {
            script.message(ui::vbYes, question(kAvant + 2, kLignes2 - kAvant - 2));
            JeanEnEuros(script);
            script.message(ui::vbOK, {}, [&](const ui::ModalCall& m) {
                finie(m.text, kLignes2 - kAvant - 2, kAvant + 2);
            });
        } else {
            // Asked about last month's two lines, then, while he chooses the
            // owner, the others store the first 1,000 lines of the list: his
            // run meets them, and the rest is its new lines only.
            script.message(ui::vbYes, question(2, kLignes2 - 2));
            script.window(QStringLiteral("ChoixCli"), [&](QWidget* w) {
                std::vector<Copie> autres;
                if (c.arret == DeuxMembres) {
                    autres.push_back(Lance(0, premiers, {}, {}));
                } else {
                    autres.push_back(Lance(0, moitie1, {}, {}));
                    autres.push_back(Lance(1, moitie2, {}, {}));
                }
                for (Copie& autre : autres) {
                    const QStringList montres = Fin(autre);
                    EXPECT_TRUE(!montres.isEmpty() && Finie(montres.front(), kAvant / int(autres.size())))
                        << montres.join(u'\n').toStdString();
                }
                Choisit(w, "Jean");
            });
            script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
            script.message(ui::vbYes, {}, [&](const ui::ModalCall& m) {
                EXPECT_EQ(Trouvees(m.text, 0, 1), kAvant) << m.text.toStdString();
                EXPECT_TRUE(m.text.endsWith(texte("Import2520mes", kLignes2 - kAvant - 2, 1) + u'\n' +
                                            Lire_Lang(QStringLiteral("Import2522mes"))))
                    << m.text.toStdString();
            });
            script.message(ui::vbOK, {}, [&](const ui::ModalCall& m) {
                finie(m.text, kLignes2 - kAvant - 2, kAvant + 2);
            });
        }
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        f.Unload();
        // Each wine's purchases and bottles: last month's, each re-order once,
        // each new wine once.
        EXPECT_EQ(Rangees("SELECT substr(trim(C.CruLib), 1, 4), count(*), sum(E.QtéCnt), count(DISTINCT C.Cru_Id) "
                          "FROM Entree E JOIN Cru C ON C.Cru_Id = E.Cru_Id GROUP BY 1 ORDER BY 1",
                          QStringLiteral(" ")),
                  QStringLiteral("Neuf %1 %2 %1,Vin  %3 %4 %5")
                      .arg(kVins)
                      .arg(6 * kVins)
                      .arg(kVins + kVins - 2)
                      .arg(6 * kVins + 3 * (kVins - 2))
                      .arg(kVins));
        // The list again, on a third computer: every line known, none corrected.
        SansNotes();
        {
            ImpExp g;
            Ouvre(g, liste);
            ui::ModalScript encore;
            encore.message(ui::vbCancel, question(kLignes2, 0));
            g.btnValider->click();
            EXPECT_TRUE(encore.done());
            g.Unload();
        }
        Vide({"Entree", "Sortie", "Solde", "ClaVin", "Cru"});
        OublieLignesStockees();
        SansNotes();
    }
}

}  // namespace
