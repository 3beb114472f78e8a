#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>
#include <map>

#include "CaveTest.h"
#include "app/MiseEnPage.h"
#include "db/access/Setting.h"
#include "db/Schema.h"
#include "db/cellar/Upgrade.h"
#include "db/access/Solde.h"
#include "platform/print/PaintPrinter.h"
#include "platform/print/RecordingPrinter.h"
#include "racks/Commun.h"
#include "racks/plans/FvaduW1.h"
#include "racks/plans/FvaduZ1.h"
#include "racks/plans/Journal.h"
#include "racks/view/CasierVue.h"

namespace {

Rec_Mouvement mvt(const char* rngDe, const char* de, const char* rngVers, const char* vers, int32_t sol)
{
    Rec_Mouvement m;
    m.RngDe = rngDe;
    m.LigDe = QString(QChar(de[0]));
    m.ColDe = QString::fromLatin1(de + 1);
    m.RngVers = rngVers;
    m.LigVers = QString(QChar(vers[0]));
    m.ColVers = QString::fromLatin1(vers + 1);
    m.Sol_Id = sol;
    return m;
}

QStringList restants(const std::vector<Rec_Mouvement>& j)
{
    QStringList l;
    for (const auto& m : j)
        if (!m.LigVers.estVide())
            l << m.RngDe.trimmed() + m.LigDe.trimmed() + m.ColDe.trimmed() + ">" + m.RngVers.trimmed() +
                     m.LigVers.trimmed() + m.ColVers.trimmed();
    return l;
}

}  // namespace

