#include <QtCore/QProcess>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include "CaveTest.h"
#include "app/MiseEnPage.h"
#include "db/access/Solde.h"
#include "platform/print/PaintPrinter.h"
#include "platform/print/RecordingPrinter.h"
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

}  // namespace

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
        {"one line, two bottles", {mvt("R", "A1", "R", "B2", 1), mvt("R", "C3", "R", "A1", 1)}, false,
         {"RA1>RB2", "RC3>RA1"}},
        {"two lines through one cell", {mvt("R", "A1", "R", "B2", 1), mvt("R", "B2", "R", "C3", 2)}, false,
         {"RA1>RB2", "RB2>RC3"}},
        {"across racks", {mvt("Cur", "A3", "New", "B5", 1), mvt("New", "B5", "New", "C1", 1)}, true,
         {"CurA3>NewC1"}},
        {"same cell, other rack", {mvt("Cur", "B5", "New", "B5", 1)}, true, {"CurB5>NewB5"}},
        {"racks apart", {mvt("Cur", "A3", "New", "B5", 1), mvt("Cur", "B5", "Cur", "C1", 1)}, true,
         {"CurA3>NewB5", "CurB5>CurC1"}},
    };
    for (Cas& c : cas) {
        Condenser_Journal(c.journal, c.avecCasiers);
        EXPECT_EQ(restants(c.journal), c.attendu) << c.quoi;
        EXPECT_EQ(Journal_AMouvements(c.journal), !c.attendu.isEmpty()) << c.quoi;
    }
}

TEST_F(PlanTest, PlanCountsAndMarksTheOpenersCells)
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
    f.Unload();
}

TEST_F(PlanTest, DraggingMovesABottle)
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
    EXPECT_NE(gRngLignes[0].Cases[0].Couleur, couleur::Vert);

    // A drag from a free cell, or onto a cell filled behind the window's back: 1202, nothing changes.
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
        c.Execute("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES ('C', '1', ?, ?, '0000000000000000')",
                  {solA2, gRng.Rng_Id});
    }
    {
        ui::ModalScript s;
        s.message(ui::vbOK, QStringLiteral("cannot be moved"));
        Glisse(f, f.Picture1->CentreCase(0, 0), f.Picture1->CentreCase(libreR, libreC));
        EXPECT_TRUE(s.done());
    }
    EXPECT_EQ(NbRDt(), 59);
    EXPECT_EQ(Occupant("A", "1"), 1);
    EXPECT_EQ(gJournal.size(), 2u);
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

TEST_F(PlanTest, ClosingOffersTheListOfMoves)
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
    EXPECT_EQ(texte.count(QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"))), 4) << texte.toStdString();
    EXPECT_GE(texte.count(QStringLiteral("Main rack")), 4);
}
