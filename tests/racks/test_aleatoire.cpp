/*
 * Drives the rack windows with pseudo-random work and compares what they leave behind with a model
 * kept by the test itself. One test places, moves and removes bottles through the windows and,
 * after a step that ran, reads the database back cell by cell; another fills the journal of moves
 * directly, prints it to a recording printer and replays the tickets. The windows take their input
 * from globals such as gSolde, gResteARanger and gJournal, so these are set before a window opens.
 * Scripts for modal windows are likewise queued before the call that opens them.
 */
#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "CaveTest.h"
#include "base/Selection.h"
#include "db/access/Solde.h"
#include "platform/print/RecordingPrinter.h"
#include "racks/Commun.h"
#include "racks/pickers/FvaduW2.h"
#include "racks/pickers/FvaduZ3.h"
#include "racks/plans/FvaduZ1.h"
#include "racks/plans/FvaduZ2.h"
#include "racks/plans/Journal.h"
#include "racks/view/CasierVue.h"
#include "racks/wizard/Assistant.h"
#include "racks/wizard/FvaduW.h"
#include "racks/wizard/FvaduX.h"
#include "racks/wizard/FvaduY.h"
#include "racks/wizard/Modification.h"

namespace {

using racktest::AjouteCasier;
using racktest::Glisse;

// A cell of a rack by its place in the grid: rack id, row index, cell index.
using Cellule = std::tuple<int32_t, int, int>;
// What each cell holds: its stock line.
using Occupation = std::map<Cellule, int32_t>;

}  // namespace

class AleatoireTest : public racktest::CaveTest {
protected:
    // The huge width, in twips, leaves room for two pictures side by side whatever the real
    // screen; the two-rack step relies on it when it asserts that UneImage is false and drags
    // between pictures.
    void SetUp() override
    {
        CaveTest::SetUp();
        gDroits = QStringLiteral("ALL");
        gCoupon = false;
        FvaduZ2::LargeurEcran = [] { return 1000000; };
    }
    // LargeurEcran and the printer are program-wide, so they would leak into later tests. A test
    // that stops on a fatal assertion, or that never removes its recording printer, is covered
    // here.
    void TearDown() override
    {
        FvaduZ2::LargeurEcran = [] { return vb::pxToTwips(FormBase::ZoneEcran(nullptr).width()); };
        print::SetPrinter(nullptr);
        CaveTest::TearDown();
    }

