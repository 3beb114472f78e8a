#include "import/LecteurCsv.h"

#include <QtCore/QBuffer>
#include <QtCore/QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "platform/vb/Vb.h"

namespace {

constexpr qsizetype kMorceau = 1024 * 1024;

// Checks UTF-8 piece by piece: no overlong form, no surrogate, nothing above U+10FFFF.
class ValideUtf8 {
public:
    void lit(const char* p, qsizetype n)
    {
        qsizetype i = 0;
        while (m_ok && i < n) {
            if (m_reste == 0 && i + 8 <= n) {
                quint64 huit;
                std::memcpy(&huit, p + i, 8);
                if ((huit & 0x8080808080808080ULL) == 0) {
                    i += 8;
                    continue;
                }
            }
            octet(static_cast<unsigned char>(p[i++]));
        }
    }
    bool valide() const { return m_ok && m_reste == 0; }
    // Some byte beyond ASCII was read.
    bool horsAscii() const { return m_horsAscii; }

    void octet(unsigned char c)
    {
        if (m_reste > 0) {
            m_ok = m_ok && c >= m_bas && c <= m_haut;
            m_bas = 0x80;
            m_haut = 0xBF;
            --m_reste;
            return;
        }
        if (c < 0x80)
            return;
        m_horsAscii = true;
        if (c >= 0xC2 && c <= 0xDF)
            m_reste = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            m_reste = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            m_reste = 3;
        else
            m_ok = false;
        if (c == 0xE0)
            m_bas = 0xA0;
        else if (c == 0xED)
            m_haut = 0x9F;
        else if (c == 0xF0)
            m_bas = 0x90;
        else if (c == 0xF4)
            m_haut = 0x8F;
    }

private:
    bool m_ok = true;
    bool m_horsAscii = false;
    int m_reste = 0;
    unsigned char m_bas = 0x80, m_haut = 0xBF;
};

// The lines of a file, read piece by piece, that show letters of UTF-8 beyond
// ASCII, and those that are not UTF-8.
class CompteLignes {
public:
    void lit(const char* p, qsizetype n)
    {
        qsizetype i = 0;
        while (i < n) {
            // A line of ASCII so far: a line end among ASCII bytes changes nothing.
            if (!m_v.horsAscii() && i + 8 <= n) {
                quint64 huit;
                std::memcpy(&huit, p + i, 8);
                if ((huit & 0x8080808080808080ULL) == 0) {
                    i += 8;
                    continue;
                }
            }
            const auto c = static_cast<unsigned char>(p[i++]);
            if (c == '\r' || c == '\n')
                finLigne();
            else
                m_v.octet(c);
        }
    }
    void finLigne()
    {
        if (m_v.horsAscii())
            ++(m_v.valide() ? utf8 : autres);
        m_v = {};
    }
    int utf8 = 0;
    int autres = 0;

private:
    ValideUtf8 m_v;
};

bool FinDeLigne(char c)
{
    return c == '\r' || c == '\n';
}

// The text of a UTF-16 file, from after its byte-order mark, as UTF-8.
class DepuisUtf16 final : public QIODevice {
public:
    DepuisUtf16(QIODevice& source, QStringConverter::Encoding codage) : m_source(source), m_decodeur(codage)
    {
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        while (m_pret.size() - m_lu < max && !m_fini) {
            const QByteArray morceau = m_source.read(kMorceau);
            if (morceau.isEmpty()) {
                m_fini = true;
                break;
            }
            m_pret.remove(0, m_lu);
            m_lu = 0;
            m_pret += QString(m_decodeur.decode(morceau)).toUtf8();
        }
        const qint64 n = std::min<qint64>(max, m_pret.size() - m_lu);
        std::memcpy(data, m_pret.constData() + m_lu, size_t(n));
        m_lu += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& m_source;
    QStringDecoder m_decodeur;
    QByteArray m_pret;
    qsizetype m_lu = 0;
    bool m_fini = false;
};

// The first line of a UTF-16 text (read from its mark on) that holds what
// UTF-16 cannot hold (a lone half of a pair, an odd byte at the end); 0 when none.
int LigneUtf16Fautive(QIODevice& source, QStringConverter::Encoding codage)
{
    QStringDecoder decodeur(codage);
    int ligne = 1;
    bool premiereMoitie = false;  // the previous piece ended on the first half of a pair
    qint64 octets = 0;
    for (QByteArray morceau = source.read(kMorceau); !morceau.isEmpty(); morceau = source.read(kMorceau)) {
        octets += morceau.size();
        const QString t = decodeur.decode(morceau);
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t[i];
            if (premiereMoitie != c.isLowSurrogate() || decodeur.hasError())
                return ligne;
            premiereMoitie = c.isHighSurrogate();
            if (c == u'\n' || (c == u'\r' && (i + 1 >= t.size() || t[i + 1] != u'\n')))
                ++ligne;
        }
    }
    return premiereMoitie || octets % 2 != 0 ? ligne : 0;
}

// UTF-16 without its mark: a zero every other byte, on the same side (the
// high byte of Latin letters and signs), and none on the other.
std::optional<PageDeCode> SansMarqueUtf16(const QByteArray& debut)
{
    const qsizetype n = debut.size() & ~qsizetype(1);
    qsizetype pairs = 0, impairs = 0;
    for (qsizetype i = 0; i < n; i += 2) {
        pairs += debut[i] == 0;
        impairs += debut[i + 1] == 0;
    }
    if (n < 4)
        return std::nullopt;
    if (impairs * 4 >= n && pairs == 0)
        return PageDeCode::Utf16LE;
    if (pairs * 4 >= n && impairs == 0)
        return PageDeCode::Utf16BE;
    return std::nullopt;
}

bool ChampVide(const QString& c)
{
    return std::all_of(c.cbegin(), c.cend(), [](QChar x) { return x.isSpace(); });
}

}  // namespace