class PlanTest : public racktest::CaveTest {
protected:
    void SetUp() override
    {
        CaveTest::SetUp();
        gDroits = QStringLiteral("ALL");
        gCoupon = false;
    }
    int NbRDt() { return Valeur("SELECT count(*) FROM RDt").toInt(); }
    int Occupant(const char* lig, const char* col)
    {
        return Valeur("SELECT count(*) FROM RDt WHERE trim(Lig) = ? AND trim(Col) = ?",
                      {QString::fromLatin1(lig), QString::fromLatin1(col)})
            .toInt();
    }
    // The plan of Main rack, whose A1 is free and A2 holds a bottle in the sample.
    void OuvrePlanA1LibreA2Pleine(FvaduZ1& f)
    {
        ASSERT_EQ(Occupant("A", "1"), 0);
        ASSERT_EQ(Occupant("A", "2"), 1);
        ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
        f.Load();
        f.resize(f.size());
    }
    // Drags with the mouse from one cell to another.
    static void Glisse(FvaduZ1& f, QPoint de, QPoint vers)
    {
        const QPoint a = f.Picture1->PixelDe(de);
        const QPoint b = f.Picture1->PixelDe(vers);
        QTest::mouseMove(f.Picture1, a);
        QTest::mousePress(f.Picture1, Qt::LeftButton, Qt::NoModifier, a);
        QMouseEvent bouge(QEvent::MouseMove, b, f.Picture1->mapToGlobal(b), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(f.Picture1, &bouge);
        QTest::mouseRelease(f.Picture1, Qt::LeftButton, Qt::NoModifier, b);
    }
};

TEST(Journal, Condensing)
{
    struct Cas {
        const char* quoi;
        std::vector<Rec_Mouvement> journal;
        bool avecCasiers;
        QStringList attendu;
    } cas[] = {
        {"a chain", {mvt("R", "A1", "R", "B2", 1), mvt("R", "B2", "R", "C3", 1)}, false, {"RA1>RC3"}},
        {"there and back", {mvt("R", "A1", "R", "B2", 1), mvt("R", "B2", "R", "A1", 1)}, false, {}},
        {"onto its own cell", {mvt("R", "A1", "R", "A1", 1)}, false, {}},
        {"one line, two bottles",
         {mvt("R", "A1", "R", "B2", 1), mvt("R", "C3", "R", "A1", 1)},
         false,
         {"RA1>RB2", "RC3>RA1"}},
        {"two lines through one cell",
         {mvt("R", "A1", "R", "B2", 1), mvt("R", "B2", "R", "C3", 2)},
         false,
         {"RA1>RB2", "RB2>RC3"}},
        {"across racks",
         {mvt("Cur", "A3", "New", "B5", 1), mvt("New", "B5", "New", "C1", 1)},
         true,
         {"CurA3>NewC1"}},
        {"same cell, other rack", {mvt("Cur", "B5", "New", "B5", 1)}, true, {"CurB5>NewB5"}},
        {"racks apart",
         {mvt("Cur", "A3", "New", "B5", 1), mvt("Cur", "B5", "Cur", "C1", 1)},
         true,
         {"CurA3>NewB5", "CurB5>CurC1"}},
    };
    for (Cas& c : cas) {
        Condenser_Journal(c.journal, c.avecCasiers);
        EXPECT_EQ(restants(c.journal), c.attendu) << c.quoi;
        EXPECT_EQ(Journal_AMouvements(c.journal), !c.attendu.isEmpty()) << c.quoi;
    }
}

// Moves that cannot all have been made (two of them into one cell, the racks
// changed meanwhile) are printed as they were made, and the ordering ends.
TEST(Journal, OrderingEndsOnMovesThatDoNotFitTogether)
{
    const std::vector<Rec_Mouvement> journal = {mvt("R", "A1", "R", "B1", 1), mvt("R", "B1", "R", "C1", 2),
                                                mvt("R", "C1", "R", "B1", 3)};
    const std::vector<Rec_Mouvement> tickets = Ordonner_Journal(journal, {{"R", "D", "1"}});
    QStringList l;
    for (const auto& m : tickets)
        l << m.LigDe.trimmed() + m.ColDe.trimmed() + ">" + m.LigVers.trimmed() + m.ColVers.trimmed();
    EXPECT_EQ(l, QStringList({"A1>B1", "B1>C1", "C1>B1"}));
}

class FvaduZ1Test : public PlanTest {};

TEST_F(FvaduZ1Test, PlanCountsAndMarksTheOpenersCells)
{
    QStringList lc{QStringLiteral("B, 3")};
    ListePositionsTexte liste(lc);
    ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
    FvaduZ1 f(&liste);
    f.Load();
    ASSERT_FALSE(f.illisible());
    EXPECT_EQ(f.HelpContextID(), 1240);
    EXPECT_EQ(f.Label4->text(), QStringLiteral("58 / 94 places"));
    const QPoint b3 = f.Picture1->CentreCase(1, 2);
    EXPECT_EQ(f.Picture1->CouleurA(b3.x(), b3.y()), couleur::Bleu);
    const QPoint b4 = f.Picture1->CentreCase(1, 3);
    EXPECT_NE(f.Picture1->CouleurA(b4.x(), b4.y()), couleur::Bleu);
    // Categories named by the legend words.
    EXPECT_EQ(CouleurCategoriePlan(QStringLiteral("Red")), couleur::Rouge);
    EXPECT_EQ(CouleurCategoriePlan(QStringLiteral("Rosé")), couleur::Magenta);
    EXPECT_EQ(CouleurCategoriePlan(QStringLiteral("Rosado seco")), couleur::Magenta);
    EXPECT_EQ(CouleurCategoriePlan(QStringLiteral("Sparkling")), couleur::Gris);
    // In French the legend's words, and the English names of the sample cellar.
    const QString langue = gFicLang;
    gFicLang = folder->file("French.lang");
    EXPECT_EQ(CouleurCategoriePlan(QStringLiteral("Rouge")), couleur::Rouge);
    EXPECT_EQ(CouleurCategoriePlan(QStringLiteral("Red")), couleur::Rouge);
    EXPECT_EQ(CouleurCategoriePlan(QStringLiteral("White")), couleur::Jaune);
    EXPECT_EQ(CouleurCategoriePlan(QStringLiteral("Mousseux")), couleur::Gris);
    gFicLang = langue;
    f.Unload();
    // The place, the size and the window state are kept.
    for (const char* cle : {"FvaduZ1Top", "FvaduZ1Left", "FvaduZ1W", "FvaduZ1H", "FvaduZ1S"})
        EXPECT_TRUE(Setting_Existe(QLatin1String(cle))) << cle;
}

TEST_F(FvaduZ1Test, DraggingMovesABottle)
{
    ASSERT_EQ(Occupant("A", "1"), 0);
    ASSERT_EQ(Occupant("A", "2"), 1);
    const int solA2 = Valeur("SELECT Sol_Id FROM RDt WHERE trim(Lig) = 'A' AND trim(Col) = '2'").toInt();
    QStringList lc{QStringLiteral("A, 2"), QStringLiteral("A, 3")};
    ListePositionsTexte liste(lc);
    ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
    FvaduZ1 f(&liste);
    f.Load();
    f.resize(f.size());
    const int32_t couleurA2 = gRngLignes[0].Cases[1].Couleur;
    const QString vinA2 = gInfoCases.at(0, 1).NomVin;
    ASSERT_NE(couleurA2, couleur::Vert);
    Glisse(f, f.Picture1->CentreCase(0, 1), f.Picture1->CentreCase(0, 0));
    EXPECT_FALSE(f.enGlissement());
    EXPECT_EQ(NbRDt(), 58);
    EXPECT_EQ(Occupant("A", "2"), 0);
    EXPECT_EQ(Valeur("SELECT Sol_Id FROM RDt WHERE trim(Lig) = 'A' AND trim(Col) = '1'").toInt(), solA2);
    EXPECT_EQ(lc, QStringList({"A, 3", "A, 1"}));
    EXPECT_EQ(gJournal.size(), 2u);
    EXPECT_EQ(restants(gJournal), QStringList({"Main rackA2>Main rackA1"}));
    // The cells take their colours again: A2 free, A1 the wine's.
    EXPECT_EQ(gRngLignes[0].Cases[1].Couleur, couleur::Vert);
    EXPECT_EQ(gRngLignes[0].Cases[0].Couleur, couleurA2);
    EXPECT_EQ(gInfoCases.at(0, 0).NomVin, vinA2);
    EXPECT_TRUE(gInfoCases.at(0, 1).NomVin.isEmpty());

    // A drag from a free cell: 1202, nothing changes.
    {
        ui::ModalScript s;
        s.message(ui::vbOK, QStringLiteral("cannot be moved"));
        Glisse(f, f.Picture1->CentreCase(0, 1), f.Picture1->CentreCase(0, 11));
        EXPECT_TRUE(s.done());
    }
    const int libreR = 2, libreC = 0;  // C1, free in the sample
    ASSERT_EQ(gRngLignes[libreR].Cases[libreC].Couleur, couleur::Vert);
    {
        adodb::Connection c;
        c.Open(gFicPath);
        c.Execute(
            "INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES ('C', '1', ?, ?, '0000000000000000')",
            {solA2, gRng.Rng_Id});
    }
    // Onto a cell filled behind the window's back: told, nothing moved, the plan drawn again.
    {
        ui::ModalScript s;
        s.message(ui::vbOK, QStringLiteral("changed meanwhile"));
        Glisse(f, f.Picture1->CentreCase(0, 0), f.Picture1->CentreCase(libreR, libreC));
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(NbRDt(), 59);
    EXPECT_EQ(Occupant("A", "1"), 1);
    EXPECT_EQ(gJournal.size(), 2u);
    EXPECT_NE(gRngLignes[libreR].Cases[libreC].Couleur, couleur::Vert);
    EXPECT_EQ(f.Label4->text(), QStringLiteral("59 / 94 places"));
    f.Unload();

    // Read-only: no drag starts.
    gDroits = QStringLiteral("LEC");
    ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
    FvaduZ1 g;
    g.Load();
    Glisse(g, g.Picture1->CentreCase(0, 0), g.Picture1->CentreCase(0, 1));
    EXPECT_EQ(Occupant("A", "1"), 1);
    EXPECT_EQ(gJournal.size(), 1u);
    g.Unload();
}

// A move with the keyboard alone: Space takes the bottle of the focus cell,
// the arrows carry it, Space puts it down; Escape puts a bottle back where it
// was (the window stays open), then closes the window.
TEST_F(FvaduZ1Test, KeysMoveABottle)
{
    const int solA2 = Valeur("SELECT Sol_Id FROM RDt WHERE trim(Lig) = 'A' AND trim(Col) = '2'").toInt();
    ASSERT_EQ(Occupant("A", "1"), 0);
    ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
    FvaduZ1 f;
    f.Load();
    f.show();
    QApplication::processEvents();
    CasierVue* v = f.Picture1;
    QTest::keyClick(&f, Qt::Key_Tab);
    for (int n = 0; n < 5 && QApplication::focusWidget() != v; ++n)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), v) << "Tab reaches the picture";
    ASSERT_EQ(std::pair(v->ligneFocus(), v->caseFocus()), std::pair(0, 0));
    QTest::keyClick(v, Qt::Key_Right);
    QTest::keyClick(v, Qt::Key_Space);
    EXPECT_TRUE(f.enGlissement());
    QTest::keyClick(v, Qt::Key_Left);
    QTest::keyClick(v, Qt::Key_Space);
    EXPECT_FALSE(f.enGlissement());
    EXPECT_EQ(Occupant("A", "2"), 0);
    EXPECT_EQ(Valeur("SELECT Sol_Id FROM RDt WHERE trim(Lig) = 'A' AND trim(Col) = '1'").toInt(), solA2);
    // Taken, carried, put back.
    QTest::keyClick(v, Qt::Key_Return);
    EXPECT_TRUE(f.enGlissement());
    QTest::keyClick(v, Qt::Key_Right);
    QTest::keyClick(v, Qt::Key_Escape);
    EXPECT_FALSE(f.enGlissement());
    EXPECT_TRUE(f.estCharge());
    EXPECT_EQ(Occupant("A", "1"), 1);
    EXPECT_EQ(Occupant("A", "2"), 0);
    QTest::keyClick(v, Qt::Key_Escape);
    EXPECT_FALSE(f.estCharge());
}

