/*
 * Reads and writes the owners' accounts through one shared recordset, sorted by last then first
 * name. Finds load the record and set the current row, and Client_Update writes to that row. A new
 * account is read back by its two names, which is how it gets its id.
 */
#include "db/access/Client.h"

#include "db/TableSet.h"
#include "db/access/Famille.h"

Rec_EtatTable gEtatClient;
Rec_Client gClient;

namespace {

const QString kSourceClient = QStringLiteral("SELECT * FROM Client ORDER BY Client.Nom, Client.Prénom;");

const Champs<Rec_Client>& champsClient()
{
    static const Champs<Rec_Client> c = {
        {"Cli_Id", &Rec_Client::Cli_Id, Stockage::RowId},
        {"Nom", &Rec_Client::Nom, Stockage::Apos},
        {"Prénom", &Rec_Client::Prénom},
        {"Adr1", &Rec_Client::Adr1},
        {"Monnaie", &Rec_Client::Monnaie},
        {"CliMaj", &Rec_Client::CliMaj, Stockage::Stamp},
    };
    return c;
}

}  // namespace

void Client_Open()
{
    famille::Open(gEtatClient, kSourceClient);
}
void Client_Close()
{
    famille::Close(gEtatClient);
}

void Client_LoadBuffer(Rec_Client& r)
{
    famille::LoadBuffer(gEtatClient, r, champsClient());
}

// Each part is trimmed, then the whole, so that a missing part leaves no stray space: an empty
// first name with "Cave" gives "Cave", not " Cave".
QString Client_Noms(const Rec_Client& r)
{
    return (r.Prénom.trimmed() + u' ' + r.Nom.trimmed()).trimmed();
}

void Client_MoveFirst(Rec_Client& r)
{
    famille::MoveFirst(gEtatClient, kSourceClient);
    Client_LoadBuffer(r);
}

void Client_MoveNext(Rec_Client& r)
{
    famille::MoveNext(gEtatClient, kSourceClient);
    Client_LoadBuffer(r);
}

void Client_FindById(Rec_Client& r)
{
    famille::Find(gEtatClient, kSourceClient, {{QStringLiteral("Cli_Id"), r.Cli_Id}});
    Client_LoadBuffer(r);
}

void Client_FindByNomPrenom(Rec_Client& r)
{
    // Opened first because the test below needs the row count.
    famille::Open(gEtatClient, kSourceClient);
    if (gEtatClient.Nb > 0)
        Apos2Hash(r.Nom);
    // Only the last name is converted, as only Nom is marked Apos in the column map.
    famille::FindNom(gEtatClient, kSourceClient,
                     {{QStringLiteral("Nom"), r.Nom.str()}, {QStringLiteral("Prénom"), r.Prénom.str()}});
    Client_LoadBuffer(r);
}

void Client_AddNew(Rec_Client& r)
{
    famille::Open(gEtatClient, kSourceClient);
    gEtatClient.Rs->AddNew();
    famille::EcritChamps(gEtatClient, r, champsClient());
    famille::Ecrit(gEtatClient);
    Client_FindByNomPrenom(r);
    gModifBase = QStringLiteral("1");
}

// Call it after a find or move: the row comes from the shared state, not from r.Cli_Id. The
// requery then brings the names back into order.
void Client_Update(Rec_Client& r)
{
    famille::PositionneSignet(gEtatClient);
    famille::EcritChamps(gEtatClient, r, champsClient());
    gEtatClient.Rs->Update();
    NoteEcriture(gEtatClient);
    gEtatClient.Rs->Requery();
    gModifBase = QStringLiteral("1");
}

QStringList Client_Fusionne(Rec_Client& lue, const Rec_Client& fenetre, Rec_Client& stocke)
{
    return famille::Fusionne(lue, fenetre, stocke, champsClient());
}

std::optional<Rec_Client> Client_ParId(int32_t id)
{
    return famille::Cherche(gEtatClient, Client_FindById, [id](Rec_Client& r) { r.Cli_Id = id; });
}
