/*
 * Answers lookups in INI-style files from parsed copies kept in memory. Both readers go through
 * load(), which checks the file on each call and parses it again only when its time or size
 * differs from the kept copy. Lookups then use the same folded section and key that parsing
 * stored.
 */
#include "platform/profile/Profile.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QStringDecoder>

namespace profile {

namespace {

struct Parsed {
    QDateTime modified;
    qint64 size = -1;
    QStringList sections;
    // "section\nkey" folded to lower case -> value
    QHash<QString, QString> values;
};

QHash<QString, Parsed>& cache()
{
    static QHash<QString, Parsed> c;
    return c;
}

// The line feed cannot occur inside a parsed line, so section and key never run together: "Main"
// and " Title " give "main\ntitle".
QString fold(const QString& section, const QString& key)
{
    return section.trimmed().toCaseFolded() + u'\n' + key.trimmed().toCaseFolded();
}

// Null when the file is missing or cannot be opened. The pointer leads into the cache, so use it
// before the next load() or ClearCache(), which may move or drop the entry.
const Parsed* load(const QString& file)
{
    const QFileInfo fi(file);
    if (!fi.isFile())
        return nullptr;
    auto& c = cache();
    auto it = c.find(file);
    if (it != c.end() && it->modified == fi.lastModified() && it->size == fi.size())
        return &*it;

    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = f.readAll();
    QString text = QStringDecoder(QStringDecoder::Utf8)(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    Parsed p;
    p.modified = fi.lastModified();
    p.size = fi.size();
    QString section;
    bool inSection = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';'))
            continue;
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            // Without a closing bracket the rest of the line is the name: "[Main" and "[Main] x"
            // both give "Main".
            section = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed().toString();
            p.sections << section;
            inSection = true;
            continue;
        }
        if (!inSection)
            continue;
        // Only the first equals sign separates: "a=b=c" is key "a" with value "b=c".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString k = fold(section, line.left(eq).toString());
        // The first occurrence of a key wins, as with the system's reader.
        if (!p.values.contains(k))
            p.values.insert(k, line.mid(eq + 1).trimmed().toString());
    }
    it = c.insert(file, std::move(p));
    return &*it;
}

}  // namespace

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& file)
{
    QString value;
    bool found = false;
    if (const Parsed* p = load(file)) {
        auto it = p->values.constFind(fold(section, key));
        if (it != p->values.constEnd()) {
            value = *it;
            found = true;
        }
    }
    // A key present with nothing after its equals sign counts as found and gives an empty text,
    // not the default.
    if (!found) {
        value = defaultValue;
        while (value.endsWith(u' '))
            value.chop(1);
    } else if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
               value.back() == value.front()) {
        // One pair of quotes goes, and blanks inside it stay; the size test above keeps a lone
        // quote whole.
        value = value.mid(1, value.size() - 2);
    }
    return value;
}

QStringList Sections(const QString& file)
{
    const Parsed* p = load(file);
    return p ? p->sections : QStringList{};
}

void ClearCache()
{
    cache().clear();
}

}  // namespace profile
