#include "platform/adodb/pg/Errors.h"

#include <cstring>

namespace adodb::pg {

ErrorKind KindOfSqlState(const char* s)
{
    if (!s || std::strlen(s) != 5)
        return ErrorKind::Other;
    const auto is = [s](const char* state) { return std::strcmp(s, state) == 0; };
    const auto cls = [s](const char* c) { return s[0] == c[0] && s[1] == c[1]; };
    // Lost or refused before the statement ran: the server is gone or going.
    if (cls("08") || is("57P01") || is("57P02") || is("57P03"))
        return ErrorKind::ConnectionLost;
    if (is("40001") || is("40P01"))
        return ErrorKind::SerializationFailure;
    // A lock not had within lock_timeout, or no connection slot free.
    if (is("55P03") || is("55006") || is("53300"))
        return ErrorKind::Busy;
    // A text longer than its column is a refused value, as a failed check is.
    if (cls("23") || is("22001"))
        return ErrorKind::Constraint;
    if (is("42501") || cls("28"))
        return ErrorKind::Denied;
    if (is("25006"))
        return ErrorKind::ReadOnly;
    if (is("53100"))
        return ErrorKind::DiskFull;
    if (is("58030"))
        return ErrorKind::IO;
    if (is("42P01") || is("42703") || is("42883") || is("3D000") || is("3F000"))
        return ErrorKind::NotFound;
    if (is("XX001") || is("XX002"))
        return ErrorKind::Damaged;
    return ErrorKind::Other;
}

long ErrorNumberOf(ErrorKind kind, const char* s)
{
    switch (kind) {
    case ErrorKind::Constraint:
        return vb::ErrDbIntegrity;
    case ErrorKind::Unprepared:
        return vb::ErrDbPermission;
    case ErrorKind::Denied:
        return s && s[0] == '2' && s[1] == '8' ? vb::ErrDbAuthentication : vb::ErrDbPermission;
    case ErrorKind::DiskFull:
        return vb::ErrDiskFull;
    case ErrorKind::NotFound:
        return s && std::strcmp(s, "42P01") == 0 ? vb::ErrDbNoTable : vb::ErrDbUnspecified;
    case ErrorKind::Other:
        return s && s[0] == '4' && s[1] == '2' ? vb::ErrDbSyntax : vb::ErrDbUnspecified;
    default:
        return vb::ErrDbUnspecified;
    }
}

Fault FaultOfKind(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::Busy:
        return Fault::Busy;
    case ErrorKind::ReadOnly:
        return Fault::ReadOnly;
    case ErrorKind::Denied:
        return Fault::Denied;
    case ErrorKind::DiskFull:
        return Fault::DiskFull;
    case ErrorKind::IO:
        return Fault::Io;
    case ErrorKind::Constraint:
        return Fault::Constraint;
    case ErrorKind::NotFound:
        return Fault::NotFound;
    case ErrorKind::Damaged:
        return Fault::Damaged;
    case ErrorKind::ConnectionLost:
        return Fault::ConnectionLost;
    case ErrorKind::SerializationFailure:
        return Fault::Serialization;
    case ErrorKind::Unprepared:
        return Fault::Unprepared;
    default:
        return Fault::None;
    }
}

Error::Error(ErrorKind k, const QString& state, const QString& message)
    : vb::Error(ErrorNumberOf(k, state.toLatin1().constData()), message, QStringLiteral("adodb.pg")), kind(k),
      sqlState(state)
{
    // A table or a column not there is a fault of the statement, not of the cellar.
    const bool cellarMissing = state == QLatin1String("3D000") || state == QLatin1String("3F000");
    fault = k == ErrorKind::NotFound && !cellarMissing ? 0 : int(FaultOfKind(k));
    // A lock waited for in vain: another session holds the rows (HeldByAnotherSession).
    if (state == QLatin1String(kLockNotHad))
        values = {state};
}

}  // namespace adodb::pg

namespace adodb {

bool HeldByAnotherSession(const vb::Error& e)
{
    return FaultOf(e) == Fault::Busy && e.values == QStringList{QLatin1String(pg::kLockNotHad)};
}

}  // namespace adodb
