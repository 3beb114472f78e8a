#pragma once
// Counts the statements a connection runs while a routine works: all of
// them, and those run while its transaction is open (its commit included).
// Each run of a statement counts once, however many rows it steps.
#include <QtCore/QString>
#include <cstdio>
#include <sqlite3.h>

namespace mesure {

struct Instructions {
    long total = 0;
    long enTransaction = 0;
};

class CompteInstructions {
public:
    explicit CompteInstructions(sqlite3* db) : m_db(db)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &CompteInstructions::trace, this);
    }
    ~CompteInstructions() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    CompteInstructions(const CompteInstructions&) = delete;
    CompteInstructions& operator=(const CompteInstructions&) = delete;
    const Instructions& compte() const { return m_compte; }

private:
    static int trace(unsigned, void* moi, void*, void* x)
    {
        auto* c = static_cast<CompteInstructions*>(moi);
        // The statements of a trigger are reported as comments: they are part of their write.
        const char* texte = static_cast<const char*>(x);
        if (texte && texte[0] == '-' && texte[1] == '-')
            return 0;
        ++c->m_compte.total;
        if (sqlite3_get_autocommit(c->m_db) == 0)
            ++c->m_compte.enTransaction;
        return 0;
    }
    sqlite3* m_db;
    Instructions m_compte;
};

// "what    statements <n>, <m> in its transaction" (of the last run).
inline void reportInstructions(const QString& what, const Instructions& n)
{
    std::printf("%-52s statements %4ld, %4ld in its transaction\n", what.toUtf8().constData(), n.total,
                n.enTransaction);
}

}  // namespace mesure
