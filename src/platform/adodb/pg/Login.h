#pragma once
// What a login to a server needs beside the connection itself: the passwords
// given for this session only, and why a login failed, in kinds the program
// words for the user.
#include <QtCore/QString>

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
    Refused,         // the server lets that user not in from here (its rules, or no such user)
    Busy,            // the server is starting, stopping, or has no connection free
    Other,
};

struct LoginCheck {
    LoginFailure failure = LoginFailure::None;
    QString sqlState;       // the server's, when it answered
    QString message;        // libpq's own text, for the details
    int serverVersion = 0;  // as 150004, after a login that went through
};

// Tries a login (password "" : libpq's password file, then none) and says
// why it failed; gives up after timeoutSeconds without an answer.
LoginCheck CheckLogin(const QString& conninfo, const QString& password, int timeoutSeconds = 10);

}  // namespace adodb::pg
