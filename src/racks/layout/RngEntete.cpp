/*
 * Converts a rack layout's header between its 52-byte file form and Rec_RngEntete, and holds the
 * layout globals that the rack windows share. RngEntete_LireFichier hands the first bytes of a
 * file to RngEntete_Lire, and RngEntete_Octets builds the record back from the fields, so both
 * sides must keep the same field order and widths. The marker and length are dealt with in reading
 * only; RngEntete_Octets returns the bare record.
 */
#include "racks/layout/RngEntete.h"

#include "racks/wizard/Assistant.h"

#include <QtCore/QFile>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>
#include <QtCore/QtEndian>

Rec_RngEntete gRngEntete;
std::vector<Rec_RngLigne> gRngLignes;
bool gRngReprise = false;
bool gRngSaisie = false;

std::function<void()> gOuvreFvaduW = [] { Assistant_Lance(1); };
std::function<void()> gOuvreFvaduX = [] { Assistant_Lance(2); };
std::function<void()> gOuvreFvaduY = [] { Assistant_Lance(3); };

namespace {

// Offsets in the header record.
constexpr int kLargeurNom = 32;
constexpr int kDebutNombres = 32;
constexpr int kTeteBeche = 50;
constexpr int kReserve = 51;
// Marker and 32-bit length before the header.
constexpr int kPrefixe = 8;

int16_t entier(const char* p)
{
    return qFromLittleEndian<int16_t>(p);
}

}  // namespace

void RngEntete_Efface(Rec_RngEntete& e)
{
    e.Nom.efface();
    e.Etat = e.Minuscules = e.Quinconce = e.Format = e.NumLig = e.NumCol = e.NbLig = e.NbCol = e.Decalee = 0;
    e.TeteBeche = "0";
    e.Reserve = "0";
}

bool RngEntete_Lire(const QByteArray& octets, Rec_RngEntete& e)
{
    // The marker shifts the record by 8 bytes, so 60 bytes are needed with it and 52 without.
    const bool marque = octets.startsWith(kMarqueRngmnt);
    const int debut = marque ? kPrefixe : 0;
    if (octets.size() < debut + kTailleRngEntete)
        return false;
    const char* p = octets.constData() + debut;
    QStringDecoder cp1252("windows-1252");
    e.Nom = QString(cp1252.decode(QByteArrayView(p, kLargeurNom)));
    int16_t* nombres[] = {&e.Etat,   &e.Minuscules, &e.Quinconce, &e.Format, &e.NumLig,
                          &e.NumCol, &e.NbLig,      &e.NbCol,     &e.Decalee};
    // The array order is the file order: little-endian 16-bit values at offsets 32, 34 and so on
    // to 48, which ends just before TeteBeche at 50.
    for (int i = 0; i < 9; ++i)
        *nombres[i] = entier(p + kDebutNombres + 2 * i);
    e.TeteBeche = QString(cp1252.decode(QByteArrayView(p + kTeteBeche, 1)));
    e.Reserve = QString(cp1252.decode(QByteArrayView(p + kReserve, 1)));
    if (!marque) {
        // Older files: these three bytes may be the start of the first row.
        e.Decalee = 0;
        e.TeteBeche = "0";
        e.Reserve = "0";
    }
    return true;
}

bool RngEntete_LireFichier(const QString& chemin, Rec_RngEntete& e)
{
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return RngEntete_Lire(f.read(kPrefixe + kTailleRngEntete), e);
}

bool RngEntete_Octets(const Rec_RngEntete& e, QByteArray& octets)
{
    QStringEncoder cp1252("windows-1252");
    const QByteArray nom = cp1252.encode(e.Nom.str());
    const QByteArray tete = cp1252.encode(e.TeteBeche.str());
    const QByteArray reserve = cp1252.encode(e.Reserve.str());
    // One encoder serves all three texts, so its error state covers them together. The sizes keep
    // the record at 32 + 9 * 2 + 1 + 1 = 52 bytes. octets is assigned only after this test, so a
    // refusal leaves the caller's buffer as it was.
    if (cp1252.hasError() || nom.size() != kLargeurNom || tete.size() != 1 || reserve.size() != 1)
        return false;
    octets = nom;
    for (int16_t v : {e.Etat, e.Minuscules, e.Quinconce, e.Format, e.NumLig, e.NumCol, e.NbLig, e.NbCol,
                      e.Decalee}) {
        char b[2];
        qToLittleEndian<int16_t>(v, b);
        octets.append(b, 2);
    }
    octets.append(tete).append(reserve);
    return true;
}
