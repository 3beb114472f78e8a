// The import: reading of delimited files, assignment of fields, storing of
// lines, and the import window.
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "DbSupport.h"
#include "TestSupport.h"
#include "app/Langue.h"
#include "app/Selection.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/Setting.h"
#include "db/TableSet.h"
#include "app/MVadu1.h"
#include "db/access/Art.h"
#include "db/access/ClaVin.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Fournisseur.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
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
        {"a;\"two\r\nlines\";c", {"a", "two lines", "c"}},
        // A semicolon between quotes does not choose the separator.
        {"\"a;b\",c", {"a;b", "c"}},
        {"\"a,b\"\tc", {"a,b", "c"}},
    };
    for (const Cas& c : cas) {
        const auto v = Lit(QByteArray(c.ligne));
        ASSERT_EQ(v.size(), 1u) << c.ligne;
        EXPECT_EQ(v[0].champs, c.champs) << c.ligne;
    }
}

// The text in Windows-1252 (the characters of the tests only).
QByteArray Cp1252(const QString& texte)
{
    QByteArray b;
    for (QChar c : texte) {
        if (c == QChar(0x20AC))
            b += '\x80';
        else if (c == QChar(0x0153))
            b += '\x9C';
        else if (c == QChar(0x0152))
            b += '\x8C';
        else
            b += char(c.unicode() & 0xFF);
    }
    return b;
}

