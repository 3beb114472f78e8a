#include "db/access/Etiquet.h"

#include <QtCore/QFile>
#include <utility>
#include <vector>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/LongFields.h"
#include "db/TableSet.h"
#include "db/access/Famille.h"
#include "db/access/ListeNoms.h"
#include "db/access/Mill.h"
#include "db/access/Requete.h"
#include "platform/adodb/Catalog.h"
#include "platform/adodb/Connection.h"

Rec_EtatTable gEtatEtiquet;
Rec_Etiquet gEtiquet;
Rec_Etiquet gEtiquetNouv;
QString gFicEtiquette;

namespace {

const QString kSourceEtiquet = QStringLiteral("SELECT * FROM Etiquet;");
const QString kEtiImg = QStringLiteral("EtiImg");
constexpr int32_t kSeuilEtiquet = 1048576;

// Set while an older file's pictures are converted: the walks of the
// conversion open the table without starting it again.

const Champs<Rec_Etiquet>& champsEtiquet()
{
    static const Champs<Rec_Etiquet> c = {
        {"Eti_Id", &Rec_Etiquet::Eti_Id, Stockage::RowId},
        {"Pay_Id", &Rec_Etiquet::Pay_Id},
        {"Ter_Id", &Rec_Etiquet::Ter_Id},
        {"Cat_Id", &Rec_Etiquet::Cat_Id},
        {"App_Id", &Rec_Etiquet::App_Id},
        {"Cru_Id", &Rec_Etiquet::Cru_Id},
        {"Mil_Id", &Rec_Etiquet::Mil_Id},
        {"EtiMaj", &Rec_Etiquet::EtiMaj, Stockage::Stamp},
    };
    return c;
}

// Wine key, stamp and (when a file is named) picture of the row being added or edited.
void EcritEtiquette(Rec_Etiquet& r, bool imageRequise)
{
    adodb::Recordset& rs = *gEtatEtiquet.Rs;
    try {
        famille::EcritChamps(gEtatEtiquet, r, champsEtiquet());
        if (imageRequise || !gFicEtiquette.isEmpty())
            Field_LoadFromFile(gFicEtiquette, rs.Fields(kEtiImg), kSeuilEtiquet);
    } catch (...) {
        // Nothing half-made stays pending for the next move to write.
        if (rs.Mode() != adodb::EditMode::None)
            rs.CancelUpdate();
        throw;
    }
}

}  // namespace

QString FicEtiquetteTravail()
{
    return TempPath() + kFicEtiquette;
}

void Etiquet_Open()
{
    if (gEtatEtiquet.Ouvert != 0)
        return;
    if (gBaseOuverte == 0)
        zzInitvadu();
    famille::Open(gEtatEtiquet, kSourceEtiquet);
}

void Etiquet_Close()
{
    famille::Close(gEtatEtiquet);
}

void Etiquet_LoadBuffer(Rec_Etiquet& r)
{
    if (gEtatEtiquet.Fin != 0) {
        famille::LoadBuffer(gEtatEtiquet, r, champsEtiquet());
        gFicEtiquette.clear();
        QFile::remove(FicEtiquetteTravail());
        return;
    }
    famille::LoadBuffer(gEtatEtiquet, r, champsEtiquet());
    adodb::Field& image = gEtatEtiquet.Rs->Fields(kEtiImg);
    if (image.IsNull()) {
        // A label without picture counts as no label; its ids stay loaded.
        gFicEtiquette.clear();
        gEtatEtiquet.Fin = -1;
        return;
    }
    const QString fichier = FicEtiquetteTravail();
    Field_SaveToFile(image, fichier, -1, kSeuilEtiquet);
    gFicEtiquette = fichier;
}

void Etiquet_FindNearestMil(Rec_Etiquet& r)
{
    const auto lignes = famille::Requete(
        QStringLiteral(
            "SELECT Etiquet.Eti_Id, Mill.MilLib FROM Etiquet "
            "INNER JOIN Mill ON Mill.Mil_Id = Etiquet.Mil_Id "
            "INNER JOIN Pays ON Pays.Pay_Id = Etiquet.Pay_Id "
            "INNER JOIN Terroir ON Terroir.Ter_Id = Etiquet.Ter_Id AND Terroir.Pay_Id = Pays.Pay_Id "
            "INNER JOIN Categ ON Categ.Cat_Id = Etiquet.Cat_Id "
            "WHERE Etiquet.Cat_Id = ? AND Etiquet.App_Id = ? AND Etiquet.Cru_Id = ? "
            "ORDER BY Mill.MilLib DESC;"),
        {gCatId, gAppId, gCruId});
    // The latest vintage not after the selected one, compared by character codes.
    // The id goes into the current label, whatever record is loaded.
    gEtiquet.Eti_Id = 0;
    const QString millesime = gMill.MilLib.trimmed();
    for (const QVariantList& l : lignes) {
        if (vb::Trim(l[1].toString()).compare(millesime, Qt::CaseSensitive) <= 0) {
            gEtiquet.Eti_Id = l[0].toInt();
            break;
        }
    }
    r.Eti_Id = gEtiquet.Eti_Id;
    Etiquet_FindById(r);
}

void Etiquet_FindById(Rec_Etiquet& r)
{
    Etiquet_Open();
    famille::Find(gEtatEtiquet, kSourceEtiquet, {{QStringLiteral("Eti_Id"), r.Eti_Id}});
    Etiquet_LoadBuffer(r);
}

std::optional<Rec_Etiquet> Etiquet_ParId(int32_t id)
{
    return famille::Cherche(gEtatEtiquet, Etiquet_FindById, [id](Rec_Etiquet& r) { r.Eti_Id = id; });
}

void Etiquet_FindByKey(Rec_Etiquet& r)
{
    Etiquet_Open();
    famille::Find(gEtatEtiquet, kSourceEtiquet,
                  {{QStringLiteral("Pay_Id"), r.Pay_Id},
                   {QStringLiteral("Ter_Id"), r.Ter_Id},
                   {QStringLiteral("App_Id"), r.App_Id},
                   {QStringLiteral("Cru_Id"), r.Cru_Id},
                   {QStringLiteral("Cat_Id"), r.Cat_Id},
                   {QStringLiteral("Mil_Id"), r.Mil_Id}});
    Etiquet_LoadBuffer(r);
}

void Etiquet_AddNew(Rec_Etiquet& r)
{
    Etiquet_Open();
    gEtatEtiquet.Rs->AddNew();
    EcritEtiquette(r, true);
    famille::Ecrit(gEtatEtiquet);
    Etiquet_FindNearestMil(r);
    gModifBase = QStringLiteral("1");
}

void Etiquet_Update(Rec_Etiquet& r)
{
    // The record's wine key is written too, so that a label can follow a change
    // of its wine's identity; with no file named the stored picture stays.
    Etiquet_Open();
    famille::PositionneSignet(gEtatEtiquet);
    EcritEtiquette(r, false);
    gEtatEtiquet.Rs->Update();
    NoteEcriture(gEtatEtiquet);
    gModifBase = QStringLiteral("1");
}

void Etiquet_Delete(Rec_Etiquet& r)
{
    Etiquet_Open();
    famille::DeleteParId(gEtatEtiquet, QStringLiteral("Eti_Id"), r.Eti_Id);
}

