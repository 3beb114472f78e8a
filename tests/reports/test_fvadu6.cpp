/*
 * Drives the criteria window Fvadu6 by calling its handlers directly, then checks the globals it
 * leaves for the report. Rows go into the database first, Ouvre6 opens the window in a given mode,
 * and Choisit moves criteria from Crit1 to List1 before OK_Click ends the choice. The chosen order
 * is read from gCriteres and the count from gNbCriteres, while a counter stands in for what
 * follows OK. The last test opens no window and compares the criteria names across sections of the
 * language files.
 */
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <set>

#include "EtatCave.h"
#include "db/Connexion.h"
#include "platform/profile/Profile.h"
#include "db/access/Terroir.h"
#include "reports/Fvadu6.h"

using namespace etat;

namespace {

// Has static storage so that the lambda in gSuite can reach it without a capture; SetUp zeroes it
// for each test.
int gOuvertures = 0;

class Fvadu6Test : public EtatCave {
protected:
    void SetUp() override
    {
        EtatCave::SetUp();
        gOuvertures = 0;
        Fvadu6::gSuite = [] { ++gOuvertures; };
    }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down; f is still null if the test
        // stopped before Ouvre6, and deleting null does nothing.
        delete f;
        EtatCave::TearDown();
    }
    // The mode is set before Load so that the window already finds it there. Call this once per
    // test, as f is overwritten without a delete.
    void Ouvre6(const char* mode)
    {
        Ouvre();
        gModeEtat = mode;
        f = new Fvadu6;
        f->Load();
    }
    // Picks a criterion by name and validates it with all its values or with one.
    void Choisit(const QString& critere, const QString& valeur = {})
    {
        const auto trouves = f->Crit1->findItems(critere, Qt::MatchExactly);
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_EQ(trouves.size(), 1) << critere.toStdString();
        f->Crit1->setCurrentItem(trouves[0]);
        // Moving the current item or ticking a button from code emits no click, so each handler is
        // called by hand after the change.
        f->Crit1_Click();
        if (!valeur.isEmpty()) {
            // Without a value the option buttons stay as they are, so a test that has ticked OV1
            // must put OT1 back before asking for all values.
            f->OV1->setChecked(true);
            f->OV1_Click();
            Valeur(valeur);
        }
        f->ValSel_Click();
    }
    // Takes the first entry whose trimmed text matches. Entries with the same text can't be told
    // apart here, which is why the test on regions walks the rows itself.
    void Valeur(const QString& valeur)
    {
        for (int i = 0; i < f->Lst1->count(); ++i)
            if (vb::Trim(f->Lst1->item(i)->text()) == valeur) {
                f->Lst1->setCurrentRow(i);
                f->Lst1_Click();
                return;
            }
        ADD_FAILURE() << "no value " << valeur.toStdString();
    }
    QStringList Valeurs() const
    {
        QStringList l;
        for (int i = 0; i < f->Lst1->count(); ++i)
            l << vb::Trim(f->Lst1->item(i)->text());
        return l;
    }
    // Cuts each slot of gCriteres to its first 14 characters and trims it. A free slot gives an
    // empty string, so callers compare just the leading ones.
    static QStringList Emplacements()
    {
        QStringList l;
        for (const QString& c : gCriteres)
            l << vb::Trim(vb::Left(c, 14));
        return l;
    }
    Fvadu6* f = nullptr;
};