// Another copy of the program takes cell A1 out of the rack while this plan
// is open: dropping a bottle there is refused, the user told, the plan drawn
// again as the rack is stored; the next drop moves the bottle.
TEST_F(FvaduZ1Test, ADropOnARackChangedElsewhereIsRefusedAndThePlanRedrawn)
{
    FvaduZ1 f;
    ASSERT_NO_FATAL_FAILURE(OuvrePlanA1LibreA2Pleine(f));
    ASSERT_EQ(f.Label4->text(), QStringLiteral("58 / 94 places"));
    ASSERT_NO_FATAL_FAILURE(racktest::AutreCopieRetireCase(gFicPath, gRng.Rng_Id, 0, 0));
    for (int essai = 0; essai < 2; ++essai) {
        ui::ModalScript s;
        if (essai == 0)
            s.message(ui::vbOK, QStringLiteral("changed meanwhile"));
        // Drawn again, A1 is no cell any more: the second drop falls off the cells.
        Glisse(f, f.Picture1->CentreCase(0, 1), f.Picture1->CentreCase(0, 0));
        EXPECT_TRUE(s.done()) << essai;
        EXPECT_EQ(Occupant("A", "1"), 0);
        EXPECT_EQ(Occupant("A", "2"), 1);
        EXPECT_EQ(gJournal.size(), 1u);
    }
    EXPECT_EQ(gRngLignes[0].Cases[0].Couleur, 0);
    const QPoint a1 = f.Picture1->CentreCase(0, 0);
    EXPECT_FALSE(f.Picture1->Trouver_Case(a1.x(), a1.y()));
    EXPECT_EQ(f.Label4->text(), QStringLiteral("58 / 93 places"));
    // A free cell of the rack as it is now takes the bottle.
    int r = 0, c = 0;
    while (gRngLignes[size_t(r)].Cases[size_t(c)].Couleur != couleur::Vert)
        if (++c == 12)
            c = 0, ++r;
    const QString cible = PositionCase(gRngLignes[size_t(r)], c);
    Glisse(f, f.Picture1->CentreCase(0, 1), f.Picture1->CentreCase(r, c));
    EXPECT_EQ(Occupant("A", "2"), 0);
    EXPECT_EQ(Valeur("SELECT count(*) FROM RDt WHERE trim(Lig) || ', ' || trim(Col) = ?", {cible}).toInt(),
              1);
    EXPECT_EQ(gJournal.size(), 2u);
    f.Unload();
}

