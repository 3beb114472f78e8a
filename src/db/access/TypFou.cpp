/*
 * Reads and writes the TypFou table through the shared state gEtatTypFou, and creates the table
 * with a first row when the open database lacks it. The moves, finds and AddNew go through
 * TypFou_Open, so the table exists before they touch it; Update and Delete rely on a row placed
 * earlier.
 */
#include "db/access/TypFou.h"

#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "db/access/Famille.h"
#include "db/access/ListeNoms.h"
#include "db/access/TableExiste.h"

Rec_EtatTable gEtatTypFou;
Rec_TypFou gTypFou;

namespace {

const QString kSourceTypFou = QStringLiteral("SELECT * FROM TypFou ORDER BY TypFou.TFoLib;");

const Champs<Rec_TypFou>& champsTypFou()
{
    static const Champs<Rec_TypFou> c = {
        {"TFo_Id", &Rec_TypFou::TFo_Id, Stockage::RowId},
        {"TFoLib", &Rec_TypFou::TFoLib, Stockage::Apos},
        {"TFoMaj", &Rec_TypFou::TFoMaj, Stockage::Stamp},
    };
    return c;
}

}  // namespace

void TypFou_Open()
{
    if (gEtatTypFou.Ouvert != 0)
        return;
    // The base comes first: the test for the table below needs its connection.
    if (gBaseOuverte == 0)
        zzInitvadu();
    // Only a table really missing from an older file is created (without its
    // key to the suppliers); any other failure of the open reaches the caller.
    if (gCnx && gCnx->IsOpen() && !TableExiste(QStringLiteral("TypFou"))) {
        // The table must exist before the row is added: TypFou_AddNew calls TypFou_Open again, and
        // that inner call would otherwise come back here without end.
        CreeTabTypFou();
        gTypFou.TFoLib = QStringLiteral("Divers");
        TypFou_AddNew(gTypFou);
        // Closes what the inner call opened, so that the open below starts afresh. gTypFou has
        // been used as the working record and no longer holds what it did.
        TypFou_Close();
    }
    famille::Open(gEtatTypFou, kSourceTypFou);
}

void TypFou_Close()
{
    famille::Close(gEtatTypFou);
}

void TypFou_LoadBuffer(Rec_TypFou& r)
{
    famille::LoadBuffer(gEtatTypFou, r, champsTypFou());
}

void TypFou_MoveFirst(Rec_TypFou& r)
{
    TypFou_Open();
    famille::MoveFirst(gEtatTypFou, kSourceTypFou);
    TypFou_LoadBuffer(r);
}

void TypFou_MoveNext(Rec_TypFou& r)
{
    TypFou_Open();
    famille::MoveNext(gEtatTypFou, kSourceTypFou);
    TypFou_LoadBuffer(r);
}

void TypFou_FindById(Rec_TypFou& r)
{
    TypFou_Open();
    famille::Find(gEtatTypFou, kSourceTypFou, {{QStringLiteral("TFo_Id"), r.TFo_Id}});
    TypFou_LoadBuffer(r);
}

void TypFou_FindByLib(Rec_TypFou& r)
{
    TypFou_Open();
    // Nb belongs to the opened table, hence the open above. When it is 0 the name is searched as
    // given.
    if (gEtatTypFou.Nb > 0)
        Apos2Hash(r.TFoLib);
    famille::FindNom(gEtatTypFou, kSourceTypFou, {{QStringLiteral("TFoLib"), r.TFoLib.str()}});
    TypFou_LoadBuffer(r);
}

void TypFou_AddNew(Rec_TypFou& r)
{
    TypFou_Open();
    gEtatTypFou.Rs->AddNew();
    famille::EcritChamps(gEtatTypFou, r, champsTypFou());
    famille::Ecrit(gEtatTypFou);
    TypFou_FindByLib(r);
    gModifBase = QStringLiteral("1");
}

void TypFou_Update(Rec_TypFou& r)
{
    famille::PositionneSignet(gEtatTypFou);
    famille::EcritChamps(gEtatTypFou, r, champsTypFou());
    gEtatTypFou.Rs->Update();
    NoteEcriture(gEtatTypFou);
    gEtatTypFou.Rs->Requery();
    gModifBase = QStringLiteral("1");
}

void TypFou_Delete()
{
    famille::Delete(gEtatTypFou);
}

// Does not call TypFou_Open, the one place here that creates a missing table.
void ListeTFo(ui::ListSink& liste)
{
    famille::ListeNoms(liste, QStringLiteral("SELECT TFoLib FROM TypFou ORDER BY TFoLib"));
}
