// The import's storing of lines: values, movements and stock, refusals.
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

// A name written all in capitals is capitalised; one written otherwise keeps
// its letters and apostrophes, its title and article apart only where the
// name reads back as written.
TEST(ImportTest, WordsAndWineNames)
{
    const std::pair<const char*, const char*> capitalises[] = {
        {"DOMAINE DE LA ROMANEE", "Domaine de la Romanee"},
        {"domaine DE LA ROMANEE", "domaine DE LA ROMANEE"},
        {"E. GUIGAL", "E. Guigal"},
        {"E. Guigal", "E. Guigal"},
        {"DRC", "DRC"},
        {"LYNCH-BAGES", "Lynch-Bages"},
        {"TAYLOR'S 20 YEAR OLD TAWNY", "Taylor's 20 Year Old Tawny"},
        {"CÔTE D'OR", "Côte d'Or"},
        // Capitals of another script stay as written: Greek ends a word with "ς".
        {"ΚΤΗΜΑ ΓΕΡΟΒΑΣΙΛΕΙΟΥ", "ΚΤΗΜΑ ΓΕΡΟΒΑΣΙΛΕΙΟΥ"},
        {"ΑΓΙΟΣ ΠΑΥΛΟΣ", "ΑΓΙΟΣ ΠΑΥΛΟΣ"},
    };
    for (auto [ecrit, nom] : capitalises)
        EXPECT_EQ(U_Lcase(QString::fromUtf8(ecrit)), QString::fromUtf8(nom)) << ecrit;
    struct Cas {
        const char* valeur;
        const char *titre, *article, *nom;
    } cas[] = {
        {"CHATEAU LA TOUR BLANCHE", "Chateau", "la", "Tour Blanche"},
        {"Château de la Rivière", "Château", "de la", "Rivière"},
        {"Château l'Évangile", "Château", "l'", "Évangile"},
        {"CHATEAU L'EVANGILE", "Chateau", "l'", "Evangile"},
        {"Domaine du Pégau", "Domaine", "du", "Pégau"},
        {"Les Forts de Latour", "", "les", "Forts de Latour"},
        {"de la Roche", "", "de la", "Roche"},
        {"Vieux Château Certan", "", "", "Vieux Château Certan"},
        {"Clos", "Clos", "", ""},
        {"Opus One", "", "", "Opus One"},
        {"Dom Pérignon", "", "", "Dom Pérignon"},
        {"Tignanello IGT", "", "", "Tignanello IGT"},
        {"Château d'Yquem", "Château", "", "d'Yquem"},
        {"Taylor's 20 Year Old Tawny", "", "", "Taylor's 20 Year Old Tawny"},
        {"Ca' del Bosco", "", "", "Ca' del Bosco"},
        // "la" would read back in lower case: the article stays in the name.
        {"Château La Tour Blanche", "Château", "", "La Tour Blanche"},
        {"CHATEAU Margaux", "", "", "CHATEAU Margaux"},
    };
    for (const Cas& c : cas) {
        gTitre = {};
        gArt = {};
        gCru = {};
        AffecteValeur(5, QString::fromUtf8(c.valeur));
        EXPECT_EQ(gTitre.TitLib.trimmed(), QString::fromUtf8(c.titre)) << c.valeur;
        EXPECT_EQ(gArt.ArtLib.trimmed(), QString::fromUtf8(c.article)) << c.valeur;
        EXPECT_EQ(gCru.CruLib.trimmed(), QString::fromUtf8(c.nom)) << c.valeur;
    }
    // A title column earlier in the line stays when the name gives none.
    gTitre = {};
    AffecteValeur(16, QStringLiteral("Cuvée"));
    AffecteValeur(5, QStringLiteral("Opus One"));
    EXPECT_EQ(gTitre.TitLib.trimmed(), QStringLiteral("Cuvée"));
    // Names are cut at a character's end, never inside a surrogate pair.
    const QString verre = QString::fromUtf8("\xF0\x9F\x8D\xB7");
    AffecteValeur(1, QString(31, u'a') + verre);
    EXPECT_EQ(gPays.PayLib.trimmed(), QString(31, u'a'));
    AffecteValeur(1, QString(30, u'a') + verre);
    EXPECT_EQ(gPays.PayLib.trimmed(), QString(30, u'a') + verre);
    AffecteValeur(4, QStringLiteral("DOMAINE DE LA ROMANEE"));
    EXPECT_EQ(gFournisseur.FouNom.trimmed(), QStringLiteral("Domaine de la Romanee"));
    for (auto [v, m] : {std::pair{"", "."}, {"2005", "2005"}, {"NV", "."}, {"n.v.", "."}}) {
        AffecteValeur(8, QString::fromUtf8(v));
        EXPECT_EQ(gMill.MilLib.trimmed(), QString::fromUtf8(m));
    }
    for (auto [v, q] : {std::pair{"2", 2}, {"1 000", 1000}, {"0", 0}}) {
        AffecteValeur(15, QString::fromUtf8(v));
        EXPECT_EQ(gEntree.QtéCnt, q) << v;
    }
    // Prices in the owner's currency are rounded once, to its decimals.
    gDevise.DevCod = QStringLiteral("USD");
    gDevise.Taux = 2;
    gDeviseCli.DevCod = QStringLiteral("CHF");
    gDeviseCli.Taux = 1.5;
    gDeviseCli.Decim = true;
    AffecteValeur(11, QStringLiteral("12,50"));
    EXPECT_DOUBLE_EQ(gEntree.MntOri, 12.5);
    EXPECT_DOUBLE_EQ(gEntree.PrixUE, 6.25);
    EXPECT_DOUBLE_EQ(gEntree.PrixUn, 9.38);
    EXPECT_EQ(gEntree.DevOri.trimmed(), QStringLiteral("CHF"));  // the owner's, that of PrixUn
    EXPECT_DOUBLE_EQ(gSolde.PrixUE, 6.25);
    AffecteValeur(12, QStringLiteral("0"));  // the purchase amount
    EXPECT_DOUBLE_EQ(gSolde.PrixUE, 6.25);
    AffecteValeur(12, QStringLiteral("20"));
    EXPECT_DOUBLE_EQ(gSolde.PrixUE, 10);
    EXPECT_DOUBLE_EQ(gEntree.PrixUE, 6.25);
    // A currency coded EUR is divided by its rate like any other.
    gDevise.DevCod = QStringLiteral("EUR");
    AffecteValeur(11, QStringLiteral("12.5"));
    EXPECT_DOUBLE_EQ(gEntree.PrixUE, 6.25);
    EXPECT_EQ(gEntree.DevOri.trimmed(), QStringLiteral("CHF"));
}

