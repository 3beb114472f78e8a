/*
 * Reads and writes the stock lines of one owner, through an open recordset for moves and finds and
 * through direct SQL for runs over many lines. Solde_Open fixes the owner from gCliId in
 * SourceSolde.proprio, and that owner stays until the family is closed. A find builds its terms
 * from a record or from the current selection, loads the match through Solde_LoadBuffer and
 * reports in gEtatSolde: Fin is -1 when no line matched, Signet marks the line found. Solde_Update
 * relies on that mark, while the direct writes name their line by Sol_Id and need no find before
 * them.
 */
#include "db/access/Solde.h"

#include <QtCore/QStringList>
#include <cmath>

#include "base/EtatRapport.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Categ.h"
#include "db/access/Client.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Entree.h"
#include "db/access/Famille.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Terroir.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/ListSink.h"
#include "platform/vb/Vb.h"

Rec_EtatSolde gEtatSolde;
Rec_Solde gSolde;
Rec_Solde gSoldeTmp;
Rec_Solde gSoldeNouv;

// Unlike the reference families, no find leaves a filter in force: the
// recordset shows all the owner's lines again, and only Signet designates
// the line found (Update positions on it). Delete chooses its line by id.

namespace {

// Owner whose lines the open recordset holds.
famille::SourceProprietaire SourceSolde("Solde", "Solde.Sol_Id");

// The one map between columns and record fields, built at the first call and shared by loads,
// inserts, updates and merges: a column added here reaches them all. Columns of one set conflict
// together in a merge. If a window changes Apres while another writer changes Avant, the two ends
// count as one value and the merge reports a conflict.
const Champs<Rec_Solde>& champsSolde()
{
    // The sets a merge takes as one: the price, and the drinking window.
    enum { kPrix = 1, kBoire };
    static const Champs<Rec_Solde> c = {
        {"Sol_Id", &Rec_Solde::Sol_Id, Stockage::RowId},
        {"Cli_Id", &Rec_Solde::Cli_Id},
        {"Pay_Id", &Rec_Solde::Pay_Id},
        {"Ter_Id", &Rec_Solde::Ter_Id},
        {"Cat_Id", &Rec_Solde::Cat_Id},
        {"App_Id", &Rec_Solde::App_Id},
        {"Cru_Id", &Rec_Solde::Cru_Id},
        {"Mil_Id", &Rec_Solde::Mil_Id},
        {"Cnt_Id", &Rec_Solde::Cnt_Id},
        {"Cnd_Id", &Rec_Solde::Cnd_Id},
        {"QtéCnd", &Rec_Solde::QtéCnd},
        {"QtéCnt", &Rec_Solde::QtéCnt},
        {"PrixUn", &Rec_Solde::PrixUn, Stockage::Normal, kPrix},
        {"PrixUE", &Rec_Solde::PrixUE, Stockage::Normal, kPrix},
        {"DevOri", &Rec_Solde::DevOri, Stockage::Normal, kPrix},
        {"MntOri", &Rec_Solde::MntOri},  // both peak years in one value
        {"Apres", &Rec_Solde::Apres, Stockage::Normal, kBoire},
        {"Avant", &Rec_Solde::Avant, Stockage::Normal, kBoire},
        {"Empl", &Rec_Solde::Empl},
        {"SolMaj", &Rec_Solde::SolMaj, Stockage::Stamp},
    };
    return c;
}

using famille::T;

// Owner, wine key and, when asked, container of a line.
adodb::Criteria Cle(int32_t cli, int32_t pay, int32_t ter, int32_t cat, int32_t app, int32_t cru, int32_t mil,
                    int32_t cnt, bool avecCnt = true)
{
    // The container must stay last in the list: a count of 7 drops it and keeps the owner and the
    // wine, a count of 8 takes the whole key.
    return famille::CleMouvement({cli, pay, ter, cat, app, cru, mil, cnt}, avecCnt ? 8 : 7);
}

adodb::Criteria CleDe(const Rec_Solde& r, bool avecCnt = true)
{
    return Cle(r.Cli_Id, r.Pay_Id, r.Ter_Id, r.Cat_Id, r.App_Id, r.Cru_Id, r.Mil_Id, r.Cnt_Id, avecCnt);
}

// Every find: the first matching line loaded, the filter gone again.
void Trouve(Rec_Solde& r, const adodb::Criteria& termes, bool parNb = true)
{
    // The order matters: the record is loaded while the filter still holds the recordset on the
    // match. Once the filter is cleared, the current row is no longer sure to be the line found,
    // and only Signet still tells it.
    Solde_Open();
    famille::Find(gEtatSolde, SourceSolde(), termes, parNb);
    Solde_LoadBuffer(r);
    gEtatSolde.Rs->ClearFilter();
}

// A year of the drinking window: a text of at most 4 characters between 1900 and 3000, else 0.
int Annee(const QString& texte)
{
    // Text that is no number converts to 0 and so fails the range test like any year out of
    // bounds. Both bounds are accepted: 1900 and 3000 pass, 1899 and 3001 give 0.
    const QString t = texte.trimmed();
    if (t.size() > 4)
        return 0;
    const int v = t.toInt();
    return (v < 1900 || v > 3000) ? 0 : v;
}

// Keeps only plausible years of a packed window (2015.202 is 2015 to 2020).
double FenetreNormalisee(double m)
{
    if (m == 0)
        return 0;
    if (!std::isfinite(m))
        return 0;
    // For 2015.202 the whole part is 2015 and the fraction 0.202 * 10000 rounds to 2020, so the
    // result is 2015.2020. The rounding is needed because the subtraction can leave 2019.9999.
    // Each year is judged alone: 12.202 loses its first year and becomes 0.2020, while 2015 alone
    // keeps a second year of 0. A fraction that rounds up to 10000 has five characters and is
    // dropped.
    const double entier = std::floor(m);
    const QString premiere = QString::number(entier, 'f', 0);
    const double fraction = std::round((m - entier) * 10000);
    const QString seconde = fraction == 0 ? QString() : QString::number(fraction, 'f', 0);
    return Annee(premiere) + Annee(seconde) / 10000.0;
}

// Positions on the lines of the filter; Fin and NbFiltre from their count.
long Filtre(const adodb::Criteria& termes)
{
    // The filter stays in force when this returns, so that the caller can walk the matching lines.
    // The caller must clear it on every path out, or later moves would see only these lines.
    gEtatSolde.Rs->SetFilter(termes);
    const long n = gEtatSolde.Rs->RecordCount();
    gEtatSolde.NbFiltre = static_cast<int32_t>(n);
    gEtatSolde.Fin = n > 0 ? 0 : -1;
    return n;
}

// The vintages of the filter's lines, one entry per line.
void ListeMil(Rec_Solde& r, ui::ListSink& liste, const adodb::Criteria& termes)
{
    Solde_Open();
    adodb::Recordset& rs = *gEtatSolde.Rs;
    rs.ClearFilter();
    // With no line for the owner there is nothing to filter: the list keeps its entries and Fin
    // tells the caller that nothing was found.
    if (gEtatSolde.Nb <= 0) {
        gEtatSolde.Fin = -1;
        Solde_LoadBuffer(r);
        rs.ClearFilter();
        return;
    }
    const long n = Filtre(termes);
    if (n == 0) {
        Solde_LoadBuffer(r);
    } else {
        liste.Clear();
        // The mark is taken before the loop, which moves past the line. It is set only for a
        // single match, since with several lines none is the chosen one yet. With one match or
        // more, r keeps the values the caller gave it.
        if (n == 1)
            gEtatSolde.Signet = rs.Bookmark();
        Rec_Solde ligne;
        Rec_Mill mill;
        // gIndice counts the entries added and ends equal to the number of matching lines. A
        // vintage held in two containers therefore appears twice when the container is not among
        // the terms.
        gIndice = 0;
        while (!rs.Eof()) {
            Solde_LoadBuffer(ligne);
            mill.Mil_Id = ligne.Mil_Id;
            Mill_FindById(mill);
            liste.AddItem(mill.MilLib.trimmed());
            ++gIndice;
            rs.MoveNext();
        }
    }
    rs.ClearFilter();
}

}  // namespace

