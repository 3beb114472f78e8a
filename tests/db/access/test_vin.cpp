#include <gtest/gtest.h>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "db/access/Vin.h"
#include "platform/adodb/Connection.h"

namespace {

class NomsDuVin : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        OuvreExemple();
    }
    // A value of the sample cellar.
    QVariant Valeur(const QString& sql, const QVariantList& p = {})
    {
        adodb::Connection c;
        c.Open(gFicPath);
        return c.Scalar(sql, p);
    }
    int32_t Id(const char* sql, const QString& valeur)
    {
        return Valeur(QString::fromUtf8(sql), {valeur}).toInt();
    }
    // The key of the stock line of a wine (by its short label) and a vintage.
    CleVin Cle(const QString& abrege, const QString& millesime)
    {
        CleVin c;
        c.Cru_Id = Id("SELECT Cru_Id FROM Cru WHERE CruLAb = ?", abrege);
        c.Mil_Id = Id("SELECT Mil_Id FROM Mill WHERE MilLib = ?", millesime);
        const QVariantList ids = {c.Cru_Id, c.Mil_Id};
        const QString ligne = QStringLiteral(" FROM Solde WHERE Cru_Id = ? AND Mil_Id = ?");
        c.Pay_Id = Valeur(QStringLiteral("SELECT Pay_Id") + ligne, ids).toInt();
        c.Ter_Id = Valeur(QStringLiteral("SELECT Ter_Id") + ligne, ids).toInt();
        c.Cat_Id = Valeur(QStringLiteral("SELECT Cat_Id") + ligne, ids).toInt();
        c.App_Id = Valeur(QStringLiteral("SELECT App_Id") + ligne, ids).toInt();
        return c;
    }
};

// Country, region, colour, appellation, title, article, wine and vintage.
std::string Textes(const NomsVin& n)
{
    const QStringList t = {n.pays.PayLib.trimmed(), n.terroir.TerLib.trimmed(), n.categ.CatLib.trimmed(),
                           n.app.AppLib.trimmed(),  n.titre.TitLib.trimmed(),   n.art.ArtLib.trimmed(),
                           n.cru.CruLib.trimmed(),  n.mill.MilLib.trimmed()};
    return t.join(u'|').toStdString();
}

TEST_F(NomsDuVin, EveryNameOfAStockLineKey)
{
    struct Cas {
        const char* abrege;
        const char* millesime;
        const char* noms;
    } cas[] = {
        // An apostrophe, stored as "#", comes back.
        {"CASTELV", "2017",
         "Italy|Tuscany|Red|Brunello di Montalcino|Tenuta||Castelvecchio di Sant'Angelo|2017"},
        // No title ("."), a blank article.
        {"MONTALD", "2019", "Italy|Piedmont|Red|Barbaresco|.||Cascina Montaldo|2019"},
        {"AUBIERS", "2014", "France|Bordeaux|Red|Margaux|Chateau|la|Tour des Aubiers|2014"},
    };
    for (const Cas& c : cas) {
        const CleVin cle = Cle(QString::fromUtf8(c.abrege), QString::fromUtf8(c.millesime));
        ASSERT_NE(cle.Pay_Id, 0) << c.abrege;
        const NomsVin n = Vin_Noms(cle);
        EXPECT_EQ(Textes(n), c.noms) << c.abrege;
        EXPECT_EQ(n.cru.Cru_Id, cle.Cru_Id);
        EXPECT_EQ(n.titre.Tit_Id, n.cru.Tit_Id);
        EXPECT_EQ(n.art.Art_Id, n.cru.Art_Id);
        // Each family stands on the row it found, as after its own find.
        for (const Rec_EtatTable* e : {&gEtatPays, &gEtatTerroir, &gEtatCateg, &gEtatApp, &gEtatCru,
                                       &gEtatTitre, &gEtatArt, &gEtatMill})
            EXPECT_EQ(e->Fin, 0) << c.abrege;

        // The upper levels read from the rows: the wine alone names them all.
        CleVin seul;
        seul.Cru_Id = cle.Cru_Id;
        const NomsVin h = Vin_Noms(seul, VinPays | VinTerroir | VinApp | VinNom | VinAppDuCru |
                                             VinTerroirDeLApp | VinPaysDuTerroir);
        QStringList sansCle = QString::fromUtf8(c.noms).split(u'|');
        sansCle[2].clear();
        sansCle[7].clear();
        EXPECT_EQ(Textes(h), sansCle.join(u'|').toStdString());
    }
}

