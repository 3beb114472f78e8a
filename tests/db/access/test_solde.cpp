#include <gtest/gtest.h>

#include <functional>

#include "CaveTest.h"
#include "base/EtatRapport.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Categ.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "platform/ui/ListSink.h"
#include "platform/vb/Error.h"

using namespace cave;

class SoldeTest : public CaveTest {};

namespace {

// Sets the current records (or their new-values twins) to a wine of Dupont;
// the country that each find does not read is a wrong one.
void Courants(Vin v, bool nouveaux)
{
    gClient.Cli_Id = kDupont;
    Rec_Terroir& t = nouveaux ? gTerroirNouv : gTerroir;
    t.Ter_Id = kBordeaux;
    t.Pay_Id = nouveaux ? 99 : kFrance;
    (nouveaux ? gPaysNouv : gPays).Pay_Id = nouveaux ? kFrance : 99;
    (nouveaux ? gCategNouv : gCateg).Cat_Id = v.cat;
    (nouveaux ? gAppNouv : gApp).App_Id = kMedoc;
    (nouveaux ? gCruNouv : gCru).Cru_Id = v.cru;
    (nouveaux ? gMillNouv : gMill).Mil_Id = v.mil;
    (nouveaux ? gContNouv : gCont).Cnt_Id = v.cnt;
}

TEST_F(SoldeTest, FindsLoadTheLineAndLeaveNoFilter)
{
    const Vin latour15, latour18{kRouge, kLatour, k2018}, margauxMag{kBlanc, kMargaux, k2015, kMagnum};
    const int l1 = Ligne(kDupont, latour15);
    const int l2 = Ligne(kDupont, latour18);
    const int l3 = Ligne(kDupont, margauxMag);
    const int autre = Ligne(kMartin, latour18);

    struct Cas {
        const char* nom;
        std::function<void(Rec_Solde&)> trouve;
        int attendu;  // 0: no line
    };
    const Cas cas[] = {
        {"ByKey",
         [](Rec_Solde& r) {
             r = Cle<Rec_Solde>(kDupont, {kRouge, kLatour, k2018});
             Solde_FindByKey(r);
         },
         l2},
        {"ByKeyCnt",
         [](Rec_Solde& r) {
             r = Cle<Rec_Solde>(kDupont, {kRouge, kLatour, k2018});
             Solde_FindByKeyCnt(r);
         },
         l2},
        {"ByKeyNoCnt",
         [](Rec_Solde& r) {
             r = Cle<Rec_Solde>(kDupont, {kBlanc, kMargaux, k2015});
             Solde_FindByKeyNoCnt(r);
         },
         l3},
        {"ByKey other container",
         [](Rec_Solde& r) {
             r = Cle<Rec_Solde>(kDupont, {kBlanc, kMargaux, k2015});
             Solde_FindByKey(r);
         },
         0},
        {"CurrentKey",
         [](Rec_Solde& r) {
             gCliId = kDupont, gPayId = kFrance, gTerId = kBordeaux, gCatId = kRouge, gAppId = kMedoc;
             gCruId = kLatour, gMilId = k2018, gCntId = kBouteille;
             Solde_FindCurrentKey(r);
         },
         l2},
        {"Current",
         [&](Rec_Solde& r) {
             Courants(margauxMag, false);
             Solde_FindCurrent(r);
         },
         l3},
        {"CurrentNew",
         [&](Rec_Solde& r) {
             Courants(latour15, true);
             Solde_FindCurrentNew(r);
         },
         l1},
        {"ById",
         [&](Rec_Solde& r) {
             r.Sol_Id = l3;
             Solde_FindById(r);
         },
         l3},
        {"ById of another owner",
         [&](Rec_Solde& r) {
             r.Sol_Id = autre;
             Solde_FindById(r);
         },
         0},
    };
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        const QVariant avant = gEtatSolde.Signet;
        Rec_Solde r;
        r.Empl = "reste";
        k.trouve(r);
        EXPECT_TRUE(gEtatSolde.Rs->Filter().empty());
        if (k.attendu) {
            EXPECT_EQ(gEtatSolde.Fin, 0);
            EXPECT_EQ(r.Sol_Id, k.attendu);
            EXPECT_EQ(gEtatSolde.Signet.toInt(), k.attendu);
            EXPECT_EQ(r.QtéCnt, 6);
        } else {
            EXPECT_EQ(gEtatSolde.Fin, -1);
            EXPECT_EQ(r.Sol_Id, 0);
            EXPECT_EQ(r.Cru_Id, 0);
            EXPECT_EQ(r.Empl.str(), QString(64, ' '));
            EXPECT_EQ(gEtatSolde.Signet, avant);
        }
    }
    EXPECT_EQ(gEtatSolde.Nb, 3);

