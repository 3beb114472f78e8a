#include "import/PageDeCode.h"

#include <QtCore/QByteArray>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>

#include "platform/vb/Vb.h"

namespace {

struct Page {
    const char* cle;
    const char* iconv;  // glibc's name; none for UTF-16
};

const Page kPages[kNbPages] = {
    {"Import2472lst", "CP1252"},      {"Import2474lst", "ISO-8859-15"}, {"Import2476lst", "CP1250"},
    {"Import2478lst", "CP1257"},      {"Import2480lst", "CP1251"},      {"Import2482lst", "CP1253"},
    {"Import2484lst", "CP1254"},      {"Import2486lst", "MACINTOSH"},   {"Import2488lst", nullptr},
    {"Import2490lst", nullptr},       {"Import2550lst", "ISO-8859-2"},  {"Import2552lst", "ISO-8859-5"},
    {"Import2554lst", "ISO-8859-7"},  {"Import2556lst", "ISO-8859-9"},  {"Import2558lst", "ISO-8859-16"},
    {"Import2560lst", "KOI8-R"},      {"Import2562lst", "KOI8-U"},      {"Import2564lst", "CP1255"},
    {"Import2566lst", "CP1256"},      {"Import2568lst", "CP874"},       {"Import2570lst", "GB18030"},
    {"Import2572lst", "CP950"},       {"Import2574lst", "CP932"},       {"Import2576lst", "EUC-JP"},
    {"Import2578lst", "CP949"},
};

// One converter per page and direction, per thread: opened once.
iconv_t Convertisseur(PageDeCode page, bool versPage)
{
    thread_local std::map<int, iconv_t> ouverts;
    const int cle = int(page) * 2 + versPage;
    auto it = ouverts.find(cle);
    if (it == ouverts.end()) {
        const char* nom = kPages[int(page)].iconv;
        it = ouverts.emplace(cle, versPage ? iconv_open(nom, "UTF-16LE") : iconv_open("UTF-16LE", nom)).first;
    }
    if (it->second != iconv_t(-1))
        iconv(it->second, nullptr, nullptr, nullptr, nullptr);
    return it->second;
}

// Signs that join the two parts of a word: apostrophes, a middle dot, dashes.
bool Jonction(char16_t u)
{
    return u == 0x2019 || u == 0x2018 || u == 0xB4 || u == 0xB7 || u == 0x2013 || u == 0x2014 || u == 0x30FB ||
           u == 0xFF65;
}

// Signs that open no word: fractions, exponents, currencies, daggers, marks
// of the accents alone... ("£ódŸ", "¯ywiec").
bool SigneHorsMot(char16_t u)
{
    switch (u) {
    case 0xA2:
    case 0xA3:
    case 0xA4:
    case 0xA5:
    case 0xA6:
    case 0xA8:
    case 0xAC:
    case 0xAF:
    case 0xB1:
    case 0xB2:
    case 0xB3:
    case 0xB6:
    case 0xB8:
    case 0xB9:
    case 0xBC:
    case 0xBD:
    case 0xBE:
    case 0xF7:
    case 0x2DC:
    case 0x2122:
    case 0x2020:
    case 0x2021:
    case 0x2030:
    case 0x201A:
    case 0x201E:
    case 0x2022:
        return true;
    default:
        return false;
    }
}

// A vowel with an acute accent (either case), which the Nordic "ø" never meets in a word.
bool VoyelleAigue(char16_t u)
{
    switch (u | 0x20) {
    case 0xE1:
    case 0xED:
    case 0xF3:
    case 0xFA:
    case 0xFD:
        return true;
    default:
        return false;
    }
}

// The writing of the Far East: Han, kana (and their long vowel), Hangul.
bool ExtremeOrient(QChar c)
{
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
        return true;
    default:
        return c.unicode() == 0x30FC;
    }
}

// The word around position i, as a message names it: between blanks and separators.
QString MotAutour(const QString& t, qsizetype i)
{
    auto borne = [](QChar c) { return c.isSpace() || c == u';' || c == u',' || c == u'|' || c == u'"'; };
    qsizetype a = i, b = i;
    while (a > 0 && !borne(t[a - 1]))
        --a;
    while (b < t.size() && !borne(t[b]))
        ++b;
    return t.mid(a, b - a);
}

}  // namespace

