#pragma once
// A small cellar for the tasting windows: one owner with one chain from
// country to vintage (France, Bordeaux, Pauillac, Latour, Red, 2015), the
// database open, a recording printer, and a modal script that fails the test
// on any modal it was not told about.
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "base/EtatRapport.h"
#include "base/MVadu1.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Deg.h"
#include "platform/print/RecordingPrinter.h"
#include "platform/ui/Modal.h"

namespace degusttest {

inline constexpr int kDurand = 1, kHughes = 2;
inline constexpr int kRed = 1, kWhite = 2, kSparkling = 3, kBlue = 4;
inline constexpr int kLatour = 1;
inline constexpr int k2015 = 1, k2018 = 2;

class DegustTest : public testsupport::BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        const char* lignes[] = {
            "INSERT INTO Devise (DevLib, DevCod, Taux, Decim, DatEff, Dev_Id, DevMaj) "
            "VALUES ('Euro','EUR',1,-1,'0',1,'x')",
            "INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, Cli_Id, CliMaj) VALUES ('Durand','Claire',' "
            "',1,1,'x')",
            "INSERT INTO Client (Nom, Prénom, Adr1, Monnaie, Cli_Id, CliMaj) VALUES ('Hughes','Robert',' "
            "',1,2,'x')",
            "INSERT INTO Pays (PayLib, PayLAb, Pay_Id, PayMaj) VALUES ('France','FR',1,'x')",
            "INSERT INTO Terroir (TerLib, TerLab, Pay_Id, Ter_Id, TerMaj) VALUES ('Bordeaux',' ',1,1,'x')",
            "INSERT INTO App (AppLib, AppLab, Pay_Id, Ter_Id, App_Id, AppMaj) VALUES ('Pauillac',' "
            "',1,1,1,'x')",
            "INSERT INTO Categ (CatLib, CatLAb, Cat_Id, CatMaj) VALUES ('Red',' ',1,'x')",
            "INSERT INTO Categ (CatLib, CatLAb, Cat_Id, CatMaj) VALUES ('White',' ',2,'x')",
            "INSERT INTO Categ (CatLib, CatLAb, Cat_Id, CatMaj) VALUES ('Sparkling',' ',3,'x')",
            "INSERT INTO Categ (CatLib, CatLAb, Cat_Id, CatMaj) VALUES ('Blue',' ',4,'x')",
            "INSERT INTO Titre (TitLib, Tit_Id, TitMaj) VALUES ('.',1,'x')",
            "INSERT INTO Art (ArtLib, Art_Id, ArtMaj) VALUES (' ',1,'x')",
            "INSERT INTO Cru (CruLib, CruLab, CruCom, Cru_Id, Pay_Id, Ter_Id, App_Id, Tit_Id, Art_Id, "
            "Eff_Chk, "
            "CruMaj) VALUES ('Latour',' ',' ',1,1,1,1,1,1,0,'x')",
            "INSERT INTO Mill (MilLib, Mil_Id, MilMaj) VALUES ('2015',1,'x')",
            "INSERT INTO Mill (MilLib, Mil_Id, MilMaj) VALUES ('2018',2,'x')",
            "INSERT INTO Cont (CntLib, CntLab, CntVol, Cnt_Id, CntMaj) VALUES ('Bottle',' ',0.75,1,'x')",
        };
        for (const char* sql : lignes)
            Sql(QString::fromUtf8(sql));
        Ligne(kDurand, kLatour, kRed, k2015);
        zzInitvadu();
        gCliId = kDurand;
        gClient.Cli_Id = kDurand;
        Client_FindById(gClient);
        gTitreAppli = QStringLiteral("Vadu 8");
        gBaseLib = QStringLiteral("Cave.mdb");
        gInfoBulles = true;
        gSolIdSel = 0;
        gDeg = Rec_Deg{};
        auto p = std::make_unique<print::RecordingPrinter>();
        imprimante = p.get();
        print::SetPrinter(std::move(p));
        script = std::make_unique<ui::ModalScript>();
    }

    void TearDown() override
    {
        script.reset();
        print::SetPrinter(nullptr);
        Selection_Clear();
        gSolIdSel = 0;
        gDeg = Rec_Deg{};
        BaseTest::TearDown();
    }

    // A stock line of an owner, straight in the file.
    void Ligne(int cli, int cru, int cat, int mil, int app = 1, int ter = 1)
    {
        Sql("INSERT INTO Solde (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, Cnt_Id, Cnd_Id, "
            "QtéCnd, "
            "QtéCnt, PrixUn, PrixUE, Avant, Apres, Empl, DevOri, MntOri, SolMaj) "
            "VALUES (?,1,?,?,?,?,?,1,0,0,6,10,10,0,0,' ','EUR',0,'x')",
            {cli, ter, cat, app, cru, mil});
    }

    // A sheet straight in the file, with the marks listed set.
    void Fiche(int cli, int cru, int cat, int mil, std::initializer_list<int> marques, int app = 1)
    {
        QString cols, vals;
        for (int n = 1; n <= 64; ++n) {
            cols += QStringLiteral(", Check%1").arg(n, 2, 10, QLatin1Char('0'));
            vals += std::find(marques.begin(), marques.end(), n) != marques.end() ? QStringLiteral(", -1")
                                                                                  : QStringLiteral(", 0");
        }
        Sql(QStringLiteral(
                "INSERT INTO Deg (Cli_Id, Pay_Id, Ter_Id, Cat_Id, App_Id, Cru_Id, Mil_Id, DegMaj%1) "
                "VALUES (?,1,1,?,?,?,?,'stamp'%2)")
                .arg(cols, vals),
            {cli, cat, app, cru, mil});
    }

    int NbFiches() { return SqlValeur("SELECT count(*) FROM Deg").toInt(); }

    static int Index(QComboBox* liste, const QString& texte) { return liste->findText(texte); }

    print::RecordingPrinter* imprimante = nullptr;
    std::unique_ptr<ui::ModalScript> script;
};

}  // namespace degusttest
