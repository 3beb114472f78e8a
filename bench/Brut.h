#pragma once
// The raw side of the figures: statements prepared straight on the engine,
// and a report's own statement stepped with every column read.
#include <algorithm>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

#include "Mesure.h"
#include "reports/Requetes.h"

namespace mesure {

// A statement prepared on the engine, finalized when it goes; one the engine
// refuses ends the benchmark (exit 2).
struct Instruction {
    sqlite3_stmt* s = nullptr;
    Instruction(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
            std::exit(2);
        }
    }
    Instruction(const Instruction&) = delete;
    Instruction& operator=(const Instruction&) = delete;
    ~Instruction() { sqlite3_finalize(s); }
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
    // Every column of the current row, texts by their length in bytes.
    long long readBytes() const
    {
        long long n = 0;
        for (int i = 0, c = sqlite3_column_count(s); i < c; ++i)
            n += sqlite3_column_type(s, i) == SQLITE_TEXT ? sqlite3_column_bytes(s, i)
                                                          : sqlite3_column_int64(s, i);
        return n;
    }
};

// Raw side of a report figure: the report's own statement prepared on the
// engine and stepped, every column read, best of a few runs. froid: the
// connection's page cache given back before each run (untimed), so that the
// run reads its pages again from the system's file cache as the first query
// of a session does (as a new sqlite3 shell does).
inline double brutMs(sqlite3* db, int runs, const TexteRequete& q, long long& lignes, bool froid = false)
{
    const QByteArray sql = q.sql.toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::exit(2);
    }
    double ms = 1e300;
    for (int run = 0; run < runs; ++run) {
        if (froid)
            sqlite3_db_release_memory(db);
        ms = std::min(ms, bestMs(1, [&] {
                          for (int i = 0; i < q.params.size(); ++i) {
                              const QVariant& v = q.params[i];
                              if (v.typeId() == QMetaType::Double)
                                  sqlite3_bind_double(s, i + 1, v.toDouble());
                              else if (v.typeId() == QMetaType::QString)
                                  sqlite3_bind_text16(s, i + 1, v.toString().utf16(),
                                                      int(v.toString().size() * 2), SQLITE_TRANSIENT);
                              else
                                  sqlite3_bind_int64(s, i + 1, v.toLongLong());
                          }
                          lignes = 0;
                          while (sqlite3_step(s) == SQLITE_ROW) {
                              long long n = 0;
                              for (int c = 0, nc = sqlite3_column_count(s); c < nc; ++c)
                                  n += sqlite3_column_type(s, c) == SQLITE_TEXT
                                           ? QString::fromUtf8(
                                                 reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                                 sqlite3_column_bytes(s, c))
                                                 .size()
                                           : sqlite3_column_int64(s, c);
                              sink(n);
                              ++lignes;
                          }
                          sqlite3_reset(s);
                      }));
    }
    sqlite3_finalize(s);
    return ms;
}

}  // namespace mesure
