/*
 * Checks the window title built for a selection of stock movements and the copying of one
 * criterion's label into the current report line. Both functions take their input from globals and
 * not from arguments, so the fixtures fill these first and a test sets the mode, dates or
 * criterion just before the call. TitreSelection gives its result back, while CopieLibCritere
 * writes to gLigneCourante.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "app/SousTitre.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

using testsupport::FrameTest;

namespace {

class SousTitreTest : public FrameTest {
protected:
    void SetUp() override
    {
        // Must come first, since folder belongs to the base class. The language file then supplies
        // the three words the title is made of.
        FrameTest::SetUp();
        folder->write("T.lang", "[MVadu1]\n0368lab=Entries from\n0374lab=Exits from\n0470lab=to\n");
        gFicLang = folder->file("T.lang");
        // The blank at the end is intended: together with the one added before the file name it
        // gives the two blanks in the expected title, where the name is also in lower case.
        gTitreAppli = "Vadu V08.03 ";
        gBaseLib = "Stock.MDB";
        strFormTrt = "Caller";
    }
    void TearDown() override
    {
        gModeEtat.clear();
        gDateDebut = gDateFin = 0;
        FrameTest::TearDown();
    }
};

TEST_F(SousTitreTest, TitreSelection)
{
    const double mars1 = vb::DateSerial(2014, 3, 1);
    const double mars31 = vb::DateSerial(2014, 3, 31);
    const QString base = "Vadu V08.03  'stock.mdb'";
    struct Cas {
        const char* mode;
        double debut, fin;
        const char* fmt;
        QString attendu;
    };
    // Only modes 3 and 4 add a period. "E" writes the day first and "U" the month first. A start
    // of 0 leaves its place empty, while an end of 0 is written as day zero of the date count,
    // 30/12/1899.
    const Cas cas[] = {
        {"3", mars1, mars31, "E", base + "  Entries from 01/03/2014 to 31/03/2014"},
        {"4", mars1, mars31, "U", base + "  Exits from 03/01/2014 to 03/31/2014"},
        {"3", 0, mars31, "E", base + "  Entries from to 31/03/2014"},
        {"4", mars1, 0, "E", base + "  Exits from 01/03/2014 to 30/12/1899"},
        {"1", mars1, mars31, "E", base},
        {"2", mars1, mars31, "E", base},
        {"", mars1, mars31, "E", base},
    };
    for (const Cas& c : cas) {
        gModeEtat = c.mode;
        gDateDebut = c.debut;
        gDateFin = c.fin;
        gFmtDate = c.fmt;
        EXPECT_EQ(TitreSelection(), c.attendu) << "mode " << c.mode;
        // The caller's name must be back in strFormTrt after the call, whichever mode was used.
        EXPECT_EQ(strFormTrt, "Caller");
    }
}

class CopieLibCritereTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gTitPays = "Country";
        gTitTer = "Region";
        gTitCla = "Class";
        gTitCat = "Colour";
        gTitApp = "Appellation";
        gTitCru = "Wine";
        gTitMil = "Vintage";
        gTitCnt = "Container";
        gTitFou = "Supplier";
        gTitDat = "Date";
        // Only row 2 is filled, so reading row 1 by mistake would give empty fields and fail. r
        // refers into the array and must not outlive the next ReDim.
        gLignesEtat.ReDim(2);
        Rec_Etat& r = gLignesEtat(2);
        r.PayLib = "France";
        r.TerLib = "Bordeaux";
        r.ClaLib = "Grand cru classé";
        r.CatLib = "Red";
        r.AppLib = "Pauillac";
        r.CruLib = "Château Latour";
        r.MilLib = "2015";
        r.CntLib = "Magnum";
        r.FouNom = "Maison Dupont";
        r.Date = vb::DateSerial(2020, 5, 17);
        gIndice = 2;
        gLigneCourante = Rec_Etat();
    }
    void TearDown() override { gLignesEtat.ReDim(0); }
};

TEST_F(CopieLibCritereTest, CopiesTheFieldOfTheLevel)
{
    const Rec_Etat& r = gLignesEtat(2);
    struct Cas {
        // niveau is compared with the column titles set in SetUp, and attendu fills in the one
        // field that should be copied.
        const char* niveau;
        std::function<void(Rec_Etat&)> attendu;
    };
    const Cas cas[] = {
        {"Country", [&](Rec_Etat& e) { e.PayLib = r.PayLib; }},
        {"Region", [&](Rec_Etat& e) { e.TerLib = r.TerLib; }},
        {"Class", [&](Rec_Etat& e) { e.ClaLib = r.ClaLib; }},
        {"Colour", [&](Rec_Etat& e) { e.CatLib = r.CatLib; }},
        {"Appellation", [&](Rec_Etat& e) { e.AppLib = r.AppLib; }},
        {"Wine", [&](Rec_Etat& e) { e.CruLib = r.CruLib; }},
        {"Vintage", [&](Rec_Etat& e) { e.MilLib = "2015"; }},
        {"Container", [&](Rec_Etat& e) { e.CntLib = r.CntLib; }},
        {"Supplier", [&](Rec_Etat& e) { e.FouNom = r.FouNom; }},
        {"Date", [&](Rec_Etat& e) { e.Date = r.Date; }},
        {"country", [](Rec_Etat&) {}},  // the comparison is exact
        {"", [](Rec_Etat&) {}},
    };
    for (const Cas& c : cas) {
        // Starts from an empty line, because CopieLibCritere leaves the other fields alone and
        // earlier copies would remain.
        gLigneCourante = Rec_Etat();
        gCritereCourant = c.niveau;
        CopieLibCritere();
        Rec_Etat attendu;
        c.attendu(attendu);
        // Compares the whole record, so a field copied in excess fails as well as a missing one.
        EXPECT_TRUE(gLigneCourante == attendu) << "level " << c.niveau;
    }
}

TEST_F(CopieLibCritereTest, FirstOfTwoEqualTitlesWinsAndABadRowIsAnError)
{
    gTitCat = "Country";
    gCritereCourant = "Country";
    // Country and colour now share a title; the country is tested first and the colour stays
    // empty.
    CopieLibCritere();
    EXPECT_EQ(gLigneCourante.PayLib, "France");
    EXPECT_TRUE(gLigneCourante.CatLib.isEmpty());

    gIndice = 3;
    try {
        CopieLibCritere();
        ADD_FAILURE() << "no error for row 3 of 2";
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number, vb::ErrSubscript);
    }
    // A level that names no column reads no row.
    gCritereCourant = "Nothing";
    EXPECT_NO_THROW(CopieLibCritere());
}

}  // namespace