TEST_F(Fvadu6Test, SevenDescriptiveCriteriaMergeRows)
{
    Stock({});
    if (gBaseOuverte == 0)
        zzInitvadu();  // the settings are stored in an open database
    Setting_Save(gSetting, "intTriDate", "1");
    Setting_Save(gSetting, "TriMois", "1");
    Ouvre6("3");
    gTriDate = 0;  // no report window has run yet
    for (const char* c : {"Country", "Region", "Colour", "Appellation", "Wine", "Vintage", "Container"})
        Choisit(c);
    EXPECT_TRUE(f->OK->isEnabled());
    f->OK_Click();
    EXPECT_EQ(gModeEtat, "A");
    EXPECT_EQ(gTypeMvt, 7);
    // Zeroed above, so the 2 was set by the window's own code after the settings were saved.
    EXPECT_EQ(gTriDate, 2);
    // Seven chosen plus the Date put in the first slot: 7 + 1 = 8.
    EXPECT_EQ(gNbCriteres, 8);
    EXPECT_EQ(Emplacements().mid(0, 3), (QStringList{"Date", "Country", "Region"}));
    EXPECT_TRUE(gLignesDetail);
    EXPECT_EQ(gOuvertures, 1);

    // Back from the report: an empty selection in the mode it was opened with.
    f->Form_Activate();
    EXPECT_EQ(gModeEtat, "3");
    EXPECT_EQ(f->List1->count(), 0);
    // The seven criteria taken are back beside Class, which was never chosen.
    EXPECT_EQ(f->Crit1->count(), 8);

    // Six descriptive criteria and the class: no merging, one row per line.
    gModeEtat = "5";
    for (const char* c : {"Country", "Region", "Colour", "Appellation", "Wine", "Vintage", "Class"})
        Choisit(c);
    f->OK_Click();
    EXPECT_EQ(gModeEtat, "5");
    // No Date is added this time, so the count is that of the seven chosen.
    EXPECT_EQ(gNbCriteres, 7);
    EXPECT_TRUE(gLignesDetail);
    EXPECT_EQ(gNbLignesEtat, 1);
}

TEST_F(Fvadu6Test, ValuesRestrictTheReport)
{
    const int latour = Stock({});
    Stock({.cru = kClassico});
    Stock({.cru = kOrme, .mil = k2018});
    Ouvre6("5");
    f->Crit1->setCurrentRow(1);  // region before any country: every region
    f->Crit1_Click();
    f->OV1->setChecked(true);
    f->OV1_Click();
    EXPECT_EQ(Valeurs(), (QStringList{"Bordeaux", "Toscane"}));
    f->OT1->setChecked(true);
    f->OT1_Click();

    Choisit("Country", "FRANCE");  // as stored
    // The country's id is now set, and the region list opened next shrinks from two names to
    // Bordeaux.
    EXPECT_EQ(gPayId, kFrance);
    f->Crit1->setCurrentItem(f->Crit1->findItems("Region", Qt::MatchExactly)[0]);
    f->Crit1_Click();
    f->OV1->setChecked(true);
    f->OV1_Click();
    EXPECT_EQ(Valeurs(), QStringList{"Bordeaux"});
    {
        // The script has to exist before the click, since the message is modal and the script
        // answers it. No row of Lst1 is chosen, so the region is not validated.
        ui::ModalScript script;
        script.message(ui::vbOK, "Choose a value in the list");
        f->ValSel->click();
    }
    Choisit("Vintage", "2015");
    // Country and Vintage only: the refused region left no entry.
    EXPECT_EQ(f->List1->count(), 2);
    EXPECT_TRUE(f->List1->item(0)->text().startsWith("Country       : FRANCE"));
    f->OK_Click();
    EXPECT_EQ(gNbCriteres, 2);
    EXPECT_FALSE(gLignesDetail);
    // The kOrme line is of vintage k2018, so the choice of 2015 drops it.
    EXPECT_EQ(Ids(), std::vector<int>{latour});
}

