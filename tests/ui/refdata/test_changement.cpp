// Attribute-change window on the sample cellar: its opening state, the
// stock-line cascade and the changes applied row by row.
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <gtest/gtest.h>

#include "CaveExemple.h"
#include "app/Langue.h"
#include "app/MVadu1.h"
#include "db/Connexion.h"
#include "db/Exemple.h"
#include "db/Ouverture.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/Terroir.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"
#include "ui/main/Commandes.h"
#include "ui/refdata/FvaduF.h"

namespace {

class ChangementTest : public CaveExemple {
protected:
    void SetUp() override
    {
        CaveExemple::SetUp();
        gFmtDate = QStringLiteral("E");
        vb::setSeparators(u'.', u',');
        gPlan = false;
        gSolIdSel = 0;
        gDeviseCli.Dev_Id = gClient.Monnaie;
        Devise_FindById(gDeviseCli);
    }
    static void Choisit(QComboBox* c, const QString& texte)
    {
        const int i = c->findText(texte.trimmed(), Qt::MatchFixedString);
        ASSERT_GE(i, 0) << texte.toStdString();
        c->setCurrentIndex(i);
    }
    // Goes down the cascade to the stock line of that wine and vintage.
    void Descend(FvaduF& f, const char* vin, const char* millesime)
    {
        const QString cle = Valeur(QStringLiteral(
                                       "SELECT p.PayLib || '|' || t.TerLib || '|' || a.AppLib FROM Cru c "
                                       "JOIN Pays p ON p.Pay_Id = c.Pay_Id JOIN Terroir t ON t.Ter_Id = c.Ter_Id "
                                       "JOIN App a ON a.App_Id = c.App_Id WHERE c.CruLib = ?"),
                                   {QString::fromUtf8(vin)})
                                .toString();
        const QStringList p = cle.split(u'|');
        ASSERT_EQ(p.size(), 3);
        Choisit(f.LPays, p[0]);
        Choisit(f.LTer, p[1]);
        Choisit(f.LApp, p[2]);
        const int i = f.SLCru.indexOf(QString::fromUtf8(vin));
        ASSERT_GE(i, 0);
        f.LCru->setCurrentIndex(i);
        ASSERT_EQ(f.LCnt->count(), 1);
        f.LCnt->setCurrentIndex(0);
        if (f.LMil->currentIndex() < 0)
            Choisit(f.LMil, QString::fromUtf8(millesime));
        EXPECT_EQ(f.LMil->currentText().trimmed(), QString::fromUtf8(millesime));
    }
};

TEST_F(ChangementTest, OpensOnTheFirstKindWithNothingChosen)
{
    FvaduF f;
    f.Load();
    EXPECT_TRUE(f.Opt_Maj[0]->isChecked());
    EXPECT_EQ(gTypeEnCours, ModMillesime);
    EXPECT_TRUE(f.Valider->isHidden());
    EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral("Claire Durand")));
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(f.Opt_Maj[i]->isEnabled(), FvaduF::GenreApplique(i)) << i;
    EXPECT_EQ(f.LPays->currentIndex(), -1);
    EXPECT_GT(f.LPays->count(), 3);
    // Without racks the free storage place stands in for the rack lists.
    EXPECT_FALSE(f.TNRng->isHidden());
    EXPECT_TRUE(f.LNRng->isHidden());
    f.Unload();
}

TEST_F(ChangementTest, PriceOfTheOnlyEntryReachesEntryAndStockLine)
{
    FvaduF f;
    f.Load();
    f.Opt_Maj[ModPrix]->click();
    Descend(f, "Ravenot", "2020");
    ASSERT_EQ(f.LMvt->count(), 1);
    EXPECT_EQ(f.LMvt->currentRow(), 0);
    EXPECT_TRUE(f.LMvt->item(0)->text().endsWith(u'E'));
    EXPECT_EQ(f.PrixUn->text(), QStringLiteral("31.00"));
    EXPECT_TRUE(f.Valider->isHidden());

    // Not a number, or below 0: refused, nothing stored.
    for (const char* faux : {"abc", "-3"}) {
        f.NPUn->setText(QString::fromLatin1(faux));
        EXPECT_FALSE(f.Valider->isHidden());
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF2172mes")));
        f.Valider->click();
        EXPECT_TRUE(script.done()) << faux;
    }
    const QString sql = QStringLiteral(
        "SELECT e.PrixUn || '|' || e.PrixUE || '|' || s.PrixUn FROM Entree e JOIN Cru c ON c.Cru_Id = e.Cru_Id "
        "JOIN Solde s ON s.Cru_Id = e.Cru_Id AND s.Mil_Id = e.Mil_Id AND s.Cli_Id = e.Cli_Id "
        "WHERE c.CruLib = 'Ravenot'");
    EXPECT_EQ(Valeur(sql).toString(), QStringLiteral("31.0|31.0|31.0"));
    f.NPUn->setText(QStringLiteral("12,5"));
    f.Valider->click();
    EXPECT_EQ(Valeur(sql).toString(), QStringLiteral("12.5|12.5|12.5"));
    // The window starts again on the same kind.
    EXPECT_EQ(f.LPays->currentIndex(), -1);
    EXPECT_TRUE(f.Valider->isHidden());
    f.Unload();
}

