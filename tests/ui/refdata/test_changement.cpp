// Attribute-change window on the sample cellar: its opening state, the
// stock-line cascade and the changes applied row by row.
#include <memory>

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
#include "db/Schema.h"
#include "db/access/Cru.h"
#include "app/Ouvreurs.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Entree.h"
#include "app/Messages.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/Terroir.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"
#include "ui/main/Commandes.h"
#include "ui/refdata/Changement.h"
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
    // Opened from a report row on Claire's stock line of that wine, with a kind.
    static std::unique_ptr<FvaduF> SurLigne(int32_t ligne, int kind)
    {
        gSolIdSel = ligne;
        gTypeModif = int16_t(kind);
        return std::unique_ptr<FvaduF>(FvaduF::OuvreSurLigne(nullptr));
    }
    int32_t LigneDe(const char* vin)
    {
        return Valeur("SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE c.CruLib = ? AND "
                      "s.Cli_Id = ?",
                      {QString::fromUtf8(vin), gClient.Cli_Id})
            .toInt();
    }
    void TearDown() override
    {
        gSolIdSel = 0;
        gTypeModif = ModAucun;
        CaveExemple::TearDown();
    }
    // A wine under an appellation (its country and region with it), title and article by label.
    void AjouteVin(const char* nom, const char* appellation, const char* titre, const char* article)
    {
        Rec_Cru v;
        v.CruLib = QString::fromUtf8(nom);
        v.App_Id =
            Valeur("SELECT App_Id FROM App WHERE AppLib = ?", {QString::fromUtf8(appellation)}).toInt();
        v.Pay_Id = Valeur("SELECT Pay_Id FROM App WHERE App_Id = ?", {v.App_Id}).toInt();
        v.Ter_Id = Valeur("SELECT Ter_Id FROM App WHERE App_Id = ?", {v.App_Id}).toInt();
        v.Tit_Id = Valeur("SELECT Tit_Id FROM Titre WHERE TitLib = ?", {QString::fromUtf8(titre)}).toInt();
        v.Art_Id =
            Valeur("SELECT Art_Id FROM Art WHERE trim(ArtLib) = ?", {QString::fromUtf8(article)}).toInt();
        Cru_AddNew(v);
    }
    // Goes down the cascade to the stock line of that wine and vintage (to the wine: no vintage).
    void Descend(FvaduF& f, const char* vin, const char* millesime, const char* contenant = nullptr)
    {
        const QString cle =
            Valeur(QStringLiteral("SELECT p.PayLib || '|' || t.TerLib || '|' || a.AppLib FROM Cru c "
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
        if (!millesime)
            return;
        if (contenant) {
            Choisit(f.LCnt, QString::fromUtf8(contenant));
        } else {
            ASSERT_EQ(f.LCnt->count(), 1);
            f.LCnt->setCurrentIndex(0);
        }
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
        EXPECT_TRUE(f.Opt_Maj[i]->isEnabled()) << i;
    EXPECT_EQ(f.LPays->currentIndex(), -1);
    EXPECT_GT(f.LPays->count(), 3);
    // Without racks the free storage place stands in for the rack lists.
    EXPECT_FALSE(f.TNRng->isHidden());
    EXPECT_TRUE(f.LNRng->isHidden());
    f.Unload();
}

// Opened from the main window, a stock line left in gSolIdSel by another
// window is not taken over.
TEST_F(ChangementTest, TheMainWindowHandsNoStockLine)
{
    gSolIdSel = LigneDe("Ravenot");
    gTypeModif = ModPrix;
    ui::ModalScript script;
    script.window(QStringLiteral("FvaduF"), [](QWidget* w) {
        auto* f = static_cast<FvaduF*>(w);
        for (int i = 0; i < 11; ++i)
            EXPECT_TRUE(f->Opt_Maj[i]->isEnabled()) << i;
        EXPECT_TRUE(f->Opt_Maj[ModMillesime]->isChecked());
        EXPECT_EQ(f->LPays->currentIndex(), -1);
        EXPECT_FALSE(FvaduF::Verrouille(f->LPays));
        w->close();
    });
    FvaduF::Ouvre(nullptr);
    EXPECT_TRUE(script.done());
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

    // Not a price from 0 to 999,999.99: refused with the price's message, nothing stored.
    for (const char* faux : {"abc", "-3", "12abc", "1.234.56,7", "1e400", "1000000"}) {
        f.NPUn->setText(QString::fromLatin1(faux));
        EXPECT_FALSE(f.Valider->isHidden());
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduB11270mes")));
        f.Valider->click();
        EXPECT_TRUE(script.done()) << faux;
    }
    const QString sql =
        QStringLiteral("SELECT e.PrixUn || '|' || e.PrixUE || '|' || s.PrixUn FROM Entree e JOIN Cru c ON "
                       "c.Cru_Id = e.Cru_Id "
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

    // A write the database refuses is reported; the window goes on.
    gCnx->Execute(QStringLiteral("CREATE TEMP TRIGGER panne BEFORE UPDATE OF Fou_Id ON Entree BEGIN "
                                 "SELECT RAISE(ABORT, 'disk failure'); END"));
    Descend(f, "Ravenot", "2020");
    f.LMvt->setCurrentRow(0);
    f.LNFou->setCurrentIndex(0);
    ASSERT_FALSE(f.Valider->isHidden());
    ui::ModalScript script;
    script.window(QStringLiteral("Fvadu20"), [](QWidget* w) { w->close(); });
    f.Valider->click();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(f.estCharge());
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
    const QString lignes =
        QStringLiteral("SELECT group_concat(m.MilLib || ':' || s.QtéCnt || ':' || s.PrixUn) FROM Solde s "
                       "JOIN Mill m ON m.Mil_Id = s.Mil_Id JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE c.CruLib "
                       "= 'Vaillon-Gautheron'");
    EXPECT_EQ(Valeur(lignes).toString(), QStringLiteral("2021:6:27.0"));
    EXPECT_EQ(
        Valeur("SELECT count(*) FROM RDt r JOIN Solde s ON s.Sol_Id = r.Sol_Id JOIN Mill m ON m.Mil_Id = "
               "s.Mil_Id "
               "JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE c.CruLib = 'Vaillon-Gautheron' AND m.MilLib = '2021'")
            .toInt(),
        6);
    EXPECT_EQ(Valeur("SELECT m.MilLib FROM Entree e JOIN Mill m ON m.Mil_Id = e.Mil_Id JOIN Cru c ON "
                     "c.Cru_Id = e.Cru_Id "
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
    // Another user leaves one bottle on the target line meanwhile: refused,
    // told once the transaction is given up.
    const QString moins = QStringLiteral("UPDATE Solde SET QtéCnt = QtéCnt + ? WHERE Cli_Id = ? AND Mil_Id = "
                                         "(SELECT Mil_Id FROM Mill WHERE MilLib = '2020') AND Cru_Id = "
                                         "(SELECT Cru_Id FROM Cru WHERE CruLib = 'Moulin de Peyrac')");
    auto change = [&moins](int n) {
        adodb::Connection autre;
        autre.Open(gFicPath);
        autre.Execute(moins, {n, gClient.Cli_Id});
    };
    change(-6);
    Solde_Close();
    {
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF0538mes")));
        f.Valider->click();
        EXPECT_TRUE(script.done());
    }
    EXPECT_EQ(Valeur(lignes, {gClient.Cli_Id}).toString(), QStringLiteral("2019:3,2020:1"));
    EXPECT_TRUE(f.estCharge());
    f.Unload();
    change(6);
    Solde_Close();
    FvaduF g;
    g.Load();
    g.Opt_Maj[ModMillesime]->click();
    Descend(g, "Moulin de Peyrac", "2019");
    for (int i = 0; i < g.LMvt->count(); ++i) {
        const QString t = g.LMvt->item(i)->text();
        if (t.endsWith(u'S') && t.split(u' ', Qt::SkipEmptyParts).value(1) == QLatin1String("2"))
            g.LMvt->setCurrentRow(i);
    }
    Choisit(g.LNMil, QStringLiteral("2020"));
    g.Valider->click();
    EXPECT_EQ(Valeur(lignes, {gClient.Cli_Id}).toString(), QStringLiteral("2019:5,2020:5"));
    g.Unload();
}

}  // namespace

namespace {

TEST_F(ChangementTest, AReportRowPresetsTheLineAndLocksIt)
{
    const auto f = SurLigne(LigneDe("Ravenot"), ModPrix);
    for (int i = 0; i < 11; ++i)
        EXPECT_FALSE(f->Opt_Maj[i]->isEnabled()) << i;
    EXPECT_TRUE(f->Opt_Maj[ModPrix]->isChecked());
    EXPECT_EQ(f->LPays->currentText(), QStringLiteral("France"));
    EXPECT_EQ(f->LCru->currentText(), QStringLiteral("Maison Ravenot"));
    EXPECT_EQ(f->LMil->currentText().trimmed(), QStringLiteral("2020"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{f->LPays, f->LTer, f->LApp, f->LCru, f->LCnt, f->LCat, f->LMil})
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
    EXPECT_DOUBLE_EQ(
        Valeur("SELECT e.PrixUn FROM Entree e JOIN Cru c ON c.Cru_Id = e.Cru_Id WHERE c.CruLib = 'Ravenot'")
            .toDouble(),
        29.0);
}

}  // namespace

namespace {

TEST_F(ChangementTest, ARegionMovesToAnotherCountryInEveryRow)
{
    // Robert's tasting sheet, a pairing and a comment of the Tokaj wine.
    const auto cle = Valeur("SELECT Pay_Id || ',' || Ter_Id || ',' || Cat_Id || ',' || App_Id || ',' || Cru_Id || "
                            "',' || Mil_Id FROM Solde s WHERE Cru_Id = (SELECT Cru_Id FROM Cru WHERE CruLib LIKE "
                            "'Várhegy%')")
                         .toString()
                         .split(u',');
    ASSERT_EQ(cle.size(), 6);
    QVariantList v;
    for (const QString& x : cle)
        v << x.toInt();
    for (const char* t : {"Deg", "CruMet", "Cmnt"})
        CopieLigne(QLatin1String(t),
                   Valeur(QStringLiteral("SELECT min(%1) FROM %2")
                              .arg(QLatin1String(t) == QLatin1String("Deg")      ? "Deg_Id"
                                   : QLatin1String(t) == QLatin1String("CruMet") ? "CMt_Id"
                                                                                : "Com_Id",
                                   QLatin1String(t)))
                       .toInt(),
                   v);
    gCnx->Execute(QStringLiteral("UPDATE Deg SET Cli_Id = (SELECT Cli_Id FROM Client WHERE Prénom = 'Robert') "
                                 "WHERE Cru_Id = ?"),
                  {v[4]});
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
    EXPECT_EQ(
        Valeur("SELECT p.PayLib FROM Terroir t JOIN Pays p ON p.Pay_Id = t.Pay_Id WHERE t.TerLib = 'Tokaj'")
            .toString(),
        QStringLiteral("Austria"));
    EXPECT_EQ(Valeur("SELECT count(*) FROM Deg d JOIN Pays p ON p.Pay_Id = d.Pay_Id WHERE p.PayLib = 'Austria'")
                  .toInt(),
              1);
    for (const char* table : {"App", "Cru", "ClaVin", "Entree", "Sortie", "Solde", "Deg", "CruMet", "Cmnt"})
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
    EXPECT_EQ(
        Valeur("SELECT t.TerLib FROM App a JOIN Terroir t ON t.Ter_Id = a.Ter_Id WHERE a.AppLib = 'Beaune'")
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

// Choosing a movement hides Valider; the new value picked again, even the one
// already shown, brings it back. A change of kind forgets the line chosen.
TEST_F(ChangementTest, ValiderWaitsForANewValueOnWhatIsShown)
{
    FvaduF f;
    f.Load();
    Descend(f, "Moulin de Peyrac", "2019");
    QList<int> sorties;
    for (int i = 0; i < f.LMvt->count(); ++i)
        if (f.LMvt->item(i)->text().endsWith(u'S'))
            sorties << i;
    ASSERT_GE(sorties.size(), 2);
    const int nouveau = f.LNMil->findText(QStringLiteral("2020"));
    ASSERT_GE(nouveau, 0);
    f.LMvt->setCurrentRow(sorties[0]);
    testsupport::ChoixUtilisateur(f.LNMil, nouveau);
    EXPECT_FALSE(f.Valider->isHidden());
    f.LMvt->setCurrentRow(sorties[1]);
    EXPECT_TRUE(f.Valider->isHidden());
    testsupport::ChoixUtilisateur(f.LNMil, nouveau);
    EXPECT_FALSE(f.Valider->isHidden());

    // The storage place typed under another kind: no line chosen for it.
    const QString avant = testsupport::ContenuDonnees();
    f.Opt_Maj[ModRangement]->click();
    f.TNRng->setText(QStringLiteral("Garage"));
    ui::ModalScript script;
    script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF2174mes")));
    f.Valider->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(testsupport::ContenuDonnees(), avant);
    f.Unload();
}

struct CasAppellation {
    const char* vin;
    const char* ancienne;
    const char* nouvelle;
    const char* millesime;  // the line handed by a report row; nullptr: from the main window
    bool homonyme;          // a wine of that name already stands under the new appellation
    int crusEnPlus;
    bool memeVin;  // the wine row itself moves
};

class AppellationTest : public ChangementTest, public testing::WithParamInterface<CasAppellation> {};

TEST_P(AppellationTest, TheWineAndItsRowsMoveToTheNewAppellation)
{
    const CasAppellation& c = GetParam();
    const QString vin = QString::fromUtf8(c.vin), ancienne = QString::fromUtf8(c.ancienne),
                  nouvelle = QString::fromUtf8(c.nouvelle);
    auto appId = [&](const QString& lib) {
        return Valeur(QStringLiteral("SELECT App_Id FROM App WHERE AppLib = ?"), {lib}).toInt();
    };
    const int32_t ancien = Valeur(QStringLiteral("SELECT Cru_Id FROM Cru WHERE CruLib = ?"), {vin}).toInt();
    ASSERT_NE(ancien, 0);
    if (c.homonyme)
        AjouteVin(c.vin, c.nouvelle, "Domaine", "");
    const QString mil = c.millesime
                            ? QStringLiteral(" AND Mil_Id = (SELECT Mil_Id FROM Mill WHERE MilLib = '%1')")
                                  .arg(QLatin1String(c.millesime))
                            : QString();
    // Claire's rows that move, every other row of the wine, its records and its rack cells.
    auto compte = [&](const QString& filtre, const QVariantList& p) {
        int n = 0;
        for (const char* t : {"Entree", "Sortie", "Solde"})
            n += Valeur(QStringLiteral("SELECT count(*) FROM %1 WHERE ").arg(QLatin1String(t)) + filtre, p)
                     .toInt();
        return n;
    };
    const QString claire = QStringLiteral("Cli_Id = ? AND Cru_Id = ? AND App_Id = ?") + mil;
    const int deplaces = compte(claire, {gClient.Cli_Id, ancien, appId(ancienne)});
    const int restent = compte(QStringLiteral("Cru_Id = ?"), {ancien}) - deplaces;
    ASSERT_GT(deplaces, 0);
    auto fiches = [&](int32_t cru) {
        int n = 0;
        for (const char* t : {"ClaVin", "Deg", "Etiquet", "CruMet", "Cmnt"})
            n += Valeur(QStringLiteral("SELECT count(*) FROM %1 WHERE Cru_Id = ?").arg(QLatin1String(t)),
                        {cru})
                     .toInt();
        return n;
    };
    const int fichesAvant = fiches(ancien);
    const QString cellules =
        QStringLiteral("SELECT count(*) FROM RDt r JOIN Solde s ON s.Sol_Id = r.Sol_Id WHERE "
                       "s.Cli_Id = ? AND s.Cru_Id = ? AND s.App_Id = ?") +
        mil;
    const int rdt = Valeur(cellules, {gClient.Cli_Id, ancien, appId(ancienne)}).toInt();
    const int crus = Valeur("SELECT count(*) FROM Cru").toInt();

    FvaduF* f = nullptr;
    FvaduF local;
    std::unique_ptr<FvaduF> surLigne;
    if (c.millesime) {
        surLigne = SurLigne(Valeur(QStringLiteral("SELECT Sol_Id FROM Solde WHERE ") + claire,
                                   {gClient.Cli_Id, ancien, appId(ancienne)})
                                .toInt(),
                            ModAppellation);
        f = surLigne.get();
        EXPECT_TRUE(FvaduF::Verrouille(f->LCru));
        EXPECT_EQ(f->LCnt->currentIndex(), -1);
    } else {
        f = &local;
        f->Load();
        f->Opt_Maj[ModAppellation]->click();
        Descend(*f, c.vin, nullptr);
    }
    EXPECT_EQ(f->LNApp->findText(ancienne), -1);
    EXPECT_TRUE(f->Valider->isHidden());
    Choisit(f->LNApp, nouvelle);
    ASSERT_FALSE(f->Valider->isHidden());
    f->Valider->click();

    const int32_t cible = Valeur(QStringLiteral("SELECT Cru_Id FROM Cru WHERE CruLib = ? AND App_Id = ?"),
                                 {vin, appId(nouvelle)})
                              .toInt();
    EXPECT_EQ(cible == ancien, c.memeVin);
    EXPECT_EQ(Valeur("SELECT count(*) FROM Cru").toInt(), crus + c.crusEnPlus);
    EXPECT_EQ(compte(claire, {gClient.Cli_Id, cible, appId(nouvelle)}), deplaces);
    EXPECT_EQ(compte(QStringLiteral("Cru_Id = ? AND App_Id = ?"), {ancien, appId(ancienne)}), restent);
    EXPECT_EQ(Valeur(cellules, {gClient.Cli_Id, cible, appId(nouvelle)}).toInt(), rdt);
    EXPECT_EQ(fiches(ancien) + (cible == ancien ? 0 : fiches(cible)), fichesAvant);
    // No row names a wine under another appellation than the wine's.
    for (const char* t : {"Entree", "Sortie", "Solde", "ClaVin", "Deg", "Etiquet", "CruMet", "Cmnt"})
        EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM %1 x JOIN Cru c ON c.Cru_Id = x.Cru_Id "
                                        "WHERE x.App_Id <> c.App_Id")
                             .arg(QLatin1String(t)))
                      .toInt(),
                  0)
            << t;
    if (c.millesime) {
        EXPECT_FALSE(f->estCharge());  // back to the report
        return;
    }
    // The window starts again; the wine is listed under its new appellation.
    EXPECT_EQ(f->LPays->currentIndex(), -1);
    const QString region =
        Valeur(QStringLiteral("SELECT t.TerLib FROM Terroir t JOIN Cru c ON c.Ter_Id = t.Ter_Id "
                              "WHERE c.Cru_Id = ?"),
               {ancien})
            .toString();
    Choisit(f->LPays, Valeur(QStringLiteral("SELECT p.PayLib FROM Pays p JOIN Cru c ON c.Pay_Id = p.Pay_Id "
                                            "WHERE c.Cru_Id = ?"),
                             {ancien})
                          .toString());
    Choisit(f->LTer, region);
    Choisit(f->LApp, nouvelle);
    EXPECT_EQ(f->SLCru.count(vin), 1);
    Choisit(f->LApp, ancienne);
    EXPECT_EQ(f->SLCru.count(vin), c.memeVin ? 0 : 1);
    f->Unload();
}

INSTANTIATE_TEST_SUITE_P(
    Cas, AppellationTest,
    testing::Values(
        // Only Claire's rows name it: the wine itself moves, with its records and rack cells.
        CasAppellation{"Haut-Pradelles", "Pauillac", "Margaux", nullptr, false, 0, true},
        // Robert's rosé still names it: Claire's rows go to a copy.
        CasAppellation{"Henri Fauvel", "Sancerre", "Vouvray", nullptr, false, 1, false},
        // A namesake under the new appellation is the target.
        CasAppellation{"Henri Fauvel", "Sancerre", "Vouvray", nullptr, true, 0, false},
        // A report row hands the 2019 line: the 2020 line keeps the wine.
        CasAppellation{"Moulin de Peyrac", "Bordeaux supérieur", "Pauillac", "2019", false, 1, false}));

TEST_F(ChangementTest, AFailedTransactionalChangeLeavesEveryRowAsItWas)
{
    struct Cas {
        int kind;
        const char* declencheur;  // where the failure strikes, mid-walk
        const char* etape;
    } cas[] = {
        {ModAppellation, "BEFORE UPDATE ON Sortie", "Changement Appellation"},
        {ModPays, "BEFORE UPDATE OF Pay_Id ON Solde", "Changement Pays"},
        {ModTerroir, "BEFORE UPDATE OF Ter_Id ON Sortie", "Changement Terroir"},
    };
    adodb::Connection base;
    base.Open(gFicPath);
    for (const Cas& c : cas) {
        base.Execute(QStringLiteral("CREATE TRIGGER panne %1 BEGIN SELECT RAISE(ABORT, 'disk failure'); END")
                         .arg(QLatin1String(c.declencheur)));
        const QString avant = testsupport::ContenuDonnees();
        FvaduF f;
        f.Load();
        f.Opt_Maj[c.kind]->click();
        if (c.kind == ModPays) {
            Choisit(f.LPays, QStringLiteral("Hungary"));
            Choisit(f.LTer, QStringLiteral("Tokaj"));
            Choisit(f.LNPays, QStringLiteral("Austria"));
        } else if (c.kind == ModTerroir) {
            Choisit(f.LPays, QStringLiteral("France"));
            Choisit(f.LTer, QStringLiteral("Bordeaux"));
            Choisit(f.LApp, QStringLiteral("Bordeaux supérieur"));
            Choisit(f.LNTer, QStringLiteral("Loire valley"));
        } else {
            Descend(f, "Moulin de Peyrac", nullptr);
            Choisit(f.LNApp, QStringLiteral("Pauillac"));
        }
        ASSERT_FALSE(f.Valider->isHidden()) << c.etape;
        ui::ModalScript script;
        script.window(QStringLiteral("Fvadu20"), [&](QWidget* w) {
            EXPECT_EQ(gErreur.Comment, QLatin1String(c.etape));
            EXPECT_EQ(gErreur.Label, QStringLiteral("Transaction_Erreur"));
            w->close();
        });
        f.Valider->click();
        EXPECT_TRUE(script.done()) << c.etape;
        EXPECT_EQ(testsupport::ContenuDonnees(), avant) << c.etape;
        f.Unload();
        base.Execute(QStringLiteral("DROP TRIGGER panne"));
    }
}

}  // namespace

namespace {

QStringList Entrees(const QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i).trimmed();
    return l;
}

// Claire's Valdecuervos 2016 in bottles (one entry of 6, cells G1-G6), with a
// movement added, its line set to a quantity and, beside it, a half-bottle line.
struct CasMouvement {
    int kind;
    bool entree;
    int qte;
    int ligne;
    int autre;  // the half-bottle line; -1: none
    const char* nouveau;
    int attenduLigne;  // -1: refused, nothing written
    int attenduAutre;
};

class MouvementTest : public ChangementTest, public testing::WithParamInterface<CasMouvement> {};

TEST_P(MouvementTest, TheMovementPassesToTheLineOfTheNewValue)
{
    const CasMouvement& c = GetParam();
    Rec_Solde s;
    s.Sol_Id =
        Valeur(
            "SELECT s.Sol_Id FROM Solde s JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE c.CruLib = 'Valdecuervos' "
            "AND s.Cli_Id = ?",
            {gClient.Cli_Id})
            .toInt();
    Solde_FindById(s);
    ASSERT_EQ(s.QtéCnt, 6);
    Rec_Entree e;
    e.MvE_Id =
        Valeur("SELECT MvE_Id FROM Entree WHERE Cru_Id = ? AND Cli_Id = ?", {s.Cru_Id, s.Cli_Id}).toInt();
    Entree_FindById(e);
    if (c.entree) {
        Rec_Entree m = e;
        m.MvE_Id = 0;
        m.QtéCnt = c.qte;
        Entree_AddNew(m);
    } else {
        Rec_Sortie m;
        CopieCle(s, m);
        m.Date = e.Date + 30;
        m.QtéCnt = c.qte;
        m.PrixUn = m.PrixUE = e.PrixUn;
        m.DevOri = e.DevOri;
        Sortie_AddNew(m);
    }
    s.QtéCnt = c.ligne;
    Solde_Update(s);
    const int32_t demi = Valeur("SELECT Cnt_Id FROM Cont WHERE CntLib = 'Half bottle'").toInt();
    if (c.autre >= 0) {
        Rec_Solde h = s;
        h.Sol_Id = 0;
        h.Cnt_Id = demi;
        h.QtéCnt = c.autre;
        Solde_AddNew(h);
        Rec_Entree m = e;
        m.MvE_Id = 0;
        m.Cnt_Id = demi;
        m.QtéCnt = c.autre;
        Entree_AddNew(m);
    }
    if (c.kind == ModCru) {
        // A second Rioja, without stock.
        AjouteVin("Viña Alta", "Rioja", ".", "");
    }
    const QString avant = testsupport::ContenuDonnees();
    const QString lignes = QStringLiteral(
        "SELECT group_concat(n.CntLib || ':' || s.QtéCnt, ',') FROM (SELECT * FROM Solde ORDER BY "
        "Cnt_Id) s JOIN Cont n ON n.Cnt_Id = s.Cnt_Id JOIN Cru c ON c.Cru_Id = s.Cru_Id WHERE "
        "c.CruLib = 'Valdecuervos' AND s.Cli_Id = ?");

    FvaduF f;
    f.Load();
    f.Opt_Maj[c.kind]->click();
    Descend(f, "Valdecuervos", "2016", c.autre >= 0 ? "Bottle" : nullptr);
    int rang = -1;
    for (int i = 0; i < f.LMvt->count(); ++i) {
        const QString t = f.LMvt->item(i)->text();
        if (t.endsWith(c.entree ? u'E' : u'S') && t.split(u' ', Qt::SkipEmptyParts).value(1).toInt() == c.qte)
            rang = i;
    }
    ASSERT_GE(rang, 0);
    f.LMvt->setCurrentRow(rang);
    QComboBox* nouveau = c.kind == ModCru ? f.LNCru : f.LNCnt;
    ASSERT_TRUE(nouveau->isEnabled());
    if (c.attenduLigne < 0) {
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF0538mes")));
        Choisit(nouveau, QString::fromUtf8(c.nouveau));
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(f.Valider->isHidden());
        EXPECT_EQ(nouveau->currentIndex(), -1);
        EXPECT_EQ(testsupport::ContenuDonnees(), avant);
        f.Unload();
        return;
    }
    Choisit(nouveau, QString::fromUtf8(c.nouveau));
    ASSERT_FALSE(f.Valider->isHidden());
    f.Valider->click();
    EXPECT_EQ(Valeur(lignes, {gClient.Cli_Id}).toString(),
              QStringLiteral("Bottle:%1,Half bottle:%2").arg(c.attenduLigne).arg(c.attenduAutre));
    // The rack cells stay with the bottle line.
    EXPECT_EQ(Valeur("SELECT count(*) FROM RDt WHERE Sol_Id = ?", {s.Sol_Id}).toInt(), 6);
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM %1 WHERE Cru_Id = ? AND Cnt_Id = ? AND QtéCnt = ?")
                         .arg(c.entree ? QStringLiteral("Entree") : QStringLiteral("Sortie")),
                     {s.Cru_Id, demi, c.qte})
                  .toInt(),
              1 + (c.entree && c.qte == c.autre ? 1 : 0));
    f.Unload();
}

INSTANTIATE_TEST_SUITE_P(Cas, MouvementTest,
                         testing::Values(
                             // Entries of 6 and 4 on a line of 10; the 4 to a container holding 3.
                             CasMouvement{ModContenant, true, 4, 10, 3, "Half bottle", 6, 7},
                             // An exit of 2 from a line of 8 to a line of 5.
                             CasMouvement{ModContenant, false, 2, 8, 5, "Half bottle", 10, 3},
                             // An exit of 3 to a container or a wine without a line, or to a line of 2.
                             CasMouvement{ModContenant, false, 3, 6, -1, "Magnum", -1, 0},
                             CasMouvement{ModContenant, false, 3, 6, 2, "Half bottle", -1, 0},
                             CasMouvement{ModCru, false, 3, 6, -1, "Viña Alta", -1, 0}));

TEST_F(ChangementTest, WinesAreListedByTitleArticleAndName)
{
    AjouteVin("Vignes Hautes", "Margaux", ".", "les");
    struct Cas {
        const char* pays;
        const char* region;
        const char* appellation;
        const char* affiche;
    } cas[] = {
        {"France", "Bordeaux", "Margaux", "Chateau la Tour des Aubiers"},
        {"Italy", "Piedmont", "Barbaresco", "Cascina Montaldo"},
        {"France", "Bordeaux", "Margaux", "Les Vignes Hautes"},
        {"France", "Burgundy", "Beaune", "Maison Ravenot"},
    };
    FvaduF f;
    f.Load();
    for (const Cas& c : cas) {
        Choisit(f.LPays, QString::fromUtf8(c.pays));
        Choisit(f.LTer, QString::fromUtf8(c.region));
        Choisit(f.LApp, QString::fromUtf8(c.appellation));
        EXPECT_TRUE(Entrees(f.LCru).contains(QString::fromUtf8(c.affiche))) << c.affiche;
    }
    f.Unload();
}

TEST_F(ChangementTest, AReportRowOnTheCountryKindLocksCountryAndRegionOnly)
{
    const auto f = SurLigne(LigneDe("Várhegy Aszú 5 puttonyos"), ModPays);
    for (int i = 0; i < 11; ++i)
        EXPECT_FALSE(f->Opt_Maj[i]->isEnabled()) << i;
    EXPECT_EQ(f->LPays->currentText(), QStringLiteral("Hungary"));
    EXPECT_EQ(f->LTer->currentText(), QStringLiteral("Tokaj"));
    EXPECT_TRUE(FvaduF::Verrouille(f->LPays));
    EXPECT_TRUE(FvaduF::Verrouille(f->LTer));
    EXPECT_FALSE(FvaduF::Verrouille(f->LApp));
    EXPECT_EQ(f->LApp->currentIndex(), -1);
    EXPECT_EQ(f->LNPays->findText(QStringLiteral("Hungary")), -1);
    EXPECT_TRUE(f->Valider->isHidden());
}

class CasiersTest : public ChangementTest {
protected:
    void SetUp() override
    {
        ChangementTest::SetUp();
        gPlan = true;
        const int32_t robert = Valeur("SELECT Cli_Id FROM Client WHERE Prénom = 'Robert'").toInt();
        for (const auto& [nom, cli] :
             {std::pair{"Cellar rack", gClient.Cli_Id}, std::pair{"Garage rack", robert}})
            gCnx->Execute(
                QStringLiteral("INSERT INTO Rng (Nom, Tab, Cli_Id, RngMaj) VALUES (?, ?, ?, ?)"),
                {QString::fromUtf8(nom), QByteArray(1, '\0'), cli, QStringLiteral("0000000000000000")});
        if (gEtatRng.Rs && gEtatRng.Ouvert)
            gEtatRng.Rs->Requery();
        Ouvreur_Enregistre(QStringLiteral("FvaduZ2"), [this] {
            ouverts << gRng.Nom.trimmed() << gRngTmp.Nom.trimmed();
            EXPECT_NE(gRng.Rng_Id, 0);
            EXPECT_NE(gRngTmp.Rng_Id, 0);
        });
    }
    void TearDown() override
    {
        Ouvreur_Enregistre(QStringLiteral("FvaduZ2"), {});
        ChangementTest::TearDown();
    }
    QStringList ouverts;
};

TEST_F(CasiersTest, TheOtherRackOpensTheTwoRackWindowOnBothRacks)
{
    FvaduF f;
    f.Load();
    f.Opt_Maj[ModRangement]->click();
    EXPECT_TRUE(f.TNRng->isHidden());
    EXPECT_FALSE(f.LRng->isHidden());
    EXPECT_EQ(Entrees(f.LRng), (QStringList{QStringLiteral("Cellar rack"), QStringLiteral("Main rack")}));
    EXPECT_EQ(f.LRng->currentIndex(), -1);
    Choisit(f.LRng, QStringLiteral("Main rack"));
    EXPECT_EQ(Entrees(f.LNRng), QStringList{QStringLiteral("Cellar rack")});
    EXPECT_TRUE(ouverts.isEmpty());
    f.LNRng->setCurrentIndex(0);
    emit f.LNRng->activated(0);
    EXPECT_EQ(ouverts, (QStringList{QStringLiteral("Main rack"), QStringLiteral("Cellar rack")}));
    EXPECT_TRUE(f.Valider->isHidden());
    f.Unload();
}

TEST_F(CasiersTest, AReportRowOffersTheRacksHoldingItsLine)
{
    const int32_t ligne = LigneDe("Haut-Pradelles");
    struct Cas {
        bool deuxCasiers;
        QStringList lRng;
        QString choisi;
        QStringList lNRng;
    } cas[] = {
        {false, {QStringLiteral("Main rack")}, QStringLiteral("Main rack"), {QStringLiteral("Cellar rack")}},
        {true, {QStringLiteral("Cellar rack"), QStringLiteral("Main rack")}, QString(), {}},
    };
    for (const Cas& c : cas) {
        if (c.deuxCasiers)
            gCnx->Execute(
                QStringLiteral("UPDATE RDt SET Rng_Id = (SELECT Rng_Id FROM Rng WHERE Nom = 'Cellar rack') "
                               "WHERE RDt_Id = (SELECT min(RDt_Id) FROM RDt WHERE Sol_Id = ?)"),
                {ligne});
        const auto f = SurLigne(ligne, ModRangement);
        EXPECT_TRUE(f->Opt_Maj[ModRangement]->isChecked());
        QStringList l = Entrees(f->LRng);
        l.sort();
        EXPECT_EQ(l, c.lRng);
        EXPECT_EQ(f->LRng->currentText(), c.choisi);
        EXPECT_EQ(Entrees(f->LNRng), c.lNRng);
    }
}

}  // namespace

namespace {

TEST_F(ChangementTest, AWineTheOwnerDoesNotHoldMovesOnlyWhenNothingNamesIt)
{
    AjouteVin("Clos Neuf", "Pauillac", "Chateau", "");
    struct Cas {
        const char* vin;  // not in Claire's stock
        const char* nouvelle;
        bool deplace;  // else refused, nothing written
    } cas[] = {
        {"Lamothe-Berlan", "Margaux", false},  // Robert's wine
        {"Clos Neuf", "Margaux", true},        // nobody's
    };
    for (const Cas& c : cas) {
        const QString avant = testsupport::ContenuDonnees();
        FvaduF f;
        f.Load();
        f.Opt_Maj[ModAppellation]->click();
        Descend(f, c.vin, nullptr);
        Choisit(f.LNApp, QString::fromUtf8(c.nouvelle));
        ui::ModalScript script;
        if (!c.deplace)
            script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF2174mes")));
        f.Valider->click();
        EXPECT_TRUE(script.done()) << c.vin;
        if (c.deplace)
            EXPECT_EQ(
                Valeur("SELECT a.AppLib FROM Cru c JOIN App a ON a.App_Id = c.App_Id WHERE c.CruLib = ?",
                       {QString::fromUtf8(c.vin)})
                    .toString(),
                QString::fromUtf8(c.nouvelle));
        else
            EXPECT_EQ(testsupport::ContenuDonnees(), avant) << c.vin;
        f.Unload();
    }
}

}  // namespace

namespace {

TEST_F(ChangementTest, EachKindEnablesItsListsAndItsNewValueOnly)
{
    const char* const huit = "LPays LTer LApp LCru LCnt LCat LMil LMvt";
    struct Cas {
        int kind;
        bool plan;
        const char* listes;
        const char* nouveau;
    } cas[] = {
        {ModMillesime, false, huit, "LNMil"},
        {ModContenant, false, huit, "LNCnt"},
        {ModCru, false, huit, "LNCru"},
        {ModAppellation, false, "LPays LTer LApp LCru", "LNApp"},
        {ModCategorie, false, huit, "LNCat"},
        {ModFournisseur, false, huit, "LNFou"},
        {ModPrix, false, huit, "NPUn"},
        {ModClassement, false, "LPays LTer LApp LCru LCat LMil", "LNCla"},
        {ModTerroir, false, "LPays LTer LApp LCru", "LNTer"},
        {ModRangement, false, huit, "TNRng"},
        {ModRangement, true, "LRng", "LNRng"},
        {ModPays, false, "LPays LTer", "LNPays"},
    };
    const QStringList selection = QStringLiteral("LPays LTer LApp LCru LCnt LCat LMil LMvt LRng").split(u' ');
    const QStringList nouveaux =
        QStringLiteral("LNPays LNTer LNApp LNCru LNCnt LNCat LNMil NPUn LNFou LNCla LNRng TNRng").split(u' ');
    for (const Cas& c : cas) {
        gPlan = c.plan;
        FvaduF f;
        f.Load();
        f.Opt_Maj[c.kind]->click();
        QStringList actifs;
        for (const QString& n : selection)
            if (f.findChild<QWidget*>(n)->isEnabled())
                actifs << n;
        EXPECT_EQ(actifs.join(u' '), QLatin1String(c.listes)) << c.kind;
        actifs.clear();
        for (const QString& n : nouveaux)
            if (f.findChild<QWidget*>(n)->isEnabled())
                actifs << n;
        EXPECT_EQ(actifs.join(u' '), QLatin1String(c.nouveau)) << c.kind;
        f.Unload();
    }
}

}  // namespace

namespace {

TEST_F(ChangementTest, AMovedLineJoinsTheNamesakesLineWithItsRackCells)
{
    AjouteVin("Haut-Pradelles", "Margaux", "Chateau", "");
    const int32_t homonyme =
        Valeur(
            "SELECT c.Cru_Id FROM Cru c JOIN App a ON a.App_Id = c.App_Id WHERE c.CruLib = 'Haut-Pradelles' "
            "AND a.AppLib = 'Margaux'")
            .toInt();
    // Claire already holds 2 bottles of it, same colour, vintage and container.
    Rec_Solde s;
    s.Sol_Id = LigneDe("Haut-Pradelles");
    Solde_FindById(s);
    ASSERT_EQ(s.QtéCnt, 5);
    const int32_t ancienne = s.Sol_Id;
    Rec_Entree e;
    e.MvE_Id =
        Valeur("SELECT MvE_Id FROM Entree WHERE Cru_Id = ? AND Cli_Id = ?", {s.Cru_Id, s.Cli_Id}).toInt();
    Entree_FindById(e);
    Rec_Solde h = s;
    h.Sol_Id = 0;
    h.App_Id = Valeur("SELECT App_Id FROM Cru WHERE Cru_Id = ?", {homonyme}).toInt();
    h.Cru_Id = homonyme;
    h.QtéCnt = 2;
    Solde_AddNew(h);
    e.MvE_Id = 0;
    e.App_Id = h.App_Id;
    e.Cru_Id = homonyme;
    e.QtéCnt = 2;
    Entree_AddNew(e);

    FvaduF f;
    f.Load();
    f.Opt_Maj[ModAppellation]->click();
    Choisit(f.LPays, QStringLiteral("France"));
    Choisit(f.LTer, QStringLiteral("Bordeaux"));
    Choisit(f.LApp, QStringLiteral("Pauillac"));
    f.LCru->setCurrentIndex(f.SLCru.indexOf(QStringLiteral("Haut-Pradelles")));
    Choisit(f.LNApp, QStringLiteral("Margaux"));
    f.Valider->click();
    EXPECT_EQ(
        Valeur("SELECT group_concat(Sol_Id || ':' || QtéCnt) FROM Solde WHERE Cru_Id = ? OR Sol_Id = ?",
               {homonyme, ancienne})
            .toString(),
        QStringLiteral("%1:7").arg(Valeur("SELECT Sol_Id FROM Solde WHERE Cru_Id = ?", {homonyme}).toInt()));
    EXPECT_EQ(Valeur("SELECT count(*) FROM RDt r JOIN Solde s ON s.Sol_Id = r.Sol_Id WHERE s.Cru_Id = ?",
                     {homonyme})
                  .toInt(),
              5);
    EXPECT_EQ(Valeur("SELECT sum(QtéCnt) FROM Entree WHERE Cru_Id = ?", {homonyme}).toInt(), 8);
    f.Unload();
}

}  // namespace

namespace {

// The 2019 "Moulin de Peyrac" entry of 12 on its line of 3: the kinds that
// move it to another line refuse it, the supplier and the price take it.
TEST_F(ChangementTest, AnEntryLargerThanItsLineMovesOnlyInThePlainKinds)
{
    struct Cas {
        int kind;
        bool refuse;
    } cas[] = {{ModMillesime, true},  {ModContenant, true},    {ModCru, true},
               {ModCategorie, true},  {ModFournisseur, false}, {ModPrix, false}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.kind);
        FvaduF f;
        f.Load();
        f.Opt_Maj[c.kind]->click();
        Descend(f, "Moulin de Peyrac", "2019");
        int rang = -1;
        for (int i = 0; i < f.LMvt->count(); ++i) {
            const QString t = f.LMvt->item(i)->text();
            if (t.endsWith(u'E') && t.split(u' ', Qt::SkipEmptyParts).value(1) == QLatin1String("12"))
                rang = i;
        }
        ASSERT_GE(rang, 0);
        ui::ModalScript script;
        if (c.refuse)
            script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF0538mes")));
        f.LMvt->setCurrentRow(rang);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(f.LMvt->currentRow(), c.refuse ? -1 : rang);
        EXPECT_EQ(gMvtId != 0, !c.refuse);
        f.Unload();
    }
}

// The colour of Claire's only chablis entry: a line of the new colour takes
// its 6 bottles, its rack cells and its classification; the old line goes.
TEST_F(ChangementTest, TheColourOfAnEntryMovesItsLine)
{
    const QString cru = QStringLiteral(" JOIN Cru c ON c.Cru_Id = x.Cru_Id JOIN Categ k ON k.Cat_Id = x.Cat_Id "
                                       "WHERE c.CruLib = 'Vaillon-Gautheron'");
    const QString ligne =
        QStringLiteral("SELECT group_concat(k.CatLib || ':' || x.QtéCnt || ':' || x.PrixUn || ':' || x.Empl) "
                       "FROM Solde x") +
        cru;
    const QString avant = Valeur(ligne).toString();
    ASSERT_TRUE(avant.startsWith(QStringLiteral("White:6:")));
    FvaduF f;
    f.Load();
    f.Opt_Maj[ModCategorie]->click();
    Descend(f, "Vaillon-Gautheron", "2022");
    ASSERT_EQ(f.LMvt->count(), 1);
    EXPECT_EQ(f.LMvt->currentRow(), 0);
    EXPECT_EQ(f.LNCat->findText(QStringLiteral("White")), -1);
    Choisit(f.LNCat, QStringLiteral("Rosé"));
    ASSERT_FALSE(f.Valider->isHidden());
    f.Valider->click();
    // The new line keeps the old one's prices and place.
    EXPECT_EQ(Valeur(ligne).toString(), QStringLiteral("Rosé") + avant.mid(5));
    for (const char* table : {"Entree", "ClaVin"})
        EXPECT_EQ(Valeur(QStringLiteral("SELECT group_concat(k.CatLib) FROM %1 x").arg(QLatin1String(table)) + cru)
                      .toString(),
                  QStringLiteral("Rosé"))
            << table;
    EXPECT_EQ(Valeur(QStringLiteral("SELECT count(*) FROM RDt r JOIN Solde x ON x.Sol_Id = r.Sol_Id") + cru).toInt(),
              6);
    f.Unload();
}

// Valider with a part missing: the first check that fails answers, its list
// shows no choice, and nothing is written.
TEST_F(ChangementTest, EachMissingChoiceIsToldBeforeAnythingIsWritten)
{
    struct Cas {
        int kind;
        const char* vin;        // chosen down to the wine; nullptr: nothing chosen
        const char* millesime;  // and to that vintage
        const char* cle;
        const char* liste;
    } cas[] = {
        {ModCategorie, nullptr, nullptr, "2174mes", "LCat"},
        {ModMillesime, nullptr, nullptr, "2174mes", "LApp"},
        {ModPays, nullptr, nullptr, "2174mes", "LTer"},
        {ModPays, "Moulin de Peyrac", nullptr, "2172mes", "LNPays"},
        {ModPrix, "Moulin de Peyrac", nullptr, "2174mes", "LCnt"},
        {ModCategorie, "Moulin de Peyrac", "2019", "2174mes", "LMvt"},
        {ModClassement, "Moulin de Peyrac", "2019", "2172mes", "LNCla"},
        {ModAppellation, "Moulin de Peyrac", nullptr, "2172mes", "LNApp"},
        {ModTerroir, "Moulin de Peyrac", nullptr, "2172mes", "LNTer"},
        {ModRangement, "Moulin de Peyrac", "2019", "2172mes", "TNRng"},
    };
    const QString avant = testsupport::ContenuDonnees();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.liste);
        FvaduF f;
        f.Load();
        f.Opt_Maj[c.kind]->click();
        if (c.vin)
            Descend(f, c.vin, c.millesime);
        if (c.kind == ModRangement)
            f.TNRng->setText(QStringLiteral("   "));
        ui::ModalScript script;
        script.message(ui::vbOK, Lire_Lang(QStringLiteral("FvaduF") + QLatin1String(c.cle)),
                       [](const ui::ModalCall& m) {
                           EXPECT_TRUE(m.text.startsWith(Lire_Lang(QStringLiteral("FvaduF0540mes"))));
                       });
        f.Valider_Click();
        EXPECT_TRUE(script.done());
        QWidget* liste = f.findChild<QWidget*>(QLatin1String(c.liste));
        if (auto* combo = qobject_cast<QComboBox*>(liste)) {
            EXPECT_EQ(combo->currentIndex(), -1);
        } else if (auto* l = qobject_cast<QListWidget*>(liste)) {
            EXPECT_EQ(l->currentRow(), -1);
        }
        f.Unload();
    }
    EXPECT_EQ(testsupport::ContenuDonnees(), avant);
}

}  // namespace

