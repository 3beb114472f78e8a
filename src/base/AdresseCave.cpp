#include "base/AdresseCave.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "platform/ui/Modal.h"
#include "platform/vb/SafeFile.h"

namespace {

const QLatin1String kSchemas[] = {QLatin1String("postgresql://"), QLatin1String("postgres://")};

bool NonReserve(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Every byte of the UTF-8 text outside the unreserved ones as %XX; `garde`
// lists the marks left as they are where they mean nothing (':' inside an
// IPv6 address, '/' in a parameter's value).
QString Encode(const QString& texte, const char* garde = "")
{
    QString out;
    for (const char c : texte.toUtf8()) {
        if (NonReserve(c) || (c != 0 && std::strchr(garde, c))) {
            out += QLatin1Char(c);
        } else {
            out += QStringLiteral("%%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return out;
}

// The text with its %XX decoded; nullopt for a % not followed by two hex
// digits or a decoded NUL, as libpq refuses them.
std::optional<QString> Decode(const QString& texte)
{
    const QByteArray octets = texte.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < octets.size(); ++i) {
        if (octets[i] != '%') {
            out += octets[i];
            continue;
        }
        if (i + 2 >= octets.size())
            return std::nullopt;
        bool ok = false;
        const int v = octets.mid(i + 1, 2).toInt(&ok, 16);
        if (!ok || v == 0 || !std::isxdigit(uchar(octets[i + 1])) || !std::isxdigit(uchar(octets[i + 2])))
            return std::nullopt;
        out += char(v);
        i += 2;
    }
    return QString::fromUtf8(out);
}

std::optional<int> LitPort(const QString& texte)
{
    if (texte.isEmpty())
        return 0;
    for (const QChar c : texte)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    bool ok = false;
    const int p = texte.toInt(&ok);
    if (!ok || p < 1 || p > 65535)
        return std::nullopt;
    return p;
}

// A field of the password file: '\' and ':' escaped.
QString ChampMotDePasse(const QString& v)
{
    QString s = v;
    s.replace(u'\\', QLatin1String("\\\\"));
    s.replace(u':', QLatin1String("\\:"));
    return s;
}

// The first four fields of a line of the password file, unescaped.
QStringList ChampsLigne(const QString& ligne)
{
    QStringList champs{QString()};
    for (qsizetype i = 0; i < ligne.size() && champs.size() <= 4; ++i) {
        const QChar c = ligne[i];
        if (c == u'\\' && i + 1 < ligne.size())
            champs.last() += ligne[++i];
        else if (c == u':')
            champs << QString();
        else
            champs.last() += c;
    }
    return champs.mid(0, 4);
}

// Where libpq looks for the password of an address, as the password file names it.
QStringList CleMotDePasse(const AdresseServeur& a)
{
    // libpq's default socket folder on this system is found under "localhost".
    QString hote = !a.dossierSocket.isEmpty() ? a.dossierSocket : a.hote;
    if (hote.isEmpty() || hote == QLatin1String("/var/run/postgresql"))
        hote = QStringLiteral("localhost");
    return {hote, QString::number(a.port > 0 ? a.port : 5432), a.base, a.utilisateur};
}

}  // namespace

bool EstAdresseServeur(const QString& texte)
{
    for (const QLatin1String& s : kSchemas)
        if (texte.startsWith(s, Qt::CaseInsensitive))
            return true;
    return false;
}

std::optional<AdresseServeur> LitAdresseServeur(const QString& texte)
{
    QString reste;
    for (const QLatin1String& s : kSchemas)
        if (texte.startsWith(s, Qt::CaseInsensitive))
            reste = texte.mid(s.size());
    if (!EstAdresseServeur(texte))
        return std::nullopt;
    AdresseServeur a;
    QString requete;
    if (const qsizetype q = reste.indexOf(u'?'); q >= 0) {
        requete = reste.mid(q + 1);
        reste.truncate(q);
    }
    QString autorite = reste;
    if (const qsizetype b = reste.indexOf(u'/'); b >= 0) {
        autorite = reste.left(b);
        const auto base = Decode(reste.mid(b + 1));
        if (!base)
            return std::nullopt;
        a.base = *base;
    }
    if (const qsizetype arobase = autorite.indexOf(u'@'); arobase >= 0) {
        // A password written in the address is not kept.
        const auto user = Decode(autorite.left(arobase).section(u':', 0, 0));
        if (!user)
            return std::nullopt;
        a.utilisateur = *user;
        autorite = autorite.mid(arobase + 1);
    }
    QString port;
    if (autorite.startsWith(u'[')) {
        const qsizetype fin = autorite.indexOf(u']');
        if (fin < 0)
            return std::nullopt;
        const auto hote = Decode(autorite.mid(1, fin - 1));
        if (!hote || hote->isEmpty())
            return std::nullopt;
        a.hote = *hote;
        const QString apres = autorite.mid(fin + 1);
        if (!apres.isEmpty() && !apres.startsWith(u':'))
            return std::nullopt;
        port = apres.mid(1);
    } else {
        if (autorite.contains(u','))
            return std::nullopt;  // several hosts: one cellar is one server
        const auto hote = Decode(autorite.section(u':', 0, 0));
        if (!hote)
            return std::nullopt;
        a.hote = *hote;
        port = autorite.section(u':', 1);
    }
    const auto p = LitPort(port);
    if (!p)
        return std::nullopt;
    a.port = *p;
    for (const QString& terme : requete.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype egal = terme.indexOf(u'=');
        if (egal <= 0)
            return std::nullopt;
        const auto cle = Decode(terme.left(egal));
        const auto valeur = Decode(terme.mid(egal + 1));
        if (!cle || !valeur)
            return std::nullopt;
        if (*cle == QLatin1String("host")) {
            if (valeur->contains(u','))
                return std::nullopt;
            if (valeur->startsWith(u'/')) {
                a.dossierSocket = *valeur;
                a.hote.clear();
            } else {
                a.hote = *valeur;
            }
        } else if (*cle == QLatin1String("port")) {
            const auto pp = LitPort(*valeur);
            if (!pp)
                return std::nullopt;
            a.port = *pp;
        } else if (*cle == QLatin1String("dbname")) {
            a.base = *valeur;
        } else if (*cle == QLatin1String("user")) {
            a.utilisateur = *valeur;
        } else if (*cle == QLatin1String("sslmode")) {
            a.sslmode = *valeur;
        } else if (*cle == QLatin1String("sslrootcert")) {
            a.sslrootcert = *valeur;
        } else if (*cle != QLatin1String("password")) {
            a.autres.emplaceBack(*cle, *valeur);
        }
    }
    // A host named as a path is a socket folder.
    if (a.hote.startsWith(u'/')) {
        a.dossierSocket = a.hote;
        a.hote.clear();
    }
    return a;
}

QString EcritAdresseServeur(const AdresseServeur& a)
{
    QString s = QStringLiteral("postgresql://");
    if (!a.utilisateur.isEmpty())
        s += Encode(a.utilisateur) + u'@';
    const bool socket = !a.dossierSocket.isEmpty();
    if (!socket) {
        s += a.hote.contains(u':') ? u'[' + Encode(a.hote, ":") + u']' : Encode(a.hote);
        if (a.port > 0 && !a.hote.isEmpty())
            s += u':' + QString::number(a.port);
    }
    if (!a.base.isEmpty())
        s += u'/' + Encode(a.base);
    QStringList parametres;
    auto parametre = [&parametres](const QString& cle, const QString& valeur) {
        if (!valeur.isEmpty())
            parametres << Encode(cle) + u'=' + Encode(valeur, "/");
    };
    if (socket)
        parametre(QStringLiteral("host"), a.dossierSocket);
    if (a.port > 0 && (socket || a.hote.isEmpty()))
        parametre(QStringLiteral("port"), QString::number(a.port));
    parametre(QStringLiteral("sslmode"), a.sslmode);
    parametre(QStringLiteral("sslrootcert"), a.sslrootcert);
    for (const auto& [cle, valeur] : a.autres)
        parametre(cle, valeur);
    if (!parametres.isEmpty()) {
        if (a.base.isEmpty())
            s += u'/';
        s += u'?' + parametres.join(u'&');
    }
    return s;
}

QString NormaliseCave(const QString& texte)
{
    if (!EstAdresseServeur(texte))
        return texte;
    const auto a = LitAdresseServeur(texte);
    return a ? EcritAdresseServeur(*a) : texte;
}

bool HoteLocal(const AdresseServeur& a)
{
    if (!a.dossierSocket.isEmpty() || a.hote.isEmpty() || a.hote.startsWith(u'/'))
        return true;
    if (a.hote.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // The loopback addresses: 127.0.0.0/8 and ::1.
    const QStringList octets = a.hote.split(u'.');
    if (octets.size() == 4 && octets[0] == QLatin1String("127")) {
        bool tous = true;
        for (const QString& o : octets) {
            bool ok = false;
            const int v = o.toInt(&ok);
            tous = tous && ok && v >= 0 && v <= 255;
        }
        if (tous)
            return true;
    }
    const QStringList groupes = a.hote.split(u':');
    if (groupes.size() < 3 || groupes.size() > 8 ||
        (groupes.size() < 8 && !a.hote.contains(QLatin1String("::"))))
        return false;
    for (qsizetype i = 0; i < groupes.size(); ++i) {
        bool ok = groupes[i].isEmpty() && i + 1 < groupes.size();
        if (!ok && groupes[i].size() <= 4) {
            const int v = groupes[i].toInt(&ok, 16);
            ok = ok && v == (i + 1 == groupes.size() ? 1 : 0);
        }
        if (!ok)
            return false;
    }
    return true;
}

QString SslModeParDefaut(const AdresseServeur& a)
{
    return HoteLocal(a) ? QStringLiteral("prefer") : QStringLiteral("verify-full");
}

QString LibelleCave(const QString& cave)
{
    if (!EstAdresseServeur(cave))
        return QFileInfo(cave).fileName();
    const auto a = LitAdresseServeur(cave);
    if (!a)
        return cave;
    const QString base = a->base.isEmpty() ? a->utilisateur : a->base;
    const QString hote = a->hote.isEmpty() ? QStringLiteral("localhost") : a->hote;
    const QString section = strFormTrt;
    const QString libelle = Lire_Lang(QStringLiteral("FvaduSrv0100lab"),
                                      {{QStringLiteral("|1"), base}, {QStringLiteral("|2"), hote}});
    strFormTrt = section;
    return libelle.trimmed().isEmpty() ? base + QStringLiteral(" @ ") + hote : libelle;
}

QString FichierMotsDePasse()
{
    const QString f = qEnvironmentVariable("PGPASSFILE");
    return f.isEmpty() ? QDir::homePath() + QStringLiteral("/.pgpass") : f;
}

QString LigneMotDePasse(const AdresseServeur& a, const QString& motDePasse)
{
    QStringList champs;
    for (const QString& c : CleMotDePasse(a))
        champs << ChampMotDePasse(c);
    champs << ChampMotDePasse(motDePasse);
    return champs.join(u':');
}

void RetientMotDePasse(const AdresseServeur& a, const QString& motDePasse)
{
    const QString fichier = FichierMotsDePasse();
    const QStringList cle = CleMotDePasse(a);
    QStringList lignes;
    QFile ancien(fichier);
    if (ancien.exists()) {
        if (!ancien.open(QIODevice::ReadOnly))
            throw vb::FileError(EACCES, fichier);
        for (const QString& l : QString::fromUtf8(ancien.readAll()).split(u'\n')) {
            // Every other line stays, comments included; the address's own goes.
            if (!l.startsWith(u'#') && ChampsLigne(l) == cle)
                continue;
            lignes << l;
        }
        while (!lignes.isEmpty() && lignes.last().isEmpty())
            lignes.removeLast();
    }
    lignes << LigneMotDePasse(a, motDePasse);
    // libpq ignores a password file others may read.
    vb::SafeFile f(fichier, 0600);
    f.write((lignes.join(u'\n') + u'\n').toUtf8());
    f.commit();
}

bool RetientMotDePasseOuDit(const AdresseServeur& a, const QString& motDePasse)
{
    try {
        RetientMotDePasse(a, motDePasse);
        return true;
    } catch (const vb::Error& e) {
        AffMessage(Lire_Lang(QStringLiteral("FvaduSrv0340mes"), {{QStringLiteral("|1"), FichierMotsDePasse()},
                                                                 {QStringLiteral("|2"), e.description}}),
                   ui::vbExclamation);
        return false;
    }
}
