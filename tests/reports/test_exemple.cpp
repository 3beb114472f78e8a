// The stock and entries reports of the sample cellar, against its script.
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

#include "EtatCave.h"
#include "db/Exemple.h"
#include "db/Ouverture.h"
#include "reports/Fvadu5.h"

namespace {

class Exemple : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        etat::GlobauxAuDepart();
        CreeBaseExemple(folder->file("vadutest.txt"), folder->file(kBaseExemple));
        gFicPath.clear();  // no file chosen: the sample opens
        Ouvrir_Base();
        ASSERT_EQ(gBaseOuverte, -1);
        adodb::Connection c;
        c.Open(gFicPath);
        etat::ChoisitClient(c.Scalar(QString::fromUtf8("SELECT Cli_Id FROM Client WHERE Prénom = 'Claire'")).toInt());
        ASSERT_GT(gCliId, 0);
    }
    void TearDown() override
    {
        if (f) {
            f->Unload();
            delete f;
        }
        etat::GlobauxALaFin();
        BaseTest::TearDown();
    }
    void Ouvre(const char* mode)
    {
        gModeEtat = QLatin1String(mode);
        f = new Fvadu5;
        f->Load();
        f->show();
        f->Form_Activate();
    }
    Fvadu5* f = nullptr;
};

// What the script leaves to Claire: 33 stock lines holding 118 bottles; in
// 2024, 13 entries of 67 bottles.
TEST_F(Exemple, ClairesStockAndHerEntriesOf2024)
{
    Ouvre("0");
    EXPECT_EQ(Setting_Get(gSetting, "Fvadu5Tri0", "?"), "9");
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 33);
    EXPECT_EQ(gTotalBout, 118);
    EXPECT_TRUE(f->texteStatut().startsWith("Total: Containers: 118, Value: "))
        << f->texteStatut().toStdString();
    f->Unload();
    delete f;
    f = nullptr;

    gDateDebut = vb::DateSerial(2024, 1, 1);
    gDateFin = vb::DateSerial(2024, 12, 31);
    Ouvre("1");
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 13);
    EXPECT_EQ(gTotalBout, 67);
}

}  // namespace