    struct Casier {
        int32_t id;
        QString nom;
    };
    std::vector<Casier> Casiers()
    {
        std::vector<Casier> l;
        adodb::Connection c;
        c.Open(gFicPath);
        // The order is fixed because a rack is picked by a random index: another row order would
        // change the whole run.
        for (const QVariantList& r : c.Query("SELECT Rng_Id, trim(Nom) FROM Rng ORDER BY Rng_Id"))
            l.push_back({r[0].toInt(), r[1].toString()});
        return l;
    }
    // The cells present in a stored rack's layout.
    static std::vector<std::pair<int, int>> Presentes(const CasierStocke& c)
    {
        std::vector<std::pair<int, int>> l;
        // A cell counts only if its colour is non-zero and its row has a label. A row emptied of
        // its cells has a blank label and is passed over.
        for (int r = 0; r < int(c.lignes.size()); ++r)
            for (int k = 0; k < int(c.lignes[size_t(r)].Cases.size()); ++k)
                if (c.lignes[size_t(r)].Cases[size_t(k)].Couleur != 0 &&
                    !c.lignes[size_t(r)].Lib.trimmed().isEmpty())
                    l.emplace_back(r, k);
        return l;
    }
    // What the database holds, checked cell by cell: every placement in a
    // present cell of its rack, no cell held twice, no line with more placed
    // bottles than bottles, every line's place a rack holding its bottles or
    // a text of its own.
    Occupation Releve(const std::string& quand)
    {
        Occupation o;
        // The checks are EXPECT and not ASSERT, since a fatal assertion returns without a value
        // and cannot stand in a function that returns one.
        for (const Casier& k : Casiers()) {
            CasierStocke c;
            EXPECT_TRUE(Casier_LitStocke(k.id, c)) << quand;
            for (const PlacementStocke& p : c.placements) {
                EXPECT_GE(p.ligne, 0)
                    << quand << ": " << k.nom.toStdString() << " " << p.rdt.Lig.str().toStdString() << ","
                    << p.rdt.Col.str().toStdString() << " names no cell";
                // A negative row would turn into a huge index once cast to size_t, so the
                // placement is reported above and then left out of the map.
                if (p.ligne < 0)
                    continue;
                EXPECT_NE(c.lignes[size_t(p.ligne)].Cases[size_t(p.indexCase)].Couleur, 0) << quand;
                // emplace does not overwrite: for a second placement in the same rack, row and
                // cell, second is false and the test fails instead of hiding the first bottle.
                EXPECT_TRUE(o.emplace(Cellule{k.id, p.ligne, p.indexCase}, p.rdt.Sol_Id).second)
                    << quand << ": a cell held twice in " << k.nom.toStdString();
            }
        }
        adodb::Connection c;
        c.Open(gFicPath);
        // Columns read below: 0 the line, 1 its bottles, 2 its place, 3 its placements in all
        // racks, 4 the racks bearing the name of its place, 5 its placements in a rack of that
        // name.
        for (const QVariantList& l : c.Query("SELECT Solde.Sol_Id, Solde.QtéCnt, trim(Solde.Empl), (SELECT "
                                             "count(*) FROM RDt WHERE RDt.Sol_Id = "
                                             "Solde.Sol_Id), (SELECT count(*) FROM Rng WHERE Rng.Nom = "
                                             "Solde.Empl), (SELECT count(*) FROM RDt "
                                             "JOIN Rng ON Rng.Rng_Id = RDt.Rng_Id WHERE RDt.Sol_Id = "
                                             "Solde.Sol_Id AND Rng.Nom = Solde.Empl) "
                                             "FROM Solde")) {
            EXPECT_LE(l[3].toInt(), l[1].toInt()) << quand << ": line " << l[0].toInt();
            // With no rack of that name the place is free text and nothing more is required of it.
            // Otherwise at least one bottle of the line must be in that rack; others may be
            // elsewhere.
            if (l[4].toInt() > 0) {
                EXPECT_GT(l[5].toInt(), 0)
                    << quand << ": line " << l[0].toInt() << " names the rack "
                    << l[2].toString().toStdString() << " that holds none of its bottles";
            }
        }
        return o;
    }

    // The seed is fixed and the fixture is built anew for each test, so a test draws the same
    // sequence on every run with the same standard library. One more or one fewer draw anywhere
    // shifts all the following ones.
    std::mt19937 hasard{20261213};
    // Gives 0 to n - 1, so n must be at least 1.
    int Tirage(int n) { return std::uniform_int_distribution<int>(0, n - 1)(hasard); }
    // The vector must not be empty, and the result refers into it: pass a named vector, or copy
    // the element before the vector goes.
    template <class T> const T& Un(const std::vector<T>& v) { return v[size_t(Tirage(int(v.size())))]; }
};

