/*
 * Reads and writes the exits of one owner's wines, with a recordset for moves and finds and direct
 * inserts for runs. Sortie_Open takes the owner from gClient and keeps it in SourceSortie.proprio
 * until the family is closed; loads and finds then report through gEtatSortie. One column template
 * serves two record layouts, so an exit can also be loaded into an entry record. Mouvements_DuVin
 * stands apart: it queries the entry and exit tables directly and does not use the recordset.
 */
#include "db/access/Sortie.h"

#include <QtCore/QStringList>

#include "db/TableSet.h"
#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/access/Client.h"
#include "db/access/Famille.h"
#include "db/access/Requete.h"
#include "platform/adodb/Catalog.h"
#include "platform/adodb/Connection.h"

Rec_EtatTable gEtatSortie;
Rec_Sortie gSortie;

// The twin of the entry family without the supplier; a key find loads the
// first exit of its key. Tables made before the day and month texts get
// them when the family opens.

namespace {

// Owner whose exits the open recordset holds.
famille::SourceProprietaire SourceSortie("Sortie");

// The columns of an exit, into a record of either movement layout.
template <class Rec> Champs<Rec> Colonnes(int32_t Rec::*id, vb::TexteFixe Rec::*maj)
{
    // Only the id and the stamp have different names in the two records, so they come in as member
    // pointers; the other fields must keep the same names in both. MntOri is not in the list,
    // which is why the inserts supply it separately.
    return {
        {"MvS_Id", id, Stockage::RowId},
        {"Cli_Id", &Rec::Cli_Id},
        {"Pay_Id", &Rec::Pay_Id},
        {"Ter_Id", &Rec::Ter_Id},
        {"Cat_Id", &Rec::Cat_Id},
        {"App_Id", &Rec::App_Id},
        {"Cru_Id", &Rec::Cru_Id},
        {"Mil_Id", &Rec::Mil_Id},
        {"Cnt_Id", &Rec::Cnt_Id},
        {"Cnd_Id", &Rec::Cnd_Id},
        {"QtéCnd", &Rec::QtéCnd},
        {"QtéCnt", &Rec::QtéCnt},
        {"PrixUn", &Rec::PrixUn},
        {"PrixUE", &Rec::PrixUE},
        {"DevOri", &Rec::DevOri},
        {"Date", &Rec::Date},
        {"Dat1", &Rec::Dat1},
        {"Dat2", &Rec::Dat2},
        {"MvSMaj", maj, Stockage::Stamp},
    };
}

const Champs<Rec_Sortie>& champsSortie()
{
    static const Champs<Rec_Sortie> c = Colonnes<Rec_Sortie>(&Rec_Sortie::MvS_Id, &Rec_Sortie::MvSMaj);
    return c;
}

const Champs<Rec_Entree>& champsMvt()
{
    static const Champs<Rec_Entree> c = Colonnes<Rec_Entree>(&Rec_Entree::MvE_Id, &Rec_Entree::MvEMaj);
    return c;
}

using famille::T;

template <class Rec> void FindById(Rec& r, int32_t id, const Champs<Rec>& c)
{
    // The filter on the id is not cleared afterwards, unlike in the stock family: the recordset is
    // left on this one exit.
    Sortie_Open();
    famille::Find(gEtatSortie, SourceSortie(), {T("MvS_Id", id)});
    famille::LoadBuffer(gEtatSortie, r, c);
}

}  // namespace

void Sortie_Open()
{
    if (gEtatSortie.Ouvert != 0)
        return;
    if (gBaseOuverte == 0)
        zzInitvadu();
    famille::IndexCle(QStringLiteral("Sortie"), QStringLiteral("CleMvS"), ColonnesCleMouvement());
    // The owner is read only when the family opens. After a change of client the family must be
    // closed, or finds and counts go on with the former owner's exits.
    SourceSortie.proprio = gClient.Cli_Id;
    famille::Open(gEtatSortie, SourceSortie());
}

void Sortie_Close()
{
    famille::Close(gEtatSortie, true);
}

void Sortie_LoadBuffer(Rec_Sortie& r)
{
    famille::LoadBuffer(gEtatSortie, r, champsSortie());
}

void Sortie_MoveFirst(Rec_Sortie& r)
{
    Sortie_Open();
    famille::MoveFirst(gEtatSortie, SourceSortie());
    Sortie_LoadBuffer(r);
}

void Sortie_MoveNext(Rec_Sortie& r)
{
    Sortie_Open();
    famille::MoveNext(gEtatSortie, SourceSortie());
    Sortie_LoadBuffer(r);
}

void Sortie_FindById(Rec_Sortie& r)
{
    FindById(r, r.MvS_Id, champsSortie());
}

void Sortie_FindById(Rec_Entree& r)
{
    // MvE_Id holds the id of an exit here, not of an entry: it is compared with MvS_Id in the
    // exits.
    FindById(r, r.MvE_Id, champsMvt());
}

