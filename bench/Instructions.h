#pragma once
// Counts the statements a connection runs while a routine works: all of
// them, and those run while its transaction is open (its commit included).
// Each run of a statement counts once, however many rows it steps. With
// gardeTextes, their texts (values written in) are kept, in order, those of
// the transaction marked "T".
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdio>
#include <sqlite3.h>

namespace mesure {

struct Instructions {
    long total = 0;
    long enTransaction = 0;
    QStringList textes;
};

class CompteInstructions {
public:
    explicit CompteInstructions(sqlite3* db, bool gardeTextes = false) : m_db(db), m_textes(gardeTextes)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &CompteInstructions::trace, this);
    }
    ~CompteInstructions() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    CompteInstructions(const CompteInstructions&) = delete;
    CompteInstructions& operator=(const CompteInstructions&) = delete;
    const Instructions& compte() const { return m_compte; }

private:
    static int trace(unsigned, void* moi, void* p, void* x)
    {
        auto* c = static_cast<CompteInstructions*>(moi);
        // The statements of a trigger are reported as comments: they are part of their write.
        const char* texte = static_cast<const char*>(x);
        if (texte && texte[0] == '-' && texte[1] == '-')
            return 0;
        ++c->m_compte.total;
        const bool dedans = sqlite3_get_autocommit(c->m_db) == 0;
        if (dedans)
            ++c->m_compte.enTransaction;
        if (c->m_textes) {
            char* complet = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
            c->m_compte.textes << (dedans ? QStringLiteral("T ") : QStringLiteral("  ")) +
                                      QString::fromUtf8(complet ? complet : texte);
            sqlite3_free(complet);
        }
        return 0;
    }
    sqlite3* m_db;
    bool m_textes;
    Instructions m_compte;
};

// "what    statements <n>, <m> in its transaction" (of the last run), then
// the statements themselves when they were kept.
inline void reportInstructions(const QString& what, const Instructions& n)
{
    std::printf("%-52s statements %4ld, %4ld in its transaction\n", what.toUtf8().constData(), n.total,
                n.enTransaction);
    for (const QString& t : n.textes)
        std::printf("    %s\n", t.toUtf8().constData());
}

}  // namespace mesure
