/*
 * Keeps the wines table, with its finds, writes, merge and the lists of wines shown to the user.
 * There are two routes to a row: the recordset finds move gEtatCru and then load the record, while
 * the Trouve, LitParId and Insere functions send SQL built from the column map champsCru, which
 * suits long runs. Cru_Update and Cru_Delete act on the family's current row, so what was found
 * last matters; Cru_Enregistre goes to the record's own row first. The list fillers take their
 * keys from gApp, gClient and gTerroir, and those that show full names also move gTitre and gArt.
 */
#include "db/access/Cru.h"

#include "base/Saisie.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Art.h"
#include "db/access/Client.h"
#include "db/access/Famille.h"
#include "db/access/ListeNoms.h"
#include "db/access/Requete.h"
#include "db/access/Terroir.h"
#include "db/access/Titre.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/ListSink.h"

Rec_EtatTable gEtatCru;
Rec_Cru gCru;
Rec_Cru gCruNouv;

namespace {

const QString kSourceCru = QStringLiteral("SELECT * FROM Cru ORDER BY Cru.CruLib;");

// This map drives the recordset loads and writes, the column list of SqlLibApp, the inserts and
// the merge, so a column added here reaches them all at once.
const Champs<Rec_Cru>& champsCru()
{
    static const Champs<Rec_Cru> c = {
        {"Cru_Id", &Rec_Cru::Cru_Id, Stockage::RowId},
        {"Tit_Id", &Rec_Cru::Tit_Id},
        {"Art_Id", &Rec_Cru::Art_Id},
        {"Pay_Id", &Rec_Cru::Pay_Id},
        {"Ter_Id", &Rec_Cru::Ter_Id},
        {"App_Id", &Rec_Cru::App_Id},
        {"Eff_Chk", &Rec_Cru::Eff_Chk},
        {"CruLib", &Rec_Cru::CruLib, Stockage::Apos},
        {"CruLAb", &Rec_Cru::CruLAb},
        {"CruCom", &Rec_Cru::CruCom},
        {"CruMaj", &Rec_Cru::CruMaj, Stockage::Stamp},
    };
    return c;
}

// The finds by id and by the whole key leave the table unfiltered, the found row current.
void RetireFiltre()
{
    // The filter goes first, so that the bookmark is set with the whole table in view. Fin is 0
    // when a row was found; otherwise there is no row to return to.
    gEtatCru.Rs->ClearFilter();
    if (gEtatCru.Fin == 0)
        gEtatCru.Rs->SetBookmark(gEtatCru.Signet);
}

}  // namespace

void Cru_Open()
{
    famille::Open(gEtatCru, kSourceCru);
}
void Cru_Close()
{
    famille::Close(gEtatCru);
}

void Cru_LoadBuffer(Rec_Cru& r)
{
    famille::LoadBuffer(gEtatCru, r, champsCru());
}

void Cru_MoveFirst(Rec_Cru& r)
{
    famille::MoveFirst(gEtatCru, kSourceCru);
    Cru_LoadBuffer(r);
}

void Cru_MoveNext(Rec_Cru& r)
{
    famille::MoveNext(gEtatCru, kSourceCru);
    Cru_LoadBuffer(r);
}

void Cru_FindById(Rec_Cru& r)
{
    famille::Find(gEtatCru, kSourceCru, {{QStringLiteral("Cru_Id"), r.Cru_Id}}, false);
    // The record is loaded while the find's result is still in place; the filter is lifted
    // afterwards.
    Cru_LoadBuffer(r);
    RetireFiltre();
}

void Cru_FindByLibApp(Rec_Cru& r)
{
    // The name is converted in the caller's record itself, and r.App_Id must already be set, as it
    // is the second search term.
    Apos2Hash(r.CruLib);
    famille::FindNom(gEtatCru, kSourceCru,
                     {{QStringLiteral("CruLib"), r.CruLib.str()}, {QStringLiteral("App_Id"), r.App_Id}});
    Cru_LoadBuffer(r);
}

