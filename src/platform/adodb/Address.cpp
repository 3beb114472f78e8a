/*
 * Splits the text of a server address into its parts and builds it again from them; the shell
 * commands, the choice of TLS mode and the password file all start from those parts. Reading cuts
 * the text at its separators before decoding each piece, so an encoded separator stays data.
 * Writing encodes every part anew, which gives two spellings of an address one common form. Text
 * that cannot be read gives nullopt, and the callers here then fall back on the text itself or on
 * a placeholder word. Passwords take a path of their own: KeepPassword files them under a key made
 * from the parts.
 */
#include "platform/adodb/Address.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/vb/Error.h"
#include "platform/vb/SafeFile.h"

namespace adodb {

namespace {

// Neither scheme is the beginning of the other, so at most one can match a text and the loops need
// not stop at the first.
const QLatin1String kServerSchemes[] = {QLatin1String("postgresql://"), QLatin1String("postgres://")};

// Plain ASCII ranges rather than isalnum, whose answer depends on the locale; the bytes of a
// multi-byte UTF-8 character fall outside them and get encoded.
bool unreservedInUri(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Every byte of the UTF-8 text outside the unreserved ones as %XX; `keep`
// lists the marks left as they are where they mean nothing (':' inside an
// IPv6 address, '/' in a parameter's value).
QString percentEncode(const QString& text, const char* keep = "")
{
    QString out;
    for (const char c : text.toUtf8()) {
        // strchr also finds the terminating zero of `keep`, so without the test on c a NUL byte
        // would pass unencoded.
        if (unreservedInUri(c) || (c != 0 && std::strchr(keep, c))) {
            out += QLatin1Char(c);
        } else {
            // The cast to uchar comes first because a byte above 127 may be negative: é is C3 A9
            // and must give %C3%A9, not a number widened with its sign.
            out += QStringLiteral("%%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return out;
}

// The text with its %XX decoded; nullopt for a % not followed by two hex
// digits or a decoded NUL, as the client refuses them.
std::optional<QString> percentDecode(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '%') {
            out += bytes[i];
            continue;
        }
        // Two characters must follow the percent sign: in "%4" i is 0 and the size 2, so the text
        // is refused.
        if (i + 2 >= bytes.size())
            return std::nullopt;
        bool ok = false;
        const int v = bytes.mid(i + 1, 2).toInt(&ok, 16);
        // toInt alone would also take a sign or a space, as in "%+5"; both characters must be hex
        // digits.
        if (!ok || v == 0 || !std::isxdigit(uchar(bytes[i + 1])) || !std::isxdigit(uchar(bytes[i + 2])))
            return std::nullopt;
        // Bytes are gathered first and read as UTF-8 at the end, since one character may take
        // several escapes, as %C3%A9 does.
        out += char(v);
        i += 2;
    }
    return QString::fromUtf8(out);
}

// An empty text gives 0, the default port, while a written "0" is refused: a port that is given
// must lie from 1 to 65535.
std::optional<int> readPort(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // isDigit accepts the digits of other scripts, hence the limit at 127; the test also stops a
    // sign or spaces that toInt would let through.
    for (const QChar c : text)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    bool ok = false;
    const int p = text.toInt(&ok);
    if (!ok || p < 1 || p > 65535)
        return std::nullopt;
    return p;
}

// A field of the password file: '\' and ':' escaped.
QString passFileField(const QString& v)
{
    QString s = v;
    // The backslash goes first: in the other order, the one added before each colon would be
    // doubled in its turn.
    s.replace(u'\\', QLatin1String("\\\\"));
    s.replace(u':', QLatin1String("\\:"));
    return s;
}

// The first four fields of a line of the password file, unescaped.
QStringList passFileFields(const QString& line)
{
    // The loop ends at the fourth unescaped colon, so the password is not read. A line with fewer
    // fields gives a shorter list, which cannot equal a key of four.
    QStringList fields{QString()};
    for (qsizetype i = 0; i < line.size() && fields.size() <= 4; ++i) {
        const QChar c = line[i];
        if (c == u'\\' && i + 1 < line.size())
            fields.last() += line[++i];
        else if (c == u':')
            fields << QString();
        else
            fields.last() += c;
    }
    return fields.mid(0, 4);
}

// Where the client looks for the password of an address, as the password file names it.
QStringList passFileKey(const ServerAddress& a)
{
    // The client's default socket folder on this system is found under "localhost".
    QString hostName = !a.socketFolder.isEmpty() ? a.socketFolder : a.host;
    if (hostName.isEmpty() || hostName == QLatin1String("/var/run/postgresql"))
        hostName = QStringLiteral("localhost");
    // Port 0 becomes 5432, so an address that leaves the port out and one that writes 5432 share
    // the same line.
    return {hostName, QString::number(a.port > 0 ? a.port : 5432), a.database, a.user};
}

}  // namespace

bool IsServerAddress(const QString& text)
{
    for (const QLatin1String& s : kServerSchemes)
        if (text.startsWith(s, Qt::CaseInsensitive))
            return true;
    return false;
}

std::optional<ServerAddress> ReadServerAddress(const QString& text)
{
    QString rest;
    for (const QLatin1String& s : kServerSchemes)
        if (text.startsWith(s, Qt::CaseInsensitive))
            rest = text.mid(s.size());
    if (!IsServerAddress(text))
        return std::nullopt;
    ServerAddress a;
    QString query;
    if (const qsizetype q = rest.indexOf(u'?'); q >= 0) {
        query = rest.mid(q + 1);
        rest.truncate(q);
    }
    QString authority = rest;
    if (const qsizetype b = rest.indexOf(u'/'); b >= 0) {
        authority = rest.left(b);
        const auto base = percentDecode(rest.mid(b + 1));
        if (!base)
            return std::nullopt;
        a.database = *base;
    }
    if (const qsizetype at = authority.indexOf(u'@'); at >= 0) {
        // A password written in the address is not kept.
        const auto user = percentDecode(authority.left(at).section(u':', 0, 0));
        if (!user)
            return std::nullopt;
        a.user = *user;
        authority = authority.mid(at + 1);
    }
    QString port;
    // An IPv6 address holds colons itself, so the port is looked for only after the bracket:
    // "[::1]:5433" gives the host ::1 and the port 5433.
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0)
            return std::nullopt;
        const auto hostName = percentDecode(authority.mid(1, close - 1));
        if (!hostName || hostName->isEmpty())
            return std::nullopt;
        a.host = *hostName;
        const QString after = authority.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(u':'))
            return std::nullopt;
        port = after.mid(1);
    } else {
        if (authority.contains(u','))
            return std::nullopt;  // several hosts: one cellar is one server
        const auto hostName = percentDecode(authority.section(u':', 0, 0));
        if (!hostName)
            return std::nullopt;
        a.host = *hostName;
        // Everything after the first colon counts as the port, so an IPv6 address without brackets
        // is refused: "::1" leaves ":1", which readPort rejects.
        port = authority.section(u':', 1);
    }
    const auto p = readPort(port);
    if (!p)
        return std::nullopt;
    a.port = *p;
    for (const QString& term : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equal = term.indexOf(u'=');
        // A term needs a name before its '=', but its value may be empty; a later '=' belongs to
        // the value.
        if (equal <= 0)
            return std::nullopt;
        const auto key = percentDecode(term.left(equal));
        const auto value = percentDecode(term.mid(equal + 1));
        if (!key || !value)
            return std::nullopt;
        if (*key == QLatin1String("host")) {
            if (value->contains(u','))
                return std::nullopt;
            if (value->startsWith(u'/')) {
                a.socketFolder = *value;
                a.host.clear();
            } else {
                a.host = *value;
            }
        } else if (*key == QLatin1String("port")) {
            const auto pp = readPort(*value);
            if (!pp)
                return std::nullopt;
            a.port = *pp;
        } else if (*key == QLatin1String("dbname")) {
            a.database = *value;
        } else if (*key == QLatin1String("user")) {
            a.user = *value;
        } else if (*key == QLatin1String("sslmode")) {
            a.sslmode = *value;
        } else if (*key == QLatin1String("sslrootcert")) {
            a.sslrootcert = *value;
        } else if (*key != QLatin1String("password")) {
            // A password parameter matches no branch and is dropped here; other unknown names are
            // kept decoded, in order and with their duplicates, for writing back.
            a.others.emplaceBack(*key, *value);
        }
    }
    // A host named as a path is a bySocket folder.
    if (a.host.startsWith(u'/')) {
        // This is reached when the authority holds an encoded path, such as %2Frun%2Fpg, which
        // only shows its leading slash once decoded.
        a.socketFolder = a.host;
        a.host.clear();
    }
    return a;
}

