#include "db/access/RDt.h"

#include <QtCore/QHash>
#include <algorithm>
#include <vector>

#include "base/Saisie.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/Requete.h"
#include "db/access/Entree.h"
#include "db/access/Famille.h"
#include "db/access/Solde.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/ListSink.h"
#include "platform/vb/Vb.h"

Rec_EtatTable gEtatRDt;
Rec_RDt gRDt;
Rec_EtatTable gEtatRngVin;
Rec_EtatTable gEtatRngSol;
QString gNomVin;

namespace {

const QString kSourceRDt = QStringLiteral("SELECT * FROM RDt ORDER BY Lig, Col, RDt_Id;");

const Champs<Rec_RDt>& champsRDt()
{
    static const Champs<Rec_RDt> c = {
        {"Lig", &Rec_RDt::Lig},
        {"Col", &Rec_RDt::Col},
        {"Sol_Id", &Rec_RDt::Sol_Id},
        {"Rng_Id", &Rec_RDt::Rng_Id},
        {"RDt_Id", &Rec_RDt::RDt_Id, Stockage::RowId},
        {"RDtMaj", &Rec_RDt::RDtMaj, Stockage::Stamp},
    };
    return c;
}

// The placed bottles of one rack (its id bound) with the names its wine's
// display name is made of and its colour. A cell is listed only when every
// row its name is made of exists.
const QString kSourceRngVin = QStringLiteral(
    "SELECT RDt.Lig, RDt.Col, RDt.Rng_Id, Categ.CatLib, App.AppLib, Titre.TitLib, Art.ArtLib, Cru.CruLib, "
    "Mill.MilLib, Cont.CntLib, Solde.Sol_Id "
    "FROM RDt "
    "INNER JOIN Rng ON Rng.Rng_Id = RDt.Rng_Id "
    "INNER JOIN Solde ON Solde.Sol_Id = RDt.Sol_Id "
    "INNER JOIN Cru ON Cru.Cru_Id = Solde.Cru_Id "
    "INNER JOIN App ON App.App_Id = Cru.App_Id AND App.App_Id = Solde.App_Id "
    "INNER JOIN Art ON Art.Art_Id = Cru.Art_Id "
    "INNER JOIN Titre ON Titre.Tit_Id = Cru.Tit_Id "
    "INNER JOIN Categ ON Categ.Cat_Id = Solde.Cat_Id "
    "INNER JOIN Cont ON Cont.Cnt_Id = Solde.Cnt_Id "
    "INNER JOIN Mill ON Mill.Mil_Id = Solde.Mil_Id "
    "WHERE RDt.Rng_Id = ? "
    "ORDER BY RDt.Lig, RDt.Col;");
enum ColRngVin { VLig, VCol, VRng, VCat, VApp, VTit, VArt, VCru, VMil, VCnt, VSol };

// The racks of every placed bottle, with its line and the owner of both; the
// open keeps the rows of the line gSolde by a typed filter.
const QString kSourceRngSol =
    QStringLiteral("SELECT Rng.Nom AS Nom, Solde.Sol_Id AS Sol_Id, Client.Cli_Id AS Cli_Id "
                   "FROM RDt "
                   "INNER JOIN Rng ON Rng.Rng_Id = RDt.Rng_Id "
                   "INNER JOIN Solde ON Solde.Sol_Id = RDt.Sol_Id "
                   "INNER JOIN Client ON Client.Cli_Id = Solde.Cli_Id AND Client.Cli_Id = Rng.Cli_Id;");

void EcritCellule(Rec_RDt& r)
{
    famille::EcritChamps(gEtatRDt, r, champsRDt());
}

// The open cellar's change mark, under its opening; none while no cellar is open.
using MarqueCave = std::pair<quint64, quint64>;
MarqueCave MarqueActuelle()
{
    if (!gCnx || !gCnx->IsOpen())
        return {};
    return {gCnx->Serial(), gCnx->ChangeMark()};
}

// A bottle of the rack-content query, its wine's display name made.
struct BouteilleRng {
    QString lig, col, catLib, nomVin;
    int32_t rngId = 0, solId = 0;
};

// The rows of the rack-content query last read: its rack, the cellar's mark
// then, and the row the walk stands on (gEtatRngVin.Ouvert while they hold).
struct RngVinLu {
    int32_t rngId = 0;
    MarqueCave marque;
    std::vector<BouteilleRng> lignes;
    size_t position = 0;
};
RngVinLu g_rngVin;

// The rack's bottles, each line's name made once.
std::vector<BouteilleRng> LitCasier(int32_t rngId)
{
    if (!gCnx || !gCnx->IsOpen())
        ErreurAucuneCave();
    std::vector<BouteilleRng> lignes;
    QHash<int32_t, QString> noms;
    gCnx->Each(kSourceRngVin, {rngId}, [&](const adodb::Row& l) {
        BouteilleRng b;
        b.lig = l.Text(VLig);
        b.col = l.Text(VCol);
        b.catLib = l.Text(VCat);
        b.rngId = int32_t(l.Int(VRng));
        b.solId = int32_t(l.Int(VSol));
        auto it = noms.constFind(b.solId);
        if (it == noms.constEnd()) {
            auto nom = [&l](int colonne) {
                QString t = vb::Trim(l.Text(colonne));
                RestoreApos(t);
                return t;
            };
            const QString millesime = nom(VMil);
            const QString vin = nom(VApp) + u' ' + NomCompletVin(nom(VTit), nom(VArt), nom(VCru)) +
                                (millesime == u"." ? QString() : u' ' + millesime);
            it = noms.insert(b.solId,
                             vin + QStringLiteral(", ") + nom(VCat) + QStringLiteral(", ") + nom(VCnt));
        }
        b.nomVin = *it;
        lignes.push_back(std::move(b));
    });
    return lignes;
}

}  // namespace

