/*
 * Gives tests a data file filled by plain SQL, so the code under test has no part in preparing its
 * own input. The insert helpers each write one row and return its id, and the ids feed the next
 * helper: country, region, appellation, wine, then stock line. cru copies country and region from
 * its appellation's row and solde copies them from its wine, so the rows must be written in that
 * order. Table states are globals shared by the tests, which is why they are reset at both ends.
 */
#pragma once
// A small cellar for the colour, classification, vintage, summary, supplier,
// container and dish tests: rows written straight into the data file, and
// the state of those families reset around each test.
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/access/App.h"
#include "db/access/Categ.h"
#include "db/access/Classement.h"
#include "db/access/Client.h"
#include "db/access/Cond.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Famille.h"
#include "db/access/Fournisseur.h"
#include "db/access/Met.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Solde.h"
#include "db/access/Terroir.h"
#include "db/access/TypFou.h"
#include "db/access/TypMet.h"
#include "platform/adodb/Catalog.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/ListSink.h"

namespace famb {

// Drives both the closing and the reset below. A family used by a new test needs its state here,
// or Cave itself will neither close nor reset it; gEtatPays and gEtatApp, for instance, are not in
// the list.
inline std::vector<Rec_EtatTable*> Etats()
{
    return {&gEtatCateg, &gEtatClassement, &gEtatMill, &gEtatFournisseur, &gEtatTypFou,
            &gEtatCont,  &gEtatCond,       &gEtatMet,  &gEtatTypMet};
}

class Cave : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        Reinitialise();
        // client refers to currency 1, and cru to title 1 and article 1: these rows are there to
        // take those ids, so no other row should go in before them.
        Sql("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, DevMaj) VALUES "
            "('Euro','EUR',1,-1,'0','x')");
        Sql("INSERT INTO Titre (TitLib, TitMaj) VALUES ('.', 'x')");
        Sql("INSERT INTO Art (ArtLib, ArtMaj) VALUES (' ', 'x')");
    }
    void TearDown() override
    {
        // Closing comes first because famille::Close takes the very state that Reinitialise wipes.
        for (Rec_EtatTable* e : Etats())
            famille::Close(*e, true);
        Reinitialise();
        BaseTest::TearDown();
    }
    static void Reinitialise()
    {
        for (Rec_EtatTable* e : Etats()) {
            e->reinitialise();
            // Set by hand after reinitialise(), so Fin starts at 0 and Signet null whatever that
            // call leaves in them.
            e->Fin = 0;
            e->Signet = QVariant();
        }
    }

    int ajoute(const QString& table, const QString& colonnes, const QVariantList& valeurs, const QString& id)
    {
        // One mark per value: two values give VALUES (?,?). Table and column names are pasted into
        // the text, since SQL parameters can stand only for values.
        QStringList marques;
        for (int i = 0; i < valeurs.size(); ++i)
            marques << QStringLiteral("?");
        Sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, colonnes, marques.join(u',')),
            valeurs);
        // The new row is taken to have the highest id, which holds while rows are added with
        // rising ids.
        return SqlValeur(QStringLiteral("SELECT max(%1) FROM %2").arg(id, table)).toInt();
    }
    int client(const QString& nom)
    {
        return ajoute("Client", "Nom, Prénom, Adr1, Monnaie, CliMaj", {nom, " ", " ", 1, "x"}, "Cli_Id");
    }
    // The name is stored as given, so an apostrophe has to be passed in its stored form, as in
    // Rosé d#été.
    int categ(const QString& nom)
    {
        return ajoute("Categ", "CatLib, CatLAb, CatMaj", {nom, " ", "x"}, "Cat_Id");
    }
    int mill(const QString& lib) { return ajoute("Mill", "MilLib, MilMaj", {lib, "x"}, "Mil_Id"); }
    int cont(const QString& nom, double vol = 0.75)
    {
        return ajoute("Cont", "CntLib, CntLAb, CntVol, CntMaj", {nom, " ", vol, "x"}, "Cnt_Id");
    }
    int pays(const QString& nom)
    {
        return ajoute("Pays", "PayLib, PayLAb, PayMaj", {nom, " ", "x"}, "Pay_Id");
    }
    int terroir(const QString& nom, int pay)
    {
        return ajoute("Terroir", "TerLib, TerLab, Pay_Id, TerMaj", {nom, " ", pay, "x"}, "Ter_Id");
    }
    int app(const QString& nom, int pay, int ter)
    {
        return ajoute("App", "AppLib, AppLab, Pay_Id, Ter_Id, AppMaj", {nom, " ", pay, ter, "x"}, "App_Id");
    }
    // A wine of the appellation's country and region.
    int cru(const QString& nom, int appId)
    {
        const int pay = SqlValeur("SELECT Pay_Id FROM App WHERE App_Id = ?", {appId}).toInt();
        const int ter = SqlValeur("SELECT Ter_Id FROM App WHERE App_Id = ?", {appId}).toInt();
        return ajoute("Cru",
                      "CruLib, CruLab, CruCom, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, CruMaj",
                      {nom, " ", " ", pay, ter, appId, 1, 1, false, "x"}, "Cru_Id");
    }
    // A stock line of the wine, its country, region and appellation taken from it.
    int solde(int cli, int cruId, int cat, int mil, int cnt, int qte = 6)
    {
        // The values are matched to the 19 columns by position, so a column added to the text
        // needs its value at the same place in this list.
        QVariantList v{cli};
        for (const char* c : {"Pay_Id", "Ter_Id"})
            v << SqlValeur(QStringLiteral("SELECT %1 FROM Cru WHERE Cru_Id = ?").arg(c), {cruId});
        v << cat << SqlValeur("SELECT App_Id FROM Cru WHERE Cru_Id = ?", {cruId}) << cruId << mil << cnt;
        v << 0 << 0 << qte << 10.0 << 10.0 << 0 << 0 << " "
          << "EUR" << 0.0 << "x";
        return ajoute(
            "Solde",
            "Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, QtéCnd, QtéCnt, "
            "PrixUn, PrixUE, Avant, Apres, Empl, DevOri, MntOri, SolMaj",
            v, "Sol_Id");
    }
    // Drops a table of the data file, as an older file lacks it.
    void retire(const QString& table)
    {
        adodb::Connection c;
        c.Open(fichier);
        // SQLite keeps this setting per connection, so only c is affected. With it on, dropping a
        // table deletes its rows first, and rows elsewhere that refer to them could make the drop
        // fail.
        c.Execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        c.Execute(QStringLiteral("DROP TABLE %1").arg(table));
        // with the catalog's notes on it (its primary key)
        c.Execute(QStringLiteral("DELETE FROM %1 WHERE TableName = ?").arg(QLatin1String(adodb::kMetaTable)),
                  {table});
    }
};

}  // namespace famb
