// A change of a wine's identity: the row is found under its old key, a find
// under the new key fails, and the Update then rewrites the row of the first find.
#include <functional>

#include "RngCave.h"
#include "db/access/App.h"
#include "db/access/Categ.h"
#include "db/access/Cru.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "base/Langue.h"
#include "platform/vb/Error.h"

namespace cave {
namespace {

// The wine key of any record (France, Bordeaux, Médoc).
template <class Rec> Rec VinDe(Vin v)
{
    // Only the key is set; the other fields keep the record's defaults. An empty Vin gives the red
    // Latour 2015 that the cases start from, and {.cat = kBlanc} changes just the colour.
    Rec r;
    r.Pay_Id = kFrance, r.Ter_Id = kBordeaux, r.Cat_Id = v.cat;
    r.App_Id = kMedoc, r.Cru_Id = v.cru, r.Mil_Id = v.mil;
    return r;
}

class ChangementTest : public RngCave {
protected:
    void SetUp() override
    {
        RngCave::SetUp();
        Mets();
    }
    void TearDown() override
    {
        Cru_Close();
        Selection_Clear();
        RngCave::TearDown();
    }
};

TEST_F(ChangementTest, UpdateAfterAFailedFindRewritesTheRowOfTheEarlierFind)
{
    // One family per entry. The steps run in the order ajoute, trouve, echoue, modifie; relu and
    // id then read the row back by SQL and compare one column with attendu.
    struct Cas {
        const char* famille;
        std::function<void()> ajoute, trouve, echoue, modifie;
        const char* relu;  // the changed column of the row, by its id
        // A function, not a number: the id is known only once the earlier steps have filled the
        // record.
        std::function<int()> id;
        QVariant attendu;
    };
    // Declared outside the table because the lambdas of a case capture them by reference: what one
    // step puts in the record is what the next one uses.
    Rec_Cmnt cmnt = VinDe<Rec_Cmnt>({});
    Rec_Deg deg = VinDe<Rec_Deg>({});
    deg.Cli_Id = kDupont;
    Rec_Etiquet eti;
    Rec_CruMet accord;
    Rec_Cru cru;
    const Cas cas[] = {
        {"Cmnt", [&] { Cmnt_AddNew(cmnt, "Tannique"); }, [&] { Cmnt_FindByKey(cmnt); },
         [&] {
             // The failing find is given a copy, so cmnt keeps the id and key from the first find
             // for the update.
             gCmntNouv = cmnt;
             gCmntNouv.Mil_Id = k2018;
             Cmnt_FindByKey(gCmntNouv);
         },
         [&] {
             cmnt.Mil_Id = k2018;
             Cmnt_Update(cmnt);
         },
         "SELECT Mil_Id FROM Cmnt WHERE Com_Id = ?", [&] { return cmnt.Com_Id; }, k2018},
        {"Deg",
         [&] {
             Deg_AddNew(deg);
             // This find takes its key from the global records, not from its argument, and leaves
             // the country out; they have to be set before trouve runs.
             gClient.Cli_Id = kDupont, gTerroir.Ter_Id = kBordeaux, gCateg.Cat_Id = kRouge;
             gApp.App_Id = kMedoc, gCru.Cru_Id = kLatour, gMill.Mil_Id = k2015;
         },
         [&] { Deg_FindByKeyNoPays(deg); },
         [&] {
             Rec_Deg autre;
             gMill.Mil_Id = k2018;
             Deg_FindByKeyNoPays(autre);
         },
         [&] {
             deg.Mil_Id = k2018;
             Deg_Update(deg);
         },
         "SELECT Mil_Id FROM Deg WHERE Deg_Id = ?", [&] { return deg.Deg_Id; }, k2018},
        {"Etiquet",
         [&] {
             Sql("INSERT INTO Etiquet (Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, EtiImg, EtiMaj) "
                 "VALUES (1, 1, 1, 1, 1, 1, ?, 'x')",
                 {QByteArray(1, '\0')});
             eti = VinDe<Rec_Etiquet>({});
         },
         [&] { Etiquet_FindByKey(eti); },
         [&] {
             Rec_Etiquet autre = VinDe<Rec_Etiquet>({.cat = kBlanc});
             Etiquet_FindByKey(autre);
         },
         [&] {
             eti.Cat_Id = kBlanc;
             Etiquet_Update(eti);
         },
         "SELECT Cat_Id FROM Etiquet WHERE Eti_Id = ?", [&] { return eti.Eti_Id; }, kBlanc},
        {"CruMet",
         [&] {
             accord = VinDe<Rec_CruMet>({});
             accord.Cli_Id = kDupont, accord.Met_Id = 1, accord.TMt_Id = 1;
             CruMet_AddNew(accord);
         },
         [&] { CruMet_FindByKey(accord); },
         [&] {
             Rec_CruMet autre = accord;
             // The copy must not carry the id of the row already found, and dish 2 has no row yet.
             autre.CMt_Id = 0, autre.Met_Id = 2;
             CruMet_FindByKey(autre);
         },
         [&] {
             accord.Met_Id = 2;
             CruMet_Update(accord);
         },
         "SELECT Met_Id FROM CruMet WHERE CMt_Id = ?", [&] { return accord.CMt_Id; }, 2},
        {"Cru",
         [&] {
             // Nothing is added: the cellar already holds Latour, and this step only fills the
             // name and appellation to search by.
             cru.CruLib = "Latour";
             cru.App_Id = kMedoc;
         },
         [&] { Cru_FindByLibApp(cru); },
         [&] {
             Rec_Cru autre;
             autre.CruLib = "Château d'Yquem";
             Cru_FindByLib(autre);
         },
         [&] {
             cru.CruLib = "Château d'Yquem";
             Cru_Update(cru);
         },
         "SELECT CruLib FROM Cru WHERE Cru_Id = ?", [&] { return cru.Cru_Id; }, "Château d#Yquem"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.famille);
        k.ajoute();
        k.trouve();
        // Read before the failing find, so the check is tied to the row of the first one whatever
        // the later steps do to the record.
        const int id = k.id();
        ASSERT_GT(id, 0);
        k.echoue();
        k.modifie();
        EXPECT_EQ(SqlValeur(QString::fromUtf8(k.relu), {id}), k.attendu);
    }
}

// Names are stored with apostrophes as "#": a "#" of their own is refused with
// the user's message, nothing written, and the family goes on as before.
TEST_F(ChangementTest, HashInANameIsRefused)
{
    Rec_Cru latour;
    latour.CruLib = "Latour";
    latour.App_Id = kMedoc;
    Cru_FindByLibApp(latour);
    ASSERT_EQ(latour.Cru_Id, kLatour);
    struct Cas {
        const char* quoi;
        std::function<void(const QString&)> ecrit;
        // Counts the rows that a wrongly accepted name would change: one more country or owner, or
        // one Latour fewer.
        const char* compte;
    };
    const Cas cas[] = {
        {"country",
         [](const QString& nom) {
             Rec_Pays p;
             p.PayLib = nom;
             Pays_AddNew(p);
         },
         "SELECT count(*) FROM Pays"},
        {"wine",
         [&](const QString& nom) {
             latour.CruLib = nom;
             Cru_Update(latour);
         },
         "SELECT count(*) FROM Cru WHERE CruLib = 'Latour'"},
        {"owner",
         [](const QString& nom) {
             Rec_Client c;
             c.Nom = nom;
             c.Monnaie = 1;
             Client_AddNew(c);
         },
         "SELECT count(*) FROM Client"},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.quoi);
        const QVariant avant = SqlValeur(QString::fromUtf8(k.compte));
        try {
            k.ecrit("Lot #5");
            ADD_FAILURE() << "accepted";
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.description, Lire_Lang("Famille0001mes", {{"|1", "Lot #5"}}));
            // Checked apart from the equality above, which would also hold if the message text had
            // no place for the name.
            EXPECT_TRUE(e.description.contains("Lot #5"));
        }
        EXPECT_EQ(SqlValeur(QString::fromUtf8(k.compte)), avant);
        // Nothing pending: the next write is the only one.
        k.ecrit("Lot n'5");
        // Whichever table the case writes to, one of the three counts is 1 and the others 0, so
        // the same sum serves all the cases.
        EXPECT_EQ(SqlValeur("SELECT count(*) FROM Pays WHERE PayLib = 'Lot n#5'").toInt() +
                      SqlValeur("SELECT count(*) FROM Cru WHERE CruLib = 'Lot n#5'").toInt() +
                      SqlValeur("SELECT count(*) FROM Client WHERE Nom = 'Lot n#5'").toInt(),
                  1);
        // Undoes the accepted write whichever case made it. Without this the next sum would be 2,
        // and the wine's name must be back in both the table and the record.
        Sql("UPDATE Cru SET CruLib = 'Latour' WHERE CruLib = 'Lot n#5'");
        Sql("DELETE FROM Pays WHERE PayLib = 'Lot n#5'");
        Sql("DELETE FROM Client WHERE Nom = 'Lot n#5'");
        latour.CruLib = "Latour";
    }
    Pays_Close();
    Client_Close();
}