LecteurCsv::LecteurCsv(QIODevice& source, char separateur, std::optional<PageDeCode> page) : m_sep(separateur)
{
    lit(source, page);
}

LecteurCsv::LecteurCsv(const QByteArray& octets, char separateur, std::optional<PageDeCode> page)
    : m_propre(std::make_unique<QBuffer>()), m_sep(separateur)
{
    auto* b = static_cast<QBuffer*>(m_propre.get());
    b->setData(octets);
    lit(*b, page);
}

// Over the first records (quotes followed, the reject log's notes and blank
// lines skipped), each candidate's field counts: the one whose most frequent
// count of two fields or more holds on most records wins; a tie goes to the
// earlier candidate. A file of one column: ';'.
char LecteurCsv::devine()
{
    constexpr int kEnregistrements = 50;
    remplit(kMaxOctets * 4);
    const char* d = m_tampon.constData() + m_pos;
    const qsizetype n = m_tampon.size() - m_pos;
    char meilleur = ';';
    int meilleurScore = 0;
    for (const char sep : kSeparateurs) {
        std::vector<int> comptes;
        qsizetype i = 0;
        while (i < n && int(comptes.size()) < kEnregistrements) {
            // One record: to the first line end outside quotes.
            const qsizetype debut = i;
            int champs = 1;
            bool dedans = false, blanc = true;
            for (; i < n; ++i) {
                const char c = d[i];
                if (c == '"')
                    dedans = !dedans;
                else if (!dedans && FinDeLigne(c))
                    break;
                else if (!dedans && c == sep)
                    ++champs;
                blanc = blanc && c == ' ';
            }
            const bool note = i - debut >= qsizetype(std::strlen(kNote)) && std::memcmp(d + debut, kNote, std::strlen(kNote)) == 0;
            if (!blanc && !note)
                comptes.push_back(champs);
            while (i < n && FinDeLigne(d[i]))
                ++i;
        }
        std::map<int, int> frequences;
        for (int c : comptes)
            ++frequences[c];
        int score = 0;
        for (const auto& [champs, fois] : frequences)
            if (champs >= 2)
                score = std::max(score, fois);
        if (score > meilleurScore) {
            meilleur = sep;
            meilleurScore = score;
        }
    }
    return meilleur;
}