// A drag the engine refuses to save: told once (in the program's words, not
// as a cell that cannot take the bottle), nothing moved, nothing noted.
TEST_F(FvaduZ1Test, ARefusedMoveMovesNothing)
{
    FvaduZ1 f;
    ASSERT_NO_FATAL_FAILURE(OuvrePlanA1LibreA2Pleine(f));
    testsupport::VerifieEcrituresRefusees(
        gFicPath, [](ui::ModalScript&) {},
        [&f] { Glisse(f, f.Picture1->CentreCase(0, 1), f.Picture1->CentreCase(0, 0)); },
        [this, &f] {
            EXPECT_FALSE(f.enGlissement());
            EXPECT_EQ(Occupant("A", "2"), 1);
            EXPECT_EQ(gJournal.size(), 1u);
        });
    EXPECT_EQ(Occupant("A", "1"), 1);
    EXPECT_EQ(Occupant("A", "2"), 0);
    EXPECT_EQ(gJournal.size(), 2u);
    gJournal.clear();
    f.Unload();
}

TEST_F(FvaduZ1Test, ClosingOffersTheListOfMoves)
{
    gCoupon = true;
    ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
    FvaduZ1 f;
    f.Load();
    Glisse(f, f.Picture1->CentreCase(0, 1), f.Picture1->CentreCase(0, 0));
    Glisse(f, f.Picture1->CentreCase(0, 0), f.Picture1->CentreCase(0, 1));
    {
        // There and back: nothing to print, no question.
        ui::ModalScript s;
        f.Unload();
        EXPECT_TRUE(s.shown().empty());
    }
    // Four moves of different bottles: two pages.
    ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
    FvaduZ1 g;
    g.Load();
    std::vector<std::pair<int, int>> libres, pleines;
    for (int c = 0; c < 12; ++c) {
        (gRngLignes[0].Cases[size_t(c)].Couleur == couleur::Vert ? libres : pleines).emplace_back(0, c);
        if (gRngLignes[2].Cases[size_t(c)].Couleur == couleur::Vert)
            libres.emplace_back(2, c);
    }
    ASSERT_GE(libres.size(), 4u);
    ASSERT_GE(pleines.size(), 4u);
    for (int i = 0; i < 4; ++i)
        Glisse(g, g.Picture1->CentreCase(pleines[size_t(i)].first, pleines[size_t(i)].second),
               g.Picture1->CentreCase(libres[size_t(i)].first, libres[size_t(i)].second));
    EXPECT_EQ(gJournal.size(), 5u);
    auto* enregistreur = new print::RecordingPrinter;
    print::SetPrinter(std::unique_ptr<print::Printer>(enregistreur));
    gFmtDate = QStringLiteral("E");
    {
        ui::ModalScript s;
        s.message(ui::vbYes, QStringLiteral("Print the list of moves"));
        g.Unload();
        EXPECT_TRUE(s.done());
    }
    ASSERT_EQ(enregistreur->documents().size(), 1u);
    const auto& doc = enregistreur->documents()[0];
    EXPECT_EQ(doc.pages, 2);
    const QString aujourdhui = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    int barrees = 0, dates = 0;
    std::vector<double> pointilles;
    for (const auto& d : doc.items) {
        if (d.kind == print::Drawn::Text && d.strikethru)
            ++barrees;
        if (d.kind == print::Drawn::Text && d.text == aujourdhui)
            ++dates;
        if (d.kind == print::Drawn::Line && d.drawStyle == 2)
            pointilles.push_back(d.y);
    }
    EXPECT_EQ(barrees, 4);
    EXPECT_EQ(dates, 4);
    EXPECT_EQ(pointilles, std::vector<double>({5655, 11310}));
    print::SetPrinter(nullptr);

    // Month first, to PDF.
    gFmtDate = QStringLiteral("U");
    const QString pdf = folder->file("moves.pdf");
    print::SetPrinter(std::make_unique<print::PdfPrinter>(pdf));
    Imprimer_Mouvements(QStringLiteral("FvaduZ1"), false);
    print::SetPrinter(nullptr);
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(texte.count(QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"))), 4)
        << texte.toStdString();
    EXPECT_GE(texte.count(QStringLiteral("Main rack")), 4);
}

TEST_F(FvaduZ1Test, DropOnItsOwnCellIsAMoveThatCondensingEmpties)
{
    const int solA2 = Valeur("SELECT Sol_Id FROM RDt WHERE trim(Lig) = 'A' AND trim(Col) = '2'").toInt();
    const int idAvant = Valeur("SELECT RDt_Id FROM RDt WHERE trim(Lig) = 'A' AND trim(Col) = '2'").toInt();
    gCoupon = true;
    ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
    FvaduZ1 f;
    f.Load();
    Glisse(f, f.Picture1->CentreCase(0, 1), f.Picture1->CentreCase(0, 1));
    // The placement is written again, in the same cell.
    EXPECT_EQ(NbRDt(), 58);
    EXPECT_EQ(Valeur("SELECT Sol_Id FROM RDt WHERE trim(Lig) = 'A' AND trim(Col) = '2'").toInt(), solA2);
    EXPECT_NE(Valeur("SELECT RDt_Id FROM RDt WHERE trim(Lig) = 'A' AND trim(Col) = '2'").toInt(), idAvant);
    EXPECT_EQ(restants(gJournal), QStringList({"Main rackA2>Main rackA2"}));
    ui::ModalScript s;
    f.Unload();
    EXPECT_TRUE(s.shown().empty());
    EXPECT_FALSE(Journal_AMouvements(gJournal));
}

namespace {

// A window holding a list of cells under the code a wine sheet, the report
// window or the cellar book push on the window stack.
class OuvreurPlans : public FormBase {
public:
    OuvreurPlans(const QString& code, bool combo) : FormBase(QStringLiteral("Ouvreur") + code, code)
    {
        if (combo) {
            auto* l = new QComboBox(this);
            l->setObjectName(QStringLiteral("LC"));
            l->addItems({QStringLiteral("A, 2"), QStringLiteral("B, 3")});
        } else {
            auto* l = new QListWidget(this);
            l->setObjectName(QStringLiteral("LC"));
            l->addItems({QStringLiteral("A, 2"), QStringLiteral("B, 3")});
        }
    }
    QStringList Cellules() const
    {
        QStringList t;
        if (auto* c = findChild<QComboBox*>(QStringLiteral("LC")))
            for (int i = 0; i < c->count(); ++i)
                t << c->itemText(i);
        if (auto* l = findChild<QListWidget*>(QStringLiteral("LC")))
            for (int i = 0; i < l->count(); ++i)
                t << l->item(i)->text();
        return t;
    }
};

}  // namespace

TEST_F(FvaduZ1Test, PlanReadsAndRewritesTheOpenersList)
{
    struct Cas {
        const char* code;
        bool combo;
        bool liste;  // the plan reads this opener's list
    } cas[] = {{"4", true, true}, {"41", true, true}, {"M", false, true}, {"W1", true, false}};
    for (const Cas& c : cas) {
        OuvreurPlans o(QString::fromLatin1(c.code), c.combo);
        o.Load();
        ASSERT_TRUE(Charge(QStringLiteral("Main rack")));
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ1"), [&](QWidget* w) {
            auto* z = static_cast<FvaduZ1*>(w);
            const QPoint b3 = z->Picture1->CentreCase(1, 2);
            EXPECT_EQ(z->Picture1->CouleurA(b3.x(), b3.y()) == couleur::Bleu, c.liste) << c.code;
            Glisse(*z, z->Picture1->CentreCase(0, 1), z->Picture1->CentreCase(0, 0));
            z->Fermer()->click();
        });
        FvaduZ1::AfficheDepuisPile();
        EXPECT_TRUE(s.done()) << c.code;
        // The moved bottle's entry leaves the list and its new cell ends it.
        EXPECT_EQ(o.Cellules(), c.liste ? QStringList({"B, 3", "A, 1"}) : QStringList({"A, 2", "B, 3"}))
            << c.code;
        o.Unload();
        // The bottle back in A2 for the next opener.
        ASSERT_NE(Deplacer_Placement({gRng.Rng_Id, "A", "1"}, {gRng.Rng_Id, "A", "2"}, 0, QString()), 0);
    }
}

