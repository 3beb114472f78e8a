/*
 * Rewrites an .xlsx archive in memory so that the numbers in its worksheets take their shortest
 * text. The zip's central directory is walked entry by entry: worksheet parts are inflated,
 * shortened and deflated again, while other parts keep their bytes. New local entries and a new
 * directory grow side by side, and their offsets and sizes are recomputed as they do. The caller's
 * array is replaced only at the very end, so a false return leaves it as it was.
 */
#include "reports/ClasseurNombres.h"

#include <QtCore/QtEndian>
#include <charconv>
#include <zlib.h>

namespace {

// Nothing is checked here or in the three helpers below: the caller makes sure that the bytes at p
// exist.
quint16 Lit16(const QByteArray& z, qsizetype p)
{
    return qFromLittleEndian<quint16>(z.constData() + p);
}

quint32 Lit32(const QByteArray& z, qsizetype p)
{
    return qFromLittleEndian<quint32>(z.constData() + p);
}

void Ecrit16(QByteArray& z, qsizetype p, quint16 v)
{
    qToLittleEndian(v, z.data() + p);
}

void Ecrit32(QByteArray& z, qsizetype p, quint32 v)
{
    qToLittleEndian(v, z.data() + p);
}

// A part as zip stores it deflated (no zlib header), inflated to its size.
bool Inflate(const QByteArray& comprime, quint32 taille, QByteArray& texte)
{
    texte.resize(qsizetype(taille));
    z_stream s{};
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
        return false;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(comprime.constData()));
    s.avail_in = uInt(comprime.size());
    s.next_out = reinterpret_cast<Bytef*>(texte.data());
    s.avail_out = uInt(texte.size());
    // One call is enough because the output buffer already has the announced size. Data that
    // inflates to more never reaches the stream's end, and data that gives less fails the
    // total_out test.
    const int rc = inflate(&s, Z_FINISH);
    const bool entier = rc == Z_STREAM_END && s.total_out == taille;
    inflateEnd(&s);
    return entier;
}

bool Deflate(const QByteArray& texte, QByteArray& comprime)
{
    z_stream s{};
    if (deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // deflateBound gives the worst case, so a single deflate call can finish; the array is cut to
    // the real length afterwards.
    comprime.resize(qsizetype(deflateBound(&s, uLong(texte.size()))));
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texte.constData()));
    s.avail_in = uInt(texte.size());
    s.next_out = reinterpret_cast<Bytef*>(comprime.data());
    s.avail_out = uInt(comprime.size());
    const bool entier = deflate(&s, Z_FINISH) == Z_STREAM_END;
    comprime.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return entier;
}

// Each value of a sheet's cells (<v>...</v>) that reads as a number, written
// as the shortest text that reads back the same; a shared text's index is
// written as it was.
QByteArray NombresCourts(const QByteArray& feuille)
{
    QByteArray r;
    r.reserve(feuille.size());
    qsizetype p = 0;
    for (;;) {
        const qsizetype a = feuille.indexOf("<v>", p);
        const qsizetype b = a < 0 ? -1 : feuille.indexOf("</v>", a + 3);
        if (b < 0)
            break;
        // Copies up to and including the opening tag. As p then stops at the closing tag, that one
        // goes out with the next copy: in <c><v>0.10000000000000001</v></c> the value becomes 0.1
        // and </v></c> follows from the final append.
        r.append(feuille.constData() + p, a + 3 - p);
        const char* debut = feuille.constData() + a + 3;
        const char* fin = feuille.constData() + b;
        double v = 0;
        char court[32];
        // The number must fill the whole element; text that is empty or only starts with digits is
        // copied unchanged.
        const std::from_chars_result lu = std::from_chars(debut, fin, v);
        const std::to_chars_result ecrit = lu.ec == std::errc() && lu.ptr == fin
                                               ? std::to_chars(court, court + sizeof court, v)
                                               : std::to_chars_result{nullptr, std::errc::invalid_argument};
        if (ecrit.ec == std::errc())
            r.append(court, ecrit.ptr - court);
        else
            r.append(debut, fin - debut);
        p = b;
    }
    r.append(feuille.constData() + p, feuille.size() - p);
    return r;
}

}  // namespace

