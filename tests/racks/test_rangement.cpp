/*
 * Checks that a rack layout survives the trip to bytes or to a file and back, and that each reader
 * accepts, adapts or refuses what it is given. Layouts are built from a cleared header and full
 * rows, passed through Finaliser_Rangement, which fills in labels and column numbers, and then
 * handed to Rangement_Octets. The resulting bytes are cut, patched or renumbered to imitate older
 * files before Lire_Rangement gets them. Finishing comes before writing, because the labels and
 * numbers compared afterwards are set there.
 */
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <gtest/gtest.h>

#include "racks/layout/Rangement.h"

namespace {

// RngEntete_Efface comes first so that the fields not assigned here hold defined values. NumLig 2
// gives the rows letters for labels; the tests rely on it when they expect "A ", "B " or "C ".
Rec_RngEntete enteteDe(const char* nom, int16_t etat, int16_t nbLig, int16_t nbCol)
{
    Rec_RngEntete e;
    RngEntete_Efface(e);
    e.Nom = nom;
    e.Etat = etat;
    e.Format = 1;
    e.NumLig = 2;
    e.NumCol = 1;
    e.NbLig = nbLig;
    e.NbCol = nbCol;
    return e;
}

// A finished layout of nbLig × nbCol present cells.
std::vector<Rec_RngLigne> lignesFinies(const Rec_RngEntete& e, int nbLig, int nbCol)
{
    auto lignes = Lignes_Pleines(nbLig, nbCol);
    Finaliser_Rangement(e, lignes);
    return lignes;
}

// Compares labels, shifts, cell counts and the three cell fields, not the headers. The row and
// cell counts are checked before any indexing, so layouts of different sizes give false instead of
// a read past the end.
bool memes(const std::vector<Rec_RngLigne>& a, const std::vector<Rec_RngLigne>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t r = 0; r < a.size(); ++r) {
        if (!(a[r].Lib == b[r].Lib) || a[r].Decal != b[r].Decal || a[r].Cases.size() != b[r].Cases.size())
            return false;
        for (size_t c = 0; c < a[r].Cases.size(); ++c)
            if (a[r].Cases[c].Marque != b[r].Cases[c].Marque ||
                a[r].Cases[c].NumCol != b[r].Cases[c].NumCol ||
                a[r].Cases[c].Couleur != b[r].Cases[c].Couleur)
                return false;
    }
    return true;
}

}  // namespace

TEST(Rangement, WholeLayoutBytesAndReadBack)
{
    Rec_RngEntete e = enteteDe("Cave C\xc3\xa9sar", 3, 0, 0);
    e.Quinconce = 1;
    e.TeteBeche = "1";
    auto lignes = lignesFinies(e, 10, 12);
    // Emptied after finishing, so the round trip also has to bring back an absent cell among
    // present ones.
    lignes[4].Cases[7].Couleur = 0;
    const QByteArray o = Rangement_Octets(e, lignes, true);
    // 60 bytes of header, 4 more, then 10 rows of 14 + 12 × 8 = 110 bytes: 64 + 1100 = 1164.
    ASSERT_EQ(o.size(), 1164);
    EXPECT_EQ(o.left(8), QByteArray("\x23\x26\xE9\xE7\x34\x00\x00\x00", 8));
    // The header went in with 0 × 0; Rangement_Octets takes the sizes from the rows and writes
    // them back into e.
    EXPECT_EQ(e.NbLig, 10);
    EXPECT_EQ(e.NbCol, 12);
    EXPECT_EQ(qFromLittleEndian<int32_t>(o.constData() + 60), 80);

    Rec_RngEntete lu;
    std::vector<Rec_RngLigne> lues;
    ASSERT_EQ(Lire_Rangement(LecteurRangement::Fenetre, o, lu, lues), EtatRangement::Ok);
    EXPECT_EQ(lu.Nom.trimmed(), QStringLiteral("Cave C\u00e9sar"));
    EXPECT_EQ(lu.TeteBeche.str(), QStringLiteral("1"));
    EXPECT_TRUE(memes(lues, lignes));
    // memes only shows that both sides agree; the literal pins the shift itself.
    EXPECT_EQ(lues[1].Decal, 150);
    // Trailing bytes are not part of the layout.
    ASSERT_EQ(Lire_Rangement(LecteurRangement::Fenetre, o + QByteArray(40, '\x11'), lu, lues),
              EtatRangement::Ok);
    // lues was already full from the first read, so equality also shows that a read replaces the
    // rows and does not add to them.
    EXPECT_TRUE(memes(lues, lignes));

    // Header alone: 60 bytes, stage 1.
    Rec_RngEntete h = enteteDe("Cave", 2, 4, 5);
    EXPECT_EQ(Rangement_Octets(h, {}, false).size(), 60);

    // A name the code page cannot hold is refused, never stored altered.
    Rec_RngEntete mauvais = enteteDe("Cave \xe2\x82\xac\xe4\xb8\xad", 3, 0, 0);
    // An empty array is how Rangement_Octets reports the refusal. Ecrire_Rangement turns the same
    // refusal into false and must not leave a file behind; the valid write to the same path
    // follows only after that check.
    EXPECT_TRUE(Rangement_Octets(mauvais, lignes, true).isEmpty());
    QTemporaryDir dir;
    EXPECT_FALSE(Ecrire_Rangement(dir.filePath("r.tmp"), mauvais, lignes, true, 3));
    EXPECT_FALSE(QFile::exists(dir.filePath("r.tmp")));
    ASSERT_TRUE(Ecrire_Rangement(dir.filePath("r.tmp"), e, lignes, true, 3));
    ASSERT_EQ(Lire_Rangement(LecteurRangement::Fenetre, dir.filePath("r.tmp"), lu, lues), EtatRangement::Ok);
    EXPECT_TRUE(memes(lues, lignes));
}

