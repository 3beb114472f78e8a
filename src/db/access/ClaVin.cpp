/*
 * Ties each wine key, from country down to vintage, to a classification, through one shared
 * recordset whose place, row count and end flag are kept in gEtatClaVin. Finds and moves fill the
 * caller's record and leave the recordset on the row they reached, and an update then writes to
 * that place. Opening makes and fills a missing table from the stock lines. The grouped calls work
 * from lists of keys or records, for runs that handle many rows.
 */
#include "db/access/ClaVin.h"

#include "db/TableSet.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/access/Classement.h"
#include "db/access/Requete.h"
#include "db/access/Famille.h"
#include "db/access/Solde.h"
#include "db/access/TableExiste.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"

// In the state, Fin is 0 while a row is current and -1 past the end, Nb counts the rows, and
// Signet bookmarks the last row reached.
Rec_EtatTable gEtatClaVin;
Rec_ClaVin gClaVin;
Rec_ClaVin gClaVinNouv;

// Walks go on from the row of the last success over the whole table, whatever
// filter a find left in between (MoveNext clears it).

namespace {

// The order by CVn_Id matters to ClaVin_MoveNext: when the bookmarked row is gone, it looks for
// the first greater bookmark, which is the next row only if ids rise.
const QString kSourceClaVin = QStringLiteral("SELECT * FROM ClaVin ORDER BY CVn_Id;");

// One map serves loading, writing and merging, so a new column has to be added here to take part
// in all three.
const Champs<Rec_ClaVin>& champsClaVin()
{
    static const Champs<Rec_ClaVin> c = {
        {"Pay_Id", &Rec_ClaVin::Pay_Id},
        {"Ter_Id", &Rec_ClaVin::Ter_Id},
        {"Cat_Id", &Rec_ClaVin::Cat_Id},
        {"App_Id", &Rec_ClaVin::App_Id},
        {"Cru_Id", &Rec_ClaVin::Cru_Id},
        {"Mil_Id", &Rec_ClaVin::Mil_Id},
        {"Cla_Id", &Rec_ClaVin::Cla_Id},
        {"CVn_Id", &Rec_ClaVin::CVn_Id, Stockage::RowId},
        {"CVnMaj", &Rec_ClaVin::CVnMaj, Stockage::Stamp},
    };
    return c;
}

// Cla_Id is left out, so a find with these terms matches the wine whatever its classification;
// ClaVin_FindByKeyCla adds it as a seventh term.
adodb::Criteria Cle(const Rec_ClaVin& r)
{
    return {{QStringLiteral("Pay_Id"), r.Pay_Id}, {QStringLiteral("Ter_Id"), r.Ter_Id},
            {QStringLiteral("Cat_Id"), r.Cat_Id}, {QStringLiteral("App_Id"), r.App_Id},
            {QStringLiteral("Cru_Id"), r.Cru_Id}, {QStringLiteral("Mil_Id"), r.Mil_Id}};
}

void CopieCle(const Rec_Solde& s, Rec_ClaVin& r, int32_t claId)
{
    r.Pay_Id = s.Pay_Id;
    r.Ter_Id = s.Ter_Id;
    r.Cat_Id = s.Cat_Id;
    r.App_Id = s.App_Id;
    r.Cru_Id = s.Cru_Id;
    r.Mil_Id = s.Mil_Id;
    r.Cla_Id = claId;
}

// An older file without the table: made with its keys, one row per wine and
// vintage of the current owner's stock lines, under the first classification.
void CreeClaVin()
{
    gCatalog.SetActiveConnection(gCnx.get());
    CreeTabClaVin();
    CreeRel_Cat_CVn();
    CreeRel_App_CVn();
    CreeRel_Cru_CVn();
    CreeRel_Mil_CVn();
    CreeRel_Cla_CVn();

    // This leaves in gClassement the first classification by name. An empty name is taken as an
    // empty list, and Classement_AddNew then reloads the record, so that its Cla_Id is the one the
    // loop below needs.
    Classement_MoveFirst(gClassement);
    if (gClassement.ClaLib.estVide()) {
        gClassement.ClaLib = QStringLiteral("Divers");
        gClassement.ClaLab = QStringLiteral("Divers");
        SetMajStamp();
        gClassement.ClaMaj = gMajDate + gMajHeure;
        Classement_AddNew(gClassement);
    }
    // Stock lines of one wine in several containers share the same wine key, so each key is
    // searched before it is added: three such lines give one link. The search reloads gClaVin,
    // hence the second copy of the key before the add.
    Solde_MoveFirst(gSolde);
    while (gEtatSolde.Fin == 0) {
        CopieCle(gSolde, gClaVin, gClassement.Cla_Id);
        // The find calls ClaVin_Open again while the table is being filled; the table exists by
        // now, so the call opens it and does not come back here.
        ClaVin_FindByKeyCla(gClaVin);
        if (gEtatClaVin.Fin != 0) {
            CopieCle(gSolde, gClaVin, gClassement.Cla_Id);
            ClaVin_AddNew(gClaVin);
        }
        Solde_MoveNext(gSolde);
    }
    // Closed again so that ClaVin_Open, which called this, does its own open on the filled table.
    Classement_Close();
    ClaVin_Close();
}

}  // namespace