TEST_F(ChangementTest, StoragePlaceIsStoredTrimmed)
{
    FvaduF f;
    f.Load();
    f.Opt_Maj[ModRangement]->click();
    Descend(f, "Ravenot", "2020");
    EXPECT_EQ(f.TNRng->text(), QStringLiteral("Cellar, shelf 3"));
    EXPECT_FALSE(f.Valider->isHidden());
    f.TNRng->setText(QStringLiteral("   Cave du fond  "));
    f.Valider->click();
    EXPECT_EQ(Valeur("SELECT '[' || s.Empl || ']' FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id "
                     "WHERE c.CruLib = 'Ravenot'")
                  .toString(),
              QStringLiteral("[Cave du fond]"));
    f.Unload();
}

TEST_F(ChangementTest, MissingStockLineOrNewValueIsRefused)
{
    FvaduF f;
    f.Load();
    f.Opt_Maj[ModFournisseur]->click();
    {
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF2174mes")));
        f.Valider_Click();
        EXPECT_TRUE(script.done());
    }
    Descend(f, "Ravenot", "2020");
    ASSERT_GT(f.LMvt->count(), 1);
    EXPECT_EQ(f.LMvt->currentRow(), -1);
    f.LMvt->setCurrentRow(0);  // entries come first
    ASSERT_TRUE(f.LMvt->item(0)->text().endsWith(u'E'));
    EXPECT_FALSE(f.Label15->text().isEmpty());
    ASSERT_GT(f.LNFou->count(), 0);
    EXPECT_EQ(f.LNFou->findText(f.Label15->text()), -1);  // the current supplier is not offered
    const QString nouveau = f.LNFou->itemText(0);
    f.LNFou->setCurrentIndex(0);
    EXPECT_FALSE(f.Valider->isHidden());
    f.Valider->click();
    EXPECT_EQ(Valeur("SELECT f.FouNom FROM Entree e JOIN Cru c ON c.Cru_Id = e.Cru_Id "
                     "JOIN Fournisseur f ON f.Fou_Id = e.Fou_Id WHERE c.CruLib = 'Ravenot'")
                  .toString()
                  .trimmed(),
              nouveau.trimmed());
    f.Unload();
}

}  // namespace

