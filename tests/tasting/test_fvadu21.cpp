#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "DegustTest.h"
#include "EnMemeTemps.h"
#include "base/Messages.h"
#include "base/Langue.h"
#include "db/access/Setting.h"
#include "tasting/Fvadu21.h"
#include "tasting/GrilleDegust.h"
#include "db/TableSet.h"

namespace degusttest {
namespace {

class Fvadu21Test : public DegustTest {
protected:
    QString Colonnes(const char* where = "1=1")
    {
        return SqlValeur(QStringLiteral("SELECT Check16 || Check18 || Check19 || Check23 FROM Deg WHERE %1")
                             .arg(QLatin1String(where)))
            .toString();
    }
    QVariant Reglage(const char* cle)
    {
        return gCnx->Scalar(QStringLiteral("SELECT SetLib FROM Setting WHERE SetCle = ?"),
                            {QLatin1String(cle)});
    }
};

TEST_F(Fvadu21Test, CascadeSaveReloadUpdateAndDelete)
{
    Fvadu21 w;
    w.Load();
    EXPECT_EQ(gPile[gNivPile], "21");
    EXPECT_EQ(w.windowTitle(), w.Label1->text() + " 'Cave.mdb'   Claire Durand - Vadu 8");
    // One entry per list: the cascade runs down to the sheet.
    EXPECT_EQ(w.LMil->currentText(), "2015");
    EXPECT_EQ(gMilId, k2015);
    EXPECT_TRUE(w.Enreg->isEnabled());
    EXPECT_FALSE(w.Suppr->isEnabled());
    EXPECT_TRUE(w.Init->isEnabled());
    EXPECT_TRUE(w.Grille->CheckN(6)->isVisibleTo(&w));
    EXPECT_EQ(w.Grille->CheckN(6)->text(), Lire_Lang(QStringLiteral("Fvadu211834lab")));

    // First save: an insert.
    w.Grille->CheckN(18)->click();
    w.Grille->CheckN(23)->click();
    gModifBase = QStringLiteral("0");
    w.Enreg_Degust();
    EXPECT_EQ(NbFiches(), 1);
    EXPECT_EQ(Colonnes(), "0-10-1");
    EXPECT_EQ(gModifBase, "1");
    // The window is cleared: no choice, buttons off, entries kept.
    for (QComboBox* l : {w.LPays, w.LTer, w.LApp, w.LCru, w.LCou, w.LMil}) {
        EXPECT_EQ(l->currentIndex(), -1) << l->objectName().toStdString();
        EXPECT_EQ(l->count(), 1);
    }
    EXPECT_FALSE(w.Enreg->isEnabled());
    EXPECT_FALSE(w.Suppr->isEnabled());
    EXPECT_FALSE(w.Init->isEnabled());
    EXPECT_FALSE(w.Grille->Marque(18));

    // Reload, change, save: the same row is updated and stamped.
    Sql("UPDATE Deg SET DegMaj = 'old'");
    w.Choisit(w.LPays, 0);
    EXPECT_TRUE(w.Grille->Marque(18));
    EXPECT_TRUE(w.Grille->Marque(23));
    EXPECT_TRUE(w.Suppr->isEnabled());
    w.Grille->CheckN(19)->click();
    w.Enreg_Degust();
    EXPECT_EQ(NbFiches(), 1);
    EXPECT_EQ(Colonnes(), "00-1-1");
    EXPECT_NE(SqlValeur("SELECT DegMaj FROM Deg").toString().trimmed(), "old");

    // Delete: the six choices stay, the grid is cleared, both buttons off.
    w.Choisit(w.LPays, 0);
    gModifBase = QStringLiteral("0");
    w.Suppr->click();
    EXPECT_EQ(NbFiches(), 0);
    EXPECT_EQ(gModifBase, "1");
    EXPECT_EQ(w.LMil->currentText(), "2015");
    EXPECT_EQ(w.LCru->currentText(), "Latour");
    EXPECT_FALSE(w.Grille->Marque(19));
    EXPECT_FALSE(w.Enreg->isEnabled());
    EXPECT_FALSE(w.Suppr->isEnabled());

    // Closing pops the stack and keeps the place under the window's keys.
    const int16_t niveau = gNivPile;
    w.Fermer->click();
    EXPECT_EQ(gNivPile, niveau - 1);
    for (const char* cle : {"Fvad21Top", "Fvad21Left", "Fvadu21W", "Fvadu21H"})
        EXPECT_TRUE(Reglage(cle).isValid()) << cle;
    EXPECT_GE(Reglage("Fvadu21W").toString().toInt(), 14370);
}

TEST_F(Fvadu21Test, IncompleteIdentityWritesNothing)
{
    Fvadu21 w;
    w.Load();
    // Cleared, then only a vintage: the look-up and the save use the same (empty) identity.
    w.Init_Click();
    w.Choisit(w.LMil, 0);
    EXPECT_TRUE(w.Enreg->isEnabled());
    w.Grille->CheckN(2)->click();
    w.LMil->setFocus();
    script->message(ui::vbOK, Lire_Lang(QStringLiteral("Fvadu210540mes")),
                    [](const ui::ModalCall& c) { EXPECT_EQ(c.style & ui::vbQuestion, ui::vbQuestion); });
    w.Enreg_Degust();
    EXPECT_TRUE(script->done());
    EXPECT_EQ(NbFiches(), 0);
    EXPECT_EQ(w.focusWidget(), w.LPays);
    EXPECT_TRUE(w.Grille->Marque(2));  // the grid is left as it was

    // Only a colour chosen again, then the vintage: still no identity.
    w.Choisit(w.LCou, 0);
    w.Choisit(w.LMil, 0);
    script->message(ui::vbOK, Lire_Lang(QStringLiteral("Fvadu210540mes")));
    w.Enreg_Degust();
    EXPECT_EQ(NbFiches(), 0);
    EXPECT_EQ(w.focusWidget(), w.LPays);

    // The colour list without a choice does nothing.
    w.LCou->setCurrentIndex(-1);
    EXPECT_EQ(w.LMil->count(), 1);
}

TEST_F(Fvadu21Test, ExistingSheetIsUpdatedWhateverTheWindowLastShowed)
{
    // A sheet stored meanwhile by another user: the save updates it, his row kept.
    Fvadu21 w;
    w.Load();
    Fiche(kDurand, kLatour, kRed, k2015, {56});
    w.Grille->CheckN(62)->click();
    w.Enreg_Degust();
    EXPECT_EQ(NbFiches(), 1);
    EXPECT_EQ(SqlValeur("SELECT Check56 || Check62 FROM Deg").toString(), "-1-1");
}

// Another user saves the sheet while it is open here: a save keeps the rows
// he changed and writes those the user changed; a row both changed is told,
// nothing saved, and the user's goes in when he saves again.
TEST_F(Fvadu21Test, ASaveWritesOnlyTheRowsTheUserChanged)
{
    Fiche(kDurand, kLatour, kRed, k2015, {18});
    const QString marques = QStringLiteral("SELECT Check16 || Check17 || Check18 || Check19 || Check23 || Check56 "
                                           "FROM Deg");
    Fvadu21 w;
    w.Load();
    ASSERT_TRUE(w.Grille->Marque(18));
    Sql("UPDATE Deg SET Check18 = 0, Check19 = -1, Check56 = -1, DegMaj = 'other'");
    w.Grille->CheckN(23)->click();
    w.Enreg_Degust();
    EXPECT_EQ(SqlValeur(marques).toString(), "000-1-1-1");

    w.Choisit(w.LPays, 0);
    ASSERT_TRUE(w.Grille->Marque(19));
    Sql("UPDATE Deg SET Check19 = 0, Check16 = -1, Check56 = 0");
    w.Grille->CheckN(17)->click();
    QString texte;
    script->message(ui::vbOK, {}, [&](const ui::ModalCall& m) { texte = m.text; });
    w.Enreg_Degust();
    EXPECT_TRUE(script->done());
    EXPECT_TRUE(texte.contains(DeuxPoints() + u' ' + w.Grille->CheckN(16)->text().remove(u'&').trimmed() + u'.'))
        << texte.toStdString();
    EXPECT_EQ(SqlValeur(marques).toString(), "-1000-10");
    EXPECT_TRUE(w.Grille->Marque(17));
    w.Enreg_Degust();
    EXPECT_EQ(SqlValeur(marques).toString(), "0-100-10");
}

// The sheet shown here is deleted by another user, or deleted and made again
// with his own marks, before the user's save: his deletion or his marks are
// not undone without a word. Deleted: told, nothing stored. Made again: the
// user's row goes over the sheet as stored now, the other's rows kept.
TEST_F(Fvadu21Test, ASheetDeletedOrMadeAgainMeanwhileKeepsTheOthersWork)
{
    const QString marques = QStringLiteral("SELECT Check18 || Check19 || Check23 || Check56 FROM Deg");
    const struct {
        const char* nom;
        bool refaite;
        const char* apres;  // the marks 18, 19, 23, 56 as stored after the save
    } cas[] = {{"deleted", false, ""}, {"made again", true, "0-1-1-1"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Sql("DELETE FROM Deg");
        Fiche(kDurand, kLatour, kRed, k2015, {18});
        Fvadu21 w;
        w.Load();
        ASSERT_TRUE(w.Grille->Marque(18));
        Sql("DELETE FROM Deg");
        if (c.refaite)
            Fiche(kDurand, kLatour, kRed, k2015, {19, 56});
        w.Grille->CheckN(23)->click();
        {
            ui::ModalScript s;
            if (!c.refaite)
                s.message(ui::vbOK);
            w.Enreg_Degust();
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(SqlValeur(marques).toString().toStdString(), c.apres);
        if (!c.refaite) {
            // His marks stay; saved again, they make a new sheet.
            EXPECT_TRUE(w.Grille->Marque(18) && w.Grille->Marque(23));
            w.Enreg_Degust();
            EXPECT_EQ(SqlValeur(marques).toString().toStdString(), "-10-10");
        }
        w.Unload();
    }
}

TEST_F(Fvadu21Test, WinesWithOnlySheetsReachTheirSheet)
{
    Sql("INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, App_Id, AppMaj) VALUES ('Margaux',' ',1,1,2,'x')");
    Sql("INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, "
        "CruMaj) "
        "VALUES ('Sans Stock',' ',' ',2,1,1,2,1,1,-1,'x')");
    Fiche(kDurand, 2, kWhite, k2018, {3, 45}, 2);
    Fiche(kHughes, 2, kRed, k2015, {4}, 2);  // another owner's sheet lists no colour here
    Fvadu21 w;
    w.Load();
    EXPECT_EQ(w.LApp->count(), 2);
    w.Choisit(w.LApp, Index(w.LApp, "Margaux"));
    EXPECT_EQ(w.LCru->currentText(), "Sans Stock");
    EXPECT_EQ(w.List2->item(0)->text(), "-1");
    // Sparkling flag: row 9 shows the effervescence, and keeps it for a white.
    EXPECT_TRUE(w.Grille->LabelN(18)->isVisibleTo(&w));
    EXPECT_EQ(w.Grille->LabelN(18)->text(), Lire_Lang(QStringLiteral("Fvadu211800lab")));
    EXPECT_EQ(w.LCou->currentText(), "White");
    EXPECT_EQ(w.LMil->currentText(), "2018");
    EXPECT_TRUE(w.Grille->Marque(3));
    EXPECT_TRUE(w.Grille->Marque(45));
    EXPECT_TRUE(w.Suppr->isEnabled());
    EXPECT_EQ(w.Grille->CheckN(51)->text(), Lire_Lang(QStringLiteral("Fvadu211904lab")));

    // Back to the still red wine: the flag read is that wine's own.
    w.Choisit(w.LApp, Index(w.LApp, "Pauillac"));
    EXPECT_EQ(w.List2->count(), 1);
    EXPECT_EQ(w.List2->item(0)->text(), "0");
    EXPECT_EQ(w.Grille->CheckN(51)->text(), Lire_Lang(QStringLiteral("Fvadu211884lab")));
    w.Unload();
}

TEST_F(Fvadu21Test, DatabaseFailureIsReportedAndWritesNothing)
{
    Fvadu21 w;
    w.Load();
    w.Grille->CheckN(1)->click();
    // The file refuses the row: the save reports it, nothing half-written.
    Sql("CREATE TRIGGER refus BEFORE INSERT ON Deg BEGIN SELECT RAISE(ABORT, 'refused'); END");
    script->window(QStringLiteral("Fvadu20"), [](QWidget* f) { f->hide(); });
    w.Enreg_Degust();
    EXPECT_TRUE(script->done());
    EXPECT_EQ(NbFiches(), 0);
    EXPECT_TRUE(w.Enreg->isEnabled());  // the window stays as it was
    EXPECT_TRUE(w.Grille->Marque(1));
    w.Unload();
}

// The entry already chosen, picked again, runs its handler: after a delete the
// sheet can be saved again, after a failure the regions are read again.
TEST_F(Fvadu21Test, TheEntryChosenAgainIsReadAgain)
{
    Fiche(kDurand, kLatour, kRed, k2015, {7});
    Fvadu21 w;
    w.Load();
    ASSERT_TRUE(w.Suppr->isEnabled());
    w.Suppr->click();
    EXPECT_FALSE(w.Enreg->isEnabled());
    testsupport::ChoixUtilisateur(w.LMil, w.LMil->currentIndex());
    EXPECT_TRUE(w.Enreg->isEnabled());
    w.Grille->CheckN(8)->click();
    w.Enreg_Degust();
    EXPECT_EQ(NbFiches(), 1);

    Sql("ALTER TABLE Terroir RENAME TO TerroirAbsent");
    script->window(QStringLiteral("Fvadu20"), [](QWidget* f) { f->hide(); });
    testsupport::ChoixUtilisateur(w.LPays, 0);
    EXPECT_TRUE(script->done());
    EXPECT_EQ(w.LTer->count(), 0);
    Sql("ALTER TABLE TerroirAbsent RENAME TO Terroir");
    testsupport::ChoixUtilisateur(w.LPays, 0);
    EXPECT_EQ(w.LTer->currentText(), "Bordeaux");
    w.Unload();
}

// The engine refusing any write of the save: told once, nothing stored, the
// sheet as it was filled.
TEST_F(Fvadu21Test, RefusedWritesStoreNothingAndKeepTheSheet)
{
    Fvadu21 w;
    w.Load();
    w.Grille->CheckN(1)->click();
    testsupport::VerifieEcrituresRefusees(
        gFicPath, [](ui::ModalScript&) {}, [&w] { w.Enreg_Degust(); },
        [&w] {
            EXPECT_TRUE(w.Enreg->isEnabled());
            EXPECT_TRUE(w.Grille->Marque(1));
        });
    EXPECT_EQ(NbFiches(), 1);
    w.Unload();
}

TEST_F(Fvadu21Test, LabelOfProblemsClearsItsRow)
{
    Fvadu21 w;
    w.Load();
    w.Grille->CheckN(58)->click();
    w.Grille->CheckN(62)->click();
    QMouseEvent clic(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(w.Grille->LabelN(19), &clic);
    EXPECT_FALSE(w.Grille->Marque(58));
    EXPECT_TRUE(w.Grille->Marque(62));
    w.Unload();
}

TEST_F(Fvadu21Test, OpenerShowsTheEditorFromAnEmptySelection)
{
    gSolIdSel = 12;
    bool vu = false;
    script->window(QStringLiteral("Fvadu21"), [&vu](QWidget* f) {
        vu = true;
        EXPECT_EQ(gSolIdSel, 0);
        EXPECT_EQ(static_cast<Fvadu21*>(f)->LMil->currentText(), "2015");
    });
    const int16_t niveau = gNivPile;
    Ouvrir_Fvadu21();
    EXPECT_TRUE(vu);
    EXPECT_EQ(gNivPile, niveau);
}

// Claire's sheet of her Haut-Pradelles red 2016 (marks 8 and 14 among
// others) on the sample cellar, in a file or on the run's server, and another
// copy of the program on it.
class Fvadu21TestAutrui : public testsupport::DeuxCopies {
protected:
    void SetUp() override
    {
        DeuxCopies::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        fiche = Valeur(
            QStringLiteral("SELECT d.Deg_Id FROM Deg d JOIN Cru c ON c.Cru_Id = d.Cru_Id JOIN Mill m ON "
                           "m.Mil_Id = d.Mil_Id WHERE d.Cli_Id = 1 AND c.CruLib = 'Haut-Pradelles' AND "
                           "m.MilLib = '2016'"));
        ASSERT_NE(fiche, 0);
        garde = std::make_unique<ui::ModalScript>();
    }
    void TearDown() override
    {
        garde.reset();
        DeuxCopies::TearDown();
    }
    void Ouvre(Fvadu21& w)
    {
        w.Load();
        const std::pair<QComboBox*, const char*> choix[] = {
            {w.LPays, "France"},  {w.LTer, "Bordeaux"},
            {w.LApp, "Pauillac"}, {w.LCru, "Chateau Haut-Pradelles"},
            {w.LCou, "Red"},      {w.LMil, "2016"}};
        for (const auto& [liste, texte] : choix) {
            const int i = liste->findText(QLatin1String(texte));
            ASSERT_GE(i, 0) << texte;
            w.Choisit(liste, i);
        }
        ASSERT_TRUE(w.Grille->Marque(14));
    }
    // Marks 7, 8, 13, 14 and 15 as stored, "x" for set.
    QString Marques()
    {
        QString m;
        for (int n : {7, 8, 13, 14, 15}) {
            const QString sql =
                QStringLiteral("SELECT Check%1 FROM Deg WHERE Deg_Id = ?").arg(n, 2, 10, QLatin1Char('0'));
            m += Valeur(sql, {fiche}) != 0 ? u'x' : u'.';
        }
        return m;
    }
    int fiche = 0;
    // Any modal the test did not script fails it.
    std::unique_ptr<ui::ModalScript> garde;
};

// Another user saves the sheet at the very moment of the user's save (on the
// server, his write holding the row until the user's save waits for it): run
// again, the save keeps a row he changed and writes the user's; a row both
// changed is told, nothing written, and the user's goes in when he saves again.
TEST_P(Fvadu21TestAutrui, ASheetSavedByAnotherAtTheSameMomentIsKeptOrTold)
{
    if (IsSkipped())
        return;
    const struct {
        const char* nom;
        const char* autre;   // the other's save (%1: the sheet)
        const char* stocke;  // marks 7, 8, 13, 14, 15 after the user's save
        const char* apres;   // after his save again, when told
    } cas[] = {
        {"another row", "UPDATE Deg SET Check07 = -1, Check08 = 0, DegMaj = 'other' WHERE Deg_Id = %1",
         "x...x", ""},
        {"the same row", "UPDATE Deg SET Check13 = -1, Check14 = 0, DegMaj = 'other' WHERE Deg_Id = %1",
         ".xx..", ".x..x"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Fvadu21 w;
        Ouvre(w);
        if (HasFatalFailure())
            return;
        // Row 3 moves from 14 to 15.
        w.Grille->CheckN(15)->click();
        const QByteArray sql = QString::fromLatin1(c.autre).arg(fiche).toUtf8();
        const bool dite = *c.apres != 0;
        {
            ui::ModalScript s;
            if (dite)
                s.message(ui::vbOK, TexteProgramme(kTexteChangeesAilleurs).section(u'|', 0, 0));
            EXPECT_EQ(EnMemeTemps(testsupport::Ordre::AutreDabord, {sql}, [&w] { w.Enreg_Degust(); }),
                      QString());
            EXPECT_TRUE(s.done());
        }
        EXPECT_EQ(Marques().toStdString(), c.stocke);
        if (dite) {
            EXPECT_TRUE(w.Grille->Marque(15));
            w.Enreg_Degust();
            EXPECT_EQ(Marques().toStdString(), c.apres);
        }
        w.Unload();
        // The sheet as the sample has it again.
        autre.Execute(
            QStringLiteral("UPDATE Deg SET Check07 = 0, Check08 = -1, Check13 = 0, Check14 = -1, Check15 = 0 "
                           "WHERE Deg_Id = ?"),
            {fiche});
    }
}

INSTANTIATE_TEST_SUITE_P(Caves, Fvadu21TestAutrui, testing::Bool(), testsupport::NomCave);

}  // namespace
}  // namespace degusttest