QString WriteServerAddress(const ServerAddress& a)
{
    QString s = QStringLiteral("postgresql://");
    if (!a.user.isEmpty())
        s += percentEncode(a.user) + u'@';
    const bool bySocket = !a.socketFolder.isEmpty();
    if (!bySocket) {
        // A colon in the host means IPv6: it takes brackets and keeps its colons, so that reading
        // finds the same host again.
        s += a.host.contains(u':') ? u'[' + percentEncode(a.host, ":") + u']' : percentEncode(a.host);
        if (a.port > 0 && !a.host.isEmpty())
            s += u':' + QString::number(a.port);
    }
    if (!a.database.isEmpty())
        s += u'/' + percentEncode(a.database);
    QStringList params;
    // Empty values are left out, so a default is not spelled out.
    auto param = [&params](const QString& key, const QString& value) {
        if (!value.isEmpty())
            params << percentEncode(key) + u'=' + percentEncode(value, "/");
    };
    if (bySocket)
        param(QStringLiteral("host"), a.socketFolder);
    // Without a host in the authority there is nothing for ":port" to follow, so the port goes in
    // the parameters.
    if (a.port > 0 && (bySocket || a.host.isEmpty()))
        param(QStringLiteral("port"), QString::number(a.port));
    param(QStringLiteral("sslmode"), a.sslmode);
    param(QStringLiteral("sslrootcert"), a.sslrootcert);
    for (const auto& [key, value] : a.others)
        param(key, value);
    if (!params.isEmpty()) {
        if (a.database.isEmpty())
            s += u'/';
        s += u'?' + params.join(u'&');
    }
    return s;
}

