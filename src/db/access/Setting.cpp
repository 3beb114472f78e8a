#include "db/access/Setting.h"

#include <cmath>

#include "base/MVadu1.h"
#include "base/Nombres.h"
#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "db/access/Famille.h"
#include "platform/vb/Error.h"

Rec_Setting gSetting;
Rec_EtatTable gEtatSetting;

namespace {
// The front database's own table: a data file attached behind it may hold one of that name.
const QString kSource = QStringLiteral("SELECT * FROM main.Setting;");

// Settings_Lot: how many live, whether they opened the transaction, and
// whether they tried to.
int tLot = 0;
bool tLotOuvert = false;
bool tLotTente = false;

// Before a write: while a lot lives, the first write opens its transaction
// (the write lock is taken when something is written, as before). It locks
// the front database alone: a cellar file attached to the same connection,
// which another program may hold, is neither waited for nor locked.
void OuvreLot()
{
    adodb::Connection* cnx = CnxFrontale();
    if (tLot == 0 || tLotOuvert || tLotTente || !cnx || cnx->InTransaction())
        return;
    tLotTente = true;
    try {
        cnx->BeginTransFor(QStringLiteral("main"), QStringLiteral("Setting"));
        tLotOuvert = true;
    } catch (const std::exception&) {
        // Each write then commits on its own, without trying again.
    }
}

// Keys are kept within their column: a longer one is the same key cut.
QString CleStockee(const QString& cle)
{
    return vb::Trim(cle).left(32);
}
}  // namespace

void Setting_Open()
{
    if (gEtatSetting.Ouvert != 0)
        return;
    if (gBaseOuverte == 0)
        zzInitvadu();
    adodb::Connection* cnx = CnxFrontale();
    if (!cnx || !cnx->IsOpen())
        ErreurAucuneCave();
    try {
        gEtatSetting.rs().Open(kSource, *cnx);
    } catch (const vb::Error&) {
        // Only a missing table is made here; any other failure goes to the caller.
        adodb::Catalog front;
        front.SetActiveConnection(cnx);
        if (!front.HasTable(QStringLiteral("Setting"))) {
            adodb::Catalog sauve = gCatalog;
            gCatalog.SetActiveConnection(cnx);
            try {
                CreeTabSetting();
            } catch (...) {
                gCatalog = sauve;
                if (!front.HasTable(QStringLiteral("Setting")))
                    throw;
            }
            gCatalog = sauve;
        }
        // Made here, or meanwhile by another program starting on the same folder.
        gEtatSetting.rs().Open(kSource, *cnx);
    }
    // What the program notes of itself (its windows' places) is no change of
    // the cellar: the lists kept in memory stay.
    cnx->LeaveUnmarked(QStringLiteral("main"), QStringLiteral("Setting"));
    gEtatSetting.Nb = static_cast<int32_t>(gEtatSetting.Rs->RecordCount());
    gEtatSetting.Fin = gEtatSetting.Nb <= 0 ? -1 : 0;
    gEtatSetting.Ouvert = -1;
}

void Setting_Close()
{
    famille::Close(gEtatSetting);
}

void Setting_LoadBuffer(Rec_Setting& rec)
{
    if (gEtatSetting.Fin != 0) {
        rec.Set_Id = 0;
        rec.SetCle.efface();
        rec.SetLib.efface();
        rec.SetMaj.efface();
        return;
    }
    adodb::Recordset& rs = *gEtatSetting.Rs;
    rec.Set_Id = famille::Entier(rs, "Set_Id");
    rec.SetCle = famille::Texte(rs, "SetCle");
    rec.SetLib = famille::Texte(rs, "SetLib");
    rec.SetMaj = famille::Texte(rs, "SetMaj");
}

void Setting_AddNew(Rec_Setting& rec)
{
    Setting_Open();
    adodb::Recordset& rs = *gEtatSetting.Rs;
    OuvreLot();
    rs.AddNew();
    rs.Fields(QStringLiteral("SetLib")) = famille::TexteStocke(rec.SetLib, 255);
    rs.Fields(QStringLiteral("SetCle")) = famille::TexteStocke(rec.SetCle, 32);
    SetMajStamp();
    rs.Fields(QStringLiteral("SetMaj")) = gMajDate + gMajHeure;
    rec.SetMaj = gMajDate + gMajHeure;
    rs.Update();
    ++gEtatSetting.Nb;
    rs.Requery();
}