TEST_F(ImportBaseTest, ANewLineCreatesItsValuesMovementsAndStock)
{
    const ResultatImport r = Importe(kTitres + Ligne("Château Latour"));
    ASSERT_TRUE(r.lance) << r.erreur.toStdString();
    EXPECT_EQ(r.traites, 1);
    EXPECT_EQ(r.rejets, 0);
    EXPECT_EQ(SqlValeur("SELECT PayLAb FROM Pays").toString().trimmed(), QStringLiteral("France"));
    EXPECT_EQ(SqlValeur("SELECT TerLab FROM Terroir").toString().trimmed(), QStringLiteral("Bordeaux"));
    EXPECT_EQ(SqlValeur("SELECT trim(CruLib) || '|' || trim(CruLAb) FROM Cru").toString(), QStringLiteral("Latour|Latour"));
    EXPECT_EQ(SqlValeur("SELECT TitLib FROM Titre T JOIN Cru C ON C.Tit_Id = T.Tit_Id").toString().trimmed(),
              QStringLiteral("Château"));
    EXPECT_EQ(SqlValeur("SELECT QtéCnt FROM Entree").toInt(), 6);
    EXPECT_EQ(SqlValeur("SELECT QtéCnt FROM Sortie").toInt(), 2);
    EXPECT_EQ(Rangees("SELECT QtéCnt, PrixUn, MntOri, Avant, Apres FROM Solde"), QStringLiteral("4|12.5|0|0|0"));
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM ClaVin").toInt(), 1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM TypFou").toInt(), 1);
    // Nothing refused, nothing to note: no log.
    EXPECT_TRUE(r.journal.isEmpty());

    // A second run merges into the stock line, keeps its drinking window and
    // finds the supplier type again.
    Sql("UPDATE Solde SET MntOri = 2020.2025, Avant = 202512, QtéCnt = 10");
    Importe(kTitres + Ligne("Château Latour", "Pauillac", "Bordeaux", 0, 0, 12));
    EXPECT_EQ(SqlValeur("SELECT QtéCnt FROM Solde").toInt(), 22);
    EXPECT_DOUBLE_EQ(SqlValeur("SELECT MntOri FROM Solde").toDouble(), 2020.2025);
    EXPECT_EQ(SqlValeur("SELECT Avant FROM Solde").toInt(), 202512);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM TypFou").toInt(), 1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), 1);
}

TEST_F(ImportBaseTest, SparklingFlagFollowsTheRegionOrAppellationName)
{
    Importe(kTitres + Ligne("Alpha", "Reims", "Champagne") + Ligne("Beta", " CHAMPAGNE ", "Est") +
            Ligne("Gamma", "Champagne Brut", "Est"));
    EXPECT_EQ(Rangees("SELECT trim(CruLib), Eff_Chk FROM Cru ORDER BY Cru_Id"),
              QStringLiteral("Alpha|-1,Beta|-1,Gamma|0"));
}

TEST_F(ImportBaseTest, TheLowerOfTwoPackagingTwinsIsUpdated)
{
    Importe(kTitres + Ligne("Latour", "Pauillac", "Bordeaux", 0, 0, 1));
    Sql("INSERT INTO Solde (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, QtéCnd, QtéCnt, "
        "PrixUn, PrixUE, Avant, Apres, Empl, DevOri, MntOri, SolMaj) SELECT Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, "
        "Cru_Id, Mil_Id, Cnt_Id, 5, 0, 7, 1, 1, 0, 0, ' ', 'EUR', 0, 'x' FROM Solde");
    Importe(kTitres + Ligne("Latour", "Pauillac", "Bordeaux", 0, 0, 3));
    EXPECT_EQ(Rangees("SELECT QtéCnt FROM Solde ORDER BY Sol_Id"), QStringLiteral("4,7"));
}

TEST_F(ImportBaseTest, ARefusedLineLeavesNothingAndIsLoggedOnce)
{
    Importe(kTitres + Ligne("Latour", "Pauillac", "Bordeaux", 0, 0, 1));
    Sql("UPDATE Solde SET QtéCnt = 2147483000");
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2024mes")));
    const ResultatImport r =
        Importe(kTitres + Ligne("Latour", "Pauillac", "Bordeaux", 5, 0, 1000) + Ligne("Margaux", "Margaux"));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(r.rejets, 1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), 1);  // only the second line's
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Cru").toInt(), 2);
    QFile journal(r.journal);
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(journal.readAll());
    EXPECT_EQ(log.count(QStringLiteral("Latour")), 1);
    EXPECT_TRUE(log.contains(Lire_Lang(QStringLiteral("Import2158mes"), {{"|1", "2"}, {"|2", ""}}).trimmed()));
}

// Values the run added are found again by later lines, in any case; those of
// a refused line are gone and added again by the next line that names them.
TEST_F(ImportBaseTest, LaterLinesFindTheValuesOfEarlierOnesButNotOfARefusedOne)
{
    Importe(kTitres + Ligne("Latour", "Pauillac", "Bordeaux", 0, 0, 1));
    Sql("UPDATE Solde SET QtéCnt = 2147483000");
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2024mes")));
    const ResultatImport r = Importe(
        kTitres +
        QStringLiteral(
            "France;Bordeaux;Pauillac;Cave Neuve;Latour;Rouge;Bouteille;2015;Premier cru;9;0;1000;0\n") +
        QStringLiteral(
            "France;Bordeaux;Margaux;CAVE NEUVE;Margaux;Rouge;Bouteille;2015;PREMIER CRU;9;0;3;3\n") +
        QStringLiteral(
            "FRANCE;BORDEAUX;margaux;cave neuve;Giscours;Rouge;Bouteille;2015;premier cru;9;0;3;3\n"));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(r.traites, 3);
    EXPECT_EQ(r.rejets, 1);
    EXPECT_EQ(Rangees("SELECT (SELECT count(*) FROM Pays), (SELECT count(*) FROM Terroir), (SELECT count(*) "
                      "FROM App), (SELECT count(*) FROM Fournisseur), (SELECT count(*) FROM Classement)",
                      QString()),
              QStringLiteral("11222"));
    EXPECT_EQ(
        SqlValeur("SELECT count(*) FROM ClaVin WHERE Cla_Id NOT IN (SELECT Cla_Id FROM Classement)").toInt(),
        0);
    EXPECT_EQ(
        SqlValeur("SELECT count(DISTINCT Cla_Id) FROM ClaVin WHERE Cla_Id = (SELECT Cla_Id FROM Classement "
                  "WHERE ClaLib = 'PREMIER CRU')")
            .toInt(),
        1);
    EXPECT_EQ(Rangees("SELECT trim(CruLib), trim(FouNom) FROM Entree E JOIN Cru C ON C.Cru_Id = E.Cru_Id "
                      "JOIN Fournisseur F ON F.Fou_Id = E.Fou_Id ORDER BY MvE_Id",
                      QStringLiteral(":")),
              QStringLiteral("Margaux:Cave Neuve,Giscours:Cave Neuve"));
}

