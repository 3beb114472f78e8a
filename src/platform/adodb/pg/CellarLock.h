#pragma once
// The program's advisory lock on a cellar database, under a key of its own
// (advisory locks belong to one database): held exclusively by a step that
// must be alone on the cellar (a copy into it, the upgrade of its schema),
// shared by one that only needs no such step meanwhile (a copy out of it).
// Held by the session until given back or the connection ends. Beside it,
// the turns of transactions under a name (Engine::BeginInTurn).
#include <QtCore/QString>

namespace adodb::pg {

class Connection;

inline constexpr int kLockSpace = 0x56616475;  // the program's own key space
inline constexpr int kCellarLock = 1;

// Takes the lock without waiting: false when another session holds it in a
// way that excludes this one.
bool TryLockCellar(Connection& cnx, bool exclusive);
// Takes it, waiting as long as the connection waits for a lock (its
// lock_timeout): a step that holds it briefly (an upgrade at an opening) is
// waited for; one held longer raises the server's busy error. Taken outside
// any transaction, so that the transaction that follows reads what the
// previous holder committed.
void LockCellar(Connection& cnx, bool exclusive);
// Whether the lock is held exclusively by a session that may take the cellar
// alone: its database's owner's or a superuser's. Any login of the database
// may take an advisory lock; another's exclusive hold is no step of the
// program's, and stops no copy out of it.
bool HeldAloneByItsOwner(Connection& cnx);
void UnlockCellar(Connection& cnx, bool exclusive);

// A turn is a lock of the session under one 64-bit key of the program's key
// space (apart from the cellar's two-part key), made from its name. Taken
// outside any transaction, so that the transaction that follows reads what
// the one before committed.
qint64 TurnKey(const QString& name);
// Whether this session holds it, and whether another session waits for it.
struct TurnState {
    bool held = false;
    bool awaited = false;
};
TurnState StateOfTurn(Connection& cnx, qint64 key);
// Takes it, waiting as long as the connection waits for a lock (its
// lock_timeout), then the server's busy error.
void TakeTurn(Connection& cnx, qint64 key);
// Gives it back when this session holds it.
void LeaveTurn(Connection& cnx, qint64 key);

}  // namespace adodb::pg