// ---- rack cells ---------------------------------------------------------------

void RDt_Open()
{
    famille::Open(gEtatRDt, kSourceRDt);
}

void RDt_Close()
{
    try {
        famille::Close(gEtatRDt);
    } catch (...) {
    }
    gEtatRDt.Rs.reset();
    gEtatRDt.Ouvert = 0;
}

void RDt_LoadBuffer(Rec_RDt& r)
{
    // CatLib belongs to the rack-content query: left as it is.
    famille::LoadBuffer(gEtatRDt, r, champsRDt());
}

void RDt_MoveFirst(Rec_RDt& r)
{
    famille::MoveFirst(gEtatRDt, kSourceRDt);
    RDt_LoadBuffer(r);
}

void RDt_MoveNext(Rec_RDt& r)
{
    famille::MoveNext(gEtatRDt, kSourceRDt);
    RDt_LoadBuffer(r);
}

namespace {
adodb::Criteria Cellule(const Rec_RDt& r)
{
    return {{QStringLiteral("Lig"), r.Lig.trimmed()},
            {QStringLiteral("Col"), r.Col.trimmed()},
            {QStringLiteral("Rng_Id"), r.Rng_Id}};
}
}  // namespace

void RDt_FindByCell(Rec_RDt& r)
{
    RDt_Open();
    adodb::Recordset& rs = *gEtatRDt.Rs;
    // The cell as the database holds it now, whoever wrote it: the cursor's
    // keys are read again and the filter reads its rows from the table
    // (neither the keys nor the hand-kept count know another connection's rows).
    rs.Requery();
    rs.SetFilter(Cellule(r));
    if (rs.RecordCount() > 0 && !rs.Eof()) {
        gEtatRDt.Fin = 0;
        gEtatRDt.Signet = rs.Bookmark();
    } else {
        gEtatRDt.Fin = -1;
    }
    RDt_LoadBuffer(r);
}

