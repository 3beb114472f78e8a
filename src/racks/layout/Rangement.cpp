/*
 * Converts a rack layout between its bytes and a header with rows of cells, and answers questions
 * about those rows. The main Lire_Rangement checks the header, fills a grid of present cells and
 * lays the stored rows over it; the overloads taking a path or the globals lead to it. Writing
 * goes the other way: Rangement_Octets builds the bytes, Ecrire_Rangement puts them on disk and
 * Ecrire_RangementDit reports a failure to the user. Finaliser_Rangement must run before a wizard
 * layout is stored, as the position lookups rely on the labels and column numbers it sets.
 */
#include "racks/layout/Rangement.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>
#include <QtCore/QtEndian>

#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/access/RDt.h"
#include "db/access/Rng.h"
#include "platform/vb/SafeFile.h"
#include "platform/vb/Vb.h"

namespace {

// Offset of the first row, without and with the marker. A row is a 14-byte head (label 2, offset
// 2, dimensions 2, count 4, bound 4) and 8 bytes a cell, so 32 rows of 50 cells end at 64 + 32 x
// (14 + 400) = 13,312.
constexpr int kDebutLignesAncien = 48;
constexpr int kDebutLignes = 64;
constexpr int kTeteLigne = 14;
constexpr int kTailleCase = 8;

// Little-endian cursor over bytes it does not own: the array must outlive it. The integer reads
// check no bounds, so reste() has to be asked first for the bytes about to be taken.
class Lecteur {
public:
    explicit Lecteur(const QByteArray& o, int pos) : m_o(o), m_pos(pos) {}
    bool reste(qsizetype n) const { return m_pos >= 0 && m_pos + n <= m_o.size(); }
    int16_t i16()
    {
        const int16_t v = qFromLittleEndian<int16_t>(m_o.constData() + m_pos);
        m_pos += 2;
        return v;
    }
    int32_t i32()
    {
        const int32_t v = qFromLittleEndian<int32_t>(m_o.constData() + m_pos);
        m_pos += 4;
        return v;
    }
    QByteArray octets(int n)
    {
        const QByteArray v = m_o.mid(m_pos, n);
        m_pos += n;
        return v;
    }

private:
    const QByteArray& m_o;
    qsizetype m_pos;
};

void ajoute16(QByteArray& o, int16_t v)
{
    char b[2];
    qToLittleEndian<int16_t>(v, b);
    o.append(b, 2);
}

void ajoute32(QByteArray& o, int32_t v)
{
    char b[4];
    qToLittleEndian<int32_t>(v, b);
    o.append(b, 4);
}

Rec_RngCase casePresente(int index)
{
    return Rec_RngCase{-1, int16_t(index), kCaseVerte};
}

// Reads nbLig rows; false when the bytes end before them or a row is damaged.
bool lireLignes(Lecteur& l, int nbLig, int nbCol, std::vector<Rec_RngLigne>& lignes)
{
    // The caller passes lignes already sized to nbLig rows of nbCol cells. A row that stores fewer
    // cells leaves the remaining ones as they were, that is, present.
    QStringDecoder cp1252("windows-1252");
    for (int r = 0; r < nbLig; ++r) {
        if (!l.reste(kTeteLigne))
            return false;
        Rec_RngLigne& lg = lignes[size_t(r)];
        lg.Lib = QString(cp1252.decode(l.octets(2)));
        lg.Decal = l.i16();
        l.i16();  // dimensions
        int32_t nb = l.i32();
        int32_t borne = l.i32();
        // Count and lower bound may come in either order; the bound is 0.
        if (nb == 0 && borne != 0)
            std::swap(nb, borne);
        // The count is bounded before it is multiplied, and the whole row is checked at once, so
        // the cell loop needs no further test.
        if (nb < 0 || nb > kMaxColonnes || !l.reste(qsizetype(nb) * kTailleCase))
            return false;
        for (int c = 0; c < nb; ++c) {
            Rec_RngCase k;
            k.Marque = l.i16();
            k.NumCol = l.i16();
            k.Couleur = l.i32();
            // Cells beyond the header's column count are still read, to bring the cursor to the
            // next row, but dropped.
            if (c < nbCol)
                lg.Cases[size_t(c)] = k;
        }
    }
    return true;
}

}  // namespace

