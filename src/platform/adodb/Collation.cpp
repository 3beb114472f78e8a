#include "platform/adodb/Collation.h"

#include <QtCore/QChar>
#include <QtCore/QString>
#include <cstdint>
#include <sqlite3.h>

#include "platform/adodb/Connection.h"

namespace adodb {

namespace {

// Code points below this bound go through the fold tables: ASCII, Latin-1 and
// Latin Extended-A/B hold every letter of the western European languages.
constexpr char32_t kTableEnd = 0x250;

struct FoldTables {
    char16_t lower[kTableEnd];  // case folded, accents kept
    uint32_t base[kTableEnd];   // case and accent folded: one or two units (second in the high half)

    FoldTables()
    {
        for (char32_t c = 0; c < kTableEnd; ++c) {
            lower[c] = char16_t(QChar::toCaseFolded(c));
            base[c] = lower[c];
        }
        for (char32_t c = 'A'; c <= 'Z'; ++c)
            lower[c] = char16_t(c + 32);
        // Canonical decompositions give the base letter ("é" = "e" + acute);
        // walk them through the table so stacked accents fold all the way.
        for (char32_t c = 0; c < kTableEnd; ++c) {
            const char32_t l = lower[c];
            if (l >= kTableEnd || QChar::decompositionTag(l) != QChar::Canonical)
                continue;
            const QString d = QChar::decomposition(l);
            char32_t first = d.at(0).unicode();
            while (first >= 0x80 && first < kTableEnd && QChar::decompositionTag(first) == QChar::Canonical)
                first = QChar::decomposition(first).at(0).unicode();
            if (first < 0x80)
                base[c] = lower[first];
        }
        // Letters without a decomposition that readers take as plain letters.
        const struct {
            char16_t from;
            const char* to;
        } special[] = {
            {u'ß', "ss"}, {u'æ', "ae"}, {u'Æ', "ae"}, {u'œ', "oe"}, {u'Œ', "oe"}, {u'ø', "o"}, {u'Ø', "o"},
            {u'đ', "d"},  {u'Đ', "d"},  {u'ð', "d"},  {u'Ð', "d"},  {u'ł', "l"},  {u'Ł', "l"}, {u'þ', "th"},
            {u'Þ', "th"}, {u'ı', "i"},  {u'ĳ', "ij"}, {u'Ĳ', "ij"}, {u'ŀ', "l"},  {u'Ŀ', "l"}, {u'ŉ', "n"},
            {u'ſ', "s"},  {u'ħ', "h"},  {u'Ħ', "h"},  {u'ŧ', "t"},  {u'Ŧ', "t"},
        };
        for (const auto& s : special)
            base[s.from] = uint32_t(uint8_t(s.to[0])) | (s.to[1] ? uint32_t(uint8_t(s.to[1])) << 16 : 0);
    }
};

const FoldTables& tables()
{
    static const FoldTables t;
    return t;
}

inline bool isCombiningMark(char32_t c)
{
    return c >= 0x300 && c < 0x370;
}

// Code point sources: return -1 at the end.
struct Utf16Source {
    const char16_t* p;
    const char16_t* end;
    int32_t next()
    {
        if (p == end)
            return -1;
        char32_t c = *p++;
        if (QChar::isHighSurrogate(c) && p != end && QChar::isLowSurrogate(*p))
            c = QChar::surrogateToUcs4(char16_t(c), *p++);
        return int32_t(c);
    }
};

struct Utf8Source {
    const unsigned char* p;
    const unsigned char* end;
    int32_t next()
    {
        if (p == end)
            return -1;
        const unsigned char b = *p++;
        if (b < 0x80)
            return b;
        int extra;
        char32_t c;
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
        } else {
            return 0xFFFD;
        }
        for (int i = 0; i < extra; ++i) {
            if (p == end || (*p & 0xC0) != 0x80)
                return 0xFFFD;
            c = (c << 6) | (*p++ & 0x3F);
        }
        return int32_t(c);
    }
};

// One code point's case- and accent-folded units: the first returned (-1 for
// none: a combining accent), a second one in second (0 for none: "ß" has one).
inline int32_t primaryOf(const FoldTables& t, char32_t c, int32_t& second)
{
    if (c < kTableEnd) {
        const uint32_t b = t.base[c];
        second = int32_t(b >> 16);
        return int32_t(b & 0xFFFF);
    }
    second = 0;
    if (isCombiningMark(c))
        return -1;
    const char32_t f = QChar::toCaseFolded(c);
    if (f < kTableEnd) {  // a letter outside the table folding into it ("ẞ")
        const uint32_t b = t.base[f];
        second = int32_t(b >> 16);
        return int32_t(b & 0xFFFF);
    }
    return int32_t(f);
}

// One code point case-folded, accents kept.
inline int32_t secondaryOf(const FoldTables& t, char32_t c)
{
    if (c < kTableEnd)
        return t.lower[c];
    const char32_t f = QChar::toCaseFolded(c);
    return f < kTableEnd ? t.lower[f] : int32_t(f);
}

// Case- and accent-folded units; an expanding letter ("ß") yields two.
template <class Src> struct PrimaryFold {
    Src src;
    int32_t pending = 0;
    int32_t next(const FoldTables& t)
    {
        if (pending) {
            const int32_t c = pending;
            pending = 0;
            return c;
        }
        for (;;) {
            const int32_t c = src.next();
            if (c < 0)
                return -1;
            const int32_t u = primaryOf(t, char32_t(c), pending);
            if (u >= 0)
                return u;
        }
    }
};

// Case-folded units, accents kept.
template <class Src> struct SecondaryFold {
    Src src;
    int32_t next(const FoldTables& t)
    {
        const int32_t c = src.next();
        return c < 0 ? -1 : secondaryOf(t, char32_t(c));
    }
};

template <class Fold> int compareFolded(Fold a, Fold b, const FoldTables& t)
{
    for (;;) {
        const int32_t x = a.next(t);
        const int32_t y = b.next(t);
        if (x != y)
            return x < y ? -1 : 1;
        if (x < 0)
            return 0;
    }
}

// Shared by both encodings: Unit is char16_t or unsigned char, Src decodes it.
template <class Unit, class Src> int compareUnits(const Unit* a, int na, const Unit* b, int nb)
{
    while (na > 0 && a[na - 1] == ' ')
        --na;
    while (nb > 0 && b[nb - 1] == ' ')
        --nb;
    const FoldTables& t = tables();
    // ASCII prefix: both levels agree there, so the first difference decides.
    const int n = na < nb ? na : nb;
    int i = 0;
    for (; i < n; ++i) {
        const unsigned ca = a[i];
        const unsigned cb = b[i];
        if ((ca | cb) >= 0x80)
            break;
        if (ca != cb) {
            const unsigned la = t.lower[ca];
            const unsigned lb = t.lower[cb];
            if (la != lb)
                return la < lb ? -1 : 1;
        }
    }
    if (i == n)
        return na == nb ? 0 : (na < nb ? -1 : 1);
    const Src sa{a + i, a + na};
    const Src sb{b + i, b + nb};
    if (const int r = compareFolded(PrimaryFold<Src>{sa}, PrimaryFold<Src>{sb}, t))
        return r;
    return compareFolded(SecondaryFold<Src>{sa}, SecondaryFold<Src>{sb}, t);
}

int collate(void*, int na, const void* a, int nb, const void* b)
{
    return jetCompareUtf8(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

}  // namespace

int jetCompare(QStringView a, QStringView b)
{
    return compareUnits<char16_t, Utf16Source>(a.utf16(), int(a.size()), b.utf16(), int(b.size()));
}

std::u32string jetSortKey(QStringView text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ')
        --n;
    const FoldTables& t = tables();
    const Utf16Source src{text.utf16(), text.utf16() + n};
    // The folded units shifted by one, 0 ending the first level: a text that
    // is the start of another sorts first at either level.
    std::u32string key;
    key.reserve(size_t(2 * n + 1));
    PrimaryFold<Utf16Source> primary{src};
    for (int32_t c; (c = primary.next(t)) >= 0;)
        key.push_back(char32_t(c) + 1);
    key.push_back(0);
    SecondaryFold<Utf16Source> secondary{src};
    for (int32_t c; (c = secondary.next(t)) >= 0;)
        key.push_back(char32_t(c) + 1);
    return key;
}

int jetCompareUtf8(const char* a, int na, const char* b, int nb)
{
    return compareUnits<unsigned char, Utf8Source>(reinterpret_cast<const unsigned char*>(a), na,
                                                   reinterpret_cast<const unsigned char*>(b), nb);
}

int jetFoldPrimary(char32_t c, char32_t out[2])
{
    int32_t second = 0;
    const int32_t first = primaryOf(tables(), c, second);
    if (first < 0)
        return 0;
    out[0] = char32_t(first);
    out[1] = char32_t(second);
    return second ? 2 : 1;
}

char32_t jetFoldSecondary(char32_t c)
{
    return char32_t(secondaryOf(tables(), c));
}

int registerCollation(sqlite3* db)
{
    tables();  // built once, before the first comparison
    return sqlite3_create_collation_v2(db, kCollation, SQLITE_UTF8, nullptr, collate, nullptr);
}

}  // namespace adodb