std::optional<Rec_RDt> RDt_ParCellule(int32_t rngId, const QString& lig, const QString& col)
{
    return famille::Cherche(gEtatRDt, RDt_FindByCell, [&](Rec_RDt& r) {
        r.Lig = lig;
        r.Col = col;
        r.Rng_Id = rngId;
    });
}

namespace {
// Whether the row of table id was already written to hold it in the
// transaction under way (noted now when it was not): once is enough.
bool DejaRetenu(char table, int32_t id)
{
    static quint64 serie = 0, transaction = 0;
    static std::vector<std::pair<char, int32_t>> retenus;
    if (serie != gCnx->Serial() || transaction != gCnx->TransactionsBegun()) {
        serie = gCnx->Serial();
        transaction = gCnx->TransactionsBegun();
        retenus.clear();
    }
    const std::pair<char, int32_t> r{table, id};
    if (std::find(retenus.begin(), retenus.end(), r) != retenus.end())
        return true;
    retenus.push_back(r);
    return false;
}

// A bottle placed in a rack of a server cellar: the rack's own row is written
// too, so that a change of the rack's layout saved meanwhile (which writes
// that row) and this save refuse each other; the one run again reads the
// other's cells. A file's save holds the whole file.
void RetientCasiers(const std::vector<int32_t>& casiers)
{
    if (!gCnx || !gCnx->IsOpen() || !gCnx->Has(adodb::Feature::SharedByUsers) || !gCnx->InTransaction())
        return;
    std::vector<int32_t> faits;
    for (const int32_t rng : casiers) {
        if (rng == 0 || std::find(faits.begin(), faits.end(), rng) != faits.end())
            continue;
        faits.push_back(rng);
        if (DejaRetenu('R', rng))
            continue;
        gCnx->Execute(QStringLiteral("UPDATE Rng SET Rng_Id = Rng_Id WHERE Rng_Id = ?;"), {rng});
    }
}

// The same for the stock line of a bottle placed: its row is written, as an
// exit writes it, so that two saves placing or taking out its bottles at once
// refuse each other and the one run again counts the other's.
void RetientLigne(int32_t solId)
{
    if (solId == 0 || !gCnx || !gCnx->IsOpen() || !gCnx->Has(adodb::Feature::SharedByUsers) ||
        !gCnx->InTransaction() || DejaRetenu('S', solId))
        return;
    gCnx->Execute(QStringLiteral("UPDATE Solde SET Sol_Id = Sol_Id WHERE Sol_Id = ?;"), {solId});
}
}  // namespace

void RDt_LigneEcrite(int32_t solId)
{
    if (gCnx && gCnx->IsOpen() && gCnx->InTransaction())
        DejaRetenu('S', solId);
}

void RDt_AddNew(Rec_RDt& r)
{
    RetientCasiers({r.Rng_Id});
    RetientLigne(r.Sol_Id);
    RDt_Open();
    adodb::Recordset& rs = *gEtatRDt.Rs;
    rs.AddNew();
    EcritCellule(r);
    // The row added is loaded from what was written, and stays current under
    // its cell's filter, as the find by cell leaves it; nothing read again.
    famille::Ecrit(gEtatRDt, [&r, &rs] {
        gEtatRDt.Fin = 0;
        gEtatRDt.Signet = rs.Bookmark();
        RDt_LoadBuffer(r);
    });
    rs.SetFilter(Cellule(r), gEtatRDt.Signet);
    gModifBase = QStringLiteral("1");
}

void RDt_Update(Rec_RDt& r)
{
    RetientCasiers({r.Rng_Id});
    // The current row of the last find or move.
    EcritCellule(r);
    gEtatRDt.Rs->Update();
    NoteEcriture(gEtatRDt);
    gEtatRDt.Rs->Requery();
    gModifBase = QStringLiteral("1");
}