void Solde_Open()
{
    if (gEtatSolde.Ouvert != 0)
        return;
    if (gBaseOuverte == 0)
        zzInitvadu();
    // The owner is copied here, once per opening. A later change of gCliId does not touch the
    // lines already open; inserts and Solde_Emplacements go on comparing with this copy.
    SourceSolde.proprio = gCliId;
    famille::Open(gEtatSolde, SourceSolde());
}

void Solde_Close()
{
    famille::Close(gEtatSolde, true);
}

void Solde_Relit()
{
    // The owner is fixed at opening, so lines of another owner cannot simply be read again: the
    // family is closed first, and the next Solde_Open takes the new gCliId.
    if (gEtatSolde.Ouvert != 0 && SourceSolde.proprio != gCliId)
        Solde_Close();
    Recompte(gEtatSolde);
}

void Solde_LoadBuffer(Rec_Solde& r)
{
    famille::LoadBuffer(gEtatSolde, r, champsSolde());
    // Implausible years are removed as the line is loaded, so the moves and finds hand out a
    // window made of years from 1900 to 3000 or 0, whatever the column holds.
    r.MntOri = FenetreNormalisee(r.MntOri);
}

void Solde_MoveFirst(Rec_Solde& r)
{
    Solde_Open();
    famille::MoveFirst(gEtatSolde, SourceSolde());
    Solde_LoadBuffer(r);
}

