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
    {"Import2472lst", "CP1252"}, {"Import2474lst", "ISO-8859-15"}, {"Import2476lst", "CP1250"},
    {"Import2478lst", "CP1257"}, {"Import2480lst", "CP1251"},      {"Import2482lst", "CP1253"},
    {"Import2484lst", "CP1254"}, {"Import2486lst", "MACINTOSH"},   {"Import2488lst", nullptr},
    {"Import2490lst", nullptr},
};

// Signs that join the two parts of a word: apostrophes, a middle dot, dashes.
bool Jonction(char16_t u)
{
    return u == 0x2019 || u == 0x2018 || u == 0xB4 || u == 0xB7 || u == 0x2013 || u == 0x2014;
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
    for (qsizetype i = 0; i <= n; ++i) {
        const QChar c = i < n ? t[i] : QChar(u' ');
        const char16_t u = c.unicode();
        const QChar avant = i > 0 ? t[i - 1] : QChar(u' ');
        const QChar apres = i + 1 < n ? t[i + 1] : QChar(u' ');
        const bool lettre = c.isLetter();
        if ((u >= 0x80 && u < 0xA0) || u == 0xFFFD)
            return MotAutour(t, i);
        if (u >= 0x80 && !lettre &&
            ((!Jonction(u) && avant.isLetter() && apres.isLetter()) ||
             (SigneHorsMot(u) && !avant.isLetter() && apres.isLetter())))
            return MotAutour(t, i);
        if (lettre && c.isUpper() && avant.isLower() && (u >= 0x80 || avant.unicode() >= 0x80))
            return MotAutour(t, i);
        if (latine && ((u | 0x20) == 0xEC || (u | 0x20) == 0xF9) && apres.isLetter())
            return MotAutour(t, i);
        if (lettre) {
            if (debut < 0) {
                debut = i;
                lettres = ascii = autreEcriture = 0;
                nordique = aigue = false;
            }
            ++lettres;
            ascii += u < 0x80;
            autreEcriture += c.script() != QChar::Script_Latin;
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
        if (iconv(cd, &e, &ne, &s, &ns) != size_t(-1) && ne == 0 && ns == sizeof sortie - 2)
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

QString MotIndefini(const QString& t)
{
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t u = t[i].unicode();
        if ((u >= 0x80 && u < 0xA0) || u == 0xFFFD)
            return MotAutour(t, i);
    }
    return {};
}