namespace {

// Filters the recordset on the key; true when its row is there. The filter
// asks the table itself, so a row another program has just added is seen.
bool ChercheCle(const QString& cle)
{
    adodb::Recordset& rs = *gEtatSetting.Rs;
    rs.ClearFilter();
    gEtatSetting.Fin = -1;
    rs.SetFilter({{QStringLiteral("SetCle"), CleStockee(cle)}});
    if (rs.RecordCount() == 0)
        return false;
    gEtatSetting.Fin = 0;
    gEtatSetting.Signet = rs.Bookmark();
    return true;
}

// Leaves the recordset usable after a failed write.
void Abandonne()
{
    try {
        if (gEtatSetting.Rs && gEtatSetting.Rs->Mode() != adodb::EditMode::None)
            gEtatSetting.Rs->CancelUpdate();
        if (gEtatSetting.Rs)
            gEtatSetting.Rs->Requery();
    } catch (...) {
    }
}

bool SansBase()
{
    return gFicPath.isEmpty() || gBaseOuverte == 0;
}

}  // namespace

QString Setting_Get(Rec_Setting& rec, const QString& cle, const QString& defaut)
{
    if (SansBase())
        return defaut;
    try {
        Setting_Open();
        if (ChercheCle(cle)) {
            Setting_LoadBuffer(rec);
        } else {
            rec.SetCle = cle;
            rec.SetLib = defaut;
            try {
                Setting_AddNew(rec);
            } catch (const std::exception&) {
                // Another program sharing the settings may have added it meanwhile.
                Abandonne();
                if (!ChercheCle(cle))
                    throw;
                Setting_LoadBuffer(rec);
            }
        }
        return vb::Trim(rec.SetLib);
    } catch (const std::exception&) {
        // A setting that cannot be read never stops the program: its default serves.
        Abandonne();
        return defaut;
    }
}

std::optional<int32_t> Setting_LitEntier(Rec_Setting& rec, const QString& cle, int32_t defaut, int32_t min,
                                         int32_t max)
{
    // Stored by the program with a point, without thousands marks.
    const FormeNombre forme{double(min), double(max), -1, false, false, false};
    const NombreLu lu = LitNombre(Setting_Get(rec, cle, QString::number(defaut)), forme, {u'.', true});
    if (!lu.ok())
        return std::nullopt;
    return static_cast<int32_t>(std::lround(lu.valeur));
}

bool Setting_Existe(const QString& cle)
{
    if (SansBase())
        return false;
    try {
        Setting_Open();
        adodb::Recordset& rs = *gEtatSetting.Rs;
        rs.ClearFilter();
        bool trouve = false;
        if (gEtatSetting.Nb > 0) {
            rs.SetFilter({{QStringLiteral("SetCle"), CleStockee(cle)}});
            trouve = rs.RecordCount() != 0;
            rs.ClearFilter();
        }
        return trouve;
    } catch (const std::exception&) {
        // Settings that cannot be read (a read-only program folder) hold nothing.
        Abandonne();
        return false;
    }
}

void Setting_Save(Rec_Setting& rec, const QString& cle, const QString& valeur)
{
    if (SansBase())
        return;
    // A row changed or added by another program meanwhile: read again and write once more.
    for (int essai = 0; essai < 2; ++essai) {
        try {
            Setting_Get(rec, cle, valeur);
            if (gEtatSetting.Ouvert == 0)
                return;
            if (!ChercheCle(cle))
                continue;
            adodb::Recordset& rs = *gEtatSetting.Rs;
            // Stored so already (a key just added with this value): nothing to write.
            const QString lib = famille::TexteStocke(valeur, 255);
            const QString cleStockee = famille::TexteStocke(CleStockee(cle), 32);
            if (famille::Texte(rs, "SetLib") == lib && famille::Texte(rs, "SetCle") == cleStockee) {
                Setting_LoadBuffer(rec);
                return;
            }
            OuvreLot();
            rs.Fields(QStringLiteral("SetLib")) = lib;
            rec.SetLib = valeur;
            rs.Fields(QStringLiteral("SetCle")) = cleStockee;
            rec.SetCle = cle;
            SetMajStamp();
            rs.Fields(QStringLiteral("SetMaj")) = gMajDate + gMajHeure;
            rec.SetMaj = gMajDate + gMajHeure;
            rs.Update();
            return;
        } catch (const std::exception&) {
            Abandonne();
        }
    }
}

Setting_Lot::Setting_Lot()
{
    ++tLot;
}

Setting_Lot::~Setting_Lot()
{
    if (--tLot > 0)
        return;
    tLotTente = false;
    if (!tLotOuvert)
        return;
    tLotOuvert = false;
    adodb::Connection* cnx = CnxFrontale();
    if (!cnx || !cnx->InTransaction())
        return;
    try {
        cnx->CommitTrans();
    } catch (const std::exception&) {
        // Not written: a missing key is stored again when next read.
        try {
            if (cnx->InTransaction())
                cnx->RollbackTrans();
        } catch (...) {
        }
        Abandonne();
        try {
            if (gEtatSetting.Rs)
                gEtatSetting.Nb = static_cast<int32_t>(gEtatSetting.Rs->RecordCount());
        } catch (...) {
        }
    }
}