void Solde_MoveNext(Rec_Solde& r)
{
    Solde_Open();
    // Nb is tested first, so an empty family never has its recordset asked for Eof. Past the last
    // line only Fin changes and no move is tried.
    if (gEtatSolde.Nb <= 0 || gEtatSolde.Rs->Eof())
        gEtatSolde.Fin = -1;
    else
        famille::MoveNext(gEtatSolde, SourceSolde());
    Solde_LoadBuffer(r);
}

void Solde_FindCurrent(Rec_Solde& r)
{
    // The key comes from the current records of the selection, the country being the one of the
    // region record, not of a country record.
    Trouve(r,
           Cle(gClient.Cli_Id, gTerroir.Pay_Id, gTerroir.Ter_Id, gCateg.Cat_Id, gApp.App_Id, gCru.Cru_Id,
               gMill.Mil_Id, gCont.Cnt_Id),
           false);
}

void Solde_FindCurrentKey(Rec_Solde& r)
{
    // Same key as Solde_FindCurrent but taken from the selected ids, which can differ from the
    // records last loaded.
    Trouve(r, Cle(gCliId, gPayId, gTerId, gCatId, gAppId, gCruId, gMilId, gCntId));
}

void Solde_FindCurrentNew(Rec_Solde& r)
{
    // The wine and container come from the records of the new selection, while the owner remains
    // the current client.
    Trouve(r, Cle(gClient.Cli_Id, gPaysNouv.Pay_Id, gTerroirNouv.Ter_Id, gCategNouv.Cat_Id, gAppNouv.App_Id,
                  gCruNouv.Cru_Id, gMillNouv.Mil_Id, gContNouv.Cnt_Id));
}

void Solde_FindById(Rec_Solde& r)
{
    Trouve(r, {T("Sol_Id", r.Sol_Id)}, false);
}

void Solde_FindByKey(Rec_Solde& r)
{
    Trouve(r, CleDe(r));
}

void Solde_FindByKeyNoCnt(Rec_Solde& r)
{
    // Without the container several lines can match, one for each container of the wine; the first
    // one is loaded.
    Trouve(r, CleDe(r, false));
}

void Solde_FindByKeyCnt(Rec_Solde& r)
{
    Trouve(r, CleDe(r));
}