TEST_F(Fvadu6Test, MessagesAndTheOrderOfTheChoice)
{
    Stock({});
    Ouvre6("5");
    {
        ui::ModalScript script;
        script.message(ui::vbOK, "First pick a criterion");
        f->OV1->setChecked(true);
        f->OV1_Click();
        // With no criterion picked, the choice of one value is refused and the option falls back
        // to all values.
        EXPECT_TRUE(f->OT1->isChecked());
    }
    {
        ui::ModalScript script;
        script.message(ui::vbOK, "Choose a value in the list");
        f->Crit1->setCurrentRow(0);
        f->Crit1_Click();
        f->OV1->setChecked(true);
        f->OV1_Click();
        f->ValSel_Click();
        EXPECT_EQ(f->List1->count(), 0);
    }
    {
        ui::ModalScript script;
        script.message(ui::vbOK, "Choose at least one criterion");
        f->OK_Click();
        EXPECT_EQ(gOuvertures, 0);
    }
    // OV1 is still ticked from the refused attempt; left so, Country would ask for a value again.
    f->OT1->setChecked(true);
    f->OT1_Click();
    Choisit("Country");
    Choisit("Colour", "Rouge");
    Choisit("Wine");
    EXPECT_EQ(gCatId, kRouge);
    // PageDown moves the entry and its slot; PageUp at the top changes nothing.
    f->List1->setCurrentRow(0);
    EXPECT_TRUE(f->List1_KeyDown(Qt::Key_PageDown));
    EXPECT_EQ(Emplacements().mid(0, 3), (QStringList{"Colour", "Country", "Wine"}));
    f->List1->setCurrentRow(0);
    f->List1_KeyDown(Qt::Key_PageUp);
    EXPECT_EQ(Emplacements().mid(0, 3), (QStringList{"Colour", "Country", "Wine"}));
    // Taking the colour out: the others move up, its id and name come back.
    f->List1->setCurrentRow(0);
    // Removes the first entry, Colour after the PageDown above. Its slot is closed up, so Country
    // and Wine move to the first two.
    f->List1_DblClick();
    EXPECT_EQ(Emplacements().mid(0, 3), (QStringList{"Country", "Wine", ""}));
    EXPECT_EQ(gCatId, 0);
    // Colour returns at the head of Crit1, ahead of criteria that were never taken.
    EXPECT_EQ(f->Crit1->item(0)->text(), "Colour");
}

// Two regions of one name in two countries: each entry of the value list
// stands for its own row.
TEST_F(Fvadu6Test, ARegionIsTakenByItsRow)
{
    // Both rows are named Sud, with ids 3 and 4 under countries 1 and 2. A lookup by name would
    // give one id for both entries, and the sets below would hold one element instead of two.
    cnx.Execute("INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES ('Sud',' ',1,3,'x')");
    cnx.Execute("INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES ('Sud',' ',2,4,'x')");
    Ouvre6("5");
    f->Crit1->setCurrentItem(f->Crit1->findItems("Region", Qt::MatchExactly)[0]);
    f->Crit1_Click();
    f->OV1->setChecked(true);
    f->OV1_Click();
    std::set<int> pays, regions;
    for (int i = 0; i < f->Lst1->count(); ++i) {
        if (vb::Trim(f->Lst1->item(i)->text()) != "Sud")
            continue;
        f->Lst1->setCurrentRow(i);
        f->Lst1_Click();
        pays.insert(gTerroir.Pay_Id);
        regions.insert(gTerId);
    }
    EXPECT_EQ(pays, (std::set<int>{kFrance, kItalie}));
    EXPECT_EQ(regions, (std::set<int>{3, 4}));
}

TEST(CriteriaTexts, AgreeAcrossTheThreeSections)
{
    for (const char* langue : {"French", "English", "Spanish"}) {
        const QString fichier = testsupport::dataDir() + "/" + langue + ".lang";
        for (const char* k : {"1992", "0786", "0058", "0060", "0064", "0070", "0068", "0788", "0772", "0774"}) {
            const QString cle = QString::fromLatin1(k);
            // The three defaults differ ("?", "!", "#"), so a key absent from two sections can't
            // pass as equal texts.
            const QString rapport = profile::GetPrivateProfileString("Fvadu5", cle + "tit", "?", fichier);
            const QString requete = profile::GetPrivateProfileString("Mdbvadu", cle + "lab", "!", fichier);
            EXPECT_EQ(rapport, requete) << langue << " " << k;
            // Names are cut at 14 characters when slots are read, so 13 still leaves a blank after
            // the longest.
            EXPECT_LE(rapport.size(), 13) << langue << " " << k;
            if (cle != "0772") {
                const QString choix = profile::GetPrivateProfileString(
                    "Fvadu6", cle + (cle == "0774" ? "lab" : "lst"), "#", fichier);
                EXPECT_EQ(choix, rapport) << langue << " " << k;
            }
        }
    }
}

}  // namespace
