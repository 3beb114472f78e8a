// The inventory sheet: page set-up, query, options window and printout.
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "DbSupport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "app/MiseEnPage.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "inventory/FInvt01.h"
#include "inventory/Inventaire.h"
#include "platform/adodb/Connection.h"
#include "platform/print/RecordingPrinter.h"
#include "platform/vb/Vb.h"

using print::Drawn;
using print::RecordingPrinter;

namespace {

// Checks the inventory sheet from stored stock to printed page and options window. Each test
// starts from the small cellar that SetUp writes, adds stock with Ligne and, where racks matter,
// places bottles with Casier and Case. An OptionsInv then goes through RequeteInv for the rows, or
// through imprime for a whole run on a RecordingPrinter, whose recorded drawings are read back.
// The window tests save settings first, open FInvt01 and press its buttons, which print to the
// same recorder. The page set-up in gMiseEnPage is shared by all, so it describes the latest run
// only.
class InventaireTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        // The expected texts use a point for decimals, such as "12.50" and "0.00", so the
        // separators are fixed here rather than left to the machine's locale.
        vb::setSeparators(u'.', u',');
        // The rack choices of the options window depend on this flag; the test of a cellar without
        // racks clears it before opening the window.
        gPlan = true;
        adodb::Connection c;
        c.Open(fichier);
        c.BeginTrans();
        auto x = [&c](const char* sql) { c.Execute(QString::fromUtf8(sql)); };
        x("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, Dev_Id, DevMaj) VALUES ('Euro','EUR',1,-1,'0',1,'x')");
        x("INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, Cli_Id, CliMaj) VALUES ('Dupont','Jean',' ',1,1,'x')");
        x("INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, Cli_Id, CliMaj) VALUES ('Martin',' ',' ',1,2,'x')");
        x("INSERT INTO Pays (PayLib, PayLAb, Pay_Id, PayMaj) VALUES ('France','FR',1,'x')");
        x("INSERT INTO Pays (PayLib, PayLAb, Pay_Id, PayMaj) VALUES ('Italie','IT',2,'x')");
        x("INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES ('Bordeaux',' ',1,1,'x')");
        // An apostrophe is stored as "#": this region is typed and shown as "Val d'Aoste". Tests
        // reading query results expect the stored form, while filters, lists and printed text use
        // the apostrophe.
        x("INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES ('Val d#Aoste',' ',2,2,'x')");
        x("INSERT INTO Categ (CatLib, CatLAb, Cat_Id, CatMaj) VALUES ('Rouge',' ',1,'x')");
        x("INSERT INTO Categ (CatLib, CatLAb, Cat_Id, CatMaj) VALUES ('Blanc',' ',2,'x')");
        x("INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, App_Id, AppMaj) VALUES ('Médoc',' ',1,1,1,'x')");
        x("INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, App_Id, AppMaj) VALUES ('Pauillac',' ',1,1,2,'x')");
        x("INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, App_Id, AppMaj) VALUES ('Valle',' ',2,2,3,'x')");
        x("INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, App_Id, AppMaj) VALUES ('Margaux',' ',1,1,4,'x')");
        x("INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, App_Id, AppMaj) VALUES ('Graves',' ',1,1,5,'x')");
        // A lone "." stands for no title, just as a blank article stands for none. Wine 4 has both
        // and prints as "Vignes"; wine 2 has neither and prints as "Clos les Vignes".
        x("INSERT INTO Titre (TitLib, Tit_Id, TitMaj) VALUES ('.',1,'x')");
        x("INSERT INTO Titre (TitLib, Tit_Id, TitMaj) VALUES ('Clos',2,'x')");
        x("INSERT INTO Art (ArtLib, Art_Id, ArtMaj) VALUES (' ',1,'x')");
        x("INSERT INTO Art (ArtLib, Art_Id, ArtMaj) VALUES ('les',2,'x')");
        // The values are wine, name, country, region, appellation, title and article. Four wines
        // share the name "Vignes" and differ only in the last three, so a test can tell whether a
        // row was matched by name or by its full identity. The appellations given here must agree
        // with the table in Ligne.
        const char* crus[] = {"1,'Vignes',1,1,1,1,2", "2,'Vignes',1,1,4,2,2", "3,'Vignes',1,1,5,2,1",
                              "4,'Vignes',1,1,2,1,1", "5,'L#Orme',1,1,2,1,1", "6,'Rosso',2,2,3,1,1"};
        for (const char* v : crus)
            c.Execute(QStringLiteral("INSERT INTO Cru (Cru_Id, CruLib, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, CruLab, "
                                     "CruCom, Eff_Chk, CruMaj) VALUES (%1,' ',' ',0,'x')")
                          .arg(QString::fromUtf8(v)));
        x("INSERT INTO Mill (MilLib, Mil_Id, MilMaj) VALUES ('2015',1,'x')");
        x("INSERT INTO Mill (MilLib, Mil_Id, MilMaj) VALUES ('.',2,'x')");
        x("INSERT INTO Cont (CntLib, CntLab, CntVol, Cnt_Id, CntMaj) VALUES ('Bouteille',' ',0.75,1,'x')");
        c.CommitTrans();
        gCliId = 1;
        gClient.Cli_Id = 1;
        gClient.Nom = QStringLiteral("Dupont");
        gClient.Prénom = QStringLiteral("Jean");
        Setting_Open();
        auto p = std::make_unique<RecordingPrinter>();
        // The plain pointer has to be taken before the move, since the printer then belongs to the
        // print module; the tests keep it only to read what was recorded.
        imprimante = p.get();
        print::SetPrinter(std::move(p));
    }

    void TearDown() override
    {
        // This gives up the recorder, so imprimante must not be used from here on.
        print::SetPrinter(nullptr);
        BaseTest::TearDown();
    }

    // A stock line: owner, wine (its country, region and appellation follow),
    // colour, vintage, packaging, balance, price.
    int Ligne(int cli, int cru, int cat, int mil, int cnd, int qte, double prix = 10)
    {
        // Country and region share one number here, as region 1 lies in country 1 and region 2 in
        // country 2. A wine of any other region cannot be written with this helper.
        const int pays = cru == 6 ? 2 : 1;
        // Indexed by wine number, with an unused zero at the front: wine 2 gives appellation 4 and
        // wine 5 gives 2. The wine must lie between 1 and 6; a wine added to SetUp needs its entry
        // here too.
        static const int apps[] = {0, 1, 4, 5, 2, 2, 3};
        const int app = apps[cru];
        Sql("INSERT INTO Solde (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, QtéCnd, "
            "QtéCnt, PrixUn, PrixUE, Avant, Apres, Empl, DevOri, MntOri, SolMaj) "
            "VALUES (?,?,?,?,?,?,?,1,?,0,?,?,?,0,0,' ','EUR',0,'x')",
            {cli, pays, pays, cat, app, cru, mil, cnd, qte, prix, prix});
        // The line's number is given by the database, so the highest one is read back straight
        // after the insert; Case needs it to place bottles of this line.
        return SqlValeur("SELECT max(Sol_Id) FROM Solde").toInt();
    }
    // Adds an empty rack for the owner and returns its number. The name is passed in its stored
    // form, with "#" for an apostrophe.
    int Casier(int cli, const QString& nom)
    {
        Sql("INSERT INTO Rng (Nom, Tab, Cli_Id, RngMaj) VALUES (?,X'00',?,'x')", {nom, cli});
        return SqlValeur("SELECT max(Rng_Id) FROM Rng").toInt();
    }
    // One call places one bottle of the stock line in one cell. The line's balance is left alone,
    // so a line of 6 with two calls has 4 bottles placed nowhere.
    void Case(int rng, int sol, const QString& lig, const QString& col)
    {
        Sql("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES (?,?,?,?,'x')", {lig, col, sol, rng});
    }

    // Values are trimmed, so a column holding a blank and one holding nothing both read as an
    // empty string. The order of the rows is kept, which lets the tests check sorting as well as
    // content.
    static QStringList colonne(const ResultatInv& r, const char* nom)
    {
        QStringList l;
        const int c = r.colonne(QString::fromUtf8(nom));
        for (const auto& ligne : r.lignes)
            l << vb::Trim(ligne.value(c).toString());
        return l;
    }

    // The page set-up must come before the printing, as it fills gMiseEnPage and returns the page
    // the sheet is laid out on. The result is the last document in the recorder's list, so a test
    // should finish with it before it prints again.
    const print::RecordedDocument& imprime(const OptionsInv& o)
    {
        const PageInv page = Init_ImprimanteInv(o);
        EXPECT_TRUE(ImprimeInventaire(*imprimante, o, page, RequeteInv(o)));
        return imprimante->documents().back();
    }

    RecordingPrinter* imprimante = nullptr;
};