void ListeCatSol(Rec_Solde& r, ui::ListSink& liste)
{
    Solde_Open();
    adodb::Recordset& rs = *gEtatSolde.Rs;
    rs.ClearFilter();
    if (gEtatSolde.Nb < 1) {
        gEtatSolde.Fin = -1;
        Solde_LoadBuffer(r);
        rs.ClearFilter();
        return;
    }
    // The colour and the vintage are left out of the terms: the colour is what the list offers,
    // and lines of several vintages must count.
    const long n = Filtre({T("Cli_Id", r.Cli_Id), T("Pay_Id", r.Pay_Id), T("Ter_Id", r.Ter_Id),
                           T("App_Id", r.App_Id), T("Cru_Id", r.Cru_Id), T("Cnt_Id", r.Cnt_Id)});
    if (n == 0) {
        Solde_LoadBuffer(r);
    } else if (n == 1) {
        // The caller selects the only line's colour itself.
        gEtatSolde.Signet = rs.Bookmark();
        // Here r becomes the single line found. With several matches r is not loaded and keeps the
        // caller's key.
        Solde_LoadBuffer(r);
    } else {
        liste.Clear();
        QStringList vues;
        Rec_Solde ligne;
        while (!rs.Eof()) {
            Solde_LoadBuffer(ligne);
            // The shared gCateg serves as the work record, so after the loop it holds the colour
            // of the last line read, not the one selected before the call.
            gCateg.Cat_Id = ligne.Cat_Id;
            Categ_FindById(gCateg);
            const QString lib = gCateg.CatLib.trimmed();
            if (!vues.contains(lib)) {
                vues << lib;
                liste.AddItem(lib);
            }
            rs.MoveNext();
        }
        // The count of lines set by Filtre is replaced by the entries in the list, as each colour
        // is listed once. Five lines in red, red, white, red and white give 2.
        gEtatSolde.NbFiltre = liste.Count();
    }
    rs.ClearFilter();
}

void ListeMilSolCnt(Rec_Solde& r, ui::ListSink& liste)
{
    ListeMil(r, liste,
             {T("Cli_Id", r.Cli_Id), T("Pay_Id", r.Pay_Id), T("Ter_Id", r.Ter_Id), T("App_Id", r.App_Id),
              T("Cru_Id", r.Cru_Id), T("Cat_Id", r.Cat_Id), T("Cnt_Id", r.Cnt_Id)});
}

void ListeMilSol(Rec_Solde& r, ui::ListSink& liste)
{
    ListeMil(r, liste,
             {T("Cli_Id", r.Cli_Id), T("Pay_Id", r.Pay_Id), T("Ter_Id", r.Ter_Id), T("App_Id", r.App_Id),
              T("Cru_Id", r.Cru_Id), T("Cat_Id", r.Cat_Id)});
}

void Solde_AddNew(Rec_Solde& r)
{
    Solde_Open();
    famille::Ajoute(gEtatSolde, r, champsSolde(), Solde_LoadBuffer, SourceSolde.proprio);
    gModifBase = QStringLiteral("1");
}

void Solde_Insere(Rec_Solde& r)
{
    Solde_Open();
    famille::Insere(gEtatSolde, "Solde", r, champsSolde());
    // Nb counts the lines of the open owner only, so a line written for another owner leaves it
    // alone. Without this step a first line inserted would leave Nb at 0, and the list fillers
    // would take the family for empty.
    if (r.Cli_Id == SourceSolde.proprio)
        ++gEtatSolde.Nb;
}

void Solde_InsereLot(std::vector<Rec_Solde>& r)
{
    Solde_Open();
    famille::InsereLot(gEtatSolde, "Solde", r, champsSolde());
    // Same rule as Solde_Insere: of three records, two of them of the open owner, Nb grows by 2.
    gEtatSolde.Nb += int32_t(
        std::count_if(r.cbegin(), r.cend(), [](const Rec_Solde& s) { return s.Cli_Id == SourceSolde.proprio; }));
}

