#pragma once
// Where a cellar is: a file path, or the address of a database on a server,
// postgresql://user@host:port/db?sslmode=...: the user, the host (a name, an
// IPv4 or a bracketed IPv6 address) and the database written percent-encoded;
// a Unix socket folder goes in the parameters (postgresql://user@/db?host=FOLDER&port=N).
// The password is never part of an address the program writes: a password read
// in one is dropped. Above the layer an address is an opaque text; the windows
// that edit a server's address take its parts here.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>
#include <utility>

#include "platform/adodb/Engine.h"

namespace adodb {

struct ServerAddress {
    QString user;
    QString host;          // empty with a socket folder, or for the server's default
    QString socketFolder;  // a Unix socket folder (an absolute path)
    int port = 0;          // 0: the default port
    QString database;
    QString sslmode;      // "" (the default), disable, allow, prefer, require, verify-ca, verify-full
    QString sslrootcert;  // the certificate authority's file
    // Other parameters, kept in their order.
    QList<std::pair<QString, QString>> others;
    bool operator==(const ServerAddress&) const = default;
};

// The parts of a server address; nullopt when it is not one or is not well
// written (a bad percent sign, a port that is no number, several hosts...).
std::optional<ServerAddress> ReadServerAddress(const QString& text);
// The address of the parts, each one percent-encoded.
QString WriteServerAddress(const ServerAddress& a);
// A server address written as the program writes it (without password), so
// that two spellings of one cellar compare equal; a file path unchanged.
QString NormalizeCellar(const QString& text);
// The command by which the server's administrator prepares the database of
// a cellar's address for its accounts with that script (Fault::Unprepared),
// each word quoted as a shell needs it.
QString ServerPreparationCommand(const QString& address, const QString& script);
// The command by which the database's owner prepares it himself, as the
// address's user, on a server that gives his household no superuser.
QString OwnerPreparationCommand(const QString& address, const QString& script);

// The text names a cellar on a server (its scheme is postgresql:// or
// postgres://, in any case), be it well written or not; anything else is a file path.
bool IsServerAddress(const QString& text);

// The host is this machine: none named, a socket folder, localhost, or a
// loopback address.
bool IsLocalHost(const ServerAddress& a);
// The TLS mode the program proposes for a host: verify-full for another
// machine, prefer for this one.
QString DefaultSslMode(const ServerAddress& a);

// The password file the server's client reads: $PGPASSFILE, else ~/.pgpass.
QString PasswordFile();
// The line of that file that gives the address's password (its fields
// escaped as the client reads them).
QString PasswordLine(const ServerAddress& a, const QString& password);
// Writes the password of the address in that file, in place of the line of
// the same host, port, database and user, the other lines kept; the file
// written whole and readable by the user alone (0600). Raises vb::Error.
void KeepPassword(const ServerAddress& a, const QString& password);

}  // namespace adodb