// Finds the drawings whose whole text equals the one given, so "2" does not match "12". The
// pointers lead into the document and last no longer than its items.
std::vector<const Drawn*> textes(const print::RecordedDocument& d, const QString& t)
{
    std::vector<const Drawn*> v;
    for (const Drawn& i : d.items)
        if (i.kind == Drawn::Text && i.text == t)
            v.push_back(&i);
    return v;
}

// The scale is the usable width over the sum of the chosen columns. With the basic columns it is
// 15240 / 11370, about 1.34, and the wine column of 3300 becomes 4423. Four more columns bring the
// sum to 17370 and the scale to about 0.877, so the same column shrinks to 2895.
TEST_F(InventaireTest, PageSetUpScalesTheChosenColumnsToTheWidth)
{
    OptionsInv o;
    PageInv p = Init_ImprimanteInv(o);
    EXPECT_EQ(p.T, 11370);
    EXPECT_NEAR(gMiseEnPage.Echelle, 15240.0 / 11370, 1e-5);
    const int16_t attendu[] = {1367, 1608, 1488, 2413, 4423, 925, 1367};
    const int16_t obtenu[] = {gMiseEnPage.LargPays, gMiseEnPage.LargTer, gMiseEnPage.LargCat, gMiseEnPage.LargApp,
                              gMiseEnPage.LargCru,  gMiseEnPage.LargMil, gMiseEnPage.LargCnt};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(obtenu[i], attendu[i]) << i;
    EXPECT_EQ(p.LgInv, 804);
    EXPECT_EQ(gMiseEnPage.Haut, 630);
    EXPECT_EQ(gMiseEnPage.Droite, 15240);
    EXPECT_EQ(gMiseEnPage.Bas, 11265);
    EXPECT_FALSE(p.ColPxU || p.ColQtO || p.ColRng || p.ColDet || p.ColObs);

    o.prixUn = o.qteCnt = o.colRangement = o.observation = true;
    p = Init_ImprimanteInv(o);
    EXPECT_EQ(p.T, 17370);
    EXPECT_NEAR(gMiseEnPage.Echelle, 0.8774, 1e-4);
    EXPECT_EQ(gMiseEnPage.LargCru, 2895);
    EXPECT_EQ(p.LgRng, 1448);
    EXPECT_EQ(gMiseEnPage.LargObs, 2448);
    EXPECT_TRUE(p.ColPxU && p.ColQtO && p.ColRng && p.ColObs && !p.ColDet);
}

