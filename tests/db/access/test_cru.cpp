/*
 * Builds a small cellar by plain SQL, then runs the `Cru` functions on it: display lists, finds,
 * writes, and look-ups that tolerate other apostrophes and letter cases. Finds take a record
 * holding the search key and fill it with the row found, while `gEtatCru` carries the end flag,
 * the row count, the bookmark and the filter that the next move obeys. The lists read their
 * criteria from global records instead, so a test sets `gApp`, `gClient` or `gTerroir` before
 * calling them. The last test needs no database and checks only that clearing the global records
 * restores their blank widths.
 */
#include <gtest/gtest.h>

#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/ui/ListSink.h"
#include "test_cru_cellier.h"

namespace {

class CruTest : public CellierTest {
protected:
    void SetUp() override
    {
        // The ids feed one another: a region needs its country's id, and an appellation needs
        // both. The base part must come first, since it opens the connection that these inserts
        // use.
        CellierTest::SetUp();
        fr = pays("France");
        bdx = terroir("Bordeaux", fr);
        bgn = terroir("Bourgogne", fr);
        pauillac = app("Pauillac", fr, bdx);
        vosne = app("Vosne", fr, bgn);
        // The title "." and the blank article mean none: a wine that has both is displayed by its
        // bare name.
        point = titre(".");
        chateau = titre("Château");
        blanc = article(" ");
        la = article("la");
        ouvre();
    }
    // A search key rather than a full wine: the other fields keep their defaults, so a find that
    // needs the country or region must have them set by the caller.
    Rec_Cru Vin(const QString& nom, int appId)
    {
        Rec_Cru c;
        c.CruLib = nom;
        c.App_Id = appId;
        return c;
    }
    // A wine to add: in France, Bordeaux, titled "." without article.
    Rec_Cru NouveauVin(const QString& nom, int appId)
    {
        Rec_Cru c = Vin(nom, appId);
        c.Pay_Id = fr;
        c.Ter_Id = bdx;
        c.Tit_Id = point;
        c.Art_Id = blanc;
        return c;
    }
    int fr = 0, bdx = 0, bgn = 0, pauillac = 0, vosne = 0, point = 0, chateau = 0, blanc = 0, la = 0;
};

TEST_F(CruTest, DisplayListsKeepIdsAndFlagsAligned)
{
    const int latour = cru("Latour", pauillac, chateau, blanc, false);
    const int bulles = cru("Bulles d#or", pauillac, point, la, true);
    const int aigle = cru("Aigle", pauillac, point, blanc, false);
    // Has neither stock nor tasting, so it may appear only in a list that does not look at them.
    cru("Sans stock", pauillac, chateau, blanc);
    solde(1, latour, 3);
    solde(2, latour, 1);     // another owner: still listed once
    solde(1, latour, 2, 2);  // another container
    // A zero balance, and this wine's only stock line: it separates the lists that accept an empty
    // line from the one that wants bottles.
    solde(2, bulles, 0);
    solde(1, aigle, 5);

    gApp.App_Id = pauillac;
    gApp.Pay_Id = fr;
    gApp.Ter_Id = bdx;
    // Three parallel lists: position `i` in each describes the same wine, which is how a displayed
    // name leads back to its id and flag.
    ui::StringListSink vins, ids, effs;
    ListeCruApp(vins, ids, effs);
    // Sorted on the bare name, not on the text displayed: "La Bulles d'or" falls under B and
    // "Château Latour" under L. The article, stored as "la", gets its capital on display.
    EXPECT_EQ(vins.texts, (QStringList{"Aigle", "La Bulles d'or", "Château Latour"}));
    EXPECT_EQ(ids.texts,
              (QStringList{QString::number(aigle), QString::number(bulles), QString::number(latour)}));
    // Flags come out as text, -1 for true and 0 for false, the values held in the column.
    EXPECT_EQ(effs.texts, (QStringList{"0", "-1", "0"}));
    // The title and article of the last wine listed stay current.
    EXPECT_EQ(gTitre.TitLib.trimmed(), "Château");
    EXPECT_TRUE(gArt.ArtLib.estVide());

    // Twice without clearing: every list gets a second copy, still aligned.
    ListeCruApp(vins, ids, effs);
    ASSERT_EQ(vins.Count(), 6);
    EXPECT_EQ(ids.Count(), 6);
    EXPECT_EQ(effs.Count(), 6);
    // Both copies must have the same order: the ids at positions 3 to 5 repeat those at 0 to 2.
    EXPECT_EQ(ids.texts.mid(3), ids.texts.mid(0, 3));

    // Owner 2 has one bottle of Latour and an empty line for Bulles. Aigle belongs to owner 1
    // alone and must drop out.
    gClient.Cli_Id = 2;
    vins.Clear(), ids.Clear(), effs.Clear();
    ListeCruAppCli(vins, ids, effs);
    EXPECT_EQ(vins.texts, (QStringList{"La Bulles d'or", "Château Latour"}));
    EXPECT_EQ(ids.texts, (QStringList{QString::number(bulles), QString::number(latour)}));
    EXPECT_EQ(effs.texts, (QStringList{"-1", "0"}));

    ui::StringListSink noms;
    ListeCruAppCli2(noms);
    // These two variants give the stored name without title or article, though still with "#"
    // turned into an apostrophe.
    EXPECT_EQ(noms.texts, (QStringList{"Bulles d'or", "Latour"}));
    noms.Clear();
    ListeCruAppCli3(noms);
    EXPECT_EQ(noms.texts, (QStringList{"Bulles d'or", "Latour"}));

    vins.Clear(), ids.Clear();
    ListeCruAppSol(vins, ids);
    // Bulles goes because its balance is 0. Aigle is listed while owner 2 is current, so this list
    // does not depend on the owner.
    EXPECT_EQ(vins.texts, (QStringList{"Aigle", "Château Latour"}));
    EXPECT_EQ(ids.texts, (QStringList{QString::number(aigle), QString::number(latour)}));

    // This list goes by region and ignores stock, which brings in "Sans stock".
    gTerroir.Ter_Id = bdx;
    noms.Clear();
    ListeCruAppTer(noms);
    EXPECT_EQ(noms.texts, (QStringList{"Aigle", "Bulles d'or", "Latour", "Sans stock"}));
}

TEST_F(CruTest, TastedWinesWithoutStock)
{
    const int rom = cru("Romanée", vosne, point, la, false);
    cru("Jamais goûté", vosne, point, blanc);
    // A tasting sheet and no stock line: the stock list must stay empty while the tasting list
    // finds the wine. The other wine has neither, so it shows that belonging to the appellation is
    // not enough.
    deg(1, rom);
    gApp.App_Id = vosne;
    gApp.Pay_Id = fr;
    gApp.Ter_Id = bgn;
    ui::StringListSink vins, ids, effs;
    ListeCruApp(vins, ids, effs);
    EXPECT_EQ(vins.Count(), 0);
    ListeCruDeg(vins, ids, effs);
    EXPECT_EQ(vins.texts, (QStringList{"La Romanée"}));
    EXPECT_EQ(ids.texts, (QStringList{QString::number(rom)}));
    EXPECT_EQ(effs.texts, (QStringList{"0"}));
}

TEST_F(CruTest, FindsKeepOrDropTheirFilter)
{
    // The same name in two appellations, with other wines around them, so that a find by name
    // alone gives two rows and a walk that leaves the filter becomes visible.
    const int b1 = cru("L#Évangile", pauillac, point, blanc);
    cru("Anne", pauillac, point, blanc);
    const int bacchus = cru("Bacchus", pauillac, point, blanc);
    const int b2 = cru("L#Évangile", vosne, point, blanc);
    cru("Zoé", vosne, point, blanc);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Cru WHERE CruLib = 'L#Évangile'").toInt(), 2);

    // By name and appellation: the filter stays, MoveNext passes its only row.
    Rec_Cru c = Vin("l'évangile", vosne);
    Cru_FindByLibApp(c);
    EXPECT_EQ(c.Cru_Id, b2);
    // The find replaces the typed name with the stored spelling: "l'évangile" comes back with its
    // capitals.
    EXPECT_EQ(c.CruLib.trimmed(), "L'Évangile");
    Cru_MoveNext(c);
    EXPECT_EQ(gEtatCru.Fin, -1);

    // By name: both rows, then the end.
    c = Vin("L'Évangile", 0);
    Cru_FindByLib(c);
    QList<int> vus{c.Cru_Id};
    Cru_MoveNext(c);
    vus << c.Cru_Id;
    // Sorted because the test asks only that both rows are met, not which one comes first.
    std::sort(vus.begin(), vus.end());
    EXPECT_EQ(vus, (QList<int>{b1, b2}));
    Cru_MoveNext(c);
    EXPECT_EQ(gEtatCru.Fin, -1);

    // By id and by the whole key: the whole table again, from the found row on.
    c.Cru_Id = bacchus;
    Cru_FindById(c);
    EXPECT_TRUE(gEtatCru.Rs->Filter().empty());
    Cru_MoveNext(c);
    EXPECT_EQ(gEtatCru.Fin, 0);
    // Moving on from Bacchus reaches another wine, which a filter on the found row would have
    // prevented.
    EXPECT_EQ(c.CruLib.trimmed(), "L'Évangile");

    c = Vin("L'Évangile", vosne);
    c.Pay_Id = fr;
    c.Ter_Id = bgn;
    Cru_FindByLibPayTerApp(c);
    EXPECT_EQ(c.Cru_Id, b2);
    EXPECT_TRUE(gEtatCru.Rs->Filter().empty());
    // The same check by position for the whole-key find: the empty filter above shows the table is
    // open again, and this move shows the cursor stands on the found row rather than at the start.
    c = Vin("Bacchus", pauillac);
    c.Pay_Id = fr;
    c.Ter_Id = bdx;
    Cru_FindByLibPayTerApp(c);
    Cru_MoveNext(c);
    EXPECT_EQ(c.CruLib.trimmed(), "L'Évangile");

    // A failed find clears the record, the name included, and keeps the bookmark.
    const QVariant signet = gEtatCru.Signet;
    c = Vin("L'Évangile", vosne);
    // Vosne belongs to Bourgogne, so one wrong part of the key is enough to make the find fail.
    c.Ter_Id = bdx;
    c.Pay_Id = fr;
    Cru_FindByLibPayTerApp(c);
    EXPECT_EQ(gEtatCru.Fin, -1);
    EXPECT_TRUE(c.CruLib.estVide());
    EXPECT_EQ(c.App_Id, 0);
    EXPECT_EQ(gEtatCru.Signet, signet);
}

TEST_F(CruTest, AddUpdateDelete)
{
    Rec_Cru c = NouveauVin("  Clos d'Estournel ", pauillac);
    c.Eff_Chk = true;
    Cru_AddNew(c);
    EXPECT_GT(c.Cru_Id, 0);
    EXPECT_EQ(gEtatCru.Nb, 1);
    EXPECT_EQ(c.CruLib.trimmed(), "Clos d'Estournel");
    EXPECT_TRUE(c.Eff_Chk);
    // Fields left empty are stored as blanks at full width, 8 for the code and 64 for the comment,
    // not as empty text or null.
    EXPECT_EQ(SqlValeur("SELECT CruLab || '|' || CruCom FROM Cru WHERE Cru_Id = ?", {c.Cru_Id}).toString(),
              QString(8, ' ') + "|" + QString(64, ' '));

    c.CruLib = "Cos d'Estournel";
    c.CruCom = "Cos d'Estournel l'ancien";
    // Reset first, so that the "1" can only come from the update.
    gModifBase = "0";
    Cru_Update(c);
    EXPECT_EQ(c.CruLib.trimmed(), "Cos d'Estournel");
    EXPECT_EQ(gModifBase, "1");
    // Only the name holds "#": the comment is stored as typed.
    EXPECT_EQ(SqlValeur("SELECT CruCom FROM Cru WHERE Cru_Id = ?", {c.Cru_Id}).toString(),
              "Cos d'Estournel l'ancien");

    gModifBase = "0";
    // `Cru_Delete` takes no record: it acts on the current row, which this find sets.
    Cru_FindById(c);
    Cru_Delete();
    EXPECT_EQ(gEtatCru.Nb, 0);
    EXPECT_EQ(gEtatCru.Fin, -1);
    // Unlike the update, a delete leaves the flag alone.
    EXPECT_EQ(gModifBase, "0");
}

// The same name in the same appellation under two regions: each add ends on
// its own row, under the key's filter, whose walk holds both.
TEST_F(CruTest, AddingATwinNameEndsOnTheNewRow)
{
    Rec_Cru premier = NouveauVin("Clos l'Abbé", pauillac);
    Cru_AddNew(premier);
    // The copy carries the first wine's id along; the add must replace it with the new row's.
    Rec_Cru second = premier;
    second.Ter_Id = bgn;
    Cru_AddNew(second);
    EXPECT_GT(second.Cru_Id, premier.Cru_Id);
    EXPECT_EQ(second.Ter_Id, bgn);
    EXPECT_EQ(second.CruLib.trimmed(), "Clos l'Abbé");
    EXPECT_EQ(gEtatCru.Nb, 2);
    EXPECT_EQ(gEtatCru.Fin, 0);
    // The bookmark holds the wine's id, so it can be compared with the record directly.
    EXPECT_EQ(gEtatCru.Signet.toInt(), second.Cru_Id);
    Rec_Cru r;
    Cru_MoveNext(r);
    // The new row is the last of the two under the filter, so one move reaches the end.
    EXPECT_EQ(gEtatCru.Fin, -1);
    r = Vin("clos l'abbé", pauillac);
    Cru_FindByLibApp(r);
    // Between twins, the find stops on the older row and the walk then gives the newer one.
    EXPECT_EQ(r.Cru_Id, premier.Cru_Id);
    Cru_MoveNext(r);
    EXPECT_EQ(r.Cru_Id, second.Cru_Id);
}

// The import's find straight from the table finds what the family's find by
// name and appellation finds, and leaves its row as the one to write.
TEST_F(CruTest, FindStraightFromTheTableAgreesWithTheFamilysFind)
{
    cru("L#Évangile", pauillac, point, blanc);
    cru("L#Évangile", vosne, point, blanc);
    Rec_Cru jumeau = NouveauVin("Clos l'Abbé", pauillac);
    Cru_AddNew(jumeau);
    jumeau.Ter_Id = bgn;
    Cru_AddNew(jumeau);
    // The pairs cover another case, trailing blanks, the twins, a name that exists only in the
    // other appellation, and an unknown name. Where nothing is found, the two records must still
    // agree field by field.
    const std::pair<const char*, int> cas[] = {
        {"l'évangile", vosne},  {"L'ÉVANGILE  ", pauillac}, {"clos l'abbé", pauillac},
        {"Clos l'Abbé", vosne}, {"Inconnu", pauillac},
    };
    for (const auto& [nom, appId] : cas) {
        Rec_Cru famille = Vin(QString::fromUtf8(nom), appId);
        Cru_FindByLibApp(famille);
        // Kept aside because the second find writes the same global flag.
        const int finFamille = gEtatCru.Fin;
        Rec_Cru direct = Vin(QString::fromUtf8(nom), appId);
        Cru_TrouveLibApp(direct);
        EXPECT_EQ(gEtatCru.Fin, finFamille) << nom;
        EXPECT_EQ(direct.Cru_Id, famille.Cru_Id) << nom;
        EXPECT_EQ(direct.CruLib.str(), famille.CruLib.str()) << nom;
        // The region is what tells the twins apart: comparing it shows that both finds settle on
        // the same one.
        EXPECT_EQ(direct.Ter_Id, famille.Ter_Id) << nom;
        EXPECT_EQ(direct.Eff_Chk, famille.Eff_Chk) << nom;
        EXPECT_EQ(direct.CruMaj.str(), famille.CruMaj.str()) << nom;
    }

    // Nothing but the direct find precedes the update, so the write relies on the row which that
    // find left current.
    Rec_Cru c = Vin("l'évangile", vosne);
    Cru_TrouveLibApp(c);
    c.CruCom = "Trouvé";
    Cru_Update(c);
    EXPECT_EQ(SqlValeur("SELECT CruCom FROM Cru WHERE Cru_Id = ?", {c.Cru_Id}).toString(), "Trouvé");
}

// ’ ‘ ʼ and ' (and a typist's ´ ` ′) are one apostrophe for finding a name:
// a region, an appellation and a wine stored with one are found written with
// any other, and keep their names as written; a name stored both ways finds
// the one written alike.
TEST_F(CruTest, ANameIsFoundWhicheverApostropheItIsWrittenWith)
{
    // The first four forms are used both for storing and for searching, the last three only for
    // searching. Four stored names times seven written forms make 28 rounds.
    const QChar formes[] = {u'\'',        QChar(0x2019), QChar(0x2018), QChar(0x02BC),
                            QChar(0x00B4), QChar(u'`'),   QChar(0x2032)};
    auto ecrit = [](const char* nom, QChar a) { return QString::fromUtf8(nom).replace(u'\'', a); };
    // Only the straight apostrophe becomes "#"; the others go into the table unchanged. "Pays
    // d'Oc" is thus stored as "Pays d#Oc", while "Val d’Aoste" keeps its curly mark.
    auto stocke = [](QString nom) { return nom.replace(u'\'', u'#'); };
    // One name of each kind stored with each apostrophe.
    const char* const regions[] = {"Pays d'Oc", "Val d'Aoste", "Côtes d'Auvergne", "Coteaux d'Ancenis"};
    const char* const vins[] = {"Clos de l'Oratoire", "Château d'Yquem", "Domaine de l'Aigle",
                                "Cave d'Esclans"};
    // One row per name, holding the ids of its region, its appellation and its wine in that order.
    int ids[4][3];
    for (int i = 0; i < 4; ++i) {
        ids[i][0] = terroir(stocke(ecrit(regions[i], formes[i])), fr);
        ids[i][1] = app(stocke(ecrit(regions[i], formes[i])), fr, ids[i][0]);
        ids[i][2] = cru(stocke(ecrit(vins[i], formes[i])), ids[i][1], point, blanc);
    }
    for (int i = 0; i < 4; ++i) {
        for (const QChar a : formes) {
            SCOPED_TRACE(ecrit(vins[i], a).toStdString());
            const std::optional<Rec_Terroir> region = Terroir_ParLibPay(ecrit(regions[i], a), fr);
            ASSERT_TRUE(region.has_value());
            EXPECT_EQ(region->Ter_Id, ids[i][0]);
            // The name comes back with the apostrophe it was stored with, not the one used in the
            // search.
            EXPECT_EQ(region->TerLib.trimmed(), ecrit(regions[i], formes[i]));
            Rec_App appellation;
            appellation.AppLib = ecrit(regions[i], a);
            appellation.Ter_Id = ids[i][0];
            App_LitParLibTer(appellation);
            EXPECT_EQ(appellation.App_Id, ids[i][1]);
            Rec_Cru famille = Vin(ecrit(vins[i], a), ids[i][1]);
            Cru_FindByLibApp(famille);
            EXPECT_EQ(famille.Cru_Id, ids[i][2]);
            EXPECT_EQ(famille.CruLib.trimmed(), ecrit(vins[i], formes[i]));
            // The unknown name comes first to show that one miss does not stop the batch or shift
            // its answers: result `i` belongs to record `i`, which is filled in place.
            std::vector<Rec_Cru> lot{Vin("Inconnu", ids[i][1]), Vin(ecrit(vins[i], a), ids[i][1])};
            EXPECT_EQ(Cru_TrouveLibApps(lot), (std::vector<bool>{false, true}));
            EXPECT_EQ(lot[1].Cru_Id, ids[i][2]);
        }
    }
    // Two wines of one appellation that differ only by their apostrophe. Either would match both
    // searches, so the exact spelling has to take precedence.
    const int droit = cru("Clos l#Abbé", pauillac, point, blanc);
    const int courbe = cru(QStringLiteral("Clos l\u2019Abbé"), pauillac, point, blanc);
    for (const auto& [nom, id] : {std::pair{QStringLiteral("Clos l'Abbé"), droit},
                                  std::pair{QStringLiteral("Clos l\u2019Abbé"), courbe}}) {
        Rec_Cru direct = Vin(nom, pauillac);
        Cru_TrouveLibApp(direct);
        EXPECT_EQ(direct.Cru_Id, id);
    }
}

// A name in Turkish is found written as Turkish cases its i's (I ı, İ i),
// in capitals or not: by a window's find and by the import's look-ups alike.
// A dotted and a dotless i in small letters stay two letters.
TEST_F(CruTest, ATurkishNameIsFoundInCapitals)
{
    struct Cas {
        const char *stocke, *cherche;
        bool trouve;
    } cas[] = {
        // A name stored in capitals is not found through a dotless ı: its I
        // would find every dotted i as well (Kavaklidere).
        {"Kavaklıdere Yakut", "KAVAKLIDERE YAKUT", true}, {"KAVAKLIDERE YAKUT", "Kavaklıdere Yakut", false},
        {"İzmir Kırmızı", "İZMİR KIRMIZI", true},         {"Kırmızı İzmir", "kırmızı izmir", true},
        {"Chianti Classico", "CHIANTI CLASSICO", true},   {"Kavaklıdere Yakut", "Kavaklidere Yakut", false},
    };
    int n = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.cherche);
        // Each case gets its own country, because "Kavaklıdere Yakut" is stored by two of them and
        // a shared country would mix their regions.
        const int pid = pays(QStringLiteral("Pays %1").arg(++n));
        const int region = terroir(QString::fromUtf8(c.stocke), pid);
        const int appellation = app(QString::fromUtf8(c.stocke), pid, region);
        const int vin = cru(QString::fromUtf8(c.stocke), appellation, point, blanc);
        const std::optional<Rec_Terroir> r = Terroir_ParLibPay(QString::fromUtf8(c.cherche), pid);
        EXPECT_EQ(r.has_value(), c.trouve);
        if (r) {
            EXPECT_EQ(r->TerLib.trimmed(), QString::fromUtf8(c.stocke));
        }
        Rec_App a;
        a.AppLib = QString::fromUtf8(c.cherche);
        // The id comes from the insert, not from the region look-up above, so this step is tested
        // even when the region was not found.
        a.Ter_Id = region;
        App_LitParLibTer(a);
        // A miss leaves the id at 0.
        EXPECT_EQ(a.App_Id, c.trouve ? appellation : 0);
        Rec_Cru famille = Vin(QString::fromUtf8(c.cherche), appellation);
        Cru_FindByLibApp(famille);
        EXPECT_EQ(famille.Cru_Id, c.trouve ? vin : 0);
        std::vector<Rec_Cru> lot{Vin(QString::fromUtf8(c.cherche), appellation)};
        EXPECT_EQ(Cru_TrouveLibApps(lot), std::vector<bool>{c.trouve});
    }
}