// A random run of placements (the placing window), moves (the plan of one
// rack and the two-rack window) and rack changes (cells removed and given
// back, renames), on several racks: after each step the database holds what
// a model of the cells says, and no bottle of a cell that stays is lost.
TEST_F(AleatoireTest, RacksKeepTheirBottles)
{
    // With the sample rack this makes three racks, the count expected after each step. It also
    // means that a second rack can always be found for a move between two.
    AjouteCasier(QStringLiteral("Cave B"), 5, 6);
    AjouteCasier(QStringLiteral("Cave C"), 3, 10);
    {
        // Bottles enough to place.
        adodb::Connection c;
        c.Open(gFicPath);
        // Without the surplus, lines whose bottles are all placed would leave nothing to place and
        // those steps would be skipped. A line with 5 bottles, all placed, now has 17 and 12 left
        // to place.
        c.Execute("UPDATE Solde SET QtéCnt = QtéCnt + 12 WHERE Cli_Id = ?", {gClient.Cli_Id});
    }
    std::vector<int32_t> lignes;
    // The connection lives only inside the lambda and is gone before the loop body runs; the
    // returned rows stay alive for the whole loop.
    for (const QVariantList& l : [this] {
             adodb::Connection c;
             c.Open(gFicPath);
             return c.Query("SELECT Sol_Id FROM Solde WHERE Cli_Id = ? ORDER BY Sol_Id", {gClient.Cli_Id});
         }())
        lignes.push_back(l[0].toInt());
    ASSERT_GE(lignes.size(), 3u);

    // The model is read from the database once. From here on only the steps below change it, so
    // later differences come from what the windows did.
    Occupation modele = Releve("at the start");
    ASSERT_EQ(modele.size(), 58u);
    int renommes = 0, retraits = 0, deplacements = 0, placements = 0;
    // An ASSERT in a helper such as AjouteCasier leaves only that helper; HasFatalFailure keeps
    // the steps from running on a half-made setup.
    for (int pas = 0; pas < 120 && !HasFatalFailure(); ++pas) {
        // Read again at each step, since an earlier step may have renamed a rack.
        const std::vector<Casier> casiers = Casiers();
        const Casier casier = Un(casiers);
        CasierStocke etat;
        ASSERT_TRUE(Casier_LitStocke(casier.id, etat));
        std::vector<std::pair<int, int>> libres, pleines;
        // Sorts the present cells into held and free according to the model, not the database.
        for (const auto& [r, c] : Presentes(etat))
            (modele.count({casier.id, r, c}) ? pleines : libres).emplace_back(r, c);
        // 0 to 2 places, 3 and 4 move inside a rack, 5 and 6 move in the two-rack window, 7 to 9
        // change the rack. A draw that cannot be carried out falls to a later branch: 1 on a full
        // rack becomes a two-rack move, and 4 on an empty rack becomes a change.
        const int genre = Tirage(10);
        std::string quoi;
        if (genre < 3 && !libres.empty()) {
            // Placing bottles of a line through the rack chooser.
            const int32_t sol = Un(lignes);
            gSolde.Sol_Id = sol;
            Solde_FindById(gSolde);
            gSolId = sol;
            gModeEtat = QStringLiteral("0");
            // What is left to place is the line's bottles less the cells it already takes; the
            // placing window reads it from this global.
            gResteARanger = gSolde.QtéCnt - RDt_NbCasesSol(sol);
            if (gResteARanger <= 0)
                continue;
            std::shuffle(libres.begin(), libres.end(), hasard);
            // The shuffled list is cut to the smallest of three numbers: free cells, bottles left,
            // and a draw of 1 to 3. With 40 free cells, 2 bottles left and a draw of 3, two cells
            // remain. The same list then serves for the clicks and for the model.
            libres.resize(std::min<size_t>(libres.size(), size_t(std::min(gResteARanger, 1 + Tirage(3)))));
            quoi = "placing " + std::to_string(libres.size()) + " in " + casier.nom.toStdString();
            ui::ModalScript s;
            // Queued before Rangmnt_Click, because the callback has to act while that call is
            // still running.
            s.window("FvaduZ3", [&](QWidget* w) {
                auto* f = static_cast<FvaduZ3*>(w);
                for (const auto& [r, c] : libres)
                    f->Picture1_MouseDown(Qt::LeftButton, f->Picture1->CentreCase(r, c));
                f->Valider->click();
            });
            FvaduW2* w = FvaduW2::Ouvre();
            ASSERT_NE(w, nullptr);
            w->Rangmnt->setCurrentIndex(w->Rangmnt->findText(casier.nom));
            w->Rangmnt_Click();
            EXPECT_TRUE(s.done()) << quoi;
            // The chooser may have closed by itself after the placing, so it is closed only if
            // still loaded.
            if (w->estCharge())
                w->Fermer_Click();
            QCoreApplication::processEvents();
            for (const auto& [r, c] : libres)
                modele[{casier.id, r, c}] = sol;
            ++placements;
        } else if (genre < 5 && !pleines.empty() && !libres.empty()) {
            // A move inside one rack, in its plan.
            const auto de = Un(pleines);
            const auto vers = Un(libres);
            quoi = "a move in " + casier.nom.toStdString();
            ASSERT_TRUE(Charge(casier.nom));
            FvaduZ1 f;
            f.Load();
            Glisse(f.Picture1, f.Picture1->CentreCase(de.first, de.second), f.Picture1,
                   f.Picture1->CentreCase(vers.first, vers.second));
            f.Unload();
            modele[{casier.id, vers.first, vers.second}] = modele[{casier.id, de.first, de.second}];
            modele.erase({casier.id, de.first, de.second});
            ++deplacements;
        } else if (genre < 7 && !pleines.empty()) {
            // A move to another rack, or inside it, in the two-rack window.
            std::vector<Casier> autres;
            for (const Casier& k : casiers)
                if (k.id != casier.id)
                    autres.push_back(k);
            const Casier autre = Un(autres);
            CasierStocke etatAutre;
            ASSERT_TRUE(Casier_LitStocke(autre.id, etatAutre));
            std::vector<std::pair<int, int>> libresAutre;
            for (const auto& [r, c] : Presentes(etatAutre))
                if (!modele.count({autre.id, r, c}))
                    libresAutre.emplace_back(r, c);
            // One draw in four stays inside the rack, and a full second rack forces it. If the
            // first rack is full as well, the step is given up.
            const bool dedans = Tirage(4) == 0 || libresAutre.empty();
            if (dedans && libres.empty())
                continue;
            const auto de = Un(pleines);
            const auto vers = dedans ? Un(libres) : Un(libresAutre);
            // The starting rack is shown on either side, so that drags go from left to right as
            // well as from right to left.
            const bool aGauche = Tirage(2) == 0;
            quoi = "a move from " + casier.nom.toStdString() + " to " +
                   (dedans ? casier : autre).nom.toStdString();
            FvaduZ2 f(aGauche ? casier.nom : autre.nom, aGauche ? autre.nom : casier.nom);
            f.Load();
            ASSERT_FALSE(f.UneImage);
            CasierVue* source = aGauche ? f.Picture1 : f.Picture2;
            // With the starting rack on the right and a move to the other rack, the source is
            // Picture2 and the target Picture1. A move inside the rack uses one picture for both.
            CasierVue* cible = dedans ? source : (aGauche ? f.Picture2 : f.Picture1);
            Glisse(source, source->CentreCase(de.first, de.second), cible,
                   cible->CentreCase(vers.first, vers.second));
            f.Unload();
            modele[{dedans ? casier.id : autre.id, vers.first, vers.second}] =
                modele[{casier.id, de.first, de.second}];
            modele.erase({casier.id, de.first, de.second});
            ++deplacements;
        } else {
            // A change of the rack: a few cells removed (asked when they hold
            // bottles) or given back, at times a new name; the user may say no.
            const bool renomme = Tirage(4) == 0;
            const bool oui = Tirage(6) != 0;
            // The step number makes the name new each time, so a rename never meets the name of
            // another rack.
            const QString nouveauNom = QStringLiteral("Casier %1").arg(pas);
            const int nbLig = int(etat.lignes.size());
            const int nbCol = int(etat.lignes[0].Cases.size());
            std::vector<std::pair<int, int>> clics;
            // One to four clicks, and a cell may be drawn twice. The second click then finds it
            // removed and gives it back.
            for (int i = 1 + Tirage(4); i > 0; --i)
                clics.emplace_back(Tirage(nbLig), Tirage(nbCol));
            quoi = "a change of " + casier.nom.toStdString() + (renomme ? " renamed" : "") +
                   (oui ? "" : " refused");
            // Finishing asks its question as soon as the rack holds a bottle, even if none would
            // be lost, so the script must know beforehand whether to expect it.
            const bool question = std::any_of(modele.begin(), modele.end(), [&](const auto& m) {
                return std::get<0>(m.first) == casier.id;
            });
            const auto etape2 = [&](QWidget* w) {
                auto* f = static_cast<FvaduX*>(w);
                for (const auto& [r, c] : clics) {
                    const QPoint centre = f->Picture1->CentreCase(r, c);
                    // The colour is read at the moment of the click and not from the layout loaded
                    // earlier, since a previous click, or a return through step 1, may have
                    // changed the cell.
                    if (gRngLignes[size_t(r)].Cases[size_t(c)].Couleur == 0) {
                        f->Picture1_MouseDown(Qt::RightButton, centre);
                    } else if (f->OccupantDe(r, c)) {
                        ui::ModalScript q;
                        // Two draws in three accept. After a refusal the cell stays, and the model
                        // is later corrected from the stored layout, so the answer need not be
                        // remembered.
                        q.message(Tirage(3) ? ui::vbYes : ui::vbNo, QStringLiteral("holds"));
                        f->Picture1_MouseDown(Qt::LeftButton, centre);
                        EXPECT_TRUE(q.done()) << quoi;
                    } else {
                        f->Picture1_MouseDown(Qt::LeftButton, centre);
                    }
                }
                f->Suivant->click();
            };
            ui::ModalScript s;
            // A change opens at step 2. To rename, the first visit only goes back to step 1, and
            // the clicks are made on the second visit.
            if (renomme) {
                s.window("FvaduX", [](QWidget* w) {
                     static_cast<FvaduX*>(w)->Precedent->click();
                 }).window("FvaduW", [&](QWidget* w) {
                    auto* f = static_cast<FvaduW*>(w);
                    f->Rngmnt->setText(nouveauNom);
                    f->Suivant->click();
                });
            }
            s.window("FvaduX", etape2).window("FvaduY", [&](QWidget* w) {
                auto* f = static_cast<FvaduY*>(w);
                ui::ModalScript q;
                if (question)
                    q.message(oui ? ui::vbYes : ui::vbNo, QStringLiteral("Bottles placed in this rack"));
                f->Terminer()->click();
                EXPECT_TRUE(q.done()) << quoi;
                // A refused question leaves the last step open; it is then cancelled so that the
                // wizard can return.
                if (f->estCharge())
                    f->Annul->click();
            });
            Assistant_ModifieCasier(casier.nom);
            EXPECT_TRUE(s.done()) << quoi;
            // The change is saved on a yes, or when there was nothing to ask. After a refusal the
            // model is left alone and the comparison below proves that the database did not move.
            if (oui || !question) {
                CasierStocke apres;
                // Looked up by the old id: a change, renamed or not, must keep the rack's row.
                ASSERT_TRUE(Casier_LitStocke(casier.id, apres)) << quoi;
                EXPECT_EQ(apres.Nom, renomme ? nouveauNom : casier.nom) << quoi;
                for (auto it = modele.begin(); it != modele.end();) {
                    const auto [rng, r, c] = it->first;
                    // A cell stays if it belongs to another rack, or if it is still inside the new
                    // grid with a colour. The bounds are tested first, as the new layout must not
                    // be indexed beyond its end.
                    const bool reste =
                        rng != casier.id ||
                        (r < int(apres.lignes.size()) && c < int(apres.lignes[size_t(r)].Cases.size()) &&
                         apres.lignes[size_t(r)].Cases[size_t(c)].Couleur != 0);
                    if (reste) {
                        ++it;
                    } else {
                        it = modele.erase(it);
                        ++retraits;
                    }
                }
                renommes += renomme;
            }
        }
        EXPECT_EQ(Releve("after " + quoi), modele) << "step " << pas << ": " << quoi;
        // A rename that added a row instead of changing the old one would show here as a fourth
        // rack.
        EXPECT_EQ(Casiers().size(), 3u) << quoi;
    }
    // The run went through every kind of step.
    EXPECT_GT(placements, 0);
    // These counters guard the test itself: a run that never moved, renamed or removed a held cell
    // would pass without proving anything. The last one counts bottles taken out, not cells
    // removed.
    EXPECT_GT(deplacements, 0);
    EXPECT_GT(renommes, 0);
    EXPECT_GT(retraits, 0);
}

