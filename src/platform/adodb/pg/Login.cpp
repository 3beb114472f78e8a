/*
 * Keeps the passwords typed for an address in one process-wide table, and finds out why a login
 * fails. CheckLogin connects through Connecte, reads the refusal and maps its SQLSTATE to a
 * LoginFailure; with no SQLSTATE and TLS demanded, a second attempt without TLS runs on what is
 * left of the same deadline. LoginRefusalOf fills the same result from an error already raised,
 * without connecting. The password table is reached under one mutex.
 */
#include "platform/adodb/pg/Login.h"

#include <libpq-fe.h>


#include <QtCore/QDeadlineTimer>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <vector>

#include "platform/adodb/pg/Connection.h"

namespace adodb::pg {

namespace {

// Guards the table motsDePasse() returns. That function takes no lock itself, so a caller holds
// this one for as long as it uses the reference.
QMutex g_verrou;
QHash<QString, QString>& motsDePasse()
{
    static QHash<QString, QString> h;
    return h;
}

// Decides which of libpq's two syntaxes WithPassword extends: a URI, or key=value text.
bool EstAdresse(const QString& conninfo)
{
    return conninfo.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           conninfo.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// The value of one of the connection's settings as libpq resolved it.
QString Option(PGconn* c, const char* cle)
{
    QString v;
    // libpq allocates the list, ends it with a null keyword and leaves val null for an unset
    // option. An unset option and an unknown key thus both give an empty string.
    if (PQconninfoOption* o = PQconninfo(c)) {
        for (PQconninfoOption* i = o; i->keyword; ++i)
            if (qstrcmp(i->keyword, cle) == 0 && i->val)
                v = QString::fromUtf8(i->val);
        PQconninfoFree(o);
    }
    return v;
}

// A connection attempt given up at the deadline; its status then CONNECTION_BAD.
PGconn* Connecte(const QString& conninfo, const QString& password, const char* sslmode, QDeadlineTimer fin,
                 bool* delai)
{
    // Named locals, because the vectors below hold bare pointers into these bytes until
    // ConnectWithin returns.
    const QByteArray info = conninfo.toUtf8();
    const QByteArray mdp = password.toUtf8();
    // The whole connection text goes in as dbname. Where libpq expands it, later entries override
    // what it contains, so password and sslmode come after it.
    std::vector<const char*> cles{"dbname"};
    std::vector<const char*> valeurs{info.constData()};
    if (!mdp.isEmpty()) {
        cles.push_back("password");
        valeurs.push_back(mdp.constData());
    }
    if (sslmode) {
        cles.push_back("sslmode");
        valeurs.push_back(sslmode);
    }
    return ConnectWithin(cles, valeurs, int(std::max<qint64>(0, fin.remainingTime())), delai);
}

}  // namespace

void SetSessionPassword(const QString& address, const QString& password)
{
    const QMutexLocker l(&g_verrou);
    if (password.isEmpty())
        motsDePasse().remove(address);
    else
        motsDePasse().insert(address, password);
}

QString SessionPassword(const QString& address)
{
    const QMutexLocker l(&g_verrou);
    return motsDePasse().value(address);
}

QString WithPassword(const QString& conninfo, const QString& password)
{
    if (password.isEmpty())
        return conninfo;
    if (EstAdresse(conninfo)) {
        // Encoded so that a character with a meaning in a URI stays part of the password: a&b is
        // sent as a%26b.
        const QString valeur = QString::fromLatin1(password.toUtf8().toPercentEncoding());
        return conninfo + (conninfo.contains(u'?') ? u'&' : u'?') + QStringLiteral("password=") + valeur;
    }
    QString v = password;
    // Backslashes are doubled first; the other way round, the one put before a quote would be
    // doubled too.
    v.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
    return conninfo + QStringLiteral(" password='") + v + u'\'';
}

LoginCheck CheckLogin(const QString& conninfo, const QString& password, int timeoutSeconds)
{
    LoginCheck r;
    // One deadline for both attempts: if the first takes 7 s of 10, the second has 3 s.
    const QDeadlineTimer fin(qint64(timeoutSeconds) * 1000);
    bool delai = false;
    PGconn* c = Connecte(conninfo, password, nullptr, fin, &delai);
    if (!c) {
        r.failure = LoginFailure::Other;
        return r;
    }
    if (!delai && PQstatus(c) == CONNECTION_OK) {
        r.serverVersion = PQserverVersion(c);
        PQfinish(c);
        return r;
    }
    // libpq's text on one line; the check of the server that refused first.
    const ConnectFailure echec = ReadConnectFailure(c);
    r.sqlState = echec.sqlState;
    r.message = echec.message;
    r.limit = echec.limit;
    const QString fonction = echec.function;
    // Everything wanted from c is copied out before PQfinish frees it.
    const QString sslmode = Option(c, "sslmode");
    const QString hote = Option(c, "host");
    r.unencrypted = sslmode == QLatin1String("disable") && !hote.isEmpty() && !hote.startsWith(u'/');
    const bool besoinMotDePasse = PQconnectionNeedsPassword(c) != 0;
    PQfinish(c);

    // The host rules refuse before the user is looked at; their refusal names
    // the file, whatever language the server speaks.
    const bool reglesHotes = fonction == QLatin1String("ClientAuthentication") ||
                             (fonction.isEmpty() && r.message.contains(QLatin1String("pg_hba.conf")));
    // The server's own state decides first. A missing password is considered only when no state
    // was given.
    if (r.sqlState == QLatin1String("28P01"))
        r.failure = LoginFailure::WrongPassword;
    else if (r.sqlState == QLatin1String("28000"))
        r.failure = reglesHotes ? LoginFailure::HostRules : LoginFailure::Refused;
    else if (r.sqlState == QLatin1String("3D000"))
        r.failure = LoginFailure::NoDatabase;
    else if (r.sqlState == QLatin1String("57P03"))
        r.failure = LoginFailure::Starting;
    else if (r.sqlState == QLatin1String("53300"))
        r.failure = LoginFailure::TooMany;
    else if (!r.sqlState.isEmpty())
        r.failure = LoginFailure::Other;
    else if (besoinMotDePasse)
        r.failure = password.isEmpty() ? LoginFailure::PasswordNeeded : LoginFailure::WrongPassword;
    if (r.failure != LoginFailure::None)
        return r;

    // No answer of the server: either none is there, or the TLS asked for
    // failed (a certificate not trusted, or no TLS on the server), which a
    // try without TLS tells apart. A socket folder never uses TLS.
    const bool tlsExige = sslmode == QLatin1String("require") || sslmode == QLatin1String("verify-ca") ||
                          sslmode == QLatin1String("verify-full");
    // No second try after a timeout: no time would be left for it.
    if (tlsExige && !hote.startsWith(u'/') && !delai) {
        bool delai2 = false;
        PGconn* sans = Connecte(conninfo, password, "disable", fin, &delai2);
        // Even a refusal counts as an answer here, since it proves that a server is reachable
        // without TLS.
        const bool repond = sans && !delai2 &&
                            (PQstatus(sans) == CONNECTION_OK || PQconnectionNeedsPassword(sans) ||
                             !ReadConnectFailure(sans).sqlState.isEmpty());
        if (sans)
            PQfinish(sans);
        if (repond) {
            r.failure = LoginFailure::TlsRefused;
            return r;
        }
    }
    r.failure = LoginFailure::Unreachable;
    return r;
}

LoginCheck LoginRefusalOf(const vb::Error& e)
{
    LoginCheck r;
    const auto* refus = dynamic_cast<const Error*>(&e);
    if (!refus || refus->limit == ConnectionLimit::None)
        return r;
    r.failure = LoginFailure::TooMany;
    r.limit = refus->limit;
    r.sqlState = refus->sqlState;
    r.message = refus->description;
    return r;
}

}  // namespace adodb::pg
