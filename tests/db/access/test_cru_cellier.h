#pragma once
// A small cellar written straight into the data file: reference rows, stock
// lines and tasting sheets, each helper giving back the new row's id.
#include <QtCore/QStringList>
#include <memory>

#include "DbSupport.h"
#include "db/Connexion.h"
#include "platform/adodb/Connection.h"

class CellierTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        cave = std::make_unique<adodb::Connection>();
        cave->Open(fichier);
        Sql("INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, DevMaj) VALUES "
            "('Euro','EUR',1,-1,'0','x')");
        Sql("INSERT INTO Categ (CatLib, CatLAb, CatMaj) VALUES ('Rouge', ' ', 'x')");
        Sql("INSERT INTO Mill (MilLib, MilMaj) VALUES ('2015', 'x')");
        Sql("INSERT INTO Cont (CntLib, CntLab, CntVol, CntMaj) VALUES ('Bouteille', ' ', 0.75, 'x')");
        Sql("INSERT INTO Cont (CntLib, CntLab, CntVol, CntMaj) VALUES ('Magnum', ' ', 1.5, 'x')");
        Sql("INSERT INTO Cond (CndLib, CndLab, QtéCnd, Cnt_Id, CndMaj) VALUES ('Carton', ' ', 6, 1, 'x')");
        client("Un");
        client("Deux");
    }

    void TearDown() override
    {
        cave.reset();
        BaseTest::TearDown();
    }

    // One connection for the whole cellar: opening one per row is slow.
    std::unique_ptr<adodb::Connection> cave;
    void Sql(const QString& sql, const QVariantList& params = {}) { cave->Execute(sql, params); }

    // The list fillers need the database open, as the windows have it.
    void ouvre() { zzInitvadu(); }

    int dernier() { return int(cave->LastInsertId()); }
    int client(const QString& nom)
    {
        Sql("INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, CliMaj) VALUES (?, ' ', ' ', 1, 'x')", {nom});
        return dernier();
    }
    int pays(const QString& nom)
    {
        Sql("INSERT INTO Pays (PayLib, PayLAb, PayMaj) VALUES (?, ' ', 'x')", {nom});
        return dernier();
    }
    int terroir(const QString& nom, int pay)
    {
        Sql("INSERT INTO Terroir (TerLib, TerLab, Pay_Id, TerMaj) VALUES (?, ' ', ?, 'x')", {nom, pay});
        return dernier();
    }
    int app(const QString& nom, int pay, int ter)
    {
        Sql("INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, AppMaj) VALUES (?, ' ', ?, ?, 'x')",
            {nom, pay, ter});
        return dernier();
    }
    int titre(const QString& nom)
    {
        Sql("INSERT INTO Titre (TitLib, TitMaj) VALUES (?, 'x')", {nom});
        return dernier();
    }
    int article(const QString& nom)
    {
        Sql("INSERT INTO Art (ArtLib, ArtMaj) VALUES (?, 'x')", {nom});
        return dernier();
    }
    // The wine of an appellation: its country and region are the appellation's.
    int cru(const QString& nom, int appId, int tit, int art, bool eff = false)
    {
        Sql("INSERT INTO Cru (CruLib, CruLab, CruCom, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, Eff_Chk, "
            "CruMaj) "
            "SELECT ?, ' ', ' ', Pay_Id, Ter_Id, App_Id, ?, ?, ?, 'x' FROM App WHERE App_Id = ?",
            {nom, tit, art, eff ? -1 : 0, appId});
        return dernier();
    }
    // A stock line of the owner for the wine, with that many bottles.
    void solde(int cli, int cruId, int bouteilles, int cnt = 1)
    {
        Sql("INSERT INTO Solde (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, "
            "QtéCnd, "
            "QtéCnt, PrixUn, PrixUE, Avant, Apres, Empl, DevOri, MntOri, SolMaj) "
            "SELECT ?, Pay_Id, Ter_Id, 1, App_Id, Cru_Id, 1, ?, 1, 0, ?, 0, 0, 0, 0, ' ', 'EUR', 0, 'x' "
            "FROM Cru WHERE Cru_Id = ?",
            {cli, cnt, bouteilles, cruId});
    }
    // A tasting sheet of the owner for the wine.
    void deg(int cli, int cruId)
    {
        QStringList checks;
        for (int i = 1; i <= 64; ++i)
            checks << QStringLiteral("Check%1").arg(i, 2, 10, QLatin1Char('0'));
        Sql(QStringLiteral(
                "INSERT INTO Deg (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, %1, DegMaj) "
                "SELECT ?, Pay_Id, Ter_Id, 1, App_Id, Cru_Id, 1, %2, 'x' FROM Cru WHERE Cru_Id = ?")
                .arg(checks.join(u','), QStringList(64, QStringLiteral("0")).join(u',')),
            {cli, cruId});
    }
};
