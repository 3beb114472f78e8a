// Consultation windows and movement lists, on the sample cellar.
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "app/EtatRapport.h"
#include "app/Langue.h"
#include "app/MVadu1.h"
#include "app/Selection.h"
#include "db/Connexion.h"
#include "db/Exemple.h"
#include "db/Ouverture.h"
#include "db/access/Client.h"
#include "db/access/Cmnt.h"
#include "db/access/Devise.h"
#include "db/access/ListesMvt.h"
#include "db/access/Solde.h"
#include "platform/adodb/Connection.h"
#include "platform/print/RecordingPrinter.h"
#include "platform/vb/Vb.h"
#include "ui/consult/Consultation.h"
#include "ui/consult/Fvadu4.h"
#include "ui/consult/Fvadu40.h"
#include "ui/consult/FvaduB.h"

namespace {

class ConsultTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        CreeBaseExemple(folder->file("vadutest.txt"), folder->file(kBaseExemple));
        gFicPath = folder->file("absente.mdb");
        Ouvrir_Base();
        ASSERT_EQ(gBaseOuverte, -1);
        gFmtDate = QStringLiteral("E");
        vb::setSeparators(u'.', u',');
        gPlan = true;
        gDroits = QStringLiteral("ALL");
        Proprietaire(QStringLiteral("Claire"));
    }
    QVariant Valeur(const QString& sql, const QVariantList& p = {})
    {
        adodb::Connection c;
        c.Open(gFicPath);
        return c.Scalar(sql, p);
    }
    void Proprietaire(const QString& prenom)
    {
        gClient.Cli_Id = Valeur("SELECT Cli_Id FROM Client WHERE Prénom = ?", {prenom}).toInt();
        Client_FindById(gClient);
        gCliId = gClient.Cli_Id;
        gDeviseCli.Dev_Id = gClient.Monnaie;
        Devise_FindById(gDeviseCli);
    }
    // The stock line of a wine of the current owner, by wine name and vintage.
    int32_t Ligne(const QString& vin, const QString& mil, const QString& cat = {})
    {
        return Valeur("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id JOIN Mill m ON m.Mil_Id = "
                      "s.Mil_Id JOIN Categ k ON k.Cat_Id = s.Cat_Id WHERE s.Cli_Id = ? AND c.CruLib = ? AND "
                      "m.MilLib = ? AND (? = '' OR k.CatLib = ?)",
                      {gCliId, vin, mil, cat, cat})
            .toInt();
    }
};

TEST_F(ConsultTest, FillsLayMovementsOut)
{
    gSolde.Sol_Id = Ligne("Haut-Pradelles", "2016");
    ASSERT_NE(gSolde.Sol_Id, 0);
    Solde_FindById(gSolde);
    ListeTriee l;
    ListeMvtDetail(l);
    ASSERT_EQ(l.texts.size(), 2);
    const double jan14 = vb::DateSerial(2023, 1, 14);
    EXPECT_EQ(l.texts[0], vb::Format(static_cast<qint64>(jan14), QStringLiteral("00000")) + "E000000600062.00");
    EXPECT_EQ(l.texts[1].mid(5, 8), QStringLiteral("S0000001"));
    vb::setSeparators(u',', u' ');
    ListeMvtDetail(l);
    EXPECT_EQ(l.texts[0].right(8), QStringLiteral("00062,00"));
    vb::setSeparators(u'.', u',');
    EXPECT_EQ(vb::Format(static_cast<qint64>(vb::DateSerial(1927, 5, 18)), QStringLiteral("00000")), "10000");

    ListeMvtDates(l);
    EXPECT_EQ(l.texts[0], QStringLiteral("20230114E") + l.texts[0].right(8));
    EXPECT_EQ(l.texts[0].size(), 17);

    // The whole history of a wine, every vintage: by vintage, then date.
    Rec_Selection sel;
    sel.Cli_Id = gCliId;
    sel.Cat_Id = gSolde.Cat_Id;
    sel.App_Id = Valeur("SELECT App_Id FROM Solde WHERE Sol_Id = ?", {Ligne("Delorme-Aubry Brut Réserve", ".")}).toInt();
    sel.Cru_Id = Valeur("SELECT Cru_Id FROM Solde WHERE Sol_Id = ?", {Ligne("Delorme-Aubry Brut Réserve", ".")}).toInt();
    sel.Cat_Id = Valeur("SELECT Cat_Id FROM Solde WHERE Sol_Id = ?", {Ligne("Delorme-Aubry Brut Réserve", ".")}).toInt();
    sel.Mil_Id = -1;
    ListeHistoVin(l, sel);
    ASSERT_FALSE(l.texts.isEmpty());
    for (const QString& t : l.texts)
        EXPECT_EQ(t.size(), 28) << t.toStdString();
    EXPECT_TRUE(l.texts[0].startsWith(QStringLiteral(".   "))) << l.texts[0].toStdString();
    EXPECT_TRUE(std::is_sorted(l.texts.begin(), l.texts.end(),
                               [](const QString& a, const QString& b) { return ListeTriee::Compare(a, b) < 0; }));
    // Same day: the entry sorts first.
    ListeTriee t;
    t.AddItem(QStringLiteral("2016BTL     20240101S0000001"));
    t.AddItem(QStringLiteral("2016BTL     20240101E0000009"));
    EXPECT_EQ(t.texts[0].mid(20, 1), QStringLiteral("E"));
}

}  // namespace
