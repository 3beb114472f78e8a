#pragma once
// What a login to a server needs beside the connection itself: the passwords
// given for this session only, and why a login failed, in kinds the program
// words for the user.
#include <QtCore/QString>

#include "platform/adodb/pg/Errors.h"

namespace adodb::pg {

// A password typed for an address, kept in memory for the session only (never
// written anywhere); "" forgets it. What opens a connection to that address
// hands it to libpq (WithPassword) when the address alone does not log in.
void SetSessionPassword(const QString& address, const QString& password);
QString SessionPassword(const QString& address);
// conninfo (an address or libpq's key=value text) with the password added,
// for libpq alone: never shown nor stored.
QString WithPassword(const QString& conninfo, const QString& password);

enum class LoginFailure {
    None,            // the login went through
    Unreachable,     // no server answers at that host and port
    TlsRefused,      // a server answers, but not with the TLS asked for
    PasswordNeeded,  // the server asks for a password and none was given
    WrongPassword,   // the server refused the user's password
    NoDatabase,      // the server has no database of that name
    Refused,         // no such user, or one that may not log in
    HostRules,       // the server's host rules (pg_hba.conf) refuse this connection from here
    Starting,        // the server is starting, stopping or recovering
    TooMany,         // no connection free: the server's, the database's or the user's limit reached
    Other,
};

struct LoginCheck {
    LoginFailure failure = LoginFailure::None;
    ConnectionLimit limit = ConnectionLimit::None;  // TooMany: which limit
    QString sqlState;       // the server's, when it answered
    QString message;        // libpq's own text, for the details
    int serverVersion = 0;  // as 150004, after a login that went through
    // Over the network with encryption turned off (sslmode=disable).
    bool unencrypted = false;
};

// Tries a login (password "" : libpq's password file, then none) and says
// why it failed; gives up after timeoutSeconds without an answer.
LoginCheck CheckLogin(const QString& conninfo, const QString& password, int timeoutSeconds = 10);
// The refusal a connection's error carries when the server would not let it
// in again for the number of connections (TooMany and its limit, the
// server's words); failure None for any other error.
LoginCheck LoginRefusalOf(const vb::Error& e);

}  // namespace adodb::pg
