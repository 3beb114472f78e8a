#include "pairing/richtext/Rtf.h"

#include <QtCore/QStringDecoder>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <cmath>
#include <optional>
#include <vector>

namespace richtext {

namespace {

// Characters 0x80 to 0x9F of Windows-1252; 0 where the code page has none.
constexpr char16_t k1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// ---- writer ------------------------------------------------------------

// The font of a run; a run without one has the document's.
QString Famille(const QTextCharFormat& f, const QTextDocument& doc)
{
    const QStringList familles = f.fontFamilies().toStringList();
    return familles.isEmpty() ? doc.defaultFont().family() : familles.first();
}

void Echappe(QByteArray& sortie, const QString& texte)
{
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
        } else if (const int code = CodeWindows1252(c); code >= 0) {
            sortie += QByteArray("\\'") + QByteArray::number(code, 16).rightJustified(2, '0');
        } else {
            // \uN with N a signed 16-bit number, then "?" for readers without Unicode.
            sortie += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
        }
    }
}

// ---- reader ------------------------------------------------------------

struct Caracteres {
    int police = -1;
    int demiPoints = 0;  // 0: the document's size
    bool gras = false, italique = false, souligne = false, barre = false;
    int couleur = 0;  // index in the colour table, 0: automatic
    int uc = 1;       // characters to skip after \uN
};

struct Paragraphe {
    Qt::Alignment alignement = Qt::AlignLeft;
    int retrait = 0;  // twips
};

enum class Destination { Texte, Ignoree, Polices, Couleurs };

struct Groupe {
    Caracteres car;
    Paragraphe par;
    Destination dest = Destination::Texte;
};

class Lecteur {
public:
    Lecteur(const QByteArray& octets, QTextDocument& doc) : m_o(octets), m_doc(doc), m_curseur(&doc) {}
    void Lit();

private:
    void MotCle(const QByteArray& mot, std::optional<int> param);
    void Caractere(QChar c);
    void Octet(unsigned char b);
    void Texte(const QString& t);
    void FinParagraphe();
    QTextCharFormat Format() const;
    QTextBlockFormat FormatBloc() const;
    void Vide();

    const QByteArray& m_o;
    QTextDocument& m_doc;
    QTextCursor m_curseur;
    std::vector<Groupe> m_pile{Groupe{}};
    QString m_tampon;
    int m_aSauter = 0;                         // characters still to skip after \uN
    std::optional<QStringDecoder> m_decodeur;  // another code page than 1252
    QHash<int, QString> m_polices;
    QString m_nomPolice;
    int m_numPolice = 0;
    std::vector<QColor> m_couleurs;  // index 0: automatic
    int m_rouge = 0, m_vert = 0, m_bleu = 0;
    bool m_premierBloc = true;
    int m_blocsEcrits = 0;
};

Groupe& Haut(std::vector<Groupe>& pile)
{
    return pile.back();
}

void Lecteur::Lit()
{
    const qsizetype n = m_o.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = m_o[i];
        if (c == '{') {
            Vide();
            const Groupe g = m_pile.back();
            m_pile.push_back(g);
            ++i;
        } else if (c == '}') {
            Vide();
            if (m_pile.size() > 1) {
                // The document's group ends: its last paragraph keeps the properties it had.
                if (m_pile.size() == 2)
                    m_curseur.setBlockFormat(FormatBloc());
                if (Haut(m_pile).dest == Destination::Polices && !m_nomPolice.isEmpty()) {
                    m_polices.insert(m_numPolice, m_nomPolice.trimmed());
                    m_nomPolice.clear();
                }
                m_pile.pop_back();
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
                    param = m_o.mid(p, i - p).left(11).toLongLong();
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
}

void Lecteur::Vide()
{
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
    m_curseur.insertText(t, Format());
}

void Lecteur::Caractere(QChar c)
{
    if (m_aSauter > 0) {
        --m_aSauter;
        return;
    }
    m_tampon += c;
}

void Lecteur::Octet(unsigned char b)
{
    if (m_decodeur) {
        const char octet = char(b);
        const QString t = m_decodeur->decode(QByteArrayView(&octet, 1));
        for (QChar c : t)
            Caractere(c);
        return;
    }
    Caractere(DeWindows1252(b));
}

void Lecteur::FinParagraphe()
{
    if (Haut(m_pile).dest != Destination::Texte)
        return;
    Vide();
    m_curseur.setBlockFormat(FormatBloc());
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
    if (c.couleur > 0 && size_t(c.couleur) < m_couleurs.size() && m_couleurs[size_t(c.couleur)].isValid())
        f.setForeground(m_couleurs[size_t(c.couleur)]);
    return f;
}

QTextBlockFormat Lecteur::FormatBloc() const
{
    const Paragraphe& p = m_pile.back().par;
    QTextBlockFormat f;
    f.setAlignment(p.alignement);
    f.setLeftMargin(p.retrait / kTwipsParPixel);
    return f;
}

void Lecteur::MotCle(const QByteArray& mot, std::optional<int> param)
{
    Groupe& g = Haut(m_pile);
    const int v = param.value_or(1);
    if (g.dest == Destination::Polices || g.dest == Destination::Couleurs)
        Vide();
    // Inside skipped text only the structure counts.
    if (g.dest == Destination::Ignoree)
        return;
    if (g.dest == Destination::Polices) {
        if (mot == "f") {
            m_numPolice = v;
            m_nomPolice.clear();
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
                                            "footerl",
                                            "footerr",
                                            "footnote",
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
        Caractere(QChar(char16_t(code)));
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
    } else if (mot == "ansicpg") {
        if (v != 1252) {
            QStringDecoder d(QStringLiteral("windows-%1").arg(v).toLatin1().constData());
            if (d.isValid())
                m_decodeur.emplace(std::move(d));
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
        } else if (mot == "f") {
            c.police = v;
        } else if (mot == "fs") {
            c.demiPoints = std::max(0, v);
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
            g.par.retrait = param.value_or(0);
        }
        // Every other word is ignored.
    }
}

}  // namespace

int CodeWindows1252(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (k1252[i] == u && u != 0)
            return 0x80 + i;
    return -1;
}

QChar DeWindows1252(unsigned char code)
{
    if (code >= 0x80 && code <= 0x9F && k1252[code - 0x80] != 0)
        return QChar(k1252[code - 0x80]);
    return QChar(char16_t(code));
}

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
            if (f.hasProperty(QTextFormat::ForegroundBrush) && !couleurs.contains(f.foreground().color()))
                couleurs << f.foreground().color();
        }

    QByteArray s = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (int i = 0; i < polices.size(); ++i) {
        s += "{\\f" + QByteArray::number(i) + "\\fnil ";
        Echappe(s, polices[i]);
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
            s += ' ';
            Echappe(s, fr.text());
            s += '}';
        }
    }
    s += "}\r\n";
    return s;
}

void RtfVersDocument(const QByteArray& octets, QTextDocument& doc)
{
    doc.clear();
    if (octets.startsWith("{\\rtf")) {
        Lecteur(octets, doc).Lit();
        return;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texte = utf8.decode(octets);
    if (utf8.hasError()) {
        texte.clear();
        for (char c : octets)
            texte += DeWindows1252(static_cast<unsigned char>(c));
    }
    if (texte.startsWith(QChar(0xFEFF)))
        texte.remove(0, 1);
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    doc.setPlainText(texte);
}

}  // namespace richtext
