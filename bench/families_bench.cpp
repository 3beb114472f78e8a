// Times table families beside raw SQLite statements reading the same rows, in
// the same run and on the same connection: stock-line finds by key, the
// rack-content query opened and walked rack by rack, and writes: one AddNew
// with its find on small tables and on the cellar's, and 10,000 movements in
// one transaction. Each figure is the best of a few runs, so both sides work
// on a warm cache; the writes are rolled back.
//
//   families_bench FILE     (FILE made by gen_cellar)
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

#include "Brut.h"
#include "Mesure.h"
#include "Programme.h"
#include <tuple>
#include <vector>

#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Entree.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"

namespace {

using mesure::kRngVinRaw;

using mesure::bestMs;
using mesure::sink;
void report(const QString& what, double ours, double raw)
{
    mesure::report("family", what, ours, raw);
}

sqlite3* gDb = nullptr;
struct Raw : mesure::Instruction {
    explicit Raw(const char* sql) : Instruction(gDb, sql) {}
};

// Straight on a file, as the program's own file makers work.
void Ouvre(const QString& fichier)
{
    gDb = mesure::OuvreFichier(fichier);
}

// A copy of the cellar keeping the first 1,000 rows of the stock and movement tables.
QString PetiteCave(const QString& fichier, const QString& dossier)
{
    const QString petite = dossier + QStringLiteral("/petite.mdb");
    QFile::remove(petite);
    if (!QFile::copy(fichier, petite))
        throw vb::Error(vb::ErrPermission, QStringLiteral("cannot copy %1").arg(fichier),
                        QStringLiteral("families_bench"));
    adodb::Connection c;
    c.Open(petite);
    c.Execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    c.Execute(QStringLiteral("DELETE FROM RDt"));
    for (const char* t : {"Entree", "Sortie", "Solde"})
        c.Execute(QStringLiteral(
                      "DELETE FROM %1 WHERE rowid NOT IN (SELECT rowid FROM %1 ORDER BY rowid LIMIT 1000)")
                      .arg(QString::fromUtf8(t)));
    c.Execute(QStringLiteral("VACUUM"));
    return petite;
}

// A stock line's key and values, for the movements and lines written.
struct Ligne {
    int cli, pay, ter, cat, app, cru, mil, cnt, cnd;
};

std::vector<Ligne> Lignes(int proprietaire)
{
    std::vector<Ligne> v;
    Raw q("SELECT Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id FROM Solde "
          "WHERE Cli_Id = ?1 ORDER BY Sol_Id");
    sqlite3_bind_int(q.s, 1, proprietaire);
    while (sqlite3_step(q.s) == SQLITE_ROW) {
        int c[9];
        for (int i = 0; i < 9; ++i)
            c[i] = sqlite3_column_int(q.s, i);
        v.push_back({c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]});
    }
    return v;
}

template <class Rec> void CleDe(Rec& r, const Ligne& l, int i)
{
    r.Cli_Id = l.cli, r.Pay_Id = l.pay, r.Ter_Id = l.ter, r.Cat_Id = l.cat, r.App_Id = l.app;
    r.Cru_Id = l.cru, r.Mil_Id = l.mil, r.Cnt_Id = l.cnt, r.Cnd_Id = l.cnd;
    r.QtéCnd = 0, r.QtéCnt = 1 + i % 6, r.PrixUn = r.PrixUE = 10 + i % 50;
    r.DevOri = QStringLiteral("EUR");
}

template <class Rec> void Mouvement(Rec& r, const Ligne& l, int i)
{
    CleDe(r, l, i);
    r.Date = 45000 + i % 3000;
    r.Dat1 = QStringLiteral("20230101");
    r.Dat2 = QStringLiteral("202301");
}