// The empty line and the other owner's line are both wine 4, also named "Vignes", so if either
// slipped through, a fourth name would appear in the first result.
TEST_F(InventaireTest, QuerySelectsTheOwnersStockAndFiltersOnStoredNames)
{
    Ligne(1, 1, 1, 1, 0, 6);
    Ligne(1, 5, 1, 1, 0, 3);
    Ligne(1, 6, 1, 1, 0, 2);
    Ligne(1, 4, 2, 1, 0, 0);  // empty line
    Ligne(2, 4, 2, 1, 0, 9);  // another owner's
    OptionsInv o;
    o.cliId = 1;
    ResultatInv r = RequeteInv(o);
    EXPECT_EQ(colonne(r, "CruLib"), (QStringList{"Vignes", "L#Orme", "Rosso"}));

    o.pays = QStringLiteral("Italie");
    o.terroir = QStringLiteral("Val d'Aoste");
    EXPECT_EQ(colonne(RequeteInv(o), "CruLib"), QStringList{"Rosso"});

    // The options are reset as a whole, because the Italian country and region would otherwise
    // stay in force and leave nothing to find.
    o = {};
    o.cliId = 1;
    o.pays = QStringLiteral("France");
    o.terroir = QStringLiteral("Bordeaux");
    o.app = QStringLiteral("Pauillac");
    o.cru = QStringLiteral("L'Orme");
    EXPECT_EQ(colonne(RequeteInv(o), "CruLib"), QStringList{"L#Orme"});
    o.categ = QStringLiteral("Blanc");  // the colour narrows only below the wine
    EXPECT_TRUE(RequeteInv(o).lignes.empty());
}

// The two lines differ only in packaging, which the sheet does not show, so they would print as
// identical rows. They become one row of 6 + 6 = 12; dropping the duplicate instead would lose 6
// bottles.
TEST_F(InventaireTest, LinesPrintedAsOneRowHoldTheSumOfTheirBalances)
{
    Ligne(1, 1, 1, 1, 0, 6);
    Ligne(1, 1, 1, 1, 1, 6);  // same wine, another packaging
    OptionsInv o;
    o.cliId = 1;
    o.qteCnt = true;
    const ResultatInv r = RequeteInv(o);
    ASSERT_EQ(r.lignes.size(), 1u);
    EXPECT_EQ(colonne(r, "QtéCnt"), QStringList{"12"});
    EXPECT_TRUE(imprime(o).texts().contains(QStringLiteral("12")));
}

// A bottle in another owner's rack counts as placed nowhere. Line a has 6 bottles and two cells in
// the owner's racks, which leaves 4; line b has 3 and one cell, which leaves 2; the Italian wine
// keeps both of its own. That makes 3 placed rows followed by 8 without a rack.
TEST_F(InventaireTest, RackOrderListsOneLinePerBottleByRackAndCell)
{
    const int a = Ligne(1, 1, 1, 1, 0, 6);
    const int b = Ligne(1, 5, 1, 1, 0, 3);
    Ligne(1, 6, 1, 1, 0, 2);  // placed nowhere
    const int rB = Casier(1, QStringLiteral("Cave B"));
    const int rA = Casier(1, QStringLiteral("Cave d#Anne"));
    const int autre = Casier(2, QStringLiteral("Autre"));
    Case(rB, a, "A", "2");
    Case(rA, b, "B", "1");
    Case(rA, a, "A", "3");
    Case(autre, a, "A", "1");
    OptionsInv o;
    o.cliId = 1;
    o.ordre = OrdreInv::Rangement;
    o.detail = true;
    ResultatInv r = RequeteInv(o);
    // The bottles placed nowhere follow, one row each, with no rack.
    QStringList noms{"Cave B", "Cave d#Anne", "Cave d#Anne"}, lignes{"A", "A", "B"};
    for (int i = 0; i < 4 + 2 + 2; ++i)
        noms << QString(), lignes << QString();
    EXPECT_EQ(colonne(r, "Nom"), noms);
    EXPECT_EQ(colonne(r, "Lig"), lignes);
    EXPECT_EQ(colonne(r, "CruLib").mid(3),
              (QStringList{"Vignes", "Vignes", "Vignes", "Vignes", "L#Orme", "L#Orme", "Rosso", "Rosso"}));

    // In the rack order this field carries the name of the chosen rack instead of a colour. Each
    // quantity is then the number of bottles in that rack, 1 and 1, not the balances of 6 and 3,
    // and the bottles placed nowhere are left out.
    o.categ = QStringLiteral("Cave d'Anne");
    o.detail = false;
    o.qteCnt = true;
    r = RequeteInv(o);
    EXPECT_EQ(colonne(r, "CruLib"), (QStringList{"Vignes", "L#Orme"}));
    EXPECT_EQ(colonne(r, "QtéCnt"), (QStringList{"1", "1"}));
}