TEST(LecteurCsvTest, EncodingsAndLineEndsGiveTheSameRecords)
{
    const QString texte = QStringLiteral("Côte;Rosé\n\nÉchézeaux;Œuf à 5 €\nLa Tâche;x\n");
    const QStringList attendu{"Côte", "Rosé"};
    const QByteArray utf8 = texte.toUtf8();
    const QByteArray cp1252 = Cp1252(texte);
    for (const QByteArray& octets : {utf8, QByteArray("\xEF\xBB\xBF") + utf8, cp1252}) {
        for (const char* fin : {"\r\n", "\n", "\r"}) {
            QByteArray b = octets;
            b.replace("\n", fin);
            const auto v = Lit(b);
            ASSERT_EQ(v.size(), 3u) << fin;
            EXPECT_EQ(v[0].champs, attendu);
            EXPECT_EQ(v[1].champs, (QStringList{"Échézeaux", "Œuf à 5 €"}));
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
    EXPECT_EQ(v[0].defaut, EnregistrementCsv::Aucun);
    EXPECT_EQ(v[1].defaut, EnregistrementCsv::GuillemetOuvert);
    EXPECT_EQ(v[1].ligne, 2);
    EXPECT_EQ(v[1].brut, QByteArray("\"c;d\n"));
    EXPECT_EQ(v[2].champs, (QStringList{"e", "f"}));
    EXPECT_EQ(v[2].ligne, 3);
}

// A quote left open does not swallow the rest of the file as one field.
TEST(LecteurCsvTest, AnUnclosedQuoteSwallowsNoMoreThanItsRecord)
{
    QByteArray bonnes;
    for (int i = 0; i < 5000; ++i)
        bonnes += "France;Bordeaux;Pauillac;Cave;Vin " + QByteArray::number(i) +
                  ";Rouge;Bouteille;2015;Cru;9;0;1;1\n";
    EXPECT_EQ(Lit(bonnes).size(), 5000u);
    const auto avec = Lit("a;\"b;c\n" + bonnes);
    ASSERT_EQ(avec.size(), 5001u);
    // The open quote is cut at the record's bound; every later line is read once, as itself.
    EXPECT_EQ(avec.front().defaut, EnregistrementCsv::GuillemetOuvert);
    EXPECT_LE(avec.front().brut.size(), LecteurCsv::kMaxOctets);
    EXPECT_EQ(avec.back().champs.value(4), QStringLiteral("Vin 4999"));
}

// Each record keeps its bytes as read with its own line end; the log's notes
// are skipped; a quoted field over several lines counts them.
TEST(LecteurCsvTest, RecordsKeepTheirBytesAndLineEnds)
{
    const QByteArray octets = "#-- note\r\na;\"b\r\nc\";\xE9\r\n\r\nd;e\rf;g";
    LecteurCsv l(octets);
    std::vector<EnregistrementCsv> v;
    EnregistrementCsv e;
    while (l.suivant(e))
        v.push_back(e);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FALSE(l.utf8());
    EXPECT_EQ(l.finDeLigne(), QByteArray("\r\n"));
    EXPECT_EQ(v[0].brut, QByteArray("a;\"b\r\nc\";\xE9\r\n"));
    EXPECT_EQ(v[0].champs, (QStringList{"a", "b c", QStringLiteral("é")}));
    EXPECT_EQ(v[0].ligne, 2);
    EXPECT_EQ(v[1].brut, QByteArray("d;e\r"));
    EXPECT_EQ(v[1].ligne, 5);
    EXPECT_EQ(v[2].brut, QByteArray("f;g"));
    EXPECT_EQ(v[2].ligne, 6);
    EXPECT_EQ(l.texte(v[0].brut), QStringLiteral("a;\"b\r\nc\";é"));
    EXPECT_EQ(l.octets(QStringLiteral("é€")), QByteArray("\xE9\x80"));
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
    // Names are cut at a character's end, never inside a surrogate pair.
    const QString verre = QString::fromUtf8("\xF0\x9F\x8D\xB7");
    AffecteValeur(1, QString(31, u'a') + verre);
    EXPECT_EQ(gPays.PayLib.trimmed(), QString(31, u'a'));
    AffecteValeur(1, QString(30, u'a') + verre);
    EXPECT_EQ(gPays.PayLib.trimmed(), QString(30, u'a') + verre);
    AffecteValeur(4, QStringLiteral("domaine DE LA ROMANEE"));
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
    gDeviseCli.Taux = 1.5;
    gDeviseCli.Decim = true;
    AffecteValeur(11, QStringLiteral("12,50"));
    EXPECT_DOUBLE_EQ(gEntree.MntOri, 12.5);
    EXPECT_DOUBLE_EQ(gEntree.PrixUE, 6.25);
    EXPECT_DOUBLE_EQ(gEntree.PrixUn, 9.38);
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
    EXPECT_EQ(gEntree.DevOri.trimmed(), QStringLiteral("EUR"));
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

    QString Csv(const QString& contenu) { return CsvOctets(contenu.toUtf8()); }
    QString CsvOctets(const QByteArray& octets)
    {
        const QString chemin = folder->file(QStringLiteral("vins.csv"));
        QFile f(chemin);
        f.open(QIODevice::WriteOnly);
        f.write(octets);
        return chemin;
    }
    // Columns: country, region, appellation, supplier, wine, colour, container,
    // vintage, classification, price, out, stock, in.
    static ParametresImport Parametres(const QString& fichier, bool titres = true)
    {
        ParametresImport p;
        p.fichier = fichier;
        p.titres = titres;
        p.nbColonnes = 13;
        const int champs[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 14, 15};
        for (int i = 0; i < 13; ++i)
            p.appariement.colonne[champs[i]] = i;
        p.cliId = 1;
        p.devId = 1;
        return p;
    }
    // The import window on a file, its columns paired as Parametres pairs them.
    static void Ouvre(ImpExp& f, const QString& fichier)
    {
        f.Load();
        f.btnImport->click();
        f.txtCSV->setText(fichier);
        f.btnAct->click();
        f.appariement = Parametres(fichier).appariement;
    }
    // Chooses the entry of an owner's or currency's choice starting so.
    static void Choisit(QWidget* w, const char* debut)
    {
        auto* c = static_cast<ChoixImport*>(w);
        c->cbb->setCurrentIndex(c->cbb->findText(QString::fromUtf8(debut), Qt::MatchStartsWith));
        c->btnVal->click();
    }
    // The log's first note: its title and the file's name.
    static QString Titre()
    {
        return Lire_Lang(QStringLiteral("Import2332mes"),
                         {{"|1", Lire_Lang(QStringLiteral("Import2016tit"))}, {"|2", "vins.csv"}});
    }
    static QString Journal(const ResultatImport& r)
    {
        QFile f(r.journal);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Columns: country, region, appellation, supplier, wine, colour, container,
    // vintage, classification, price, out, stock, in.
    ResultatImport Importe(const QString& lignes, int cli = 1, int dev = 1, bool titres = true)
    {
        ParametresImport p = Parametres(Csv(lignes), titres);
        p.cliId = cli;
        p.devId = dev;
        return ImporterFichier(p);
    }
    static QString Ligne(const char* vin, const char* app = "Pauillac", const char* region = "Bordeaux",
                         int entree = 6, int sortie = 2, long long stock = 4, const char* prix = "12,50")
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
    EXPECT_EQ(
        SqlValeur(
            "SELECT QtéCnt || '|' || PrixUn || '|' || MntOri || '|' || Avant || '|' || Apres FROM Solde")
            .toString(),
        QStringLiteral("4|12.5|0.0|0|0"));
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
    // 12.50 USD at rate 2 is 6.25 in the reference, 9.375 in the owner's francs, stored 9.38.
    EXPECT_DOUBLE_EQ(SqlValeur("SELECT PrixUE FROM Solde").toDouble(), 6.25);
    EXPECT_DOUBLE_EQ(SqlValeur("SELECT PrixUn FROM Solde").toDouble(), 9.38);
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
    for (int n = 1; n <= 17; ++n)
        EXPECT_EQ(f.lstNom->item(n - 1)->text(), QStringLiteral("%1 ").arg(n, 2, 10, QChar(u'0')) +
                                                     Lire_Lang(QString::fromLatin1(kLibellesImport[n])));
    EXPECT_TRUE(f.chkTitres->isChecked());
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

    // A new sample clears every pairing; unticked, the first line is the sample.
    for (int n : {1, 5, 17}) {
        f.lstNom->setCurrentRow(f.lstNom->count() - 1);
        f.lstData->setCurrentRow(n % 13);
        f.btnIn->click();
    }
    ASSERT_EQ(f.lstRes->count(), 3);
    f.chkTitres->setChecked(false);
    EXPECT_TRUE(f.btnAct->isEnabled());
    f.btnAct->click();
    EXPECT_EQ(f.lstRes->count(), 0);
    EXPECT_EQ(f.lstNom->count(), 17);
    for (int n = 1; n <= 17; ++n)
        EXPECT_EQ(f.appariement.colonne[n], -1);
    f.chkTitres->setChecked(true);

    // F1 shows the import's help page.
    int aide = 0;
    FormBase::AfficheAide = [&aide](int id) { aide = id; };
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &f1);
    FormBase::AfficheAide = nullptr;
    EXPECT_EQ(aide, 1002);

    // No column chosen: a message, no pairing.
    f.lstNom->setCurrentRow(0);
    f.lstData->setCurrentRow(-1);
    {
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2004mes")));
        f.btnIn->click();
    }
    EXPECT_EQ(f.lstRes->count(), 0);

    // No file or a missing one: the message, the window stays.
    for (const QString& nom : {QString(), folder->file(QStringLiteral("absent.csv"))}) {
        f.txtCSV->setText(nom);
        f.btnAct->setEnabled(true);
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2002mes")));
        f.btnAct->click();
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(f.estCharge());
        EXPECT_EQ(f.lstData->count(), 0);
    }
    f.Unload();
    // The window reopens where it was left.
    ImpExp g;
    EXPECT_EQ(testsupport::ChargeALaPlaceGardee(g, "Export"), QPoint(10, 20));
    g.Unload();
}

// The same file in each encoding and with each line end stores the same rows:
// a badly decoded name would make a second country, wine or colour.
TEST_F(ImportBaseTest, EveryEncodingAndLineEndStoresTheSameRows)
{
    const QString texte = QStringLiteral(
        "France;Rhône;Côtes du Rhône;Cave Œnologique;Château Cœur;\"Rosé, sec\";Bouteille;2019;Sélection;"
        "12,50;0;3;3\n\n");
    int n = 0;
    for (const QByteArray& octets :
         {texte.toUtf8(), QByteArray("\xEF\xBB\xBF") + texte.toUtf8(), Cp1252(texte)}) {
        for (const char* fin : {"\r\n", "\n", "\r"}) {
            QByteArray b = octets;
            b.replace("\n", fin);
            ParametresImport p = Parametres(CsvOctets(b), false);
            const ResultatImport r = ImporterFichier(p);
            ASSERT_TRUE(r.lance) << r.erreur.toStdString();
            EXPECT_EQ(r.traites, 1) << fin;
            EXPECT_EQ(r.lignes, 2) << fin;
            ++n;
        }
    }
    EXPECT_EQ(
        SqlValeur("SELECT group_concat(trim(PayLib) || '/' || trim(TerLib) || '/' || trim(AppLib) || '/' || "
                  "trim(CruLib) || '/' || trim(CatLib) || '/' || trim(FouNom) || '/' || trim(ClaLib), '|') "
                  "FROM Pays, Terroir, App, Cru, Categ, Fournisseur, Classement")
            .toString(),
        QStringLiteral("France/Rhône/Côtes du Rhône/Cœur/Rosé, sec/Cave Œnologique/Sélection"));
    EXPECT_EQ(SqlValeur("SELECT sum(QtéCnt) FROM Solde").toInt(), 3 * n);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), n);
}

