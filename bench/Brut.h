#pragma once
// The raw side of the figures: statements prepared straight on the engine,
// and a report's own statement stepped with every column read.
#include <algorithm>
#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtCore/QVariant>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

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

// The reading statements a connection runs while it lives, as they ran
// (their bound values written in), the main thread's alone: what a command
// asked of the engine, to be run again raw (brutReleveMs).
class Releve {
public:
    explicit Releve(sqlite3* db) : m_db(db) { sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Releve::trace, this); }
    ~Releve() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    Releve(const Releve&) = delete;
    Releve& operator=(const Releve&) = delete;
    std::vector<QByteArray> lectures;

private:
    static int trace(unsigned, void* contexte, void* p, void* x)
    {
        auto* st = static_cast<sqlite3_stmt*>(p);
        const char* texte = static_cast<const char*>(x);
        // A trigger's statements are their statement's work.
        if ((texte && texte[0] == '-' && texte[1] == '-') || !sqlite3_stmt_readonly(st) ||
            QThread::currentThread() != QCoreApplication::instance()->thread())
            return 0;
        char* e = sqlite3_expanded_sql(st);
        if (!e)
            return 0;
        const QByteArray sql = QByteArray(e).trimmed();
        sqlite3_free(e);
        if (sql.left(6).toUpper() == "SELECT" || sql.left(4).toUpper() == "WITH")
            static_cast<Releve*>(contexte)->lectures.push_back(sql);
        return 0;
    }
    sqlite3* m_db;
};

// Raw side of a command: the statements it ran (Releve), each prepared on the
// engine and stepped, every column of every row read; best of a few runs of
// them all. froid: the connection's page cache given back before each run, as
// at a session's first command. lignes: the rows they gave.
inline double brutReleveMs(sqlite3* db, int runs, const std::vector<QByteArray>& lectures, long long& lignes,
                           bool froid = false)
{
    double ms = 1e300;
    for (int run = 0; run < runs; ++run) {
        if (froid)
            sqlite3_db_release_memory(db);
        ms = std::min(ms, bestMs(1, [&] {
                          lignes = 0;
                          for (const QByteArray& sql : lectures) {
                              sqlite3_stmt* s = nullptr;
                              if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) !=
                                  SQLITE_OK) {
                                  std::fprintf(stderr, "%s: %s\n", sql.constData(), sqlite3_errmsg(db));
                                  std::exit(2);
                              }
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
                              sqlite3_finalize(s);
                          }
                      }));
    }
    return ms;
}

}  // namespace mesure
