// Times table families beside raw SQLite statements reading the same rows, in
// the same run and on the same connection: stock-line finds by key, and the
// rack-content query opened and walked rack by rack. Each figure is the best of
// a few runs, so both sides work on a warm cache.
//
//   families_bench FILE     (FILE made by gen_cellar)
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

#include "Mesure.h"
#include <vector>

#include "app/Selection.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"

namespace {

using mesure::bestMs;
using mesure::sink;
void report(const QString& what, double ours, double raw)
{
    mesure::report("family", what, ours, raw);
}

sqlite3* gDb = nullptr;
struct Raw {
    sqlite3_stmt* s = nullptr;
    explicit Raw(const char* sql)
    {
        if (sqlite3_prepare_v2(gDb, sql, -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(gDb));
            std::exit(2);
        }
    }
    ~Raw() { sqlite3_finalize(s); }
    QString text(int i) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                 sqlite3_column_bytes(s, i));
    }
    // Every column of the current row, as a record load reads them.
    long long readAll() const
    {
        long long n = 0;
        for (int i = 0, c = sqlite3_column_count(s); i < c; ++i)
            n += sqlite3_column_type(s, i) == SQLITE_TEXT ? text(i).size() : sqlite3_column_int64(s, i);
        return n;
    }
};

// The rack-content query in SQLite's dialect, as the family runs it, for one rack.
const char* const kRngVinRaw =
    "SELECT RDt.Lig, RDt.Col, RDt.Rng_Id, Categ.CatLib, "
    "trim(App.AppLib) || ' ' || "
    "iif(trim(Art.ArtLib) = '', iif(trim(Titre.TitLib) = '.', '', trim(Titre.TitLib)) || ' ', "
    "iif(trim(Titre.TitLib) = '.', '', trim(Titre.TitLib) || ' ') || trim(Art.ArtLib) || ' ') || "
    "trim(Cru.CruLib) || ' ' || iif(trim(Mill.MilLib) = '.', '', Mill.MilLib) || ', ' || "
    "trim(Categ.CatLib) || ', ' || trim(Cont.CntLib) AS NomVin, Solde.Sol_Id "
    "FROM RDt INNER JOIN Rng ON Rng.Rng_Id = RDt.Rng_Id INNER JOIN Solde ON Solde.Sol_Id = RDt.Sol_Id "
    "INNER JOIN Cru ON Cru.Cru_Id = Solde.Cru_Id "
    "INNER JOIN App ON App.App_Id = Cru.App_Id AND App.App_Id = Solde.App_Id "
    "INNER JOIN Art ON Art.Art_Id = Cru.Art_Id INNER JOIN Titre ON Titre.Tit_Id = Cru.Tit_Id "
    "INNER JOIN Categ ON Categ.Cat_Id = Solde.Cat_Id INNER JOIN Cont ON Cont.Cnt_Id = Solde.Cnt_Id "
    "INNER JOIN Mill ON Mill.Mil_Id = Solde.Mil_Id WHERE RDt.Rng_Id = ?1 ORDER BY RDt.Lig, RDt.Col";

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || !QFile::exists(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: families_bench FILE   (FILE made by gen_cellar)\n");
        return 2;
    }
    const int runs = 5;
    try {
        // Straight on the file, as the program's own file makers work.
        gCnx = std::make_unique<adodb::Connection>();
        gCnx->Open(QString::fromLocal8Bit(argv[1]));
        gCatalog.SetActiveConnection(gCnx.get());
        gBaseOuverte = -1;
        ReinitialiseEtats();
        gDb = gCnx->Handle();

        // The owner of the racks: the families hold that owner's rows.
        std::vector<int> racks;
        {
            Raw q("SELECT Rng_Id, Cli_Id FROM Rng ORDER BY Rng_Id");
            while (sqlite3_step(q.s) == SQLITE_ROW) {
                racks.push_back(sqlite3_column_int(q.s, 0));
                gCliId = sqlite3_column_int(q.s, 1);
            }
        }
        if (racks.empty()) {
            std::fprintf(stderr, "no rack in %s\n", argv[1]);
            return 2;
        }

        // 1,000 stock-line keys of that owner, spread over its lines.
        struct Cle {
            int v[8];
        };
        std::vector<Cle> cles;
        {
            std::vector<Cle> toutes;
            Raw q("SELECT Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id FROM Solde "
                  "WHERE Cli_Id = ?1 ORDER BY Sol_Id");
            sqlite3_bind_int(q.s, 1, gCliId);
            while (sqlite3_step(q.s) == SQLITE_ROW) {
                Cle k;
                for (int i = 0; i < 8; ++i)
                    k.v[i] = sqlite3_column_int(q.s, i);
                toutes.push_back(k);
            }
            for (size_t i = 0; i < 1000 && !toutes.empty(); ++i)
                cles.push_back(toutes[(i * 7919) % toutes.size()]);
        }
        Solde_Open();
        std::printf("owner %d: %d stock lines held by the family, %zu racks\n", gCliId, gEtatSolde.Nb,
                    racks.size());

        // The raw side reads the line the family loads: its first row of the key, every column.
        const auto rawFinds = [&] {
            Raw q("SELECT * FROM Solde WHERE Cli_Id = ?1 AND Pay_Id = ?2 AND Ter_Id = ?3 AND Cat_Id = ?4 AND "
                  "App_Id = ?5 AND Cru_Id = ?6 AND Mil_Id = ?7 AND Cnt_Id = ?8 ORDER BY Sol_Id LIMIT 1");
            for (const Cle& k : cles) {
                for (int i = 0; i < 8; ++i)
                    sqlite3_bind_int(q.s, i + 1, k.v[i]);
                if (sqlite3_step(q.s) == SQLITE_ROW)
                    sink(q.readAll());
                sqlite3_reset(q.s);
            }
        };
        const double raw = bestMs(runs, rawFinds);
        const double parCle = bestMs(runs, [&] {
            Rec_Solde r;
            for (const Cle& k : cles) {
                r.Cli_Id = k.v[0], r.Pay_Id = k.v[1], r.Ter_Id = k.v[2], r.Cat_Id = k.v[3];
                r.App_Id = k.v[4], r.Cru_Id = k.v[5], r.Mil_Id = k.v[6], r.Cnt_Id = k.v[7];
                Solde_FindByKey(r);
                sink(r.Sol_Id + r.QtéCnt);
            }
        });
        report(QStringLiteral("%1 Solde_FindByKey").arg(cles.size()), parCle, raw);
        const double courante = bestMs(runs, [&] {
            Rec_Solde r;
            for (const Cle& k : cles) {
                gCliId = k.v[0], gPayId = k.v[1], gTerId = k.v[2], gCatId = k.v[3];
                gAppId = k.v[4], gCruId = k.v[5], gMilId = k.v[6], gCntId = k.v[7];
                Solde_FindCurrentKey(r);
                sink(r.Sol_Id + r.QtéCnt);
            }
        });
        report(QStringLiteral("%1 Solde_FindCurrentKey").arg(cles.size()), courante, raw);

        // The rack-content query: opened on every placed bottle, then restricted to each rack and walked.
        long long cellules = 0;
        {
            Raw q("SELECT count(*) FROM RDt");
            if (sqlite3_step(q.s) == SQLITE_ROW)
                cellules = sqlite3_column_int64(q.s, 0);
        }
        const double ouvre = bestMs(runs, [&] {
            RngVin_Close();
            RngVin_Open();
            sink(gEtatRngVin.Nb);
        });
        const auto rawWalk = [&] {
            Raw q(kRngVinRaw);
            for (int rack : racks) {
                sqlite3_bind_int(q.s, 1, rack);
                while (sqlite3_step(q.s) == SQLITE_ROW)
                    sink(q.readAll());
                sqlite3_reset(q.s);
            }
        };
        const double rawOuvre = bestMs(runs, rawWalk);
        report(QStringLiteral("RngVin_Open (%1 cells)").arg(gEtatRngVin.Nb), ouvre, rawOuvre);
        long long vus = 0;
        const double parcours = bestMs(runs, [&] {
            vus = 0;
            Rec_Rng rng;
            for (int rack : racks) {
                rng.Rng_Id = rack;
                RngVin_FindByRngId(rng);
                for (RngVin_MoveFirst(gRDt); gEtatRngVin.Fin == 0; RngVin_MoveNext(gRDt)) {
                    sink(gRDt.Sol_Id + gNomVin.size() + gRDt.Col.str().size());
                    ++vus;
                }
            }
        });
        report(QStringLiteral("RngVin walk of %1 racks (%2 cells)").arg(racks.size()).arg(vus), parcours,
               rawOuvre);
        const double ensemble = bestMs(runs, [&] {
            RngVin_Close();
            Rec_Rng rng;
            for (int rack : racks) {
                rng.Rng_Id = rack;
                RngVin_FindByRngId(rng);
                for (RngVin_MoveFirst(gRDt); gEtatRngVin.Fin == 0; RngVin_MoveNext(gRDt))
                    sink(gRDt.Sol_Id + gNomVin.size());
            }
        });
        report(QStringLiteral("RngVin opened and walked"), ensemble, rawOuvre);
        if (vus != cellules)
            std::printf("warning: %lld cells walked, %lld in the table\n", vus, cellules);
        DB_Close();
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "families_bench: %s (%ld)\n", qPrintable(e.description), e.number);
        return 1;
    }
    return 0;
}
