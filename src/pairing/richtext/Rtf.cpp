#include "pairing/richtext/Rtf.h"

#include <QtCore/QHash>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/vb/Vb.h"

namespace richtext {

namespace {

// ---- code pages ------------------------------------------------------------

// A Windows code page: bytes to text and characters to bytes.
class PageDeCode {
public:
    explicit PageDeCode(int cp) : m_cp(cp)
    {
        if (cp == 1252)
            return;
        for (const QString& nom :
             {QStringLiteral("windows-%1"), QStringLiteral("cp%1"), QStringLiteral("IBM%1")}) {
            const QByteArray n = nom.arg(cp).toLatin1();
            if (QStringDecoder(n.constData()).isValid() && QStringEncoder(n.constData()).isValid()) {
                m_nom = n;
                break;
            }
        }
        if (m_nom.isEmpty() || DoubleOctet())
            return;
        for (int b = 0; b < 256; ++b) {
            const char o = char(b);
            QStringDecoder d(m_nom.constData(), QStringDecoder::Flag::Stateless);
            const QString t = d.decode(QByteArrayView(&o, 1));
            // A byte the code page leaves undefined stays its own code, as in Windows-1252.
            m_table[b] = t.size() == 1 && t[0] != QChar::ReplacementCharacter ? t[0].unicode() : char16_t(b);
        }
    }
    bool valide() const { return m_cp == 1252 || !m_nom.isEmpty(); }
    bool DoubleOctet() const
    {
        return m_cp == 932 || m_cp == 936 || m_cp == 949 || m_cp == 950 || m_cp == 1361;
    }

    QString decode(const QByteArray& octets) const
    {
        if (m_cp != 1252 && DoubleOctet()) {
            QStringDecoder d(m_nom.constData(), QStringDecoder::Flag::Stateless);
            return d.decode(octets);
        }
        QString t(octets.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < octets.size(); ++i) {
            const auto b = static_cast<unsigned char>(octets[i]);
            t[i] = m_cp == 1252 ? vb::FromCp1252(b) : QChar(m_table[b]);
        }
        return t;
    }
    // The bytes of a character; empty when the code page has none for it.
    QByteArray encode(char32_t c)
    {
        if (c < 0x80)
            return QByteArray(1, char(c));
        if (m_cp == 1252) {
            const int code = c < 0x10000 ? vb::ToCp1252(QChar(char16_t(c))) : -1;
            return code < 0 ? QByteArray() : QByteArray(1, char(code));
        }
        if (const auto connu = m_codes.constFind(c); connu != m_codes.cend())
            return *connu;
        const QString t = QString::fromUcs4(&c, 1);
        QStringEncoder e(m_nom.constData(), QStringEncoder::Flag::Stateless);
        QByteArray b = e.encode(t);
        // Substitutes and best fits do not read back as the character.
        if (e.hasError() || decode(b) != t)
            b.clear();
        m_codes.insert(c, b);
        return b;
    }

private:
    int m_cp;
    QByteArray m_nom;
    char16_t m_table[256] = {};
    QHash<char32_t, QByteArray> m_codes;
};

// Each code page made once.
PageDeCode& Page(int cp)
{
    static std::map<int, std::unique_ptr<PageDeCode>> pages;
    auto& p = pages[cp];
    if (!p)
        p = std::make_unique<PageDeCode>(cp);
    return *p;
}

// The code page of a font's character set; 0 for the document's.
int PageDuJeu(int jeu)
{
    static const std::pair<int, int> jeux[] = {
        {77, 10000}, {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950}, {161, 1253}, {162, 1254},
        {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874}, {238, 1250}, {255, 437}};
    for (const auto& [j, cp] : jeux)
        if (j == jeu)
            return cp;
    return 0;
}

int JeuDeLaPage(int cp)
{
    for (int jeu = 1; jeu < 256; ++jeu)
        if (PageDuJeu(jeu) == cp)
            return jeu;
    return 0;
}

const char* const kProprietePage = "rtfCodePage";

// ---- writer ------------------------------------------------------------

// The font of a run; a run without one has the document's.
QString Famille(const QTextCharFormat& f, const QTextDocument& doc)
{
    const QStringList familles = f.fontFamilies().toStringList();
    return familles.isEmpty() ? doc.defaultFont().family() : familles.first();
}

// The text and highlight colours a run sets.
std::vector<QBrush> Pinceaux(const QTextCharFormat& f)
{
    std::vector<QBrush> v;
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        v.push_back(f.foreground());
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        v.push_back(f.background());
    return v;
}

// What a reader without Unicode shows for a character: its letter without
// accent when that is a plain ASCII letter, else "?".
char Repli(char32_t c)
{
    // A letter: a digit or a blank would join the number before it.
    const QString d = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D);
    const char16_t l = d.isEmpty() ? 0 : d[0].unicode();
    return (l >= u'a' && l <= u'z') || (l >= u'A' && l <= u'Z') ? char(l) : '?';
}

void Echappe(QByteArray& sortie, const QString& texte, PageDeCode& page)
{
    static const char hex[] = "0123456789abcdef";
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte[i];
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            sortie += '\\';
            sortie += char(u);
        } else if (u == u'\t') {
            sortie += "\\tab ";
        } else if (u == QChar::LineSeparator || u == u'\n') {
            sortie += "\\line ";
        } else if (u == QChar::Nbsp) {
            sortie += "\\~";
        } else if (u < 128) {
            if (u >= 32)
                sortie += char(u);
        } else {
            const bool paire = c.isHighSurrogate() && i + 1 < texte.size() && texte[i + 1].isLowSurrogate();
            const char32_t point = paire ? QChar::surrogateToUcs4(c, texte[i + 1]) : char32_t(u);
            const QByteArray octets = page.encode(point);
            if (!octets.isEmpty()) {
                for (char o : octets) {
                    sortie += "\\'";
                    sortie += hex[(static_cast<unsigned char>(o) >> 4) & 15];
                    sortie += hex[static_cast<unsigned char>(o) & 15];
                }
            } else {
                // \uN with N a signed 16-bit number, each half of a pair its own,
                // then the fallback for readers without Unicode, escaped: some
                // readers take the letters after \uN for the fallback.
                const auto repli = static_cast<unsigned char>(Repli(point));
                for (int k = 0; k <= int(paire); ++k) {
                    sortie += "\\u" + QByteArray::number(int(int16_t(texte[i + k].unicode()))) + "\\'";
                    sortie += hex[repli >> 4];
                    sortie += hex[repli & 15];
                }
            }
            i += paire ? 1 : 0;
        }
    }
}