void ClaVin_Open()
{
    if (gEtatClaVin.Ouvert != 0)
        return;
    // The base must be open before the table can be looked for.
    if (gBaseOuverte == 0)
        zzInitvadu();
    // Only a table really missing is made: any other failure of the open goes to the caller.
    if (!TableExiste(QStringLiteral("ClaVin")))
        CreeClaVin();
    famille::Open(gEtatClaVin, kSourceClaVin);
}

void ClaVin_Close()
{
    famille::Close(gEtatClaVin, true);
}

void ClaVin_LoadBuffer(Rec_ClaVin& r)
{
    famille::LoadBuffer(gEtatClaVin, r, champsClaVin());
}

void ClaVin_MoveFirst(Rec_ClaVin& r)
{
    ClaVin_Open();
    famille::MoveFirst(gEtatClaVin, kSourceClaVin);
    ClaVin_LoadBuffer(r);
}

// Returns to the bookmark and steps once. If that row was deleted, the search by bookmark already
// lands on the next one, and suivant prevents a second step: with rows 3, 5 and 8 and row 5
// deleted, the walk stops on 8 instead of passing it. At the end Fin becomes -1 and the bookmark
// stays on the last row reached.
void ClaVin_MoveNext(Rec_ClaVin& r)
{
    ClaVin_Open();
    adodb::Recordset& rs = *gEtatClaVin.Rs;
    rs.ClearFilter();
    if (gEtatClaVin.Nb <= 0) {
        gEtatClaVin.Fin = -1;
    } else {
        bool suivant = false;
        if (gEtatClaVin.Signet.isValid()) {
            try {
                rs.SetBookmark(gEtatClaVin.Signet);
            } catch (const vb::Error&) {
                // The row of the walk was deleted: go on with the first row after it.
                const qint64 id = gEtatClaVin.Signet.toLongLong();
                rs.MoveFirst();
                while (!rs.Eof() && rs.Bookmark().toLongLong() <= id)
                    rs.MoveNext();
                suivant = true;
            }
        }
        if (!suivant)
            rs.MoveNext();
        if (rs.Eof()) {
            gEtatClaVin.Fin = -1;
        } else {
            gEtatClaVin.Fin = 0;
            gEtatClaVin.Signet = rs.Bookmark();
        }
    }
    ClaVin_LoadBuffer(r);
}

void ClaVin_FindById(Rec_ClaVin& r)
{
    ClaVin_Open();
    famille::Find(gEtatClaVin, kSourceClaVin, {{QStringLiteral("CVn_Id"), r.CVn_Id}});
    ClaVin_LoadBuffer(r);
}

namespace {
// The row found by its key, left filtered on its id as a find by id leaves
// it; it is current already, so nothing is searched again.
void SurId(const Rec_ClaVin& r)
{
    // With a zero id there is no row to settle on, and the filter stays as the find left it.
    if (r.CVn_Id != 0)
        gEtatClaVin.Rs->SetFilter({{QStringLiteral("CVn_Id"), r.CVn_Id}}, gEtatClaVin.Signet);
}
}  // namespace

void ClaVin_FindByKey(Rec_ClaVin& r)
{
    ClaVin_Open();
    famille::Find(gEtatClaVin, kSourceClaVin, Cle(r));
    ClaVin_LoadBuffer(r);
    SurId(r);
}

void ClaVin_FindByKeyCla(Rec_ClaVin& r)
{
    ClaVin_Open();
    adodb::Criteria termes = Cle(r);
    termes.push_back({QStringLiteral("Cla_Id"), r.Cla_Id});
    famille::Find(gEtatClaVin, kSourceClaVin, termes);
    ClaVin_LoadBuffer(r);
    SurId(r);
}

void ClaVin_AddNew(Rec_ClaVin& r)
{
    ClaVin_Open();
    gEtatClaVin.Rs->AddNew();
    famille::EcritChamps(gEtatClaVin, r, champsClaVin());
    adodb::Recordset& rs = *gEtatClaVin.Rs;
    rs.Update();
    NoteEcriture(gEtatClaVin);
    // The recordset is not queried again, so count, bookmark and end flag are set by hand. Were Nb
    // left at 0 after the first row, ClaVin_MoveNext would report the end at once.
    ++gEtatClaVin.Nb;
    // The key is unique: the row just added is the key's, known without a
    // read; the recordset stays filtered on its id, as a find by id leaves it.
    gEtatClaVin.Signet = rs.Bookmark();
    gEtatClaVin.Fin = 0;
    ClaVin_LoadBuffer(r);
    SurId(r);
    gModifBase = QStringLiteral("1");
}

