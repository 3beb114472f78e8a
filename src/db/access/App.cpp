#include "db/access/App.h"

#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Famille.h"
#include "db/access/ListeNoms.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"

Rec_EtatTable gEtatApp;
Rec_App gApp;
Rec_App gAppNouv;

namespace {

const QString kSourceApp = QStringLiteral("SELECT * FROM App ORDER BY App.AppLib;");

const Champs<Rec_App>& champsApp()
{
    static const Champs<Rec_App> c = {
        {"App_Id", &Rec_App::App_Id, Stockage::RowId},
        {"Pay_Id", &Rec_App::Pay_Id},
        {"Ter_Id", &Rec_App::Ter_Id},
        {"AppLib", &Rec_App::AppLib, Stockage::Apos},
        {"AppLab", &Rec_App::AppLab},
        {"AppMaj", &Rec_App::AppMaj, Stockage::Stamp},
    };
    return c;
}

// An appellation is filed under country 1 when it names none.
void PaysParDefaut(Rec_App& r)
{
    if (r.Pay_Id == 0)
        r.Pay_Id = 1;
}

}  // namespace

void App_Open()
{
    famille::Open(gEtatApp, kSourceApp);
}
void App_Close()
{
    famille::Close(gEtatApp);
}

void App_LoadBuffer(Rec_App& r)
{
    famille::LoadBuffer(gEtatApp, r, champsApp());
}

void App_MoveFirst(Rec_App& r)
{
    famille::MoveFirst(gEtatApp, kSourceApp);
    App_LoadBuffer(r);
}

void App_MoveNext(Rec_App& r)
{
    famille::MoveNext(gEtatApp, kSourceApp);
    App_LoadBuffer(r);
}

void App_FindById(Rec_App& r)
{
    famille::Find(gEtatApp, kSourceApp, {{QStringLiteral("App_Id"), r.App_Id}});
    App_LoadBuffer(r);
}

void App_FindByLib(Rec_App& r)
{
    Apos2Hash(r.AppLib);
    famille::FindNom(gEtatApp, kSourceApp, {{QStringLiteral("AppLib"), r.AppLib.str()}});
    App_LoadBuffer(r);
}

void App_FindByLibTer(Rec_App& r)
{
    Apos2Hash(r.AppLib);
    famille::FindNom(gEtatApp, kSourceApp,
                     {{QStringLiteral("AppLib"), r.AppLib.str()}, {QStringLiteral("Ter_Id"), r.Ter_Id}},
                     false);
    App_LoadBuffer(r);
}

void App_LitParLibTer(Rec_App& r)
{
    Apos2Hash(r.AppLib);
    famille::LitParNom("App",
                       {{QStringLiteral("AppLib"), r.AppLib.str()}, {QStringLiteral("Ter_Id"), r.Ter_Id}}, r,
                       champsApp());
}

void App_LitParId(Rec_App& r)
{
    famille::LitParTermes("App", {famille::T("App_Id", r.App_Id)}, r, champsApp());
}

std::optional<Rec_App> App_ParId(int32_t id)
{
    return famille::Cherche(gEtatApp, App_FindById, [id](Rec_App& r) { r.App_Id = id; });
}

std::optional<Rec_App> App_ParLibTer(const QString& lib, int32_t terId)
{
    return famille::Cherche(gEtatApp, App_FindByLibTer, [&lib, terId](Rec_App& r) {
        r.AppLib = lib;
        r.Ter_Id = terId;
    });
}

std::optional<Rec_App> App_ParLib(const QString& lib)
{
    return famille::Cherche(gEtatApp, App_FindByLib, [&lib](Rec_App& r) { r.AppLib = lib; });
}

void App_AddNew(Rec_App& r)
{
    famille::Open(gEtatApp, kSourceApp);
    gEtatApp.Rs->AddNew();
    PaysParDefaut(r);
    famille::EcritChamps(gEtatApp, r, champsApp());
    gEtatApp.Rs->Update();
    const int32_t nouveau = famille::Entier(*gEtatApp.Rs, "App_Id");
    NoteEcriture(gEtatApp);
    ++gEtatApp.Nb;
    gEtatApp.Rs->Requery();
    App_FindByLibTer(r);
    // The same name in the same region under another country: walk the key's
    // rows to the one just added.
    while (gEtatApp.Fin == 0 && r.App_Id != nouveau)
        App_MoveNext(r);
    gModifBase = QStringLiteral("1");
}

void App_Update(Rec_App& r)
{
    famille::PositionneSignet(gEtatApp);
    PaysParDefaut(r);
    famille::EcritChamps(gEtatApp, r, champsApp());
    gEtatApp.Rs->Update();
    NoteEcriture(gEtatApp);
    gModifBase = QStringLiteral("1");
}

void App_Delete()
{
    famille::Delete(gEtatApp);
}

void App_Clear()
{
    gApp.App_Id = 0;
    gApp.Pay_Id = 0;
    gApp.Ter_Id = 0;
    gApp.AppLib.efface();
    gApp.AppLab.efface();
    gApp.AppMaj = QStringLiteral("0000000000000000");
}

void ListeAppCli(ui::ListSink& liste)
{
    famille::ListeNoms(
        liste,
        QStringLiteral("SELECT DISTINCT App.AppLib, App.App_Id FROM Solde "
                       "INNER JOIN App ON App.App_Id = Solde.App_Id "
                       "INNER JOIN Client ON Client.Cli_Id = Solde.Cli_Id "
                       "INNER JOIN Pays ON Pays.Pay_Id = Solde.Pay_Id AND Pays.Pay_Id = App.Pay_Id "
                       "INNER JOIN Terroir ON Terroir.Ter_Id = Solde.Ter_Id "
                       "AND Terroir.Ter_Id = App.Ter_Id AND Terroir.Pay_Id = Pays.Pay_Id "
                       "WHERE Client.Cli_Id = ? AND Pays.Pay_Id = ? AND Terroir.Ter_Id = ? "
                       "ORDER BY App.AppLib"),
        {gClient.Cli_Id, gPays.Pay_Id, gTerroir.Ter_Id}, true);
}

void ListeAppTer(ui::ListSink& liste)
{
    famille::ListeNoms(liste,
                       QStringLiteral("SELECT App.AppLib, App.App_Id FROM App WHERE App.Ter_Id = ? ORDER BY App.AppLib"),
                       {gTerroir.Ter_Id});
}

void ListeAppTerSol(ui::ListSink& liste)
{
    famille::ListeNoms(
        liste,
        QStringLiteral("SELECT DISTINCT App.AppLib FROM App INNER JOIN Solde ON App.App_Id = Solde.App_Id "
                       "WHERE App.Ter_Id = ? AND Solde.QtéCnt > 0 ORDER BY App.AppLib"),
        {gTerroir.Ter_Id});
}
