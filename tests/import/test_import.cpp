// The import: reading of delimited files, assignment of fields, storing of
// lines, and the import window.
#include <QtCore/QFile>
#include <QtCore/QStringEncoder>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "app/Langue.h"
#include "app/Selection.h"
#include "db/Setting.h"
#include "db/access/Art.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Fournisseur.h"
#include "db/access/Mill.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Titre.h"
#include "import/ImpExp.h"
#include "import/Import.h"
#include "import/LecteurCsv.h"
#include "import/LibErr.h"
#include "platform/adodb/Connection.h"

namespace {

std::vector<EnregistrementCsv> Lit(const QByteArray& octets)
{
    LecteurCsv l(octets);
    std::vector<EnregistrementCsv> v;
    EnregistrementCsv e;
    while (l.suivant(e))
        v.push_back(e);
    return v;
}

TEST(LecteurCsvTest, FieldsQuotesAndSeparators)
{
    struct Cas {
        const char* ligne;
        QStringList champs;
    } cas[] = {
        {"\"a\",\"b\",\"12,50\"", {"a", "b", "12,50"}},
        {"a;\"b, c\";d", {"a", "b, c", "d"}},
        {"a;\"say \"\"hi\"\"\";c", {"a", "say \"hi\"", "c"}},
        {"a,b,c", {"a", "b", "c"}},
        {"a\tb\tc", {"a", "b", "c"}},
        {"a;b\"c;d", {"a", "b\"c", "d"}},
        {"a;\"two\nlines\";c", {"a", "two lines", "c"}},
    };
    for (const Cas& c : cas) {
        const auto v = Lit(QByteArray(c.ligne));
        ASSERT_EQ(v.size(), 1u) << c.ligne;
        EXPECT_EQ(v[0].champs, c.champs) << c.ligne;
    }
    EXPECT_DOUBLE_EQ(LecteurCsv::Nombre(QStringLiteral("12,50")), 12.5);
    EXPECT_DOUBLE_EQ(LecteurCsv::Nombre(QStringLiteral(" 1 234,5 ")), 1234.5);
}

TEST(LecteurCsvTest, EncodingsAndLineEndsGiveTheSameRecords)
{
    const QString texte = QStringLiteral("Côte;Rosé\n\nÉchézeaux;Ürzig\nLa Tâche;x\n");
    const QStringList attendu{"Côte", "Rosé"};
    QStringEncoder latin(QStringEncoder::Latin1);
    const QByteArray utf8 = texte.toUtf8();
    const QByteArray cp1252 = latin(texte);
    for (const QByteArray& octets : {utf8, QByteArray("\xEF\xBB\xBF") + utf8, cp1252}) {
        for (const char* fin : {"\r\n", "\n", "\r"}) {
            QByteArray b = octets;
            b.replace("\n", fin);
            const auto v = Lit(b);
            ASSERT_EQ(v.size(), 3u) << fin;
            EXPECT_EQ(v[0].champs, attendu);
            EXPECT_EQ(v[1].champs.value(0), QStringLiteral("Échézeaux"));
            // Records are named by their physical line, blank lines counted.
            EXPECT_EQ(v[0].ligne, 1);
            EXPECT_EQ(v[1].ligne, 3);
            EXPECT_EQ(v[2].ligne, 4);
        }
    }
}

TEST(LecteurCsvTest, AnUnclosedQuoteRejectsItsRecordAndReadingGoesOn)
{
    const auto v = Lit("a;b\n\"c;d\ne;f\n");
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FALSE(v[0].guillemetOuvert);
    EXPECT_TRUE(v[1].guillemetOuvert);
    EXPECT_EQ(v[1].ligne, 2);
    EXPECT_EQ(v[2].champs, (QStringList{"e", "f"}));
    EXPECT_EQ(v[2].ligne, 3);
}

TEST(ImportTest, WordsAndWineNames)
{
    EXPECT_EQ(U_Lcase(QStringLiteral("domaine DE LA ROMANEE")), QStringLiteral("Domaine de la Romanee"));
    struct Cas {
        const char* valeur;
        const char *titre, *article, *nom;
    } cas[] = {
        {"CHATEAU LA TOUR BLANCHE", "Chateau", "la", "Tour Blanche"},
        {"Château de la Rivière", "Château", "de la", "Rivière"},
        {"Château l'Évangile", "Château", "l'", "Évangile"},
        {"Domaine du Pégau", "Domaine", "du", "Pégau"},
        {"Les Forts de Latour", "", "les", "Forts de Latour"},
        {"de la Roche", "", "de la", "Roche"},
        {"Vieux Château Certan", "", "", "Vieux Château Certan"},
        {"Clos", "Clos", "", ""},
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
    AffecteValeur(4, QStringLiteral("domaine DE LA ROMANEE"));
    EXPECT_EQ(gFournisseur.FouNom.trimmed(), QStringLiteral("Domaine de la Romanee"));
    for (auto [v, m] : {std::pair{"", "."}, {"2005", "2005"}, {"NV 2005", "NV 2"}}) {
        AffecteValeur(8, QString::fromUtf8(v));
        EXPECT_EQ(gMill.MilLib.trimmed(), QString::fromUtf8(m));
    }
    for (auto [v, q] : {std::pair{"2.5", 2}, {"3,5", 4}, {"-1", -1}}) {
        AffecteValeur(15, QString::fromUtf8(v));
        EXPECT_EQ(gEntree.QtéCnt, q) << v;
    }
    gDevise.DevCod = QStringLiteral("USD");
    gDevise.Taux = 2;
    gDeviseCli.Taux = 1.5;
    AffecteValeur(11, QStringLiteral("12,50"));
    EXPECT_DOUBLE_EQ(gEntree.MntOri, 12.5);
    EXPECT_DOUBLE_EQ(gEntree.PrixUE, 6.25);
    EXPECT_DOUBLE_EQ(gEntree.PrixUn, 9.375);
    EXPECT_DOUBLE_EQ(gSolde.PrixUE, 6.25);
    AffecteValeur(12, QStringLiteral("0"));  // the purchase amount
    EXPECT_DOUBLE_EQ(gSolde.PrixUE, 6.25);
}

// ---- a run on a database ----------------------------------------------------

class ImportBaseTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        adodb::Connection c;
        c.Open(fichier);
        c.Execute(QStringLiteral("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, Dev_Id, DevMaj) "
                                 "VALUES ('Euro','EUR',1,-1,'0',1,'x'), ('Dollar','USD',2,-1,'0',2,'x'), "
                                 "('Franc','CHF',1.5,-1,'0',3,'x')"));
        c.Execute(QStringLiteral("INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, Cli_Id, CliMaj) VALUES "
                                 "('Dupont','Jean',' ',1,1,'x'), ('Muller','Eva',' ',3,2,'x')"));
        c.Close();
        Setting_Open();
        gCliId = 1;
        gClient.Cli_Id = 1;
        Client_FindById(gClient);
        gDeviseCli.Dev_Id = 1;
        Devise_FindById(gDeviseCli);
    }
    void TearDown() override
    {
        Solde_Close();
        Entree_Close();
        Sortie_Close();
        BaseTest::TearDown();
    }