    // No filter after a find: the walk goes on from the owner's first line.
    Rec_Solde r;
    r.Sol_Id = l3;
    Solde_FindById(r);
    Solde_MoveNext(r);
    EXPECT_EQ(r.Sol_Id, l2);
    Solde_MoveNext(r);
    Solde_MoveNext(r);
    EXPECT_EQ(gEtatSolde.Fin, -1);
    Solde_MoveNext(r);  // past the end again: no failure
    EXPECT_EQ(gEtatSolde.Fin, -1);

    // Update rewrites the line found, not the recordset's current row.
    r.Sol_Id = l2;
    Solde_FindById(r);
    r.QtéCnt = 5;
    r.Empl = "Cave l'est";
    Solde_Update(r);
    EXPECT_EQ(SqlValeur("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {l2}).toInt(), 5);
    EXPECT_EQ(SqlValeur("SELECT Empl FROM Solde WHERE Sol_Id = ?", {l2}).toString(), "Cave l'est");
    EXPECT_EQ(SqlValeur("SELECT QtéCnt FROM Solde WHERE Sol_Id = ?", {l1}).toInt(), 6);
    EXPECT_EQ(gModifBase, "1");
}

TEST_F(SoldeTest, DrinkingWindowKeepsPlausibleYears)
{
    struct Cas {
        double stocke, lu;
    };
    const Cas cas[] = {
        {2015.202, 2015.202},   {1850.202, 0.202}, {2015, 2015}, {12345.2, 0.2}, {2015.0001, 2015}, {0, 0},
        {2015.20196, 2015.202},  // rounded to the whole year
    };
    std::vector<int> ids;
    int cnd = 0;
    for (const Cas& k : cas)
        ids.push_back(Ligne(kDupont, {}, ++cnd, k.stocke));
    for (size_t i = 0; i < ids.size(); ++i) {
        Rec_Solde r;
        r.Sol_Id = ids[i];
        Solde_FindById(r);
        EXPECT_DOUBLE_EQ(r.MntOri, cas[i].lu) << cas[i].stocke;
    }
}

TEST_F(SoldeTest, AddNewReloadsTheStoredLineByItsId)
{
    const int premier = Ligne(kDupont, {});
    Solde_Open();
    const int nb = gEtatSolde.Nb;

    // Same owner, wine and container in another packaging: the new line comes back, not the first.
    Rec_Solde r = Cle<Rec_Solde>(kDupont, {});
    r.Cnd_Id = 3;
    r.QtéCnt = 12;
    r.DevOri = "";
    r.Empl = "  ";
    r.MntOri = 2016.2022;
    Solde_AddNew(r);
    EXPECT_EQ(gEtatSolde.Fin, 0);
    EXPECT_GT(r.Sol_Id, premier);
    EXPECT_EQ(r.Cnd_Id, 3);
    EXPECT_EQ(gEtatSolde.Nb, nb + 1);
    EXPECT_EQ(gEtatSolde.Signet.toInt(), r.Sol_Id);
    EXPECT_EQ(SqlValeur("SELECT Empl FROM Solde WHERE Sol_Id = ?", {r.Sol_Id}).toString(), QString(64, ' '));
    EXPECT_EQ(SqlValeur("SELECT DevOri FROM Solde WHERE Sol_Id = ?", {r.Sol_Id}).toString(), "   ");
    EXPECT_EQ(gModifBase, "1");

    // Another owner's line is stored and reported as such, but not held by the family.
    Rec_Solde m = Cle<Rec_Solde>(kMartin, {});
    m.QtéCnt = 2;
    Solde_AddNew(m);
    EXPECT_EQ(gEtatSolde.Fin, 0);
    EXPECT_GT(m.Sol_Id, r.Sol_Id);
    EXPECT_EQ(m.Cli_Id, kMartin);
    EXPECT_EQ(m.QtéCnt, 2);
    EXPECT_EQ(gEtatSolde.Nb, nb + 1);
    EXPECT_EQ(SqlValeur("SELECT Cli_Id FROM Solde WHERE Sol_Id = ?", {m.Sol_Id}).toInt(), kMartin);
    // Its update is refused rather than written over one of the owner's lines.
    m.QtéCnt = 99;
    EXPECT_THROW(Solde_Update(m), vb::Error);
    EXPECT_EQ(SqlValeur("SELECT max(QtéCnt) FROM Solde").toInt(), 12);

    Rec_Solde t;
    t.Sol_Id = m.Sol_Id;
    Solde_FindById(t);
    EXPECT_EQ(gEtatSolde.Fin, -1);
    // Reopened for that owner, the family holds it.
    Solde_Close();
    Proprietaire(kMartin);
    t.Sol_Id = m.Sol_Id;
    Solde_FindById(t);
    EXPECT_EQ(gEtatSolde.Fin, 0);
    EXPECT_EQ(gEtatSolde.Nb, 1);
}

TEST_F(SoldeTest, ColourAndVintageLists)
{
    // Latour in bottles: 2015 red, 2018 red, 2015 white; in magnums: 2015 red.
    Ligne(kDupont, {kRouge, kLatour, k2015});
    Ligne(kDupont, {kRouge, kLatour, k2018});
    Ligne(kDupont, {kBlanc, kLatour, k2015});
    const int magnum = Ligne(kDupont, {kRouge, kLatour, k2015, kMagnum});

    ui::StringListSink liste;
    liste.AddItem("ancien");
    Rec_Solde r = Cle<Rec_Solde>(kDupont, {});
    ListeCatSol(r, liste);
    EXPECT_EQ(liste.texts, QStringList({"Rouge", "Blanc"}));
    EXPECT_EQ(gEtatSolde.NbFiltre, 2);
    EXPECT_EQ(r.Cli_Id, kDupont);  // untouched
    EXPECT_TRUE(gEtatSolde.Rs->Filter().empty());

    // One line: loaded, the list left alone.
    liste.texts = {"garde"};
    r = Cle<Rec_Solde>(kDupont, {kRouge, kLatour, k2015, kMagnum});
    ListeCatSol(r, liste);
    EXPECT_EQ(gEtatSolde.Fin, 0);
    EXPECT_EQ(r.Sol_Id, magnum);
    EXPECT_EQ(gEtatSolde.Signet.toInt(), magnum);
    EXPECT_EQ(liste.texts, QStringList({"garde"}));

    // None: the record cleared, the list left alone.
    r = Cle<Rec_Solde>(kDupont, {kRouge, kMargaux});
    ListeCatSol(r, liste);
    EXPECT_EQ(gEtatSolde.Fin, -1);
    EXPECT_EQ(r.Cru_Id, 0);
    EXPECT_EQ(gEtatSolde.NbFiltre, 0);
    EXPECT_EQ(liste.texts, QStringList({"garde"}));

    // Vintages of the red Latour: one entry per line, with or without the container.
    r = Cle<Rec_Solde>(kDupont, {});
    ListeMilSol(r, liste);
    EXPECT_EQ(liste.texts, QStringList({"2015", "2018", "2015"}));
    EXPECT_EQ(gEtatSolde.NbFiltre, 3);
    EXPECT_EQ(gIndice, 3);
    ListeMilSolCnt(r, liste);
    EXPECT_EQ(liste.texts, QStringList({"2015", "2018"}));
    EXPECT_TRUE(gEtatSolde.Rs->Filter().empty());
}

TEST_F(SoldeTest, DeleteByIdAndClear)
{
    const int a = Ligne(kDupont, {});
    const int b = Ligne(kDupont, {kRouge, kLatour, k2018});
    const int autre = Ligne(kMartin, {});
    Rec_Solde r;
    r.Sol_Id = b;
    Solde_FindById(r);
    r.Sol_Id = a;  // the line chosen by the record's id, not by the bookmark
    Solde_Delete(r);
    EXPECT_EQ(gEtatSolde.Nb, 1);
    EXPECT_EQ(SqlValeur("SELECT count(*) FROM Solde WHERE Sol_Id = ?", {b}).toInt(), 1);
    r.Sol_Id = autre;
    EXPECT_THROW(Solde_Delete(r), vb::Error);
    EXPECT_TRUE(gEtatSolde.Rs->Filter().empty());
    r.Sol_Id = b;
    Solde_Delete(r);
    EXPECT_EQ(gEtatSolde.Nb, 0);
    EXPECT_EQ(gEtatSolde.Fin, -1);

    gSolde = Cle<Rec_Solde>(kDupont, {});
    gSolde.MntOri = 2015.2;
    gSolde.Empl = "Cave";
    Solde_Clear();
    EXPECT_EQ(gSolde.Cli_Id, 0);
    EXPECT_EQ(gSolde.MntOri, 0);
    EXPECT_EQ(gSolde.Empl.str(), QString(64, ' '));
    EXPECT_EQ(gSolde.SolMaj.str(), "0000000000000000");
}

}  // namespace

TEST_F(SoldeTest, MajColonneWritesOneDrinkingWindowColumnOnly)
{
    const int id = Ligne(kDupont, {}, 1, 2015.202);
    Solde_Open();
    auto ligne = [this, id] {
        return SqlValeur("SELECT Avant || '|' || Apres || '|' || QtéCnd || '|' || MntOri || '|' || QtéCnt || '|' || "
                         "SolMaj FROM Solde WHERE Sol_Id = ?",
                         {id})
            .toString();
    };
    Rec_Solde lue;
    lue.Sol_Id = id;
    Solde_FindById(lue);
    // Another column, or no line: nothing is written, nothing is marked changed.
    gModifBase = "0";
    EXPECT_FALSE(Solde_MajColonne(lue, "QtéCnt", 99));
    EXPECT_FALSE(Solde_MajColonne(lue, "Avant = 1, QtéCnt", 99));
    Rec_Solde aucune;
    EXPECT_FALSE(Solde_MajColonne(aucune, "Avant", 2030));
    EXPECT_EQ(ligne(), "0|0|0|2015.202|6|x");
    EXPECT_EQ(gModifBase, "0");

    // Years and quantities are whole; the drinking window's own value keeps its
    // decimals. The record read follows, so that one write comes after another.
    EXPECT_TRUE(Solde_MajColonne(lue, "Avant", 2020.6));
    EXPECT_TRUE(Solde_MajColonne(lue, "Apres", 2030));
    EXPECT_TRUE(Solde_MajColonne(lue, "QtéCnd", 3));
    EXPECT_TRUE(Solde_MajColonne(lue, "MntOri", 2016.5));
    const QStringList champs = ligne().split('|');
    EXPECT_EQ(champs.mid(0, 5), QStringList({"2021", "2030", "3", "2016.5", "6"}));
    EXPECT_EQ(champs[5].size(), 16) << "stamped";
    EXPECT_EQ(gModifBase, "1");
    EXPECT_EQ(QString("%1|%2|%3|%4").arg(lue.Avant).arg(lue.Apres).arg(lue.QtéCnd).arg(lue.MntOri),
              "2021|2030|3|2016.5");
}

// Another copy of the program writes between the read of a line and the
// write of one of its drinking-window columns: the write goes through only
// when the column and the other end of its pair are still as read.
TEST_F(SoldeTest, MajColonneWritesOnlyOverWhatItRead)
{
    const struct {
        const char* nom;
        const char* ailleurs;  // the other copy's write (?: the line)
        const char* colonne;
        double valeur;
        bool ecrite;
    } cas[] = {
        {"other end of the window", "UPDATE Solde SET Avant = 202512 WHERE Sol_Id = ?", "Apres", 202703,
         false},
        {"start of the window", "UPDATE Solde SET Apres = 202906 WHERE Sol_Id = ?", "Avant", 202812, false},
        {"the column itself", "UPDATE Solde SET Avant = 203001 WHERE Sol_Id = ?", "Avant", 203501, false},
        {"the other peak year", "UPDATE Solde SET MntOri = 2026.2027 WHERE Sol_Id = ?", "MntOri", 2028.2030,
         false},
        {"the keeping year", "UPDATE Solde SET QtéCnd = 2031 WHERE Sol_Id = ?", "QtéCnd", 2040, false},
        {"the line removed", "DELETE FROM Solde WHERE Sol_Id = ?", "Apres", 202703, false},
        {"other columns only", "UPDATE Solde SET QtéCnt = 2, QtéCnd = 2031, SolMaj = 'y' WHERE Sol_Id = ?",
         "Apres", 202703, true},
    };
    const QString fenetre =
        "SELECT Apres || '|' || Avant || '|' || MntOri || '|' || QtéCnd FROM Solde WHERE Sol_Id = ?";
    int cnd = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        const int id = Ligne(kDupont, {}, ++cnd, 2026.2030);
        Sql("UPDATE Solde SET Apres = 202601, Avant = 203012, QtéCnd = 2035 WHERE Sol_Id = ?", {id});
        Solde_Open();
        Rec_Solde lue;
        lue.Sol_Id = id;
        Solde_FindById(lue);
        ASSERT_EQ(lue.Avant, 203012);
        Sql(QString::fromUtf8(c.ailleurs), {id});
        const QString stocke = SqlValeur(fenetre, {id}).toString();
        gModifBase = "0";

        EXPECT_EQ(Solde_MajColonne(lue, QString::fromUtf8(c.colonne), c.valeur), c.ecrite);
        if (c.ecrite) {
            EXPECT_EQ(SqlValeur("SELECT Apres FROM Solde WHERE Sol_Id = ?", {id}).toInt(), 202703);
            EXPECT_EQ(gModifBase, "1");
            continue;
        }
        // Nothing written, not marked; the record read holds what is stored now.
        EXPECT_EQ(SqlValeur(fenetre, {id}).toString(), stocke);
        EXPECT_EQ(gModifBase, "0");
        if (stocke.isEmpty()) {
            EXPECT_EQ(lue.Sol_Id, 0);
            continue;
        }
        EXPECT_EQ(lue.Sol_Id, id);
        EXPECT_EQ(QString("%1|%2|%3|%4")
                      .arg(lue.Apres)
                      .arg(lue.Avant)
                      .arg(QString::number(lue.MntOri, 'g', 15))
                      .arg(lue.QtéCnd),
                  stocke);
    }
}