namespace {

// Claire's only chablis 2022 entry moves to 2021, where a tasting sheet of
// hers already stands: the 2022 sheet goes with its line, and stays while the
// line does (another entry keeps it).
TEST_F(ChangementTest, ATastingSheetOfTheOldVintageGoesOnlyWithItsLine)
{
    for (const bool resteLigne : {false, true}) {
        SCOPED_TRACE(resteLigne);
        TearDown();
        SetUp();
        Rec_Solde s;
        s.Sol_Id = LigneDe("Vaillon-Gautheron");
        Solde_FindById(s);
        const int32_t mil2021 = Valeur("SELECT Mil_Id FROM Mill WHERE MilLib = '2021'").toInt();
        const int32_t modele = Valeur("SELECT min(Deg_Id) FROM Deg WHERE Cli_Id = ?", {gClient.Cli_Id}).toInt();
        for (const int32_t mil : {s.Mil_Id, mil2021})
            CopieLigne(QStringLiteral("Deg"), modele, {s.Pay_Id, s.Ter_Id, s.Cat_Id, s.App_Id, s.Cru_Id, mil});
        if (resteLigne) {
            Rec_Entree e;
            e.MvE_Id = Valeur("SELECT MvE_Id FROM Entree WHERE Cru_Id = ? AND Cli_Id = ?", {s.Cru_Id, s.Cli_Id})
                           .toInt();
            Entree_FindById(e);
            e.MvE_Id = 0;
            e.QtéCnt = 2;
            Entree_AddNew(e);
            s.QtéCnt += 2;
            Solde_Update(s);
        }
        auto fiches = [&](int32_t mil) {
            return Valeur("SELECT count(*) FROM Deg WHERE Cru_Id = ? AND Mil_Id = ?", {s.Cru_Id, mil}).toInt();
        };
        FvaduF f;
        f.Load();
        f.Opt_Maj[ModMillesime]->click();
        Descend(f, "Vaillon-Gautheron", "2022");
        for (int i = 0; i < f.LMvt->count(); ++i)
            if (f.LMvt->item(i)->text().split(u' ', Qt::SkipEmptyParts).value(1) == QLatin1String("6"))
                f.LMvt->setCurrentRow(i);
        Choisit(f.LNMil, QStringLiteral("2021"));
        ASSERT_FALSE(f.Valider->isHidden());
        f.Valider->click();
        EXPECT_EQ(Valeur("SELECT count(*) FROM Solde WHERE Sol_Id = ?", {s.Sol_Id}).toInt(), resteLigne ? 1 : 0);
        EXPECT_EQ(fiches(s.Mil_Id), resteLigne ? 1 : 0);
        EXPECT_EQ(fiches(mil2021), 1);
        f.Unload();
    }
}

}  // namespace