    QString Csv(const QString& contenu)
    {
        const QString chemin = folder->file(QStringLiteral("vins.csv"));
        QFile f(chemin);
        f.open(QIODevice::WriteOnly);
        f.write(contenu.toUtf8());
        return chemin;
    }

    // Columns: country, region, appellation, supplier, wine, colour, container,
    // vintage, classification, price, out, stock, in.
    ResultatImport Importe(const QString& lignes, int cli = 1, int dev = 1, bool titres = true)
    {
        ParametresImport p;
        p.fichier = Csv(lignes);
        p.titres = titres;
        p.nbColonnes = 13;
        const int champs[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 14, 15};
        for (int i = 0; i < 13; ++i)
            p.appariement.colonne[champs[i]] = i;
        p.cliId = cli;
        p.devId = dev;
        return ImporterFichier(p);
    }
    static QString Ligne(const char* vin, const char* app = "Pauillac", const char* region = "Bordeaux",
                         int entree = 6, int sortie = 2, int stock = 4, const char* prix = "12,50")
    {
        return QStringLiteral("France;%1;%2;Cave Martin;%3;Rouge;Bouteille;2015;Grand cru;%4;%5;%6;%7\n")
            .arg(QString::fromUtf8(region), QString::fromUtf8(app), QString::fromUtf8(vin), QString::fromUtf8(prix))
            .arg(sortie)
            .arg(stock)
            .arg(entree);
    }
    static const QString kTitres;
};
const QString ImportBaseTest::kTitres = QStringLiteral("pays;region;app;fou;vin;coul;cont;mil;cla;prix;s;st;e\n");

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
    EXPECT_EQ(SqlValeur("SELECT QtéCnt || '|' || PrixUn FROM Solde").toString(), QStringLiteral("4|12.5"));
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM ClaVin").toInt(), 1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM TypFou").toInt(), 1);
    EXPECT_TRUE(QFile::exists(r.journal));

    // A second run merges into the stock line, keeps its drinking window and
    // finds the supplier type again.
    Sql("UPDATE Solde SET MntOri = 2020.2025, Avant = 202512, QtéCnt = 10");
    Importe(kTitres + Ligne("Château Latour", "Pauillac", "Bordeaux", 0, 0, 12));
    EXPECT_EQ(SqlValeur("SELECT QtéCnt FROM Solde").toInt(), 22);
    EXPECT_DOUBLE_EQ(SqlValeur("SELECT MntOri FROM Solde").toDouble(), 2020.2025);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM TypFou").toInt(), 1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), 1);
}