void RDt_Delete()
{
    famille::Delete(gEtatRDt);
    // The rack-content query is read again when next used, not at each delete.
    RngVin_Close();
    gModifBase = QStringLiteral("1");
}

void RDt_ChangeSol(int32_t ancien, int32_t nouveau)
{
    if (nouveau == ancien)
        return;
    RDt_Open();
    // One statement for every cell of the old line, then the family's copy re-read.
    SetMajStamp();
    const long long n =
        gCnx->Execute(QStringLiteral("UPDATE RDt SET Sol_Id = ?, RDtMaj = ? WHERE Sol_Id = ?;"),
                      {nouveau, gMajDate + gMajHeure, ancien});
    NoteEcriture(gEtatRDt);
    gEtatRDt.Rs->ClearFilter();
    gEtatRDt.Rs->Requery();
    gEtatRDt.Fin = -1;
    RDt_LoadBuffer(gRDt);
    if (n > 0)
        gModifBase = QStringLiteral("1");

    // The old line goes when no entry has its owner, wine and container any more.
    gEntree.Cli_Id = gSolde.Cli_Id;
    gEntree.Pay_Id = gSolde.Pay_Id;
    gEntree.Ter_Id = gSolde.Ter_Id;
    gEntree.Cat_Id = gSolde.Cat_Id;
    gEntree.App_Id = gSolde.App_Id;
    gEntree.Cru_Id = gSolde.Cru_Id;
    gEntree.Mil_Id = gSolde.Mil_Id;
    gEntree.Cnt_Id = gSolde.Cnt_Id;
    Entree_FindByKey(gEntree);
    if (gEtatEntree.Fin == 0)
        return;
    gSolde.Sol_Id = ancien;
    Solde_FindById(gSolde);
    if (gEtatSolde.Fin == 0)
        Solde_Delete(gSolde);
}

// ---- rack-content query -------------------------------------------------------

void RngVin_Close()
{
    g_rngVin = RngVinLu();
    gEtatRngVin.Ouvert = 0;
    gEtatRngVin.Fin = -1;
    gEtatRngVin.Nb = 0;
}

void RngVin_FindByRngId(const Rec_Rng& rng)
{
    // The rows of that rack alone, kept while the cellar stands: read again
    // for another rack, or once the cellar's mark moved (a bottle moved or
    // given to another line, by this program or another), the mark taken
    // before the rows.
    if (gBaseOuverte == 0)
        zzInitvadu();
    const MarqueCave marque = MarqueActuelle();
    if (gEtatRngVin.Ouvert == 0 || g_rngVin.rngId != rng.Rng_Id || g_rngVin.marque != marque) {
        RngVin_Close();
        g_rngVin.lignes = LitCasier(rng.Rng_Id);
        g_rngVin.rngId = rng.Rng_Id;
        g_rngVin.marque = marque;
        gEtatRngVin.Ouvert = -1;
    }
    g_rngVin.position = 0;
    // The rack's placed bottles, as the rack windows count them.
    gEtatRngVin.Nb = static_cast<int32_t>(g_rngVin.lignes.size());
    gEtatRngVin.Fin = gEtatRngVin.Nb > 0 ? 0 : -1;
}

void RngVin_LoadBuffer(Rec_RDt& r)
{
    if (gEtatRngVin.Fin != 0 || g_rngVin.position >= g_rngVin.lignes.size()) {
        r.Lig.efface();
        r.Col.efface();
        r.Sol_Id = r.Rng_Id = r.RDt_Id = 0;
        r.RDtMaj.efface();
        r.CatLib.efface();
        gNomVin.clear();
        return;
    }
    const BouteilleRng& b = g_rngVin.lignes[g_rngVin.position];
    r.Lig = b.lig;
    r.Col = b.col;
    r.Sol_Id = b.solId;
    r.Rng_Id = b.rngId;
    r.CatLib = b.catLib;
    r.RDtMaj.efface();
    gNomVin = b.nomVin;
}