// ’ ‘ ʼ and ' are one apostrophe for finding a name: a list writing them
// otherwise than the one before, or one list writing two of them, finds the
// regions, appellations, suppliers and wines already there and adds its
// bottles to their stock lines; each keeps its name as first written.
TEST_F(ImportBaseTest, ANameWrittenWithAnotherApostropheIsTheSameName)
{
    auto liste = [](QChar a) {
        return QStringLiteral(
                   "France;Pays d'Oc;Pays d'Hérault;Cave d'Anjou;Château d'Yquem;Blanc;Bouteille;2015;"
                   "Grand cru;385,00;0;6;6\n"
                   "France;Bordeaux;Saint-Émilion;Cave d'Anjou;Clos de l'Oratoire;Rouge;Bouteille;"
                   "2016;Grand cru;40,00;0;12;12\n")
            .replace(u'\'', a);
    };
    const QChar droite = u'\'', courbe = QChar(0x2019);
    struct Cas {
        const char* quoi;
        QChar premiere;
        QString seconde;
    } cas[] = {
        {"’ then '", courbe, liste(droite)},
        {"’ then ‘", courbe, liste(QChar(0x2018))},
        {"’ then ʼ", courbe, liste(QChar(0x02BC))},
        {"' then ’", droite, liste(courbe)},
        {"’ and ' in one list", courbe, liste(courbe) + liste(droite)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        Vide({"Entree", "Sortie", "Solde", "ClaVin", "Cru", "App", "Terroir", "Fournisseur", "Pays"});
        const bool seule = c.seconde.startsWith(liste(c.premiere));
        EXPECT_EQ(Importe(kTitres + (seule ? c.seconde : liste(c.premiere))).rejets, 0);
        if (!seule) {
            EXPECT_EQ(Importe(kTitres + c.seconde).fusionnees, 2);
        }
        EXPECT_EQ(
            Rangees("SELECT (SELECT count(*) FROM Terroir), (SELECT count(*) FROM App), (SELECT count(*) "
                    "FROM Fournisseur), (SELECT count(*) FROM Cru)",
                    QString()),
            QStringLiteral("2212"));
        EXPECT_EQ(Rangees("SELECT QtéCnt FROM Solde ORDER BY Sol_Id"), QStringLiteral("12,24"));
        // As stored: an apostrophe as "#".
        const QString a = c.premiere == droite ? QStringLiteral("#") : QString(c.premiere);
        EXPECT_EQ(Rangees("SELECT trim(TerLib), trim(AppLib), trim(FouNom), trim(CruLib) FROM Solde S "
                          "JOIN Cru C ON C.Cru_Id = S.Cru_Id JOIN App A ON A.App_Id = C.App_Id "
                          "JOIN Terroir T ON T.Ter_Id = C.Ter_Id JOIN Entree E ON E.Cru_Id = C.Cru_Id "
                          "JOIN Fournisseur F ON F.Fou_Id = E.Fou_Id WHERE E.MvE_Id IN (SELECT min(MvE_Id) "
                          "FROM Entree GROUP BY Cru_Id) ORDER BY Sol_Id"),
                  QStringLiteral("Pays d'Oc|Pays d'Hérault|Cave d'Anjou|d'Yquem,"
                                 "Bordeaux|Saint-Émilion|Cave d'Anjou|l'Oratoire")
                      .replace(u'\'', a));
    }
}

TEST_F(ImportBaseTest, AWrongFieldCountIsReportedAndLogged)
{
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2018mes")));
    const ResultatImport r = Importe(kTitres + Ligne("Latour") + QStringLiteral("a;b\n") + Ligne("Margaux"));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(r.rejets, 1);
    EXPECT_EQ(r.traites, 2);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Cru").toInt(), 2);
}

TEST_F(ImportBaseTest, AnotherOwnerReceivesTheLinesAtItsRateAndTheCurrentOneStays)
{
    Importe(kTitres + Ligne("Latour") + Ligne("Margaux", "Margaux", "Bordeaux", 6, 2, 4, ""), 2, 2);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde WHERE Cli_Id = 2").toInt(), 2);
    // 12.50 USD at rate 2 is 6.25 in the reference, 9.375 in the owner's francs,
    // stored 9.38 beside the francs' code; a line without a price is in francs too.
    EXPECT_EQ(
        Rangees(
            "SELECT s.PrixUE, s.PrixUn, trim(s.DevOri), trim(e.DevOri), trim(o.DevOri) FROM Solde s "
            "JOIN Entree e ON e.Cru_Id = s.Cru_Id JOIN Sortie o ON o.Cru_Id = s.Cru_Id ORDER BY s.Cru_Id"),
        QStringLiteral("6.25|9.38|CHF|CHF|CHF,0|0|CHF|CHF|CHF"));
    EXPECT_EQ(gClient.Cli_Id, 1);
    EXPECT_EQ(gCliId, 1);
    EXPECT_EQ(gDeviseCli.Dev_Id, 1);
    // The owner-bound families follow the current owner again.
    Rec_Solde s;
    Solde_MoveFirst(s);
    EXPECT_NE(gEtatSolde.Fin, 0);
}

// A refused line leaves nothing, whatever step refused it, while the lines
// stored before it in the same transaction keep everything, the values they
// share with it included; the families count what the tables hold. No lock
// is held while the user reads the refusal.
TEST_F(ImportBaseTest, ARefusedLineLeavesNothingAndTheOthersEverything)
{
    auto ligne = [](const char* pays, const char* vin) {
        return QStringLiteral("%1;Loire;Chinon;Cave Loire;%2;Rouge;Bouteille;2018;Cru;10;0;2;2\n")
            .arg(QString::fromUtf8(pays), QString::fromUtf8(vin));
    };
    ui::ModalScript script;
    int messages = 0;
    auto sansVerrou = [&](const ui::ModalCall&) {
        ++messages;
        adodb::Connection autre;
        autre.Open(fichier);
        // The lines stored before are committed; another connection may write.
        EXPECT_EQ(
            autre.Scalar(QStringLiteral("SELECT count(*) FROM Cru WHERE trim(CruLib) = 'Alpha'")).toInt(), 1);
        EXPECT_NO_THROW(autre.Execute(QStringLiteral("UPDATE Devise SET DevMaj = 'y' WHERE Dev_Id = 3")));
    };
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2024mes")) + QStringLiteral(" 3"), sansVerrou);
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2024mes")) + QStringLiteral(" 4"), sansVerrou);
    const ResultatImport r = Importe(kTitres + ligne("France", "Clos Alpha") + ligne("France", "Beta #2") +
                                     ligne("Chili", "Gamma #3") + ligne("France", "Delta"));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(messages, 2);
    EXPECT_EQ(r.traites, 4);
    EXPECT_EQ(r.rejets, 2);
    EXPECT_EQ(Rangees("SELECT trim(CruLib) FROM Cru ORDER BY Cru_Id"), QStringLiteral("Alpha,Delta"));
    EXPECT_EQ(Rangees("SELECT trim(PayLib) FROM Pays"), QStringLiteral("France"));
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Terroir").toInt(), 1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), 2);
    EXPECT_EQ(SqlValeur("SELECT sum(QtéCnt) FROM Solde").toInt(), 4);
    EXPECT_EQ(gEtatPays.Nb, SqlValeur("SELECT count(*) FROM Pays").toInt());
    EXPECT_EQ(gEtatCru.Nb, SqlValeur("SELECT count(*) FROM Cru").toInt());
    EXPECT_EQ(gEtatClaVin.Nb, SqlValeur("SELECT count(*) FROM ClaVin").toInt());
    const QString log = Journal(r);
    EXPECT_EQ(log.count(ligne("France", "Beta #2")), 1);
    EXPECT_EQ(log.count(ligne("Chili", "Gamma #3")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Alpha")), 0);
}

// A write the engine refuses: the run's own first write stops it with the
// program's words; a line's refuses that line, told and logged the same way.
// Nothing of a refused line is stored.
TEST_F(ImportBaseTest, EngineRefusalsAreToldInTheProgramsWords)
{
    VADU_FICHIER_SEUL("the refusals are made by the file engine's triggers");
    for (bool typeFait : {false, true}) {
        for (int code : testsupport::CodesRefus()) {
            SCOPED_TRACE(testsupport::NomRefus(code).toStdString() +
                         (typeFait ? ", at a line" : ", at the start"));
            const QByteArray avant = testsupport::EmpreinteDonnees(fichier);
            ResultatImport r;
            {
                testsupport::EcrituresRefusees refus(code);
                ui::ModalScript script;
                if (typeFait)
                    script.message(ui::vbOK, QStringLiteral("not saved"));
                r = Importe(kTitres + Ligne("Latour"));
                EXPECT_TRUE(script.done());
            }
            EXPECT_EQ(testsupport::EmpreinteDonnees(fichier), avant);
            if (typeFait) {
                EXPECT_EQ(r.rejets, 1);
                EXPECT_TRUE(Journal(r).contains(QStringLiteral("not saved")));
            } else {
                EXPECT_TRUE(r.erreur.startsWith(QStringLiteral("The changes were not saved")))
                    << r.erreur.toStdString();
            }
        }
        // The run's supplier type, made by a run that goes through.
        EXPECT_EQ(Importe(kTitres + Ligne("Margaux")).rejets, 0);
    }
}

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

// New values are made under the ones of their line, each with the first eight
// characters of its name as its short label; a line without a title takes the
// title "."; a wine and vintage classified otherwise keep their classification
// and the line is stored.
TEST_F(ImportBaseTest, NewValuesTheirShortLabelsTitlesAndClassifications)
{
    const ResultatImport r = Importe(
        kTitres +
        QStringLiteral("Allemagne;Franconie;Escherndorfer;Weingut Horst;Château Richebourg;Weissherbst;"
                       "Bocksbeutel;2015;Erste Lage;9;0;1;1\n"
                       "Allemagne;Franconie;Escherndorfer;Weingut Horst;Lump;Weissherbst;Bocksbeutel;2015;"
                       "Erste Lage;9;0;1;1\n"
                       "Allemagne;Franconie;Escherndorfer;Weingut Horst;Lump;Weissherbst;Bocksbeutel;2015;"
                       "Grosse Lage;9;0;1;1\n"));
    EXPECT_EQ(r.traites, 3);
    EXPECT_EQ(r.rejets, 0);
    EXPECT_EQ(
        SqlValeur("SELECT trim(PayLAb) || '|' || trim(TerLab) || '|' || trim(AppLab) || '|' || trim(CatLAb) "
                  "|| '|' || trim(CntLAb) || '|' || trim(ClaLab) FROM Pays, Terroir, App, Categ, Cont, "
                  "Classement WHERE trim(ClaLib) = 'Erste Lage'")
            .toString(),
        QStringLiteral("Allemagn|Franconi|Eschernd|Weissher|Bocksbeu|Erste La"));
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Terroir T JOIN Pays P ON P.Pay_Id = T.Pay_Id JOIN App A ON "
                        "A.Ter_Id = T.Ter_Id AND A.Pay_Id = P.Pay_Id JOIN Cru C ON C.App_Id = A.App_Id AND "
                        "C.Ter_Id = T.Ter_Id AND C.Pay_Id = P.Pay_Id")
                  .toInt(),
              2);
    EXPECT_EQ(Rangees("SELECT trim(CruLib), trim(CruLAb), trim(TitLib) FROM Cru C JOIN Titre T ON T.Tit_Id = "
                      "C.Tit_Id ORDER BY Cru_Id",
                      QStringLiteral(":")),
              QStringLiteral("Richebourg:Richebou:Château,Lump:Lump:."));
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Titre WHERE trim(TitLib) = ''").toInt(), 0);
    EXPECT_EQ(Rangees("SELECT trim(ClaLib) FROM ClaVin V JOIN Classement C ON C.Cla_Id = V.Cla_Id"),
              QStringLiteral("Erste Lage,Erste Lage"));
    EXPECT_EQ(SqlValeur("SELECT sum(QtéCnt) FROM Solde").toInt(), 3);
}

// Fields without a column take nothing from before the run or from the line
// before: no exit, no storage place, no title carried over.
TEST_F(ImportBaseTest, NothingIsCarriedOverToALine)
{
    gSortie.QtéCnt = 7;
    gSolde.Empl = QStringLiteral("Cave 3");
    gSolde.MntOri = 2020.2025;
    ParametresImport p = Parametres(
        Csv(QStringLiteral("France;Bordeaux;Pauillac;Cave;Château Latour;Rouge;Bouteille;2015;Cru;9;0;4;4\n"
                           "France;Bordeaux;Pauillac;Cave;Margaux;Rouge;Bouteille;;Cru;9;0;4;4\n")),
        false);
    p.appariement.colonne[13] = -1;  // the exits' column left unpaired
    p.nbColonnes = 13;
    const ResultatImport r = ImporterFichier(p);
    EXPECT_EQ(r.traites, 2);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Sortie").toInt(), 0);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde WHERE trim(Empl) <> '' OR MntOri <> 0 OR Avant <> 0 OR "
                        "Apres <> 0")
                  .toInt(),
              0);
    EXPECT_EQ(SqlValeur("SELECT trim(TitLib) || '/' || trim(MilLib) FROM Cru C JOIN Titre T ON T.Tit_Id = "
                        "C.Tit_Id JOIN Solde S ON S.Cru_Id = C.Cru_Id JOIN Mill M ON M.Mil_Id = S.Mil_Id "
                        "WHERE trim(CruLib) = 'Margaux'")
                  .toString(),
              QStringLiteral("./."));
}

