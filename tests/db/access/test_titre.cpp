/*
 * Runs the title and article tables through adding, listing, finding, updating and deleting. The
 * calls write the row they reach back into the record passed to them, while gEtatTitre and
 * gEtatArt hold the row count and, in Fin, 0 for a row found or -1 for none. Titre_Delete takes no
 * record and works on the current row, so the order of moves and deletes matters.
 */
#include <gtest/gtest.h>

#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "db/access/Art.h"
#include "db/access/Titre.h"
#include "platform/ui/ListSink.h"
#include "test_cru_cellier.h"

using testsupport::BaseTest;

namespace {

Rec_Titre Titre(const QString& nom)
{
    Rec_Titre t;
    t.TitLib = nom;
    return t;
}

Rec_Art Article(const QString& nom)
{
    Rec_Art a;
    a.ArtLib = nom;
    return a;
}

TEST_F(BaseTest, TitlesAndArticlesAsAFreshFileHasThem)
{
    for (const char* nom : {"Domaine", "Château", "Clos de l'Abbé", ".", ""}) {
        Rec_Titre t = Titre(nom);
        Titre_AddNew(t);
        EXPECT_GT(t.Tit_Id, 0) << nom;
        EXPECT_EQ(t.TitLib.trimmed(), QString::fromUtf8(nom));
    }
    for (const char* nom : {"la", "", "l'"}) {
        Rec_Art a = Article(nom);
        Art_AddNew(a);
        EXPECT_GT(a.Art_Id, 0) << nom;
    }
    EXPECT_EQ(gEtatTitre.Nb, 5);
    EXPECT_EQ(gEtatArt.Nb, 3);
    // The empty title is stored as 32 blanks, the empty article as 16.
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Titre WHERE TitLib = ?", {QString(32, ' ')}).toInt(), 1);
    // A blank sorts before the letters, so only the empty article is below 'a'.
    EXPECT_EQ(SqlValeur("SELECT ArtLib FROM Art WHERE ArtLib < 'a'").toString(), QString(16, ' '));
    // The apostrophe is stored as "#" and turned back when read.
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Titre WHERE TitLib = 'Clos de l#Abbé'").toInt(), 1);

    ui::StringListSink l;
    ListeTit(l);
    EXPECT_EQ(l.texts, (QStringList{"", ".", "Château", "Clos de l'Abbé", "Domaine"}));
    l.Clear();
    ListeArt(l);
    EXPECT_EQ(l.texts, (QStringList{"", "l'", "la"}));

    // The first article in name order is the blank one; a name of blanks finds it.
    Rec_Art a;
    Art_MoveFirst(a);
    EXPECT_TRUE(a.ArtLib.estVide());
    const int blanc = a.Art_Id;
    a = Article("   ");
    Art_FindByLib(a);
    EXPECT_EQ(gEtatArt.Fin, 0);
    EXPECT_EQ(a.Art_Id, blanc);

    // Typed in lower case, yet the stored title is found.
    Rec_Titre t = Titre("clos de l'abbé");
    Titre_FindByLib(t);
    EXPECT_EQ(t.TitLib.trimmed(), "Clos de l'Abbé");
}

TEST_F(BaseTest, TitleUpdateRereadsAndDeleteEmpties)
{
    for (const char* nom : {"Abbaye", "Bastide"}) {
        Rec_Titre t = Titre(nom);
        Titre_AddNew(t);
    }
    Rec_Titre t;
    Titre_MoveFirst(t);
    t.TitLib = "Tour d'Ivoire";
    Titre_Update(t);
    EXPECT_EQ(t.TitLib.trimmed(), "Tour d'Ivoire");
    Titre_MoveFirst(t);
    EXPECT_EQ(t.TitLib.trimmed(), "Bastide");  // the table was read again in name order
    Titre_MoveNext(t);
    EXPECT_EQ(t.TitLib.trimmed(), "Tour d'Ivoire");

    // Set beforehand to show that emptying the table leaves it at "0".
    gModifBase = "0";
    Titre_Delete();
    Titre_MoveFirst(t);
    Titre_Delete();
    EXPECT_EQ(gEtatTitre.Nb, 0);
    EXPECT_EQ(gEtatTitre.Fin, -1);
    EXPECT_EQ(gModifBase, "0");

    // An empty table: finds give a blank record and set no filter.
    Rec_Art a = Article("la");
    // A leftover id, so that the 0 below can only come from the find.
    a.Art_Id = 3;
    Art_FindByLib(a);
    EXPECT_EQ(gEtatArt.Fin, -1);
    EXPECT_EQ(a.Art_Id, 0);
    EXPECT_TRUE(gEtatArt.Rs->Filter().empty());
}

}  // namespace
