/*
 * Reads and writes the racks, moving each one between its table row, a Rec_Rng and the layout work
 * file. Moves and finds position the shared recordset gEtatRng, then Rng_LoadBuffer copies the row
 * out. Rng_Update and Rng_Delete act on that position, so a find or move must come before them.
 * Fin tells callers whether a usable rack was loaded: 0 for yes, -1 for none. Rng_TrouveNom,
 * ListeRngCli and Rng_LitTab run their own queries instead and leave the recordset where it is.
 */
#include "db/access/Rng.h"

#include "db/TableSet.h"
#include "db/Connexion.h"
#include "db/LongFields.h"
#include "db/access/Client.h"
#include "db/access/Requete.h"
#include "db/access/Famille.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/ListSink.h"

Rec_EtatTable gEtatRng;
Rec_Rng gRng;
Rec_Rng gRngTmp;
QString gFicRngmnt;

// Rack names are stored, searched and listed as typed: the filters are typed
// values, so an apostrophe needs no stored form, and a "#" stays a "#".

namespace {

const QString kSourceRng = QStringLiteral("SELECT * FROM Rng ORDER BY Nom;");
const QString kTab = QStringLiteral("Tab");
constexpr int32_t kSeuilRng = 1048576;

// Name, layout and stamp of the row being added or edited.
void EcritRack(Rec_Rng& r)
{
    adodb::Recordset& rs = *gEtatRng.Rs;
    try {
        const QString nom = r.Nom.trimmed();
        r.Nom = nom;
        rs.Fields(QStringLiteral("Nom")) = famille::TexteStocke(nom, r.Nom.largeur());
        // The layout comes from the file, not from r: gFicRngmnt must name the right file before
        // the call.
        Field_LoadFromFile(gFicRngmnt, rs.Fields(kTab), kSeuilRng);
        // Called before gMajDate and gMajHeure are read, so that the row carries the stamp of this
        // write.
        SetMajStamp();
        rs.Fields(QStringLiteral("RngMaj")) = gMajDate + gMajHeure;
    } catch (...) {
        // Nothing half-made stays pending for the next move to write.
        if (rs.Mode() != adodb::EditMode::None)
            rs.CancelUpdate();
        // Passed on so that the caller stops before its own write of the row.
        throw;
    }
}

}  // namespace

void Rng_Open()
{
    famille::Open(gEtatRng, kSourceRng);
}
void Rng_Close()
{
    famille::Close(gEtatRng);
}

// Fin decides the outcome: when it is not 0 the record and the file path are emptied. A row
// without layout sets Fin to -1 but still fills the name and ids, so test Fin rather than Rng_Id.
// Without avecPlan, a rack that has a layout leaves gFicRngmnt as it was.
void Rng_LoadBuffer(Rec_Rng& r, bool avecPlan)
{
    if (gEtatRng.Fin != 0) {
        r.Nom.efface();
        gFicRngmnt.clear();
        r.Rng_Id = 0;
        r.Cli_Id = 0;
        r.RngMaj.efface();
        return;
    }
    adodb::Recordset& rs = *gEtatRng.Rs;
    r.Nom = famille::Texte(rs, "Nom");
    adodb::Field& tab = rs.Fields(kTab);
    if (tab.IsNull()) {
        // A rack without layout counts as no rack.
        gFicRngmnt.clear();
        gEtatRng.Fin = -1;
    } else if (avecPlan) {
        Field_SaveToFile(tab, gFicRngmnt, -1, kSeuilRng);
    }
    r.Rng_Id = famille::Entier(rs, "Rng_Id");
    r.Cli_Id = famille::Entier(rs, "Cli_Id");
    r.RngMaj = famille::Texte(rs, "RngMaj");
}

void Rng_MoveFirst(Rec_Rng& r, bool avecPlan)
{
    famille::MoveFirst(gEtatRng, kSourceRng);
    Rng_LoadBuffer(r, avecPlan);
}

void Rng_MoveNext(Rec_Rng& r, bool avecPlan)
{
    famille::MoveNext(gEtatRng, kSourceRng);
    Rng_LoadBuffer(r, avecPlan);
}

void Rng_FindById(Rec_Rng& r, bool avecPlan)
{
    famille::Find(gEtatRng, kSourceRng, {{QStringLiteral("Rng_Id"), r.Rng_Id}});
    Rng_LoadBuffer(r, avecPlan);
}