void ClaVin_Insere(Rec_ClaVin& r)
{
    ClaVin_Open();
    famille::Insere(gEtatClaVin, "ClaVin", r, champsClaVin());
    ++gEtatClaVin.Nb;
}

// The answers follow the order of the keys: if only A has a row, the keys A, B, A give true,
// false, true. The shared recordset is neither opened nor moved here, so the table must exist
// beforehand.
std::vector<bool> ClaVin_Existent(const std::vector<CleVin>& cles)
{
    std::vector<QVariantList> valeurs;
    valeurs.reserve(cles.size());
    for (const CleVin& c : cles)
        valeurs.push_back({c.Pay_Id, c.Ter_Id, c.Cat_Id, c.App_Id, c.Cru_Id, c.Mil_Id});
    const auto lignes = famille::detail::Chacune(
        QStringLiteral("SELECT CVn_Id FROM ClaVin WHERE Pay_Id = ? AND Ter_Id = ? AND Cat_Id = ? AND App_Id = ? "
                       "AND Cru_Id = ? AND Mil_Id = ? LIMIT 1"),
        valeurs);
    // Starts all false, so a key without a result counts as having no row.
    std::vector<bool> la(cles.size(), false);
    for (size_t i = 0; i < la.size() && i < lignes.size(); ++i)
        la[i] = !lignes[i].empty();
    return la;
}

void ClaVin_InsereLot(std::vector<Rec_ClaVin>& r)
{
    ClaVin_Open();
    famille::InsereLot(gEtatClaVin, "ClaVin", r, champsClaVin());
    gEtatClaVin.Nb += int32_t(r.size());
}

// The row written is the one the shared state stands on, not the one r.CVn_Id names. Load the
// record just before, or go through ClaVin_Enregistre, which places the recordset first.
void ClaVin_Update(Rec_ClaVin& r)
{
    ClaVin_Open();
    famille::PositionneSignet(gEtatClaVin);
    famille::EcritChamps(gEtatClaVin, r, champsClaVin());
    gEtatClaVin.Rs->Update();
    NoteEcriture(gEtatClaVin);
    gModifBase = QStringLiteral("1");
}

// Works from the record's id, so the caller need not be on that row; a walk standing on it
// recovers in ClaVin_MoveNext.
void ClaVin_Delete(Rec_ClaVin& r)
{
    ClaVin_Open();
    famille::DeleteParId(gEtatClaVin, QStringLiteral("CVn_Id"), r.CVn_Id, false);
}

// The cast copies the six key ids alone and leaves Cla_Id and CVn_Id of the searched record as
// they are.
std::optional<Rec_ClaVin> ClaVin_ParCle(const CleVin& cle)
{
    return famille::Cherche(gEtatClaVin, ClaVin_FindByKey,
                            [&cle](Rec_ClaVin& r) { static_cast<CleVin&>(r) = cle; });
}

std::optional<Rec_ClaVin> ClaVin_ParCleCla(const CleVin& cle, int32_t claId)
{
    return famille::Cherche(gEtatClaVin, ClaVin_FindByKeyCla, [&cle, claId](Rec_ClaVin& r) {
        static_cast<CleVin&>(r) = cle;
        r.Cla_Id = claId;
    });
}

QStringList ClaVin_Fusionne(Rec_ClaVin& lue, const Rec_ClaVin& fenetre, Rec_ClaVin& stocke)
{
    return famille::Fusionne(lue, fenetre, stocke, champsClaVin());
}

void ClaVin_Enregistre(Rec_ClaVin& r)
{
    if (r.CVn_Id == 0) {
        ClaVin_AddNew(r);
    } else {
        // Must come before the update, which writes wherever the family stands.
        famille::SurSaLigne(gEtatClaVin, r, champsClaVin());
        ClaVin_Update(r);
    }
    gEtatClaVin.Rs->Requery();
}

// Takes the key from the current selection and queries the link directly, without moving the
// ClaVin recordset; the Classement one does move. With no link, or a null one, the id becomes 0
// and the name is emptied.
void ClaVin_GetCla()
{
    const auto lignes = famille::Requete(
        QStringLiteral("SELECT ClaVin.Cla_Id FROM ClaVin WHERE ClaVin.Pay_Id = ? AND ClaVin.Ter_Id = ? "
                       "AND ClaVin.Cat_Id = ? AND ClaVin.App_Id = ? AND ClaVin.Cru_Id = ? "
                       "AND ClaVin.Mil_Id = ?;"),
        {gPayId, gTerId, gCatId, gAppId, gCruId, gMilId});
    if (lignes.empty() || lignes.front()[0].isNull()) {
        gClassement.ClaLib.efface();
        gClassement.Cla_Id = 0;
        return;
    }
    gClassement.Cla_Id = lignes.front()[0].toInt();
    Classement_FindById(gClassement);
}