QString CheminRngmnt()
{
    // One per running program: two copies never stage over each other.
    static const QString nom = QFileInfo(kFicRngmnt).completeBaseName() + u'-' +
                               QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".tmp");
    return TempPath() + nom;
}

QString CheminAssistant()
{
    // One per program folder, as one program runs per folder; a rack window
    // never stages over it.
    const QByteArray cle =
        QCryptographicHash::hash(gRepAppli.toUtf8(), QCryptographicHash::Md5).toHex().left(12);
    return TempPath() + QStringLiteral("rngassist-") + QString::fromLatin1(cle) + QStringLiteral(".tmp");
}

QString LibLigne(int k, int16_t numLig, bool minuscules)
{
    // Padded to two characters because Rangement_Octets refuses a label that does not encode to
    // exactly two bytes: 1 gives "1 ", 12 stays "12".
    const QString t = numLig == 1 ? QString::number(k) : LettresLigne(k, minuscules);
    return t.size() < 2 ? t + u' ' : t;
}

void Etiqueter_Lignes(const Rec_RngEntete& e, std::vector<Rec_RngLigne>& lignes)
{
    for (size_t r = 0; r < lignes.size(); ++r)
        lignes[r].Lib = LibLigne(int(r) + 1, e.NumLig, e.Minuscules != 0);
}

std::vector<Rec_RngLigne> Lignes_Pleines(int nbLig, int nbCol)
{
    std::vector<Rec_RngLigne> lignes(size_t(std::max(nbLig, 0)));
    for (Rec_RngLigne& lg : lignes)
        for (int c = 0; c < nbCol; ++c)
            lg.Cases.push_back(casePresente(c));
    return lignes;
}

// Everything is read into lu and lues and handed over only at the end, so a refused layout leaves
// the caller's header and rows as they were.
EtatRangement Lire_Rangement(LecteurRangement lecteur, const QByteArray& octets, Rec_RngEntete& e,
                             std::vector<Rec_RngLigne>& lignes)
{
    QByteArray o = octets;
    // Step 3 takes the marker as present without looking.
    if (lecteur == LecteurRangement::Assistant3 && o.size() >= 4 && !o.startsWith(kMarqueRngmnt))
        o.replace(0, 4, kMarqueRngmnt);
    // Tested after the replacement above, so step 3 looks for its rows at offset 64 whatever the
    // first four bytes were.
    const bool marque = o.startsWith(kMarqueRngmnt);
    Rec_RngEntete lu;
    RngEntete_Efface(lu);
    if (!RngEntete_Lire(o, lu))
        return EtatRangement::Inutilisable;
    if (!marque && lecteur == LecteurRangement::Assistant2) {
        // Step 2 keeps what an older header holds there.
        QStringDecoder cp1252("windows-1252");
        lu.Decalee = qFromLittleEndian<int16_t>(o.constData() + 48);
        lu.TeteBeche = QString(cp1252.decode(o.mid(50, 1)));
        lu.Reserve = QString(cp1252.decode(o.mid(51, 1)));
    }
    // This reader leaves before the range and stage checks: the row and column counts it receives
    // may be out of bounds, and lignes is not touched.
    if (lecteur == LecteurRangement::Entete) {
        e = lu;
        return EtatRangement::Ok;
    }
    // Checked before the grid is allocated, and before the stage: an unfinished layout with bad
    // counts is Inutilisable, not Inacheve.
    if (lu.NbLig < 1 || lu.NbLig > kMaxLignes || lu.NbCol < 1 || lu.NbCol > kMaxColonnes)
        return EtatRangement::Inutilisable;
    const bool exigeLignes = lecteur != LecteurRangement::Assistant2;
    if (exigeLignes && lu.Etat < 2)
        return EtatRangement::Inacheve;

    std::vector<Rec_RngLigne> lues = Lignes_Pleines(lu.NbLig, lu.NbCol);
    const int debut = marque ? kDebutLignes : kDebutLignesAncien;
    // With the marker, a header alone ends at byte 60, four bytes before the rows. Anything longer
    // must hold every row: 61 bytes count as having rows, and lireLignes then refuses them.
    const bool aDesLignes = marque ? o.size() > kDebutLignes - 4 : o.size() > kTailleRngEntete;
    if (aDesLignes) {
        Lecteur l(o, debut);
        if (!lireLignes(l, lu.NbLig, lu.NbCol, lues))
            return EtatRangement::Inutilisable;
    } else if (exigeLignes) {
        return EtatRangement::Inutilisable;
    }
    // Rows past "Z" as older versions labelled them take their present labels.
    for (Rec_RngLigne& lg : lues)
        lg.Lib = LigneActuelle(lg.Lib.str());
    // Step 2 discards the labels read, the blank ones of empty rows included, and names each row
    // by its rank again.
    if (lecteur == LecteurRangement::Assistant2)
        Etiqueter_Lignes(lu, lues);
    if (lecteur == LecteurRangement::Fenetre && marque) {
        // Older layouts numbered the columns from 1.
        for (Rec_RngLigne& lg : lues)
            if (!lg.Cases.empty() && lg.Cases[0].NumCol == 1)
                for (Rec_RngCase& k : lg.Cases)
                    k.NumCol = int16_t(k.NumCol - 1);
    }
    e = lu;
    lignes = std::move(lues);
    return EtatRangement::Ok;
}

