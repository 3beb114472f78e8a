#include "db/access/Recap.h"
#include "test_categ_cave.h"

namespace {

using RecapTest = famb::Cave;

TEST_F(RecapTest, SummaryOfAReport)
{
    const int france = pays("France");
    const int bordeaux = terroir("Bordeaux", france);
    const int libournais = terroir("Libournais", france);
    app("SAINT JULIEN", france, bordeaux);
    app("Saint Julien", france, libournais);  // same name, other region
    app("Pomerol", france, libournais);
    categ("Rouge");
    categ("Vin d#orange");
    mill("2005");
    mill(".");
    mill("1998");
    Categ_Open();  // counted before another user adds a row

    categ("Blanc");
    ChargeCat();
    ChargeMil();
    ChargeApp();
    auto libelles = [](const std::vector<Rec_Recap>& r) {
        QStringList l;
        for (size_t i = 1; i < r.size(); ++i)
            l << r[i].Lib.trimmed();
        return l;
    };
    // One element per row the loader read, whatever the family counted.
    EXPECT_EQ(gEtatCateg.Nb, 2);
    EXPECT_EQ(libelles(gRecapCat), (QStringList{"Blanc", "Rouge", "Vin d'orange"}));
    EXPECT_EQ(libelles(gRecapMil), (QStringList{".", "1998", "2005"}));
    EXPECT_EQ(libelles(gRecapApp), (QStringList{"Pomerol", "Saint Julien", "Saint Julien"}));
    for (const auto* r : {&gRecapCat, &gRecapMil, &gRecapApp})
        for (const Rec_Recap& e : *r) {
            EXPECT_EQ(e.Nb, 0);
            EXPECT_EQ(e.Mnt, 0);
        }

    // The report rows: 6 and 12 bottles of two red wines of 2005 from the two
    // "Saint Julien", 3 orange bottles without vintage.
    struct Ligne {
        const char *cat, *mil, *app;
        int nb;
        double prix;
    };
    const Ligne lignes[] = {{"Rouge", "2005", "Saint Julien", 6, 10.0},
                            {"Rouge ", "2005", "Saint Julien", 12, 20.0},
                            {"Vin d'orange", ".", "Pomerol", 3, 5.0}};
    for (const Ligne& l : lignes)
        for (auto [recap, lib] : {std::pair{&gRecapCat, l.cat}, {&gRecapMil, l.mil}, {&gRecapApp, l.app}})
            Recap_Ajoute(*recap, QString::fromUtf8(lib), l.nb, l.nb * l.prix);

    const int rouge = Recap_Cherche(gRecapCat, "Rouge");
    EXPECT_EQ(gRecapCat[size_t(rouge)].Nb, 18);
    EXPECT_DOUBLE_EQ(gRecapCat[size_t(rouge)].Mnt, 300.0);
    EXPECT_EQ(gRecapMil[size_t(Recap_Cherche(gRecapMil, "2005"))].Nb, 18);
    EXPECT_EQ(gRecapMil[size_t(Recap_Cherche(gRecapMil, "."))].Nb, 3);
    EXPECT_EQ(gRecapCat[size_t(Recap_Cherche(gRecapCat, "Vin d'orange"))].Nb, 3);
    EXPECT_EQ(gRecapCat[size_t(Recap_Cherche(gRecapCat, "Blanc"))].Nb, 0);
    // Both appellations of one name are counted under the first.
    EXPECT_EQ(gRecapApp[2].Nb, 18);
    EXPECT_EQ(gRecapApp[3].Nb, 0);
    // Element 0 matches no label, not even an empty one; an unknown label is dropped.
    for (const auto* r : {&gRecapCat, &gRecapMil, &gRecapApp})
        EXPECT_EQ((*r)[0].Nb, 0);
    EXPECT_EQ(Recap_Cherche(gRecapMil, ""), -1);
    Recap_Ajoute(gRecapMil, "1066", 5, 0);
    int total = 0;
    for (const Rec_Recap& e : gRecapMil)
        total += e.Nb;
    EXPECT_EQ(total, 21);
}

TEST_F(RecapTest, SummaryOfEmptyTables)
{
    Categ_Open();
    gRecapCat.assign(5, Rec_Recap());
    ChargeCat();
    ChargeApp();
    EXPECT_EQ(gRecapCat.size(), 1u);
    EXPECT_EQ(gRecapApp.size(), 1u);
}

}  // namespace