bool Rng_FindByNom(Rec_Rng& r, bool avecPlan)
{
    famille::Find(gEtatRng, kSourceRng, {{QStringLiteral("Nom"), r.Nom.str()}});
    Rng_LoadBuffer(r, avecPlan);
    return gEtatRng.Fin == 0;
}

void Rng_TrouveNom(Rec_Rng& r)
{
    Rng_Open();
    // Made again for another engine's dialect.
    static const adodb::Dialect* dialecte = nullptr;
    static QString sql;
    const adodb::Dialect& d = gCnx->Sql();
    // The text is built once and kept between calls; comparing addresses is enough to notice that
    // the dialect object has changed.
    if (dialecte != &d) {
        sql = QStringLiteral("SELECT Nom, Rng_Id, Cli_Id, RngMaj, CASE WHEN Tab IS NULL THEN 1 ELSE 0 END "
                             "FROM Rng WHERE %1 LIMIT 1")
                  .arg(d.textEqual(QStringLiteral("Nom"), d.parameter(1)));
        dialecte = &d;
    }
    // Set to none beforehand: only a row with a layout turns it to 0. A row without one still
    // fills r, and Fin stays -1.
    gEtatRng.Fin = -1;
    const bool trouve = famille::detail::PremiereLigne(sql, {r.Nom.str()}, [&r](const adodb::Row& l) {
        r.Nom = l.Text(0);
        r.Rng_Id = int32_t(l.Int(1));
        r.Cli_Id = int32_t(l.Int(2));
        r.RngMaj = l.Text(3);
        // A rack without layout counts as no rack.
        if (l.Int(4) == 0)
            gEtatRng.Fin = 0;
    });
    if (!trouve) {
        // Fin is still -1 here, so this call empties r and gFicRngmnt without reading the
        // recordset.
        Rng_LoadBuffer(r, false);
        return;
    }
    // The recordset has not moved, so the bookmark is made from the id just read.
    gEtatRng.Signet = QVariant(qlonglong(r.Rng_Id));
    if (gEtatRng.Fin != 0)
        gFicRngmnt.clear();
}

void Rng_AddNew(Rec_Rng& r)
{
    Rng_Open();
    gEtatRng.Rs->AddNew();
    EcritRack(r);
    gEtatRng.Rs->Fields(QStringLiteral("Cli_Id")) = r.Cli_Id;
    famille::Ecrit(gEtatRng);
    // Reads the stored row back by its name, which gives r the id of the new rack and writes its
    // layout to the work file again.
    Rng_FindByNom(r, true);
    gModifBase = QStringLiteral("1");
}

void Rng_Update(Rec_Rng& r)
{
    // The current row of the last find or move; the owner is not rewritten.
    EcritRack(r);
    gEtatRng.Rs->Update();
    NoteEcriture(gEtatRng);
    gEtatRng.Rs->Requery();
    gModifBase = QStringLiteral("1");
}

void Rng_Delete()
{
    famille::Delete(gEtatRng);
    gModifBase = QStringLiteral("1");
}

void ListeRngCli(ui::ListSink& liste)
{
    // The rows are kept per query until the tables change, so filling the list again need not read
    // the racks again.
    const auto lignes = famille::RequeteGardee(QStringLiteral("SELECT Nom FROM Rng WHERE Cli_Id = ? ORDER BY Nom;"),
                                               {gClient.Cli_Id});
    for (const QVariantList& l : lignes)
        liste.AddItem(vb::Trim(l[0].toString()));
}

void Rng_Clear()
{
    gRng.Rng_Id = 0;
    gRng.Nom.efface();
    // Sixteen zeros fill the stamp's whole width. gFicRngmnt is not touched here.
    gRng.RngMaj = QStringLiteral("0000000000000000");
}

bool Rng_LitTab(int32_t rngId, QString& nom, QByteArray& tab)
{
    const auto lignes =
        famille::Requete(QStringLiteral("SELECT Nom, Tab FROM Rng WHERE Rng_Id = ?;"), {rngId});
    // On false, nom and tab keep what the caller had in them.
    if (lignes.empty() || lignes.front()[1].isNull())
        return false;
    nom = vb::Trim(lignes.front()[0].toString());
    tab = lignes.front()[1].toByteArray();
    return true;
}