// Ticked, the first line names the columns and is not imported; unticked, it
// is imported like any other line, and refused for its titles where numbers
// are expected.
TEST_F(ImportBaseTest, TheTitleLineIsImportedOnlyWhenNotMarkedAsTitles)
{
    for (const bool titres : {true, false}) {
        Sql("DELETE FROM Solde");
        ui::ModalScript script;
        if (!titres)
            script.message(ui::vbOK,
                           Lire_Lang(QStringLiteral("Import2316mes"),
                                     {{"|1", Lire_Lang(QStringLiteral("Import0070lst"))}, {"|2", "mil"}}) +
                               QStringLiteral("\r\n") + Lire_Lang(QStringLiteral("Import2024mes")) +
                               QStringLiteral(" 1"));
        const ResultatImport r = Importe(kTitres + Ligne("Latour"), 1, 1, titres);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(r.traites, 1);
        EXPECT_EQ(r.rejets, titres ? 0 : 1);
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 1);
    }
}

// Each rejected record is logged as read after a note naming its line and
// why, once, in the log beside the file; a quote left open rejects its record
// and reading goes on at the next line.
TEST_F(ImportBaseTest, RejectedRecordsAreLoggedAsReadWithTheirLine)
{
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2018mes")), [](const ui::ModalCall& m) {
        EXPECT_TRUE(m.text.contains(Lire_Lang(QStringLiteral("Import2024mes")) + QStringLiteral(" 4")));
        EXPECT_TRUE(m.text.contains(QStringLiteral("\"a,b\";x")));
    });
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2162mes")));
    const QString trop = QStringLiteral("\"a,b\";x;;;;;;;;;;;;\n");  // 14 fields
    const QString ouvert = QStringLiteral("France;\"Loire;x\n");
    const ResultatImport r = Importe(kTitres + Ligne("Latour") + QStringLiteral("\n") + trop + ouvert);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(r.rejets, 2);
    EXPECT_EQ(r.traites, 1);
    EXPECT_EQ(r.lignes, 5);
    EXPECT_EQ(QFileInfo(r.journal).absolutePath(),
              QFileInfo(folder->file(QStringLiteral("vins.csv"))).absolutePath());
    auto note = [](const QString& t) { return QStringLiteral("#-- ") + t + u'\n'; };
    const QString attendu =
        note(Titre()) + kTitres +
        note(Lire_Lang(QStringLiteral("Import2158mes"),
                       {{"|1", "4"}, {"|2", Lire_Lang(QStringLiteral("Import2018mes"))}})) +
        trop +
        note(Lire_Lang(QStringLiteral("Import2158mes"),
                       {{"|1", "5"}, {"|2", Lire_Lang(QStringLiteral("Import2162mes"))}})) +
        ouvert;
    EXPECT_EQ(Journal(r), attendu);
}

// When the folder of the file cannot take the log, it goes to the work folder.
TEST_F(ImportBaseTest, TheLogGoesToTheWorkFolderWhenTheFileFolderRefusesIt)
{
    QDir(folder->path()).mkdir(Lire_Lang(QStringLiteral("Import2014fic")));  // a folder of its name
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2018mes")));
    const ResultatImport r = Importe(kTitres + Ligne("Latour") + QStringLiteral("a;b\n"));
    EXPECT_TRUE(script.done());
    ASSERT_TRUE(r.lance) << r.erreur.toStdString();
    EXPECT_EQ(QFileInfo(r.journal).absolutePath(), QFileInfo(TempPath()).absolutePath());
    EXPECT_TRUE(Journal(r).startsWith(QStringLiteral("#-- ") + Lire_Lang(QStringLiteral("Import2016tit"))));
    QFile::remove(r.journal);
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
    EXPECT_EQ(SqlValeur("SELECT group_concat(trim(CruLib), ',') FROM (SELECT * FROM Cru ORDER BY Cru_Id)")
                  .toString(),
              QStringLiteral("Alpha,Delta"));
    EXPECT_EQ(SqlValeur("SELECT group_concat(trim(PayLib), ',') FROM Pays").toString(),
              QStringLiteral("France"));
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
    EXPECT_EQ(
        SqlValeur("SELECT group_concat(trim(CruLib) || ':' || trim(CruLAb) || ':' || trim(TitLib), ',') "
                  "FROM (SELECT * FROM Cru C JOIN Titre T ON T.Tit_Id = C.Tit_Id ORDER BY Cru_Id)")
            .toString(),
        QStringLiteral("Richebourg:Richebou:Château,Lump:Lump:."));
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Titre WHERE trim(TitLib) = ''").toInt(), 0);
    EXPECT_EQ(SqlValeur("SELECT group_concat(trim(ClaLib), ',') FROM ClaVin V JOIN Classement C ON "
                        "C.Cla_Id = V.Cla_Id")
                  .toString(),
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
    EXPECT_EQ(
        SqlValeur("SELECT group_concat(trim(CruLib) || '/' || trim(CatLib) || '/' || S.QtéCnt) FROM Solde S "
                  "JOIN Categ C ON C.Cat_Id = S.Cat_Id JOIN Cru ON Cru.Cru_Id = S.Cru_Id "
                  "WHERE trim(CatLib) = 'Orange'")
            .toString(),
        QStringLiteral("Latour/Orange/4"));
}

// A line abandoned at its first question is asked nothing more, logged and
// counted once; closing the correction window abandons the line.
TEST_F(ImportBaseTest, AnAbandonedLineIsAskedOnceAndLoggedOnce)
{
    ParametresImport p = Parametres(
        Csv(QStringLiteral(";Bordeaux;Pauillac;Cave;Latour;;Bouteille;2015;Cru;9;0;4;4\n"
                           "France;Bordeaux;Pauillac;Cave;Margaux;Rouge;Bouteille;2015;Cru;9;0;4;4\n")),
        false);
    QStringList demandes;
    DialoguesImport d;
    d.demande = [&demandes](const QString& libelle, QString&) {
        demandes << libelle;
        return false;
    };
    const ResultatImport r = ImporterFichier(p, d);
    EXPECT_EQ(demandes, QStringList{Lire_Lang(QStringLiteral("Import1992lst"))});
    EXPECT_EQ(r.rejets, 1);
    EXPECT_EQ(r.traites, 1);
    EXPECT_EQ(Journal(r).count(QStringLiteral("Latour")), 1);
    EXPECT_EQ(SqlValeur("SELECT group_concat(trim(CruLib), ',') FROM Cru").toString(),
              QStringLiteral("Margaux"));

    // The window's close box is an abandon.
    gLigneImport = QStringLiteral(";Bordeaux");
    ui::ModalScript script;
    script.window(QStringLiteral("LibErr"), [](QWidget* w) {
        static_cast<LibErr*>(w)->txtLib->setText(QStringLiteral("France"));
        w->close();
    });
    QString valeur;
    EXPECT_FALSE(LibErr::Demande(Lire_Lang(QStringLiteral("Import1992lst")), valeur));
    EXPECT_TRUE(script.done());
    gLigneImport.clear();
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
    EXPECT_EQ(SqlValeur("SELECT group_concat(trim(CruLib), ',') FROM Cru").toString(),
              QStringLiteral("Margaux"));
    EXPECT_TRUE(Journal(r).contains(Lire_Lang(
        QStringLiteral("Import2342mes"),
        {{QStringLiteral("|1"), Lire_Lang(QStringLiteral("Import0074lst"))}, {QStringLiteral("|2"), QStringLiteral("3000000000")}})));
}

// Prices as spreadsheets and other programs write them go in whole: with their
// currency, thousands marks, more decimals (rounded once). A currency that is
// not the run's is noted in the log for its line, the amount taken as written.
TEST_F(ImportBaseTest, PricesWithTheirCurrencyAndMarksAreStoredAsWritten)
{
    auto ligne = [](const char* vin, const char* prix) {
        return QStringLiteral("France;Bordeaux;Pauillac;Cave;Vin %1;Rouge;Bouteille;2015;Cru;%2;0;1;1\n")
            .arg(QString::fromUtf8(vin), QString::fromUtf8(prix));
    };
    // The first decimal comma makes the file's later "1.000" a thousand.
    const struct {
        const char *vin, *prix;
        double stocke;
        const char* devise;  // noted as not the run's
    } cas[] = {{"A", "34,00 €", 34, nullptr},       {"B", "45,90 €", 45.9, nullptr},
               {"C", "€ 19", 19, nullptr},          {"D", "45,90 EUR", 45.9, nullptr},
               {"E", "$12.50", 12.5, "$"},          {"F", "1.234,50", 1234.5, nullptr},
               {"G", "1,234.50", 1234.5, nullptr},  {"H", "1 234,5", 1234.5, nullptr},
               {"I", "12.3456", 12.35, nullptr},    {"J", "CHF 1'234.50", 1234.5, "CHF"},
               {"K", "1.000", 1000, nullptr},       {"L", "", 0, nullptr}};
    QString contenu = kTitres;
    for (const auto& c : cas)
        contenu += ligne(c.vin, c.prix);
    const ResultatImport r = Importe(contenu);
    EXPECT_EQ(r.rejets, 0);
    const QString log = Journal(r);
    int n = 2;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.prix);
        EXPECT_DOUBLE_EQ(SqlValeur("SELECT e.PrixUn FROM Entree e JOIN Cru c ON c.Cru_Id = e.Cru_Id "
                                   "WHERE c.CruLib = ?",
                                   {QStringLiteral("Vin ") + QString::fromLatin1(c.vin)})
                             .toDouble(),
                         c.stocke);
        const QString note = QStringLiteral("#-- ") +
                             Lire_Lang(QStringLiteral("Import2158mes"),
                                       {{"|1", QString::number(n++)},
                                        {"|2", Lire_Lang(QStringLiteral("Import2346mes"),
                                                         {{"|1", Lire_Lang(QStringLiteral("Import0076lst"))},
                                                          {"|2", QString::fromUtf8(c.prix)},
                                                          {"|3", QString::fromUtf8(c.devise)},
                                                          {"|4", QStringLiteral("EUR")}})}});
        EXPECT_EQ(log.contains(note), c.devise != nullptr) << log.toStdString();
    }
}