TEST_F(InventaireTest, SheetPrintsIdentitiesOncePerPageWithFormattedColumns)
{
    Ligne(1, 1, 1, 1, 0, 6, 12.5);   // "Vignes" with article "les": "Les Vignes"
    Ligne(1, 2, 1, 1, 0, 2, 0);      // Clos les Vignes, vintage "."
    Ligne(1, 3, 1, 1, 0, 1, 7);      // Clos Vignes
    Ligne(1, 4, 1, 1, 0, 1, 7);      // Vignes
    OptionsInv o;
    o.cliId = 1;
    o.prenom = QStringLiteral("Jean");
    o.nom = QStringLiteral("Dupont");
    o.prixUn = true;
    const auto& d = imprime(o);
    // Printed across a landscape page, the printer left as it was found.
    double droite = 0;
    // Both ends are looked at, so that a line counts by its far end and not only by where it
    // starts.
    for (const print::Drawn& x : d.items)
        droite = std::max({droite, x.x, x.x2});
    EXPECT_GT(droite, 11906);
    EXPECT_EQ(imprimante->Orientation(), print::vbPRORPortrait);
    const QStringList t = d.texts();
    for (const char* vin : {"Les Vignes", "Clos les Vignes", "Clos Vignes", "Vignes"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(vin))) << vin;
    // The "." stored as the title of wines 1 and 4 must not reach the paper.
    EXPECT_FALSE(t.contains(QStringLiteral(".")));
    // The price ends 90 twips before the end of its column's span.
    const auto prix = textes(d, QStringLiteral("12.50"));
    ASSERT_EQ(prix.size(), 1u);
    // The recorded x is the left edge of the text, so the text's width is added before comparing
    // with the right edge worked out here. The offset of the column is scaled like the columns
    // themselves, and the tolerance of 8 absorbs rounding.
    const double fin = gMiseEnPage.Gauche + 60 + 10140 * gMiseEnPage.Echelle + gMiseEnPage.LargPrix - 90;
    QFontMetricsF fm(imprimante->qFont());
    EXPECT_NEAR(prix[0]->x + fm.horizontalAdvance(QStringLiteral("12.50")), fin, 8);
    // Wine 2 was entered at price 0, and a zero price leaves its cell blank.
    EXPECT_TRUE(textes(d, QStringLiteral("0.00")).empty());
    // Header: subtitle with the owner, page label, a grey band.
    EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const QString& s) { return s.endsWith("   Jean Dupont"); }));
    EXPECT_FALSE(textes(d, QStringLiteral("Page ")).empty());
    EXPECT_TRUE(std::any_of(d.items.begin(), d.items.end(), [](const Drawn& i) {
        return i.kind == Drawn::Box && i.filled && i.fillColor == print::RGB(192, 192, 192);
    }));
}

TEST_F(InventaireTest, RepeatedIdentityIsBlankButShownOnEachNewPage)
{
    // Two stock lines differing only in packaging and price: one identity.
    Ligne(1, 1, 1, 1, 0, 6, 10);
    Ligne(1, 1, 1, 1, 1, 6, 11);
    OptionsInv o;
    o.cliId = 1;
    o.prixUn = true;
    const auto& d = imprime(o);
    EXPECT_EQ(textes(d, QStringLiteral("Les Vignes")).size(), 1u);
    EXPECT_EQ(textes(d, QStringLiteral("10.00")).size(), 1u);
    EXPECT_EQ(textes(d, QStringLiteral("11.00")).size(), 1u);

    // Enough lines of one identity to fill pages: each page shows it once.
    for (int cnd = 2; cnd < 80; ++cnd)
        Ligne(1, 1, 1, 1, cnd, 1, 10 + cnd);
    // The 78 lines just added have prices from 12 to 89. With the price column on, no two of them
    // can be merged, so 80 rows are printed and spill over the first page.
    const auto& d2 = imprime(o);
    ASSERT_GT(d2.pages, 1);
    for (int page = 1; page <= d2.pages; ++page)
        EXPECT_EQ(d2.texts(page).count(QStringLiteral("Les Vignes")), 1) << page;
    // Page labels count on.
    EXPECT_TRUE(d2.texts(2).contains(QStringLiteral("2")));
    // No row line below the working bottom less a line.
    for (const Drawn& i : d2.items) {
        // The size limit keeps the check to the small print of the rows; larger headings are not
        // held to this bottom.
        if (i.kind == Drawn::Text && i.fontSize <= 10) {
            EXPECT_LE(i.y, gMiseEnPage.BasImpr);
        }
    }
}

