/*
 * Binds the shared routines of the famille namespace to the Fournisseur table, handing them one
 * state, one source query and one column map. Moves and finds change the row held by
 * gEtatFournisseur, then copy it into the caller's record; Update and Delete work from that same
 * state, so a find made in between changes their target. The list functions at the end run SQL of
 * their own, and one also picks the entry to select.
 */
#include "db/access/Fournisseur.h"

#include "db/TableSet.h"
#include "db/access/Famille.h"
#include "db/access/ListeNoms.h"
#include "db/access/Requete.h"
#include "db/access/Solde.h"
#include "platform/ui/ListSink.h"
#include "platform/vb/Vb.h"

Rec_EtatTable gEtatFournisseur;
Rec_Fournisseur gFournisseur;

namespace {

const QString kSourceFournisseur = QStringLiteral("SELECT * FROM Fournisseur ORDER BY Fournisseur.FouNom;");

// Built on the first call, so it does not depend on the order in which globals are initialised.
// Loading, writing and merging share this map: a field added to the record takes part in none of
// them until it is listed here.
const Champs<Rec_Fournisseur>& champsFournisseur()
{
    static const Champs<Rec_Fournisseur> c = {
        {"Fou_Id", &Rec_Fournisseur::Fou_Id, Stockage::RowId},
        {"TFo_Id", &Rec_Fournisseur::TFo_Id},
        {"FouNom", &Rec_Fournisseur::FouNom, Stockage::Apos},
        {"FouAdr", &Rec_Fournisseur::FouAdr},
        {"FouCPo", &Rec_Fournisseur::FouCPo},
        {"FouVil", &Rec_Fournisseur::FouVil},
        {"FouTel", &Rec_Fournisseur::FouTel},
        {"FouFax", &Rec_Fournisseur::FouFax},
        {"FouObs", &Rec_Fournisseur::FouObs},
        {"FouMaj", &Rec_Fournisseur::FouMaj, Stockage::Stamp},
    };
    return c;
}

}  // namespace

void Fournisseur_Open()
{
    famille::Open(gEtatFournisseur, kSourceFournisseur);
}
void Fournisseur_Close()
{
    famille::Close(gEtatFournisseur);
}

void Fournisseur_LoadBuffer(Rec_Fournisseur& r)
{
    famille::LoadBuffer(gEtatFournisseur, r, champsFournisseur());
}

void Fournisseur_MoveFirst(Rec_Fournisseur& r)
{
    famille::MoveFirst(gEtatFournisseur, kSourceFournisseur);
    Fournisseur_LoadBuffer(r);
}

void Fournisseur_MoveNext(Rec_Fournisseur& r)
{
    famille::MoveNext(gEtatFournisseur, kSourceFournisseur);
    Fournisseur_LoadBuffer(r);
}

void Fournisseur_FindById(Rec_Fournisseur& r)
{
    // r is both key and result: its Fou_Id is read here, before the load below overwrites the
    // record.
    famille::Find(gEtatFournisseur, kSourceFournisseur, {{QStringLiteral("Fou_Id"), r.Fou_Id}});
    Fournisseur_LoadBuffer(r);
}

void Fournisseur_FindByNom(Rec_Fournisseur& r)
{
    famille::Open(gEtatFournisseur, kSourceFournisseur);
    // Nb is read only once the open above has run. The name is converted inside r itself to the
    // stored form, so L'Oustal is sought as L#Oustal.
    if (gEtatFournisseur.Nb > 0)
        Apos2Hash(r.FouNom);
    famille::FindNom(gEtatFournisseur, kSourceFournisseur, {{QStringLiteral("FouNom"), r.FouNom.str()}});
    Fournisseur_LoadBuffer(r);
}

void Fournisseur_LitParNom(Rec_Fournisseur& r)
{
    Apos2Hash(r.FouNom);
    famille::LitParNom("Fournisseur", {{QStringLiteral("FouNom"), r.FouNom.str()}}, r, champsFournisseur());
}

void Fournisseur_LitParId(Rec_Fournisseur& r)
{
    famille::LitParTermes("Fournisseur", {famille::T("Fou_Id", r.Fou_Id)}, r, champsFournisseur());
}