TEST_F(ImportBaseTest, SparklingFlagFollowsTheRegionOrAppellationName)
{
    Importe(kTitres + Ligne("Alpha", "Reims", "Champagne") + Ligne("Beta", " CHAMPAGNE ", "Est") +
            Ligne("Gamma", "Champagne Brut", "Est"));
    EXPECT_EQ(SqlValeur("SELECT group_concat(trim(CruLib) || (Eff_Chk <> 0), ',') FROM (SELECT * FROM Cru ORDER BY "
                        "Cru_Id)")
                  .toString(),
              QStringLiteral("Alpha1,Beta1,Gamma0"));
}

TEST_F(ImportBaseTest, TheLowerOfTwoPackagingTwinsIsUpdated)
{
    Importe(kTitres + Ligne("Latour", "Pauillac", "Bordeaux", 0, 0, 1));
    Sql("INSERT INTO Solde (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, QtéCnd, QtéCnt, "
        "PrixUn, PrixUE, Avant, Apres, Empl, DevOri, MntOri, SolMaj) SELECT Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, "
        "Cru_Id, Mil_Id, Cnt_Id, 5, 0, 7, 1, 1, 0, 0, ' ', 'EUR', 0, 'x' FROM Solde");
    Importe(kTitres + Ligne("Latour", "Pauillac", "Bordeaux", 0, 0, 3));
    EXPECT_EQ(SqlValeur("SELECT group_concat(QtéCnt, ',') FROM (SELECT * FROM Solde ORDER BY Sol_Id)").toString(),
              QStringLiteral("4,7"));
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
    EXPECT_EQ(
        SqlValeur("SELECT (SELECT count(*) FROM Pays) || (SELECT count(*) FROM Terroir) || (SELECT count(*) "
                  "FROM App) || (SELECT count(*) FROM Fournisseur) || (SELECT count(*) FROM Classement)")
            .toString(),
        QStringLiteral("11222"));
    EXPECT_EQ(
        SqlValeur("SELECT count(*) FROM ClaVin WHERE Cla_Id NOT IN (SELECT Cla_Id FROM Classement)").toInt(),
        0);
    EXPECT_EQ(
        SqlValeur("SELECT count(DISTINCT Cla_Id) FROM ClaVin WHERE Cla_Id = (SELECT Cla_Id FROM Classement "
                  "WHERE ClaLib = 'PREMIER CRU')")
            .toInt(),
        1);
    EXPECT_EQ(
        SqlValeur(
            "SELECT group_concat(trim(CruLib) || ':' || trim(FouNom), ',') FROM (SELECT * FROM Entree E "
            "JOIN Cru C ON C.Cru_Id = E.Cru_Id JOIN Fournisseur F ON F.Fou_Id = E.Fou_Id ORDER BY "
            "MvE_Id)")
            .toString(),
        QStringLiteral("Margaux:Cave Neuve,Giscours:Cave Neuve"));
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
    Importe(kTitres + Ligne("Latour"), 2, 2);
    EXPECT_EQ(SqlValeur("SELECT Cli_Id FROM Solde").toInt(), 2);
    // 12.50 USD at rate 2 is 6.25 in the reference, 9.375 in the owner's francs.
    EXPECT_DOUBLE_EQ(SqlValeur("SELECT PrixUE FROM Solde").toDouble(), 6.25);
    EXPECT_DOUBLE_EQ(SqlValeur("SELECT PrixUn FROM Solde").toDouble(), 9.375);
    EXPECT_EQ(gClient.Cli_Id, 1);
    EXPECT_EQ(gCliId, 1);
    EXPECT_EQ(gDeviseCli.Dev_Id, 1);
    // The owner-bound families follow the current owner again.
    Rec_Solde s;
    Solde_MoveFirst(s);
    EXPECT_NE(gEtatSolde.Fin, 0);
}

