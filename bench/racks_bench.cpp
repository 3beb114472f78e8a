// Rack windows: reading a staged layout with its occupation, and drawing a
// full rack with its hit image; run under QT_QPA_PLATFORM=offscreen.
#include <QtCore/QFile>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

#include "Mesure.h"
#include "app/MVadu1.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"
#include "racks/layout/Rangement.h"
#include "racks/view/CasierVue.h"

namespace {

using mesure::kRngVinRaw;

using mesure::bestMs;
using mesure::sink;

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
    long long readAll() const
    {
        long long n = 0;
        for (int i = 0, c = sqlite3_column_count(s); i < c; ++i)
            n += sqlite3_column_type(s, i) == SQLITE_TEXT ? sqlite3_column_bytes(s, i) : sqlite3_column_int64(s, i);
        return n;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2 || !QFile::exists(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: racks_bench FILE   (FILE made by gen_cellar)\n");
        return 2;
    }
    const int runs = 5;
    try {
        gCnx = std::make_unique<adodb::Connection>();
        gCnx->Open(QString::fromLocal8Bit(argv[1]));
        gBaseOuverte = -1;
        ReinitialiseEtats();
        gDb = gCnx->Handle();
        int rack = 0;
        {
            Raw q("SELECT Rng_Id FROM RDt GROUP BY Rng_Id ORDER BY count(*) DESC LIMIT 1");
            if (sqlite3_step(q.s) == SQLITE_ROW)
                rack = sqlite3_column_int(q.s, 0);
        }
        if (rack == 0) {
            std::fprintf(stderr, "no placed bottle in %s\n", argv[1]);
            return 2;
        }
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
            occupees = 0;
            for (const auto& lg : gRngLignes)
                for (const auto& c : lg.Cases)
                    occupees += c.Couleur != 0 && c.Couleur != couleur::Vert;
        });
        const double raw = bestMs(runs, [&] {
            Raw t("SELECT Tab FROM Rng WHERE Rng_Id = ?1");
            sqlite3_bind_int(t.s, 1, rack);
            if (sqlite3_step(t.s) == SQLITE_ROW)
                sink(sqlite3_column_bytes(t.s, 0));
            Raw q(kRngVinRaw);
            sqlite3_bind_int(q.s, 1, rack);
            while (sqlite3_step(q.s) == SQLITE_ROW)
                sink(q.readAll());
        });
        mesure::report("racks", QStringLiteral("Lire_Rangement + Charger_Occupation (%1x%2, %3 bottles)")
                                    .arg(gRngEntete.NbLig)
                                    .arg(gRngEntete.NbCol)
                                    .arg(occupees),
                       ours, raw);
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
        for (size_t r = 0; r < lignes.size(); ++r)
            for (size_t c = 0; c < lignes[r].Cases.size(); ++c)
                lignes[r].Cases[c].Couleur = (r + c) % 3 == 0 ? couleur::Rouge : couleur::Vert;
        CasierVue vue(e, lignes);
        vue.CalculeTaille();
        vue.resize(vue.sizeHint());
        QImage ecran(vue.size(), QImage::Format_ARGB32_Premultiplied);
        const double dessin = bestMs(runs, [&] {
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