void Fournisseur_AddNew(Rec_Fournisseur& r)
{
    famille::Open(gEtatFournisseur, kSourceFournisseur);
    gEtatFournisseur.Rs->AddNew();
    famille::EcritChamps(gEtatFournisseur, r, champsFournisseur());
    famille::Ecrit(gEtatFournisseur);
    Fournisseur_FindByNom(r);
    gModifBase = QStringLiteral("1");
}

void Fournisseur_Update(Rec_Fournisseur& r)
{
    famille::Open(gEtatFournisseur, kSourceFournisseur);
    // No search on r.Fou_Id is made: the row comes from the state, so the caller must have
    // positioned it beforehand.
    famille::PositionneSignet(gEtatFournisseur);
    famille::EcritChamps(gEtatFournisseur, r, champsFournisseur());
    gEtatFournisseur.Rs->Update();
    NoteEcriture(gEtatFournisseur);
    // The source is sorted by FouNom, so a changed name can give the row another place.
    gEtatFournisseur.Rs->Requery();
    gModifBase = QStringLiteral("1");
}

QStringList Fournisseur_Fusionne(Rec_Fournisseur& lue, const Rec_Fournisseur& fenetre, Rec_Fournisseur& stocke)
{
    return famille::Fusionne(lue, fenetre, stocke, champsFournisseur());
}

void Fournisseur_Delete()
{
    famille::Delete(gEtatFournisseur);
}

void ListeFou(ui::ListSink& liste)
{
    famille::ListeNoms(liste, QStringLiteral("SELECT FouNom, Fou_Id FROM Fournisseur ORDER BY FouNom"));
}

int ListeFouSol(ui::ListSink& liste)
{
    liste.Clear();
    // The line's supplier is the one of its owner's latest entry: another
    // owner's entries of the same wine list their suppliers but choose none.
    const auto lignes = famille::Requete(
        QStringLiteral("SELECT Fournisseur.FouNom, Fournisseur.FouCPo, Fournisseur.FouVil,"
                       " max(CASE WHEN Entree.Cli_Id = Solde.Cli_Id THEN Entree.Date END),"
                       " max(CASE WHEN Entree.Cli_Id = Solde.Cli_Id THEN Entree.MvE_Id END) FROM Fournisseur"
                       " INNER JOIN Entree ON Fournisseur.Fou_Id = Entree.Fou_Id"
                       " INNER JOIN Solde ON Entree.Cnt_Id = Solde.Cnt_Id AND Entree.Mil_Id = Solde.Mil_Id"
                       " AND Entree.Cru_Id = Solde.Cru_Id"
                       " WHERE Solde.Sol_Id = ?"
                       " GROUP BY Fournisseur.Fou_Id, Fournisseur.FouNom, Fournisseur.FouCPo, Fournisseur.FouVil"
                       " ORDER BY Fournisseur.FouNom, Fournisseur.FouCPo, Fournisseur.FouVil"),
        {gSolde.Sol_Id});
    int choisi = -1;
    double date = 0;
    qlonglong id = 0;
    for (const QVariantList& l : lignes) {
        QString t = vb::Trim(l.value(0).toString()) + u' ' + vb::Trim(l.value(1).toString()) + u' ' +
                    vb::Trim(l.value(2).toString());
        RestoreApos(t);
        liste.AddItem(vb::Trim(t));
        // The CASE has no ELSE, so a supplier with no entry from the line's owner gets a null
        // maximum. It is already in the list by now and is only passed over as a choice.
        if (l.value(3).isNull())
            continue;
        const double d = l.value(3).toDouble();
        const qlonglong i = l.value(4).toLongLong();
        // The latest date wins and the higher id breaks a tie: rows (45000, 12), (45010, 7),
        // (45010, 9) move the choice to 0, 1, then 2. The test on choisi accepts the first
        // candidate whatever its date.
        if (choisi < 0 || d > date || (d == date && i > id)) {
            // This is the index of the line just added only if the sink appends; one that sorts
            // its lines, such as ListeTriee, would put it elsewhere.
            choisi = liste.Count() - 1;
            date = d;
            id = i;
        }
    }
    return choisi;
}

std::optional<Rec_Fournisseur> Fournisseur_ParId(int32_t id)
{
    return famille::Cherche(gEtatFournisseur, Fournisseur_FindById,
                            [id](Rec_Fournisseur& r) { r.Fou_Id = id; });
}
