#include <gtest/gtest.h>

#include "CaveTest.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "db/Connexion.h"
#include "platform/adodb/Catalog.h"
#include "platform/adodb/Connection.h"

using namespace cave;

namespace {

class EntreeTest : public CaveTest {};

TEST_F(EntreeTest, OwnerWithoutEntries)
{
    Mouvement("Entree", kMartin, {});
    using Op = void (*)(Rec_Entree&);
    for (Op op : {Op(Entree_FindByKey), Op(Entree_FindById), Op(Entree_MoveFirst)}) {
        Rec_Entree r = Cle<Rec_Entree>(kDupont, {});
        r.MvE_Id = 1;
        r.Fou_Id = kCaviste;
        op(r);
        EXPECT_EQ(gEtatEntree.Fin, -1);
        EXPECT_EQ(r.Cru_Id, 0);
        EXPECT_EQ(r.Fou_Id, 0);
        EXPECT_TRUE(gEtatEntree.Rs->Filter().empty());
    }
}

TEST_F(EntreeTest, KeyFindsGiveTheMostRecentEntry)
{
    const Vin a, b{kRouge, kLatour, k2018};
    const int a1 = Mouvement("Entree", kDupont, a);
    Mouvement("Entree", kDupont, b);
    const int a2 = Mouvement("Entree", kDupont, a, 2);  // another packaging: same key
    const int b2 = Mouvement("Entree", kDupont, b);
    const int martin = Mouvement("Entree", kMartin, a);
    const int seul = Mouvement("Entree", kDupont, {kBlanc, kMargaux});

    struct Cas {
        const char* nom;
        void (*trouve)(Rec_Entree&);
        Vin vin;
        int attendu;  // id of the row reached, 0: none
        bool recharge;
    };
    const Cas cas[] = {
        {"key, three entries", Entree_FindByKey, a, a2, true},
        {"key, one entry", Entree_FindByKey, {kBlanc, kMargaux}, seul, true},
        {"key, none", Entree_FindByKey, {kRouge, kMargaux, k2018}, 0, true},
        {"wine, any vintage", Entree_FindByCru, a, b2, true},
        {"wine, one entry: record as it was", Entree_FindByCru, {kBlanc, kMargaux}, seul, false},
        {"wine, none: record as it was", Entree_FindByCru, {kRouge, kMargaux, k2018}, 0, false},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        Rec_Entree r = Cle<Rec_Entree>(kDupont, k.vin);
        r.QtéCnt = -1;
        k.trouve(r);
        EXPECT_EQ(gEtatEntree.Fin, k.attendu ? 0 : -1);
        if (k.attendu) {
            EXPECT_EQ(gEtatEntree.Signet.toInt(), k.attendu);
        }
        if (k.recharge) {
            EXPECT_EQ(r.MvE_Id, k.attendu);
        } else {
            EXPECT_EQ(r.QtéCnt, -1);
        }
    }
    // The key's filter stays: nothing after the most recent.
    Rec_Entree r = Cle<Rec_Entree>(kDupont, a);
    Entree_FindByKey(r);
    Entree_MoveNext(r);
    EXPECT_EQ(gEtatEntree.Fin, -1);

    // Another owner's entries are out of reach until the family is reopened for them.
    r.MvE_Id = martin;
    Entree_FindById(r);
    EXPECT_EQ(gEtatEntree.Fin, -1);
    Entree_MoveFirst(r);
    EXPECT_EQ(r.MvE_Id, a1);
    Entree_Close();
    Proprietaire(kMartin);
    r.MvE_Id = martin;
    Entree_FindById(r);
    EXPECT_EQ(gEtatEntree.Fin, 0);
    EXPECT_EQ(gEtatEntree.Nb, 1);
}

TEST_F(EntreeTest, AddNewUpdateAndClear)
{
    Mouvement("Entree", kDupont, {});
    Entree_Open();
    const int nb = gEtatEntree.Nb;

    Rec_Entree r = Cle<Rec_Entree>(kDupont, {});
    r.Fou_Id = kCaviste;
    r.QtéCnt = 12;
    r.Date = 45000;
    r.MntOri = 12.5;
    Entree_AddNew(r);
    EXPECT_EQ(gEtatEntree.Fin, 0);
    EXPECT_EQ(gEtatEntree.Nb, nb + 1);
    EXPECT_EQ(r.QtéCnt, 12);
    const int id = r.MvE_Id;
    EXPECT_EQ(SqlValeur("SELECT max(MvE_Id) FROM Entree").toInt(), id);
    EXPECT_EQ(SqlValeur("SELECT DevOri || '|' || Dat1 || '|' || Dat2 FROM Entree WHERE MvE_Id = ?", {id})
                  .toString(),
              "   |        |      ");
    EXPECT_EQ(SqlValeur("SELECT MntOri FROM Entree WHERE MvE_Id = ?", {id}), QVariant(0.0));
    EXPECT_EQ(gModifBase, "1");

    // Update keeps the stored MntOri and the count.
    Sql("UPDATE Entree SET MntOri = 7 WHERE MvE_Id = ?", {id});
    Entree_FindById(r);
    r.QtéCnt = 11;
    r.Ter_Id = kBourgogne;
    Entree_Update(r);
    EXPECT_EQ(SqlValeur("SELECT QtéCnt || '|' || Ter_Id FROM Entree WHERE MvE_Id = ?", {id}).toString(),
              "11|2");
    EXPECT_EQ(SqlValeur("SELECT MntOri FROM Entree WHERE MvE_Id = ?", {id}), QVariant(7.0));
    EXPECT_EQ(gEtatEntree.Nb, nb + 1);

    // An entry of another owner is stored and reported, not counted.
    Rec_Entree m = Cle<Rec_Entree>(kMartin, {});
    m.Fou_Id = kCaviste;
    Entree_AddNew(m);
    EXPECT_EQ(gEtatEntree.Fin, 0);
    EXPECT_GT(m.MvE_Id, id);
    EXPECT_EQ(gEtatEntree.Nb, nb + 1);

    gEntree = r;
    Entree_Clear();
    EXPECT_EQ(gEntree.Fou_Id, kCaviste);
    EXPECT_EQ(gEntree.MvE_Id, 0);
    EXPECT_EQ(gEntree.Date, 0);
    EXPECT_EQ(gEntree.Dat1.str(), "        ");
    EXPECT_EQ(gEntree.MvEMaj.str(), "0000000000000000");
}

// Files made before the key indexes of the movements get them when the
// family opens; a file that cannot be written is searched without them.
TEST_F(EntreeTest, OlderFilesGetTheKeyIndexesWhenTheFamiliesOpen)
{
    const Vin a, b{kRouge, kLatour, k2018};
    Mouvement("Entree", kDupont, a);
    const int entree = Mouvement("Entree", kDupont, a);
    Mouvement("Entree", kDupont, b);
    const int sortie = Mouvement("Sortie", kDupont, a);
    Mouvement("Sortie", kDupont, b);
    // The indexes of that name on the table, each as its columns in order (a
    // server's catalog gives its lower-case names).
    auto index = [this](const char* table, const char* nom) {
        adodb::Connection c;
        c.Open(fichier);
        adodb::Catalog cat;
        cat.SetActiveConnection(&c);
        QStringList trouves;
        for (const adodb::IndexSpec& i : cat.Indexes(QString::fromUtf8(table)))
            if (i.name.compare(QString::fromUtf8(nom), Qt::CaseInsensitive) == 0)
                trouves << i.columns.join(u',').toLower();
        return trouves;
    };
    zzInitvadu();
    for (const bool ecriture : {false, true}) {
        SCOPED_TRACE(ecriture ? "writable" : "read only");
        // Opened read only: a file's case; a server cellar gets its indexes as a file does.
        const bool fichierSeul = !testsupport::CaveSurServeur();
        if (!ecriture && !fichierSeul)
            continue;
        Entree_Close();
        Sortie_Close();
        Sql("DROP INDEX IF EXISTS CleMvE");
        Sql("DROP INDEX IF EXISTS CleMvS");
        if (fichierSeul)
            gCnx->Execute(ecriture ? "PRAGMA query_only = OFF" : "PRAGMA query_only = ON");
        Rec_Entree e = Cle<Rec_Entree>(kDupont, a);
        Entree_FindByKey(e);
        Rec_Sortie s = Cle<Rec_Sortie>(kDupont, a);
        Sortie_FindByKey(s);
        EXPECT_EQ(e.MvE_Id, entree);
        EXPECT_EQ(s.MvS_Id, sortie);
        const QStringList attendu =
            ecriture ? QStringList{"cli_id,pay_id,ter_id,cat_id,app_id,cru_id,mil_id,cnt_id"} : QStringList{};
        EXPECT_EQ(index("Entree", "CleMvE"), attendu);
        EXPECT_EQ(index("Sortie", "CleMvS"), attendu);
    }
    // Opened again: the index is there, nothing is made twice.
    Entree_Close();
    Entree_Open();
    EXPECT_EQ(index("Entree", "CleMvE").size(), 1);
}

}  // namespace