class FvaduW1Test : public PlanTest {};

TEST_F(FvaduW1Test, ChooserOpensThePlansOfTheOwnersRacks)
{
    const int16_t niveau = gNivPile;
    FvaduW1* w = FvaduW1::Ouvre();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gPile[gNivPile], QStringLiteral("W1"));
    EXPECT_EQ(w->Label1->text(), QStringLiteral("Rack plans"));
    ASSERT_EQ(w->Rangmnt->count(), 1);
    EXPECT_EQ(w->Rangmnt->itemText(0), QStringLiteral("Main rack"));
    EXPECT_EQ(w->Rangmnt->currentIndex(), -1);
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ1"), [](QWidget* z) {
            auto* p = static_cast<FvaduZ1*>(z);
            EXPECT_EQ(p->Label4->text(), QStringLiteral("58 / 94 places"));
            // Opened from the chooser: no cell is drawn blue.
            for (int r = 0; r < int(gRngLignes.size()); ++r)
                for (int c = 0; c < int(gRngLignes[size_t(r)].Cases.size()); ++c) {
                    const QPoint q = p->Picture1->CentreCase(r, c);
                    EXPECT_NE(p->Picture1->CouleurA(q.x(), q.y()), couleur::Bleu);
                }
            p->Fermer()->click();
        });
        w->Rangmnt->setCurrentIndex(0);
        w->Rangmnt_Click();
        EXPECT_TRUE(s.done());
    }
    // The plan deleted its staged layout; the chooser stays with its list.
    EXPECT_FALSE(QFile::exists(CheminRngmnt()));
    EXPECT_TRUE(w->estCharge());
    EXPECT_EQ(w->Rangmnt->count(), 1);
    // With no rack chosen, the Down key chooses the first and opens its plan.
    w->Rangmnt->setCurrentIndex(-1);
    {
        ui::ModalScript s;
        s.window(QStringLiteral("FvaduZ1"), [](QWidget* z) { static_cast<FvaduZ1*>(z)->Fermer()->click(); });
        QKeyEvent bas(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(w->Rangmnt, &bas);
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(w->Rangmnt->currentIndex(), 0);
    w->Fermer_Click();
    EXPECT_EQ(gNivPile, niveau);
}

TEST_F(PlanTest, PrintedListsOfMoves)
{
    // Four moves after an emptied first record: two pages, the second record
    // first; three tickets on the first page at the top margin and after
    // each cut line.
    const QList<QVariant> lignes = [this] {
        adodb::Connection c;
        c.Open(gFicPath);
        QList<QVariant> l;
        for (int i = 0; i < 4; ++i)
            l << c.Scalar("SELECT Sol_Id FROM Solde ORDER BY Sol_Id LIMIT 1 OFFSET ?", {i});
        return l;
    }();
    gFmtDate = QStringLiteral("E");
    for (bool deuxLignes : {false, true}) {
        gJournal.clear();
        Rec_Mouvement vide;
        gJournal.push_back(vide);
        const char* cellules[4][2] = {{"A1", "B2"}, {"C3", "D4"}, {"E5", "F6"}, {"G7", "H8"}};
        for (int i = 0; i < 4; ++i)
            gJournal.push_back(
                mvt("Main rack", cellules[i][0], "Small rack", cellules[i][1], lignes[i].toInt()));
        gJournal.push_back(vide);
        gNbJournal = gIdxJournal = int16_t(gJournal.size());
        auto* enregistreur = new print::RecordingPrinter;
        print::SetPrinter(std::unique_ptr<print::Printer>(enregistreur));
        Imprimer_Mouvements(deuxLignes ? QStringLiteral("FvaduZ2") : QStringLiteral("FvaduZ1"), deuxLignes);
        ASSERT_EQ(enregistreur->documents().size(), 1u);
        const auto& doc = enregistreur->documents()[0];
        EXPECT_EQ(doc.pages, 2) << deuxLignes;
        const int haut = gMiseEnPage.Haut;
        std::vector<double> nouvelles, pointilles;
        QStringList barrees;
        for (const auto& d : doc.items) {
            if (d.kind == print::Drawn::Text && d.text.contains(u','))
                if (!d.strikethru)
                    nouvelles.push_back(d.y + (d.page - 1) * 100000);
            if (d.kind == print::Drawn::Text && d.strikethru)
                barrees << d.text.trimmed();
            if (d.kind == print::Drawn::Line && d.drawStyle == 2)
                pointilles.push_back(d.y);
        }
        EXPECT_EQ(pointilles, std::vector<double>({5655, 11310})) << deuxLignes;
        ASSERT_EQ(nouvelles.size(), 4u) << deuxLignes;
        // Each ticket in its third of the page, in journal order.
        EXPECT_GT(nouvelles[0], haut);
        EXPECT_LT(nouvelles[0], 5655);
        EXPECT_GT(nouvelles[1], 5655 + haut);
        EXPECT_LT(nouvelles[1], 11310);
        EXPECT_GT(nouvelles[2], 11310 + haut);
        EXPECT_GT(nouvelles[3], 100000 + haut);
        EXPECT_LT(nouvelles[3], 100000 + 5655);
        const QStringList anciennes{"A, 1", "C, 3", "E, 5", "G, 7"};
        if (deuxLignes) {
            // The old rack struck through with its place, one pair per ticket.
            QStringList attendu;
            for (const QString& a : anciennes)
                attendu << QStringLiteral("Main rack") << a;
            EXPECT_EQ(barrees, attendu);
        } else {
            EXPECT_EQ(barrees, anciennes);
        }
        // The journal keeps its moves first, the empty records last.
        EXPECT_EQ(restants(gJournal).size(), 4);
        EXPECT_FALSE(gJournal.front().estVide());
        print::SetPrinter(nullptr);
    }
}

TEST_F(PlanTest, HelpPagesOfTheRackWindows)
{
    // The plans' F1 pages and the rack pages reached from the pages of the
    // windows that open them, in every language, with no dead link.
    const QStringList pages{"1240.html", "1250.html", "FvaduW.html", "FvaduZ.html", "FvaduW2.html"};
    const QList<std::pair<QString, QString>> liens{
        {"1002.html", "FvaduW.html"}, {"1008.html", "1240.html"},   {"1021.html", "1250.html"},
        {"1310.html", "FvaduZ.html"}, {"1315.html", "FvaduZ.html"}, {"1054.html", "FvaduW2.html"},
        {"1057.html", "FvaduW2.html"}};
    const QRegularExpression href(QStringLiteral("href=\"([^\"#]+)\""));
    for (const char* langue : {"fr", "en", "es"}) {
        const QString dossier = folder->file(QStringLiteral("help/") + QLatin1String(langue) + u'/');
        for (const QString& page : pages) {
            QFile f(dossier + page);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << langue << " " << page.toStdString();
            const QString texte = QString::fromUtf8(f.readAll());
            for (auto m = href.globalMatch(texte); m.hasNext();) {
                const QString cible = m.next().captured(1);
                EXPECT_TRUE(QFile::exists(dossier + cible))
                    << langue << " " << page.toStdString() << " -> " << cible.toStdString();
            }
        }
        for (const auto& [depuis, vers] : liens) {
            QFile f(dossier + depuis);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << langue << " " << depuis.toStdString();
            EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("href=\"") + vers + u'"'))
                << langue << " " << depuis.toStdString() << " -> " << vers.toStdString();
        }
    }
}

