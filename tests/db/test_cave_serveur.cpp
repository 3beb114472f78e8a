// A cellar on the run's PostgreSQL server, opened by the program's own opening:
// its tables on the server, the user's settings in the local front database.
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/Cru.h"
#include "db/access/Entree.h"
#include "db/access/Setting.h"
#include "db/access/Solde.h"
#include "db/cellar/Ouverture.h"
#include "platform/adodb/Catalog.h"
#include "platform/ui/Modal.h"

using testsupport::BaseTest;

namespace {

// Disabled until the server engine keeps the collation name "C" as written
// in the families' ORDER BY (it folds it to "c", which the server lacks):
// the opening stops at the first family read.
class CaveServeur : public BaseTest {
protected:
    // A value of the front database of the program folder, read on a connection of its own.
    QVariant Frontale(const QString& sql, const QVariantList& params = {})
    {
        adodb::Connection front;
        front.Open(folder->file(kFrontale));
        return front.Scalar(sql, params);
    }
    QVariant SettingFrontale(const QString& cle)
    {
        return Frontale(QStringLiteral("SELECT SetLib FROM Setting WHERE SetCle = ?"), {cle});
    }
    int SettingsSurServeur()
    {
        return SqlValeur(QStringLiteral(
                             "SELECT count(*) FROM information_schema.tables WHERE table_name = 'setting'"))
            .toInt();
    }
};

TEST_F(CaveServeur, OpensFromTheServerWithTheSettingsInTheLocalFrontDatabase)
{
    ui::ModalScript aucunMessage;
    if (!OuvreExempleServeur())
        return;
    EXPECT_EQ(gFicOuvert, adresse);
    EXPECT_EQ(gDroits, "ALL");
    // The cellar's accounts are the server's.
    EXPECT_EQ(gFicSyst, adresse);
    // Reached straight: nothing attached, the front database's links left as they were.
    EXPECT_TRUE(gCnx->AttachedFile(QString::fromLatin1(adodb::kLinkSchema)).isEmpty());
    ASSERT_TRUE(gCnxFrontale);
    EXPECT_EQ(CnxFrontale(), gCnxFrontale.get());
    EXPECT_NE(Frontale("SELECT count(*) FROM Setting").toInt(), 0);

    // The families read the server's rows.
    const int cru = SqlValeur("SELECT max(Cru_Id) FROM Cru").toInt();
    gCru.Cru_Id = cru;
    Cru_FindById(gCru);
    EXPECT_EQ(gEtatCru.Fin, 0);
    EXPECT_EQ(gCru.CruLib.str().trimmed(),
              SqlValeur("SELECT CruLib FROM Cru WHERE Cru_Id = ?", {cru}).toString());
    Solde_MoveFirst(gSolde);
    EXPECT_EQ(gEtatSolde.Fin, 0);
    EXPECT_GT(gEtatSolde.Nb, 0);
    EXPECT_EQ(gEtatSolde.Nb, SqlValeur("SELECT count(*) FROM Solde WHERE Cli_Id = ?", {gCliId}).toInt());

    // A setting goes to the local file; an entry to the server.
    Setting_Save(gSetting, "ServeurEssai", "42");
    EXPECT_EQ(SettingFrontale("ServeurEssai").toString().trimmed(), "42");
    EXPECT_EQ(SettingsSurServeur(), 0);
    Rec_Entree e;
    Entree_MoveFirst(e);
    ASSERT_EQ(gEtatEntree.Fin, 0);
    const int entrees = SqlValeur("SELECT count(*) FROM Entree").toInt();
    e.MvE_Id = 0;
    e.QtéCnt = 17;
    Entree_AddNew(e);
    ASSERT_NE(e.MvE_Id, 0);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), entrees + 1);
    EXPECT_EQ(SqlValeur("SELECT QtéCnt FROM Entree WHERE MvE_Id = ?", {e.MvE_Id}).toInt(), 17);

    // Closed: neither connection stays; opened again, both are read back.
    const int id = e.MvE_Id;
    DB_Close();
    EXPECT_FALSE(gCnx);
    EXPECT_FALSE(gCnxFrontale);
    gFicPath = adresse;
    Ouvrir_Base();
    ASSERT_EQ(gBaseOuverte, -1);
    EXPECT_EQ(Setting_Get(gSetting, "ServeurEssai", "0"), "42");
    Rec_Entree lue;
    lue.MvE_Id = id;
    Entree_FindById(lue);
    EXPECT_EQ(gEtatEntree.Fin, 0);
    EXPECT_EQ(lue.QtéCnt, 17);
    EXPECT_EQ(SettingsSurServeur(), 0);
}

TEST_F(CaveServeur, ASettingWrittenDuringASaveOutlivesItsRollback)
{
    ui::ModalScript aucunMessage;
    if (!OuvreExempleServeur())
        return;
    const int entrees = SqlValeur("SELECT count(*) FROM Entree").toInt();
    {
        Transaction t;
        Rec_Entree e;
        Entree_MoveFirst(e);
        e.MvE_Id = 0;
        Entree_AddNew(e);
        // The front database is not held by the server's transaction, nor part of it.
        Setting_Save(gSetting, "PendantSauve", "oui");
        EXPECT_EQ(SettingFrontale("PendantSauve").toString().trimmed(), "oui");
    }
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Entree").toInt(), entrees);
    EXPECT_EQ(Setting_Get(gSetting, "PendantSauve", "non"), "oui");
}

}  // namespace
