// The import's storing of lines: values, movements and stock, refusals.
#include <sqlite3.h>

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
    // Prices in the owner's currency are rounded once, to its decimals (rows
    // of no cellar: their rates as given).
    gDevise = {};
    gDeviseCli = {};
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
// A write kept waiting by another program is no refusal: the run asks, and
// Cancel stops it before its first line. Nothing of a refused line is stored.
TEST_F(ImportBaseTest, EngineRefusalsAreToldInTheProgramsWords)
{
    VADU_FICHIER_SEUL("the refusals are made by the file engine's triggers");
    for (bool typeFait : {false, true}) {
        for (int code : testsupport::CodesRefus()) {
            SCOPED_TRACE(testsupport::NomRefus(code).toStdString() +
                         (typeFait ? ", at a line" : ", at the start"));
            const bool tenue = code == SQLITE_BUSY;
            const QByteArray avant = testsupport::EmpreinteDonnees(fichier);
            ResultatImport r;
            {
                testsupport::EcrituresRefusees refus(code);
                ui::ModalScript script;
                if (tenue)
                    script.message(ui::vbCancel, Lire_Lang(QStringLiteral("Import2530mes"), {{"|1", "1"}}));
                else if (typeFait)
                    script.message(ui::vbOK, QStringLiteral("not saved"));
                r = Importe(kTitres + Ligne("Latour"));
                EXPECT_TRUE(script.done());
            }
            EXPECT_EQ(testsupport::EmpreinteDonnees(fichier), avant);
            if (tenue) {
                EXPECT_EQ(r.stockees, 0);
                EXPECT_EQ(r.rejets, 0);
                EXPECT_TRUE(r.erreur.isEmpty()) << r.erreur.toStdString();
                EXPECT_EQ(!r.occupee.isEmpty(), typeFait);
            } else if (typeFait) {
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

}  // namespace