namespace {
// The wine of a name in an appellation: the filter's terms, as the recordset
// writes them, for the id (found in the name's index alone: asked with the
// other columns, the planner scans the appellation's wines), then the row of
// that id. The first in the name's index is the first in the recordset's
// order by name. Made again for another engine's dialect.
const QString& SqlLibApp()
{
    // The address of the dialect last used tells whether the text still fits: the same dialect
    // gets the text already built, another one has it rebuilt.
    static const adodb::Dialect* dialecte = nullptr;
    static QString sql;
    const adodb::Dialect& d = gCnx->Sql();
    if (dialecte != &d) {
        // A dialect that names no row id of its own falls back on the Cru_Id column.
        const QString id = d.rowId.isEmpty() ? QStringLiteral("Cru_Id") : d.rowId;
        // Parameter 1 is the name and parameter 2 the appellation, the order in which callers must
        // give their values. When no wine matches, the inner query yields NULL, which equals no
        // id, so the result has no row. The four texts are put in by one arg call, so a percent
        // sign inside one of them is not taken for a place marker.
        sql = QStringLiteral(
                  "SELECT %1 FROM Cru WHERE %2 = (SELECT %2 FROM Cru WHERE %3 AND App_Id = %4 LIMIT 1)")
                  .arg(famille::ColonnesLues(champsCru()), id,
                       d.textEqual(QStringLiteral("CruLib"), d.parameter(1)), d.parameter(2));
        dialecte = &d;
    }
    return sql;
}
}  // namespace

void Cru_TrouveLibApp(Rec_Cru& r)
{
    Cru_Open();
    Apos2Hash(r.CruLib);
    // Kept because the read writes into r, while each further try needs the original name and
    // appellation.
    const Rec_Cru cherche = r;
    famille::TrouvePremier(gEtatCru, SqlLibApp(), {cherche.CruLib.str(), cherche.App_Id}, r, champsCru());
    // The name as written has been tried; the other spellings follow until one is found. If the
    // second of three matches, three statements have run in all and the third spelling is not
    // tried. The test at the top of the loop also ends it at once when the first read succeeded.
    for (const QString& autre : famille::AutresGraphies(cherche.CruLib.str())) {
        if (gEtatCru.Fin == 0)
            break;
        // Puts the search key back, so that nothing from the failed try stays in the record.
        r = cherche;
        famille::TrouvePremier(gEtatCru, SqlLibApp(), {autre, cherche.App_Id}, r, champsCru());
    }
}

void Cru_LitParId(Rec_Cru& r)
{
    famille::LitParTermes("Cru", {famille::T("Cru_Id", r.Cru_Id)}, r, champsCru());
}

// Works in two passes: all names as written, then the other spellings of those not found, gathered
// into a second batch. Unlike Cru_TrouveLibApp, these reads are not given gEtatCru, so the result
// lies in the records and the returned flags, not in the family's bookmark.
std::vector<bool> Cru_TrouveLibApps(std::vector<Rec_Cru>& r)
{
    Cru_Open();
    std::vector<QVariantList> valeurs;
    valeurs.reserve(r.size());
    for (Rec_Cru& c : r) {
        Apos2Hash(c.CruLib);
        valeurs.push_back({c.CruLib.str(), c.App_Id});
    }
    // Copied after the names are converted and before the read overwrites r, so the second pass
    // starts from the converted names.
    const std::vector<Rec_Cru> cherches = r;
    std::vector<bool> lus = famille::LitChacun(SqlLibApp(), valeurs, r, champsCru());
    // Those not found under the name as written: the same name written
    // otherwise (AutresGraphies), the first found kept.
    std::vector<size_t> places;
    std::vector<QVariantList> autres;
    for (size_t i = 0; i < r.size(); ++i)
        if (!lus[i])
            for (const QString& autre : famille::AutresGraphies(cherches[i].CruLib.str())) {
                // places[k] is the index in r that spelling autres[k] belongs to. If record 1
                // alone is missing and has two other spellings, places holds 1, 1.
                places.push_back(i);
                autres.push_back({autre, cherches[i].App_Id});
            }
    if (autres.empty())
        return lus;
    // The second pass reads into records of its own, so a spelling that finds nothing cannot
    // disturb r.
    std::vector<Rec_Cru> trouves(autres.size());
    const std::vector<bool> autresLus = famille::LitChacun(SqlLibApp(), autres, trouves, champsCru());
    // Goes in the order the spellings were listed, and the flag set by the first hit shuts out
    // later ones. With places 1, 1 and both found, k = 0 fills r[1] and k = 1 is passed over.
    for (size_t k = 0; k < places.size(); ++k)
        if (autresLus[k] && !lus[places[k]]) {
            r[places[k]] = trouves[k];
            lus[places[k]] = true;
        }
    return lus;
}