// A line the engine refuses takes back the lines stored since the last
// commit; they are stored again with the values the user gave them, asked once.
TEST_F(ImportBaseTest, LinesStoredAgainKeepTheValuesTheUserGave)
{
    ParametresImport p = Parametres(
        Csv(QStringLiteral("France;Bordeaux;Pauillac;Cave;Latour;;Bouteille;2015;Cru;9;0;4;4\n"
                           "France;Bordeaux;Pauillac;Cave;Beta #2;Rouge;Bouteille;2015;Cru;9;0;4;4\n")),
        false);
    int demandes = 0;
    DialoguesImport d;
    d.demande = [&demandes](const QString&, QString& valeur) {
        ++demandes;
        valeur = QStringLiteral("Orange");
        return true;
    };
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2024mes")) + QStringLiteral(" 2"));
    const ResultatImport r = ImporterFichier(p, d);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(demandes, 1);
    EXPECT_EQ(r.rejets, 1);
    EXPECT_EQ(Rangees("SELECT trim(CruLib), trim(CatLib), S.QtéCnt FROM Solde S JOIN Categ C ON C.Cat_Id = "
                      "S.Cat_Id JOIN Cru ON Cru.Cru_Id = S.Cru_Id WHERE trim(CatLib) = 'Orange'",
                      QStringLiteral("/")),
              QStringLiteral("Latour/Orange/4"));
}