void RngVin_MoveFirst(Rec_RDt& r)
{
    g_rngVin.position = 0;
    gEtatRngVin.Fin = gEtatRngVin.Ouvert != 0 && !g_rngVin.lignes.empty() ? 0 : -1;
    RngVin_LoadBuffer(r);
}

void RngVin_MoveNext(Rec_RDt& r)
{
    if (gEtatRngVin.Fin == 0 && ++g_rngVin.position >= g_rngVin.lignes.size())
        gEtatRngVin.Fin = -1;
    RngVin_LoadBuffer(r);
}

// ---- the stock line of a cell --------------------------------------------------

void Solde_FindByCell()
{
    if (!gCnx || !gCnx->IsOpen())
        ErreurAucuneCave();
    // The names at their full width: compared as the program compares texts
    // (trailing blanks ignored), which a server's plain "=" does not do.
    const adodb::Dialect& d = gCnx->Sql();
    const auto lignes = famille::Requete(
        QStringLiteral("SELECT RDt.Sol_Id FROM Rng INNER JOIN RDt ON Rng.Rng_Id = RDt.Rng_Id "
                       "WHERE Rng.Cli_Id = %1 AND %2 AND %3 AND %4")
            .arg(d.parameter(1), d.textEqual(QStringLiteral("Rng.Nom"), d.parameter(2)),
                 d.textEqual(QStringLiteral("RDt.Lig"), d.parameter(3)),
                 d.textEqual(QStringLiteral("RDt.Col"), d.parameter(4))),
        {gCliId, gRng.Nom.str(), gRDt.Lig.str(), gRDt.Col.str()});
    if (lignes.empty()) {
        // An empty cell: no line, and gSolde as it was.
        gEtatSolde.Fin = -1;
        return;
    }
    gSolde.Sol_Id = lignes.front()[0].toInt();
    Solde_FindById(gSolde);
}

// ---- racks of a stock line -----------------------------------------------------

void RngSol_Open()
{
    if (gEtatRngSol.Ouvert != 0)
        return;
    famille::Open(gEtatRngSol, kSourceRngSol);
    adodb::Recordset& rs = *gEtatRngSol.Rs;
    rs.SetFilter({{QStringLiteral("Sol_Id"), gSolde.Sol_Id}, {QStringLiteral("Cli_Id"), gSolde.Cli_Id}});
    gEtatRngSol.Nb = static_cast<int32_t>(rs.RecordCount());
    gEtatRngSol.Fin = gEtatRngSol.Nb <= 0 ? -1 : 0;
}

void RngSol_Close()
{
    try {
        if (gEtatRngSol.Ouvert != 0 && gEtatRngSol.Rs)
            gEtatRngSol.Rs->Close();
    } catch (...) {
    }
    gEtatRngSol.Ouvert = 0;
    gEtatRngSol.Rs.reset();
}

void ListeRngSol(ui::ListSink& liste)
{
    const auto lignes = famille::Requete(
        QStringLiteral("SELECT DISTINCT Rng.Nom FROM Solde INNER JOIN RDt ON Solde.Sol_Id = RDt.Sol_Id "
                       "INNER JOIN Rng ON Rng.Rng_Id = RDt.Rng_Id WHERE Solde.Sol_Id = ?;"),
        {gSolde.Sol_Id});
    for (const QVariantList& l : lignes)
        liste.AddItem(vb::Trim(l[0].toString()));
}

void ListeRngSol2(ui::ListSink& liste)
{
    liste.Clear();
    const auto lignes = famille::Requete(
        QStringLiteral("SELECT DISTINCT Rng.Nom FROM Solde INNER JOIN RDt ON Solde.Sol_Id = RDt.Sol_Id "
                       "INNER JOIN Rng ON Rng.Rng_Id = RDt.Rng_Id WHERE Solde.Sol_Id = ? ORDER BY Rng.Nom;"),
        {gSolde.Sol_Id});
    for (const QVariantList& l : lignes)
        liste.AddItem(vb::Trim(l[0].toString()));
}

