#include "db/access/Entree.h"

#include "db/TableSet.h"
#include "db/Connexion.h"
#include "db/access/Client.h"
#include "db/access/Famille.h"

Rec_EtatTable gEtatEntree;
Rec_Entree gEntree;
Rec_Entree gMvtTmp;

// MntOri is written as 0 by AddNew only: Update keeps the stored value and
// LoadBuffer leaves the record's own. Several entries of one key lead the
// key find to the most recent of them.

namespace {

// The owner whose entries the open recordset holds.
famille::SourceProprietaire SourceEntree("Entree", "MvE_Id");

const Champs<Rec_Entree>& champsEntree()
{
    static const Champs<Rec_Entree> c = {
        {"MvE_Id", &Rec_Entree::MvE_Id, Stockage::RowId},
        {"Cli_Id", &Rec_Entree::Cli_Id},
        {"Pay_Id", &Rec_Entree::Pay_Id},
        {"Ter_Id", &Rec_Entree::Ter_Id},
        {"Cat_Id", &Rec_Entree::Cat_Id},
        {"App_Id", &Rec_Entree::App_Id},
        {"Cru_Id", &Rec_Entree::Cru_Id},
        {"Mil_Id", &Rec_Entree::Mil_Id},
        {"Cnt_Id", &Rec_Entree::Cnt_Id},
        {"Cnd_Id", &Rec_Entree::Cnd_Id},
        {"Fou_Id", &Rec_Entree::Fou_Id},
        {"QtéCnd", &Rec_Entree::QtéCnd},
        {"QtéCnt", &Rec_Entree::QtéCnt},
        {"PrixUn", &Rec_Entree::PrixUn},
        {"PrixUE", &Rec_Entree::PrixUE},
        {"DevOri", &Rec_Entree::DevOri},
        {"Date", &Rec_Entree::Date},
        {"Dat1", &Rec_Entree::Dat1},
        {"Dat2", &Rec_Entree::Dat2},
        {"MvEMaj", &Rec_Entree::MvEMaj, Stockage::Stamp},
    };
    return c;
}

using famille::T;

// Owner and wine; with the vintage and the container when asked.
adodb::Criteria Cle(const Rec_Entree& r, bool complete)
{
    return famille::CleMouvement(
        {r.Cli_Id, r.Pay_Id, r.Ter_Id, r.Cat_Id, r.App_Id, r.Cru_Id, r.Mil_Id, r.Cnt_Id}, complete ? 8 : 6);
}

// Filters on the key; several matches lead to the last (most recent) of them.
void TrouveCle(Rec_Entree& r, bool complete)
{
    Entree_Open();
    famille::Find(gEtatEntree, SourceEntree(), Cle(r, complete));
    if (gEtatEntree.Fin == 0 && gEtatEntree.Rs->RecordCount() > 1)
        Entree_MoveLast(r);
}

}  // namespace

QStringList ColonnesCleMouvement()
{
    return {QStringLiteral("Cli_Id"), QStringLiteral("Pay_Id"), QStringLiteral("Ter_Id"),
            QStringLiteral("Cat_Id"), QStringLiteral("App_Id"), QStringLiteral("Cru_Id"),
            QStringLiteral("Mil_Id"), QStringLiteral("Cnt_Id")};
}

void Entree_Open()
{
    if (gEtatEntree.Ouvert != 0)
        return;
    if (gBaseOuverte == 0)
        zzInitvadu();
    famille::IndexCle(QStringLiteral("Entree"), QStringLiteral("CleMvE"), ColonnesCleMouvement());
    SourceEntree.proprio = gClient.Cli_Id;
    famille::Open(gEtatEntree, SourceEntree());
}

void Entree_Close()
{
    famille::Close(gEtatEntree, true);
}

void Entree_LoadBuffer(Rec_Entree& r)
{
    famille::LoadBuffer(gEtatEntree, r, champsEntree());
}

