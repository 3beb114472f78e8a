// The entry window's storage place with racks, the tickets and the picture.
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include "EntreeTest.h"
#include "app/MiseEnPage.h"
#include "db/access/Rng.h"
#include "platform/print/PaintPrinter.h"
#include "platform/print/RecordingPrinter.h"
#include "platform/vb/Vb.h"
#include "racks/pickers/FvaduZ.h"
#include "racks/wizard/FvaduW.h"
#include "racks/wizard/FvaduX.h"
#include "racks/wizard/FvaduY.h"

using entree::EntreeTest;

namespace {

class RangementTest : public EntreeTest {
protected:
    void SetUp() override
    {
        EntreeTest::SetUp();
        // A second rack of the owner, laid out as the first and empty.
        Sql("INSERT INTO Rng (Nom, Tab, Cli_Id, RngMaj) SELECT 'B rack', Tab, 1, 'x' FROM Rng WHERE Nom = 'Main rack'");
        Rng_Close();
        gPlan = true;
    }
    QStringList Enregistrements()
    {
        QStringList r;
        for (const auto& c : w->FichierTravail().Lit())
            r << vb::Trim(c.NomRng) + u'|' + vb::Trim(c.Cellule);
        return r;
    }
    // The main rack chosen as the entry's place: in its plan the first n
    // cells free taken. Those cells.
    static QStringList PrendLibres(Fvadu2& f, int n)
    {
        QStringList prises;
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ"), [&prises, n](QWidget* p) {
            prises = Libres(n);
            Prend(prises)(p);
        });
        Choisit(f.Empl, "Main rack");
        EXPECT_TRUE(s.done());
        return prises;
    }
};

class FvaduZTest : public RangementTest {};

TEST_F(FvaduZTest, CellsChosenRackByRack)
{
    Fvadu2& f = Ouvre();
    ASSERT_EQ(f.Empl->count(), 2);
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("3"));
    QStringList prises;
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ"), [&prises](QWidget* p) {
            auto* z = static_cast<FvaduZ*>(p);
            EXPECT_EQ(z->reste(), 3);
            // Two racks listed: the cells may be shared between them.
            EXPECT_TRUE(z->Valider->isEnabled());
            prises = Libres(2);
            Prend(prises)(p);
        });
        Choisit(f.Empl, "Main rack");
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(prises.size(), 2);
    EXPECT_EQ(f.LC->count(), 2);
    EXPECT_EQ(f.LC->currentText(), prises[0]);
    EXPECT_EQ(gNbCasesPlacees, 2);
    EXPECT_FALSE(f.PlacementFait);
    // The same rack again: its cells shown as being placed; one given back, another taken.
    QString autre;
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ"), [&](QWidget* p) {
            auto* z = static_cast<FvaduZ*>(p);
            EXPECT_EQ(z->reste(), 1);
            int r = 0, c = 0;
            ASSERT_TRUE(TrouvePosition(gRngLignes, prises[1], r, c));
            EXPECT_EQ(gRngLignes[size_t(r)].Cases[size_t(c)].Couleur, couleur::Bleu);
            Clic(p, Qt::RightButton, prises[1]);
            autre = Libres(2).at(1);
            Prend({autre})(p);
        });
        f.Empl->setCurrentIndex(-1);
        Choisit(f.Empl, "Main rack");
        EXPECT_TRUE(s.done());
    }
    EXPECT_NE(autre, prises[1]);
    EXPECT_EQ(Enregistrements(),
              (QStringList{"|", "|", "Main rack|" + prises[0], "Main rack|" + autre}));
    // One more in the other rack: every bottle placed.
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ"), [](QWidget* p) { Prend({QStringLiteral("A, 1")})(p); });
        Choisit(f.Empl, "B rack");
    }
    EXPECT_EQ(gNbCasesPlacees, 3);
    EXPECT_TRUE(f.PlacementFait);
    EXPECT_FALSE(f.Empl->isEnabled());

    // Cancelling the picker blanks that rack's records.
    f.Empl->setEnabled(true);
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ"), [](QWidget* p) { static_cast<FvaduZ*>(p)->Annul->click(); });
        f.Empl->setCurrentIndex(-1);
        Choisit(f.Empl, "Main rack");
    }
    EXPECT_EQ(gNbCasesPlacees, 1);
    EXPECT_EQ(f.FichierTravail().CasesChoisies().size(), 1u);
    EXPECT_EQ(f.LC->count(), 0);
}