// The merge of a line a window showed with the line as stored now takes the
// drinking window's two ends as one value, and the price with its currency
// and its value in the reference one: a change of one by the window and of
// another by another writer is told, never stored half of each.
TEST_F(SoldeTest, AMergeTakesTheDrinkingWindowAndThePriceAsOne)
{
    Rec_Solde lue;
    lue.Sol_Id = 1;
    lue.Apres = 202601;
    lue.Avant = 204012;
    lue.PrixUn = lue.PrixUE = 60;
    lue.DevOri = "EUR";
    lue.Empl = "Cellar";
    const struct {
        const char* nom;
        std::function<void(Rec_Solde&)> fenetre, ailleurs;
        const char* conflits;
        const char* stockee;  // Apres-Avant PrixUn PrixUE DevOri Empl after the merge
    } cas[] = {
        {"one end each", [](Rec_Solde& r) { r.Apres = 203501; }, [](Rec_Solde& r) { r.Avant = 203012; },
         "Apres|Avant", "202601-203012 60 60 EUR Cellar"},
        {"the same start", [](Rec_Solde& r) { r.Apres = 203501; }, [](Rec_Solde& r) { r.Apres = 203501; }, "",
         "203501-204012 60 60 EUR Cellar"},
        {"the start, and the place", [](Rec_Solde& r) { r.Apres = 203501; },
         [](Rec_Solde& r) { r.Empl = "Garage"; }, "", "203501-204012 60 60 EUR Garage"},
        {"the price, and the currency", [](Rec_Solde& r) { r.PrixUn = r.PrixUE = 75; },
         [](Rec_Solde& r) { r.DevOri = "USD"; }, "PrixUn|PrixUE|DevOri", "202601-204012 60 60 USD Cellar"},
        {"the price, and the window's end", [](Rec_Solde& r) { r.PrixUn = r.PrixUE = 75; },
         [](Rec_Solde& r) { r.Avant = 203012; }, "", "202601-203012 75 75 EUR Cellar"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        Rec_Solde l = lue, fenetre = lue, stockee = lue;
        c.fenetre(fenetre);
        c.ailleurs(stockee);
        const QStringList conflits = Solde_Fusionne(l, fenetre, stockee);
        EXPECT_EQ(conflits.join('|'), c.conflits);
        EXPECT_EQ(QString("%1-%2 %3 %4 %5 %6")
                      .arg(stockee.Apres)
                      .arg(stockee.Avant)
                      .arg(stockee.PrixUn)
                      .arg(stockee.PrixUE)
                      .arg(stockee.DevOri.trimmed(), stockee.Empl.trimmed()),
                  c.stockee);
        // Told: what is stored now counts as read, for a save again.
        if (!conflits.isEmpty()) {
            EXPECT_EQ(l.Avant, stockee.Avant);
            EXPECT_EQ(l.DevOri.trimmed(), stockee.DevOri.trimmed());
        }
    }
}