// The run from the window: with two owners the owner's choice, then the
// currency's, which refuses a rate of zero; the closing message names the log.
// Closing either choice starts nothing; while the run goes on the window
// does not close.
TEST_F(ImportBaseTest, WindowRunsTheImportThroughTheOwnerAndCurrencyChoices)
{
    Sql("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, Dev_Id, DevMaj) VALUES "
        "('Nulle','ZZZ',0,-1,'0',4,'x')");
    const QString chemin = Csv(kTitres + Ligne("Latour") + QStringLiteral("a;b\n"));
    ImpExp f;
    Ouvre(f, chemin);

    // Closing the owner's choice (Escape) or the currency's starts nothing.
    for (const char* ferme : {"ChoixCli", "ChoixDev"}) {
        ui::ModalScript script;
        script.window(QStringLiteral("ChoixCli"), [&](QWidget* w) {
            if (QLatin1String(ferme) == QLatin1String("ChoixCli")) {
                QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &echap);
            } else {
                Choisit(w, "Eva");
            }
        });
        if (QLatin1String(ferme) == QLatin1String("ChoixDev"))
            script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { w->close(); });
        f.btnValider->click();
        EXPECT_TRUE(script.done()) << ferme;
        EXPECT_TRUE(f.btnValider->isEnabled());
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 0);
        EXPECT_FALSE(QFile::exists(folder->file(Lire_Lang(QStringLiteral("Import2014fic")))));
    }

    ui::ModalScript script;
    script.window(QStringLiteral("ChoixCli"), [&](QWidget* w) { Choisit(w, "Eva"); });
    script.window(QStringLiteral("ChoixDev"), [&](QWidget* w) {
        // A rate of zero is refused, the window stays for another choice.
        ui::ModalScript refus;
        refus.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2152mes")));
        Choisit(w, "ZZZ");
        EXPECT_TRUE(refus.done());
        EXPECT_TRUE(static_cast<ChoixImport*>(w)->estCharge());
        Choisit(w, "USD");
    });
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2018mes")), [&f](const ui::ModalCall&) {
        EXPECT_FALSE(f.Unload());  // not while the run goes on
        EXPECT_FALSE(f.btnFermer->isEnabled());
    });
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")), [this](const ui::ModalCall& m) {
        EXPECT_TRUE(m.text.contains(Lire_Lang(QStringLiteral("Import2032mes")) + QStringLiteral(" 1")));
        EXPECT_TRUE(m.text.contains(folder->file(Lire_Lang(QStringLiteral("Import2014fic")))));
    });
    f.btnValider->click();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(f.estCharge());
    EXPECT_FALSE(f.btnValider->isEnabled());
    EXPECT_TRUE(f.btnFermer->isEnabled());
    EXPECT_EQ(f.lblNbL->text().trimmed(), QStringLiteral("3"));
    EXPECT_EQ(f.lblNbT->text().trimmed(), QStringLiteral("1"));
    EXPECT_EQ(SqlValeur("SELECT Cli_Id || '|' || PrixUE FROM Solde").toString(), QStringLiteral("2|6.25"));

    // A file gone since its sample was read: the message, the window stays.
    QFile::remove(chemin);
    f.btnImport->click();
    {
        ui::ModalScript absent;
        absent.window(QStringLiteral("ChoixCli"), [&](QWidget* w) { Choisit(w, "Jean"); });
        absent.window(QStringLiteral("ChoixDev"), [&](QWidget* w) { Choisit(w, "EUR"); });
        absent.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2002mes")));
        f.btnValider->click();
        EXPECT_TRUE(absent.done());
    }
    EXPECT_TRUE(f.estCharge());
    EXPECT_TRUE(f.btnValider->isEnabled());
    f.Unload();
}

