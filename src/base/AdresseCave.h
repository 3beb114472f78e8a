#pragma once
// A cellar is a file or a database on a server. A server cellar is named by
// libpq's address, postgresql://user@host:port/db?sslmode=...: the user, the
// host (a name, an IPv4 or a bracketed IPv6 address) and the database written
// percent-encoded; a Unix socket folder goes in the parameters
// (postgresql://user@/db?host=FOLDER&port=N). The password is never part of
// an address the program writes: a password read in one is dropped.
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>
#include <utility>

struct AdresseServeur {
    QString utilisateur;
    QString hote;           // empty with a socket folder, or for libpq's default
    QString dossierSocket;  // a Unix socket folder (an absolute path)
    int port = 0;           // 0: libpq's default
    QString base;
    QString sslmode;      // "" (libpq's default), disable, allow, prefer, require, verify-ca, verify-full
    QString sslrootcert;  // the certificate authority's file
    // Other parameters, kept in their order.
    QList<std::pair<QString, QString>> autres;
    bool operator==(const AdresseServeur&) const = default;
};

// The text names a server cellar (its scheme is postgresql:// or postgres://,
// in any case), be it well written or not; anything else is a file path.
bool EstAdresseServeur(const QString& texte);
// The parts of a server address; nullopt when it is not one or is not well
// written (a bad percent sign, a port that is no number, several hosts...).
std::optional<AdresseServeur> LitAdresseServeur(const QString& texte);
// The address of the parts, each one percent-encoded.
QString EcritAdresseServeur(const AdresseServeur& a);
// A server address written as the program writes it (without password),
// so that two spellings of one cellar compare equal; a file path unchanged.
QString NormaliseCave(const QString& texte);

// The host is this machine: none named, a socket folder, localhost, or a
// loopback address.
bool HoteLocal(const AdresseServeur& a);
// The TLS mode the program proposes for a host: verify-full for another
// machine, prefer for this one.
QString SslModeParDefaut(const AdresseServeur& a);

// How captions name a cellar: "db on host" (sur, en ... in the language of
// the texts) for a server address, the file's name for a file path.
QString LibelleCave(const QString& cave);

// The password file libpq reads: $PGPASSFILE, else ~/.pgpass.
QString FichierMotsDePasse();
// The line of that file that gives the address's password (its fields
// escaped as libpq reads them).
QString LigneMotDePasse(const AdresseServeur& a, const QString& motDePasse);
// Writes the password of the address in that file, in place of the line of
// the same host, port, database and user, the other lines kept; the file
// written whole and readable by the user alone (0600). Raises vb::Error.
void RetientMotDePasse(const AdresseServeur& a, const QString& motDePasse);
// The same, a failure told the user in the program's words: false then.
bool RetientMotDePasseOuDit(const AdresseServeur& a, const QString& motDePasse);