int32_t RDt_NbCasesSol(int32_t solId)
{
    const auto lignes =
        famille::Requete(QStringLiteral("SELECT count(*) FROM RDt WHERE Sol_Id = ?;"), {solId});
    return lignes.empty() ? 0 : lignes.front().value(0).toInt();
}

int32_t RDt_ResteARanger(int32_t solId)
{
    return gCnx
        ->Scalar(QStringLiteral("SELECT QtéCnt - (SELECT count(*) FROM RDt WHERE Sol_Id = ?) FROM Solde "
                                "WHERE Sol_Id = ?;"),
                 {solId, solId})
        .toInt();
}

void ListeRDtSolCli(ui::ListSink& liste)
{
    const auto lignes = famille::Requete(
        QStringLiteral("SELECT RDt.Lig, RDt.Col, RDt.Rng_Id FROM Client "
                       "INNER JOIN Solde ON Client.Cli_Id = Solde.Cli_Id "
                       "INNER JOIN RDt ON Solde.Sol_Id = RDt.Sol_Id "
                       "WHERE Solde.Sol_Id = ? AND Client.Cli_Id = ? ORDER BY RDt.Lig, RDt.Col;"),
        {gSolde.Sol_Id, gSolde.Cli_Id});
    if (lignes.empty())
        return;
    // The rack of the first cell becomes the current rack.
    gRng.Rng_Id = lignes.front()[2].toInt();
    Rng_FindById(gRng, false);
    for (const QVariantList& l : lignes)
        liste.AddItem(vb::Trim(l[0].toString()) + u',' + vb::Trim(l[1].toString()));
}

void ListeRDtSolRng(ui::ListSink& liste)
{
    const auto lignes = famille::Requete(
        QStringLiteral("SELECT RDt.Lig, RDt.Col FROM Solde INNER JOIN RDt ON Solde.Sol_Id = RDt.Sol_Id "
                       "WHERE Solde.Sol_Id = ? AND RDt.Rng_Id = ? ORDER BY RDt.Lig, RDt.Col;"),
        {gSolde.Sol_Id, gRng.Rng_Id});
    for (const QVariantList& l : lignes)
        liste.AddItem(vb::Trim(l[0].toString()) + QStringLiteral(", ") + vb::Trim(l[1].toString()));
}

void MajEmplRDt(Rec_RDt& r)
{
    const auto lignes = famille::Requete(QStringLiteral("SELECT Solde.Sol_Id, Solde.Empl, Rng.Nom FROM Rng "
                                                        "INNER JOIN RDt ON Rng.Rng_Id = RDt.Rng_Id "
                                                        "INNER JOIN Solde ON Solde.Sol_Id = RDt.Sol_Id "
                                                        "WHERE RDt.RDt_Id = ? ORDER BY Rng.Nom;"),
                                         {r.RDt_Id});
    if (lignes.empty())
        return;
    const QString nom = lignes.front()[2].toString();
    if (vb::Trim(nom) == vb::Trim(lignes.front()[1].toString()))
        return;
    gSolde.Sol_Id = r.Sol_Id;
    Solde_FindById(gSolde);
    // Never rewrite the line of an earlier find.
    if (gEtatSolde.Fin != 0)
        return;
    gSolde.Empl = nom;
    Solde_Update(gSolde);
    gEtatSolde.Rs->Requery();
}

std::vector<Rec_RDt> RDt_DuCasier(int32_t rngId)
{
    std::vector<Rec_RDt> cellules;
    for (const QVariantList& l : famille::Requete(
             QStringLiteral(
                 "SELECT Lig, Col, Sol_Id, Rng_Id, RDt_Id FROM RDt WHERE Rng_Id = ? ORDER BY RDt_Id;"),
             {rngId})) {
        Rec_RDt r;
        r.Lig = vb::Trim(l[0].toString());
        r.Col = vb::Trim(l[1].toString());
        r.Sol_Id = l[2].toInt();
        r.Rng_Id = l[3].toInt();
        r.RDt_Id = l[4].toInt();
        cellules.push_back(r);
    }
    return cellules;
}