TEST(RecordResets, FillEveryWidth)
{
    // Every field checked for a reset value of its own is first dirtied where it matters: the ids
    // are set to 5 and the texts to "x", so a clear that skipped them would show.
    gApp.AppLib = "x";
    gApp.App_Id = gApp.Pay_Id = gApp.Ter_Id = 5;
    gCru.Eff_Chk = true;
    gCru.CruCom = "x";
    gCru.Cru_Id = gCru.Tit_Id = gCru.Art_Id = gCru.Pay_Id = gCru.Ter_Id = gCru.App_Id = 5;
    gPays.PayLAb = "x";
    gPays.Pay_Id = 5;
    gTerroir.TerLib = "x";
    gTerroir.Pay_Id = gTerroir.Ter_Id = 5;
    gTitre.TitLib = "x";
    gTitre.Tit_Id = 5;
    gArt.ArtLib = "x";
    gArt.Art_Id = 5;
    App_Clear();
    Cru_Clear();
    Pays_Clear();
    Terroir_Clear();
    Titre_Clear();
    Art_Clear();
    // The `Maj` fields go back to sixteen zeros, whereas the other texts go back to blanks.
    const QString zeros(16, '0');
    // `str()` is compared untrimmed, since the width is the point: 32 for these names, 8 for
    // codes, 64 for the wine's comment and 16 for the article.
    EXPECT_EQ(gApp.AppLib.str(), QString(32, ' '));
    EXPECT_EQ(gApp.AppLab.str(), QString(8, ' '));
    EXPECT_EQ(gApp.AppMaj.str(), zeros);
    EXPECT_EQ(gApp.App_Id + gApp.Pay_Id + gApp.Ter_Id, 0);
    EXPECT_EQ(gCru.CruCom.str(), QString(64, ' '));
    EXPECT_EQ(gCru.CruLAb.str(), QString(8, ' '));
    EXPECT_EQ(gCru.CruMaj.str(), zeros);
    EXPECT_FALSE(gCru.Eff_Chk);
    EXPECT_EQ(gCru.Cru_Id + gCru.Tit_Id + gCru.Art_Id + gCru.Pay_Id + gCru.Ter_Id + gCru.App_Id, 0);
    EXPECT_EQ(gPays.PayLAb.str(), QString(8, ' '));
    EXPECT_EQ(gPays.PayMaj.str(), zeros);
    EXPECT_EQ(gPays.Pay_Id, 0);
    EXPECT_EQ(gTerroir.TerLib.str(), QString(32, ' '));
    EXPECT_EQ(gTerroir.TerMaj.str(), zeros);
    EXPECT_EQ(gTerroir.Pay_Id + gTerroir.Ter_Id, 0);
    EXPECT_EQ(gTitre.TitLib.str(), QString(32, ' '));
    EXPECT_EQ(gTitre.TitMaj.str(), zeros);
    EXPECT_EQ(gTitre.Tit_Id, 0);
    EXPECT_EQ(gArt.ArtLib.str(), QString(16, ' '));
    EXPECT_EQ(gArt.ArtMaj.str(), zeros);
    EXPECT_EQ(gArt.Art_Id, 0);
}

}  // namespace