// ---- reader ------------------------------------------------------------

struct Caracteres {
    int police = -1;
    int demiPoints = 0;  // 0: the document's size
    bool gras = false, italique = false, souligne = false, barre = false;
    int couleur = 0;  // index in the colour table, 0: automatic
    int fond = 0;     // highlight, index in the colour table, 0: none
    int uc = 1;       // characters to skip after \uN
};

struct Paragraphe {
    Qt::Alignment alignement = Qt::AlignLeft;
    int retrait = 0;        // twips
    std::vector<int> tabs;  // tab stops, twips
    bool tableau = false;   // a paragraph of a table's cell
};

enum class Destination { Texte, Ignoree, Polices, Couleurs, Note };

// A footnote or an endnote being read, or read and waiting for its place.
struct NoteLue {
    bool finale = false;  // an endnote
    QString marque;
    QString texte;
};

struct Groupe {
    Caracteres car;
    Paragraphe par;
    Destination dest = Destination::Texte;
    // Inside what stands in for something else (a picture's or an object's
    // copy for simpler readers): not counted again as left out.
    bool remplacant = false;
    bool dansForme = false;  // inside a drawing
    // A drawing's group: the pictures counted when it opened (-1: none opened here).
    int imagesAvantForme = -1;
    int note = -1;  // the note whose text this group holds
};

// Groups nested deeper than this share the properties of the deepest one.
constexpr size_t kProfondeurMax = 1000;
// Tab stops kept for a paragraph, cells for a table's row (RTF allows 63).
constexpr size_t kTabsMax = 64;
constexpr int kTwipsMax = 31680;

class Lecteur {
public:
    Lecteur(const QByteArray& octets, QTextDocument& doc) : m_o(octets), m_doc(doc), m_curseur(&doc) {}
    Omissions Lit();

private:
    void MotCle(const QByteArray& mot, std::optional<int> param);
    // Words that count even in skipped text: what is left out, and the end of a nested table's row.
    void MotCleStructure(const QByteArray& mot);
    void Caractere(QChar c);
    void Octet(unsigned char b);
    void DecodeOctets();
    // The separator of cells waiting for the next character of the text.
    void Separe();
    int PageCourante() const;
    void FinParagraphe();
    void FinRangee();
    // A note's group ends: its mark goes into the text, the note waits for its place.
    void FinNote(int note);
    // The notes waiting for the end of their paragraph, then (at the end) the endnotes.
    void EcritNotes(bool finales);
    bool DansLeTexte() const
    {
        return m_pile.size() >= 2 && m_pile[m_pile.size() - 2].dest == Destination::Texte;
    }
    QTextCharFormat Format() const;
    QTextBlockFormat FormatBloc() const;
    void Vide();