namespace {
// A word as a shell takes it: quoted when it holds anything but plain characters.
QString shellWord(const QString& word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=@%+,-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    // Nothing can be escaped inside single quotes, so each one in the word closes the quoting,
    // adds an escaped quote and reopens it: it's becomes 'it'\''s'. An empty word fails the
    // pattern and comes out as ''.
    return u'\'' + QString(word).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}
}  // namespace

QString ServerPreparationCommand(const QString& address, const QString& script)
{
    const auto a = ReadServerAddress(address);
    const QString database = a && !a->database.isEmpty() ? a->database : QStringLiteral("DATABASE");
    return QStringLiteral("sudo -u postgres psql -d %1 -f %2").arg(shellWord(database), shellWord(script));
}

QString OwnerPreparationCommand(const QString& address, const QString& script)
{
    const auto a = ReadServerAddress(address);
    const QString target = a ? WriteServerAddress(*a) : QStringLiteral("DATABASE");
    // Both words go in one call of arg: with two chained calls, the "%2" of an encoded space (%20)
    // in the address would be taken for the script's place.
    return QStringLiteral("psql -d %1 -f %2").arg(shellWord(target), shellWord(script));
}

QString NormalizeCellar(const QString& text)
{
    if (!IsServerAddress(text))
        return text;
    const auto a = ReadServerAddress(text);
    return a ? WriteServerAddress(*a) : text;
}

bool IsLocalHost(const ServerAddress& a)
{
    if (!a.socketFolder.isEmpty() || a.host.isEmpty() || a.host.startsWith(u'/'))
        return true;
    if (a.host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // The loopback addresses: 127.0.0.0/8 and ::1.
    const QStringList parts = a.host.split(u'.');
    if (parts.size() == 4 && parts[0] == QLatin1String("127")) {
        bool all = true;
        for (const QString& o : parts) {
            bool ok = false;
            const int v = o.toInt(&ok);
            all = all && ok && v >= 0 && v <= 255;
        }
        if (all)
            return true;
    }
    // "::1" splits into "", "" and "1". Fewer than eight groups are accepted only with a "::" that
    // stands for the missing zeros.
    const QStringList groups = a.host.split(u':');
    if (groups.size() < 3 || groups.size() > 8 ||
        (groups.size() < 8 && !a.host.contains(QLatin1String("::"))))
        return false;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        // Each group before the last must be empty or zero and the last must be 1, so "::2" fails,
        // and "::" too, its last group being empty.
        bool ok = groups[i].isEmpty() && i + 1 < groups.size();
        if (!ok && groups[i].size() <= 4) {
            const int v = groups[i].toInt(&ok, 16);
            ok = ok && v == (i + 1 == groups.size() ? 1 : 0);
        }
        if (!ok)
            return false;
    }
    return true;
}

QString DefaultSslMode(const ServerAddress& a)
{
    return IsLocalHost(a) ? QStringLiteral("prefer") : QStringLiteral("verify-full");
}

QString PasswordFile()
{
    const QString f = qEnvironmentVariable("PGPASSFILE");
    // A variable set to nothing counts as not set.
    return f.isEmpty() ? QDir::homePath() + QStringLiteral("/.pgpass") : f;
}

QString PasswordLine(const ServerAddress& a, const QString& password)
{
    QStringList fields;
    for (const QString& c : passFileKey(a))
        fields << passFileField(c);
    fields << passFileField(password);
    return fields.join(u':');
}

void KeepPassword(const ServerAddress& a, const QString& password)
{
    const QString file = PasswordFile();
    const QStringList key = passFileKey(a);
    QStringList lines;
    QFile old(file);
    if (old.exists()) {
        // An existing file that cannot be read stops the work: going on would write a file without
        // its other lines.
        if (!old.open(QIODevice::ReadOnly))
            throw vb::FileError(EACCES, file);
        for (const QString& l : QString::fromUtf8(old.readAll()).split(u'\n')) {
            // Every other line stays, comments included; the address's own goes.
            if (!l.startsWith(u'#') && passFileFields(l) == key)
                continue;
            lines << l;
        }
        // Splitting a text that ends with a newline leaves an empty last line; kept, it would add
        // a blank line at each call.
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
    }
    lines << PasswordLine(a, password);
    // The client ignores a password file others may read.
    vb::SafeFile f(file, 0600);
    f.write((lines.join(u'\n') + u'\n').toUtf8());
    f.commit();
}

}  // namespace adodb