TEST_F(InventaireTest, GroupBreaksFollowTheTickedLevel)
{
    Ligne(1, 1, 1, 1, 0, 1);  // Médoc, Vignes
    Ligne(1, 4, 1, 1, 0, 1);  // Pauillac, Vignes
    Ligne(1, 5, 1, 1, 0, 1);  // Pauillac, L'Orme
    OptionsInv o;
    o.cliId = 1;
    o.saut[2] = true;  // appellation
    EXPECT_EQ(imprime(o).pages, 2);
    o.saut[2] = false;
    // The three lines are all red, so colour alone would give one page. Médoc Vignes, Pauillac
    // Vignes and Pauillac L'Orme are three different wines, hence three pages, against two for the
    // appellation.
    o.saut[4] = true;  // the colour level also compares the wine
    EXPECT_EQ(imprime(o).pages, 3);

    // "By country" breaks at a country, not at a region of it; in the colour
    // order the first level is the colour.
    Sql("INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES ('Bourgogne',' ',1,3,'x')");
    Sql("INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, App_Id, AppMaj) VALUES ('Beaune',' ',1,3,6,'x')");
    Sql("INSERT INTO Cru (Cru_Id, CruLib, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, CruLab, CruCom, Eff_Chk, "
        "CruMaj) VALUES (7,'Grèves',1,3,6,1,1,' ',' ',0,'x')");
    // Ligne cannot write this line: its table ends at wine 6, and it gives the region the
    // country's number, whereas wine 7 lies in country 1 and region 3.
    Sql("INSERT INTO Solde (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, QtéCnd, "
        "QtéCnt, PrixUn, PrixUE, Avant, Apres, Empl, DevOri, MntOri, SolMaj) "
        "VALUES (1,1,3,1,6,7,1,1,0,0,1,10,10,0,0,' ','EUR',0,'x')");
    Ligne(1, 6, 2, 1, 0, 1);  // Italy, white
    // The stock now has two countries, three regions, two colours and four appellations. In the
    // geographical order level 0 gives 2 pages and level 1 gives 3; in the colour order level 1
    // gives 2 for the colours and level 2 gives 4 for the appellations.
    struct Cas {
        OrdreInv ordre;
        int niveau;  // the box ticked, 0 for the country's
        int pages;
    } cas[] = {{OrdreInv::Geographique, 0, 2},
               {OrdreInv::Geographique, 1, 3},
               {OrdreInv::Couleur, 1, 2},
               {OrdreInv::Couleur, 2, 4}};
    for (const Cas& c : cas) {
        o = {};
        o.cliId = 1;
        o.ordre = c.ordre;
        o.saut[c.niveau] = true;
        EXPECT_EQ(imprime(o).pages, c.pages) << int(c.ordre) << ' ' << c.niveau;
    }

    // Rack order: a page per rack when its box is ticked; the bottles placed
    // nowhere come last, as one more group.
    Sql("DELETE FROM Solde WHERE Cru_Id IN (6, 7)");
    // The delete leaves the first three lines, of one bottle each. The lowest number goes to rack
    // A and the highest to rack B, so the middle line is the one placed nowhere and makes the
    // third page.
    const int a = SqlValeur("SELECT min(Sol_Id) FROM Solde").toInt();
    const int b = SqlValeur("SELECT max(Sol_Id) FROM Solde").toInt();
    Case(Casier(1, QStringLiteral("A")), a, "A", "1");
    Case(Casier(1, QStringLiteral("B")), b, "A", "1");
    o = {};
    o.cliId = 1;
    o.ordre = OrdreInv::Rangement;
    o.sautRangement = false;
    EXPECT_EQ(imprime(o).pages, 1);
    o.sautRangement = true;
    o.prenom = QStringLiteral("Jean");
    const print::RecordedDocument& d = imprime(o);
    EXPECT_EQ(d.pages, 3);
    // Each page is headed by its rack; the last one by the bottles placed nowhere.
    std::vector<QString> groupes;
    // Only the first name was set, so the group heading ends with "Jean " and its trailing blank;
    // that ending is what picks it out among the printed texts.
    for (const Drawn& i : d.items)
        if (i.kind == Drawn::Text && i.text.endsWith(QLatin1String("Jean ")))
            groupes.push_back(i.text);
    ASSERT_EQ(groupes.size(), 3u);
    EXPECT_TRUE(groupes[0].contains(Lire_Lang(QStringLiteral("FInvt010078tit")) + QStringLiteral(" A")));
    EXPECT_TRUE(groupes[2].contains(Lire_Lang(QStringLiteral("FInvt011996tit")))) << groupes[2].toStdString();
}

// The quantities printed under the quantity heading, added up.
int quantitesImprimees(const print::RecordedDocument& d)
{
    const auto titre = textes(d, Lire_Lang(QStringLiteral("FInvt010360tit")));
    // No stock can add up to -1, so a missing heading shows up as such and is not mistaken for a
    // sheet with no bottles.
    if (titre.empty())
        return -1;
    const double x = titre[0]->x, l = gMiseEnPage.LargQte;
    int somme = 0;
    for (const Drawn& i : d.items) {
        bool nombre = false;
        const int n = i.text.toInt(&nombre);
        // Prices such as "10.00" are no whole numbers and drop out by themselves. Other whole
        // numbers, like the vintage 2015, are kept out by position: only text within one column
        // width of the heading's left edge is added.
        if (i.kind == Drawn::Text && nombre && i.fontSize <= 10 && i.x > x - l && i.x < x + l)
            somme += n;
    }
    return somme;
}

// The lines printed: each ends with a blank, as the heading line does.
int lignesImprimees(const print::RecordedDocument& d)
{
    // Page and height together identify a heading line. The blank that ends it is drawn at the
    // same height as this heading, so it can be told from the blanks that end the stock rows.
    std::set<std::pair<int, double>> entetes;
    for (const Drawn* i : textes(d, Lire_Lang(QStringLiteral("FInvt011558tit"))))
        entetes.insert({i->page, i->y});
    const auto blancs = textes(d, QStringLiteral(" "));
    return int(std::count_if(blancs.begin(), blancs.end(), [&](const Drawn* i) {
        return i->x > 0 && !entetes.count({i->page, i->y});
    }));
}