bool NombresCourtsClasseur(QByteArray& zip)
{
    constexpr quint32 kSigneFin = 0x06054b50, kSigneCentral = 0x02014b50, kSigneLocal = 0x04034b50;
    // The library writes no comment: the directory's end is the last 22 bytes.
    const qsizetype fin = zip.size() - 22;
    if (fin < 0 || Lit32(zip, fin) != kSigneFin)
        return false;
    const int nb = Lit16(zip, fin + 10);
    const qsizetype central = Lit32(zip, fin + 16);
    QByteArray locaux, centraux;
    qsizetype p = central;
    for (int i = 0; i < nb; ++i) {
        if (p < 0 || p + 46 > fin || Lit32(zip, p) != kSigneCentral)
            return false;
        // An entry is 46 fixed bytes plus its name, extra field and comment: a 24-byte name alone
        // makes 70.
        const qsizetype taille = 46 + Lit16(zip, p + 28) + Lit16(zip, p + 30) + Lit16(zip, p + 32);
        if (p + taille > fin)
            return false;
        QByteArray entree = zip.mid(p, taille);
        const QByteArray nom = entree.mid(46, Lit16(entree, 28));
        const qsizetype local = Lit32(entree, 42);
        if (local + 30 > central || Lit32(zip, local) != kSigneLocal)
            return false;
        // The local header has its own name and extra lengths, which may differ from the
        // directory's.
        const qsizetype debut = local + 30 + Lit16(zip, local + 26) + Lit16(zip, local + 28);
        const qsizetype longueur = Lit32(entree, 20);
        if (debut + longueur > central)
            return false;
        QByteArray enTete = zip.mid(local, debut - local);
        QByteArray donnees = zip.mid(debut, longueur);
        if (nom.startsWith("xl/worksheets/sheet") && nom.endsWith(".xml")) {
            QByteArray xml;
            const quint16 methode = Lit16(entree, 10);
            if (methode == 0)
                xml = donnees;
            else if (methode != Z_DEFLATED || !Inflate(donnees, Lit32(entree, 24), xml))
                return false;
            xml = NombresCourts(xml);
            if (!Deflate(xml, donnees))
                return false;
            Ecrit16(entree, 10, Z_DEFLATED);
            // The checksum covers the uncompressed text, so it is taken from xml and not from
            // donnees.
            Ecrit32(entree, 16,
                    quint32(crc32(0, reinterpret_cast<const Bytef*>(xml.constData()), uInt(xml.size()))));
            Ecrit32(entree, 20, quint32(donnees.size()));
            Ecrit32(entree, 24, quint32(xml.size()));
        }
        // The local header takes the directory's figures: no descriptor follows the data.
        Ecrit16(entree, 8, quint16(Lit16(entree, 8) & ~8u));
        Ecrit16(enTete, 6, Lit16(entree, 8));
        Ecrit16(enTete, 8, Lit16(entree, 10));
        // Checksum, compressed size and full size: directory offsets 16, 20 and 24 go to 14, 18
        // and 22.
        for (const qsizetype k : {0, 4, 8})
            Ecrit32(enTete, 14 + k, Lit32(entree, 16 + k));
        // The entry's new offset is the length of what precedes it, so this must come before the
        // append.
        Ecrit32(entree, 42, quint32(locaux.size()));
        locaux += enTete + donnees;
        centraux += entree;
        p += taille;
    }
    // The entry count stays valid since no entry is dropped; only the directory's size and start
    // change.
    QByteArray finRepertoire = zip.mid(fin, 22);
    Ecrit32(finRepertoire, 12, quint32(centraux.size()));
    Ecrit32(finRepertoire, 16, quint32(locaux.size()));
    zip = locaux + centraux + finRepertoire;
    return true;
}