// Many adds, renames and deletes in several orders, walks now and then: the
// family's walk then gives every row of the table, in the table's order, Nb
// its count, and the finds reach each row.
TEST_F(ChangementTest, WalksAndFindsAfterManyWritesSeeEveryRow)
{
    // Reads the file through a connection of its own, so the expected rows do not come from the
    // family's own recordset.
    auto ids = [&](const QString& sql) {
        adodb::Connection c;
        c.Open(fichier);
        QList<int> v;
        for (const QVariantList& ligne : c.Query(sql))
            v << ligne[0].toInt();
        return v;
    };
    for (quint32 graine : {1u, 7u, 12345u}) {
        SCOPED_TRACE(graine);
        // Closed before their tables are emptied by Sql, then reset, so that no count or position
        // from the previous seed survives.
        Pays_Close();
        Entree_Close();
        Sql("DELETE FROM Entree");
        Sql("DELETE FROM Pays WHERE Pay_Id <> ?", {kFrance});
        gEtatPays.reinitialise();
        gEtatEntree.reinitialise();
        quint32 x = graine;
        // A linear congruential generator: x wraps at 32 bits by unsigned arithmetic, and the
        // upper half is used because the low bits repeat quickly. It gives 0 to n - 1. From seed
        // 1, x becomes 1103527590, its upper half is 16838, and tire(10) gives 8.
        auto tire = [&](int n) {
            x = x * 1103515245u + 12345u;
            return int((x >> 16) % quint32(n));
        };
        QStringList noms;     // countries the test wrote, as typed
        QList<int> changees;  // entries whose quantity was changed
        for (int i = 0; i < 120; ++i) {
            const int op = tire(10);
            // Of the ten values, 0 to 3 add, 4 and 5 rename, 6 deletes, 7 and 8 write entries and
            // 9 walks. Below three names it adds whatever was drawn, so a rename or delete has a
            // name to pick and at least two remain.
            if (op < 4 || noms.size() < 3) {
                Rec_Pays p;
                p.PayLib = QString("Pays %1'%2").arg(QChar(u'A' + tire(26))).arg(i);
                Pays_AddNew(p);
                noms << p.PayLib.trimmed();
            } else if (op < 6) {
                Rec_Pays p;
                p.PayLib = noms[tire(int(noms.size()))];
                Pays_FindByLib(p);
                ASSERT_EQ(gEtatPays.Fin, 0);
                const QString nouveau = QString("Pays %1 %2").arg(QChar(u'a' + tire(26))).arg(i);
                noms.replace(noms.indexOf(p.PayLib.trimmed()), nouveau);
                p.PayLib = nouveau;
                Pays_Update(p);
            } else if (op < 7) {
                Rec_Pays p;
                // Taken out of the list in the same step as the row, or the final finds would look
                // for a deleted country.
                p.PayLib = noms.takeAt(tire(int(noms.size())));
                Pays_FindByLib(p);
                ASSERT_EQ(gEtatPays.Fin, 0);
                Pays_Delete();
            } else if (op < 9) {
                // Entries of the held owner and of the other; one changed or deleted now and then.
                Rec_Entree e = Cle<Rec_Entree>(tire(4) ? kDupont : kMartin, {.mil = 1 + tire(2)});
                e.QtéCnt = 1 + tire(6);
                e.Fou_Id = kCaviste;
                Entree_AddNew(e);
                if (tire(3) == 0 && e.Cli_Id == kDupont) {
                    Entree_FindById(e);
                    if (tire(2)) {
                        // Quantities are drawn from 1 to 6, so 99 can come only from this update.
                        // An entry is changed or deleted right after it is added and not picked
                        // again, so the ids in changees still have their rows at the end.
                        e.QtéCnt = 99;
                        Entree_Update(e);
                        changees << e.MvE_Id;
                    } else {
                        Entree_Delete();
                    }
                }
            } else {
                // A few steps of a walk: the rows are read in the middle of the writes.
                Rec_Pays p;
                Pays_MoveFirst(p);
                Pays_MoveNext(p);
                Rec_Entree e;
                Entree_MoveFirst(e);
            }
        }
        QList<int> vus;
        Rec_Pays p;
        for (Pays_MoveFirst(p); gEtatPays.Fin == 0; Pays_MoveNext(p))
            vus << p.Pay_Id;
        // Compares order as well as content: a row skipped, repeated or misplaced by the walk
        // makes the lists differ.
        EXPECT_EQ(vus, ids("SELECT Pay_Id AS i FROM Pays ORDER BY PayLib"));
        EXPECT_EQ(gEtatPays.Nb, SqlValeur("SELECT count(*) FROM Pays").toInt());
        for (const QString& nom : noms) {
            Rec_Pays f;
            f.PayLib = nom;
            Pays_FindByLib(f);
            EXPECT_EQ(f.Pay_Id, SqlValeur("SELECT Pay_Id FROM Pays WHERE PayLib = ?",
                                          {QString(nom).replace(u'\'', u'#')})
                                    .toInt())
                << nom.toStdString();
        }
        vus.clear();
        Rec_Entree e;
        for (Entree_MoveFirst(e); gEtatEntree.Fin == 0; Entree_MoveNext(e))
            vus << e.MvE_Id;
        // The walk covers owner 1 alone, though Martin's entries are in the table too.
        EXPECT_EQ(vus, ids("SELECT MvE_Id AS i FROM Entree WHERE Cli_Id = 1 ORDER BY MvE_Id"));
        EXPECT_EQ(gEtatEntree.Nb, SqlValeur("SELECT count(*) FROM Entree WHERE Cli_Id = 1").toInt());
        for (int id : changees)
            EXPECT_EQ(SqlValeur("SELECT QtéCnt FROM Entree WHERE MvE_Id = ?", {id}).toInt(), 99) << id;
        for (int mil : {1, 2}) {
            Rec_Entree k = Cle<Rec_Entree>(kDupont, {.mil = mil});
            // With several entries of the same key the find must give the one with the highest id.
            // If none is left, coalesce gives 0, the id expected in a record whose find failed.
            Entree_FindByKey(k);
            EXPECT_EQ(k.MvE_Id, SqlValeur("SELECT coalesce(max(MvE_Id), 0) FROM Entree WHERE Cli_Id = 1 AND "
                                          "Mil_Id = ?",
                                          {mil})
                                    .toInt());
        }
    }
    Pays_Close();
}

}  // namespace
}  // namespace cave