// Another code page read as this one ("Ma³opolska", "C™te-R™tie", "ÅëëÜäá",
// "Chвteau").
QString MotInvraisemblable(const QString& t, bool latine)
{
    const qsizetype n = t.size();
    qsizetype debut = -1;  // the word of letters in hand
    int lettres = 0, ascii = 0, autreEcriture = 0;
    bool nordique = false, aigue = false;
    // The Far East's letters just before (how many), and whether they follow
    // an ASCII letter: Latin letters beside them make names ("ベーリーA",
    // "张裕爱斐堡A级"); between Latin letters, or alone before a small one
    // ("Ch鈚eau", "蒷ise"), they are another page's accent and the letter after it.
    int orient = 0;
    bool orientApresAscii = false;
    for (qsizetype i = 0; i <= n; ++i) {
        const QChar c = i < n ? Etroite(t[i]) : QChar(u' ');
        const char16_t u = c.unicode();
        const QChar avant = i > 0 ? Etroite(t[i - 1]) : QChar(u' ');
        const QChar apres = i + 1 < n ? Etroite(t[i + 1]) : QChar(u' ');
        // The ordinal signs follow numbers ("1º"), never letters; a mark belongs to its letter.
        const bool lettre = (c.isLetter() && u != 0xAA && u != 0xBA) || c.isMark();
        if ((u >= 0x80 && u < 0xA0) || u == 0xFFFD)
            return MotAutour(t, i);
        // Arrows, operators, box drawing, shapes, private signs: never against a letter.
        if (((u >= 0x2190 && u < 0x2600) || (u >= 0xE000 && u < 0xF900)) && (avant.isLetter() || apres.isLetter()))
            return MotAutour(t, i);
        if (u >= 0x80 && !lettre &&
            ((!Jonction(u) && avant.isLetter() && apres.isLetter()) ||
             (SigneHorsMot(u) && !avant.isLetter() && apres.isLetter())))
            return MotAutour(t, i);
        if (c.isLetter() && c.isUpper() && avant.isLower() && (u >= 0x80 || avant.unicode() >= 0x80))
            return MotAutour(t, i);
        if (latine && ((u | 0x20) == 0xEC || (u | 0x20) == 0xF9) && apres.isLetter())
            return MotAutour(t, i);
        if (lettre) {
            if (debut < 0) {
                debut = i;
                lettres = ascii = autreEcriture = orient = 0;
                nordique = aigue = orientApresAscii = false;
            }
            if (u < 0x80 && orient > 0 && (orientApresAscii || (orient == 1 && c.isLower())))
                return MotAutour(t, i);
            if (ExtremeOrient(c)) {
                orientApresAscii = orientApresAscii || (orient == 0 && ascii > 0);
                ++orient;
            } else if (!c.isMark()) {
                orient = 0;
                orientApresAscii = false;
            }
            ++lettres;
            ascii += u < 0x80;
            autreEcriture += c.script() != QChar::Script_Latin && !ExtremeOrient(c);
            nordique = nordique || (u | 0x20) == 0xF8;
            aigue = aigue || VoyelleAigue(u);
        } else if (debut >= 0) {
            if ((latine && lettres >= 3 && ascii == 0) || (nordique && aigue) ||
                (ascii > 0 && autreEcriture > 0))
                return MotAutour(t, debut);
            debut = -1;
        }
    }
    return {};
}

const char* ClePage(PageDeCode page)
{
    return kPages[int(page)].cle;
}

bool EstUtf16(PageDeCode page)
{
    return page == PageDeCode::Utf16LE || page == PageDeCode::Utf16BE;
}

bool MultiOctet(PageDeCode page)
{
    return page >= PageDeCode::ChinoisSimplifie;
}

qsizetype LargeurCaractere(PageDeCode page, const char* d, qsizetype i, qsizetype fin)
{
    const auto o = [d](qsizetype k) { return static_cast<unsigned char>(d[k]); };
    const unsigned char c = o(i);
    qsizetype n = 1;
    switch (page) {
    case PageDeCode::Japonais:
        n = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC) ? 2 : 1;
        break;
    case PageDeCode::ChinoisTraditionnel:
    case PageDeCode::Coreen:
        n = c >= 0x81 && c <= 0xFE ? 2 : 1;
        break;
    case PageDeCode::ChinoisSimplifie:
        n = c >= 0x81 && c <= 0xFE ? (i + 1 < fin && o(i + 1) >= 0x30 && o(i + 1) <= 0x39 ? 4 : 2) : 1;
        break;
    case PageDeCode::JaponaisEuc:
        n = c == 0x8F ? 3 : c == 0x8E || c >= 0xA1 ? 2 : 1;
        break;
    default:
        break;
    }
    // A lead byte cut by the line's end or followed by a line end stands alone.
    for (qsizetype k = 1; k < n; ++k)
        if (i + k >= fin || o(i + k) == '\n' || o(i + k) == '\r')
            return k;
    return n;
}

