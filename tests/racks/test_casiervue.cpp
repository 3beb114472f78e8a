/*
 * Checks the rack picture at three levels: its geometry, the cell found under a point, and the
 * colours painted for a layout or a stored cellar. The tests build a header and rows in memory, or
 * read the sample database into the globals, then hand both to a CasierVue. CalculeTaille comes
 * first, Dessiner_Casier then paints, and the tests of colours and hits look at the picture after
 * that. Coordinates are picture units with a column pitch of 300.
 */
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Rng.h"
#include "racks/layout/Rangement.h"
#include "racks/view/CasierVue.h"

namespace {

// Header and rows travel together because the tests edit them after building a view and expect the
// view to follow, so a Casier must outlive the CasierVue made from it.
struct Casier {
    Rec_RngEntete e;
    std::vector<Rec_RngLigne> lignes;
};

Casier casier(int nbLig, int nbCol, bool quinconce)
{
    Casier k;
    // Clearing comes before the fields are set, since it would wipe them; Finaliser_Rangement
    // comes last because it works on the complete header and rows.
    RngEntete_Efface(k.e);
    k.e.Etat = 3;
    k.e.NumLig = 2;
    k.e.NumCol = 1;
    k.e.NbLig = int16_t(nbLig);
    k.e.NbCol = int16_t(nbCol);
    k.e.Quinconce = quinconce ? 1 : 0;
    k.lignes = Lignes_Pleines(nbLig, nbCol);
    Finaliser_Rangement(k.e, k.lignes);
    return k;
}

}  // namespace

class VueTest : public testsupport::BaseTest {};

TEST(CasierVue, PictureSizeAndRowPitch)
{
    // A straight rack measures one pitch more than its cells: (4 + 1) * 300 = 1500 by (3 + 1) *
    // 300 = 1200. Staggered rows close up to a pitch of 285, so three give 4 * 285 = 1140 and two
    // give 855. The shifted second row adds half a pitch, 1500 + 150 = 1650, and losing its last
    // cell brings the width back to 1500.
    struct Cas {
        int lig, col;
        bool quinconce;
        bool rangee1SansDerniere;
        QSize attendu;
    } cas[] = {
        {3, 4, false, false, {1500, 1200}},
        {3, 4, true, false, {1650, 1140}},
        {3, 4, true, true, {1500, 1140}},
        {2, 4, true, false, {1500, 855}},
    };
    for (const Cas& c : cas) {
        Casier k = casier(c.lig, c.col, c.quinconce);
        if (c.rangee1SansDerniere)
            k.lignes[1].Cases.back().Couleur = 0;
        CasierVue v(k.e, k.lignes);
        v.CalculeTaille();
        EXPECT_EQ(v.tailleImage(), c.attendu) << c.lig << "x" << c.col << " " << c.quinconce;
    }
    Casier k = casier(3, 4, true);
    CasierVue v(k.e, k.lignes);
    v.CalculeTaille();
    // Odd row indexes shift right by half a pitch: cell (1, 0) sits at 300 + 150 = 450, while (2,
    // 3) is back at 4 * 300 = 1200, with 3 * 285 = 855 for its height.
    EXPECT_EQ(v.CentreCase(0, 0), QPoint(300, 285));
    EXPECT_EQ(v.CentreCase(1, 0), QPoint(450, 570));
    EXPECT_EQ(v.CentreCase(2, 3), QPoint(1200, 855));
}

TEST(CasierVue, HitImageFindsCellsAndOnlyCells)
{
    Casier k = casier(3, 4, false);
    CasierVue v(k.e, k.lignes);
    v.setTexteLibre(QStringLiteral("free"));
    v.CalculeTaille();
    v.Dessiner_Casier();
    ASSERT_TRUE(v.Trouver_Case(300, 300));
    EXPECT_EQ(v.position(), QStringLiteral("A, 1"));
    EXPECT_EQ(v.infoBulle(), QStringLiteral("free"));
    ASSERT_TRUE(v.Trouver_Case(1210, 890));
    EXPECT_EQ(v.position(), QStringLiteral("C, 4"));
    // The black outline of a disc, the background and the frame are not cells.
    int xContour = -1;
    // Walks along the centre line of row B towards the disc centred at x 300 and stops at the
    // first black pixel; finding none leaves -1, which the ASSERT catches.
    for (int x = 120; x < 200 && xContour < 0; x += 5)
        if (v.CouleurA(x, 600) == 0)
            xContour = x;
    ASSERT_GE(xContour, 0);
    for (QPoint p : {QPoint(xContour, 600), QPoint(450, 450), QPoint(30, 30), QPoint(1480, 600)}) {
        EXPECT_FALSE(v.Trouver_Case(p.x(), p.y())) << p.x() << "," << p.y();
        EXPECT_TRUE(v.position().isEmpty());
        EXPECT_TRUE(v.infoBulle().isEmpty());
    }

    // Head to tail on a staggered rack: inner discs on rows A and C only,
    // in the darker shade, and still the cell.
    Casier t = casier(3, 4, true);
    t.e.TeteBeche = "1";
    t.lignes[0].Cases[1].Couleur = couleur::Rouge;
    t.lignes[1].Cases[1].Couleur = couleur::Rouge;
    CasierVue vt(t.e, t.lignes);
    vt.CalculeTaille();
    vt.Dessiner_Casier();
    EXPECT_EQ(vt.CouleurA(600, 285), 0x00007F);
    EXPECT_EQ(vt.CouleurA(750, 570), couleur::Rouge);
    ASSERT_TRUE(vt.Trouver_Case(600, 285));
    EXPECT_EQ(vt.position(), QStringLiteral("A, 2"));
    // White counts only where the window accepts it.
    t.lignes[2].Cases[0].Couleur = couleur::Blanc;
    vt.Dessiner_Casier();
    EXPECT_FALSE(vt.Trouver_Case(300, 855));
    vt.setAccepteBlanc(true);
    EXPECT_TRUE(vt.Trouver_Case(300, 855));
}

