#pragma once
// What a server's error means to the program, from its SQLSTATE.
#include <QtCore/QString>

#include "platform/adodb/Engine.h"
#include "platform/vb/Error.h"

namespace adodb::pg {

enum class ErrorKind {
    Other,
    Busy,
    ReadOnly,
    Denied,
    DiskFull,
    IO,
    Constraint,
    NotFound,
    Damaged,
    ConnectionLost,
    SerializationFailure,
    // The server's administrator has not prepared the database (Keeper.h).
    Unprepared,
};

// A lock not had within lock_timeout.
inline constexpr const char* kLockNotHad = "55P03";

// The kind of a five-character SQLSTATE; Other for an unknown or empty one.
ErrorKind KindOfSqlState(const char* sqlState);
// The error number the program's layers raise for it.
long ErrorNumberOf(ErrorKind kind, const char* sqlState);
// The fault the data layer's engines share for it.
Fault FaultOfKind(ErrorKind kind);

// The limit a connection refused for the number of connections (SQLSTATE
// 53300) met: the user's (his role's), the database's, or the server's own.
enum class ConnectionLimit { None, Role, Database, Server };

// A server's error, with its kind and state kept for the retry and the
// message, and its fault (FaultOf) as every engine's errors carry one.
struct Error : vb::Error {
    ErrorKind kind = ErrorKind::Other;
    QString sqlState;
    // A connection refused for the number of connections: which limit.
    ConnectionLimit limit = ConnectionLimit::None;
    // The server's detail of the error, when it gave one.
    QString detail;
    Error(ErrorKind k, const QString& state, const QString& message);
};

}  // namespace adodb::pg