namespace {

TEST_F(ChangementTest, AnEntryMovesToAnotherVintageWithItsRackCells)
{
    FvaduF f;
    f.Load();
    f.Opt_Maj[ModMillesime]->click();
    Descend(f, "Vaillon-Gautheron", "2022");
    ASSERT_EQ(f.LMvt->count(), 1);
    EXPECT_EQ(f.LMvt->currentRow(), 0);
    ASSERT_TRUE(f.LNMil->isEnabled());
    EXPECT_EQ(f.LNMil->findText(QStringLiteral("2022")), -1);
    Choisit(f.LNMil, QStringLiteral("2021"));
    ASSERT_FALSE(f.Valider->isHidden());
    f.Valider->click();
    const QString lignes = QStringLiteral(
        "SELECT group_concat(m.MilLib || ':' || s.QtéCnt || ':' || s.PrixUn) FROM Solde s "
        "JOIN Mill m ON m.Mil_Id = s.Mil_Id JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE c.CruLib = 'Vaillon-Gautheron'");
    EXPECT_EQ(Valeur(lignes).toString(), QStringLiteral("2021:6:27.0"));
    EXPECT_EQ(Valeur("SELECT count(*) FROM RDt r JOIN Solde s ON s.Sol_Id = r.Sol_Id JOIN Mill m ON m.Mil_Id = s.Mil_Id "
                     "JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE c.CruLib = 'Vaillon-Gautheron' AND m.MilLib = '2021'")
                  .toInt(),
              6);
    EXPECT_EQ(Valeur("SELECT m.MilLib FROM Entree e JOIN Mill m ON m.Mil_Id = e.Mil_Id JOIN Cru c ON c.Cru_Id = e.Cru_Id "
                     "WHERE c.CruLib = 'Vaillon-Gautheron'")
                  .toString(),
              QStringLiteral("2021"));
    f.Unload();
}

TEST_F(ChangementTest, ExitsMoveOnlyToALineHoldingThem)
{
    const QString lignes = QStringLiteral(
        "SELECT group_concat(m.MilLib || ':' || s.QtéCnt) FROM (SELECT * FROM Solde ORDER BY Mil_Id) s "
        "JOIN Mill m ON m.Mil_Id = s.Mil_Id JOIN Cru c ON c.Cru_Id = s.Cru_Id "
        "WHERE c.CruLib = 'Moulin de Peyrac' AND s.Cli_Id = ?");
    const QString avant = Valeur(lignes, {gClient.Cli_Id}).toString();
    EXPECT_EQ(avant, QStringLiteral("2019:3,2020:7"));
    FvaduF f;
    f.Load();
    f.Opt_Maj[ModMillesime]->click();
    Descend(f, "Moulin de Peyrac", "2019");
    ASSERT_EQ(f.LMvt->count(), 4);
    auto ligne = [&](const char* qte, QChar genre) {
        for (int i = 0; i < f.LMvt->count(); ++i) {
            const QString t = f.LMvt->item(i)->text();
            if (t.endsWith(genre) && t.split(u' ', Qt::SkipEmptyParts).value(1) == QLatin1String(qte))
                return i;
        }
        return -1;
    };
    {
        // The entry of 12 on a line of 3 cannot move.
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF0538mes")));
        f.LMvt->setCurrentRow(ligne("12", u'E'));
        EXPECT_TRUE(script.done());
        EXPECT_EQ(f.LMvt->currentRow(), -1);
    }
    {
        // Three bottles out to a vintage without a line.
        f.LMvt->setCurrentRow(ligne("3", u'S'));
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF0538mes")));
        Choisit(f.LNMil, QStringLiteral("2018"));
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(f.Valider->isHidden());
    }
    EXPECT_EQ(Valeur(lignes, {gClient.Cli_Id}).toString(), avant);
    f.LMvt->setCurrentRow(ligne("2", u'S'));
    Choisit(f.LNMil, QStringLiteral("2020"));
    ASSERT_FALSE(f.Valider->isHidden());
    f.Valider->click();
    EXPECT_EQ(Valeur(lignes, {gClient.Cli_Id}).toString(), QStringLiteral("2019:5,2020:5"));
    f.Unload();
}

}  // namespace

namespace {

TEST_F(ChangementTest, AReportRowPresetsTheLineAndLocksIt)
{
    gSolIdSel = Valeur("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id "
                       "WHERE c.CruLib = 'Ravenot' AND s.Cli_Id = ?",
                       {gClient.Cli_Id})
                    .toInt();
    ASSERT_NE(gSolIdSel, 0);
    gTypeModif = ModPrix;
    FvaduF* f = FvaduF::OuvreSurLigne(nullptr);
    for (int i = 0; i < 11; ++i)
        EXPECT_FALSE(f->Opt_Maj[i]->isEnabled()) << i;
    EXPECT_TRUE(f->Opt_Maj[ModPrix]->isChecked());
    EXPECT_EQ(f->LPays->currentText(), QStringLiteral("France"));
    EXPECT_EQ(f->LCru->currentText(), QStringLiteral("Maison Ravenot"));
    EXPECT_EQ(f->LMil->currentText().trimmed(), QStringLiteral("2020"));
    for (QWidget* w : std::initializer_list<QWidget*>{f->LPays, f->LTer, f->LApp, f->LCru, f->LCnt, f->LCat, f->LMil})
        EXPECT_TRUE(FvaduF::Verrouille(w)) << w->objectName().toStdString();
    ASSERT_EQ(f->LMvt->currentRow(), 0);
    // A read-only user never gets Valider.
    const QString droits = gDroits;
    gDroits = QStringLiteral("LEC");
    f->NPUn->setText(QStringLiteral("28"));
    EXPECT_TRUE(f->Valider->isHidden());
    gDroits = droits;
    f->NPUn->setText(QStringLiteral("29"));
    f->Valider->click();
    EXPECT_FALSE(f->estCharge());  // back to the report
    EXPECT_DOUBLE_EQ(Valeur("SELECT e.PrixUn FROM Entree e JOIN Cru c ON c.Cru_Id = e.Cru_Id WHERE c.CruLib = 'Ravenot'")
                         .toDouble(),
                     29.0);
    delete f;
    gSolIdSel = 0;
    gTypeModif = ModAucun;
}

}  // namespace