void Cru_FindByLib(Rec_Cru& r)
{
    Apos2Hash(r.CruLib);
    famille::FindNom(gEtatCru, kSourceCru, {{QStringLiteral("CruLib"), r.CruLib.str()}});
    Cru_LoadBuffer(r);
}

void Cru_FindByLibPayTerApp(Rec_Cru& r)
{
    // Name, country, region and appellation must all match, so the three ids have to be set in r
    // beforehand.
    Apos2Hash(r.CruLib);
    famille::FindNom(gEtatCru, kSourceCru,
                     {{QStringLiteral("CruLib"), r.CruLib.str()},
                      {QStringLiteral("Pay_Id"), r.Pay_Id},
                      {QStringLiteral("Ter_Id"), r.Ter_Id},
                      {QStringLiteral("App_Id"), r.App_Id}},
                     false);
    Cru_LoadBuffer(r);
    RetireFiltre();
}

void Cru_AddNew(Rec_Cru& r)
{
    famille::Open(gEtatCru, kSourceCru);
    gEtatCru.Rs->AddNew();
    famille::EcritChamps(gEtatCru, r, champsCru());
    gEtatCru.Rs->Update();
    // The record from the row just added (known without a read), then the
    // key's filter on that row: the same name in the same appellation may be
    // under another region; the key's rows are read when first needed.
    const QVariant signet = gEtatCru.Rs->Bookmark();
    // After an earlier find without a match, Fin would still say there is no row, though the new
    // one is current; it is cleared before the load.
    gEtatCru.Fin = 0;
    Cru_LoadBuffer(r);
    NoteEcriture(gEtatCru);
    // The count is kept by hand here: 41 rows become 42.
    ++gEtatCru.Nb;
    gEtatCru.Rs->Requery();
    // The filter needs the converted name, so a copy is converted and r keeps the name as it was
    // loaded.
    vb::TexteFixe lib = r.CruLib;
    Apos2Hash(lib);
    gEtatCru.Rs->SetFilter({{QStringLiteral("CruLib"), lib.str()}, {QStringLiteral("App_Id"), r.App_Id}},
                           signet);
    // Makes the new row the family's bookmark, so that a Cru_Update straight after the add writes
    // to it.
    gEtatCru.Signet = signet;
    gModifBase = QStringLiteral("1");
}

void Cru_Insere(Rec_Cru& r)
{
    famille::Open(gEtatCru, kSourceCru);
    famille::Insere(gEtatCru, "Cru", r, champsCru());
    // Counted after the write, so an insert that throws leaves the count as it was.
    ++gEtatCru.Nb;
}

void Cru_InsereLot(std::vector<Rec_Cru>& r)
{
    famille::Open(gEtatCru, kSourceCru);
    famille::InsereLot(gEtatCru, "Cru", r, champsCru(), true);
    // Adds the whole batch at once: 200 rows and a batch of 10 give 210, and an empty batch
    // changes nothing.
    gEtatCru.Nb += int32_t(r.size());
}

void Cru_Update(Rec_Cru& r)
{
    // The target is the bookmarked row and not r.Cru_Id. Where finds may have moved the family
    // since the record was loaded, Cru_Enregistre is the one to call.
    famille::PositionneSignet(gEtatCru);
    famille::EcritChamps(gEtatCru, r, champsCru());
    gEtatCru.Rs->Update();
    NoteEcriture(gEtatCru);
    gModifBase = QStringLiteral("1");
}

void Cru_Delete()
{
    famille::Delete(gEtatCru);
}

std::optional<Rec_Cru> Cru_ParId(int32_t id)
{
    return famille::Cherche(gEtatCru, Cru_FindById, [id](Rec_Cru& r) { r.Cru_Id = id; });
}

std::optional<Rec_Cru> Cru_ParLibApp(const QString& lib, int32_t appId)
{
    // Both fields are set because Cru_FindByLibApp searches on the pair.
    return famille::Cherche(gEtatCru, Cru_FindByLibApp, [&lib, appId](Rec_Cru& r) {
        r.CruLib = lib;
        r.App_Id = appId;
    });
}

std::optional<Rec_Cru> Cru_ParLib(const QString& lib)
{
    return famille::Cherche(gEtatCru, Cru_FindByLib, [&lib](Rec_Cru& r) { r.CruLib = lib; });
}

std::vector<Rec_Cru> Cru_DeLApp(int32_t appId)
{
    // The appellation is tested row by row on the whole table, so the cost grows with all the
    // wines, not with those returned. A new find is needed before an update or delete.
    return famille::Parcourt(gEtatCru, Cru_MoveFirst, Cru_MoveNext,
                             [appId](const Rec_Cru& r) { return r.App_Id == appId; });
}