LecteurCsv::~LecteurCsv() = default;

void LecteurCsv::lit(QIODevice& source, std::optional<PageDeCode> page)
{
    m_source = &source;
    if (!m_source->isOpen())
        m_source->open(QIODevice::ReadOnly);
    m_pageDonnee = page.has_value();
    // A first pass weighs the file's lines in either encoding.
    m_source->seek(0);
    QByteArray morceau = m_source->read(kMorceau);
    const bool marque = morceau.startsWith("\xFF\xFE") || morceau.startsWith("\xFE\xFF");
    if (!marque && !page)
        page = SansMarqueUtf16(morceau);
    m_page = page.value_or(PageDeCode::Occidentale);
    const bool le = morceau.startsWith("\xFF\xFE") || (!marque && m_page == PageDeCode::Utf16LE);
    const bool be = morceau.startsWith("\xFE\xFF") || (!marque && m_page == PageDeCode::Utf16BE);
    if (le || be) {
        // Its text, checked whole first, is read as UTF-8.
        const auto codage = le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        const int debut = marque ? 2 : 0;
        m_page = le ? PageDeCode::Utf16LE : PageDeCode::Utf16BE;
        m_source->seek(debut);
        m_utf16Fautive = LigneUtf16Fautive(*m_source, codage);
        m_source->seek(debut);
        m_utf16Lu = std::make_unique<DepuisUtf16>(*m_source, codage);
        m_source = m_utf16Lu.get();
        m_utf16 = m_utf8 = true;
        m_bom = marque;
        return;
    }
    m_bom = morceau.startsWith("\xEF\xBB\xBF");
    CompteLignes lignes;
    while (!m_bom && !morceau.isEmpty()) {
        lignes.lit(morceau.constData(), morceau.size());
        morceau = m_source->read(kMorceau);
    }
    lignes.finLigne();
    m_autres = m_bom ? -1 : lignes.autres;  // with a mark, lines are not weighed
    m_utf8 = m_bom || lignes.autres == 0 || lignes.utf8 >= lignes.autres;
    m_multiOctet = MultiOctet(m_page);
    m_source->seek(m_bom ? 3 : 0);
}

// The bytes of the character at d[i]: one in UTF-8 and single-byte pages
// (whose separators and quotes are never part of another character).
qsizetype LecteurCsv::pas(const char* d, qsizetype i, qsizetype fin, bool utf8) const
{
    return m_multiOctet && !utf8 ? LargeurCaractere(m_page, d, i, fin) : 1;
}

QString LecteurCsv::champ(const char* d, qsizetype n, bool utf8) const
{
    if (utf8)
        return QString::fromUtf8(d, n);
    return DecodePage(m_page, d, n);
}

QString LecteurCsv::texte(const QByteArray& octets) const
{
    qsizetype n = octets.size();
    while (n > 0 && FinDeLigne(octets[n - 1]))
        --n;
    ValideUtf8 v;
    v.lit(octets.constData(), n);
    return champ(octets.constData(), n, v.valide());
}

QByteArray LecteurCsv::octets(const QString& t) const
{
    if (m_utf8)
        return t.toUtf8();
    return EncodePage(m_page, t);
}

// At least `besoin` bytes from the position, unless the file ends first.
bool LecteurCsv::remplit(qsizetype besoin)
{
    if (m_tampon.size() - m_pos >= besoin || m_fini)
        return m_tampon.size() - m_pos >= besoin;
    m_tampon.remove(0, m_pos);
    m_pos = 0;
    while (!m_fini && m_tampon.size() < besoin) {
        const QByteArray morceau = m_source->read(std::max(kMorceau, besoin - m_tampon.size()));
        if (morceau.isEmpty())
            m_fini = true;
        m_tampon += morceau;
    }
    return m_tampon.size() >= besoin;
}