// The file dialog says which way the file goes; the owner's and currency's
// choices are titled in words.
TEST_F(ImportBaseTest, DialogsAndChoicesAreTitledInWords)
{
    Titre_Appli();
    ImpExp f;
    f.Load();
    struct Cas {
        QPushButton* sens;
        const char* cle;
    } cas[] = {{f.btnImport, "Import2006tit"}, {f.btnExport, "Import2118tit"}};
    for (const Cas& c : cas) {
        c.sens->click();
        ui::ModalScript script;
        if (c.sens == f.btnImport)
            script.openFile(QString());
        else
            script.saveFile(QString());
        f.btnCSVXML->click();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, TitreDialogue(Lire_Lang(QString::fromLatin1(c.cle))));
    }
    f.Unload();
    for (const auto genre : {ChoixImport::Proprietaire, ChoixImport::Monnaie}) {
        ChoixImport choix(genre);
        choix.Load();
        EXPECT_EQ(choix.windowTitle(), TitreDialogue(Lire_Lang(genre == ChoixImport::Proprietaire
                                                                   ? QStringLiteral("Import2098tit")
                                                                   : QStringLiteral("Import2092tit"))));
        choix.Unload();
    }
}

// A second run asks its questions for every line as the first did: without
// the line in hand of the run before, its Abandon cancelling the import.
TEST_F(ImportBaseTest, EveryRunAsksItsUpFrontQuestionsWithoutALine)
{
    ParametresImport p = Parametres(Csv(kTitres + Ligne("Latour")));
    p.appariement.colonne[6] = -1;  // the colour, asked once for every line
    for (int run = 1; run <= 2; ++run) {
        ui::ModalScript script;
        script.window(QStringLiteral("LibErr"), [](QWidget* w) {
            auto* f = static_cast<LibErr*>(w);
            EXPECT_FALSE(f->lblEnr->isVisibleTo(f));
            EXPECT_EQ(f->btnAbd->text(), Lire_Lang(QStringLiteral("Import2170btn")));
            f->txtLib->setText(QStringLiteral("Rouge"));
            f->btnEnr->click();
        });
        const ResultatImport r = ImporterFichier(p);
        EXPECT_TRUE(script.done()) << run;
        EXPECT_EQ(r.traites, 1) << run;
    }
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
        return Lire_Lang(QString::fromLatin1(cle),
                         {{QStringLiteral("|1"), Lire_Lang(QString::fromLatin1(champ))},
                          {QStringLiteral("|2"), QString::fromUtf8(valeur)}});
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
    EXPECT_EQ(
        SqlValeur(
            "SELECT group_concat(trim(CruLib) || ':' || trim(MilLib) || ':' || QtéCnt, ',') FROM Solde S "
            "JOIN Cru C ON C.Cru_Id = S.Cru_Id JOIN Mill M ON M.Mil_Id = S.Mil_Id")
            .toString(),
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

// At a refused line the user may go on being told, have the next ones refused
// without a word, or stop the run there. A stopped run resumes at its line,
// offered by the window, and every line is stored once.
TEST_F(ImportBaseTest, ARefusedLineOffersToRefuseTheNextSilentlyOrToStop)
{
    const QString faux = QStringLiteral("a;b\n");
    // Lines: 1 titles, 2 Alpha, 3 wrong, 4 Beta, 5 and 6 wrong, 7 Gamma.
    const QString contenu = kTitres + Ligne("Alpha") + faux + Ligne("Beta") + faux + faux + Ligne("Gamma");
    const QString offre = Lire_Lang(QStringLiteral("Import2300mes"));
    {
        ui::ModalScript script;
        script.message(ui::vbNo, offre);
        const ResultatImport r = Importe(contenu);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(r.rejets, 3);
        EXPECT_EQ(r.reprise, 0);
        EXPECT_EQ(Journal(r).count(QStringLiteral("#-- ")), 4);
    }
    const ParametresImport p = Parametres(Csv(contenu));
    {
        ui::ModalScript script;
        script.message(ui::vbYes, Lire_Lang(QStringLiteral("Import2024mes")) + QStringLiteral(" 3"));
        script.message(ui::vbCancel, Lire_Lang(QStringLiteral("Import2024mes")) + QStringLiteral(" 5"));
        const ResultatImport r = ImporterFichier(p);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(r.reprise, 5);
        EXPECT_EQ(r.stockees, 2);
        EXPECT_EQ(r.rejets, 1);
        // Titles note, the refused line, where the run stopped.
        EXPECT_EQ(Journal(r).count(QStringLiteral("#-- ")), 3);
        EXPECT_TRUE(Journal(r).contains(Lire_Lang(QStringLiteral("Import2392mes"), {{"|1", "5"}})));
        int stockees = 0;
        EXPECT_EQ(RepriseImport(p.fichier, &stockees), 5);
        EXPECT_EQ(stockees, 2);
    }
    // The window offers to resume there.
    ImpExp f;
    Ouvre(f, p.fichier);
    {
        ui::ModalScript script;
        script.message(ui::vbYes, Lire_Lang(QStringLiteral("Import2320mes"), {{"|1", "5"}, {"|2", "2"}}));
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
        script.message(ui::vbNo, Lire_Lang(QStringLiteral("Import2024mes")) + QStringLiteral(" 5"));
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")), [](const ui::ModalCall& m) {
            EXPECT_TRUE(m.text.contains(Lire_Lang(QStringLiteral("Import2032mes")) + QStringLiteral(" 2")));
        });
        f.btnValider->click();
        EXPECT_TRUE(script.done());
    }
    f.Unload();
    EXPECT_EQ(RepriseImport(p.fichier), 0);
    // Each wine twice: once by the first run, once by the stopped run and its resumption.
    EXPECT_EQ(
        SqlValeur("SELECT group_concat(trim(CruLib) || ':' || QtéCnt, ',') FROM (SELECT * FROM Solde S JOIN "
                  "Cru C ON C.Cru_Id = S.Cru_Id ORDER BY CruLib)")
            .toString(),
        QStringLiteral("Alpha:8,Beta:8,Gamma:8"));
}

