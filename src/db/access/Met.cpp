#include "db/access/Met.h"

#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "db/access/Famille.h"
#include "db/access/ListeNoms.h"
#include "db/access/TableExiste.h"
#include "db/access/TypMet.h"

Rec_EtatTable gEtatMet;
Rec_Met gMet;

namespace {

const QString kSourceMet = QStringLiteral("SELECT * FROM Met ORDER BY Met.MetLib;");

// The name is read and written by hand: its field is wider than its column.
const Champs<Rec_Met>& champsMet()
{
    static const Champs<Rec_Met> c = {
        {"TMt_Id", &Rec_Met::TMt_Id},
        {"Met_Id", &Rec_Met::Met_Id, Stockage::RowId},
        {"MetMaj", &Rec_Met::MetMaj, Stockage::Stamp},
    };
    return c;
}

int LargeurNom()
{
    static const int largeur = db::tableDef(QStringLiteral("Met"))->column(QStringLiteral("MetLib"))->size;
    return largeur;
}

void EcritMet(Rec_Met& r)
{
    famille::RefuseDiese(gEtatMet, r.MetLib);
    // A name longer than the column is cut, in the record too, so that the
    // find that follows an add meets the stored row.
    QString nom = vb::Trim(r.MetLib.trimmed().left(LargeurNom()));
    r.MetLib = nom;
    Apos2Hash(nom);
    gEtatMet.Rs->Fields(QStringLiteral("MetLib")) = famille::TexteStocke(nom, LargeurNom());
    famille::EcritChamps(gEtatMet, r, champsMet());
}

}  // namespace

void Met_Open()
{
    if (gEtatMet.Ouvert != 0)
        return;
    if (gBaseOuverte == 0)
        zzInitvadu();
    // An older file without the table gets it empty, without keys; any other
    // failure of the open reaches the caller.
    if (gCnx && gCnx->IsOpen() && !TableExiste(QStringLiteral("Met")))
        CreeTabMet();
    famille::Open(gEtatMet, kSourceMet);
}

void Met_Close()
{
    if (gEtatMet.Ouvert != 0 && gEtatMet.Rs && gEtatMet.Rs->Mode() == adodb::EditMode::InProgress) {
        // A recipe stored into the current row is kept, not dropped with the recordset.
        try {
            gEtatMet.Rs->Update();
            NoteEcriture(gEtatMet);
        } catch (...) {
            famille::Close(gEtatMet);
            throw;
        }
    }
    famille::Close(gEtatMet);
}

void Met_LoadBuffer(Rec_Met& r)
{
    famille::LoadBuffer(gEtatMet, r, champsMet());
    if (gEtatMet.Fin != 0) {
        r.MetLib.efface();
        r.MetRec.clear();
        return;
    }
    QString nom = famille::Texte(*gEtatMet.Rs, "MetLib");
    RestoreApos(nom);
    r.MetLib = nom;
}

void Met_MoveFirst(Rec_Met& r)
{
    Met_Open();
    famille::MoveFirst(gEtatMet, kSourceMet);
    Met_LoadBuffer(r);
}

void Met_MoveNext(Rec_Met& r)
{
    Met_Open();
    famille::MoveNext(gEtatMet, kSourceMet);
    Met_LoadBuffer(r);
}

void Met_FindById(Rec_Met& r)
{
    Met_Open();
    famille::Find(gEtatMet, kSourceMet, {{QStringLiteral("Met_Id"), r.Met_Id}});
    Met_LoadBuffer(r);
}

void Met_FindByLib(Rec_Met& r)
{
    Met_Open();
    if (gEtatMet.Nb > 0)
        Apos2Hash(r.MetLib);
    famille::Find(gEtatMet, kSourceMet, {{QStringLiteral("MetLib"), r.MetLib.str()}});
    Met_LoadBuffer(r);
}

void Met_AddNew(Rec_Met& r)
{
    Met_Open();
    gEtatMet.Rs->AddNew();
    EcritMet(r);
    famille::Ecrit(gEtatMet);
    Met_FindByLib(r);
    gModifBase = QStringLiteral("1");
}

void Met_Update(Rec_Met& r)
{
    famille::PositionneSignet(gEtatMet);
    EcritMet(r);
    gEtatMet.Rs->Update();
    NoteEcriture(gEtatMet);
    gEtatMet.Rs->Requery();
    gModifBase = QStringLiteral("1");
}

void Met_Delete()
{
    famille::Delete(gEtatMet);
}

void ListeMetTMt(ui::ListSink& liste)
{
    famille::ListeNoms(liste, QStringLiteral("SELECT MetLib FROM Met WHERE Met.TMt_Id = ? ORDER BY MetLib"),
                       {gTypMet.TMt_Id});
}

void ListeMetTMt2(ui::ListSink& liste)
{
    ListeMetTMt(liste);
}
