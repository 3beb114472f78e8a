/*
 * Gives the report tests a filled database and helpers that add stock, racks and movements to it.
 * SetUp resets the report globals, opens the test's connection cnx and inserts the reference rows
 * with fixed ids. A test then adds its own rows through cnx and calls Ouvre, which opens the
 * program's tables if needed and selects the owner. After a report has run, Ids reads the result
 * from the shared globals gLignesEtat and gNbLignesEtat, and TearDown empties these again so that
 * nothing carries over to the next test.
 */
#pragma once
// A small cellar for the report tests: two owners (Claire, Bruno), wines of two
// countries, stock lines with their classifications, racks and movements,
// with the program's own connection and table set open.
#include <QtCore/QVariantList>
#include <gtest/gtest.h>

#include "ImprimanteEnPanne.h"
#include "DbSupport.h"
#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/cellar/Ouverture.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "platform/adodb/Connection.h"
#include "platform/print/Printer.h"
#include "platform/vb/Vb.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Fvadu6.h"
#include "reports/Fvadu8.h"
#include "reports/FvaduA.h"

namespace etat {

// These constants repeat the ids written out in the INSERT statements of SetUp. Changing one side
// alone makes rows point at the wrong wine, owner or country.
inline constexpr int kClaire = 1, kBruno = 2;
inline constexpr int kFrance = 1, kItalie = 2;
inline constexpr int kRouge = 1, kBlanc = 2;
inline constexpr int kMedoc = 1, kChianti = 2;
inline constexpr int kLatour = 1, kVignes = 2, kOrme = 3, kClassico = 4;
inline constexpr int k2015 = 1, k2018 = 2;
inline constexpr int kBouteille = 1, kMagnum = 2;
inline constexpr int kSansClasse = 1, kGrandCru = 2;

// The defaults describe a valid line, six bottles of Latour 2015 for Claire, so a test sets only
// what it is about. Country, region and appellation are absent because they follow from cru.
struct Ligne {
    int cli = kClaire;
    int cru = kLatour;
    int mil = k2015;
    int cnt = kBouteille;
    int qte = 6;
    double prix = 10;
    int avant = 0, apres = 0, garde = 0;
    double pic = 0;
    const char* empl = "Cave";
    int cla = kGrandCru;
    int cat = kRouge;
};

// The report globals as a test starts them (locale pinned), and as it leaves them.
inline void GlobauxAuDepart()
{
    vb::setSeparators(u'.', u',');
    gFmtDate = QStringLiteral("E");
    gModeEtat = QStringLiteral("0");
    gFiltreBoire = QStringLiteral("0");
    gTriDate = 0;
    gAffValeur = false;
    gTypeMvt = 7;
    gRefDebut = gRefFin = 0;
    gNbLignesEtat = 0;
    gNbCriteres = 0;
    for (QString& c : gCriteres)
        c.clear();
}

inline void GlobauxALaFin()
{
    gModeEtat.clear();
    gFiltreBoire.clear();
    // The count goes to zero together with the array, since Ids trusts the count when it indexes
    // the rows.
    gNbLignesEtat = 0;
    gLignesEtat.ReDim(0);
    Selection_Clear();
}

// The owner of the reports and the currency.
inline void ChoisitClient(int cli)
{
    // The order matters: the owner's record has to be loaded before its Monnaie can be used to
    // find the currency. Claire leads to the euro and Bruno to the franc.
    gClient.Cli_Id = gCliId = cli;
    Client_FindById(gClient);
    gDeviseCli.Dev_Id = gClient.Monnaie;
    Devise_FindById(gDeviseCli);
}

using testsupport::ImprimanteEnPanne;

class EtatCave : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        GlobauxAuDepart();
        // Parents and children agree on their ids: the first three wines belong to country, region
        // and appellation 1, Classico to 2. Vignes and Orme differ from Latour in title or
        // article, which gives the tests several forms of a wine's name.
        const char* lignes[] = {
            "INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, Dev_Id, DevMaj) VALUES ('Euro','EUR',1,-1,'0',1,'x')",
            "INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, Dev_Id, DevMaj) VALUES ('Franc','CHF',1,0,'0',2,'x')",
            "INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, Cli_Id, CliMaj) VALUES ('Martin','Claire',' ',1,1,'x')",
            "INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, Cli_Id, CliMaj) VALUES ('Durand','Bruno',' ',2,2,'x')",
            "INSERT INTO Pays (PayLib, PayLAb, Pay_Id, PayMaj) VALUES ('FRANCE','FR',1,'x')",
            "INSERT INTO Pays (PayLib, PayLAb, Pay_Id, PayMaj) VALUES ('Italie','IT',2,'x')",
            "INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES ('Bordeaux',' ',1,1,'x')",
            "INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES ('Toscane',' ',2,2,'x')",
            "INSERT INTO Categ (CatLib, CatLAb, Cat_Id, CatMaj) VALUES ('Rouge',' ',1,'x')",
            "INSERT INTO Categ (CatLib, CatLAb, Cat_Id, CatMaj) VALUES ('Blanc',' ',2,'x')",
            "INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, App_Id, AppMaj) VALUES ('Médoc',' ',1,1,1,'x')",
            "INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, App_Id, AppMaj) VALUES ('Chianti',' ',2,2,2,'x')",
            "INSERT INTO Titre (TitLib, Tit_Id, TitMaj) VALUES ('.',1,'x')",
            "INSERT INTO Titre (TitLib, Tit_Id, TitMaj) VALUES ('Clos',2,'x')",
            "INSERT INTO Art (ArtLib, Art_Id, ArtMaj) VALUES (' ',1,'x')",
            "INSERT INTO Art (ArtLib, Art_Id, ArtMaj) VALUES ('des',2,'x')",
            "INSERT INTO Art (ArtLib, Art_Id, ArtMaj) VALUES ('d#',3,'x')",
            "INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, CruMaj)"
            " VALUES ('Latour',' ',' ',1,1,1,1,1,1,0,'x')",
            "INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, CruMaj)"
            " VALUES ('Vignes',' ',' ',2,1,1,1,2,2,0,'x')",
            "INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, CruMaj)"
            " VALUES ('Orme',' ',' ',3,1,1,1,1,3,0,'x')",
            "INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, CruMaj)"
            " VALUES ('Classico',' ',' ',4,2,2,2,1,1,0,'x')",
            "INSERT INTO Mill (MilLib, Mil_Id, MilMaj) VALUES ('2015',1,'x')",
            "INSERT INTO Mill (MilLib, Mil_Id, MilMaj) VALUES ('2018',2,'x')",
            "INSERT INTO Cont (CntLib, CntLab, CntVol, Cnt_Id, CntMaj) VALUES ('Bouteille',' ',0.75,1,'x')",
            "INSERT INTO Cont (CntLib, CntLab, CntVol, Cnt_Id, CntMaj) VALUES ('Magnum',' ',1.5,2,'x')",
            "INSERT INTO Classement (ClaLib, ClaLab, Cla_Id, ClaMaj) VALUES ('.',' ',1,'x')",
            "INSERT INTO Classement (ClaLib, ClaLab, Cla_Id, ClaMaj) VALUES ('Grand cru',' ',2,'x')",
            "INSERT INTO TypFou (TFoLib, TFo_Id, TFoMaj) VALUES ('Caviste',1,'x')",
            "INSERT INTO Fournisseur (FouNom, FouAdr, FouCPo, FouVil, FouTel, FouFax, FouObs, TFo_Id, Fou_Id, FouMaj)"
            " VALUES ('Nicolas',' ',' ',' ',' ',' ',' ',1,1,'x')",
        };
        // The base class's SetUp has to run before this, as the connection works on the file of
        // the test base.
        cnx.Open(fichier);
        for (const char* sql : lignes)
            cnx.Execute(QString::fromUtf8(sql));
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the connection is closed and the globals are emptied before the
        // base class does its own cleaning up.
        cnx.Close();
        GlobauxALaFin();
        BaseTest::TearDown();
    }

    // Opens the program's table set as owner cli.
    void Ouvre(int cli = kClaire)
    {
        // The guard lets a test call Ouvre again to change owner without opening the tables twice.
        // The tables come first because ChoisitClient looks up its records in them.
        if (gBaseOuverte == 0)
            Ouvrir_Tables();
        ChoisitClient(cli);
    }

    // A stock line with its wine's classification; its id.
    int Stock(const Ligne& l)
    {
        // Classico is the only Italian wine. The country id also serves as the region id in the
        // inserts, which works because Bordeaux is 1 like France and Toscane 2 like Italy.
        const int pays = l.cru == kClassico ? kItalie : kFrance;
        const int app = l.cru == kClassico ? kChianti : kMedoc;
        // Some fields go to columns of another name: garde is stored in QtéCnd, pic in MntOri, and
        // prix in both PrixUn and PrixUE.
        cnx.Execute("INSERT INTO Solde (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, QtéCnd,"
                    " QtéCnt, PrixUn, PrixUE, Avant, Apres, Empl, DevOri, MntOri, SolMaj)"
                    " VALUES (?,?,?,?,?,?,?,?,0,?,?,?,?,?,?,?,'EUR',?,'x')",
                    {l.cli, pays, pays, l.cat, app, l.cru, l.mil, l.cnt, l.garde, l.qte, l.prix, l.prix, l.avant,
                     l.apres, QString::fromUtf8(l.empl), l.pic});
        // The highest id is the row just inserted, as long as ids grow and nothing else writes in
        // between.
        const int id = cnx.Scalar("SELECT max(Sol_Id) FROM Solde").toInt();
        // A classification belongs to the wine and year, not to the stock line, so it is inserted
        // once. The first line decides: a second one for the same wine, even in another container,
        // has its cla ignored.
        if (!cnx.Scalar("SELECT count(*) FROM ClaVin WHERE Pay_Id=? AND Cat_Id=? AND App_Id=? AND Cru_Id=? AND Mil_Id=?",
                        {pays, l.cat, app, l.cru, l.mil})
                 .toInt())
            cnx.Execute("INSERT INTO ClaVin (Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cla_Id, CVnMaj)"
                        " VALUES (?,?,?,?,?,?,?,'x')",
                        {pays, pays, l.cat, app, l.cru, l.mil, l.cla});
        return id;
    }

    // A rack of the owner; its id.
    int Casier(const char* nom, int cli = kClaire)
    {
        // Tab gets a single zero byte, so the rack has a name and an owner but no usable cells of
        // its own; Cellules adds those as rows of RDt.
        cnx.Execute("INSERT INTO Rng (Nom, Tab, Cli_Id, RngMaj) VALUES (?, ?, ?, 'x')",
                    {QString::fromUtf8(nom), QByteArray(1, '\0'), cli});
        return cnx.Scalar("SELECT max(Rng_Id) FROM Rng").toInt();
    }

    void Cellules(int sol, int rng, int n)
    {
        for (int i = 0; i < n; ++i)
            cnx.Execute("INSERT INTO RDt (Lig, Col, Sol_Id, Rng_Id, RDtMaj) VALUES ('A', ?, ?, ?, 'x')",
                        {QString::number(sol * 100 + i), sol, rng});
    }

    // A movement of the line's wine; its id.
    int Mouvement(bool entree, const Ligne& l, double date, int qte = 6, double prix = 10)
    {
        // The quantity and price come from the method's own arguments; those in the Ligne are not
        // used here.
        const int pays = l.cru == kClassico ? kItalie : kFrance;
        const int app = l.cru == kClassico ? kChianti : kMedoc;
        const QString t = entree ? QStringLiteral("Entree") : QStringLiteral("Sortie");
        const QDate d = vb::oleToDate(date);
        // Entries and exits share one statement. Only an entry has a supplier, so the column in %2
        // and its value in %4 are filled or left empty together, otherwise columns and values
        // would no longer match. Supplier 1 is the one inserted by SetUp.
        cnx.Execute(QStringLiteral("INSERT INTO %1 (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id,"
                                   " Cnd_Id, %2 QtéCnd, QtéCnt, PrixUn, PrixUE, DevOri, MntOri, Date, Dat1, Dat2, %3)"
                                   " VALUES (?,?,?,?,?,?,?,?,0,%4 0,?,?,?,'EUR',0,?,?,?,'x')")
                        .arg(t, entree ? QStringLiteral("Fou_Id,") : QString(),
                             entree ? QStringLiteral("MvEMaj") : QStringLiteral("MvSMaj"),
                             entree ? QStringLiteral("1,") : QString()),
                    {l.cli, pays, pays, l.cat, app, l.cru, l.mil, l.cnt, qte, prix, prix, date,
                     d.toString(QStringLiteral("yyyyMMdd")), d.toString(QStringLiteral("yyyyMM"))});
        // Each direction has its own table and id column, so an entry and an exit may return the
        // same number.
        return cnx.Scalar(QStringLiteral("SELECT max(%1) FROM %2")
                              .arg(entree ? QStringLiteral("MvE_Id") : QStringLiteral("MvS_Id"), t))
            .toInt();
    }

    // Stock-line ids of the report rows, in order.
    static std::vector<int> Ids()
    {
        std::vector<int> v;
        // The report rows are counted from 1, so the loop includes gNbLignesEtat itself.
        for (int i = 1; i <= gNbLignesEtat; ++i)
            v.push_back(gLignesEtat(i).Sol_Id);
        return v;
    }

    // Separate from the connection the program opens in Ouvre; the helpers write and read their
    // rows through this one.
    adodb::Connection cnx;

private:
    // A next step of the report road, which a test may replace: the
    // program's own again after each test.
    template <class F> struct Suite {
        // Saved when the fixture is constructed, before SetUp and the test body can change it. The
        // destructor puts it back after TearDown, even when an assertion ended the test early.
        decltype(F::gSuite) avant = F::gSuite;
        ~Suite() { F::gSuite = avant; }
    };
    Suite<Fvadu6> m_suite6;
    Suite<Fvadu8> m_suite8;
    Suite<FvaduA> m_suiteA;
};

}  // namespace etat