    const QByteArray& m_o;
    QTextDocument& m_doc;
    QTextCursor m_curseur;
    std::vector<Groupe> m_pile{Groupe{}};
    size_t m_auDela = 0;  // groups opened beyond the deepest kept
    QString m_tampon;
    int m_aSauter = 0;  // characters still to skip after \uN
    // Bytes of text not yet decoded, and their code page: a character may take two.
    QByteArray m_octets;
    int m_pageOctets = 1252;
    int m_page = 1252;               // the document's
    QHash<int, int> m_pagesPolices;  // of the fonts whose character set has its own
    int m_pageEntree = 0;            // of the font table's entry being read
    QHash<int, QString> m_polices;
    QString m_nomPolice;
    int m_numPolice = 0;
    std::vector<QColor> m_couleurs;  // index 0: automatic
    int m_rouge = 0, m_vert = 0, m_bleu = 0;
    bool m_premierBloc = true;
    int m_blocsEcrits = 0;
    // The row of a table being read: its cells' right edges, its left edge and the cells' inner margin.
    std::vector<int> m_bordsCellules;
    int m_gaucheRangee = 0;
    int m_margeCellule = 0;
    // Written before the next character: a tab between cells, a blank between
    // a cell's paragraphs or a nested table's rows.
    QString m_separateur;
    Omissions m_omis;
    std::vector<NoteLue> m_notes;
    std::vector<int> m_notesEnAttente;  // footnotes of the paragraph in hand
    std::vector<int> m_notesFinales;
    int m_nbNotes = 0, m_nbFinales = 0;
};

// Endnotes are marked in small roman numerals, as word processors number them.
QString Romain(int n)
{
    static const std::pair<int, const char*> chiffres[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString r;
    for (const auto& [valeur, lettres] : chiffres)
        for (; n >= valeur; n -= valeur)
            r += QLatin1String(lettres);
    return r;
}

Groupe& Haut(std::vector<Groupe>& pile)
{
    return pile.back();
}

Omissions Lecteur::Lit()
{
    const qsizetype n = m_o.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = m_o[i];
        if (c == '{') {
            Vide();
            if (m_pile.size() < kProfondeurMax) {
                Groupe g = m_pile.back();
                g.imagesAvantForme = -1;
                m_pile.push_back(g);
            } else {
                ++m_auDela;
            }
            ++i;
        } else if (c == '}') {
            Vide();
            if (m_auDela > 0) {
                --m_auDela;
            } else if (m_pile.size() > 1) {
                const bool finNote = Haut(m_pile).dest == Destination::Note &&
                                     m_pile[m_pile.size() - 2].dest != Destination::Note;
                const int note = Haut(m_pile).note;
                // The document's group ends: its last paragraph keeps the properties it had.
                if (m_pile.size() == 2)
                    m_curseur.setBlockFormat(FormatBloc());
                if (Haut(m_pile).dest == Destination::Polices && !m_nomPolice.isEmpty()) {
                    m_polices.insert(m_numPolice, m_nomPolice.trimmed());
                    m_nomPolice.clear();
                }
                const int avant = Haut(m_pile).imagesAvantForme;
                if (avant >= 0 && m_omis.images == avant)
                    ++m_omis.objets;
                m_pile.pop_back();
                if (finNote)
                    FinNote(note);
            }
            ++i;
        } else if (c == '\\') {
            ++i;
            if (i >= n)
                break;
            const char d = m_o[i];
            if ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z')) {
                const qsizetype debut = i;
                while (i < n && ((m_o[i] >= 'a' && m_o[i] <= 'z') || (m_o[i] >= 'A' && m_o[i] <= 'Z')))
                    ++i;
                const QByteArray mot = m_o.mid(debut, i - debut);
                std::optional<int> param;
                if (i < n && (m_o[i] == '-' || (m_o[i] >= '0' && m_o[i] <= '9'))) {
                    const qsizetype p = i;
                    ++i;
                    while (i < n && m_o[i] >= '0' && m_o[i] <= '9')
                        ++i;
                    param = int(std::clamp(m_o.mid(p, std::min<qsizetype>(i - p, 11)).toLongLong(),
                                           qlonglong(INT_MIN), qlonglong(INT_MAX)));
                }
                if (i < n && m_o[i] == ' ')
                    ++i;
                MotCle(mot, param);
            } else if (d == '\'') {
                const QByteArray hex = m_o.mid(i + 1, 2);
                i += 1 + hex.size();
                bool ok = false;
                const int b = hex.toInt(&ok, 16);
                if (ok)
                    Octet(static_cast<unsigned char>(b));
            } else {
                ++i;
                switch (d) {
                case '*':
                    Vide();
                    Haut(m_pile).dest = Destination::Ignoree;
                    break;
                case '~':
                    Caractere(QChar(QChar::Nbsp));
                    break;
                case '_':
                    Caractere(QChar(0x2011));
                    break;
                case '\\':
                case '{':
                case '}':
                    Caractere(QChar::fromLatin1(d));
                    break;
                case '\r':
                case '\n':
                    FinParagraphe();
                    break;
                default:  // \- and the rest: nothing to show
                    break;
                }
            }
        } else if (c == '\r' || c == '\n') {
            ++i;  // line ends of the file are no text
        } else {
            Octet(static_cast<unsigned char>(c));
            ++i;
        }
    }
    Vide();
    // Unbalanced braces: the file's end closes the document.
    if (m_pile.size() > 1)
        m_curseur.setBlockFormat(FormatBloc());
    EcritNotes(false);
    EcritNotes(true);
    return m_omis;
}