EtatRangement Lire_Rangement(LecteurRangement lecteur, const QString& chemin, Rec_RngEntete& e,
                             std::vector<Rec_RngLigne>& lignes)
{
    QFile f(chemin);
    if (chemin.isEmpty() || !f.open(QIODevice::ReadOnly))
        return EtatRangement::Inutilisable;
    // The largest layout is 13,312 bytes; older files may trail a little more.
    return Lire_Rangement(lecteur, f.read(1 << 20), e, lignes);
}

EtatRangement Lire_Rangement(LecteurRangement lecteur)
{
    return Lire_Rangement(lecteur, gFicRngmnt, gRngEntete, gRngLignes);
}

QByteArray Rangement_Octets(Rec_RngEntete& e, const std::vector<Rec_RngLigne>& lignes, bool complet)
{
    // The caller's header is changed here: its counts follow the rows, the column count being that
    // of the first row.
    if (complet) {
        e.NbLig = int16_t(lignes.size());
        e.NbCol = lignes.empty() ? 0 : int16_t(lignes[0].Cases.size());
    }
    QByteArray tete;
    // An empty array is the failure signal; a successful result holds at least the marker.
    if (!RngEntete_Octets(e, tete))
        return {};
    QByteArray o = kMarqueRngmnt;
    ajoute32(o, kTailleRngEntete);
    o += tete;
    if (!complet)
        return o;
    // lireLignes starts after these four bytes and does not use their value.
    ajoute32(o, int16_t(e.NbLig * 8));
    for (const Rec_RngLigne& lg : lignes) {
        QStringEncoder cp1252("windows-1252");
        QByteArray lib = cp1252.encode(lg.Lib.str());
        if (cp1252.hasError() || lib.size() != 2)
            return {};
        o += lib;
        ajoute16(o, lg.Decal);
        ajoute16(o, 1);
        ajoute32(o, int32_t(lg.Cases.size()));
        ajoute32(o, 0);
        for (const Rec_RngCase& k : lg.Cases) {
            ajoute16(o, k.Marque);
            ajoute16(o, k.NumCol);
            ajoute32(o, k.Couleur);
        }
    }
    return o;
}

