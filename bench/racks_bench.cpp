// Rack windows: reading a staged layout with its occupation, drawing a full
// rack with its hit image, and moving a bottle; run under QT_QPA_PLATFORM=offscreen.
#include <QtCore/QFile>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

#include "Brut.h"
#include "Mesure.h"
#include "Programme.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"
#include "racks/layout/Rangement.h"
#include "racks/plans/Deplacement.h"
#include "racks/view/CasierVue.h"

namespace {

using mesure::kRngVinRaw;

using mesure::bestMs;
using mesure::sink;

// Every Raw statement is prepared on this handle. main sets it from OuvreFichier before building
// the first Raw, and that order has to be kept.
sqlite3* gDb = nullptr;
// Saves repeating the handle at each raw query. The inherited member s is the prepared statement
// that the sqlite3 calls below bind, step and read.
struct Raw : mesure::Instruction {
    explicit Raw(const char* sql) : Instruction(gDb, sql) {}
};

}  // namespace

// Returns 2 when the input is no use for the measures (no file, no placed bottle, no free or
// occupied cell) and 1 on a vb::Error. A failing step inside a timed lambda leaves through
// std::exit(1) instead.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString cave = mesure::Cave(argc, argv, "racks_bench FILE   (FILE made by gen_cellar)");
    if (cave.isEmpty())
        return 2;
    const int runs = 5;
    try {
        gDb = mesure::OuvreFichier(cave);
        int rack = 0;
        {
            // Takes the rack holding the most placed bottles, the heaviest case to load. With an
            // empty RDt no row comes back and rack stays 0, which the test below treats as nothing
            // to measure.
            Raw q("SELECT Rng_Id FROM RDt GROUP BY Rng_Id ORDER BY count(*) DESC LIMIT 1");
            if (sqlite3_step(q.s) == SQLITE_ROW)
                rack = sqlite3_column_int(q.s, 0);
        }
        if (rack == 0) {
            std::fprintf(stderr, "no placed bottle in %s\n", argv[1]);
            return 2;
        }
        // The path is kept in a local because each run sets gFicRngmnt from it both before and
        // after Rng_FindById, so the layout is read from this path whatever the find leaves in the
        // global. The same path serves to remove the file after the moves.
        const QString fichier = CheminRngmnt();
        int occupees = 0;
        const double ours = bestMs(runs, [&] {
            gFicRngmnt = fichier;
            gRng.Rng_Id = rack;
            Rng_FindById(gRng, true);
            gFicRngmnt = fichier;
            if (Lire_Rangement(LecteurRangement::Fenetre) != EtatRangement::Ok) {
                std::fprintf(stderr, "layout not readable\n");
                std::exit(1);
            }
            Charger_Occupation();
            // Reset in each run, otherwise the reported figure would be the sum over all runs.
            // Cells coloured 0 or Vert are not counted as bottles.
            occupees = 0;
            for (const auto& lg : gRngLignes)
                for (const auto& c : lg.Cases)
                    occupees += c.Couleur != 0 && c.Couleur != couleur::Vert;
        });
        const double raw = bestMs(runs, [&] {
            // The raw side asks only for the length of Tab and does not decode the layout, so the
            // difference between the two figures includes the cost of decoding.
            Raw t("SELECT Tab FROM Rng WHERE Rng_Id = ?1");
            sqlite3_bind_int(t.s, 1, rack);
            if (sqlite3_step(t.s) == SQLITE_ROW)
                sink(sqlite3_column_bytes(t.s, 0));
            Raw q(kRngVinRaw);
            sqlite3_bind_int(q.s, 1, rack);
            while (sqlite3_step(q.s) == SQLITE_ROW)
                sink(q.readBytes());
        });
        mesure::report("racks", QStringLiteral("Lire_Rangement + Charger_Occupation (%1x%2, %3 bottles)")
                                    .arg(gRngEntete.NbLig)
                                    .arg(gRngEntete.NbCol)
                                    .arg(occupees),
                       ours, raw);

        // One move, there and back in turn: cell checks, delete, add, commit.
        // gen_cellar fills its racks: one bottle leaves them while the moves run.
        QByteArray sortiLig, sortiCol;
        // Doubles as a flag: a value other than 0 at the end means that a bottle was withdrawn
        // here and must be inserted again.
        int sortiSol = 0;
        {
            Raw q("SELECT RDt_Id, Lig, Col, Sol_Id FROM RDt WHERE Rng_Id = ?1 ORDER BY RDt_Id DESC LIMIT 1");
            sqlite3_bind_int(q.s, 1, rack);
            if (sqlite3_step(q.s) == SQLITE_ROW) {
                // Copied into byte arrays because SQLite's text pointers die with the row, while
                // these values are needed again after the last move.
                sortiLig = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 1));
                sortiCol = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 2));
                sortiSol = sqlite3_column_int(q.s, 3);
                Raw d("DELETE FROM RDt WHERE RDt_Id = ?1");
                sqlite3_bind_int64(d.s, 1, sqlite3_column_int64(q.s, 0));
                sqlite3_step(d.s);
                int r = 0, c = 0;
                // The withdrawn bottle's cell is found by its label, row then column: Lig "B" and
                // Col "7" give "B, 7". Marking it Vert in memory lets the search below see it as
                // free without loading the occupation again.
                if (TrouvePosition(gRngLignes,
                                   QString::fromUtf8(sortiLig).trimmed() + QStringLiteral(", ") +
                                       QString::fromUtf8(sortiCol).trimmed(),
                                   r, c))
                    gRngLignes[size_t(r)].Cases[size_t(c)].Couleur = couleur::Vert;
            }
        }
        // Keeps the first free and the first occupied cell in row order, -1 meaning none found.
        // Cells coloured 0 are passed over as neither: a row starting 0, Vert, Rouge, Vert gives
        // cell 1 as free and cell 2 as occupied.
        int ligPleine = -1, casePleine = -1, ligLibre = -1, caseLibre = -1;
        for (int r = 0; r < int(gRngLignes.size()); ++r)
            for (int c = 0; c < int(gRngLignes[size_t(r)].Cases.size()); ++c) {
                const int32_t k = gRngLignes[size_t(r)].Cases[size_t(c)].Couleur;
                if (k == couleur::Vert && ligLibre < 0)
                    ligLibre = r, caseLibre = c;
                else if (k != 0 && k != couleur::Vert && ligPleine < 0)
                    ligPleine = r, casePleine = c;
            }
        if (ligLibre < 0 || ligPleine < 0) {
            std::fprintf(stderr, "no free or no occupied cell in rack %d\n", rack);
            DB_Close();
            return 2;
        }
        // Column labels count from 1 while the indexes count from 0, so casePleine 4 becomes "5".
        // Entry 0 is the bottle's home cell and entry 1 the free one.
        CaseCasier cases[2] = {
            {rack, gRngLignes[size_t(ligPleine)].Lib.trimmed(), QString::number(casePleine + 1)},
            {rack, gRngLignes[size_t(ligLibre)].Lib.trimmed(), QString::number(caseLibre + 1)},
        };
        // Index in cases of the cell that now holds the bottle. It is turned over only after a
        // successful move, and the raw moves share it, so either side can carry on from where the
        // other stopped.
        int sens = 0;
        const auto deplace = [&] {
            if (Deplacer_Placement(cases[sens], cases[1 - sens], 0, QString()) == 0) {
                std::fprintf(stderr, "move refused\n");
                std::exit(1);
            }
            sens = 1 - sens;
        };
        const double move = bestMs(runs * 4, deplace);
        // Brings the bottle home after an odd number of moves, so that the raw side starts from
        // the same cell as the program did.
        if (sens == 1)
            deplace();
        // These arrays must outlive the statements below: SQLITE_STATIC tells SQLite to use the
        // bytes where they are, without a copy.
        const QByteArray lig[2] = {cases[0].Lig.toUtf8(), cases[1].Lig.toUtf8()};
        const QByteArray col[2] = {cases[0].Col.toUtf8(), cases[1].Col.toUtf8()};
        const double rawMove = bestMs(runs * 4, [&] {
            sqlite3_exec(gDb, "BEGIN", nullptr, nullptr, nullptr);
            // Finds the first placement in cell i, as its id and stock line. An id of 0 stands for
            // an empty cell.
            const auto cherche = [&](int i) {
                Raw q("SELECT RDt_Id, Sol_Id FROM RDt WHERE Lig = ?1 AND Col = ?2 AND Rng_Id = ?3 "
                      "ORDER BY Lig, Col, RDt_Id LIMIT 1");
                sqlite3_bind_text(q.s, 1, lig[i].constData(), -1, SQLITE_STATIC);
                sqlite3_bind_text(q.s, 2, col[i].constData(), -1, SQLITE_STATIC);
                sqlite3_bind_int(q.s, 3, rack);
                std::pair<long long, int> r{0, 0};
                if (sqlite3_step(q.s) == SQLITE_ROW)
                    r = {sqlite3_column_int64(q.s, 0), sqlite3_column_int(q.s, 1)};
                return r;
            };
            // The target must be empty and is checked before anything is written, as a second
            // bottle there would spoil the following runs.
            if (cherche(1 - sens).first != 0)
                std::exit(1);
            const auto [id, sol] = cherche(sens);
            Raw del("DELETE FROM RDt WHERE RDt_Id = ?1");
            sqlite3_bind_int64(del.s, 1, id);
            sqlite3_step(del.s);
            // RDt_Id is left for the table to assign, so the moved bottle does not keep its row
            // id. It has to be looked up by cell at each move.
            Raw ins("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES (?1, ?2, ?3, ?4, '0000000000000000')");
            sqlite3_bind_text(ins.s, 1, lig[1 - sens].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(ins.s, 2, col[1 - sens].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_int(ins.s, 3, sol);
            sqlite3_bind_int(ins.s, 4, rack);
            sqlite3_step(ins.s);
            sqlite3_exec(gDb, "COMMIT", nullptr, nullptr, nullptr);
            sens = 1 - sens;
        });
        mesure::report("racks", QStringLiteral("Deplacer_Placement (one move, %1x%2 rack)")
                                    .arg(gRngEntete.NbLig)
                                    .arg(gRngEntete.NbCol),
                       move, rawMove);
        // The same move as the plan makes it: occupation reloaded, picture and hit image redrawn.
        ReinitialiseEtats();
        // The order matters: CalculeTaille comes before sizeHint is used, and the image takes its
        // size from the resized view.
        CasierVue plan(gRngEntete, gRngLignes);
        plan.CalculeTaille();
        plan.resize(plan.sizeHint());
        QImage image(plan.size(), QImage::Format_ARGB32_Premultiplied);
        const double complet = bestMs(runs * 2, [&] {
            deplace();
            // deplace has already turned sens over, so the cell just left is the other one: sens 1
            // means that the bottle left its home cell. That cell goes back to Vert before the
            // occupation is loaded.
            gRngLignes[size_t(sens ? ligPleine : ligLibre)].Cases[size_t(sens ? casePleine : caseLibre)].Couleur =
                couleur::Vert;
            Charger_Occupation();
            RngVin_FindByRngId(gRng);
            plan.Dessiner_Casier();
            plan.render(&image);
            sink(gEtatRngVin.Nb);
        });
        std::printf("%-52s racks %9.2f ms   (limit 50 ms)\n", "move + occupation reload + redraw", complet);
        // The bottle goes home before the withdrawn one returns: the free cell may be the very one
        // that was emptied above, and the insert would then put two bottles in it.
        if (sens == 1)
            deplace();
        if (sortiSol != 0) {
            // Uses the labels as they were read, untrimmed, so the row gets back the same Lig and
            // Col bytes.
            Raw i("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES (?1, ?2, ?3, ?4, '0000000000000000')");
            sqlite3_bind_text(i.s, 1, sortiLig.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(i.s, 2, sortiCol.constData(), -1, SQLITE_STATIC);
            sqlite3_bind_int(i.s, 3, sortiSol);
            sqlite3_bind_int(i.s, 4, rack);
            sqlite3_step(i.s);
        }
        QFile::remove(fichier);

        // A full rack of 32 x 50, staggered head to tail.
        Rec_RngEntete e;
        RngEntete_Efface(e);
        e.Etat = 3;
        e.NumLig = 2;
        e.NumCol = 1;
        e.NbLig = 32;
        e.NbCol = 50;
        e.Quinconce = 1;
        e.TeteBeche = "1";
        auto lignes = Lignes_Pleines(32, 50);
        Finaliser_Rangement(e, lignes);
        // Colours one cell in three along the diagonals: cells 0, 3, 6 of row 0, then 2, 5, 8 of
        // row 1. Both colours are thus spread over the whole drawing.
        for (size_t r = 0; r < lignes.size(); ++r)
            for (size_t c = 0; c < lignes[r].Cases.size(); ++c)
                lignes[r].Cases[c].Couleur = (r + c) % 3 == 0 ? couleur::Rouge : couleur::Vert;
        CasierVue vue(e, lignes);
        vue.CalculeTaille();
        vue.resize(vue.sizeHint());
        QImage ecran(vue.size(), QImage::Format_ARGB32_Premultiplied);
        const double dessin = bestMs(runs, [&] {
            // Nothing is loaded or moved here, so the figure covers the drawing alone.
            vue.Dessiner_Casier();
            vue.render(&ecran);
            sink(vue.imageTouches().width());
        });
        std::printf("%-52s racks %9.2f ms   (limit 30 ms)\n", "paint + hit image, 32x50 rack", dessin);
        DB_Close();
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "error %ld: %s\n", e.number, e.description.toUtf8().constData());
        return 1;
    }
    return 0;
}