namespace {

// A ticket as printed: where the bottle is taken and where it goes; an empty
// rack name and cell for "aside".
struct Ticket {
    QString rngDe, de, rngVers, vers;
    // Set when the text for a bottle put aside is drawn on the ticket.
    bool cote = false;
};

// The tickets of a printed list of moves, read from the texts drawn: the
// struck-through texts are where the bottle leaves, the others under the same
// columns where it goes.
std::vector<Ticket> LitTickets(const print::RecordedDocument& doc, const QString& section, bool deuxLignes)
{
    const QString entete =
        TexteCasier(section + (deuxLignes ? QStringLiteral("0078tit") : QStringLiteral("0078tip")));
    const QString place = TexteCasier(section + QStringLiteral("1518tit"));
    const QString cote = TexteCasier(section + QStringLiteral("1528lab"));
    std::vector<Ticket> tickets;
    // xCasier is taken again from each ticket's heading. xPlace is found once and kept for the
    // whole document, 0 meaning not found yet.
    double xCasier = 0, xPlace = 0;
    QString rackSeul;
    for (const print::Drawn& d : doc.items) {
        if (d.kind != print::Drawn::Text)
            continue;
        // A ticket begins at its heading; whatever is drawn before the first heading is ignored.
        if (d.text == entete && !d.strikethru) {
            tickets.emplace_back();
            xCasier = d.x;
            continue;
        }
        if (tickets.empty())
            continue;
        Ticket& t = tickets.back();
        if (d.text == place && xPlace == 0) {
            xPlace = d.x;
            continue;
        }
        if (d.text == cote)
            t.cote = true;
        // Texts belong to a column if their x is less than 1 away from its heading. In a one-rack
        // list the rack is printed once, so it goes to rngDe whether struck through or not.
        if (std::abs(d.x - xCasier) < 1) {
            (d.strikethru || !deuxLignes ? t.rngDe : t.rngVers) = d.text.trimmed();
        } else if (std::abs(d.x - xPlace) < 1 && d.text != place) {
            (d.strikethru ? t.de : t.vers) = d.text.trimmed();
        }
    }
    // A one-rack list has no target rack of its own; both ends are in the same one.
    if (!deuxLignes)
        for (Ticket& t : tickets)
            t.rngVers = t.rngDe;
    return tickets;
}

}  // namespace