// A quantity beyond a count's range refuses its line, with the value named.
TEST_F(ImportBaseTest, AQuantityOutOfRangeRefusesItsLine)
{
    ui::ModalScript script;
    script.message(ui::vbOK, QStringLiteral("3000000000"));
    const ResultatImport r =
        Importe(kTitres + Ligne("Latour", "Pauillac", "Bordeaux", 6, 0, 3000000000LL) + Ligne("Margaux"));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(r.rejets, 1);
    EXPECT_EQ(Rangees("SELECT trim(CruLib) FROM Cru"), QStringLiteral("Margaux"));
    EXPECT_TRUE(Journal(r).contains(Lire_Lang(
        QStringLiteral("Import2342mes"), {{QStringLiteral("|1"), Lire_Lang(QStringLiteral("Import0074lst"))},
                                          {QStringLiteral("|2"), QStringLiteral("3000000000")},
                                          {QStringLiteral("|3"), BorneAffichee(kFormeQuantiteOuZero)}})));
}

// Prices as spreadsheets and other programs write them go in whole: with their
// currency, thousands marks, more decimals (rounded once). A price in another
// currency of the cellar is converted at the cellar's rate for it into the
// owner's, stored with the owner's currency, named in the log with the amount
// and currency written, and the run counts such lines; a
// currency the cellar has not, or that names several of its currencies,
// refuses its line in words.
TEST_F(ImportBaseTest, PricesWithTheirCurrencyAndMarksAreStoredAsWritten)
{
    auto ligne = [](const char* vin, const char* prix) {
        return QStringLiteral("France;Bordeaux;Pauillac;Cave;Vin %1;Rouge;Bouteille;2015;Cru;%2;0;1;1\n")
            .arg(QString::fromUtf8(vin), QString::fromUtf8(prix));
    };
    // The first decimal comma makes the file's later "1.000" a thousand. The
    // cellar's dollar has the rate 2, its franc 1.5.
    const struct {
        const char *vin, *prix;
        double euros;        // the price in the reference currency, the owner's
        const char* devise;  // not the run's: converted
    } cas[] = {{"A", "34,00 €", 34, nullptr},       {"B", "45,90 €", 45.9, nullptr},
               {"C", "€ 19", 19, nullptr},          {"D", "45,90 EUR", 45.9, nullptr},
               {"E", "$12.50", 6.25, "USD"},        {"F", "1.234,50", 1234.5, nullptr},
               {"G", "1,234.50", 1234.5, nullptr},  {"H", "1 234,5", 1234.5, nullptr},
               {"I", "12.3456", 12.35, nullptr},    {"J", "CHF 1'234.50", 823, "CHF"},
               {"K", "1.000", 1000, nullptr},       {"L", "", 0, nullptr},
               {"P", "CHF 30.-", 20, "CHF"},        {"Q", "45,--", 45, nullptr}};
    QString contenu = kTitres;
    for (const auto& c : cas)
        contenu += ligne(c.vin, c.prix);
    ui::ModalScript script;
    script.message(ui::vbYes, QStringLiteral("£"));
    const ResultatImport r = Importe(contenu + ligne("M", "£ 20"));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(r.rejets, 1);
    EXPECT_EQ(r.converties, 3);
    const QString log = Journal(r);
    int n = 2;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.prix);
        EXPECT_EQ(
            Rangees(
                "SELECT e.DevOri, e.PrixUE, e.PrixUn, s.DevOri, s.PrixUE FROM Entree e "
                "JOIN Cru c ON c.Cru_Id = e.Cru_Id JOIN Solde s ON s.Cru_Id = c.Cru_Id WHERE c.CruLib = ?",
                QStringLiteral("|"), {QStringLiteral("Vin ") + QString::fromLatin1(c.vin)})
                .toStdString(),
            QStringLiteral("EUR|%1|%1|EUR|%1").arg(c.euros).toStdString());
        const QString prix = QString::fromUtf8(c.prix);
        const QString note = QStringLiteral("#-- ") +
                             Lire_Lang(QStringLiteral("Import2158mes"),
                                       {{"|1", QString::number(n++)},
                                        {"|2", Lire_Lang(QStringLiteral("Import2346mes"),
                                                         {{"|1", Lire_Lang(QStringLiteral("Import0076lst"))},
                                                          {"|2", prix},
                                                          {"|3", QString::fromUtf8(c.devise)},
                                                          {"|4", QStringLiteral("EUR")},
                                                          {"|5", vb::Format(c.devise == QByteArray("USD") ? 2.0 : 1.5, QString())}})}});
        EXPECT_EQ(log.contains(note), c.devise != nullptr) << log.toStdString();
    }
    EXPECT_TRUE(log.contains(Lire_Lang(QStringLiteral("Import2402mes"),
                                       {{"|1", Lire_Lang(QStringLiteral("Import0076lst"))},
                                        {"|2", QStringLiteral("£ 20")},
                                        {"|3", QStringLiteral("£")},
                                        {"|4", QStringLiteral("EUR")}})))
        << log.toStdString();

    // Two currencies of the cellar written "$": the sign alone names neither.
    Sql("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, Dev_Id, DevMaj) "
        "VALUES ('Dollar canadien','CAD',1.4,-1,'0',4,'x')");
    Devise_Close();  // read again, with the row written beside the program
    script.message(ui::vbYes, QStringLiteral("USD, CAD"));
    const ResultatImport s = Importe(kTitres + ligne("N", "$5") + ligne("O", "5 CAD"));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(s.rejets, 1);
    EXPECT_EQ(s.converties, 1);
    EXPECT_EQ(Rangees("SELECT e.DevOri, e.PrixUE FROM Entree e JOIN Cru c ON c.Cru_Id = e.Cru_Id "
                      "WHERE c.CruLib = 'Vin O'"),
              QStringLiteral("EUR|3.57"));
}