QStringList Cru_Fusionne(Rec_Cru& lue, const Rec_Cru& fenetre, Rec_Cru& stocke)
{
    return famille::Fusionne(lue, fenetre, stocke, champsCru());
}

void Cru_Enregistre(Rec_Cru& r)
{
    // Must come before Cru_Update, which writes wherever the bookmark is. The Requery after it is
    // needed because Cru_Update does not read the table again.
    famille::SurSaLigne(gEtatCru, r, champsCru());
    Cru_Update(r);
    gEtatCru.Rs->Requery();
}

void Cru_Clear()
{
    gCru.Cru_Id = 0;
    gCru.Tit_Id = 0;
    gCru.Art_Id = 0;
    gCru.Pay_Id = 0;
    gCru.Ter_Id = 0;
    gCru.App_Id = 0;
    gCru.Eff_Chk = false;
    gCru.CruLib.efface();
    gCru.CruLAb.efface();
    gCru.CruCom.efface();
    gCru.CruMaj = QStringLiteral("0000000000000000");
}

namespace {

// The three list items of one wine, held as text until all rows have been read.
struct Ligne {
    QString nom;
    QString id;
    QString eff;
};

// Title, article and name of a wine row; leaves gTitre and gArt on them.
QString NomAfficheLigne(const QVariant& crulib, const QVariant& titId, const QVariant& artId)
{
    // A NULL id becomes 0 and is searched as such. Two finds are made for each wine listed.
    gTitre.Tit_Id = titId.toInt();
    Titre_FindById(gTitre);
    gArt.Art_Id = artId.toInt();
    Art_FindById(gArt);
    return NomCompletVin(gTitre.TitLib, gArt.ArtLib, famille::NomLu(crulib));
}

// Columns: CruLib, Cru_Id, Eff_Chk, Tit_Id, Art_Id. Every row is read before
// the first item is added, so a failure leaves the three lists aligned.
void ListeAffichee(const QString& sql, const QVariantList& params, ui::ListSink& vins, ui::ListSink& ids,
                   ui::ListSink& effs)
{
    std::vector<Ligne> lignes;
    // Columns are taken by position, so a query passed here must keep the order given above. Any
    // flag other than 0 is written as "-1": a stored 1 gives "-1", while 0 or NULL gives "0".
    for (const QVariantList& l : famille::Requete(sql, params))
        lignes.push_back({NomAfficheLigne(l.value(0), l.value(3), l.value(4)),
                          QString::number(l.value(1).toInt()),
                          l.value(2).toLongLong() != 0 ? QStringLiteral("-1") : QStringLiteral("0")});
    for (const Ligne& l : lignes) {
        vins.AddItem(l.nom);
        ids.AddItem(l.id);
        effs.AddItem(l.eff);
    }
}

// The wines of one appellation in stock lines (or tasting sheets) of its country and region.
QString SqlCruJoint(const QString& table)
{
    // The table name is placed in the text because a question mark can stand only for a value; it
    // must be a fixed name from the code, as in the two callers. The inner joins drop a wine whose
    // title or article id has no row of its own.
    return QStringLiteral(
               "SELECT DISTINCT Cru.CruLib, Cru.Cru_Id, Cru.Eff_Chk, Titre.Tit_Id, Art.Art_Id FROM Cru "
               "INNER JOIN App ON App.App_Id = Cru.App_Id "
               "INNER JOIN Art ON Art.Art_Id = Cru.Art_Id "
               "INNER JOIN Pays ON Pays.Pay_Id = Cru.Pay_Id AND Pays.Pay_Id = App.Pay_Id "
               "INNER JOIN Terroir ON Terroir.Ter_Id = Cru.Ter_Id AND Terroir.Ter_Id = App.Ter_Id "
               "AND Terroir.Pay_Id = Pays.Pay_Id "
               "INNER JOIN Titre ON Titre.Tit_Id = Cru.Tit_Id "
               "INNER JOIN %1 ON %1.Ter_Id = Terroir.Ter_Id AND %1.Pay_Id = Pays.Pay_Id "
               "AND %1.Cru_Id = Cru.Cru_Id AND %1.App_Id = App.App_Id "
               "WHERE Pays.Pay_Id = ? AND Terroir.Ter_Id = ? AND App.App_Id = ? ORDER BY Cru.CruLib")
        .arg(table);
}

// The wines of gApp in the current owner's stock lines.
const QString kFromCli =
    QStringLiteral("FROM Cru INNER JOIN App ON App.App_Id = Cru.App_Id "
                   "INNER JOIN Solde ON Solde.Cru_Id = Cru.Cru_Id AND Solde.App_Id = App.App_Id "
                   "INNER JOIN Client ON Client.Cli_Id = Solde.Cli_Id "
                   "INNER JOIN Art ON Art.Art_Id = Cru.Art_Id "
                   "INNER JOIN Titre ON Titre.Tit_Id = Cru.Tit_Id "
                   "WHERE Client.Cli_Id = ? AND App.App_Id = ? ORDER BY Cru.CruLib");

}  // namespace

