#pragma once
// What the benchmarks share: the best time of a few runs, one line per figure
// with its ratio to raw SQLite, and a sink that keeps reads from being dropped.
#include <QtCore/QFile>
#include <QtCore/QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace mesure {

inline volatile long long gSink = 0;
inline void sink(long long v)
{
    gSink = gSink + v;
}

// The rack-content query in SQLite's dialect, as the family runs it: for one
// rack (kRngVinRaw, its id bound), for every rack (kRngVinToutRaw).
#define MESURE_RNGVIN_SELECT                                                                                      \
    "SELECT RDt.Lig, RDt.Col, RDt.Rng_Id, Categ.CatLib, "                                                         \
    "trim(App.AppLib) || ' ' || "                                                                                 \
    "iif(trim(Art.ArtLib) = '', iif(trim(Titre.TitLib) = '.', '', trim(Titre.TitLib)) || ' ', "                   \
    "iif(trim(Titre.TitLib) = '.', '', trim(Titre.TitLib) || ' ') || trim(Art.ArtLib) || ' ') || "                \
    "trim(Cru.CruLib) || ' ' || iif(trim(Mill.MilLib) = '.', '', Mill.MilLib) || ', ' || "                        \
    "trim(Categ.CatLib) || ', ' || trim(Cont.CntLib) AS NomVin, Solde.Sol_Id "                                    \
    "FROM RDt INNER JOIN Rng ON Rng.Rng_Id = RDt.Rng_Id INNER JOIN Solde ON Solde.Sol_Id = RDt.Sol_Id "            \
    "INNER JOIN Cru ON Cru.Cru_Id = Solde.Cru_Id "                                                                \
    "INNER JOIN App ON App.App_Id = Cru.App_Id AND App.App_Id = Solde.App_Id "                                    \
    "INNER JOIN Art ON Art.Art_Id = Cru.Art_Id INNER JOIN Titre ON Titre.Tit_Id = Cru.Tit_Id "                    \
    "INNER JOIN Categ ON Categ.Cat_Id = Solde.Cat_Id INNER JOIN Cont ON Cont.Cnt_Id = Solde.Cnt_Id "              \
    "INNER JOIN Mill ON Mill.Mil_Id = Solde.Mil_Id "
inline constexpr const char* kRngVinRaw = MESURE_RNGVIN_SELECT "WHERE RDt.Rng_Id = ?1 ORDER BY RDt.Lig, RDt.Col";
inline constexpr const char* kRngVinToutRaw = MESURE_RNGVIN_SELECT "ORDER BY RDt.Lig, RDt.Col";
#undef MESURE_RNGVIN_SELECT

// A figure of /proc/self/status in kB ("VmHWM:" the peak resident memory,
// "VmRSS:" the present one); -1 when unknown.
inline long memoireKb(const char* champ)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(champ))
            return l.mid(qsizetype(qstrlen(champ))).trimmed().split(' ').value(0).toLong();
    return -1;
}

inline double bestMs(int runs, const std::function<void()>& f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - t0;
        best = std::min(best, d.count());
    }
    return best;
}

// "what    <ours> ms   raw <raw> ms   ratio <ours / raw>"; label names our side.
inline void report(const char* label, const QString& what, double ours, double raw)
{
    std::printf("%-52s %s %9.2f ms   raw %9.2f ms   ratio %5.2f\n", what.toUtf8().constData(), label, ours,
                raw, raw > 0 ? ours / raw : 0.0);
}

}  // namespace mesure
