/*
 * Checks how vintage labels are stored, found, deleted and listed. The record holds four
 * characters, so labels read back from it are compared at that width. The list fillers take only
 * the sink: the client, wine, category and container come from globals, which must be set before
 * the call. gEtatMill reports the row count in Nb, and in Fin 0 on a current row or -1 without
 * one.
 */
#include "test_categ_cave.h"

namespace {

using MillTest = famb::Cave;

TEST_F(MillTest, VintageLabelsAreStoredAsTyped)
{
    struct Cas {
        const char* saisi;
        const char* stocke;
    };
    // An empty label is stored as four spaces, while "05" keeps its two characters without
    // padding.
    const Cas cas[] = {
        {"05", "05"},
        {"", "    "},
        {"l'an", "l'an"},   // no apostrophe conversion, and no broken filter
        {"19982", "1998"},  // cut at 4 by the record
    };
    for (const Cas& k : cas) {
        Rec_Mill m;
        m.MilLib = k.saisi;
        const int avant = gEtatMill.Nb;
        Mill_AddNew(m);
        EXPECT_EQ(gEtatMill.Fin, 0) << k.saisi;
        EXPECT_GT(m.Mil_Id, 0);
        EXPECT_EQ(gEtatMill.Nb, avant + 1);
        EXPECT_EQ(SqlValeur("SELECT MilLib FROM Mill WHERE Mil_Id = ?", {m.Mil_Id}).toString(), k.stocke);

        Rec_Mill t;
        // Trimming makes the empty case search with an empty label, which must still find the row
        // holding four spaces. "19982" is looked up as "1998", the form it was cut to.
        t.MilLib = QString::fromUtf8(k.stocke).trimmed();
        Mill_FindByLib(t);
        EXPECT_EQ(t.Mil_Id, m.Mil_Id) << k.saisi;
        EXPECT_EQ(t.MilLib.str(), vb::Fixed(QString::fromUtf8(k.stocke), 4));
    }
    Rec_Mill absent;
    absent.MilLib = "2099";
    Mill_FindByLib(absent);
    EXPECT_EQ(gEtatMill.Fin, -1);
    // A failed find blanks the label in the caller's record.
    EXPECT_EQ(absent.MilLib.str(), "    ");

    // Delete every vintage: the count ends at 0 with no current row.
    Rec_Mill m;
    // Each pass starts again from the first row, because the deletion removed the current one. The
    // loop ends when MoveFirst finds no row and sets Fin to -1.
    for (Mill_MoveFirst(m); gEtatMill.Fin == 0; Mill_MoveFirst(m))
        Mill_Delete();
    EXPECT_EQ(gEtatMill.Nb, 0);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Mill").toInt(), 0);
}

TEST_F(MillTest, VintageListsAndTheirOrder)
{
    const int dupont = client("Dupont");
    const int autre = client("Martin");
    const int rouge = categ("Rouge");
    const int blanc = categ("Blanc");
    const int bouteille = cont("Bouteille");
    const int magnum = cont("Magnum", 1.5);
    const int france = pays("France");
    const int bordeaux = terroir("Bordeaux", france);
    const int medoc = app("Médoc", france, bordeaux);
    const int latour = cru("Latour", medoc);
    const int margaux = cru("Margaux", medoc);
    const int v05 = mill("2005"), v10 = mill("2010"), v98 = mill("1998"), vNone = mill(".");
    mill("2020");                                     // in no stock line
    solde(dupont, latour, rouge, v05, bouteille, 0);  // a zero balance counts
    solde(dupont, latour, rouge, v05, magnum);        // listed once
    solde(dupont, latour, rouge, v98, bouteille);
    solde(dupont, latour, blanc, v10, bouteille);
    solde(dupont, margaux, rouge, vNone, bouteille);
    // The year 2001 belongs to the other client, so only the unfiltered ListeMil may show it.
    solde(autre, latour, rouge, mill("2001"), bouteille);

    Mill_Open();
    gClient.Cli_Id = dupont;
    gCru.Cru_Id = latour;
    gCateg.Cat_Id = rouge;
    gCont.Cnt_Id = magnum;
    gApp.App_Id = medoc;
    gPays.Pay_Id = france;
    gTerroir.Ter_Id = bordeaux;

    using Filler = void (*)(ui::ListSink&);
    struct Cas {
        const char* nom;
        Filler filler;
        QStringList attendu;
    };
    // For red Latour, ListeMilFiltre leaves out 2010, which is a white. ListeMilCruCli ignores the
    // category and keeps it. ListeMilCruCnt gives 2005 alone, the one vintage held in magnum.
    const Cas cas[] = {
        {"ListeMil", ListeMil, {"2020", "2010", "2005", "2001", "1998", "."}},
        {"ListeMilFiltre", ListeMilFiltre, {"2005", "1998"}},
        {"ListeMilCruCnt", ListeMilCruCnt, {"2005"}},
        {"ListeMilCruCli", ListeMilCruCli, {"2010", "2005", "1998"}},
        {"ListeMilCruCat", ListeMilCruCat, {"1998", "2005"}},  // the one ascending list, which clears first
    };
    for (const Cas& k : cas) {
        ui::StringListSink l;
        // This entry tells the fillers apart: it stays in front when a filler appends and
        // disappears when the filler clears the sink.
        l.AddItem("x");
        k.filler(l);
        QStringList attendu = k.attendu;
        if (k.filler != ListeMilCruCat)
            attendu.prepend("x");
        EXPECT_EQ(l.texts, attendu) << k.nom;
    }

    // MoveFirst and MoveNext walk the labels upwards.
    Rec_Mill m;
    QStringList vus;
    for (Mill_MoveFirst(m); gEtatMill.Fin == 0; Mill_MoveNext(m))
        vus << m.MilLib.trimmed();
    // Labels are ordered as text, so "." comes before the digits.
    EXPECT_EQ(vus, (QStringList{".", "1998", "2001", "2005", "2010", "2020"}));
}

}  // namespace