// The log holds the file's title line and the refused lines as read, in the
// file's encoding and line ends; its notes are skipped: corrected, it imports.
TEST_F(ImportBaseTest, TheRejectLogImportsAgainOnceCorrected)
{
    const QString bon =
        QStringLiteral("France;Rhône;Côtes du Rhône;Cave;Côte Rôtie;Rouge;Bouteille;2019;Cru;9;0;1;1\n");
    const QString faux = QStringLiteral("France;Rhône;Côte Rôtie;;\n");
    const struct {
        const char* nom;
        std::function<QByteArray(const QString&)> code;
        QByteArray bom;
        const char* fin;
    } cas[] = {
        {"windows-1252, CR", Cp1252, {}, "\r"},
        {"UTF-8 with its mark, CRLF", [](const QString& t) { return t.toUtf8(); }, "\xEF\xBB\xBF", "\r\n"},
        {"UTF-8, LF", [](const QString& t) { return t.toUtf8(); }, {}, "\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Sql(QStringLiteral("DELETE FROM Solde"));
        auto octets = [&](const QString& t) {
            QByteArray b = c.code(t);
            b.replace("\n", c.fin);
            return b;
        };
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2018mes")));
        const ResultatImport r = ImporterFichier(Parametres(CsvOctets(c.bom + octets(kTitres + bon + faux))));
        EXPECT_TRUE(script.done());
        QFile log(r.journal);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray lu = log.readAll();
        const QString note = QStringLiteral("#-- ");
        EXPECT_EQ(
            lu, c.bom + octets(note + Titre() + u'\n' + kTitres + note +
                               Lire_Lang(QStringLiteral("Import2158mes"),
                                         {{"|1", "3"}, {"|2", Lire_Lang(QStringLiteral("Import2018mes"))}}) +
                               u'\n' + faux));
        // Corrected, the log is a file to import.
        QByteArray corrige = lu;
        corrige.replace(octets(faux), octets(bon).replace("Rouge", "Blanc"));
        const ResultatImport r2 = ImporterFichier(Parametres(CsvOctets(corrige)));
        EXPECT_EQ(r2.rejets, 0);
        EXPECT_EQ(r2.traites, 1);
        EXPECT_EQ(
            SqlValeur(
                "SELECT count(*) FROM Solde S JOIN Categ C ON C.Cat_Id = S.Cat_Id JOIN Cru V ON V.Cru_Id "
                "= S.Cru_Id WHERE trim(CatLib) = 'Blanc' AND trim(CruLib) = 'Côte Rôtie'")
                .toInt(),
            1);
    }
}

// On a full disk the import stops, says how far it went with the cellar's
// name, logs the lines refused before; run again, it resumes where it stopped
// and every line is stored once.
TEST_F(ImportBaseTest, AFullDiskStopsTheImportWhichResumesWhereItStopped)
{
    testsupport::DisquePlein disque(folder->file(QStringLiteral("plein")), -1, "16m");
    if (!disque.monte())
        GTEST_SKIP() << "no small file system can be mounted here";
    DB_Close();
    const QString cave = folder->file(QStringLiteral("plein/cave.mdb"));
    ASSERT_TRUE(QFile::copy(fichier, cave));
    fichier = gFicPath = gFicOuvert = cave;
    Setting_Open();
    // Lines 2 to 6 stored and committed (the refusal's message commits), then
    // more lines than the disk holds.
    constexpr int kVins = 3000;
    QString contenu = kTitres;
    for (int i = 0; i < kVins; ++i) {
        if (i == 5)
            contenu += QStringLiteral("a;b\n");
        contenu += Ligne(qPrintable(QStringLiteral("Vin %1").arg(i)));
    }
    const QString csv = Csv(contenu);
    disque.remplit(400 * 1024);

    ImpExp f;
    Ouvre(f, csv);
    auto choix = [](ui::ModalScript& script) {
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
    };
    {
        ui::ModalScript script;
        choix(script);
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2018mes")));
        script.message(ui::vbOK, QString(), [&](const ui::ModalCall& m) {
            EXPECT_TRUE(m.text.startsWith(
                Lire_Lang(QStringLiteral("Import2330mes"), {{"|1", "5"}, {"|2", "8"}, {"|3", cave}})))
                << m.text.toStdString();
            EXPECT_TRUE(m.text.contains(Lire_Lang(QStringLiteral("Import2032mes")) + QStringLiteral(" 1")));
        });
        f.btnValider->click();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 5);
    EXPECT_EQ(disque.restes().filter(QStringLiteral("cave")),
              (QStringList{QStringLiteral(".cave.mdb.lock"), QStringLiteral("cave.mdb")}));
    QFile log(QFileInfo(csv).absolutePath() + u'/' + Lire_Lang(QStringLiteral("Import2014fic")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString journal = QString::fromUtf8(log.readAll());
    EXPECT_EQ(journal.count(QStringLiteral("#-- ")), 3);
    EXPECT_TRUE(journal.contains(Lire_Lang(QStringLiteral("Import2392mes"), {{"|1", "8"}})));

    // Room again: the window offers to resume at line 8.
    disque.remplit(-1);
    f.btnImport->click();
    {
        ui::ModalScript script;
        script.message(ui::vbYes, Lire_Lang(QStringLiteral("Import2320mes"), {{"|1", "8"}, {"|2", "5"}}));
        choix(script);
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")));
        f.btnValider->click();
        EXPECT_TRUE(script.done());
    }
    f.Unload();
    DB_Close();
    EXPECT_EQ(SqlValeur("SELECT count(*) || ' ' || count(DISTINCT Cru_Id) || ' ' || sum(QtéCnt) FROM Solde")
                  .toString(),
              QStringLiteral("%1 %1 %2").arg(kVins).arg(4 * kVins));
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), kVins);
}

// A reject log that no folder can take is reported with the full disk and
// the file's name, and leaves no file behind.
TEST_F(ImportBaseTest, AFullDiskRefusingTheLogIsReportedByName)
{
    const QString plein = folder->file(QStringLiteral("plein"));
    testsupport::DisquePlein disque(plein, -1);
    if (!disque.monte())
        GTEST_SKIP() << "no small file system can be mounted here";
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(plein));
    const QString travail = TempPath();
    const QString csv = plein + QStringLiteral("/vins.csv");
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((kTitres + Ligne("Latour") + QStringLiteral("a;b\n")).toUtf8());
    f.close();
    disque.remplit(0);
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2018mes")));
    const ResultatImport r = ImporterFichier(Parametres(csv));
    EXPECT_TRUE(script.done());
    qputenv("TMPDIR", tmp);
    EXPECT_TRUE(r.journal.isEmpty());
    const QString nom = Lire_Lang(QStringLiteral("Import2014fic"));
    EXPECT_TRUE(
        r.erreurJournal.contains(DescriptionErreurFichier(61) + QStringLiteral(": ") + plein + u'/' + nom))
        << r.erreurJournal.toStdString();
    EXPECT_TRUE(
        r.erreurJournal.contains(DescriptionErreurFichier(61) + QStringLiteral(": ") + travail + nom));
    EXPECT_EQ(disque.restes(), QStringList{QStringLiteral("vins.csv")});
    EXPECT_TRUE(QDir(travail).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(r.traites, 1);
}

// Hostile files: each refuses what it must and stores the good lines, in
// bounded memory (import_bench prints the times).
TEST_F(ImportBaseTest, HostileFilesStayQuickAndSmall)
{
    constexpr int kBonnes = 1500;
    QByteArray bonnes;
    for (int i = 0; i < kBonnes; ++i)
        bonnes += Ligne(qPrintable(QStringLiteral("Vin %1").arg(i))).toUtf8();
    QByteArray hasard(1 << 20, Qt::Uninitialized);
    quint32 graine = 12345;
    for (char& c : hasard) {
        graine = graine * 1103515245u + 12345u;
        c = char(graine >> 23);
    }
    QByteArray nuls = "France;Bord*eaux;Pauillac;Cave;Nul;Rouge;Bouteille;2015;Cru;9;0;1;1\n";
    nuls.replace('*', QByteArray(1, '\0'));
    nuls += QByteArray(100000, '\0') + '\n';
    const qsizetype milieu = bonnes.indexOf('\n', bonnes.size() / 2) + 1;
    const struct {
        const char* nom;
        QByteArray fichier;
        int refusMin;
    } cas[] = {
        {"without fault", bonnes, 0},
        {"unclosed quote", "France;\"Loire;x;y\n" + bonnes, 1},
        {"random bytes", bonnes + hasard + '\n', 1},
        {"one huge line", bonnes.left(milieu) + QByteArray(10 << 20, 'x') + '\n' + bonnes.mid(milieu), 1},
        {"NUL bytes", nuls + bonnes, 2},
        {"invalid UTF-8", "\xC3\x28;x\n" + bonnes, 1},
        {"100,000 fields", QByteArray(100000, ';') + '\n' + bonnes, 1},
        {"60,000 fields", QByteArray(60000, ';') + '\n' + bonnes, 1},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Sql(QStringLiteral("DELETE FROM Entree"));
        Sql(QStringLiteral("DELETE FROM Solde"));
        ParametresImport p = Parametres(CsvOctets(c.fichier), false);
        DialoguesImport d;
        d.demande = [](const QString&, QString&) { return false; };
        ui::ModalScript script;
        if (c.refusMin > 0)
            script.message(ui::vbNo, Lire_Lang(QStringLiteral("Import2300mes")));
        QElapsedTimer t;
        t.start();
        const ResultatImport r = ImporterFichier(p, d);
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("%s: %.0f ms, %d lines refused\n", c.nom, ms, int(r.rejets));
        EXPECT_TRUE(script.done());
        EXPECT_GE(r.rejets, c.refusMin);
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), kBonnes);
        rusage u{};
        ::getrusage(RUSAGE_SELF, &u);
        EXPECT_LT(u.ru_maxrss, 300 * 1024) << "peak of " << u.ru_maxrss / 1024 << " MB";
    }
}

