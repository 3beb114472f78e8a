#pragma once
// A cellar shared by users (Feature::SharedByUsers) read or written whole by
// a copy (src/db/cellar/Copie.h): read as of one moment, held against a step
// that needs it alone; written in one transaction, held alone, its tables
// made first, its accounts before any row, its rows in bulk, its keys once
// they are in. A cellar file is read and written through a Connection.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/adodb/Catalog.h"

namespace vb {
struct Error;
}

namespace adodb {

namespace pg {
class WaitBounds;
}

// Why a copy cannot read or write such a cellar.
struct CopyRefusal {
    enum class Kind {
        Absent,         // no cellar there
        NotACellar,     // a newer design, or not the program's
        Exists,         // the target holds a cellar's tables already
        AccountsTaken,  // accounts named as the target cellar's are in use elsewhere
        InUse,          // another user or copy holds what it needs
        HeldBy,         // the same, and the server names them (detail: their logins)
        OthersIn,       // other logins are still connected to the target, which the copy may not end (detail:
                        // their logins)
        Unreachable,    // the engine cannot be reached or refused the login
        Denied,         // the login may not read it, or make it
        Unprepared,     // the database is not prepared for its accounts (detail: the login that may
                        // prepare it himself, its owner who may create roles; empty when only a superuser may)
        NotAlone,       // nor may its owner who may create roles, for what the server holds besides (detail:
                        // what the keeper's script found, as pg::OwnerMayKeep gives it)
        Failed,         // anything else, in the engine's words
    };
    Kind kind;
    QString detail;
};

// What an engine's error means to a copy (a file engine's: in use, denied or failed).
CopyRefusal RefusalOf(const vb::Error& e);

// While one lives, a wait of this thread for an engine's answer may last up
// to answerMs (a copy's end, its keys and the planner's figures outlast the
// bound of one answer); the link is still watched.
class LongWait {
public:
    explicit LongWait(int answerMs);
    ~LongWait();
    LongWait(const LongWait&) = delete;
    LongWait& operator=(const LongWait&) = delete;

private:
    std::unique_ptr<pg::WaitBounds> m_bounds;
};

class CellarReader {
public:
    explicit CellarReader(const QString& address);
    ~CellarReader();
    // Holds the cellar beside others and reads it from now on as of this
    // moment; its design this program's or an older one, whose version it
    // gives (its tables' columns are the same). Raises CopyRefusal.
    int Open();
    // Every row of a table (its columns as the program names them), in the
    // order of idColumn, read in pages.
    void Rows(const QString& table, const QStringList& columns, const QString& idColumn,
              const std::function<void(const QVariantList&)>& row);
    // Where the numbering of the table's new rows stands (Engine::Numbering):
    // nullopt when this login may not read it.
    std::optional<qint64> Numbering(const QString& table);
    // The keys of the lines imports stored and their counts (none before the
    // design that keeps them).
    void ImportedLines(const std::function<void(const QVariantList&)>& row);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class CellarWriter {
public:
    // firstAdmin, password: the first administrator the cellar's accounts get.
    CellarWriter(const QString& address, const QString& firstAdmin, const QString& password);
    // Unfinished, nothing of it stays.
    ~CellarWriter();
    // Holds the cellar alone, checks in the transaction that writes that the
    // database holds no cellar, makes the tables (tables, in order) and the
    // accounts. Raises CopyRefusal.
    void Open(const std::vector<TableSpec>& tables);
    void Begin(const QString& table, const QStringList& columns);
    void Row(const QVariantList& values);
    void End();
    // The keys, the ids to come past the largest and past the number each
    // table's numbering reached (numbering: a table, that number), readable
    // by every login, the commit; then the planner's figures (a failure there
    // costs only them) and the hold given back.
    void Finish(const std::vector<ForeignKeySpec>& keys,
                const std::vector<std::pair<QString, qint64>>& numbering);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Checks that hold nothing. A cellar there to read: Absent when none.
void CheckCellarToRead(const QString& address);
// A target free (no table of tables, no design, no account named as its
// cellar's in use elsewhere) whose login may make the accounts (made on
// trial, and undone). Raises CopyRefusal.
void CheckCellarToWrite(const QString& address, const QStringList& tables, const QString& firstAdmin);

}  // namespace adodb
