/*
 * Seeds a test database with fixed reference rows, then lets tests add stock lines and movements
 * by direct SQL, without going through the access code under test. CaveTest resets the three
 * global table states before the seeding and closes the three families after each test. The
 * constants, the seed statements, Ligne, Mouvement and Cle all rely on the same ids, so they have
 * to change together. The current owner is shared global state, set through Proprietaire before a
 * family opens.
 */
#pragma once
// A small cellar for the stock and movement families: two owners, the
// reference rows their lines and movements point at, and the three families
// closed and reset around each test.
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "base/Selection.h"
#include "db/access/Client.h"
#include "db/access/Entree.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "platform/adodb/Connection.h"

namespace cave {

// Ids of the reference rows.
inline constexpr int kDupont = 1, kMartin = 2;
// Ids are per table, so equal numbers do not mean related rows: France and Bordeaux are both 1,
// one in Pay_Id and the other in Ter_Id.
inline constexpr int kFrance = 1, kBordeaux = 1, kBourgogne = 2;
inline constexpr int kRouge = 1, kBlanc = 2;
inline constexpr int kMedoc = 1;
inline constexpr int kLatour = 1, kMargaux = 2;
inline constexpr int k2015 = 1, k2018 = 2;
inline constexpr int kBouteille = 1, kMagnum = 2;
inline constexpr int kCaviste = 1;

// A wine identity: colour, wine, vintage, container (country, region and
// appellation are France, Bordeaux, Médoc).
struct Vin {
    // The defaults let a test name only what differs: Vin{kBlanc, kMargaux} is a white Margaux,
    // still 2015 and still in a Bouteille.
    int cat = kRouge, cru = kLatour, mil = k2015, cnt = kBouteille;
};

class CaveTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        // The cast gives every element of the braced list the same pointer type, which the loop
        // needs to deduce it.
        for (Rec_EtatTable* e : {static_cast<Rec_EtatTable*>(&gEtatSolde), &gEtatEntree, &gEtatSortie}) {
            e->reinitialise();
            e->Fin = 0;
            e->Signet = QVariant();
        }
        // Reset by name because the loop above sees only the Rec_EtatTable part.
        gEtatSolde.NbFiltre = 0;
        // Rows come before those that carry their ids: Devise before Client, Pays before Terroir,
        // Titre and Art before Cru. The literal ids must match the constants above, as Cru_Id 2
        // for Margaux matches kMargaux.
        const char* lignes[] = {
            "INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, Dev_Id, DevMaj) "
            "VALUES ('Euro','EUR',1,-1,'0',1,'x')",
            "INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, Cli_Id, CliMaj) VALUES ('Dupont',' ',' "
            "',1,1,'x')",
            "INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, Cli_Id, CliMaj) VALUES ('Martin',' ',' "
            "',1,2,'x')",
            "INSERT INTO Pays (PayLib, PayLAb, Pay_Id, PayMaj) VALUES ('France','FR',1,'x')",
            "INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES ('Bordeaux',' ',1,1,'x')",
            "INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES ('Bourgogne',' ',1,2,'x')",
            "INSERT INTO Categ (CatLib, CatLAb, Cat_Id, CatMaj) VALUES ('Rouge',' ',1,'x')",
            "INSERT INTO Categ (CatLib, CatLAb, Cat_Id, CatMaj) VALUES ('Blanc',' ',2,'x')",
            "INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, App_Id, AppMaj) VALUES ('Médoc',' ',1,1,1,'x')",
            "INSERT INTO Titre (TitLib, Tit_Id, TitMaj) VALUES ('.',1,'x')",
            "INSERT INTO Art (ArtLib, Art_Id, ArtMaj) VALUES (' ',1,'x')",
            "INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, "
            "Eff_Chk, "
            "CruMaj) VALUES ('Latour',' ',' ',1,1,1,1,1,1,0,'x')",
            "INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, "
            "Eff_Chk, "
            "CruMaj) VALUES ('Margaux',' ',' ',2,1,1,1,1,1,0,'x')",
            "INSERT INTO Mill (MilLib, Mil_Id, MilMaj) VALUES ('2015',1,'x')",
            "INSERT INTO Mill (MilLib, Mil_Id, MilMaj) VALUES ('2018',2,'x')",
            "INSERT INTO Cont (CntLib, CntLab, CntVol, Cnt_Id, CntMaj) VALUES ('Bouteille',' ',0.75,1,'x')",
            "INSERT INTO Cont (CntLib, CntLab, CntVol, Cnt_Id, CntMaj) VALUES ('Magnum',' ',1.5,2,'x')",
            "INSERT INTO TypFou (TFoLib, TFo_Id, TFoMaj) VALUES ('Caviste',1,'x')",
            "INSERT INTO Fournisseur (FouNom, FouAdr, FouCPo, FouVil, FouTel, FouFax, FouObs, TFo_Id, "
            "Fou_Id, "
            "FouMaj) VALUES ('Nicolas',' ',' ',' ',' ',' ',' ',1,1,'x')",
        };
        adodb::Connection c;
        c.Open(fichier);
        c.BeginTrans();
        for (const char* sql : lignes)
            c.Execute(QString::fromUtf8(sql));
        c.CommitTrans();
        IdentitesApresLesIds();
        // Each test starts as Dupont; one that needs Martin's rows calls Proprietaire again before
        // opening a family.
        Proprietaire(kDupont);
    }

    void TearDown() override
    {
        // The families are closed before the base fixture's own teardown runs.
        Solde_Close();
        Entree_Close();
        Sortie_Close();
        BaseTest::TearDown();
    }

    // The owner whose rows the families hold when they open next.
    static void Proprietaire(int cli)
    {
        // The owner is held in two globals, and both must carry the same id.
        gCliId = cli;
        gClient.Cli_Id = cli;
    }

    // Stores a stock line straight in the file; its id.
    int Ligne(int cli, Vin v, int cnd = 0, double mntOri = 0, int qte = 6)
    {
        // Sol_Id is left out, so the database assigns it. The eight parameters follow the order of
        // the question marks, with qte going to QtéCnt while QtéCnd stays 0.
        Sql("INSERT INTO Solde (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, "
            "QtéCnd, "
            "QtéCnt, PrixUn, PrixUE, Avant, Apres, Empl, DevOri, MntOri, SolMaj) "
            "VALUES (?,1,1,?,1,?,?,?,?,0,?,10,10,0,0,' ','EUR',?,'x')",
            {cli, v.cat, v.cru, v.mil, v.cnt, cnd, qte, mntOri});
        return SqlValeur("SELECT max(Sol_Id) FROM Solde").toInt();
    }

    // Stores a movement straight in the file; its id.
    int Mouvement(const char* table, int cli, Vin v, int cnd = 0, double date = 42000)
    {
        const QString t = QString::fromUtf8(table);
        // Any name other than Entree takes the Sortie columns.
        const bool entree = t == QLatin1String("Entree");
        // For Entree, %2 adds the Fou_Id column and %4 its value 1; for Sortie both are empty, so
        // columns and values stay aligned. The date argument fills Date only: Dat1 and Dat2 are
        // fixed text.
        Sql(QStringLiteral("INSERT INTO %1 (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, "
                           "Cnd_Id, %2 QtéCnd, QtéCnt, PrixUn, PrixUE, DevOri, MntOri, Date, Dat1, Dat2, %3) "
                           "VALUES (?,1,1,?,1,?,?,?,?,%4 0,6,10,10,'EUR',0,?,'20141220','201412','x')")
                .arg(t, entree ? QStringLiteral("Fou_Id,") : QString(),
                     entree ? QStringLiteral("MvEMaj") : QStringLiteral("MvSMaj"),
                     entree ? QStringLiteral("1,") : QString()),
            {cli, v.cat, v.cru, v.mil, v.cnt, cnd, date});
        return SqlValeur(QStringLiteral("SELECT max(%1) FROM %2")
                             .arg(entree ? QStringLiteral("MvE_Id") : QStringLiteral("MvS_Id"), t))
            .toInt();
    }
};

// The key fields of a record of any of the three families.
template <class Rec> Rec Cle(int cli, Vin v)
{
    // Matches what Ligne and Mouvement store for the same cli and v. Cnd_Id is not set here, so a
    // test using a non-zero cnd must set it itself.
    Rec r;
    r.Cli_Id = cli;
    r.Pay_Id = kFrance;
    r.Ter_Id = kBordeaux;
    r.Cat_Id = v.cat;
    r.App_Id = kMedoc;
    r.Cru_Id = v.cru;
    r.Mil_Id = v.mil;
    r.Cnt_Id = v.cnt;
    return r;
}

}  // namespace cave