void Lecteur::FinNote(int note)
{
    if (note < 0 || size_t(note) >= m_notes.size())
        return;
    NoteLue& n = m_notes[size_t(note)];
    n.marque = u'[' + (n.finale ? Romain(++m_nbFinales) : QString::number(++m_nbNotes)) + u']';
    n.texte = n.texte.trimmed();
    // The mark where the note was, in the text around it.
    if (Haut(m_pile).dest == Destination::Texte) {
        Separe();
        m_tampon += n.marque;
        Vide();
    }
    (n.finale ? m_notesFinales : m_notesEnAttente).push_back(note);
}

void Lecteur::EcritNotes(bool finales)
{
    std::vector<int>& notes = finales ? m_notesFinales : m_notesEnAttente;
    for (int i : notes) {
        const NoteLue& n = m_notes[size_t(i)];
        // Each note a paragraph of its own; the endnotes take the empty one a last \par leaves.
        if (!(finales && m_curseur.block().text().isEmpty() && !m_curseur.block().next().isValid()))
            m_curseur.insertBlock(QTextBlockFormat(), QTextCharFormat());
        else
            m_curseur.setBlockFormat(QTextBlockFormat());
        m_curseur.insertText(n.marque + u' ' + n.texte, QTextCharFormat());
    }
    notes.clear();
}

void Lecteur::Vide()
{
    DecodeOctets();
    if (m_tampon.isEmpty())
        return;
    const QString t = m_tampon;
    m_tampon.clear();
    const Destination dest = Haut(m_pile).dest;
    if (dest == Destination::Polices) {
        m_nomPolice += t;
        const qsizetype fin = m_nomPolice.indexOf(u';');
        if (fin >= 0) {
            m_polices.insert(m_numPolice, m_nomPolice.left(fin).trimmed());
            m_nomPolice.clear();
        }
        return;
    }
    if (dest == Destination::Couleurs) {
        for (QChar ch : t)
            if (ch == u';') {
                m_couleurs.push_back(m_couleurs.empty() ? QColor() : QColor(m_rouge, m_vert, m_bleu));
                m_rouge = m_vert = m_bleu = 0;
            }
        return;
    }
    if (dest == Destination::Ignoree)
        return;
    if (dest == Destination::Note) {
        const int note = Haut(m_pile).note;
        if (note >= 0 && size_t(note) < m_notes.size())
            m_notes[size_t(note)].texte += t;
        return;
    }
    m_curseur.insertText(t, Format());
}

void Lecteur::Caractere(QChar c)
{
    if (m_aSauter > 0) {
        --m_aSauter;
        return;
    }
    DecodeOctets();
    Separe();
    m_tampon += c;
}

void Lecteur::Separe()
{
    // Only the document's text: skipped text would take the separator with it.
    if (m_separateur.isEmpty() || Haut(m_pile).dest != Destination::Texte)
        return;
    DecodeOctets();
    m_tampon += m_separateur;
    m_separateur.clear();
}