// Whatever the order, the columns and the page breaks, the sheet counts every
// bottle of the owner's stock: placed in his racks, in someone else's, or
// nowhere; as quantities, or one line per bottle.
TEST_F(InventaireTest, TheSheetCountsTheWholeStockForEveryChoice)
{
    const int a = Ligne(1, 1, 1, 1, 0, 6);
    const int b = Ligne(1, 5, 1, 1, 0, 3);
    Ligne(1, 6, 1, 1, 0, 2);                // placed nowhere
    const int d = Ligne(1, 1, 1, 1, 1, 6);  // the first one's identity and balance, another packaging
    const int g = Ligne(1, 2, 1, 2, 0, 5, 0);
    Ligne(1, 4, 2, 1, 0, 0);  // empty
    Ligne(2, 4, 2, 1, 0, 9);  // another owner's
    // The total is 22. Lines a and d look the same on paper and hold 6 each, so a query that
    // dropped one as a duplicate would give 16; the empty line and the other owner's 9 add
    // nothing.
    const int stock = 6 + 3 + 2 + 6 + 5;
    const int rB = Casier(1, QStringLiteral("Cave B"));
    const int rA = Casier(1, QStringLiteral("Cave d#Anne"));
    Case(rB, a, "A", "2");
    Case(rA, a, "A", "3");
    Case(Casier(2, QStringLiteral("Autre")), a, "A", "1");
    Case(rA, b, "B", "1");
    Case(rB, d, "B", "2");
    for (int c = 1; c <= 5; ++c)
        Case(rA, g, "C", QString::number(c));

    // Three orders and four switches make 48 combinations; the rack order skips the 8 with a rack
    // column, which leaves 40 printed sheets.
    for (const OrdreInv ordre : {OrdreInv::Geographique, OrdreInv::Couleur, OrdreInv::Rangement})
        for (const bool rangement : {false, true})
            for (const bool detail : {false, true})
                for (const bool prix : {false, true})
                    for (const bool sauts : {false, true}) {
                        if (ordre == OrdreInv::Rangement && rangement)
                            continue;  // no rack column in the rack order
                        OptionsInv o;
                        o.cliId = 1;
                        o.ordre = ordre;
                        o.colRangement = rangement;
                        o.detail = detail;
                        // Detail gives one line per bottle only where racks are shown, as a column
                        // or as the order. The sheet then carries neither quantity nor price, so
                        // its lines are counted; in the other cases the quantities are added up.
                        const bool parBouteille = detail && (rangement || ordre == OrdreInv::Rangement);
                        o.prixUn = prix && !parBouteille;
                        o.qteCnt = !parBouteille;
                        o.observation = sauts;
                        // The first break level is 1 in the colour order and 0 in the geographical
                        // one. The rack order has its own switch, set on the next line.
                        o.saut[ordre == OrdreInv::Couleur ? 1 : 0] = sauts;
                        o.sautRangement = sauts;
                        const auto& doc = imprime(o);
                        const int compte = parBouteille ? lignesImprimees(doc) : quantitesImprimees(doc);
                        EXPECT_EQ(compte, stock)
                            << "order " << int(ordre) << " rack column " << rangement << " per bottle "
                            << detail << " price " << prix << " breaks " << sauts;
                    }
}

// The count column's heading stays between its rules, whatever the columns.
TEST_F(InventaireTest, HeadingsStayWithinTheirColumnRules)
{
    Ligne(1, 1, 1, 1, 0, 1);
    for (const bool toutes : {false, true}) {
        OptionsInv o;
        o.cliId = 1;
        o.prixUn = o.qteCnt = o.colRangement = o.observation = toutes;
        const auto& d = imprime(o);
        std::vector<double> regles;
        // A line whose two ends share the same x is a vertical rule, and these are the column
        // borders. The first page is enough, as the single stock line fills no more.
        for (const Drawn& i : d.items)
            if (i.kind == Drawn::Line && i.x == i.x2 && i.page == 1)
                regles.push_back(i.x);
        std::sort(regles.begin(), regles.end());
        const auto titre = textes(d, Lire_Lang(QStringLiteral("FInvt011558tit")));
        ASSERT_EQ(titre.size(), 1u);
        // TextWidth measures in the printer's current font, which after the run need not be the
        // heading's. The recorded font and size must be put back first, or the right edge would be
        // wrong.
        imprimante->SetFontName(titre[0]->fontName);
        imprimante->SetFontSize(titre[0]->fontSize);
        const double debut = titre[0]->x, fin = debut + imprimante->TextWidth(titre[0]->text);
        // The search starts from the middle of the heading, so it finds the column the heading
        // mostly lies in even if an edge crosses a rule. The rule found is the right border and
        // the one before it the left; the assertion makes sure both exist before they are read.
        const auto droite = std::lower_bound(regles.begin(), regles.end(), (debut + fin) / 2);
        ASSERT_TRUE(droite != regles.begin() && droite != regles.end());
        EXPECT_GE(debut, *(droite - 1)) << toutes;
        EXPECT_LE(fin, *droite) << toutes;
    }
}

class FInvt01TestInventaire : public InventaireTest {};