// Values no cellar can hold refuse their line, each with its reason in the
// message and in the log; nothing of such a line is stored, the others are.
TEST_F(ImportBaseTest, ImpossibleValuesRefuseTheirLineWithTheirReason)
{
    auto ligne = [](const char* vin, const char* mil, const char* prix, const char* sortie, const char* stock,
                    const char* entree) {
        return QStringLiteral("France;Bordeaux;Pauillac;Cave;%1;Rouge;Bouteille;%2;Cru;%3;%4;%5;%6\n")
            .arg(QString::fromUtf8(vin), QString::fromUtf8(mil), QString::fromUtf8(prix),
                 QString::fromUtf8(sortie), QString::fromUtf8(stock), QString::fromUtf8(entree));
    };
    auto raison = [](const char* cle, const char* champ, const char* valeur = "") {
        return Lire_Lang(
            QString::fromLatin1(cle),
            {{QStringLiteral("|1"), Lire_Lang(QString::fromLatin1(champ))},
             {QStringLiteral("|2"), QString::fromUtf8(valeur)},
             {QStringLiteral("|3"),
              BorneAffichee(qstrcmp(cle, "Import2348mes") == 0 ? kFormePrixImport : kFormeQuantiteOuZero)}});
    };
    const struct {
        QString ligne, raison;
    } cas[] = {
        {ligne("Alpha", "2015", "9", "0", "-3", "0"), raison("Import2310mes", "Import0074lst", "-3")},
        {ligne("Beta", "2015", "9", "0", "", "0"), raison("Import2312mes", "Import0074lst")},
        {ligne("Gamma", "2015", "twelve", "0", "1", "0"), raison("Import2308mes", "Import0076lst", "twelve")},
        {ligne("Delta", "2015", "1,234", "0", "1", "0"), raison("Import2344mes", "Import0076lst", "1,234")},
        {ligne("Epsilon", "31/02", "9", "0", "1", "0"), raison("Import2316mes", "Import0070lst", "31/02")},
        {ligne("Epsilon2", "abcd", "9", "0", "1", "0"), raison("Import2316mes", "Import0070lst", "abcd")},
        {ligne("Zeta", "2015", "9", "-1", "1", "0"), raison("Import2310mes", "Import0488lst", "-1")},
        {ligne("Eta", "2015", "9", "0", "1", "six"), raison("Import2308mes", "Import0486lst", "six")},
        {ligne("Theta", "2015", "-5", "0", "1", "0"), raison("Import2310mes", "Import0076lst", "-5")},
        {ligne("Io\x01ta", "2015", "9", "0", "1", "0"), raison("Import2314mes", "Import0064lst")},
        {ligne("Kappa", "2015", "9", "0", "1", "1e999"), raison("Import2342mes", "Import0486lst", "1e999")},
        {ligne("Mu", "2015", "9", "0", "1,5", "0"), raison("Import2340mes", "Import0074lst", "1,5")},
        {ligne("Nu", "2015", "9", "0", "1", "1.5"), raison("Import2340mes", "Import0486lst", "1.5")},
        {ligne("Xi", "2015", "12abc", "0", "1", "0"), raison("Import2308mes", "Import0076lst", "12abc")},
        {ligne("Omicron", "2015", "1.234.56,7", "0", "1", "0"),
         raison("Import2308mes", "Import0076lst", "1.234.56,7")},
        {ligne("Pi", "2015", "1e400", "0", "1", "0"), raison("Import2348mes", "Import0076lst", "1e400")},
        {ligne("Rho", "2015", "12,5 %", "0", "1", "0"), raison("Import2308mes", "Import0076lst", "12,5 %")},
        {ligne("Sigma", "2015", "\u0661\u0662", "0", "1", "0"),
         raison("Import2308mes", "Import0076lst", "\u0661\u0662")},
        {ligne("Tau", "2015", "6 btl", "0", "1", "0"), raison("Import2308mes", "Import0076lst", "6 btl")},
        {ligne("Upsilon", "2015", "12 eur", "0", "1", "0"), raison("Import2308mes", "Import0076lst", "12 eur")},
    };
    QString contenu = kTitres;
    ui::ModalScript script;
    for (const auto& c : cas) {
        contenu += c.ligne;
        script.message(ui::vbOK, c.raison);
    }
    contenu += ligne("Lambda", "NV", "12,5", "0", "0", "2");
    const ResultatImport r = Importe(contenu);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(r.rejets, int(std::size(cas)));
    EXPECT_EQ(Rangees("SELECT trim(CruLib), trim(MilLib), QtéCnt FROM Solde S JOIN Cru C ON C.Cru_Id = "
                      "S.Cru_Id JOIN Mill M ON M.Mil_Id = S.Mil_Id",
                      QStringLiteral(":")),
              QStringLiteral("Lambda:.:0"));
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), 1);
    QString log = QStringLiteral("#-- ") + Titre() + u'\n' + kTitres;
    int n = 2;
    for (const auto& c : cas)
        log += QStringLiteral("#-- ") +
               Lire_Lang(QStringLiteral("Import2158mes"), {{"|1", QString::number(n++)}, {"|2", c.raison}}) +
               u'\n' + c.ligne;
    EXPECT_EQ(Journal(r), log);
}