// Random runs of moves in one rack and between two: the list printed after
// condensing, followed ticket by ticket from the cells the bottles were in,
// always finds the target free and ends with every bottle in its last cell;
// a cycle goes through a free cell, or through the user's hands when there is none.
TEST_F(AleatoireTest, PrintedMovesCanBeFollowed)
{
    std::vector<int32_t> lignes;
    {
        adodb::Connection c;
        c.Open(gFicPath);
        for (const QVariantList& l : c.Query("SELECT Sol_Id FROM Solde ORDER BY Sol_Id LIMIT 3"))
            lignes.push_back(l[0].toInt());
    }
    ASSERT_EQ(lignes.size(), 3u);
    const QStringList lettres{"A", "B", "C", "D"};
    int cycles = 0, mainsLibres = 0;
    for (int essai = 0; essai < 120; ++essai) {
        // Odd runs use two racks, and every third run tells the printing of no free cell. Run 5
        // does both.
        const bool deuxCasiers = essai % 2 == 1;
        const bool sansLibre = essai % 3 == 2;
        const QStringList racks = deuxCasiers ? QStringList{"Main rack", "Cave B"} : QStringList{"Main rack"};
        // Cells "rack|row|column"; a few bottles of three lines.
        std::map<QString, int32_t> depart;
        std::vector<QString> cellules;
        for (const QString& rk : racks)
            for (const QString& l : lettres)
                for (int c = 1; c <= 3; ++c)
                    cellules.push_back(rk + u'|' + l + u'|' + QString::number(c));
        // About two cells in three start filled. An empty cell has no key at all, which is what
        // the count() tests rely on.
        for (const QString& c : cellules)
            if (Tirage(3) != 0)
                depart[c] = Un(lignes);
        // etat follows the moves while depart stays as it was: the tickets are replayed from
        // depart and must end in etat.
        std::map<QString, int32_t> etat = depart;
        gJournal.clear();
        for (int n = 1 + Tirage(14); n > 0; --n) {
            std::vector<QString> pleines, libres;
            for (const QString& c : cellules)
                (etat.count(c) ? pleines : libres).push_back(c);
            if (libres.empty() || pleines.empty())
                break;
            const QString de = Un(pleines);
            const QString vers = Un(libres);
            Rec_Mouvement m;
            m.RngDe = de.section(u'|', 0, 0);
            m.LigDe = de.section(u'|', 1, 1);
            m.ColDe = de.section(u'|', 2, 2);
            m.RngVers = vers.section(u'|', 0, 0);
            m.LigVers = vers.section(u'|', 1, 1);
            m.ColVers = vers.section(u'|', 2, 2);
            m.Sol_Id = etat[de];
            gJournal.push_back(m);
            etat[vers] = etat[de];
            etat.erase(de);
        }
        // The journal ends with an empty record, and both counters include it: three moves give
        // four entries. The count made after the replay leaves empty records out.
        gJournal.push_back(Rec_Mouvement{});
        gNbJournal = gIdxJournal = int16_t(gJournal.size());
        Condenser_Journal(gJournal, deuxCasiers);
        std::vector<CaseJournal> libres;
        // Free cells are those free after all the moves. In a run without them the list stays
        // empty even if the rack has room, which forces cycles through the user's hands.
        if (!sansLibre)
            for (const QString& c : cellules)
                if (!etat.count(c))
                    libres.push_back({c.section(u'|', 0, 0), c.section(u'|', 1, 1), c.section(u'|', 2, 2)});
        const QString section = deuxCasiers ? QStringLiteral("FvaduZ2") : QStringLiteral("FvaduZ1");
        // The raw pointer is kept to read the recording, but SetPrinter owns the object. The
        // tickets are therefore copied out before the printer is replaced.
        auto* enregistreur = new print::RecordingPrinter;
        print::SetPrinter(std::unique_ptr<print::Printer>(enregistreur));
        Imprimer_Mouvements(section, deuxCasiers, libres);
        std::vector<Ticket> tickets;
        // Moves that cancel out, such as A1 to B1 and back, may leave nothing to print. No tickets
        // then means that the end state must equal the start.
        if (!enregistreur->documents().empty())
            tickets = LitTickets(enregistreur->documents()[0], section, deuxCasiers);
        print::SetPrinter(nullptr);

        // Followed ticket by ticket.
        std::map<QString, int32_t> suivi = depart;
        std::vector<int32_t> enMain;
        const std::string quoi = "run " + std::to_string(essai);
        for (const Ticket& t : tickets) {
            int32_t bouteille = 0;
            if (!t.de.isEmpty()) {
                // A printed place "A, 3" in the rack "Main rack" becomes the key "Main rack|A|3"
                // again.
                const QString de = t.rngDe + u'|' + t.de.section(u',', 0, 0).trimmed() + u'|' +
                                   t.de.section(u',', 1).trimmed();
                ASSERT_TRUE(suivi.count(de)) << quoi << ": no bottle in " << de.toStdString();
                bouteille = suivi[de];
                suivi.erase(de);
            } else {
                ASSERT_FALSE(enMain.empty()) << quoi << ": no bottle held aside";
                // Bottles held aside are taken back in the order in which they were put down.
                bouteille = enMain.front();
                enMain.erase(enMain.begin());
            }
            if (t.vers.isEmpty()) {
                EXPECT_TRUE(t.cote) << quoi;
                enMain.push_back(bouteille);
                ++mainsLibres;
                continue;
            }
            const QString vers = t.rngVers + u'|' + t.vers.section(u',', 0, 0).trimmed() + u'|' +
                                 t.vers.section(u',', 1).trimmed();
            // Checked against the state at this very ticket: a target that is freed by a later
            // ticket counts as taken.
            ASSERT_FALSE(suivi.count(vers)) << quoi << ": " << vers.toStdString() << " is taken";
            suivi[vers] = bouteille;
        }
        EXPECT_TRUE(enMain.empty()) << quoi;
        EXPECT_EQ(suivi, etat) << quoi;
        // Breaking a cycle costs an extra ticket. A swap of A1 and B1 is two moves but three
        // tickets: one bottle steps out, the other crosses, the first comes back.
        if (tickets.size() > size_t(std::count_if(gJournal.begin(), gJournal.end(),
                                                  [](const Rec_Mouvement& m) { return !m.estVide(); })))
            ++cycles;
    }
    // Cycles met, with and without a free cell.
    EXPECT_GT(cycles, 0);
    EXPECT_GT(mainsLibres, 0);
}