QString DecodePage(PageDeCode page, const char* d, qsizetype n)
{
    QString t;
    if (!MultiOctet(page)) {
        const TablePage& table = TablePage::De(page);
        t.resize(n);
        QChar* s = t.data();
        for (qsizetype i = 0; i < n; ++i)
            s[i] = table.car(static_cast<unsigned char>(d[i]));
        return t;
    }
    iconv_t cd = Convertisseur(page, false);
    t.resize(n + 1);
    char* e = const_cast<char*>(d);
    size_t ne = size_t(n);
    char* s = reinterpret_cast<char*>(t.data());
    size_t ns = size_t(n + 1) * 2;
    while (ne > 0 && cd != iconv_t(-1)) {
        if (iconv(cd, &e, &ne, &s, &ns) != size_t(-1) || ns < 2)
            break;
        // A sequence the page leaves undefined, or cut by the end: one sign for its first byte.
        *reinterpret_cast<char16_t*>(s) = u'\uFFFD';
        s += 2;
        ns -= 2;
        ++e;
        --ne;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    t.resize((s - reinterpret_cast<char*>(t.data())) / 2);
    return t;
}

QByteArray EncodePage(PageDeCode page, const QString& t)
{
    QByteArray b;
    if (!MultiOctet(page)) {
        const TablePage& table = TablePage::De(page);
        b.resize(t.size());
        for (qsizetype i = 0; i < t.size(); ++i) {
            const int o = table.octet(t[i]);
            b[i] = o < 0 ? '?' : char(o);
        }
        return b;
    }
    iconv_t cd = Convertisseur(page, true);
    b.resize(t.size() * 4 + 4);
    char* e = reinterpret_cast<char*>(const_cast<QChar*>(t.constData()));
    size_t ne = size_t(t.size()) * 2;
    char* s = b.data();
    size_t ns = size_t(b.size());
    while (ne >= 2 && cd != iconv_t(-1)) {
        if (iconv(cd, &e, &ne, &s, &ns) != size_t(-1) || ns < 1)
            break;
        // A character the page cannot hold.
        *s++ = '?';
        --ns;
        e += 2;
        ne -= 2;
    }
    b.resize(s - b.data());
    return b;
}

TablePage::TablePage(PageDeCode page) : m_page(page)
{
    m_haut.fill(QChar(char16_t(0xFFFD)));
    if (page == PageDeCode::Occidentale) {
        for (int b = 0x80; b < 0x100; ++b)
            m_haut[b - 0x80] = vb::FromCp1252(static_cast<unsigned char>(b));
        return;
    }
    const char* nom = kPages[int(page)].iconv;
    if (!nom)
        return;
    iconv_t cd = iconv_open("UTF-16LE", nom);
    if (cd == iconv_t(-1))
        return;
    for (int b = 0x80; b < 0x100; ++b) {
        char entree = char(b);
        char16_t sortie[2] = {};
        char* e = &entree;
        char* s = reinterpret_cast<char*>(sortie);
        size_t ne = 1, ns = sizeof sortie;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Windows-1255 holds a letter back for the points that may follow it: flushed.
        if (iconv(cd, &e, &ne, &s, &ns) != size_t(-1) && ne == 0 && iconv(cd, nullptr, nullptr, &s, &ns) != size_t(-1) &&
            ns == sizeof sortie - 2)
            m_haut[b - 0x80] = QChar(sortie[0]);
    }
    iconv_close(cd);
}

const TablePage& TablePage::De(PageDeCode page)
{
    static std::unique_ptr<TablePage> tables[kNbPages];
    static std::once_flag faites[kNbPages];
    std::call_once(faites[int(page)], [page] { tables[int(page)].reset(new TablePage(page)); });
    return *tables[int(page)];
}

int TablePage::octet(QChar c) const
{
    if (c.unicode() < 0x80)
        return c.unicode();
    if (c.unicode() == 0xFFFD)
        return -1;
    for (int i = 0; i < 128; ++i)
        if (m_haut[i] == c)
            return 0x80 + i;
    return -1;
}

QChar Etroite(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0xFF01 && u <= 0xFF5E ? QChar(char16_t(u - 0xFEE0)) : c;
}

QString MotIndefini(const QString& t)
{
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t u = t[i].unicode();
        if ((u >= 0x80 && u < 0xA0) || u == 0xFFFD)
            return MotAutour(t, i);
    }
    return {};
}