// The code page of the text in hand: its font's, else the document's.
int Lecteur::PageCourante() const
{
    const Groupe& g = m_pile.back();
    const int page = g.dest == Destination::Polices ? m_pageEntree : m_pagesPolices.value(g.car.police, 0);
    return page != 0 ? page : m_page;
}

void Lecteur::Octet(unsigned char b)
{
    if (m_aSauter > 0) {
        --m_aSauter;
        return;
    }
    Separe();
    const int page = PageCourante();
    if (page != m_pageOctets)
        DecodeOctets();
    m_pageOctets = page;
    m_octets += char(b);
}

void Lecteur::DecodeOctets()
{
    if (m_octets.isEmpty())
        return;
    m_tampon += Page(m_pageOctets).decode(m_octets);
    m_octets.clear();
}

void Lecteur::FinParagraphe()
{
    if (Haut(m_pile).dest == Destination::Note) {
        // A note's paragraphs stay together, a line each.
        Vide();
        m_tampon += QChar(QChar::LineSeparator);
        Vide();
        return;
    }
    if (Haut(m_pile).dest != Destination::Texte)
        return;
    if (Haut(m_pile).par.tableau) {
        // A cell's paragraphs stay on the row's line.
        if (m_separateur.isEmpty())
            m_separateur = QStringLiteral(" ");
        return;
    }
    Vide();
    m_separateur.clear();
    m_curseur.setBlockFormat(FormatBloc());
    if (!m_notesEnAttente.empty()) {
        EcritNotes(false);
    }
    m_curseur.insertBlock(FormatBloc(), Format());
}

void Lecteur::FinRangee()
{
    if (Haut(m_pile).dest != Destination::Texte)
        return;
    Vide();
    m_separateur.clear();
    Paragraphe& p = Haut(m_pile).par;
    const bool tableau = p.tableau;
    p.tableau = true;  // the row's line is laid out as the table's, whatever its last paragraph said
    m_curseur.setBlockFormat(FormatBloc());
    p.tableau = tableau;
    EcritNotes(false);
    m_curseur.insertBlock(FormatBloc(), Format());
}

QTextCharFormat Lecteur::Format() const
{
    const Caracteres& c = m_pile.back().car;
    QTextCharFormat f;
    if (c.police >= 0 && m_polices.contains(c.police))
        f.setFontFamilies(QStringList{m_polices.value(c.police)});
    if (c.demiPoints > 0)
        f.setFontPointSize(c.demiPoints / 2.0);
    f.setFontWeight(c.gras ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italique);
    f.setFontUnderline(c.souligne);
    f.setFontStrikeOut(c.barre);
    auto couleur = [this](int i) {
        return i > 0 && size_t(i) < m_couleurs.size() ? m_couleurs[size_t(i)] : QColor();
    };
    if (couleur(c.couleur).isValid())
        f.setForeground(couleur(c.couleur));
    if (couleur(c.fond).isValid())
        f.setBackground(couleur(c.fond));
    return f;
}

QTextBlockFormat Lecteur::FormatBloc() const
{
    const Paragraphe& p = m_pile.back().par;
    QTextBlockFormat f;
    int gauche = p.retrait;
    std::vector<int> tabs = p.tabs;
    if (p.tableau) {
        // A row: left-aligned from the table's edge, a tab stop where each next cell's text starts.
        gauche = std::clamp(m_gaucheRangee + m_margeCellule, 0, kTwipsMax);
        tabs.clear();
        for (size_t i = 0; i + 1 < m_bordsCellules.size(); ++i)
            tabs.push_back(m_bordsCellules[i] + m_margeCellule);
        f.setAlignment(Qt::AlignLeft);
    } else {
        f.setAlignment(p.alignement);
    }
    f.setLeftMargin(gauche / kTwipsParPixel);
    QList<QTextOption::Tab> positions;
    for (int t : tabs)
        if (t > 0 && (positions.isEmpty() || t / kTwipsParPixel > positions.back().position))
            positions.append(QTextOption::Tab(t / kTwipsParPixel, QTextOption::LeftTab));
    if (!positions.isEmpty())
        f.setTabPositions(positions);
    return f;
}