TEST(Plans, PluralOfThePlacesWord)
{
    // The plans add "sen" in Dutch; the wizard's last step puts it in place
    // of the last letter. Italian ends in "e", every other language adds "s".
    struct Cas {
        const char* langue;
        const char* mot;
        const char* plan;
        const char* etape3;
    } cas[] = {
        {"Italian", "posto", "poste", "poste"},
        {"Dutch", "plaats", "plaatssen", "plaatsen"},
        {"French", "place", "places", "places"},
        {"Spanish", "plaza", "plazas", "plazas"},
    };
    for (const Cas& c : cas) {
        gLangue = QString::fromLatin1(c.langue);
        EXPECT_EQ(PlurielCasier(QString::fromLatin1(c.mot), false), QString::fromLatin1(c.plan)) << c.langue;
        EXPECT_EQ(PlurielCasier(QString::fromLatin1(c.mot), true), QString::fromLatin1(c.etape3)) << c.langue;
    }
    gLangue = QStringLiteral("English");
}

// Rows past "Z" read AA, AB …; a rack an older version stored with the codes
// after "Z" (or "z") shows its rows and bottles under the new labels, before
// the database is upgraded (a read-only file) and after.
TEST_F(FvaduZ1Test, RowsPastZReadTwoLetters)
{
    const int sol = Valeur("SELECT Sol_Id FROM Solde ORDER BY Sol_Id LIMIT 1").toInt();
    struct Cas {
        const char* nom;
        bool minuscules;
        const char* anciennes;  // labels of rows 27 to 32 as older versions stored them
        const char* nouvelles;
    } cas[] = {{"Grand casier", false, "[\\]^_`", "AA AB AC AD AE AF"},
               {"Petit casier", true, "{|}~\x7f\x80", "aa ab ac ad ae af"}};
    for (const Cas& c : cas) {
        RngEntete_Efface(gRngEntete);
        gRngEntete.Nom = c.nom;
        gRngEntete.NumLig = 2;
        gRngEntete.NumCol = 1;
        gRngEntete.Minuscules = c.minuscules ? 1 : 0;
        gRngLignes = Lignes_Pleines(32, 2);
        Finaliser_Rangement(gRngEntete, gRngLignes);
        QStringList anciennes;
        for (int k = 0; k < 6; ++k) {
            const char code = c.anciennes[k];
            anciennes << QString(QStringDecoder("windows-1252").decode(QByteArrayView(&code, 1)));
            gRngLignes[size_t(26 + k)].Lib = anciennes.back() + u' ';
        }
        gFicRngmnt = CheminRngmnt();
        ASSERT_TRUE(Ecrire_Rangement(true, 3));
        Rec_Rng r;
        r.Nom = c.nom;
        r.Cli_Id = gClient.Cli_Id;
        Rng_AddNew(r);
        {
            adodb::Connection cx;
            cx.Open(gFicPath);
            for (int k = 0; k < 6; ++k)
                cx.Execute("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES (?, '1', ?, ?, '0')",
                           {anciennes[k], sol, r.Rng_Id});
        }
        const QStringList nouvelles = QString::fromLatin1(c.nouvelles).split(u' ');
        for (bool misAJour : {false, true}) {
            // The step that gives such placements the rows' labels, and those after it.
            if (misAJour) {
                ASSERT_TRUE(testsupport::MetAJourDepuis(gFicPath, 4).fait);
            }
            ASSERT_TRUE(Charge(QString::fromLatin1(c.nom)));
            FvaduZ1 f;
            f.Load();
            ASSERT_FALSE(f.illisible());
            EXPECT_EQ(f.Label4->text(), QStringLiteral("6 / 64 places")) << c.nom;
            for (int k = 0; k < 6; ++k) {
                EXPECT_EQ(gRngLignes[size_t(26 + k)].Lib.str(), nouvelles[k]) << c.nom;
                // The bottle in its cell, under the new label.
                const QPoint centre = f.Picture1->CentreCase(26 + k, 0);
                ASSERT_TRUE(f.Picture1->Trouver_Case(centre.x(), centre.y()));
                EXPECT_EQ(f.Picture1->position(), nouvelles[k] + QStringLiteral(", 1")) << c.nom;
                EXPECT_NE(gRngLignes[size_t(26 + k)].Cases[0].Couleur, couleur::Vert)
                    << c.nom << " " << misAJour;
            }
            f.Unload();
        }
        // Upgraded, the placements bear the new labels: moves find them.
        EXPECT_EQ(
            Valeur(
                "SELECT count(*) FROM RDt WHERE Rng_Id = ? AND Lig IN ('AA', 'AB', 'AC', 'AD', 'AE', 'AF')",
                {r.Rng_Id})
                .toInt(),
            6)
            << c.nom;
        EXPECT_GT(
            Deplacer_Placement({r.Rng_Id, nouvelles[0], "1"}, {r.Rng_Id, nouvelles[0], "2"}, 0, QString()), 0)
            << c.nom;
    }
}