// The separator is the one that cuts the first records alike, whatever the
// titles hold; a separator chosen by the user is used as given.
TEST(LecteurCsvTest, TheSeparatorIsTheOneThatCutsTheRecordsAlike)
{
    struct Cas {
        const char* nom;
        QByteArray octets;
        char choisi;
        char attendu;
        int champs;
    } cas[] = {
        {"tab, titles with ; and ,", "Size, cl\tPrice (EUR; incl. VAT)\tName\n75\t12,5\tA\n150\t20\tB\n", 0, '\t', 3},
        {"semicolon, decimal commas", "vin;prix;qte\nA;12,50;6\nB;9,90;1\n", 0, ';', 3},
        {"comma, quoted decimals", "vin,prix,qte\nA,\"12,50\",6\n\"B; C\",9.90,1\n", 0, ',', 3},
        {"vertical bar", "vin|prix|qte\nA|12,5|6\nB|9|1\n", 0, '|', 3},
        {"chosen over the guess", "a;b\tc\n1;2\t3\nx;y\tz\n", ';', ';', 2},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        LecteurCsv l(c.octets, c.choisi);
        EnregistrementCsv e;
        int n = 0;
        while (l.suivant(e)) {
            ++n;
            EXPECT_EQ(e.nbChamps, c.champs) << e.ligne;
        }
        EXPECT_EQ(n, 3);
        EXPECT_EQ(l.separateur(), QChar(c.attendu));
    }
}

// The window names the separator found and reads the file again with the one
// the user picks; the run uses the same.
TEST_F(ImportBaseTest, TheWindowShowsTheSeparatorFoundAndTakesTheOneChosen)
{
    QString contenu = QStringLiteral("pays\tregion\tapp\tfou\tvin\tcoul\tcont\tmil\tcla\tPrice (EUR; incl. VAT)\ts\tst\te\n");
    for (const char* vin : {"Latour", "Margaux"})
        contenu += QString(Ligne(vin)).replace(u';', u'\t');
    const QString chemin = Csv(contenu);
    ImpExp f;
    Ouvre(f, chemin);
    EXPECT_EQ(f.lstData->count(), 13);
    EXPECT_EQ(f.cbbSep->itemText(0), Lire_Lang(QStringLiteral("Import2372lst"),
                                               {{"|1", Lire_Lang(QStringLiteral("Import2364lst"))}}));
    f.cbbSep->setCurrentIndex(2);  // semicolon
    emit f.cbbSep->activated(2);
    EXPECT_EQ(f.lstData->count(), 2);
    EXPECT_EQ(f.Separateur, ';');

    ParametresImport p = Parametres(chemin);
    const ResultatImport r = ImporterFichier(p);
    EXPECT_EQ(r.rejets, 0);
    EXPECT_EQ(r.stockees, 2);
    EXPECT_EQ(SqlValeur("SELECT sum(QtéCnt) FROM Solde").toInt(), 8);
}

// Lines of an export with an empty mandatory field.
QString SansClassement(int n, int premier = 1)
{
    QString s;
    for (int i = premier; i < premier + n; ++i)
        s += QStringLiteral("France;Bordeaux;Pauillac;Cave Martin;Vin %1;Rouge;Bouteille;2015;;12,50;0;6;6\n").arg(i);
    return s;
}

