#pragma once
// The code pages a list that is not all UTF-8 may be written in. Its bytes
// cannot tell which: the import shows its lines as they read in the one
// chosen, its guess first, and reads the list in the one shown.
#include <QtCore/QChar>
#include <QtCore/QString>
#include <array>

enum class PageDeCode {
    Occidentale,      // Windows-1252
    OccidentaleEuro,  // ISO-8859-15
    EuropeCentrale,   // Windows-1250
    Balte,            // Windows-1257
    Cyrillique,       // Windows-1251
    Grecque,          // Windows-1253
    Turque,           // Windows-1254
    MacRoman,
    Utf16LE,  // UTF-16 without its mark
    Utf16BE,
    EuropeCentraleIso,  // ISO-8859-2
    CyrilliqueIso,      // ISO-8859-5
    GrecqueIso,         // ISO-8859-7
    TurqueIso,          // ISO-8859-9
    EuropeSudEst,       // ISO-8859-16
    Koi8R,
    Koi8U,
    Hebreu,   // Windows-1255
    Arabe,    // Windows-1256
    Thai,     // Windows-874
    ChinoisSimplifie,     // GB18030
    ChinoisTraditionnel,  // Big5 (Windows-950)
    Japonais,             // Shift-JIS (Windows-932)
    JaponaisEuc,          // EUC-JP
    Coreen,               // Windows-949 (EUC-KR)
};
inline constexpr int kNbPages = 25;

// The key of its name in the import's texts.
const char* ClePage(PageDeCode page);
bool EstUtf16(PageDeCode page);
// A page whose characters take one to four bytes (read through iconv, never
// through TablePage).
bool MultiOctet(PageDeCode page);
// The bytes of the character at d[i] (before fin) in the page: a trail byte of
// a multi-byte page may be a separator's ('|' in Shift-JIS, Big5, GB18030).
qsizetype LargeurCaractere(PageDeCode page, const char* d, qsizetype i, qsizetype fin);
// The text of bytes in a page that is not UTF-16: a byte or sequence it
// leaves undefined reads as U+FFFD (Windows-1252's five undefined bytes
// stand for themselves); the bytes of a page's text.
QString DecodePage(PageDeCode page, const char* d, qsizetype n);
QByteArray EncodePage(PageDeCode page, const QString& t);

// The characters of a one-byte code page. A byte it leaves undefined reads
// as U+FFFD, but Windows-1252's five, which stand for themselves (as the
// program's older files read them).
class TablePage {
public:
    static const TablePage& De(PageDeCode page);
    QChar car(unsigned char octet) const
    {
        return octet < 0x80 ? QChar(char16_t(octet)) : m_haut[octet - 0x80];
    }
    // The byte of a character; -1 when the code page has none.
    int octet(QChar c) const;

private:
    explicit TablePage(PageDeCode page);
    PageDeCode m_page;
    std::array<QChar, 128> m_haut;
};

// Text read in a code page that no language writes so: the first word that
// shows it (a byte the page leaves undefined, a sign inside a word, a capital
// after a small letter, letters of two scripts in one word but Latin ones
// beside the Far East's...), empty when none. `latine`: the page writes Latin
// letters, and a word of three letters beyond ASCII, or a grave i or u inside
// a word, is not one of its languages'.
QString MotInvraisemblable(const QString& t, bool latine);
// A full-width form of an ASCII character ('Ａ', '１', '；') as that character.
QChar Etroite(QChar c);
// The first word holding a byte the code page leaves undefined; empty when none.
QString MotIndefini(const QString& t);