void Lecteur::MotCle(const QByteArray& mot, std::optional<int> param)
{
    Groupe& g = Haut(m_pile);
    const int v = param.value_or(1);
    if (g.dest == Destination::Polices || g.dest == Destination::Couleurs)
        Vide();
    MotCleStructure(mot);
    // Inside skipped text only the structure counts.
    if (g.dest == Destination::Ignoree)
        return;
    if (g.dest == Destination::Polices) {
        if (mot == "f") {
            m_numPolice = v;
            m_nomPolice.clear();
            m_pageEntree = 0;
        } else if (mot == "fcharset" || mot == "cpg") {
            const int page = mot == "cpg" ? v : PageDuJeu(v);
            if (page == 0 || Page(page).valide()) {
                m_pageEntree = page;
                m_pagesPolices.insert(m_numPolice, page);
            }
        }
        return;
    }
    if (g.dest == Destination::Couleurs) {
        if (mot == "red")
            m_rouge = std::clamp(v, 0, 255);
        else if (mot == "green")
            m_vert = std::clamp(v, 0, 255);
        else if (mot == "blue")
            m_bleu = std::clamp(v, 0, 255);
        return;
    }

    // Control words with text or a destination of their own.
    static const QByteArrayList ignorees = {"stylesheet",
                                            "info",
                                            "pict",
                                            "object",
                                            "header",
                                            "footer",
                                            "headerl",
                                            "headerr",
                                            "headerf",
                                            "footerl",
                                            "footerr",
                                            "footerf",
                                            "listtable",
                                            "listoverridetable",
                                            "rsidtbl",
                                            "generator",
                                            "themedata",
                                            "colorschememapping",
                                            "latentstyles",
                                            "datastore",
                                            "xmlnstbl",
                                            "fldinst",
                                            "filetbl",
                                            "revtbl",
                                            "pgdsctbl",
                                            "mmathPr",
                                            "nonshppict",
                                            "shp",
                                            "shpgrp",
                                            "bkmkstart",
                                            "bkmkend",
                                            "annotation",
                                            "atnid",
                                            "atnauthor",
                                            "comment",
                                            "title",
                                            "subject",
                                            "author",
                                            "operator",
                                            "keywords",
                                            "doccomm",
                                            "company",
                                            "userprops"};
    if (mot == "fonttbl") {
        Vide();
        g.dest = Destination::Polices;
        return;
    }
    if (mot == "colortbl") {
        Vide();
        g.dest = Destination::Couleurs;
        m_couleurs.clear();
        return;
    }
    if (ignorees.contains(mot)) {
        Vide();
        g.dest = Destination::Ignoree;
        return;
    }
    if (mot == "u") {
        int code = param.value_or(0);
        if (code < 0)
            code += 65536;
        // Some writers put a whole code point beyond 16 bits.
        if (code > 0xFFFF && code <= 0x10FFFF) {
            Caractere(QChar::highSurrogate(char32_t(code)));
            Caractere(QChar::lowSurrogate(char32_t(code)));
        } else {
            Caractere(code > 0xFFFF ? QChar(QChar::ReplacementCharacter) : QChar(char16_t(code)));
        }
        m_aSauter = g.car.uc;
        return;
    }
    // A control word counts as one character to skip after \uN.
    if (m_aSauter > 0 && mot != "uc") {
        --m_aSauter;
        return;
    }
    if (mot == "par") {
        FinParagraphe();
    } else if (mot == "cell" || mot == "nestcell") {
        Vide();
        // An empty cell keeps its place; a blank waiting between paragraphs gives way.
        if (m_separateur == u" ")
            m_separateur.clear();
        if (m_separateur.size() < qsizetype(kTabsMax))
            m_separateur += u'\t';
    } else if (mot == "row") {
        FinRangee();
    } else if (mot == "line") {
        Caractere(QChar(QChar::LineSeparator));
    } else if (mot == "tab") {
        Caractere(u'\t');
    } else if (mot == "emdash") {
        Caractere(QChar(0x2014));
    } else if (mot == "endash") {
        Caractere(QChar(0x2013));
    } else if (mot == "bullet") {
        Caractere(QChar(0x2022));
    } else if (mot == "lquote" || mot == "rquote") {
        Caractere(QChar(mot == "lquote" ? 0x2018 : 0x2019));
    } else if (mot == "ldblquote" || mot == "rdblquote") {
        Caractere(QChar(mot == "ldblquote" ? 0x201C : 0x201D));
    } else if (mot == "uc") {
        g.car.uc = std::max(0, param.value_or(1));
    } else if (mot == "ansicpg" || mot == "mac" || mot == "pc" || mot == "pca") {
        const int page = mot == "ansicpg" ? v : mot == "mac" ? 10000 : mot == "pc" ? 437 : 850;
        if (Page(page).valide()) {
            m_page = page;
            m_doc.setProperty(kProprietePage, page);
        }
    } else {
        // Character and paragraph properties: flush the text written with the old ones.
        Vide();
        Caracteres& c = g.car;
        if (mot == "plain") {
            const int uc = c.uc;
            c = Caracteres{};
            c.uc = uc;
        } else if (mot == "b") {
            c.gras = v != 0;
        } else if (mot == "i") {
            c.italique = v != 0;
        } else if (mot == "ul") {
            c.souligne = v != 0;
        } else if (mot == "ulnone") {
            c.souligne = false;
        } else if (mot == "strike") {
            c.barre = v != 0;
        } else if (mot == "cf") {
            c.couleur = std::max(0, v);
        } else if (mot == "highlight" || mot == "chcbpat") {
            c.fond = std::max(0, param.value_or(0));
        } else if (mot == "f") {
            c.police = v;
        } else if (mot == "fs") {
            c.demiPoints = std::clamp(v, 0, 3276);
        } else if (mot == "pard") {
            g.par = Paragraphe{};
        } else if (mot == "ql") {
            g.par.alignement = Qt::AlignLeft;
        } else if (mot == "qc") {
            g.par.alignement = Qt::AlignHCenter;
        } else if (mot == "qr") {
            g.par.alignement = Qt::AlignRight;
        } else if (mot == "qj") {
            g.par.alignement = Qt::AlignJustify;
        } else if (mot == "li") {
            g.par.retrait = std::clamp(param.value_or(0), -kTwipsMax, kTwipsMax);
        } else if (mot == "tx") {
            if (g.par.tabs.size() < kTabsMax)
                g.par.tabs.push_back(std::clamp(param.value_or(0), 0, kTwipsMax));
        } else if (mot == "intbl") {
            g.par.tableau = v != 0;
        } else if (mot == "itap") {
            g.par.tableau = param.value_or(1) > 0;
        } else if (mot == "trowd") {
            m_bordsCellules.clear();
            m_gaucheRangee = m_margeCellule = 0;
        } else if (mot == "cellx") {
            if (m_bordsCellules.size() < kTabsMax)
                m_bordsCellules.push_back(std::clamp(param.value_or(0), -kTwipsMax, kTwipsMax));
        } else if (mot == "trleft") {
            m_gaucheRangee = std::clamp(param.value_or(0), -kTwipsMax, kTwipsMax);
        } else if (mot == "trgaph" || mot == "trpaddl") {
            m_margeCellule = std::clamp(param.value_or(0), 0, kTwipsMax);
        }
        // Every other word is ignored.
    }
}