std::vector<bool> Solde_QuantitesDeCles(std::vector<Rec_Solde>& r)
{
    Solde_Open();
    // The ids from the key's index alone, then their rows, as for one line.
    std::vector<QVariantList> valeurs;
    valeurs.reserve(r.size());
    for (const Rec_Solde& s : r)
        valeurs.push_back({s.Cli_Id, s.Pay_Id, s.Ter_Id, s.Cat_Id, s.App_Id, s.Cru_Id, s.Mil_Id, s.Cnt_Id});
    const auto ids = famille::detail::Chacune(
        QStringLiteral("SELECT Sol_Id FROM Solde WHERE Cli_Id = ? AND Pay_Id = ? AND Ter_Id = ? AND Cat_Id = ? "
                       "AND App_Id = ? AND Cru_Id = ? AND Mil_Id = ? AND Cnt_Id = ? ORDER BY Sol_Id LIMIT 1"),
        valeurs);
    // lus ties each second query to its record, since keys without a line get none. With three
    // records and no line for the second, lus is {0, 2} and the second row read belongs to r[2].
    // Records without a line keep their fields and stay false in the result. Two records with the
    // same key both receive the same Sol_Id, so they must be brought together before
    // Solde_EcritQuantites.
    std::vector<size_t> lus;
    valeurs.clear();
    for (size_t i = 0; i < r.size() && i < ids.size(); ++i)
        if (!ids[i].empty()) {
            lus.push_back(i);
            valeurs.push_back({ids[i].front().value(0)});
        }
    const auto lignes = famille::detail::Chacune(
        QStringLiteral("SELECT Sol_Id, QtéCnt, PrixUn, PrixUE, DevOri, Empl FROM Solde WHERE Sol_Id = ?"), valeurs);
    std::vector<bool> trouves(r.size(), false);
    for (size_t k = 0; k < lus.size() && k < lignes.size(); ++k) {
        if (lignes[k].empty())
            continue;
        const QVariantList& l = lignes[k].front();
        Rec_Solde& s = r[lus[k]];
        s.Sol_Id = l.value(0).toInt();
        s.QtéCnt = l.value(1).toInt();
        s.PrixUn = l.value(2).toDouble();
        s.PrixUE = l.value(3).toDouble();
        s.DevOri = vb::Trim(l.value(4).toString());
        s.Empl = vb::Trim(l.value(5).toString());
        trouves[lus[k]] = true;
    }
    return trouves;
}

void Solde_EcritQuantites(std::vector<Rec_Solde>& r)
{
    Solde_Open();
    std::vector<QVariantList> lignes;
    lignes.reserve(r.size());
    // Each row starts with the id, then gives its values in the order of the column names passed
    // below, the stamp last. Changing one order without the other would write values into the
    // wrong columns.
    for (Rec_Solde& s : r)
        lignes.push_back({s.Sol_Id, s.QtéCnt, s.PrixUn, s.PrixUE,
                          famille::detail::TexteEcrit(s.DevOri, Stockage::Normal),
                          famille::detail::TexteEcrit(s.Empl, Stockage::Normal), MajStamp()});
    famille::detail::EcritLignes(gEtatSolde, "Solde", "Sol_Id",
                                 {QStringLiteral("QtéCnt"), QStringLiteral("PrixUn"), QStringLiteral("PrixUE"),
                                  QStringLiteral("DevOri"), QStringLiteral("Empl"), QStringLiteral("SolMaj")},
                                 lignes);
}

