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