TEST_F(FInvt01TestInventaire, HeadingsFollowTheOrderAndTheChosenColumns)
{
    Ligne(1, 1, 1, 1, 0, 1);
    // Turns short endings into the translated headings: "0058tit" is looked up as
    // "FInvt010058tit".
    auto titres = [](const char* cles) {
        QStringList l;
        for (const QString& c : QString::fromLatin1(cles).split(u' '))
            l << Lire_Lang(QStringLiteral("FInvt01") + c);
        return l;
    };
    // Collects the column headings of the first page in the order they are drawn, so a comparison
    // checks their order too. They are recognised by height, between 400 and 900 below the top
    // margin. The run in the loop's header sets that margin before it is read.
    auto entetes = [this](const OptionsInv& o) {
        QStringList l;
        for (const Drawn& i : imprime(o).items)
            if (i.kind == Drawn::Text && i.page == 1 && i.y > gMiseEnPage.Haut + 400 && i.y < gMiseEnPage.Haut + 900)
                l << i.text;
        l.removeAll(QStringLiteral(" "));
        return l;
    };
    OptionsInv o;
    o.cliId = 1;
    o.ordre = OrdreInv::Couleur;
    // In the colour order the country and region headings, 1992 and 0786, come after the vintage;
    // in the geographical order below they lead the line.
    EXPECT_EQ(entetes(o), titres("0058tit 0060tit 0064tit 0362tit 1992tit 0786tit 0068tit 1558tit"));
    o.ordre = OrdreInv::Geographique;
    o.prixUn = o.qteCnt = o.observation = true;
    EXPECT_EQ(entetes(o),
              titres("1992tit 0786tit 0058tit 0060tit 0064tit 0362tit 0068tit 0184tit 0360tit 1558tit 0494tit"));
}

// A row or column stored as a blank is trimmed before printing, but the comma and its space
// remain, so " " and "4" give ", 4".
TEST_F(FInvt01TestInventaire, CellsPrintRowCommaColumn)
{
    const int a = Ligne(1, 1, 1, 1, 0, 4);
    const int r = Casier(1, QStringLiteral("A"));
    Case(r, a, "A", "3");
    Case(r, a, " ", "4");
    Case(r, a, "B", " ");
    OptionsInv o;
    o.cliId = 1;
    o.ordre = OrdreInv::Rangement;
    o.detail = true;
    const QStringList t = imprime(o).texts();
    EXPECT_TRUE(t.contains(QStringLiteral("A, 3")));
    EXPECT_TRUE(t.contains(QStringLiteral(", 4")));
    EXPECT_TRUE(t.contains(QStringLiteral("B, ")));
}

// ---- the window -----------------------------------------------------------

class FenetreInvTest : public InventaireTest {
protected:
    // The window takes its state from the settings and gPlan, so a test must set both before
    // calling this. Its choices are saved on Unload, which is why the tests close it explicitly.
    std::unique_ptr<FInvt01> ouvre()
    {
        auto f = std::make_unique<FInvt01>();
        f->Load();
        return f;
    }
    // Lists the page break boxes still on offer. It asks isHidden because Qt reports a child of a
    // window that is not on screen as not visible, even when nobody has hidden it. Box 11, the
    // page per rack, lies outside this range.
    static QList<int> visibles(const FInvt01& f)
    {
        QList<int> v;
        for (int n = 12; n <= 16; ++n)
            if (!f.Check[n]->isHidden())
                v << n;
        return v;
    }
    static QList<int> coches(const FInvt01& f)
    {
        QList<int> v;
        for (int n = 12; n <= 16; ++n)
            if (f.Check[n]->isChecked())
                v << n;
        return v;
    }
};

class FInvt01Test : public FenetreInvTest {};

// A saved level n ticks the boxes from 12 to 12 + n and shows one more, so "2" ticks 12, 13 and 14
// and offers 15 as well. A blank ticks none and shows all five.
TEST_F(FInvt01Test, PageBreakSettingOpensTheBoxes)
{
    struct Cas {
        const char* pre;
        QList<int> coches, visibles;
    } cas[] = {{"0", {12}, {12, 13}}, {"2", {12, 13, 14}, {12, 13, 14, 15}}, {" ", {}, {12, 13, 14, 15, 16}}};
    for (const Cas& c : cas) {
        Setting_Save(gSetting, QStringLiteral("InvPre"), QString::fromLatin1(c.pre));
        auto f = ouvre();
        EXPECT_EQ(coches(*f), c.coches) << c.pre;
        EXPECT_EQ(visibles(*f), c.visibles) << c.pre;
        f->Unload();
    }
}

TEST_F(FInvt01Test, WithoutRacksTheRackChoicesAreOff)
{
    // The saved choices ask for the rack order and the rack box, so the test shows that the
    // missing racks override what was saved, not merely that the defaults are off.
    Setting_Save(gSetting, QStringLiteral("InvCla"), QStringLiteral("2"));
    Setting_Save(gSetting, QStringLiteral("InvRng"), QStringLiteral("1"));
    gPlan = false;
    auto f = ouvre();
    EXPECT_TRUE(f->Option0->isChecked());
    EXPECT_FALSE(f->Option2->isEnabled());
    EXPECT_FALSE(f->Check[6]->isEnabled());
    EXPECT_FALSE(f->Check[6]->isChecked());
    EXPECT_FALSE(f->Check[10]->isEnabled());
    f->Unload();
}