// The sample cellar in a file or on the run's server, Claire's, and another
// program's connection to it.
class FvaduZ1TestAutreConnexion : public testsupport::BaseTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        surServeur = GetParam();
        OuvreExempleDe(QStringLiteral("Claire"));
        if (IsSkipped() || HasFailure())
            return;
        gCoupon = false;
        autre.Open(gFicOuvert);
    }
    void TearDown() override
    {
        QFile::remove(CheminRngmnt());
        BaseTest::TearDown();
    }
    // Main rack's plan opened: its cells as drawn, the first of each colour found.
    struct Case {
        int r = -1, c = -1;
        QString lig, col;
        int32_t couleur = 0;
        int32_t sol = 0;
        QString vin;
    };
    std::map<int32_t, Case> OuvrePlan(FvaduZ1& f)
    {
        EXPECT_TRUE(racktest::ChargeCasier(QStringLiteral("Main rack")));
        f.Load();
        f.resize(f.size());
        std::map<int32_t, Case> premieres;
        for (int r = 0; r < int(gRngLignes.size()); ++r)
            for (int c = 0; c < int(gRngLignes[size_t(r)].Cases.size()); ++c) {
                const int32_t couleur = gRngLignes[size_t(r)].Cases[size_t(c)].Couleur;
                if (couleur == 0 || premieres.count(couleur))
                    continue;
                const QString position = PositionCase(gRngLignes[size_t(r)], c);
                premieres[couleur] = {r, c, position.section(u',', 0, 0).trimmed(),
                                      position.section(u',', 1).trimmed(), couleur,
                                      gInfoCases.at(r, c).Sol_Id, gInfoCases.at(r, c).NomVin};
            }
        return premieres;
    }
    static Case Dessinee(const Case& k)
    {
        Case d = k;
        d.couleur = gRngLignes[size_t(k.r)].Cases[size_t(k.c)].Couleur;
        d.sol = gInfoCases.at(k.r, k.c).Sol_Id;
        d.vin = gInfoCases.at(k.r, k.c).NomVin;
        return d;
    }
    adodb::Connection autre;
};