void Solde_QuantiteDeCle(Rec_Solde& r)
{
    Solde_Open();
    // Fin is set to none before the reads, so both early returns report it without more work. It
    // goes to 0 only once the whole line has been read into r.
    gEtatSolde.Fin = -1;
    // The id from the key's index alone (the planner takes a one-column index
    // once another column is asked), then the quantity by that id.
    const QVariant id = gCnx->Scalar(
        QStringLiteral(
            "SELECT Sol_Id FROM Solde WHERE Cli_Id = ? AND Pay_Id = ? AND Ter_Id = ? AND Cat_Id = ? "
            "AND App_Id = ? AND Cru_Id = ? AND Mil_Id = ? AND Cnt_Id = ? ORDER BY Sol_Id LIMIT 1"),
        {r.Cli_Id, r.Pay_Id, r.Ter_Id, r.Cat_Id, r.App_Id, r.Cru_Id, r.Mil_Id, r.Cnt_Id});
    if (!id.isValid())
        return;
    r.Sol_Id = id.toInt();
    const auto lignes =
        gCnx->Query(QStringLiteral("SELECT QtéCnt, PrixUn, PrixUE, DevOri, Empl FROM Solde WHERE Sol_Id = ?"),
                    {r.Sol_Id});
    if (lignes.empty())
        return;
    const QVariantList& l = lignes.front();
    r.QtéCnt = l.value(0).toInt();
    r.PrixUn = l.value(1).toDouble();
    r.PrixUE = l.value(2).toDouble();
    r.DevOri = vb::Trim(l.value(3).toString());
    r.Empl = vb::Trim(l.value(4).toString());
    gEtatSolde.Fin = 0;
    // The id itself serves as the mark of the line, as the recordset was not moved and has no
    // bookmark to give.
    gEtatSolde.Signet = QVariant(qlonglong(r.Sol_Id));
}

void Solde_EcritQuantite(Rec_Solde& r)
{
    Solde_Open();
    famille::detail::Modifie(
        gEtatSolde,
        QStringLiteral("UPDATE Solde SET QtéCnt = ?, PrixUn = ?, PrixUE = ?, DevOri = ?, "
                       "Empl = ?, SolMaj = ? WHERE Sol_Id = ?"),
        {r.QtéCnt, r.PrixUn, r.PrixUE, famille::detail::TexteEcrit(r.DevOri, Stockage::Normal),
         famille::detail::TexteEcrit(r.Empl, Stockage::Normal), MajStamp(), r.Sol_Id});
}

void Solde_RenommeEmpl(const QString& ancien, const QString& nouveau)
{
    Solde_Open();
    // The new name passes through a fixed text of the same width as Empl in the record, so it is
    // stored in the form a saved record would give it. The update has no owner term and reaches
    // the lines of every owner.
    vb::TexteFixe t(64);
    t = nouveau;
    famille::detail::Modifie(
        gEtatSolde, QStringLiteral("UPDATE Solde SET Empl = ?, SolMaj = ? WHERE Empl = ?"),
        {famille::detail::TexteEcrit(t, Stockage::Normal), MajStamp(), vb::Trim(ancien)});
}

void Solde_Update(Rec_Solde& r)
{
    // Writes to the line that the last find or move left in gEtatSolde; r.Sol_Id does not choose
    // it. Use Solde_Enregistre when other finds may have run in between.
    famille::MetAJour(gEtatSolde, r, champsSolde());
}

std::optional<Rec_Solde> Solde_ParId(int32_t id)
{
    return famille::Cherche(gEtatSolde, Solde_FindById, [id](Rec_Solde& r) { r.Sol_Id = id; });
}

QHash<int32_t, QString> Solde_Emplacements()
{
    Solde_Open();
    QHash<int32_t, QString> r;
    vb::TexteFixe empl(64);
    famille::detail::ChaqueLigne(QStringLiteral("SELECT Sol_Id, Empl FROM Solde WHERE Cli_Id = ?"),
                                 {SourceSolde.proprio}, [&](const adodb::Row& l) {
                                     // One fixed text is reused for all rows, giving each place
                                     // the same width as in a record. A null place becomes an
                                     // empty text, so the line is still in the map.
                                     empl = l.IsNull(1) ? QString() : l.Text(1);
                                     r.insert(int32_t(l.Int(0)), empl.trimmed());
                                 });
    return r;
}

std::optional<Rec_Solde> Solde_Courante()
{
    // Nothing to prepare in the record: Solde_FindCurrent takes its key from the current
    // selection.
    return famille::Cherche(gEtatSolde, Solde_FindCurrent, [](Rec_Solde&) {});
}

void Solde_Enregistre(Rec_Solde& r)
{
    // The family must be put back on the record's own row first, because Solde_Update writes
    // wherever it stands. The requery comes last, to show the row as written.
    famille::SurSaLigne(gEtatSolde, r, champsSolde());
    Solde_Update(r);
    gEtatSolde.Rs->Requery();
}