bool Ecrire_Rangement(const QString& chemin, Rec_RngEntete& e, const std::vector<Rec_RngLigne>& lignes,
                      bool complet, int16_t etat)
{
    // The header is changed on a copy and given back only after the file is written, so a refused
    // name or a raised error leaves e as it was. A header alone gets stage 1, which makes the
    // readers that need rows answer Inacheve.
    Rec_RngEntete copie = e;
    copie.Etat = complet ? etat : int16_t(1);
    const QByteArray o = Rangement_Octets(copie, lignes, complet);
    if (o.isEmpty())
        return false;
    vb::WriteWholeFile(chemin, o);
    e = copie;
    return true;
}

bool Ecrire_Rangement(bool complet, int16_t etat)
{
    return Ecrire_Rangement(gFicRngmnt, gRngEntete, gRngLignes, complet, etat);
}

EcritureRangement Ecrire_RangementDit(const QString& chemin, Rec_RngEntete& e,
                                      const std::vector<Rec_RngLigne>& lignes, bool complet, int16_t etat)
{
    try {
        // NomRefuse comes back without a message, so telling the user is left to the caller; only
        // vb::Error is caught and reported here.
        return Ecrire_Rangement(chemin, e, lignes, complet, etat) ? EcritureRangement::Faite
                                                                  : EcritureRangement::NomRefuse;
    } catch (const vb::Error& err) {
        AffEchecEcriture(chemin, err.number);
        return EcritureRangement::EchecDit;
    }
}

EcritureRangement Ecrire_RangementDit(bool complet, int16_t etat)
{
    return Ecrire_RangementDit(gFicRngmnt, gRngEntete, gRngLignes, complet, etat);
}

bool CaseAssistantPresente(int32_t couleur)
{
    // Narrower than CasePresente, which takes every non-zero colour as present.
    return couleur == kCaseRouge || couleur == kCaseVerte || couleur == kCaseCyan;
}

void Decaler_Lignes(const Rec_RngEntete& e, std::vector<Rec_RngLigne>& lignes)
{
    if (lignes.empty())
        return;
    // Starting from 0 the rows get 0, 150, 0; starting from 150 they get 150, 0, 150. A rack that
    // is not staggered has all its offsets reset to 0.
    int16_t decal = e.Quinconce == 1 ? lignes[0].Decal : int16_t(0);
    for (Rec_RngLigne& lg : lignes) {
        lg.Decal = decal;
        if (e.Quinconce == 1)
            decal = decal == 0 ? 150 : 0;
    }
}

// Colours and labels come first because the column pass reads both. That pass goes by the first
// row's cell count, so every row must have at least as many cells.
int Finaliser_Rangement(const Rec_RngEntete& e, std::vector<Rec_RngLigne>& lignes)
{
    int places = 0;
    int k = 0;
    for (Rec_RngLigne& lg : lignes) {
        bool vide = true;
        for (Rec_RngCase& c : lg.Cases) {
            if (CaseAssistantPresente(c.Couleur)) {
                c.Couleur = kCaseVerte;
                vide = false;
                ++places;
            } else {
                c.Couleur = 0;
            }
        }
        // Only rows with a present cell advance k: full, empty, full gives "A ", "  ", "B ".
        lg.Lib = vide ? QStringLiteral("  ") : LibLigne(++k, e.NumLig, e.Minuscules != 0);
    }
    if (!lignes.empty()) {
        for (size_t c = 0; c < lignes[0].Cases.size(); ++c) {
            bool absente = true;
            for (size_t r = 0; r < lignes.size(); ++r) {
                lignes[r].Cases[c].NumCol = int16_t(c);
                if (lignes[r].Lib.str() != QLatin1String("  ") && lignes[r].Cases[c].Couleur != 0)
                    absente = false;
            }
            // Only row 0 carries the absent mark; the loop above has just given it the plain
            // index, so this must come after it.
            if (absente)
                lignes[0].Cases[c].NumCol = kColonneAbsente;
        }
    }
    Decaler_Lignes(e, lignes);
    return places;
}