TEST_F(FvaduZTest, SaveWritesOneCellPerBottleOrNothing)
{
    Fvadu2& f = Ouvre();
    const int32_t ligne = LigneHP();
    const QStringList avant = CasesLigne(ligne, "Main rack");
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("2"));
    QStringList prises = PrendLibres(f, 2);
    ASSERT_TRUE(f.PlacementFait);
    f.Enregistrer_Entree();
    EXPECT_EQ(CasesLigne(ligne, "Main rack"), avant + prises);
    EXPECT_EQ(N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}), 7);
    EXPECT_EQ(f.LC->count(), 0);
    EXPECT_TRUE(f.FichierTravail().CasesChoisies().empty());

    // A cell taken meanwhile by another entry: told, everything rolled back, the input kept;
    // the rack's plan shows it taken, the other cell still chosen, and another is taken there.
    const long long entrees = N("SELECT count(*) FROM Entree");
    const long long cases = N("SELECT count(*) FROM RDt");
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("2"));
    prises = PrendLibres(f, 2);
    const QStringList lc = prises[1].split(QStringLiteral(", "));
    Sql("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) SELECT ?, ?, ?, Rng_Id, 'x' FROM Rng WHERE Nom = 'Main rack'",
        {lc[0], lc[1], ligne});
    QString autre;
    {
        ui::ModalScript s;
        // The cell is named.
        s.message(ui::vbOK, Lire_Lang("Fvadu21148mes", {{"|1", prises[1]}, {"|2", "Main rack"}}));
        s.window(QStringLiteral("FvaduZ"), [&](QWidget* p) {
            EXPECT_EQ(static_cast<FvaduZ*>(p)->reste(), 1);
            int r = 0, c = 0;
            ASSERT_TRUE(TrouvePosition(gRngLignes, prises[0], r, c));
            EXPECT_EQ(gRngLignes[size_t(r)].Cases[size_t(c)].Couleur, couleur::Bleu);
            autre = Libres(1).value(0);
            Prend({autre})(p);
        });
        f.Enregistrer_Entree();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees);
    EXPECT_EQ(N("SELECT count(*) FROM RDt"), cases + 1);
    EXPECT_EQ(N("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {ligne}), 7);
    EXPECT_EQ(f.Qté->text(), QStringLiteral("2"));
    EXPECT_EQ(Enregistrements().filter(QStringLiteral("Main rack|")),
              (QStringList{"Main rack|" + prises[0], "Main rack|" + autre}));

    // Bottles left unplaced: the question; Cancel saves nothing.
    f.Qté->setText(QStringLiteral("3"));
    {
        ui::ModalScript s;
        s.message(ui::vbCancel, Lire_Lang("Fvadu21318mes"));
        f.Enregistrer_Entree();
    }
    EXPECT_EQ(N("SELECT count(*) FROM Entree"), entrees);
}

class FvaduWTest : public RangementTest {};

TEST_F(FvaduWTest, UnknownRackGoesThroughTheWizard)
{
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("1"));
    f.Empl->setEnabled(true);
    f.Empl->setEditText(QStringLiteral(" cellar door "));
    {
        // Left at step 1: asked again; then made, and its picker opens on it.
        ui::ModalScript s;
        s.message(ui::vbYes, QStringLiteral("cellar door"))
            .window(QStringLiteral("FvaduW"),
                    [](QWidget* p) {
                        EXPECT_EQ(static_cast<FvaduW*>(p)->Rngmnt->text().trimmed(), QStringLiteral("cellar door"));
                    })
            .message(ui::vbYes, QStringLiteral("cellar door"))
            .window(QStringLiteral("FvaduW"),
                    [](QWidget* p) {
                        auto* e = static_cast<FvaduW*>(p);
                        e->NbLig->setText(QStringLiteral("2"));
                        e->NbCol->setText(QStringLiteral("3"));
                        e->Suivant->click();
                    })
            .window(QStringLiteral("FvaduX"), [](QWidget* p) { static_cast<FvaduX*>(p)->Suivant->click(); })
            .window(QStringLiteral("FvaduY"), [](QWidget* p) { static_cast<FvaduY*>(p)->Terminer()->click(); })
            .window(QStringLiteral("FvaduZ"), Prend({QStringLiteral("B, 3")}));
        f.Empl_LostFocus();
        EXPECT_TRUE(s.done());
    }
    EXPECT_FALSE(gRngSaisie);
    EXPECT_EQ(f.Empl->itemText(1), QStringLiteral("cellar door"));
    EXPECT_EQ(f.Empl->currentIndex(), 1);
    EXPECT_EQ(N("SELECT count(*) FROM Rng WHERE Nom = 'cellar door' AND Cli_Id = 1"), 1);
    EXPECT_EQ(Enregistrements(), QStringList{"cellar door|B, 3"});
    EXPECT_TRUE(f.PlacementFait);
    EXPECT_FALSE(QFile::exists(CheminRngmnt()));

    // No: the text kept as the line's place, nothing made.
    f.Empl->setEnabled(true);
    f.Empl->setCurrentIndex(-1);
    f.Empl->setEditText(QStringLiteral("Annex"));
    {
        ui::ModalScript s;
        s.message(ui::vbNo, QStringLiteral("Annex"));
        f.Empl_LostFocus();
    }
    EXPECT_EQ(f.Empl->currentText(), QStringLiteral("Annex"));
    EXPECT_FALSE(gRngSaisie);
    EXPECT_EQ(N("SELECT count(*) FROM Rng WHERE Nom = 'Annex'"), 0);

    // A name the work file's code page cannot hold is refused.
    f.Empl->setEditText(QStringLiteral("Погреб"));
    {
        ui::ModalScript s;
        s.message(ui::vbOK, Lire_Lang("Fvadu21998mes"));
        f.Empl_LostFocus();
    }
    // A known name in another case asks nothing; with racks off any text is a free place.
    f.Empl->setEditText(QStringLiteral("MAIN RACK"));
    f.Empl_LostFocus();
    gPlan = false;
    f.Empl->setEditText(QString(70, u'x'));
    f.Empl_LostFocus();
    EXPECT_EQ(f.Empl->currentText(), QString(64, u'x'));
}