// The raw side of a movement a family writes: the insert of the same row,
// then the read of the stored row by its id (every column).
struct Brut {
    static QByteArray insert(const char* table, const char* suite)
    {
        return QStringLiteral(
                   "INSERT INTO %1 (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, "
                   "Cnd_Id, QtéCnd, QtéCnt, PrixUn, PrixUE, DevOri, MntOri, Date, Dat1, Dat2, %2")
            .arg(QString::fromUtf8(table), QString::fromUtf8(suite))
            .toUtf8();
    }
    Raw ent{
        insert(
            "Entree",
            "Fou_Id, MvEMaj) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20)")
            .constData()};
    Raw sor{insert("Sortie",
                   "MvSMaj) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?20)")
                .constData()};
    Raw luE{"SELECT * FROM Entree WHERE MvE_Id = ?1"};
    Raw luS{"SELECT * FROM Sortie WHERE MvS_Id = ?1"};

    void ecrit(bool entree, const Ligne& l, int i)
    {
        sqlite3_stmt* s = entree ? ent.s : sor.s;
        const int v[] = {l.cli, l.pay, l.ter, l.cat, l.app, l.cru, l.mil, l.cnt, l.cnd, 0, 1 + i % 6};
        for (int k = 0; k < 11; ++k)
            sqlite3_bind_int(s, k + 1, v[k]);
        sqlite3_bind_double(s, 12, 10 + i % 50);
        sqlite3_bind_double(s, 13, 10 + i % 50);
        sqlite3_bind_text(s, 14, "EUR", -1, SQLITE_STATIC);
        sqlite3_bind_double(s, 15, 0);
        sqlite3_bind_double(s, 16, 45000 + i % 3000);
        sqlite3_bind_text(s, 17, "20230101", -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 18, "202301", -1, SQLITE_STATIC);
        sqlite3_bind_int(s, 19, 1);
        sqlite3_bind_text(s, 20, "2024010112:00:00", -1, SQLITE_STATIC);
        sqlite3_step(s);
        sqlite3_reset(s);
        Raw& lu = entree ? luE : luS;
        sqlite3_bind_int64(lu.s, 1, sqlite3_last_insert_rowid(gDb));
        if (sqlite3_step(lu.s) == SQLITE_ROW)
            sink(lu.readAll());
        sqlite3_reset(lu.s);
    }
};

