/*
 * Checks countries and their regions: names with apostrophes, finds, renames, deletions and the
 * lists. Records are built by Pays and Region, passed to the table functions and filled in by
 * them, while gEtatPays and gEtatTerroir hold the current row and its state. The filtered lists
 * read the country from gPays, so it must be set before they are called. Rows are also inserted
 * through the fixture's helpers, with # standing for the apostrophe as in the stored form.
 */
#include <gtest/gtest.h>

#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "platform/ui/ListSink.h"
#include "test_cru_cellier.h"

namespace {

// Only the name is set here; Pay_Id is filled by an add or by a successful find.
Rec_Pays Pays(const QString& nom)
{
    Rec_Pays p;
    p.PayLib = nom;
    return p;
}

// A country of 0 serves the find that goes by name alone.
Rec_Terroir Region(const QString& nom, int pay)
{
    Rec_Terroir t;
    t.TerLib = nom;
    t.Pay_Id = pay;
    return t;
}

// Each call uses a new sink, so the result holds only what this filler added.
QStringList Remplie(void (*filler)(ui::ListSink&))
{
    ui::StringListSink l;
    filler(l);
    return l.texts;
}

TEST_F(CellierTest, CountryNamesWithApostrophesAndCase)
{
    for (const char* nom : {"Côte d'Ivoire", "France", "Pays'Bas"}) {
        Rec_Pays p = Pays(nom);
        Pays_AddNew(p);
        EXPECT_GT(p.Pay_Id, 0);
    }
    EXPECT_EQ(gEtatPays.Nb, 3);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Pays WHERE PayLib = 'Côte d#Ivoire'").toInt(), 1);

    struct Cas {
        const char* cherche;
        const char* trouve;  // "" when nothing matches
    };
    // "Côte d" finds nothing because the whole name has to match, not its beginning. The quotes in
    // the last entry belong to the searched name and must not change the filter.
    const Cas cas[] = {
        {"Côte d'Ivoire", "Côte d'Ivoire"}, {"FRANCE", "France"}, {"Pays'Bas", "Pays'Bas"}, {"Côte d", ""},
        {"O'Neill' OR ''='", ""},
    };
    for (const Cas& k : cas) {
        Rec_Pays f = Pays(k.cherche);
        // The bookmark is kept to show that a failed find leaves it where it was, although Fin
        // becomes -1 and the record is emptied.
        const QVariant signet = gEtatPays.Signet;
        Pays_FindByLib(f);
        EXPECT_EQ(f.PayLib.trimmed(), k.trouve) << k.cherche;
        // The first character of an empty string is the terminating zero, so an expected ""
        // selects -1.
        EXPECT_EQ(gEtatPays.Fin, *k.trouve ? 0 : -1) << k.cherche;
        if (!*k.trouve) {
            EXPECT_EQ(f.Pay_Id, 0);
            EXPECT_EQ(gEtatPays.Signet, signet);
        }
    }
}

TEST_F(CellierTest, CountryUpdateRereadsButRegionUpdateDoesNot)
{
    const int a = pays("Autriche");
    pays("Brésil");
    terroir("Alsace", a);
    terroir("Bourgogne", a);

    Rec_Pays p = Pays("Autriche");
    Pays_FindByLib(p);
    p.PayLib = "Z'land";
    Pays_Update(p);
    EXPECT_EQ(p.PayLib.trimmed(), "Z'land");  // as typed: a second Update stores it again
    EXPECT_EQ(gModifBase, "1");
    // The renamed country now sorts last, so "Brésil" coming first shows that the update reread
    // the rows in order.
    Pays_MoveFirst(p);
    EXPECT_EQ(p.PayLib.trimmed(), "Brésil");
    Pays_MoveNext(p);
    EXPECT_EQ(p.PayLib.trimmed(), "Z'land");

    Rec_Terroir t = Region("Alsace", a);
    Terroir_FindByLibPay(t);
    t.TerLib = "Savoie";
    Terroir_Update(t);
    // Terroir_Update does not reread the rows, so without this call the walk could still follow
    // the order from before the rename.
    gEtatTerroir.Rs->Requery();  // as the rename window does
    QStringList vues;
    for (Terroir_MoveFirst(t); gEtatTerroir.Fin == 0; Terroir_MoveNext(t))
        vues << t.TerLib.trimmed();
    EXPECT_EQ(vues, (QStringList{"Bourgogne", "Savoie"}));
}

TEST_F(CellierTest, RegionFindsByCountry)
{
    const int fr = pays("France");
    const int it = pays("Italie");
    const int ter = terroir("Val d#Aoste", it);
    terroir("Piémont", fr);

    // The region exists, but under Italy: the find needs both name and country to match.
    Rec_Terroir t = Region("Val d'Aoste", fr);
    Terroir_FindByLibPay(t);
    EXPECT_EQ(gEtatTerroir.Fin, -1);
    EXPECT_TRUE(t.TerLib.estVide());

    t = Region("Val d'Aoste", it);
    Terroir_FindByLibPay(t);
    EXPECT_EQ(t.Ter_Id, ter);
    EXPECT_EQ(t.TerLib.trimmed(), "Val d'Aoste");

    // Without a country the name alone decides, in any case, and the find fills in Pay_Id.
    t = Region("val d'aoste", 0);
    Terroir_FindByLib(t);
    EXPECT_EQ(t.Ter_Id, ter);
    EXPECT_EQ(t.Pay_Id, it);
}

TEST_F(CellierTest, CountryAndRegionLists)
{
    const int fr = pays("France");
    const int eq = pays("Équateur");
    const int es = pays("Espagne");
    pays("Allemagne");
    const int rioja = terroir("Rioja", es);
    terroir("La Mancha", es);
    const int bdx = terroir("Bordeaux", fr);
    terroir("Bordeaux", eq);
    terroir("Côte d#Or", fr);
    const int aSpain = app("Rioja", es, rioja);
    const int aFr = app("Pauillac", fr, bdx);
    solde(1, cru("Viña", aSpain, titre("."), article(" ")), 0);  // empty line
    solde(2, cru("Latour", aFr, 1, 1), 3);
    solde(1, cru("Lafite", aFr, 1, 1), 2);
    ouvre();

    // The accent does not count in the order: "Équateur" sorts as Eq, before "Espagne".
    EXPECT_EQ(Remplie(ListePay), (QStringList{"Allemagne", "Équateur", "Espagne", "France"}));
    // Spain's only stock line has a balance of 0 and is left out. France has two lines with
    // bottles and is listed once.
    EXPECT_EQ(Remplie(ListePaySol), (QStringList{"France"}));
    EXPECT_EQ(Remplie(ListeTer), (QStringList{"Bordeaux", "Bordeaux", "Côte d'Or", "La Mancha", "Rioja"}));

    gPays.Pay_Id = fr;
    EXPECT_EQ(Remplie(ListeTerPay), (QStringList{"Bordeaux", "Côte d'Or"}));
    EXPECT_EQ(Remplie(ListeTerPay2), Remplie(ListeTerPay));
    EXPECT_EQ(Remplie(ListeTerPaySol), (QStringList{"Bordeaux"}));
    gPays.Pay_Id = es;
    EXPECT_TRUE(Remplie(ListeTerPaySol).isEmpty());

    // The fillers append.
    ui::StringListSink l;
    ListeTerPay(l);
    ListeTerPay2(l);
    EXPECT_EQ(l.texts, (QStringList{"La Mancha", "Rioja", "La Mancha", "Rioja"}));
}

TEST_F(CellierTest, DeletingTheLastCountry)
{
    pays("Chili");
    pays("Pérou");
    Rec_Pays p;
    Pays_MoveFirst(p);
    Pays_Delete();
    EXPECT_EQ(gEtatPays.Nb, 1);
    Pays_MoveFirst(p);
    EXPECT_EQ(p.PayLib.trimmed(), "Pérou");
    Pays_Delete();
    EXPECT_EQ(gEtatPays.Nb, 0);
    EXPECT_EQ(gEtatPays.Fin, -1);
    EXPECT_EQ(gModifBase, "0");
    // Moving to the first row of an empty table must only report Fin -1.
    Pays_MoveFirst(p);
    EXPECT_EQ(gEtatPays.Fin, -1);
}

}  // namespace