// A name longer than its column is cut and the cut noted; two names the cut
// makes one refuse the later line, naming the earlier.
TEST_F(ImportBaseTest, NamesCutAlikeAreNotMerged)
{
    const char* a = "Vignes Anciennes Coteaux Du Sud Est Alpha";
    const char* b = "Vignes Anciennes Coteaux Du Sud Est Beta";
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2388mes"),
                                       {{"|1", Lire_Lang(QString::fromLatin1(kLibellesImport[5]))},
                                        {"|2", QString::fromUtf8(b)},
                                        {"|3", QString::fromUtf8(a)},
                                        {"|4", "2"},
                                        {"|5", "32"}}));
    const ResultatImport r = Importe(kTitres + Ligne(a) + Ligne(b));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(r.stockees, 1);
    EXPECT_EQ(r.rejets, 1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 1);
    EXPECT_TRUE(Journal(r).contains(Lire_Lang(QStringLiteral("Import2390mes"),
                                              {{"|1", Lire_Lang(QString::fromLatin1(kLibellesImport[5]))},
                                               {"|2", QString::fromUtf8(a)},
                                               {"|3", U_Lcase(QString::fromUtf8(a)).left(32).trimmed()}})));
}

// The title and the article come off a wine's name before it is cut: the
// name keeps the letters it has room for, and the log names the name stored.
// (Written in its own letters, a name keeps them.)
TEST_F(ImportBaseTest, NamesLoseOnlyWhatTheirColumnCannotHold)
{
    struct Cas {
        const char* ecrit;
        const char *titre, *article, *stocke;
    } cas[] = {
        {"Domaine de la Romanée-Conti La Tâche", "Domaine", "de la", "Romanée-Conti La Tâche"},
        {"Château les Vignes Anciennes des Coteaux du Sud Est", "Château", "les",
         "Vignes Anciennes des Coteaux du "},
        {"Hautes Vignes des Coteaux du Sud Est et du Nord", "", "", "Hautes Vignes des Coteaux du Sud"},
    };
    QString lignes = kTitres;
    for (const Cas& c : cas)
        lignes += Ligne(c.ecrit);
    const ResultatImport r = Importe(lignes);
    EXPECT_EQ(r.stockees, 3);
    const QString journal = Journal(r);
    for (const Cas& c : cas) {
        const QString stocke = QString::fromUtf8(c.stocke).trimmed();
        EXPECT_EQ(SqlValeur("SELECT trim(T.TitLib) || '|' || trim(A.ArtLib) FROM Cru C JOIN Titre T ON "
                            "T.Tit_Id = C.Tit_Id JOIN Art A ON A.Art_Id = C.Art_Id WHERE trim(C.CruLib) = ?",
                            {stocke})
                      .toString(),
                  (*c.titre ? QString::fromUtf8(c.titre) : QStringLiteral(".")) + u'|' +
                      QString::fromUtf8(c.article))
            << c.ecrit;
        const QString note = Lire_Lang(QStringLiteral("Import2390mes"),
                                       {{"|1", Lire_Lang(QString::fromLatin1(kLibellesImport[5]))},
                                        {"|2", QString::fromUtf8(c.ecrit)},
                                        {"|3", stocke}});
        // Only a name still too long once its title and article are off is cut.
        EXPECT_EQ(journal.contains(note), QString::fromUtf8(c.ecrit).size() > 40) << c.ecrit;
    }
    // A supplier in capitals is capitalised before the cut: the log names it as stored.
    const char* fournisseur = "CAVE ET DOMAINE DES VIGNERONS DU SUD EST";
    const ResultatImport s = Importe(
        kTitres + Ligne("Latour").replace(QStringLiteral("Cave Martin"), QString::fromUtf8(fournisseur)));
    EXPECT_TRUE(Journal(s).contains(Lire_Lang(QStringLiteral("Import2390mes"),
                                              {{"|1", Lire_Lang(QString::fromLatin1(kLibellesImport[4]))},
                                               {"|2", QString::fromUtf8(fournisseur)},
                                               {"|3", QStringLiteral("Cave et Domaine des Vignerons du")}})))
        << Journal(s).toStdString();
}