TEST(Rangement, ReadersAndTheirVariants)
{
    Rec_RngEntete e1 = enteteDe("Cave", 1, 3, 4);
    e1.Decalee = 1;
    e1.TeteBeche = "1";
    const QByteArray tete60 = Rangement_Octets(e1, {}, false);
    Rec_RngEntete e3 = enteteDe("Cave", 3, 3, 4);
    // Etat sits at offset 40, after 8 leading bytes and the 32-byte name. It is patched because a
    // header written alone is marked stage 1, even though e3 asks for 3.
    const QByteArray tete60e3 = Rangement_Octets(e3, {}, false).replace(40, 2, QByteArray("\x03\x00", 2));
    // Rows numbered from 1 as older versions did.
    auto anciennes = lignesFinies(e3, 3, 4);
    for (auto& lg : anciennes)
        for (auto& k : lg.Cases)
            k.NumCol = int16_t(k.NumCol + 1);
    // Written without finishing again, so the shifted numbers reach the bytes: the second cell of
    // a row holds 2 instead of 1.
    const QByteArray unBase = Rangement_Octets(e3, anciennes, true);
    // Drops the first 8 bytes, the marker and the length, and leaves the bare 52-byte record.
    const QByteArray tete52 = tete60.mid(8);
    // Older shape: a 48-byte header, then the rows.
    const QByteArray ancien48 = tete60e3.mid(8, 48) + unBase.mid(64);

    struct Cas {
        const char* quoi;
        LecteurRangement lecteur;
        QByteArray octets;
        EtatRangement attendu;
        int16_t numColCase1;  // NumCol of row 0's second cell
        int16_t decalee;
    } cas[] = {
        {"60 bytes in step 2: every cell present", LecteurRangement::Assistant2, tete60, EtatRangement::Ok, 1,
         1},
        {"52-byte older header in step 2", LecteurRangement::Assistant2, tete52, EtatRangement::Ok, 1, 1},
        {"60 bytes, stage 1, in a picker", LecteurRangement::Fenetre, tete60, EtatRangement::Inacheve, 0, 0},
        {"60 bytes, stage 3, in a picker", LecteurRangement::Fenetre, tete60e3, EtatRangement::Inutilisable,
         0, 0},
        {"60 bytes, stage 3, in step 3", LecteurRangement::Assistant3, tete60e3, EtatRangement::Inutilisable,
         0, 0},
        {"columns from 1 converted by a picker", LecteurRangement::Fenetre, unBase, EtatRangement::Ok, 1, 0},
        {"columns from 1 kept by step 3", LecteurRangement::Assistant3, unBase, EtatRangement::Ok, 2, 0},
        {"older 48-byte header and rows", LecteurRangement::Fenetre, ancien48, EtatRangement::Ok, 2, 0},
        {"rows cut short", LecteurRangement::Fenetre, unBase.left(100), EtatRangement::Inutilisable, 0, 0},
        {"empty file", LecteurRangement::Fenetre, QByteArray(), EtatRangement::Inutilisable, 0, 0},
        {"empty file in step 2", LecteurRangement::Assistant2, QByteArray(), EtatRangement::Inutilisable, 0,
         0},
    };
    for (const Cas& c : cas) {
        Rec_RngEntete lu;
        std::vector<Rec_RngLigne> lues;
        ASSERT_EQ(Lire_Rangement(c.lecteur, c.octets, lu, lues), c.attendu) << c.quoi;
        // Any result other than Ok must leave no rows for the caller to use.
        if (c.attendu != EtatRangement::Ok) {
            EXPECT_TRUE(lues.empty()) << c.quoi;
            continue;
        }
        ASSERT_EQ(lues.size(), 3u) << c.quoi;
        ASSERT_EQ(lues[0].Cases.size(), 4u) << c.quoi;
        EXPECT_EQ(lues[0].Cases[1].NumCol, c.numColCase1) << c.quoi;
        EXPECT_EQ(lu.Decalee, c.decalee) << c.quoi;
        for (const auto& lg : lues)
            for (const auto& k : lg.Cases)
                EXPECT_EQ(k.Couleur, kCaseVerte) << c.quoi;
        // In step 2 the bytes hold no rows, so these values come from rows built out of the header
        // alone: NbLig 3 with letter labels makes the last one "C ".
        if (c.lecteur == LecteurRangement::Assistant2) {
            EXPECT_EQ(lues[0].Cases[3].Marque, -1) << c.quoi;
            EXPECT_EQ(lues[2].Lib.str(), QStringLiteral("C ")) << c.quoi;
        }
    }

    // Sizes out of range, read from the file, are unusable.
    for (auto [lig, col] : {std::pair{0, 4}, {33, 4}, {3, 0}, {3, 51}, {-1, 4}}) {
        // The pairs fall just outside 1 to 32 rows and 1 to 50 columns. The header is written with
        // the bad sizes as given, so it is the reader that has to refuse them.
        Rec_RngEntete e = enteteDe("Cave", 1, int16_t(lig), int16_t(col));
        Rec_RngEntete lu;
        std::vector<Rec_RngLigne> lues;
        EXPECT_EQ(Lire_Rangement(LecteurRangement::Assistant2, Rangement_Octets(e, {}, false), lu, lues),
                  EtatRangement::Inutilisable)
            << lig << "x" << col;
    }
    Rec_RngEntete lu;
    std::vector<Rec_RngLigne> lues;
    EXPECT_EQ(Lire_Rangement(LecteurRangement::Fenetre, QStringLiteral("/nonexistent/rngmnt.tmp"), lu, lues),
              EtatRangement::Inutilisable);
}