void Sortie_FindByKey(Rec_Sortie& r)
{
    Sortie_Open();
    famille::Find(gEtatSortie, SourceSortie(),
                  famille::CleMouvement(
                      {r.Cli_Id, r.Pay_Id, r.Ter_Id, r.Cat_Id, r.App_Id, r.Cru_Id, r.Mil_Id, r.Cnt_Id}));
    Sortie_LoadBuffer(r);
}

void Sortie_AddNew(Rec_Sortie& r)
{
    Sortie_Open();
    // Loaded from what was written; left as the find by its new id leaves it,
    // not as the first exit of its key.
    const bool tenue =
        famille::Ajoute(gEtatSortie, r, champsSortie(), Sortie_LoadBuffer, SourceSortie.proprio, "MntOri");
    if (tenue)
        gEtatSortie.Rs->SetFilter({famille::T("MvS_Id", r.MvS_Id)}, gEtatSortie.Signet);
    gModifBase = QStringLiteral("1");
}

void Sortie_Insere(Rec_Sortie& r)
{
    Sortie_Open();
    // MntOri is written as 0, whatever the record holds, since the column list does not carry it.
    famille::Insere(gEtatSortie, "Sortie", r, champsSortie(), {{"MntOri", 0.0}});
    // Nb counts the open owner's exits only; one written for another client is stored without
    // being counted.
    if (r.Cli_Id == SourceSortie.proprio)
        ++gEtatSortie.Nb;
}

void Sortie_InsereLot(std::vector<Rec_Sortie>& r)
{
    Sortie_Open();
    famille::InsereLot(gEtatSortie, "Sortie", r, champsSortie(), false, {{"MntOri", 0.0}});
    // The batch follows the same rule: four exits, three of them of the open owner, add 3.
    gEtatSortie.Nb += int32_t(std::count_if(r.cbegin(), r.cend(), [](const Rec_Sortie& m) { return m.Cli_Id == SourceSortie.proprio; }));
}

void Sortie_Update(Rec_Sortie& r)
{
    // No id is passed apart from the record, so the exit to change must be the one the family
    // stands on after a find or a move.
    famille::MetAJour(gEtatSortie, r, champsSortie());
}

void Sortie_Delete()
{
    gEtatSortie.rs();
    // Deletes the exit the family stands on, not one chosen by id as Solde_Delete does: find the
    // right exit just before.
    famille::Delete(gEtatSortie);
}

void Sortie_Clear()
{
    // Only the shared record in memory is reset; the recordset and the stored exits stay as they
    // are.
    Rec_Sortie& s = gSortie;
    s.MvS_Id = s.Cli_Id = s.Pay_Id = s.Ter_Id = s.Cat_Id = s.App_Id = s.Cru_Id = s.Mil_Id = 0;
    s.Cnt_Id = s.Cnd_Id = s.QtéCnt = s.QtéCnd = 0;
    s.Date = s.PrixUn = s.PrixUE = s.MntOri = 0;
    s.DevOri.efface();
    s.Dat1.efface();
    s.Dat2.efface();
    s.MvSMaj = QStringLiteral("0000000000000000");
}

std::vector<MouvementVin> Mouvements_DuVin(int32_t cli, int32_t cnt, int32_t cru, int32_t mil, int32_t cat)
{
    std::vector<MouvementVin> r;
    // The order of these values must follow the placeholders, which are the same in both queries.
    // The country, region and appellation are not compared.
    const QVariantList cle{cli, cnt, cru, mil, cat};
    // Entries come first, then exits, each group in order of id; the two are not mixed by date.
    // Entries 4 and 9 with exit 2 give (true, 4), (true, 9), (false, 2). The flag is needed to
    // tell them apart, as both tables number their own rows. A wine without movements gives an
    // empty vector.
    for (const bool entree : {true, false}) {
        const QString sql = entree ? QStringLiteral("SELECT MvE_Id, Date, QtéCnt FROM Entree WHERE Cli_Id = ? AND "
                                                    "Cnt_Id = ? AND Cru_Id = ? AND Mil_Id = ? AND Cat_Id = ? "
                                                    "ORDER BY MvE_Id")
                                   : QStringLiteral("SELECT MvS_Id, Date, QtéCnt FROM Sortie WHERE Cli_Id = ? AND "
                                                    "Cnt_Id = ? AND Cru_Id = ? AND Mil_Id = ? AND Cat_Id = ? "
                                                    "ORDER BY MvS_Id");
        for (const QVariantList& l : famille::Requete(sql, cle))
            r.push_back({entree, l[0].toInt(), l[1].toDouble(), l[2].toInt()});
    }
    return r;
}

std::optional<Rec_Sortie> Sortie_ParId(int32_t id)
{
    // The record type is written out because Sortie_FindById has two overloads and the compiler
    // could not choose one from its name alone.
    return famille::Cherche<Rec_Sortie>(gEtatSortie, Sortie_FindById, [id](Rec_Sortie& r) { r.MvS_Id = id; });
}

std::vector<qint64> Sortie_Nombres(const std::vector<Rec_Sortie>& r)
{
    return famille::NombresDe("Sortie", r, true, true);
}