// A file without a column of bottles in stock (as some cellar programs
// export): the quantity is asked once for every line, or the import stopped;
// no line is stored without its currency.
TEST_F(ImportBaseTest, AFileWithoutStockColumnAsksTheQuantityOnce)
{
    // Wine, vintage, colour, country, region: no quantity, no price.
    const QString csv = Csv(QStringLiteral("Wine;Vintage;Type;Country;Region\n"
                                           "Latour;2015;Red;France;Bordeaux\n"
                                           "Margaux;2016;Red;France;Bordeaux\n"));
    ParametresImport p;
    p.fichier = csv;
    p.nbColonnes = 5;
    const int champs[] = {5, 8, 6, 1, 2};
    for (int i = 0; i < 5; ++i)
        p.appariement.colonne[champs[i]] = i;
    p.cliId = 1;
    p.devId = 2;
    for (const bool arrete : {true, false}) {
        SCOPED_TRACE(arrete ? "stopped" : "answered");
        QStringList demandes;
        DialoguesImport d;
        QStringList quantites{QStringLiteral("deux"), QStringLiteral("2")};
        d.question = [&](const QString& libelle) {
            demandes << libelle;
            ReponseImport r;
            r.genre = ReponseImport::Valeur;
            if (libelle == Lire_Lang(QString::fromLatin1(kLibellesImport[14]))) {
                if (arrete) {
                    r.genre = ReponseImport::Arret;
                    return r;
                }
                r.valeur = quantites.takeFirst();
            } else {
                r.valeur = QStringLiteral("Divers");
            }
            return r;
        };
        ui::ModalScript script;
        if (!arrete)
            script.message(ui::vbOK, QStringLiteral("deux"));
        const ResultatImport r = ImporterFichier(p, d);
        EXPECT_TRUE(script.done());
        // Asked before the first line, once: supplier, container, classification, then the quantity.
        EXPECT_EQ(demandes.count(Lire_Lang(QString::fromLatin1(kLibellesImport[14]))), arrete ? 1 : 2);
        EXPECT_EQ(r.lance, !arrete);
        if (arrete) {
            EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 0);
            continue;
        }
        EXPECT_EQ(r.stockees, 2);
        EXPECT_EQ(Rangees("SELECT QtéCnt, trim(DevOri) FROM Solde", QStringLiteral(":")),
                  QStringLiteral("2:EUR,2:EUR"));
    }
}

// A new container whose name states its volume has that volume, said in the log.
TEST_F(ImportBaseTest, ContainersNamedByTheirVolumeHaveIt)
{
    struct Cas {
        const char* nom;
        double litres;
    } cas[] = {{"750ml", 0.75}, {"1.5L", 1.5},   {"375 ml", 0.375}, {"Magnum 150cl", 1.5},
               {"0,5 l", 0.5},  {"3 Litres", 3}, {"Bouteille", 0},  {"75cl or 1.5l", 0},
               {"L2", 0},       {"Box", 0}};
    for (const Cas& c : cas)
        EXPECT_DOUBLE_EQ(VolumeDuNom(QString::fromUtf8(c.nom)), c.litres) << c.nom;
    QString lignes = kTitres;
    for (const char* nom : {"750ml", "1.5L", "Bouteille", "750ml"})
        lignes +=
            Ligne("Latour").replace(QStringLiteral(";Bouteille;"), u';' + QString::fromUtf8(nom) + u';');
    const ResultatImport r = Importe(lignes);
    EXPECT_EQ(r.stockees, 4);
    EXPECT_EQ(Rangees("SELECT trim(CntLib), CntVol FROM Cont ORDER BY Cnt_Id", QStringLiteral("=")),
              QStringLiteral("750ml=0.75,1.5L=1.5,Bouteille=0"));
    const QString journal = Journal(r);
    EXPECT_EQ(journal.count(Lire_Lang(QStringLiteral("Import2398mes"), {{"|1", "750ml"}, {"|2", "0.75"}})), 1)
        << journal.toStdString();
    EXPECT_EQ(journal.count(Lire_Lang(QStringLiteral("Import2398mes"), {{"|1", "1.5L"}, {"|2", "1.5"}})), 1);
}

// Rows the program adds after an import take ids past the import's (on a
// server, from identities the import's rows moved on).
TEST_F(ImportBaseTest, RowsAddedAfterAnImportTakeNewIds)
{
    ASSERT_EQ(Importe(kTitres + Ligne("Latour") + Ligne("Margaux", "Margaux")).stockees, 2);
    Rec_Pays pays;
    pays.PayLib = QStringLiteral("Italie");
    pays.PayLAb = QStringLiteral("Italie");
    ASSERT_NO_THROW(Pays_AddNew(pays));
    EXPECT_EQ(pays.Pay_Id, SqlValeur("SELECT max(Pay_Id) FROM Pays").toInt());
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Pays").toInt(), 2);
    // A wine under Latour's title and appellation.
    auto deLatour = [this](const char* colonne) {
        return SqlValeur(QStringLiteral("SELECT %1 FROM Cru WHERE trim(CruLib) = 'Latour'").arg(QLatin1String(colonne)))
            .toInt();
    };
    Rec_Cru vin;
    vin.Tit_Id = deLatour("Tit_Id");
    vin.Art_Id = deLatour("Art_Id");
    vin.Pay_Id = deLatour("Pay_Id");
    vin.Ter_Id = deLatour("Ter_Id");
    vin.App_Id = deLatour("App_Id");
    vin.CruLib = QStringLiteral("Lynch-Bages");
    vin.CruLAb = QStringLiteral("Lynch-Ba");
    ASSERT_NO_THROW(Cru_Insere(vin));
    EXPECT_EQ(Rangees("SELECT Cru_Id FROM Cru ORDER BY Cru_Id DESC"),
              QStringLiteral("%1,%2,%3").arg(vin.Cru_Id).arg(vin.Cru_Id - 1).arg(vin.Cru_Id - 2));
    // One more entry of Latour.
    auto entreeLatour = [this](const char* colonne) {
        return SqlValeur(QStringLiteral("SELECT E.%1 FROM Entree E JOIN Cru C ON C.Cru_Id = E.Cru_Id WHERE "
                                        "trim(CruLib) = 'Latour'")
                             .arg(QLatin1String(colonne)))
            .toInt();
    };
    Rec_Entree entree;
    static_cast<CleVin&>(entree) = {entreeLatour("Pay_Id"), entreeLatour("Ter_Id"), entreeLatour("Cat_Id"),
                                    entreeLatour("App_Id"), entreeLatour("Cru_Id"), entreeLatour("Mil_Id")};
    entree.Cli_Id = 1;
    entree.Cnt_Id = entreeLatour("Cnt_Id");
    entree.Fou_Id = entreeLatour("Fou_Id");
    entree.QtéCnt = 1;
    ASSERT_NO_THROW(Entree_Insere(entree));
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), 3);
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
    gAutourCommit = [](bool apres) {
        if (apres)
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