TEST(Rangement, RowLabelsAndFinishing)
{
    // Past "Z" two letters, never the punctuation that follows it.
    struct Cas {
        // k counts from 1. A label is two characters wide, padded with a space: 26 gives "Z ", 27
        // gives "AA" and 32 gives "AF", while numLig 1 gives plain numbers.
        int k;
        int16_t numLig;
        bool minuscules;
        const char* lib;
    } cas[] = {{1, 2, false, "A "},  {26, 2, false, "Z "}, {27, 2, false, "AA"}, {28, 2, false, "AB"},
               {32, 2, false, "AF"}, {1, 2, true, "a "},   {26, 2, true, "z "},  {27, 2, true, "aa"},
               {32, 2, true, "af"},  {9, 1, false, "9 "},  {32, 1, false, "32"}};
    for (const Cas& c : cas)
        EXPECT_EQ(LibLigne(c.k, c.numLig, c.minuscules), QString::fromLatin1(c.lib))
            << c.k << " " << c.minuscules;

    // 4 × 5 without its second row and without its third column, then the
    // third column restored in row 1 only.
    Rec_RngEntete e = enteteDe("Cave A", 2, 4, 5);
    auto lignes = Lignes_Pleines(4, 5);
    for (auto& k : lignes[1].Cases)
        k.Couleur = 0;
    for (auto& lg : lignes)
        lg.Cases[2].Couleur = 0;
    lignes[3].Cases[4].Couleur = kCaseCyan;
    // Three rows of four present cells remain, hence 12.
    EXPECT_EQ(Finaliser_Rangement(e, lignes), 12);
    EXPECT_EQ(lignes[0].Lib.str(), QStringLiteral("A "));
    // An entirely absent row gets a blank label and uses up no letter, so the row after it is "B "
    // and not "C ".
    EXPECT_EQ(lignes[1].Lib.str(), QStringLiteral("  "));
    EXPECT_EQ(lignes[2].Lib.str(), QStringLiteral("B "));
    EXPECT_EQ(lignes[3].Lib.str(), QStringLiteral("C "));
    EXPECT_EQ(lignes[0].Cases[2].NumCol, kColonneAbsente);
    // Finishing turns the cyan of a present cell back to green.
    EXPECT_EQ(lignes[3].Cases[4].Couleur, kCaseVerte);
    lignes[2].Cases[2].Couleur = kCaseVerte;
    EXPECT_EQ(Finaliser_Rangement(e, lignes), 13);
    // One present cell is enough for the column to be numbered in every row, so row 0 gets 2 again
    // although its own cell is still absent.
    EXPECT_EQ(lignes[0].Cases[2].NumCol, 2);

    for (size_t r = 0; r < 4; ++r)
        lignes[r].Cases[2].Couleur = r == 1 ? 0 : kCaseVerte;
    EXPECT_EQ(Finaliser_Rangement(e, lignes), 15);
    // 64 + 4 × (14 + 5 × 8) = 280: absent cells and the absent row are written too, so the size
    // follows the grid and not the count of 15.
    EXPECT_EQ(Rangement_Octets(e, lignes, true).size(), 280);

    int r = -1, c = -1;
    ASSERT_TRUE(TrouvePosition(lignes, QStringLiteral("B, 3"), r, c));
    // The text uses the row's label and a column counted from 1. "B" is the third row because the
    // second is blank, and column 3 is index 2. PositionCase goes the other way and must give the
    // same text.
    EXPECT_EQ(std::pair(r, c), std::pair(2, 2));
    EXPECT_EQ(PositionCase(lignes[2], 2), QStringLiteral("B, 3"));
    // Column 6 is past the five columns, and no row is labelled "D" since only three of the four
    // carry a letter.
    EXPECT_FALSE(TrouvePosition(lignes, QStringLiteral("B, 6"), r, c));
    EXPECT_FALSE(TrouvePosition(lignes, QStringLiteral("D, 1"), r, c));
}