TEST_F(ImportBaseTest, AFieldWithoutColumnIsAskedOnceForEveryLine)
{
    ParametresImport p;
    p.fichier = Csv(QStringLiteral("Latour;6\nMargaux;3\n"));
    p.titres = false;
    p.nbColonnes = 2;
    p.appariement.colonne[5] = 0;
    p.appariement.colonne[14] = 1;
    p.cliId = 1;
    p.devId = 1;
    QStringList demandes;
    DialoguesImport d;
    d.demande = [&demandes](const QString& libelle, QString& valeur) {
        demandes << libelle;
        valeur = QStringLiteral("Valeur");
        return true;
    };
    const ResultatImport r = ImporterFichier(p, d);
    EXPECT_EQ(demandes.size(), 6);  // country, region, supplier, colour, container, classification
    EXPECT_EQ(r.traites, 2);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 2);

    // Abandoning there starts nothing.
    d.demande = [](const QString&, QString&) { return false; };
    const ResultatImport r2 = ImporterFichier(p, d);
    EXPECT_FALSE(r2.lance);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 2);
}

// The correction window shows the line in hand; asked before the first line,
// it shows none and its Abandon cancels the import.
TEST_F(ImportBaseTest, CorrectionWindowWithOrWithoutALine)
{
    const QString couleur = Lire_Lang(QStringLiteral("Import0058lst"));
    struct Cas {
        QString ligne;
        const char* suite;
        const char* abandon;
    };
    for (const Cas& c : {Cas{QStringLiteral("France;Latour;;6"), "Import2090lab", "Import0322btn"},
                         Cas{QString(), "Import2168lab", "Import2170btn"}}) {
        gLigneImport = c.ligne;
        ui::ModalScript script;
        script.window(QStringLiteral("LibErr"), [&](QWidget* w) {
            auto* f = static_cast<LibErr*>(w);
            EXPECT_EQ(f->lblEnr->isVisibleTo(f), !c.ligne.isEmpty());
            EXPECT_EQ(f->lblEnr->text(), c.ligne);
            EXPECT_TRUE(f->Label1->text().contains(couleur));
            EXPECT_TRUE(f->Label1->text().endsWith(Lire_Lang(QString::fromLatin1(c.suite))));
            EXPECT_EQ(f->btnAbd->text(), Lire_Lang(QString::fromLatin1(c.abandon)));
            f->txtLib->setText(QStringLiteral("  Rouge "));
            f->btnEnr->click();
        });
        QString valeur;
        EXPECT_TRUE(LibErr::Demande(couleur, valeur));
        EXPECT_EQ(valeur, QStringLiteral("Rouge"));
        EXPECT_TRUE(script.done());
    }
    gLigneImport.clear();
}

TEST_F(ImportBaseTest, WindowPairsFieldsWithColumns)
{
    const QString chemin = Csv(kTitres + Ligne("Latour"));
    ImpExp f;
    f.Load();
    ASSERT_EQ(f.lstNom->count(), 17);
    EXPECT_TRUE(f.lstNom->item(0)->text().startsWith(QStringLiteral("01 ")));
    EXPECT_FALSE(f.btnAct->isEnabled());
    f.btnImport->click();
    f.txtCSV->setText(chemin);
    f.btnAct->click();
    ASSERT_EQ(f.lstData->count(), 13);
    EXPECT_EQ(f.lstData->item(4)->text(), QStringLiteral("vin"));

    f.lstNom->setCurrentRow(4);
    f.lstData->setCurrentRow(4);
    f.btnIn->click();
    ASSERT_EQ(f.lstRes->count(), 1);
    EXPECT_EQ(f.lstRes->item(0)->text(), QStringLiteral("05 ") + Lire_Lang(QStringLiteral("Import0064lst")) +
                                             QStringLiteral(" = vin"));
    EXPECT_EQ(f.appariement.colonne[5], 4);
    EXPECT_EQ(f.lstNom->count(), 16);
    f.lstRes->setCurrentRow(0);
    f.btnOut->click();
    EXPECT_EQ(f.lstNom->item(4)->text().left(2), QStringLiteral("05"));
    EXPECT_EQ(f.appariement.colonne[5], -1);

    // No column chosen: a message, no pairing.
    f.lstNom->setCurrentRow(0);
    f.lstData->setCurrentRow(-1);
    {
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2004mes")));
        f.btnIn->click();
    }
    EXPECT_EQ(f.lstRes->count(), 0);

    // A missing file: the message, the window stays.
    f.txtCSV->setText(folder->file(QStringLiteral("absent.csv")));
    {
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2002mes")));
        f.btnAct->click();
    }
    EXPECT_TRUE(f.estCharge());
    f.Unload();
}

}  // namespace