// Microseconds per write of an entry (Entree_AddNew, which finds the new entry
// under its key), of a stock line (Solde_FindByKey of a new key, then
// Solde_AddNew) and of an entry by raw SQLite, best of a few rounds of n, in a
// transaction rolled back.
struct Ecrits {
    double entree, ligne, entreeBrute;
};
Ecrits Ecritures(const QString& fichier, int proprietaire, int n, long& entrees, long& lignes)
{
    Ouvre(fichier);
    gCliId = gClient.Cli_Id = proprietaire;
    const std::vector<Ligne> source = Lignes(proprietaire);
    Entree_Open();
    Solde_Open();
    entrees = gEtatEntree.Nb;
    lignes = gEtatSolde.Nb;
    Transaction transaction;
    int tour = 0;
    const double entree = bestMs(3, [&] {
        for (int i = 0; i < n; ++i) {
            Rec_Entree r;
            Mouvement(r, source[size_t(i) % source.size()], i);
            r.Fou_Id = 1;
            Entree_AddNew(r);
            sink(r.MvE_Id);
        }
        ++tour;
    });
    const double ligne = bestMs(3, [&] {
        for (int i = 0; i < n; ++i) {
            Rec_Solde r;
            CleDe(r, source[size_t(i) % source.size()], i);
            r.Cnd_Id = 1000000 + tour * n + i;  // a key of its own
            Solde_FindByKey(r);
            CleDe(r, source[size_t(i) % source.size()], i);
            r.Cnd_Id = 1000000 + tour * n + i;
            r.Empl = QStringLiteral(" ");
            Solde_AddNew(r);
            sink(r.Sol_Id);
        }
        ++tour;
    });
    const double brute = bestMs(3, [&] {
        Brut b;
        for (int i = 0; i < n; ++i)
            b.ecrit(true, source[size_t(i) % source.size()], i);
    });
    return {entree * 1000 / n, ligne * 1000 / n, brute * 1000 / n};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString cave = mesure::Cave(argc, argv, "families_bench FILE   (FILE made by gen_cellar)");
    if (cave.isEmpty())
        return 2;
    const int runs = 5;
    try {
        Ouvre(cave);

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

        // The rack-content query: each rack's rows read and walked.
        long long cellules = 0;
        {
            Raw q("SELECT count(*) FROM RDt");
            if (sqlite3_step(q.s) == SQLITE_ROW)
                cellules = sqlite3_column_int64(q.s, 0);
        }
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

        // Writes: the cost of one write on small tables and on the cellar's, same run.
        const int proprietaire = gCliId;
        QTemporaryDir dossier;
        const QString petite = PetiteCave(cave, dossier.path());
        long ePetite = 0, sPetite = 0, eGrande = 0, sGrande = 0;
        // The two files by turns, the best of each: a busy moment of the
        // machine weighs on both alike.
        Ecrits petit{1e300, 1e300, 1e300}, grand{1e300, 1e300, 1e300};
        for (int essai = 0; essai < 3; ++essai) {
            for (auto [f, meilleur, nE, nS] : {std::tuple(petite, &petit, &ePetite, &sPetite),
                                               std::tuple(cave, &grand, &eGrande, &sGrande)}) {
                const Ecrits e = Ecritures(f, proprietaire, 1000, *nE, *nS);
                meilleur->entree = std::min(meilleur->entree, e.entree);
                meilleur->ligne = std::min(meilleur->ligne, e.ligne);
                meilleur->entreeBrute = std::min(meilleur->entreeBrute, e.entreeBrute);
            }
        }
        const double entreePetite = petit.entree, lignePetite = petit.ligne;
        const double entreeGrande = grand.entree, ligneGrande = grand.ligne;
        std::printf("%-52s %ld rows %7.1f us   %ld rows %7.1f us   ratio %5.2f\n",
                    "Entree_AddNew (with its find)", ePetite, entreePetite, eGrande, entreeGrande,
                    entreeGrande / entreePetite);
        std::printf("%-52s %ld rows %7.1f us   %ld rows %7.1f us   ratio %5.2f\n",
                    "Solde_FindByKey + Solde_AddNew", sPetite, lignePetite, sGrande, ligneGrande,
                    ligneGrande / lignePetite);
        std::printf("%-52s %ld rows %7.1f us   %ld rows %7.1f us   ratio %5.2f\n",
                    "raw insert of an entry, then its read", ePetite, petit.entreeBrute, eGrande,
                    grand.entreeBrute, grand.entreeBrute / petit.entreeBrute);

        // 10,000 movements in one transaction, entries and exits in turn, beside
        // raw prepared inserts, each followed by the read of the stored row.
        Ouvre(cave);
        gCliId = gClient.Cli_Id = proprietaire;
        const std::vector<Ligne> source = Lignes(proprietaire);
        Entree_Open();
        Sortie_Open();
        const int nMvt = 10000;
        const double familles = bestMs(3, [&] {
            Transaction transaction;
            for (int i = 0; i < nMvt; ++i) {
                const Ligne& l = source[size_t(i) % source.size()];
                if (i % 2 == 0) {
                    Rec_Entree r;
                    Mouvement(r, l, i);
                    r.Fou_Id = 1;
                    Entree_AddNew(r);
                    sink(r.MvE_Id);
                } else {
                    Rec_Sortie r;
                    Mouvement(r, l, i);
                    Sortie_AddNew(r);
                    sink(r.MvS_Id);
                }
            }
        });
        const double brut = bestMs(3, [&] {
            Brut b;
            sqlite3_exec(gDb, "BEGIN", nullptr, nullptr, nullptr);
            for (int i = 0; i < nMvt; ++i)
                b.ecrit(i % 2 == 0, source[size_t(i) % source.size()], i);
            sqlite3_exec(gDb, "ROLLBACK", nullptr, nullptr, nullptr);
        });
        report(QStringLiteral("%1 movements in one transaction").arg(nMvt), familles, brut);
        DB_Close();
    } catch (const vb::Error& e) {
        std::fprintf(stderr, "families_bench: %s (%ld)\n", qPrintable(e.description), e.number);
        return 1;
    }
    return 0;
}