// An empty field answered once for every line is asked no more; each line
// gets the value, and the run keeps its pace.
TEST_F(ImportBaseTest, AnEmptyFieldAnsweredForEveryLineIsAskedOnce)
{
    const int kLignes = 5000;
    ParametresImport p = Parametres(Csv(kTitres + SansClassement(kLignes)));
    ui::ModalScript script;
    script.window(QStringLiteral("LibErr"), [](QWidget* w) {
        auto* f = static_cast<LibErr*>(w);
        EXPECT_TRUE(f->chkTout->isVisibleTo(f));
        EXPECT_TRUE(f->lblEnr->text().contains(QStringLiteral("Vin 1;")));
        f->txtLib->setText(QStringLiteral("Cru bourgeois"));
        f->chkTout->setChecked(true);
        f->btnEnr->click();
    });
    const ResultatImport r = ImporterFichier(p);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(r.stockees, kLignes);
    EXPECT_EQ(r.rejets, 0);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Classement").toInt(), 1);
    EXPECT_EQ(SqlValeur("SELECT count(DISTINCT Cla_Id) FROM ClaVin").toInt(), 1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM ClaVin").toInt(), kLignes);
}

// The question can stop the run at its line: the lines before it are stored,
// the log says where it stopped, and the window offers to resume there.
TEST_F(ImportBaseTest, TheQuestionStopsTheRunAtItsLine)
{
    {
        ParametresImport p = Parametres(Csv(kTitres + SansClassement(150)));
        DialoguesImport d;
        int appels = 0;
        d.question = [&](const QString&) {
            ReponseImport r;
            r.genre = ++appels < 99 ? ReponseImport::Valeur : ReponseImport::Arret;  // line 100: stop
            r.valeur = QStringLiteral("Cru");
            return r;
        };
        const ResultatImport r = ImporterFichier(p, d);
        EXPECT_EQ(appels, 99);
        EXPECT_EQ(r.reprise, 100);
        EXPECT_EQ(r.stockees, 98);
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde").toInt(), 98);
        EXPECT_TRUE(Journal(r).contains(Lire_Lang(QStringLiteral("Import2392mes"), {{"|1", "100"}})));
        EXPECT_EQ(RepriseImport(p.fichier), 100);
    }
    // The window's own button stops it too.
    Sql(QStringLiteral("DELETE FROM Solde"));
    ParametresImport p = Parametres(Csv(kTitres + SansClassement(3, 200)));
    ui::ModalScript script;
    script.window(QStringLiteral("LibErr"), [](QWidget* w) {
        auto* f = static_cast<LibErr*>(w);
        f->txtLib->setText(QStringLiteral("Cru"));
        f->btnEnr->click();
    });
    script.window(QStringLiteral("LibErr"), [](QWidget* w) { static_cast<LibErr*>(w)->btnArret->click(); });
    const ResultatImport r = ImporterFichier(p);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(r.reprise, 3);
    EXPECT_EQ(r.stockees, 1);
}

// The closing message counts the lines stored and merged, and names a log
// only when there is one.
TEST_F(ImportBaseTest, TheClosingMessageCountsStoredAndMergedLines)
{
    struct Cas {
        const char* nom;
        QString lignes;
        QString stockees, fusionnees;
        bool journal;
    } cas[] = {
        {"clean", Ligne("Latour") + Ligne("Latour") + Ligne("Margaux"), "3", "1", false},
        {"one refused", Ligne("Latour") + QStringLiteral("a;b\n"), "1", "0", true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString csv = Csv(kTitres + c.lignes);
        QFile::remove(QFileInfo(csv).absolutePath() + u'/' + Lire_Lang(QStringLiteral("Import2014fic")));
        ImpExp f;
        Ouvre(f, csv);
        ui::ModalScript script;
        script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
        script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
        if (c.journal)
            script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2018mes")));
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2030mes")), [&](const ui::ModalCall& m) {
            EXPECT_TRUE(m.text.contains(Lire_Lang(QStringLiteral("Import2386mes"),
                                                  {{"|1", c.stockees}, {"|2", c.fusionnees}})))
                << m.text.toStdString();
            const QString log = Lire_Lang(QStringLiteral("Import2164mes"), {{"|1", QString()}});
            EXPECT_EQ(m.text.contains(log), c.journal) << m.text.toStdString();
        });
        f.btnValider->click();
        EXPECT_TRUE(script.done());
        Sql(QStringLiteral("DELETE FROM Solde"));
    }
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
    EXPECT_TRUE(Journal(r).contains(Lire_Lang(
        QStringLiteral("Import2390mes"), {{"|1", Lire_Lang(QString::fromLatin1(kLibellesImport[5]))},
                                          {"|2", QString::fromUtf8(a)},
                                          {"|3", QString::fromUtf8(a).left(32).trimmed()}})));
}

// Files shaped as other programs write them, through the import window:
// every separator, encoding, line end, with and without a title line, fields
// quoted around the other separators. Each line is stored as the file holds it.
TEST_F(ImportBaseTest, RealShapedFilesGoInWholeThroughTheWindow)
{
    const QString pays = QStringLiteral("Côte d'Œuvre; 1, 2|3");
    int cas = 0;
    for (const char sep : LecteurCsv::kSeparateurs) {
        for (const char* codage : {"UTF-8", "UTF-8 BOM", "Windows-1252"}) {
            for (const char* fin : {"\r\n", "\n"}) {
                const bool titres = ++cas % 2 == 0;
                SCOPED_TRACE(testing::Message() << "separator " << int(sep) << ", " << codage << ", line end "
                                                << (fin[1] ? "CRLF" : "LF") << (titres ? ", titles" : ""));
                QString texte = titres ? kTitres : QString();
                for (const char* vin : {"Alpha", "Beta", "Gamma"})
                    texte += QStringLiteral("\"%1\";Bordeaux;Pauillac;Cave Martin;%2;Rouge;Bouteille;2015;Cru;\"12,50\";0;6;6\n")
                                 .arg(pays, QString::fromLatin1(vin));
                // Separators outside quotes become the case's one.
                QString converti;
                bool dedans = false;
                for (QChar c : texte) {
                    if (c == u'"')
                        dedans = !dedans;
                    converti += !dedans && c == u';' ? QChar(QLatin1Char(sep)) : c;
                }
                converti.replace(QStringLiteral("\n"), QString::fromLatin1(fin));
                const QByteArray octets = std::strcmp(codage, "Windows-1252") == 0 ? Cp1252(converti)
                                          : std::strcmp(codage, "UTF-8") == 0
                                              ? converti.toUtf8()
                                              : QByteArray("\xEF\xBB\xBF") + converti.toUtf8();
                const QString chemin = CsvOctets(octets);

                ImpExp f;
                f.Load();
                f.btnImport->click();
                f.txtCSV->setText(chemin);
                f.chkTitres->setChecked(titres);
                f.btnAct->click();
                EXPECT_EQ(f.lstData->count(), 13);
                EXPECT_EQ(f.Separateur, sep);
                f.appariement = Parametres(chemin).appariement;
                ui::ModalScript script;
                script.window(QStringLiteral("ChoixCli"), [](QWidget* w) { Choisit(w, "Jean"); });
                script.window(QStringLiteral("ChoixDev"), [](QWidget* w) { Choisit(w, "EUR"); });
                script.message(ui::vbOK, Lire_Lang(QStringLiteral("Import2386mes"), {{"|1", "3"}, {"|2", "0"}}),
                               [](const ui::ModalCall& m) {
                                   EXPECT_TRUE(m.text.startsWith(Lire_Lang(QStringLiteral("Import2030mes"))));
                               });
                f.btnValider->click();
                EXPECT_TRUE(script.done());
                EXPECT_EQ(SqlValeur("SELECT group_concat(DISTINCT trim(P.PayLib)) FROM Solde S JOIN Pays P "
                                    "ON P.Pay_Id = S.Pay_Id").toString(),
                          QString(pays).replace(u'\'', u'#'));  // apostrophes are stored so
                EXPECT_EQ(SqlValeur("SELECT group_concat(trim(CruLib), ',') FROM (SELECT CruLib FROM Cru C JOIN Solde "
                                    "S ON S.Cru_Id = C.Cru_Id ORDER BY CruLib)")
                              .toString(),
                          QStringLiteral("Alpha,Beta,Gamma"));
                EXPECT_EQ(SqlValeur("SELECT sum(QtéCnt * PrixUn) FROM Solde").toDouble(), 3 * 6 * 12.5);
                f.Unload();
                Sql(QStringLiteral("DELETE FROM Solde"));
                Sql(QStringLiteral("DELETE FROM Entree"));
                Sql(QStringLiteral("DELETE FROM Sortie"));
            }
        }
    }
}

}  // namespace