class Fvadu2TestRangement : public RangementTest {};

// Cells chosen, then a new wine typed: the place and its cells are emptied,
// and so is what the entry holds. The chooser reopened shows every bottle to
// place and the cells free; chosen again, Save asks nothing more about them.
TEST_F(Fvadu2TestRangement, ANewWineLeavesNoCellChosen)
{
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    f.Qté->setText(QStringLiteral("6"));
    const QStringList prises = PrendLibres(f, 6);
    ASSERT_EQ(f.LC->count(), 6);
    f.LCru->setCurrentIndex(-1);
    f.LCru->setEditText(QStringLiteral("Beta"));
    {
        ui::ModalScript s;
        s.message(ui::vbYes, QStringLiteral("Beta"));
        s.message(ui::vbNo, Lire_Lang("Fvadu21952mes"));
        f.LCru_LostFocus();
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(f.LC->count(), 0);
    EXPECT_EQ(gNbCasesPlacees, 0);
    EXPECT_EQ(f.FichierTravail().CasesChoisies().size(), 0u);
    // Its vintage and quantity given again.
    Choisit(f.LCou, "Red");
    Choisit(f.LCnt, "Bottle");
    Choisit(f.LMil, "2016");
    f.Qté->setText(QStringLiteral("6"));
    f.Qté_LostFocus();
    ASSERT_TRUE(f.Empl->isEnabled());
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ"), [&prises](QWidget* p) {
            auto* z = static_cast<FvaduZ*>(p);
            EXPECT_EQ(z->reste(), 6);
            EXPECT_EQ(Libres(6).join(u'|').toStdString(), prises.join(u'|').toStdString());
            Prend(prises)(p);
        });
        Choisit(f.Empl, "Main rack");
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(gNbCasesPlacees, 6);
    EXPECT_TRUE(f.PlacementFait);
    EXPECT_EQ(f.FichierTravail().CasesChoisies().size(), 6u);
}

TEST_F(Fvadu2TestRangement, TicketsThreeToAPage)
{
    auto enreg = std::make_unique<print::RecordingPrinter>();
    print::RecordingPrinter* imp = enreg.get();
    print::SetPrinter(std::move(enreg));
    Fvadu2& f = Ouvre();
    ChoisitHautPradelles();
    const std::vector<mvt::Rec_CaseMvt> cases = {
        {"", ""}, {"Main rack", "C, 1"}, {"Main rack", "C, 2"}, {"Main rack", "C, 3"}, {"B rack", "A, 1"}};
    std::vector<mvt::Rec_CaseMvt> choisies;
    for (const auto& c : cases)
        if (!c.NomRng.isEmpty())
            choisies.push_back(c);
    Imprimer_Coupon(QStringLiteral("4"), f.Achat->text(), choisies);
    ASSERT_EQ(imp->documents().size(), 1u);
    const print::RecordedDocument& doc = imp->documents()[0];
    EXPECT_EQ(doc.pages, 2);
    int pointilles = 0;
    for (const print::Drawn& d : doc.items)
        if (d.kind == print::Drawn::Line && d.drawStyle == 2) {
            EXPECT_TRUE(d.y == 5655 || d.y == 11310) << d.y;
            ++pointilles;
        }
    EXPECT_EQ(pointilles, 2);
    const QStringList textes = doc.texts();
    EXPECT_EQ(textes.count(QStringLiteral("Chateau Haut-Pradelles 2016")), 4);
    EXPECT_TRUE(textes.contains(QStringLiteral("C, 3")));
    EXPECT_TRUE(textes.contains(QStringLiteral("B rack")));
    EXPECT_EQ(doc.texts(2).count(QStringLiteral("A, 1")), 1);

    // The same tickets as a PDF file read back as text.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("coupons.pdf");
    print::SetPrinter(std::make_unique<print::PdfPrinter>(pdf));
    Imprimer_Coupon(QStringLiteral("4"), f.Achat->text(), choisies);
    print::SetPrinter(nullptr);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit)
        GTEST_SKIP() << "pdftotext is not available";
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texte.contains(QStringLiteral("Main rack"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("C, 3")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Haut-Pradelles 2016")));
}

}  // namespace