void Solde_Delete(Rec_Solde& r)
{
    famille::DeleteParId(gEtatSolde, QStringLiteral("Sol_Id"), r.Sol_Id);
}

QStringList Solde_Fusionne(Rec_Solde& lue, const Rec_Solde& fenetre, Rec_Solde& stocke)
{
    return famille::Fusionne(lue, fenetre, stocke, champsSolde());
}

void Solde_Clear()
{
    Rec_Solde& s = gSolde;
    s.Sol_Id = s.Cli_Id = s.Pay_Id = s.Ter_Id = s.Cat_Id = s.App_Id = s.Cru_Id = s.Mil_Id = s.Cnt_Id = 0;
    s.Cnd_Id = s.QtéCnd = s.QtéCnt = 0;
    s.PrixUn = s.PrixUE = s.MntOri = 0;
    s.Apres = s.Avant = 0;
    s.DevOri.efface();
    s.Empl.efface();
    s.SolMaj = QStringLiteral("0000000000000000");
}

bool Solde_LitParId(Rec_Solde& r)
{
    if (!famille::LitParTermes("Solde", {famille::T("Sol_Id", r.Sol_Id)}, r, champsSolde()))
        return false;
    // This read does not pass through Solde_LoadBuffer, so the window is normalised here too.
    // Otherwise a line read this way could differ from the same line loaded by a find, and a merge
    // would see a change nobody made.
    r.MntOri = FenetreNormalisee(r.MntOri);
    return true;
}

bool Solde_MajColonne(Rec_Solde& lue, const QString& colonne, double valeur, QStringList* changees)
{
    // Emptied before any return: a false result with no column named then means a refused call or
    // a removed line, not a conflict.
    if (changees)
        changees->clear();
    const bool apogee = colonne == QLatin1String("MntOri");
    // The column name goes into the text of the UPDATE below, so only the four names tested here
    // may get through. Three are whole numbers reached through a member pointer; MntOri alone is a
    // double and is handled apart.
    int32_t Rec_Solde::*entier = colonne == QLatin1String("Apres")   ? &Rec_Solde::Apres
                                 : colonne == QLatin1String("Avant") ? &Rec_Solde::Avant
                                 : colonne == QStringLiteral("QtéCnd") ? &Rec_Solde::QtéCnd
                                                                      : nullptr;
    if (lue.Sol_Id <= 0 || (!entier && !apogee))
        return false;
    // Converted once, so that the merged record and the database receive the same whole number.
    const QVariant ecrite = apogee ? QVariant(valeur) : QVariant(vb::CLng(valeur));
    Rec_Solde saisie = lue;
    if (apogee)
        saisie.MntOri = valeur;
    else
        saisie.*entier = ecrite.toInt();
    // The line as stored now, the window's value merged over it as a save merges.
    Rec_Solde stockee;
    stockee.Sol_Id = lue.Sol_Id;
    if (!Solde_LitParId(stockee)) {
        // The empty record puts lue.Sol_Id at 0, which tells the caller that the line is gone.
        lue = Rec_Solde{};
        return false;
    }
    // Three states are compared: lue as the window first read it, saisie with the new value,
    // stockee as it is now. A value changed only by the window is carried into stockee. One
    // changed on both sides is named in conflits, and lue then takes the stored line so that the
    // window can show it.
    const QStringList conflits = Solde_Fusionne(lue, saisie, stockee);
    if (changees)
        *changees = conflits;
    if (!conflits.isEmpty()) {
        lue = stockee;
        return false;
    }
    Solde_Open();
    famille::detail::Modifie(gEtatSolde,
                             QStringLiteral("UPDATE Solde SET %1 = ?, SolMaj = ? WHERE Sol_Id = ?").arg(colonne),
                             {ecrite, MajStamp(), lue.Sol_Id});
    lue = stockee;
    return true;
}

std::vector<qint64> Solde_Nombres(const std::vector<Rec_Solde>& r, bool prix)
{
    return famille::NombresDe("Solde", r, false, prix);
}
