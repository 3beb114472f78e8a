#include "import/LecteurCsv.h"

#include <QtCore/QStringDecoder>
#include <algorithm>

#include "platform/vb/Vb.h"

QString LecteurCsv::Decode(const QByteArray& octets)
{
    if (octets.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(octets.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texte = utf8(octets);
    if (!utf8.hasError())
        return texte;
    // Windows-1252: Latin-1 but for 0x80-0x9F.
    static const char16_t cp1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                        0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    texte.resize(octets.size());
    for (int i = 0; i < octets.size(); ++i) {
        const auto c = static_cast<unsigned char>(octets[i]);
        texte[i] = c >= 0x80 && c < 0xA0 ? QChar(cp1252[c - 0x80]) : QChar(c);
    }
    return texte;
}

LecteurCsv::LecteurCsv(const QByteArray& octets) : m_texte(Decode(octets)) {}

bool LecteurCsv::ligneSuivante(QString& l)
{
    if (m_pos >= m_texte.size())
        return false;
    int fin = m_pos;
    while (fin < m_texte.size() && m_texte[fin] != u'\r' && m_texte[fin] != u'\n')
        ++fin;
    l = m_texte.mid(m_pos, fin - m_pos);
    if (fin < m_texte.size() && m_texte[fin] == u'\r' && fin + 1 < m_texte.size() && m_texte[fin + 1] == u'\n')
        ++fin;
    m_pos = fin + 1;
    ++m_ligne;
    return true;
}

namespace {

// The separator of the first record: ';' outside quotes, else ',', else a tab.
QChar Separateur(const QString& l)
{
    bool dedans = false;
    bool virgule = false, tab = false;
    for (QChar c : l) {
        if (c == u'"')
            dedans = !dedans;
        else if (!dedans && c == u';')
            return u';';
        else if (!dedans && c == u',')
            virgule = true;
        else if (!dedans && c == u'\t')
            tab = true;
    }
    return virgule ? QChar(u',') : tab ? QChar(u'\t') : QChar(u';');
}

}  // namespace

QStringList LecteurCsv::decoupe(const QString& t, bool& ouvert) const
{
    QStringList champs;
    QString champ;
    int i = 0;
    const int n = t.size();
    ouvert = false;
    while (true) {
        champ.clear();
        if (i < n && t[i] == u'"') {
            ++i;
            bool ferme = false;
            while (i < n) {
                if (t[i] == u'"') {
                    if (i + 1 < n && t[i + 1] == u'"') {
                        champ += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    ferme = true;
                    break;
                }
                champ += t[i] == u'\n' ? QChar(u' ') : t[i];
                ++i;
            }
            if (!ferme)
                ouvert = true;
            while (i < n && t[i] != m_sep)
                champ += t[i++];
            champs << champ;
        } else {
            qsizetype fin = t.indexOf(m_sep, i);
            if (fin < 0)
                fin = n;
            champs << t.mid(i, fin - i);
            i = int(fin);
        }
        if (i >= n)
            break;
        ++i;  // the separator
    }
    return champs;
}

bool LecteurCsv::suivant(EnregistrementCsv& e)
{
    QString l;
    while (ligneSuivante(l)) {
        if (std::all_of(l.cbegin(), l.cend(), [](QChar c) { return c == u' '; }))
            continue;
        if (m_sep.isNull())
            m_sep = Separateur(l);
        e = {};
        e.ligne = m_ligne;
        const int apresPremiere = m_pos;
        const int lignePremiere = m_ligne;
        QString texte = l;
        bool ouvert = false;
        e.champs = decoupe(texte, ouvert);
        while (ouvert) {
            QString suite;
            if (!ligneSuivante(suite)) {
                // Unclosed quote: this record is rejected, reading resumes after its first line.
                m_pos = apresPremiere;
                m_ligne = lignePremiere;
                e.brut = l;
                e.guillemetOuvert = true;
                return true;
            }
            texte += u'\n' + suite;
            e.champs = decoupe(texte, ouvert);
        }
        e.brut = texte;
        return true;
    }
    return false;
}

double LecteurCsv::Nombre(const QString& champ)
{
    if (!champ.contains(u',') &&
        std::none_of(champ.cbegin(), champ.cend(), [](QChar c) { return c.isSpace(); }))
        return vb::Val(champ);
    QString s;
    for (QChar c : champ)
        if (!c.isSpace())
            s += c == u',' ? QChar(u'.') : c;
    return vb::Val(s);
}