QString PositionCase(const Rec_RngLigne& ligne, int indexCase)
{
    // Built from the index, not from NumCol: index 6 in row "B " gives "B, 7".
    return ligne.Lib.trimmed() + QStringLiteral(", ") + QString::number(indexCase + 1);
}

bool TrouvePosition(const std::vector<Rec_RngLigne>& lignes, const QString& position, int& ligne,
                    int& indexCase)
{
    const int virgule = position.indexOf(u',');
    if (virgule < 0)
        return false;
    const QString lib = LigneActuelle(vb::Trim(position.left(virgule)));
    for (size_t r = 0; r < lignes.size(); ++r) {
        if (lignes[r].Lib.trimmed() != lib)
            continue;
        // The first row with the label decides: when it lacks the column, later rows are not
        // tried. Both results are set only on success.
        if (!CaseDeLigne(lignes[r], position.mid(virgule + 1), indexCase))
            return false;
        ligne = int(r);
        return true;
    }
    return false;
}

bool CaseDeLigne(const Rec_RngLigne& ligne, const QString& col, int& indexCase)
{
    bool ok = false;
    const int numero = vb::Trim(col).toInt(&ok);
    if (!ok)
        return false;
    // Searched by stored number, not by index: "7" looks for NumCol 6, so a column marked absent
    // in row 0 is not found there under its usual number.
    for (size_t c = 0; c < ligne.Cases.size(); ++c)
        if (ligne.Cases[c].NumCol == numero - 1) {
            indexCase = int(c);
            return true;
        }
    return false;
}

bool ContientPosition(const std::vector<Rec_RngLigne>& lignes, const QStringList& positions, int ligne,
                      int indexCase)
{
    for (const QString& p : positions) {
        int r = 0, c = 0;
        // Compared as cells rather than as text, so a position with an older row label still
        // matches; texts that name no cell are skipped.
        if (TrouvePosition(lignes, p, r, c) && r == ligne && c == indexCase)
            return true;
    }
    return false;
}

bool CasePresente(const std::vector<Rec_RngLigne>& lignes, const QString& lig, const QString& col)
{
    int r = 0, c = 0;
    // A row without present cells has a blank label, which a position with no label could match,
    // hence the test on the label as well as on the colour.
    return TrouvePosition(lignes, lig + QStringLiteral(", ") + col, r, c) &&
           !lignes[size_t(r)].Lib.trimmed().isEmpty() && lignes[size_t(r)].Cases[size_t(c)].Couleur != 0;
}

bool Rangement_Stocke(int32_t rngId, std::vector<Rec_RngLigne>& lignes)
{
    QString nom;
    QByteArray tab;
    Rec_RngEntete e;
    // Read as a picker reads it, so a layout below stage 2 counts as unreadable; lignes then keeps
    // its former content.
    return Rng_LitTab(rngId, nom, tab) &&
           Lire_Rangement(LecteurRangement::Fenetre, tab, e, lignes) == EtatRangement::Ok;
}

bool CasePresenteStockee(int32_t rngId, const QString& lig, const QString& col)
{
    std::vector<Rec_RngLigne> lignes;
    // The layout is loaded again at each call; for several cells of one rack, call
    // Rangement_Stocke once and then CasePresente on its rows.
    return Rangement_Stocke(rngId, lignes) && CasePresente(lignes, lig, col);
}

bool MemeGrille(const std::vector<Rec_RngLigne>& a, const std::vector<Rec_RngLigne>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t r = 0; r < a.size(); ++r) {
        if (a[r].Lib.trimmed() != b[r].Lib.trimmed() || a[r].Cases.size() != b[r].Cases.size())
            return false;
        for (size_t c = 0; c < a[r].Cases.size(); ++c) {
            const Rec_RngCase& x = a[r].Cases[c];
            const Rec_RngCase& y = b[r].Cases[c];
            // Colours count only as zero or not, so a red and a green cell are equal. Column
            // numbers must match too, row 0's absent marks included; row offsets are not compared.
            if (x.NumCol != y.NumCol || (x.Couleur != 0) != (y.Couleur != 0))
                return false;
        }
    }
    return true;
}