TEST_F(FInvt01Test, ChoicesSurviveClosingAndReopening)
{
    {
        auto f = ouvre();
        f->Option1->setChecked(true);
        f->Check[7]->setChecked(true);
        f->Check[9]->setChecked(true);
        f->Check[13]->setChecked(true);
        f->Unload();
    }
    EXPECT_EQ(Setting_Get(gSetting, QStringLiteral("InvCla"), {}), QStringLiteral("1"));
    // Box 13 is break level 1, which is what gets saved. In the colour order the country's box 12
    // is hidden, so the levels start at 13.
    EXPECT_EQ(Setting_Get(gSetting, QStringLiteral("InvPre"), {}), QStringLiteral("1"));
    auto f = ouvre();
    EXPECT_TRUE(f->Option1->isChecked());
    EXPECT_TRUE(f->Check[7]->isChecked());
    EXPECT_TRUE(f->Check[9]->isChecked());
    EXPECT_FALSE(f->Check[8]->isChecked());
    EXPECT_TRUE(f->Check[13]->isChecked());
    EXPECT_TRUE(f->Check[12]->isHidden());
    f->Unload();
}

// In the rack order the box "A page per rack" is offered ticked and can be
// unticked: racks then follow one another on a page.
TEST_F(FInvt01Test, APagePerRackIsTheUsersChoice)
{
    Case(Casier(1, QStringLiteral("A")), Ligne(1, 1, 1, 1, 0, 1), "A", "1");
    Case(Casier(1, QStringLiteral("B")), Ligne(1, 5, 1, 1, 0, 1), "A", "1");
    auto f = ouvre();
    f->Option2->setChecked(true);
    EXPECT_FALSE(f->Check[11]->isHidden());
    EXPECT_TRUE(f->Check[11]->isEnabled());
    EXPECT_TRUE(f->Check[11]->isChecked());
    f->Impr->click();
    f->Check[11]->setChecked(false);
    f->Impr->click();
    ASSERT_EQ(imprimante->documents().size(), 2u);
    // Every bottle is placed, one in each rack, so no extra group follows: two racks make two
    // pages, and one page once the box is cleared.
    EXPECT_EQ(imprimante->documents()[0].pages, 2);
    EXPECT_EQ(imprimante->documents()[1].pages, 1);
    f->Unload();
}

TEST_F(FInvt01Test, FilterPanelChainsTheListsAndNarrowsThePrint)
{
    Ligne(1, 1, 1, 1, 0, 6);
    Ligne(1, 6, 1, 1, 0, 2);
    Setting_Save(gSetting, QStringLiteral("InvPre"), QStringLiteral("0"));
    auto f = ouvre();
    f->Sel->click();
    EXPECT_EQ(f->Sel->text(), Lire_Lang(QStringLiteral("FInvt011550btn")));
    EXPECT_FALSE(f->Frame2->isEnabled());
    ASSERT_EQ(f->LPays->count(), 2);
    EXPECT_EQ(f->LPays->currentIndex(), -1);

    // No country chosen: two beeps, nothing printed.
    const int bips = ui::beepCount();
    f->Impr->click();
    EXPECT_EQ(ui::beepCount() - bips, 2);
    EXPECT_TRUE(imprimante->documents().empty());

    f->LPays->setCurrentIndex(f->LPays->findText(QStringLiteral("Italie")));
    // The saved level "0" had box 12 ticked. Choosing one country makes a break by country
    // pointless, so that box disappears with its tick and only the region's is offered.
    EXPECT_EQ(visibles(*f), QList<int>{13});
    EXPECT_TRUE(coches(*f).isEmpty());
    EXPECT_EQ(f->LTer->count(), 1);
    EXPECT_EQ(f->LTer->itemText(0), QStringLiteral("Val d'Aoste"));
    f->Impr->click();
    ASSERT_EQ(imprimante->documents().size(), 1u);
    const QStringList t = imprimante->documents()[0].texts();
    EXPECT_TRUE(t.contains(QStringLiteral("Rosso")));
    // The French wine is in stock and would print under this name, so its absence shows that the
    // chosen country reached the query.
    EXPECT_FALSE(t.contains(QStringLiteral("Les Vignes")));

    f->Sel->click();
    EXPECT_EQ(f->Sel->text(), Lire_Lang(QStringLiteral("FInvt011548btn")));
    EXPECT_EQ(f->LPays->count(), 0);
    f->Unload();
}

TEST_F(FInvt01Test, EmptySheetShowsAMessageAndPrintsNothing)
{
    auto f = ouvre();
    // The script must exist and know the expected message before the click, since the box opens
    // while the click is still being handled.
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("FInvt010228mes")));
    f->Impr->click();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(imprimante->documents().empty());
    EXPECT_TRUE(f->Impr->isEnabled());
    EXPECT_TRUE(f->Annul->isHidden());
    f->Unload();
}

TEST_F(FInvt01Test, CancelDuringARunDropsTheDocumentAndClosesTheWindow)
{
    // The queued click below is not carried out when it is posted. It waits for the event loop,
    // which first turns inside the printing run, so the cancel lands in the middle of it.
    for (int cnd = 0; cnd < 5; ++cnd)
        Ligne(1, 1, 1, 1, cnd, 1, 10 + cnd);
    auto f = ouvre();
    f->Check[7]->setChecked(true);
    // The cancel arrives while the run lets the window's events through.
    QMetaObject::invokeMethod(f->Annul, &QPushButton::click, Qt::QueuedConnection);
    f->Impr->click();
    ASSERT_EQ(imprimante->documents().size(), 1u);
    // The cancelled document stays in the recorder's list, marked as killed, so the list has one
    // entry even though nothing came out on paper.
    EXPECT_TRUE(imprimante->documents()[0].killed);
    // The run closes the window but the test still owns the object, so its state can be read here.
    EXPECT_FALSE(f->estCharge());
}

}  // namespace