void Lecteur::MotCleStructure(const QByteArray& mot)
{
    Groupe& g = Haut(m_pile);
    static const QByteArrayList entetes = {"header",  "headerl", "headerr", "headerf",
                                           "footer",  "footerl", "footerr", "footerf"};
    if (mot == "footnote" && DansLeTexte()) {
        // A footnote (an endnote with \ftnalt) of the text: kept, its text read apart.
        g.dest = Destination::Note;
        g.note = int(m_notes.size());
        m_notes.emplace_back();
    } else if (mot == "ftnalt" && g.dest == Destination::Note && g.note >= 0) {
        m_notes[size_t(g.note)].finale = true;
    } else if (entetes.contains(mot) && DansLeTexte()) {
        ++m_omis.entetes;
    } else if (mot == "annotation" && DansLeTexte()) {
        ++m_omis.commentaires;
    } else if (mot == "nestrow") {
        // Read inside the nested row's skipped properties: its cells stay apart from the next row's.
        m_separateur = QStringLiteral(" ");
    } else if (mot == "nonshppict" || mot == "shprslt") {
        g.remplacant = true;
    } else if ((mot == "pict" || mot == "object") && !g.remplacant) {
        ++(mot == "pict" ? m_omis.images : m_omis.objets);
        g.remplacant = true;  // an object's picture for simpler readers is the object
    } else if ((mot == "shp" || mot == "shpgrp") && !g.remplacant && !g.dansForme) {
        // A drawing: an object, unless it is the frame of a picture, counted as the picture.
        g.dansForme = true;
        g.imagesAvantForme = m_omis.images;
    }
}

}  // namespace