void Entree_MoveFirst(Rec_Entree& r)
{
    Entree_Open();
    famille::MoveFirst(gEtatEntree, SourceEntree());
    Entree_LoadBuffer(r);
}

void Entree_MoveNext(Rec_Entree& r)
{
    Entree_Open();
    famille::MoveNext(gEtatEntree, SourceEntree());
    Entree_LoadBuffer(r);
}

void Entree_MoveLast(Rec_Entree& r)
{
    Entree_Open();
    adodb::Recordset& rs = *gEtatEntree.Rs;
    if (gEtatEntree.Nb <= 0 || rs.RecordCount() == 0) {
        gEtatEntree.Fin = -1;
    } else {
        rs.MoveLast();
        gEtatEntree.Fin = 0;
        gEtatEntree.Signet = rs.Bookmark();
    }
    Entree_LoadBuffer(r);
}

void Entree_FindById(Rec_Entree& r)
{
    Entree_Open();
    famille::Find(gEtatEntree, SourceEntree(), {T("MvE_Id", r.MvE_Id)});
    Entree_LoadBuffer(r);
}

void Entree_FindByKey(Rec_Entree& r)
{
    TrouveCle(r, true);
    Entree_LoadBuffer(r);
}

// A test of existence: the record is reloaded only when several entries match.
void Entree_FindByCru(Rec_Entree& r)
{
    TrouveCle(r, false);
}

void Entree_AddNew(Rec_Entree& r)
{
    Entree_Open();
    const bool tenue =
        famille::Ajoute(gEtatEntree, r, champsEntree(), Entree_LoadBuffer, SourceEntree.proprio, "MntOri");
    adodb::Recordset& rs = *gEtatEntree.Rs;
    // The new entry is the most recent (the last) of its key: the key's filter
    // stays, on it, its rows read when first needed.
    if (tenue)
        rs.SetFilter(Cle(r, true), gEtatEntree.Signet);
    gModifBase = QStringLiteral("1");
}

void Entree_Insere(Rec_Entree& r)
{
    Entree_Open();
    famille::Insere(gEtatEntree, "Entree", r, champsEntree(), {{"MntOri", 0.0}});
    if (r.Cli_Id == SourceEntree.proprio)
        ++gEtatEntree.Nb;
}

void Entree_InsereLot(std::vector<Rec_Entree>& r)
{
    Entree_Open();
    famille::InsereLot(gEtatEntree, "Entree", r, champsEntree(), false, {{"MntOri", 0.0}});
    gEtatEntree.Nb += int32_t(std::count_if(r.cbegin(), r.cend(), [](const Rec_Entree& m) { return m.Cli_Id == SourceEntree.proprio; }));
}

void Entree_Update(Rec_Entree& r)
{
    famille::MetAJour(gEtatEntree, r, champsEntree());
}

void Entree_Delete()
{
    gEtatEntree.rs();
    famille::Delete(gEtatEntree);
}

void Entree_Clear()
{
    Rec_Entree& e = gEntree;
    e.MvE_Id = e.Cli_Id = e.Pay_Id = e.Ter_Id = e.Cat_Id = e.App_Id = e.Cru_Id = e.Mil_Id = 0;
    e.Cnt_Id = e.Cnd_Id = e.QtéCnt = e.QtéCnd = 0;
    e.Date = e.PrixUn = e.PrixUE = e.MntOri = 0;
    e.DevOri.efface();
    e.Dat1.efface();
    e.Dat2.efface();
    e.MvEMaj = QStringLiteral("0000000000000000");
}

std::optional<Rec_Entree> Entree_ParId(int32_t id)
{
    return famille::Cherche(gEtatEntree, Entree_FindById, [id](Rec_Entree& r) { r.MvE_Id = id; });
}

std::vector<qint64> Entree_Nombres(const std::vector<Rec_Entree>& r)
{
    return famille::NombresDe("Entree", r, true, true);
}