// The end of the line from i (its first line-end byte, or the buffer's end)
// and where the next line starts.
qsizetype LecteurCsv::finLigne(qsizetype i, qsizetype& apres) const
{
    const char* d = m_tampon.constData();
    const qsizetype n = m_tampon.size();
    while (i < n && !FinDeLigne(d[i]))
        ++i;
    apres = i;
    if (i < n)
        apres = d[i] == '\r' && i + 1 < n && d[i + 1] == '\n' ? i + 2 : i + 1;
    return i;
}

// Leaves the line in hand, however long, without keeping it.
void LecteurCsv::passeLigne(qsizetype& i)
{
    while (true) {
        qsizetype apres = 0;
        const qsizetype fin = finLigne(i, apres);
        if (fin < m_tampon.size()) {
            if (m_tampon[fin] == '\r' && fin + 1 == m_tampon.size() && !m_fini) {
                // A carriage return at the buffer's end: a line feed may follow.
                m_pos = fin;
                remplit(2);
                i = m_pos;
                continue;
            }
            i = apres;
            return;
        }
        m_tampon.clear();
        m_pos = i = 0;
        if (!remplit(1))
            return;
    }
}

void LecteurCsv::decoupe(qsizetype debut, qsizetype fin, EnregistrementCsv& e)
{
    // The fields of a record of one or more lines, [debut, fin) without its last line end.
    const char* d = m_tampon.constData();
    ValideUtf8 v;
    v.lit(d + debut, fin - debut);
    m_ligneUtf8 = v.valide();
    e.autreCodage = v.horsAscii() && m_ligneUtf8 != m_utf8;
    if (!m_ligneUtf8) {
        const QString t = champ(d + debut, fin - debut, false);
        e.illisible = m_pageDonnee ? MotIndefini(t) : MotInvraisemblable(t, true);
    }
    QByteArray cite;
    qsizetype i = debut;
    e.champs.reserve(m_champsPrecedents);
    while (true) {
        const bool garde = e.nbChamps < kMaxChamps;
        ++e.nbChamps;
        if (i < fin && d[i] == '"') {
            cite.clear();
            ++i;
            while (i < fin) {
                const char c = d[i];
                if (c == '"') {
                    if (i + 1 < fin && d[i + 1] == '"') {
                        cite += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (FinDeLigne(c)) {
                    cite += ' ';
                    i += c == '\r' && i + 1 < fin && d[i + 1] == '\n' ? 2 : 1;
                    continue;
                }
                const qsizetype k = pas(d, i, fin, m_ligneUtf8);
                cite.append(d + i, k);
                i += k;
            }
            const qsizetype suite = i;
            while (i < fin && d[i] != m_sep)
                i += pas(d, i, fin, m_ligneUtf8);
            cite.append(d + suite, i - suite);
            if (garde)
                e.champs << champ(cite.constData(), cite.size(), m_ligneUtf8);
        } else {
            const qsizetype d0 = i;
            while (i < fin && d[i] != m_sep)
                i += pas(d, i, fin, m_ligneUtf8);
            if (garde)
                e.champs << champ(d + d0, i - d0, m_ligneUtf8);
        }
        if (i >= fin)
            break;
        ++i;  // the separator
    }
    m_champsPrecedents = e.champs.size();
}

// One of the lines after the first of the record [debut, fin) holds alone
// as many separators as a line of the list (of `champs` fields when the
// list's count is not known).
bool LecteurCsv::ligneEntiereApres(qsizetype debut, qsizetype fin, int champs) const
{
    const int separateurs = (m_colonnes > 0 ? m_colonnes : champs) - 1;
    if (separateurs < 1)
        return false;
    const char* d = m_tampon.constData();
    qsizetype i = debut;
    while (i < fin && !FinDeLigne(d[i]))
        ++i;
    while (i < fin) {
        i += d[i] == '\r' && i + 1 < fin && d[i + 1] == '\n' ? 2 : 1;
        int n = 0;
        for (; i < fin && !FinDeLigne(d[i]); i += pas(d, i, fin, m_utf8))
            n += d[i] == m_sep;
        if (n >= separateurs)
            return true;
    }
    return false;
}

bool LecteurCsv::suivant(EnregistrementCsv& e)
{
    if (m_sep == 0)
        m_sep = devine();
    while (true) {
        remplit(kMaxOctets + 2);
        if (m_pos >= m_tampon.size())
            return false;
        const char* d = m_tampon.constData();
        const qsizetype n = m_tampon.size();
        ++m_ligne;
        e = {};
        e.ligne = m_ligne;

        qsizetype apres = 0;
        const qsizetype fin = finLigne(m_pos, apres);
        const bool entiere = fin < n || m_fini;  // the line's end is in the buffer
        if (m_fin.isEmpty() && fin < n)
            m_fin = m_tampon.mid(fin, apres - fin);
        if (entiere && std::all_of(d + m_pos, d + fin, [](char c) { return c == ' '; })) {
            m_pos = apres;
            continue;
        }
        if (fin - m_pos >= qsizetype(std::strlen(kNote)) &&
            std::memcmp(d + m_pos, kNote, std::strlen(kNote)) == 0) {
            passeLigne(m_pos);
            continue;
        }

        // The record's end: the first line end outside quotes, within the bound.
        const qsizetype limite = std::min(n, m_pos + kMaxOctets);
        qsizetype i = m_pos;
        int lignes = 0;
        bool ouvert = false, debutChamp = true;
        while (i < limite) {
            const char c = d[i];
            if (ouvert) {
                if (c == '"' && i + 1 < n && d[i + 1] == '"') {
                    i += 2;
                    continue;
                }
                if (c == '"')
                    ouvert = false;
                else if (FinDeLigne(c)) {
                    ++lignes;
                    if (c == '\r' && i + 1 < n && d[i + 1] == '\n')
                        ++i;
                }
                ++i;
                continue;
            }
            if (FinDeLigne(c))
                break;
            if (c == '"' && debutChamp)
                ouvert = true;
            debutChamp = c == m_sep;
            i += pas(d, i, limite, m_utf8);
        }
        if (ouvert || (i >= limite && (limite < n || !m_fini))) {
            // Cut by the bound, or a quote the file's end leaves open: refused,
            // reading goes on after the record's first line.
            e.defaut = ouvert ? EnregistrementCsv::GuillemetOuvert : EnregistrementCsv::TropLong;
            e.brut = m_tampon.mid(m_pos, std::min(apres, m_pos + kMaxOctets) - m_pos);
            passeLigne(m_pos);
            return true;
        }
        qsizetype suite = 0;
        finLigne(i, suite);
        decoupe(m_pos, i, e);
        if (lignes > 0 && ligneEntiereApres(m_pos, i, e.nbChamps)) {
            // Lines of the list that a stray quote would join: this one alone, refused.
            const int debut = e.ligne;
            e = {};
            e.ligne = debut;
            e.defaut = EnregistrementCsv::GuillemetAutreLigne;
            e.fermeture = debut + lignes;
            qsizetype apresPremiere = 0;
            finLigne(m_pos, apresPremiere);
            e.brut = m_tampon.mid(m_pos, apresPremiere - m_pos);
            m_pos = apresPremiere;
            return true;
        }
        const qsizetype debut = m_pos;
        m_ligne += lignes;
        m_pos = suite;
        if (e.nbChamps <= kMaxChamps && std::all_of(e.champs.cbegin(), e.champs.cend(), ChampVide)) {
            // A row of empty fields, as a blank line.
            ++m_vides;
            continue;
        }
        e.brut = m_tampon.mid(debut, suite - debut);
        e.lignesJointes = lignes;
        return true;
    }
}

QStringList LignesApercu(QIODevice& source, char separateur, PageDeCode page, int n)
{
    LecteurCsv lecteur(source, separateur, page);
    QStringList horsAscii, autres;
    EnregistrementCsv e;
    while (int(horsAscii.size()) < n && lecteur.suivant(e)) {
        const bool ascii =
            std::all_of(e.brut.cbegin(), e.brut.cend(), [](char c) { return uchar(c) < 0x80; });
        const QString t = lecteur.texte(e.brut).simplified();
        if (!ascii)
            horsAscii << t;
        else if (autres.size() < n)
            autres << t;
    }
    return (horsAscii + autres).mid(0, n);
}
