#include "db/access/Categ.h"

#include "db/TableSet.h"
#include "base/Selection.h"
#include "db/access/App.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/Famille.h"
#include "db/access/ListeNoms.h"
#include "db/access/Requete.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "platform/ui/ListSink.h"

Rec_EtatTable gEtatCateg;
Rec_Categ gCateg;
Rec_Categ gCategNouv;

namespace {

const QString kSourceCateg = QStringLiteral("SELECT * FROM Categ ORDER BY Categ.CatLib;");

const Champs<Rec_Categ>& champsCateg()
{
    static const Champs<Rec_Categ> c = {
        {"Cat_Id", &Rec_Categ::Cat_Id, Stockage::RowId},
        {"CatLib", &Rec_Categ::CatLib, Stockage::Apos},
        {"CatLAb", &Rec_Categ::CatLAb},
        {"CatMaj", &Rec_Categ::CatMaj, Stockage::Stamp},
    };
    return c;
}

// The owner's stock lines whose wine, appellation, region and country agree.
const QString kJointureStock =
    QStringLiteral(" FROM Solde"
                   " INNER JOIN Categ ON Categ.Cat_Id = Solde.Cat_Id"
                   " INNER JOIN Client ON Client.Cli_Id = Solde.Cli_Id"
                   " INNER JOIN App ON App.App_Id = Solde.App_Id"
                   " INNER JOIN Pays ON Pays.Pay_Id = Solde.Pay_Id AND Pays.Pay_Id = App.Pay_Id"
                   " INNER JOIN Terroir ON Terroir.Ter_Id = Solde.Ter_Id AND Terroir.Ter_Id = App.Ter_Id"
                   " AND Terroir.Pay_Id = Pays.Pay_Id"
                   " INNER JOIN Cru ON Cru.Cru_Id = Solde.Cru_Id AND Cru.Ter_Id = Terroir.Ter_Id"
                   " AND Cru.Pay_Id = Pays.Pay_Id AND Cru.App_Id = App.App_Id");

}  // namespace

void Categ_Open()
{
    famille::Open(gEtatCateg, kSourceCateg);
}
void Categ_Close()
{
    famille::Close(gEtatCateg);
}

void Categ_LoadBuffer(Rec_Categ& r)
{
    famille::LoadBuffer(gEtatCateg, r, champsCateg());
}

void Categ_MoveFirst(Rec_Categ& r)
{
    famille::MoveFirst(gEtatCateg, kSourceCateg);
    Categ_LoadBuffer(r);
}

void Categ_MoveNext(Rec_Categ& r)
{
    famille::MoveNext(gEtatCateg, kSourceCateg);
    Categ_LoadBuffer(r);
}

void Categ_FindById(Rec_Categ& r)
{
    famille::Find(gEtatCateg, kSourceCateg, {{QStringLiteral("Cat_Id"), r.Cat_Id}});
    Categ_LoadBuffer(r);
}

void Categ_FindByLib(Rec_Categ& r)
{
    famille::Open(gEtatCateg, kSourceCateg);
    if (gEtatCateg.Nb > 0)
        Apos2Hash(r.CatLib);
    famille::FindNom(gEtatCateg, kSourceCateg, {{QStringLiteral("CatLib"), r.CatLib.str()}});
    Categ_LoadBuffer(r);
}

void Categ_LitParLib(Rec_Categ& r)
{
    Apos2Hash(r.CatLib);
    famille::LitParNom("Categ", {{QStringLiteral("CatLib"), r.CatLib.str()}}, r, champsCateg());
}

void Categ_LitParId(Rec_Categ& r)
{
    famille::LitParTermes("Categ", {famille::T("Cat_Id", r.Cat_Id)}, r, champsCateg());
}

void Categ_AddNew(Rec_Categ& r)
{
    famille::Open(gEtatCateg, kSourceCateg);
    gEtatCateg.Rs->AddNew();
    famille::EcritChamps(gEtatCateg, r, champsCateg());
    famille::Ecrit(gEtatCateg);
    Categ_FindByLib(r);
    gModifBase = QStringLiteral("1");
}

void Categ_Update(Rec_Categ& r)
{
    famille::PositionneSignet(gEtatCateg);
    famille::EcritChamps(gEtatCateg, r, champsCateg());
    gEtatCateg.Rs->Update();
    NoteEcriture(gEtatCateg);
    gEtatCateg.Rs->Requery();
    gModifBase = QStringLiteral("1");
}

void Categ_Delete()
{
    famille::Delete(gEtatCateg);
}

void Categ_Clear()
{
    gCateg.Cat_Id = 0;
    gCateg.CatLib.efface();
    gCateg.CatLAb.efface();
    gCateg.CatMaj = QStringLiteral("0000000000000000");
}

void ListeCat(ui::ListSink& liste)
{
    famille::ListeNoms(liste, QStringLiteral("SELECT Categ.CatLib, Categ.Cat_Id FROM Categ ORDER BY Categ.CatLib"));
}

void ListeCatCru(ui::ListSink& liste)
{
    famille::ListeNoms(liste,
                       QStringLiteral("SELECT DISTINCT Categ.CatLib, Categ.Cat_Id FROM Categ INNER JOIN Solde"
                                      " ON Categ.Cat_Id = Solde.Cat_Id"
                                      " WHERE Solde.Cli_Id = ? AND Solde.Cru_Id = ?"),
                       {gClient.Cli_Id, gCru.Cru_Id});
}

void ListeCatCruCli(ui::ListSink& liste)
{
    liste.Clear();
    famille::ListeNoms(
        liste,
        QStringLiteral("SELECT DISTINCT Categ.CatLib, Categ.Cat_Id") + kJointureStock +
            QStringLiteral(" WHERE Client.Cli_Id = ? AND Pays.Pay_Id = ? AND Terroir.Ter_Id = ?"
                           " AND App.App_Id = ? AND Cru.Cru_Id = ? ORDER BY Categ.CatLib"),
        {gClient.Cli_Id, gPays.Pay_Id, gTerroir.Ter_Id, gApp.App_Id, gCru.Cru_Id});
}

void ListeCatCruCli2(ui::ListSink& liste)
{
    QString sql = QStringLiteral("SELECT DISTINCT Categ.CatLib, Categ.Cat_Id") + kJointureStock +
                  QStringLiteral(" WHERE Client.Cli_Id = ?");
    QVariantList valeurs{gClient.Cli_Id};
    // The chosen part of the selection, up to its first gap; values of the current records.
    const struct {
        int32_t choisi;
        const char* terme;
        int32_t valeur;
    } chaine[] = {
        {gPayId, " AND Pays.Pay_Id = ?", gPays.Pay_Id},
        {gTerId, " AND Terroir.Ter_Id = ?", gTerroir.Ter_Id},
        {gAppId, " AND App.App_Id = ?", gApp.App_Id},
        {gCruId, " AND Cru.Cru_Id = ?", gCru.Cru_Id},
    };
    for (const auto& c : chaine) {
        if (c.choisi == 0)
            break;
        sql += QLatin1String(c.terme);
        valeurs << c.valeur;
    }
    famille::ListeNoms(liste, sql, valeurs, true);
}