TEST_F(NomsDuVin, IdsNoLongerThereAndPartsNotAsked)
{
    CleVin cle = Cle(QStringLiteral("CASTELV"), QStringLiteral("2017"));
    // A wine and a vintage gone: their records, and the wine's title and
    // article, come back cleared; the others are read.
    CleVin parti = cle;
    parti.Cru_Id = Valeur(QStringLiteral("SELECT max(Cru_Id) + 1 FROM Cru")).toInt();
    parti.Mil_Id = Valeur(QStringLiteral("SELECT max(Mil_Id) + 1 FROM Mill")).toInt();
    NomsVin n = Vin_Noms(parti);
    EXPECT_EQ(Textes(n), "Italy|Tuscany|Red|Brunello di Montalcino||||");
    EXPECT_EQ(n.cru.Cru_Id, 0);
    EXPECT_EQ(n.mill.Mil_Id, 0);
    EXPECT_EQ(n.titre.Tit_Id, 0);
    EXPECT_EQ(gEtatCru.Fin, -1);
    EXPECT_EQ(gEtatMill.Fin, -1);

    // Only the parts asked are read, into the current records for Vin_Charge:
    // the title without the wine leaves gCru as it was.
    Rec_Cru avant;
    avant.Cru_Id = 777;
    avant.CruLib = QStringLiteral("untouched");
    gCru = avant;
    gPays = Rec_Pays();
    gEtatApp.Fin = 1;  // no find of the appellations
    Vin_Charge(cle, VinTitre | VinPays);
    EXPECT_EQ(gTitre.TitLib.trimmed(), QStringLiteral("Tenuta"));
    EXPECT_EQ(gPays.PayLib.trimmed(), QStringLiteral("Italy"));
    EXPECT_EQ(gCru.Cru_Id, 777);
    EXPECT_EQ(gCru.CruLib.trimmed(), QStringLiteral("untouched"));
    EXPECT_EQ(gEtatApp.Fin, 1);
    n = Vin_Noms(cle, VinMill);
    EXPECT_EQ(Textes(n), "|||||||2017");
}

TEST_F(NomsDuVin, FromAWineRowAWalkOverTheWinesGoesOn)
{
    // Every wine named from its own row: the walk is not moved by the reads.
    int vins = 0;
    QString castelv;
    Rec_Cru c;
    for (Cru_MoveFirst(c); gEtatCru.Fin == 0; Cru_MoveNext(c)) {
        ++vins;
        gCru = Rec_Cru();
        Vin_ChargeDuCru(c, VinTitre | VinArt | VinApp | VinTerroir | VinPays);
        EXPECT_EQ(gCru.Cru_Id, 0);  // not asked
        if (c.CruLAb.trimmed() == QLatin1String("CASTELV"))
            castelv = QStringList{gPays.PayLib.trimmed(), gTerroir.TerLib.trimmed(), gApp.AppLib.trimmed(),
                                  gTitre.TitLib.trimmed(), gArt.ArtLib.trimmed()}
                          .join(u'|');
    }
    EXPECT_EQ(vins, Valeur(QStringLiteral("SELECT count(*) FROM Cru")).toInt());
    EXPECT_EQ(castelv, QStringLiteral("Italy|Tuscany|Brunello di Montalcino|Tenuta|"));
}

}  // namespace