// Another program moves a bottle as a rack change writes it (its row's cell by
// its id), then gives the white wine's placed bottles to a red wine's line as
// an attribute change does: the plan opened again draws the rack as it is, and
// the bottle dragged back to the cell it left goes there.
TEST_P(FvaduZ1TestAutreConnexion, ThePlanOpenedAgainDrawsWhatAnotherProgramChanged)
{
    if (IsSkipped() || HasFailure())
        return;
    Case rouge, libre, blanche;
    {
        FvaduZ1 f;
        const auto cases = OuvrePlan(f);
        ASSERT_TRUE(cases.count(couleur::Rouge) && cases.count(couleur::Vert) && cases.count(couleur::Jaune));
        rouge = cases.at(couleur::Rouge);
        libre = cases.at(couleur::Vert);
        blanche = cases.at(couleur::Jaune);
        f.Unload();
    }
    autre.Execute(QStringLiteral("UPDATE RDt SET Lig = ?, Col = ? WHERE RDt_Id = (SELECT RDt_Id FROM RDt WHERE "
                                 "Rng_Id = ? AND trim(Lig) = ? AND trim(Col) = ?)"),
                  {libre.lig, libre.col, gRng.Rng_Id, rouge.lig, rouge.col});
    {
        FvaduZ1 f;
        OuvrePlan(f);
        EXPECT_EQ(Dessinee(rouge).couleur, couleur::Vert);
        EXPECT_EQ(Dessinee(libre).couleur, couleur::Rouge);
        EXPECT_EQ(Dessinee(libre).sol, rouge.sol);
        EXPECT_EQ(Dessinee(libre).vin.toStdString(), rouge.vin.toStdString());
        // Taken back to the cell it left, as the plan now shows it.
        ui::ModalScript s;
        racktest::Glisse(f.Picture1, f.Picture1->CentreCase(libre.r, libre.c), f.Picture1,
                         f.Picture1->CentreCase(rouge.r, rouge.c));
        EXPECT_TRUE(s.done());
        EXPECT_EQ(autre.Scalar(QStringLiteral("SELECT Sol_Id FROM RDt WHERE Rng_Id = ? AND trim(Lig) = ? AND "
                                              "trim(Col) = ?"),
                               {gRng.Rng_Id, rouge.lig, rouge.col})
                      .toInt(),
                  rouge.sol);
        EXPECT_EQ(Dessinee(libre).couleur, couleur::Vert);
        f.Unload();
    }
    autre.Execute(QStringLiteral("UPDATE RDt SET Sol_Id = ? WHERE Sol_Id = ?"), {rouge.sol, blanche.sol});
    {
        FvaduZ1 f;
        OuvrePlan(f);
        EXPECT_EQ(Dessinee(blanche).couleur, couleur::Rouge);
        EXPECT_EQ(Dessinee(blanche).sol, rouge.sol);
        EXPECT_EQ(Dessinee(blanche).vin.toStdString(), rouge.vin.toStdString());
        f.Unload();
    }
}

INSTANTIATE_TEST_SUITE_P(Caves, FvaduZ1TestAutreConnexion, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Serveur" : "Fichier"; });