class FvaduZ1TestAleatoire : public AleatoireTest {};

// Three moves that condense into a cycle-free chain printed in journal
// order would send a bottle to a taken cell: A2 to A3 waits for A3 to go to C2.
TEST_F(FvaduZ1TestAleatoire, ATargetIsFreedBeforeItsTicket)
{
    const int32_t un = Valeur("SELECT Sol_Id FROM Solde ORDER BY Sol_Id LIMIT 1").toInt();
    const int32_t deux = Valeur("SELECT Sol_Id FROM Solde ORDER BY Sol_Id LIMIT 1 OFFSET 1").toInt();
    // The first character is the row and the rest the column, so "C12" would be row C, column 12.
    const auto mvt = [](const char* de, const char* vers, int32_t sol) {
        Rec_Mouvement m;
        m.RngDe = m.RngVers = "Main rack";
        m.LigDe = QString(QChar(de[0]));
        m.ColDe = QString::fromLatin1(de + 1);
        m.LigVers = QString(QChar(vers[0]));
        m.ColVers = QString::fromLatin1(vers + 1);
        m.Sol_Id = sol;
        return m;
    };
    // The first bottle goes from A2 to C1 and then to A3, which condenses to A2 to A3. With A3 to
    // C2, two moves remain.
    gJournal = {mvt("A2", "C1", un), mvt("A3", "C2", deux), mvt("C1", "A3", un), Rec_Mouvement{}};
    gNbJournal = gIdxJournal = int16_t(gJournal.size());
    Condenser_Journal(gJournal, false);
    auto* enregistreur = new print::RecordingPrinter;
    print::SetPrinter(std::unique_ptr<print::Printer>(enregistreur));
    Imprimer_Mouvements(QStringLiteral("FvaduZ1"), false);
    ASSERT_EQ(enregistreur->documents().size(), 1u);
    const std::vector<Ticket> t = LitTickets(enregistreur->documents()[0], QStringLiteral("FvaduZ1"), false);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].de + " > " + t[0].vers, QStringLiteral("A, 3 > C, 2"));
    EXPECT_EQ(t[1].de + " > " + t[1].vers, QStringLiteral("A, 2 > A, 3"));
}