TEST(CasierVue, BandsForRemovedRowsAndColumns)
{
    Casier k = casier(4, 5, false);
    for (auto& c : k.lignes[1].Cases)
        c.Couleur = 0;
    for (auto& lg : k.lignes)
        lg.Cases[2].Couleur = 0;
    Finaliser_Rangement(k.e, k.lignes);
    CasierVue v(k.e, k.lignes);
    v.CalculeTaille();
    // Four rows of five lose one row and one column, leaving 3 * 4 = 12 cells drawn.
    EXPECT_EQ(v.Dessiner_Casier(), 12);
    const int32_t brun = couleur::Brun;
    EXPECT_EQ(v.CouleurA(750, 600), brun);   // band across the removed row
    EXPECT_EQ(v.CouleurA(975, 1200), brun);  // band of the removed column
    EXPECT_EQ(v.CouleurA(900, 300), couleur::Fond);
    EXPECT_EQ(v.LibColonne(2), QString());
    // A removed column keeps its number, so the fourth is still 4, whereas row letters close up:
    // the third row, centred at y 900, answers as B.
    EXPECT_EQ(v.LibColonne(3), QStringLiteral(" 4"));
    k.e.NumCol = 2;
    EXPECT_EQ(v.LibColonne(0), QStringLiteral("A"));
    ASSERT_TRUE(v.Trouver_Case(300, 900));
    EXPECT_EQ(v.position(), QStringLiteral("B, 1"));
}

TEST_F(VueTest, ColourWordsMatchOnlyAtTheirLength)
{
    // Matching ignores case and whatever follows the word, as rouge pâle shows, but a shortened
    // word such as Whit or Re falls to grey, as do an unknown and an empty category.
    struct Cas {
        const char* cat;
        int32_t attendu;
    } cas[] = {
        {"Red", couleur::Rouge},        {"Rouge", couleur::Rouge},   {"Tinto", couleur::Rouge},
        {"White", couleur::Jaune},      {"Blanco", couleur::Jaune},  {"Weiß", couleur::Jaune},
        {"Rosé", couleur::Magenta},     {"Rosado", couleur::Magenta}, {"Rosa", couleur::Magenta},
        {"Sparkling", couleur::Gris},   {"", couleur::Gris},          {"Whit", couleur::Gris},
        {"rouge pâle", couleur::Rouge}, {"Re", couleur::Gris},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(CouleurCategorie(QString::fromUtf8(c.cat)), c.attendu) << c.cat;
}

TEST_F(VueTest, SampleCellarOccupation)
{
    testsupport::CopieBaseExemple(*folder, folder->file(kBaseExemple));
    gFicPath = folder->file(kBaseExemple);
    Ouvrir_Base();
    ASSERT_EQ(gBaseOuverte, -1);
    gFicRngmnt = CheminRngmnt();
    gRng.Nom = "Main rack";
    Rng_FindByNom(gRng, true);
    ASSERT_EQ(Lire_Rangement(LecteurRangement::Fenetre), EtatRangement::Ok);
    EXPECT_EQ(gRngEntete.NbLig, 8);
    Charger_Occupation();
    int occupees = 0, presentes = 0;
    for (const auto& lg : gRngLignes)
        for (const auto& c : lg.Cases) {
            // Colour 0 is an absent cell and Vert a free one, so 94 present less 58 occupied
            // leaves 36 free.
            presentes += c.Couleur != 0;
            occupees += c.Couleur != 0 && c.Couleur != couleur::Vert;
        }
    EXPECT_EQ(occupees, 58);
    EXPECT_EQ(presentes, 94);
    CasierVue v(gRngEntete, gRngLignes);
    v.setInfo(&gInfoCases);
    v.CalculeTaille();
    EXPECT_EQ(v.tailleImage().width(), 3900);
    v.Dessiner_Casier();
    // An occupied cell shows its wine.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 12; ++c)
            if (gRngLignes[size_t(r)].Cases[size_t(c)].Couleur == couleur::Rouge) {
                const QPoint p = v.CentreCase(r, c);
                ASSERT_TRUE(v.Trouver_Case(p.x(), p.y()));
                EXPECT_FALSE(v.infoBulle().isEmpty());
                EXPECT_EQ(v.infoBulle(), gInfoCases.at(r, c).NomVin);
                return;
            }
    FAIL() << "no red wine in the rack";
}