QByteArray DocumentVersRtf(const QTextDocument& doc)
{
    // The tables first: every font and colour the runs use.
    QStringList polices{doc.defaultFont().family()};
    QList<QColor> couleurs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!polices.contains(Famille(f, doc)))
                polices << Famille(f, doc);
            for (const QBrush& pinceau : Pinceaux(f))
                if (!couleurs.contains(pinceau.color()))
                    couleurs << pinceau.color();
        }

    const int cp = CodePage(doc);
    PageDeCode& page = Page(cp);
    QByteArray s = "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(cp) + "\\deff0{\\fonttbl";
    const QByteArray jeu = "\\fcharset" + QByteArray::number(JeuDeLaPage(cp)) + ' ';
    for (int i = 0; i < polices.size(); ++i) {
        s += "{\\f" + QByteArray::number(i) + "\\fnil" + jeu;
        Echappe(s, polices[i], page);
        s += ";}";
    }
    s += "}\r\n{\\colortbl ;";
    for (const QColor& c : couleurs)
        s += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
             QByteArray::number(c.blue()) + ';';
    s += "}\r\n\\viewkind4\\uc1";

    const double tailleDefaut = doc.defaultFont().pointSizeF() > 0 ? doc.defaultFont().pointSizeF() : 10;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b != doc.begin())
            s += "\\par\r\n";
        const QTextBlockFormat bf = b.blockFormat();
        s += "\\pard";
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        s += a & Qt::AlignHCenter   ? "\\qc"
             : a & Qt::AlignRight   ? "\\qr"
             : a & Qt::AlignJustify ? "\\qj"
                                    : "\\ql";
        const long retrait = std::lround(bf.leftMargin() * kTwipsParPixel);
        if (retrait != 0)
            s += "\\li" + QByteArray::number(qlonglong(retrait));
        for (const QTextOption::Tab& t : bf.tabPositions())
            s += "\\tx" + QByteArray::number(qlonglong(std::lround(t.position * kTwipsParPixel)));
        s += ' ';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            const QTextCharFormat f = fr.charFormat();
            const double taille = f.fontPointSize() > 0 ? f.fontPointSize() : tailleDefaut;
            s += "{\\f" + QByteArray::number(polices.indexOf(Famille(f, doc))) + "\\fs" +
                 QByteArray::number(qlonglong(std::lround(taille * 2)));
            if (f.fontWeight() >= QFont::DemiBold)
                s += "\\b";
            if (f.fontItalic())
                s += "\\i";
            if (f.fontUnderline())
                s += "\\ul";
            if (f.fontStrikeOut())
                s += "\\strike";
            if (f.hasProperty(QTextFormat::ForegroundBrush))
                s += "\\cf" + QByteArray::number(couleurs.indexOf(f.foreground().color()) + 1);
            if (f.hasProperty(QTextFormat::BackgroundBrush))
                s += "\\highlight" + QByteArray::number(couleurs.indexOf(f.background().color()) + 1);
            s += ' ';
            Echappe(s, fr.text(), page);
            s += '}';
        }
    }
    s += "}\r\n";
    return s;
}

QByteArray RtfEnOctets(const QString& rtf)
{
    QByteArray b;
    b.reserve(rtf.size());
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const int code = vb::ToCp1252(rtf[i]);
        if (code >= 0)
            b += char(code);
        else
            b += "\\u" + QByteArray::number(int(int16_t(rtf[i].unicode()))) + "\\'3f";
    }
    return b;
}

int CodePage(const QTextDocument& doc)
{
    const int cp = doc.property(kProprietePage).toInt();
    return cp > 0 && Page(cp).valide() ? cp : 1252;
}

void SetCodePage(QTextDocument& doc, int cp)
{
    doc.setProperty(kProprietePage, cp);
}

Omissions RtfVersDocument(const QByteArray& octets, QTextDocument& doc)
{
    doc.clear();
    SetCodePage(doc, 1252);
    if (octets.startsWith("{\\rtf")) {
        // One edit: the layout follows once, not after every run.
        QTextCursor bloc(&doc);
        bloc.beginEditBlock();
        const Omissions omis = Lecteur(octets, doc).Lit();
        bloc.endEditBlock();
        return omis;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texte = utf8.decode(octets);
    if (utf8.hasError()) {
        texte.clear();
        for (char c : octets)
            texte += vb::FromCp1252(static_cast<unsigned char>(c));
    }
    if (texte.startsWith(QChar(0xFEFF)))
        texte.remove(0, 1);
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    doc.setPlainText(texte);
    return {};
}

}  // namespace richtext