void RDt_Reecrit(const std::vector<Rec_RDt>& deplacees, const std::vector<int32_t>& supprimees)
{
    RDt_Open();
    std::vector<int32_t> casiers;
    for (const Rec_RDt& r : deplacees)
        casiers.push_back(r.Rng_Id);
    RetientCasiers(casiers);
    SetMajStamp();
    // A cell holds one bottle at every step: the rows that go first, then each
    // moved row through a label of its own that no row holds (private-use
    // characters), so that no move meets a cell another one leaves later.
    long long n = 0;
    for (int32_t id : supprimees)
        n += gCnx->Execute(QStringLiteral("DELETE FROM RDt WHERE RDt_Id = ?;"), {id});
    for (size_t i = 0; i < deplacees.size(); ++i)
        gCnx->Execute(QStringLiteral("UPDATE RDt SET Lig = ? WHERE RDt_Id = ?;"),
                      {QString(QChar(char16_t(0xE000 + (i >> 12)))) + QChar(char16_t(0xE000 + (i & 0xFFF))),
                       deplacees[i].RDt_Id});
    for (const Rec_RDt& r : deplacees)
        gCnx->Execute(QStringLiteral("UPDATE RDt SET Lig = ?, Col = ?, RDtMaj = ? WHERE RDt_Id = ?;"),
                      {r.Lig.trimmed(), r.Col.trimmed(), gMajDate + gMajHeure, r.RDt_Id});
    // The family's copy read again once, not once per row.
    NoteEcriture(gEtatRDt);
    gEtatRDt.Rs->ClearFilter();
    gEtatRDt.Rs->Requery();
    gEtatRDt.Nb = std::max<int32_t>(0, gEtatRDt.Nb - int32_t(n));
    gEtatRDt.Fin = -1;
    RngVin_Close();
    if (!deplacees.empty() || n > 0)
        gModifBase = QStringLiteral("1");
}

QString LettresLigne(int k, bool minuscules)
{
    const char16_t a = minuscules ? u'a' : u'A';
    if (k <= 26)
        return QString(QChar(char16_t(a + k - 1)));
    return QString(QChar(char16_t(a + (k - 27) / 26))) + QChar(char16_t(a + (k - 27) % 26));
}

QStringList LignesAnciennes()
{
    // The six codes after "Z" and after "z" in the layout's code page.
    return {QStringLiteral("["), QStringLiteral("\\"), QStringLiteral("]"),  QStringLiteral("^"),
            QStringLiteral("_"), QStringLiteral("`"),  QStringLiteral("{"),  QStringLiteral("|"),
            QStringLiteral("}"), QStringLiteral("~"),  QString(QChar(0x7F)), QString(QChar(0x20AC))};
}

QString LigneActuelle(const QString& lib)
{
    const QString t = vb::Trim(lib);
    if (t.size() != 1)
        return lib;
    const qsizetype i = LignesAnciennes().indexOf(t);
    return i < 0 ? lib : LettresLigne(27 + int(i % 6), i >= 6);
}

int RDt_CompteCellule(int32_t rngId, const QString& lig, const QString& col, int32_t* solId)
{
    const QString t =
        gCnx->Scalar(QStringLiteral("SELECT count(*) || ' ' || coalesce(min(Sol_Id), 0) FROM RDt "
                                    "WHERE Rng_Id = ? AND Lig = ? AND Col = ?"),
                     {rngId, lig.trimmed(), col.trimmed()})
            .toString();
    if (solId)
        *solId = t.section(u' ', 1, 1).toInt();
    return t.section(u' ', 0, 0).toInt();
}