void ListeCruApp(ui::ListSink& vins, ui::ListSink& ids, ui::ListSink& effs)
{
    ListeAffichee(SqlCruJoint(QStringLiteral("Solde")), {gApp.Pay_Id, gApp.Ter_Id, gApp.App_Id}, vins, ids,
                  effs);
}

void ListeCruDeg(ui::ListSink& vins, ui::ListSink& ids, ui::ListSink& effs)
{
    ListeAffichee(SqlCruJoint(QStringLiteral("Deg")), {gApp.Pay_Id, gApp.Ter_Id, gApp.App_Id}, vins, ids,
                  effs);
}

void ListeCruAppCli(ui::ListSink& vins, ui::ListSink& ids, ui::ListSink& effs)
{
    // kFromCli starts at the word FROM, so the column list before it must end with a space. Its
    // values are the owner, then the appellation.
    ListeAffichee(
        QStringLiteral("SELECT DISTINCT Cru.CruLib, Cru.Cru_Id, Cru.Eff_Chk, Titre.Tit_Id, Art.Art_Id ") +
            kFromCli,
        {gClient.Cli_Id, gApp.App_Id}, vins, ids, effs);
}

void ListeCruAppCli2(ui::ListSink& vins)
{
    famille::ListeNoms(vins, QStringLiteral("SELECT DISTINCT Cru.CruLib, Cru.Cru_Id ") + kFromCli,
                       {gClient.Cli_Id, gApp.App_Id});
}

void ListeCruAppTer(ui::ListSink& vins)
{
    famille::ListeNoms(vins,
                       QStringLiteral("SELECT CruLib, Cru_Id FROM Cru WHERE Cru.App_Id = ? AND Cru.Ter_Id = ? "
                                      "ORDER BY CruLib"),
                       {gApp.App_Id, gTerroir.Ter_Id});
}

void ListeCruAppSol(ui::ListSink& vins, ui::ListSink& ids)
{
    // The id comes last in this query, so ListeAffichee cannot read it. Rows are again gathered
    // before any item is added, which keeps names and ids aligned if a read fails. A wine with one
    // line at 0 and one at 6 is listed once; one whose lines are all at 0 is left out.
    std::vector<std::pair<QString, QString>> lignes;
    for (const QVariantList& l : famille::Requete(
             QStringLiteral("SELECT DISTINCT Cru.CruLib, Cru.Tit_Id, Cru.Art_Id, Cru.Cru_Id FROM Cru "
                            "INNER JOIN Solde ON Cru.Cru_Id = Solde.Cru_Id "
                            "WHERE Cru.App_Id = ? AND Solde.QtéCnt > 0 ORDER BY Cru.CruLib"),
             {gApp.App_Id}))
        lignes.emplace_back(NomAfficheLigne(l.value(0), l.value(1), l.value(2)),
                            QString::number(l.value(3).toInt()));
    for (const auto& [nom, id] : lignes) {
        vins.AddItem(nom);
        ids.AddItem(id);
    }
}

void ListeCruAppCli3(ui::ListSink& vins)
{
    // DISTINCT applies to the name alone: two wines of gApp with the same name give one item here,
    // but two in ListeCruAppCli2, which also selects the id. The appellation comes before the
    // owner in the values, the reverse of the kFromCli queries.
    famille::ListeNoms(
        vins,
        QStringLiteral("SELECT DISTINCT Cru.CruLib FROM Cru INNER JOIN Solde ON Cru.Cru_Id = Solde.Cru_Id "
                       "WHERE Cru.App_Id = ? AND Solde.Cli_Id = ? ORDER BY Cru.CruLib"),
        {gApp.App_Id, gClient.Cli_Id});
}