namespace {

TEST_F(ChangementTest, ARegionMovesToAnotherCountryInEveryRow)
{
    FvaduF f;
    f.Load();
    EXPECT_TRUE(f.Opt_Maj[ModPays]->isEnabled());
    f.Opt_Maj[ModPays]->click();
    Choisit(f.LPays, QStringLiteral("Hungary"));
    Choisit(f.LTer, QStringLiteral("Tokaj"));
    EXPECT_EQ(f.LNPays->findText(QStringLiteral("Hungary")), -1);
    Choisit(f.LNPays, QStringLiteral("Austria"));
    ASSERT_FALSE(f.Valider->isHidden());
    const int lignes = Valeur("SELECT count(*) FROM Entree e JOIN Terroir t ON t.Ter_Id = e.Ter_Id "
                              "WHERE t.TerLib = 'Tokaj'")
                           .toInt();
    EXPECT_GT(lignes, 0);
    f.Valider->click();
    EXPECT_EQ(Valeur("SELECT p.PayLib FROM Terroir t JOIN Pays p ON p.Pay_Id = t.Pay_Id WHERE t.TerLib = 'Tokaj'")
                  .toString(),
              QStringLiteral("Austria"));
    for (const char* table : {"App", "Cru", "ClaVin", "Entree", "Sortie", "Solde"})
        EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM %1 x JOIN Terroir t ON t.Ter_Id = x.Ter_Id "
                                        "WHERE x.Pay_Id <> t.Pay_Id")
                             .arg(QLatin1String(table)))
                      .toInt(),
                  0)
            << table;
    f.Unload();
}

}  // namespace

namespace {

TEST_F(ChangementTest, AnAppellationMovesToAnotherRegionOfItsCountry)
{
    FvaduF f;
    f.Load();
    f.Opt_Maj[ModTerroir]->click();
    Choisit(f.LPays, QStringLiteral("France"));
    Choisit(f.LTer, QStringLiteral("Burgundy"));
    Choisit(f.LApp, QStringLiteral("Beaune"));
    EXPECT_EQ(f.LNTer->findText(QStringLiteral("Burgundy")), -1);
    Choisit(f.LNTer, QStringLiteral("Loire valley"));
    ASSERT_FALSE(f.Valider->isHidden());
    f.Valider->click();
    EXPECT_EQ(Valeur("SELECT t.TerLib FROM App a JOIN Terroir t ON t.Ter_Id = a.Ter_Id WHERE a.AppLib = 'Beaune'")
                  .toString(),
              QStringLiteral("Loire valley"));
    for (const char* table : {"Cru", "ClaVin", "Entree", "Sortie", "Solde"})
        EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM %1 x JOIN App a ON a.App_Id = x.App_Id "
                                        "WHERE x.Ter_Id <> a.Ter_Id")
                             .arg(QLatin1String(table)))
                      .toInt(),
                  0)
            << table;
    f.Unload();
}

}  // namespace

namespace {

TEST_F(ChangementTest, ARegionIsNotMovedOntoANamesake)
{
    Rec_Terroir tokaj;
    tokaj.TerLib = QStringLiteral("Tokaj");
    tokaj.Pay_Id = Valeur("SELECT Pay_Id FROM Pays WHERE PayLib = 'Austria'").toInt();
    Terroir_AddNew(tokaj);
    FvaduF f;
    f.Load();
    f.Opt_Maj[ModPays]->click();
    Choisit(f.LPays, QStringLiteral("Hungary"));
    Choisit(f.LTer, QStringLiteral("Tokaj"));
    Choisit(f.LNPays, QStringLiteral("Austria"));
    const QString avant = Valeur("SELECT group_concat(Pay_Id) FROM Entree").toString();
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF2172mes")));
    f.Valider->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(Valeur("SELECT group_concat(Pay_Id) FROM Entree").toString(), avant);
    EXPECT_EQ(Valeur("SELECT count(*) FROM Terroir WHERE TerLib = 'Tokaj'").toInt(), 2);
    f.Unload();
}

}  // namespace
