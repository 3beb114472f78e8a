// Storing a line: its reference values found or added, its movements and
// stock line written; the lines since the last commit stored again after a
// refusal.
#include "import/Import.h"

#include <algorithm>
#include <cmath>

#include "base/MVadu1.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "db/access/ClaVin.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/TypFou.h"
#include "import/Course.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"

namespace import_run {

[[noreturn]] void Refuse(const QString& message)
{
    throw Refus{message};
}

QString Entre(const vb::TexteFixe& nom)
{
    return u'\'' + nom.trimmed() + u'\'';
}

// Finds a reference value by its name (under parent), adds it when missing, and checks its id.
template <class Rec, class Prepare>
int32_t TrouveOuAjoute(Rec& r, vb::TexteFixe Rec::*nom, int32_t Rec::*id, Rec_EtatTable& etat,
                       void (*trouve)(Rec&), void (*ajoute)(Rec&), const Prepare& prepare,
                       const char* msgAjout, const char* msgId, int32_t parent = 0, bool blanc = false,
                       bool* ajout = nullptr, int champ = 0)
{
    Memo<Rec>& memoire = Memoire<Rec>();
    const QString cherche = NomCherche(champ, (r.*nom).str());
    // Known: its name and id are all the line reads of it (the working record
    // is emptied for the next line), the rest is not copied.
    if (const auto connu = Connu(memoire, cherche, parent)) {
        r.*nom = (*connu).*nom;
        r.*id = (*connu).*id;
        return r.*id;
    }
    prepare(r);
    const vb::TexteFixe garde = r.*nom;
    r.*nom = cherche;
    trouve(r);
    if (etat.Fin != 0) {
        r = Rec{};
        r.*nom = garde;
        prepare(r);
        ajoute(r);
        if (etat.Fin != 0)
            Refuse(texte(msgAjout) + (blanc ? QStringLiteral(" ") : QString()) + Entre(garde));
        if (ajout)
            *ajout = true;
    }
    if (r.*id == 0)
        Refuse(texte(msgId));
    Retient(memoire, cherche, parent, std::make_shared<const Rec>(r));
    return r.*id;
}

template <class Rec> void Rien(Rec&) {}

// A line's references, found or added: its wine, vintage and stock line wait
// for the block it is stored with.
void PrepareLigne(LignePrete& pret)
{
    // A line without a price is still written in the owner's currency, that of its prices.
    for (vb::TexteFixe* devise : {&gEntree.DevOri, &gSortie.DevOri, &gSolde.DevOri})
        if (devise->estVide())
            *devise = gDeviseCli.DevCod.str();
    if (gTitre.TitLib.estVide())
        gTitre.TitLib = QStringLiteral(".");
    gArtId = TrouveOuAjoute<Rec_Art>(gArt, &Rec_Art::ArtLib, &Rec_Art::Art_Id, gEtatArt, Art_FindByLib,
                                     Art_AddNew, Rien<Rec_Art>, "Import2034mes", "Import2036mes", 0, true);
    gTitId =
        TrouveOuAjoute<Rec_Titre>(gTitre, &Rec_Titre::TitLib, &Rec_Titre::Tit_Id, gEtatTitre, Titre_FindByLib,
                                  Titre_AddNew, Rien<Rec_Titre>, "Import2038mes", "Import2040mes", 0, true);
    gFouId = TrouveOuAjoute<Rec_Fournisseur>(
        gFournisseur, &Rec_Fournisseur::FouNom, &Rec_Fournisseur::Fou_Id, gEtatFournisseur,
        Fournisseur_FindByNom, Fournisseur_AddNew, [](Rec_Fournisseur& f) { f.TFo_Id = gTFoIdImport; },
        "Import2042mes", "Import2044mes", 0, false, nullptr, 4);
    gCatId = TrouveOuAjoute<Rec_Categ>(
        gCateg, &Rec_Categ::CatLib, &Rec_Categ::Cat_Id, gEtatCateg, Categ_FindByLib, Categ_AddNew,
        [](Rec_Categ& c) { c.CatLAb = c.CatLib.str().left(8); }, "Import2046mes", "Import2048mes");
    // A new container whose name states its volume has it.
    bool contenantNeuf = false;
    gCntId = TrouveOuAjoute<Rec_Cont>(
        gCont, &Rec_Cont::CntLib, &Rec_Cont::Cnt_Id, gEtatCont, Cont_FindByLib, Cont_AddNew,
        [](Rec_Cont& c) {
            c.CntLAb = c.CntLib.str().left(8);
            if (c.Cnt_Id == 0)
                c.CntVol = float(VolumeDuNom(c.CntLib.str()));
        },
        "Import2050mes", "Import2052mes", 0, false, &contenantNeuf);
    if (contenantNeuf && gCont.CntVol > 0)
        Note(Lire_Lang(QStringLiteral("Import2398mes"),
                       {{QStringLiteral("|1"), gCont.CntLib.trimmed()},
                        {QStringLiteral("|2"), vb::Format(vb::RoundAway(gCont.CntVol, 3), QString())}}));
    gMilId = TrouveOuAjoute<Rec_Mill>(gMill, &Rec_Mill::MilLib, &Rec_Mill::Mil_Id, gEtatMill, Mill_FindByLib,
                                      Mill_AddNew, Rien<Rec_Mill>, "Import2054mes", "Import2056mes");
    gClaId = TrouveOuAjoute<Rec_Classement>(
        gClassement, &Rec_Classement::ClaLib, &Rec_Classement::Cla_Id, gEtatClassement, Classement_FindByLib,
        Classement_AddNew, [](Rec_Classement& c) { c.ClaLab = c.ClaLib.str().left(8); }, "Import2058mes",
        "Import2060mes");
    gPayId = TrouveOuAjoute<Rec_Pays>(
        gPays, &Rec_Pays::PayLib, &Rec_Pays::Pay_Id, gEtatPays, Pays_FindByLib, Pays_AddNew,
        [](Rec_Pays& c) { c.PayLAb = c.PayLib.str().left(8); }, "Import2062mes", "Import2064mes");
    gTerId = TrouveOuAjoute<Rec_Terroir>(
        gTerroir, &Rec_Terroir::TerLib, &Rec_Terroir::Ter_Id, gEtatTerroir, Terroir_FindByLibPay,
        Terroir_AddNew,
        [](Rec_Terroir& t) {
            t.Pay_Id = gPayId;
            t.TerLab = t.TerLib.str().left(8);
        },
        "Import2066mes", "Import2068mes", gPayId, false, nullptr, 2);
    gAppId = TrouveOuAjoute<Rec_App>(
        gApp, &Rec_App::AppLib, &Rec_App::App_Id, gEtatApp, App_FindByLibTer, App_AddNew,
        [](Rec_App& a) {
            a.Pay_Id = gPayId;
            a.Ter_Id = gTerId;
            a.AppLab = a.AppLib.str().left(8);
        },
        "Import2070mes", "Import2072mes", gTerId, false, nullptr, 3);
    auto champagne = [](const vb::TexteFixe& t) {
        return t.trimmed().toLower() == QLatin1String("champagne");
    };
    // The wine as it is looked up, and added when missing.
    Rec_Cru& cru = pret.cru;
    cru = Rec_Cru{};
    cru.CruLib = gCru.CruLib;
    pret.cruCherche = NomCherche(5, gCru.CruLib.str());
    cru.Pay_Id = gPayId;
    cru.Ter_Id = gTerId;
    cru.App_Id = gAppId;
    cru.CruLAb = cru.CruLib.str().left(8);
    cru.Tit_Id = gTitId;
    cru.Art_Id = gArtId;
    cru.Eff_Chk = champagne(gTerroir.TerLib) || champagne(gApp.AppLib);
    pret.cle = {gPayId, gTerId, gCatId, gAppId, 0, gMilId};
    pret.claId = gClaId;
    pret.cntId = gCntId;
    pret.fouId = gFouId;
    // The working movements are emptied for the next line: taken, not copied.
    pret.entree = std::move(gEntree);
    pret.sortie = std::move(gSortie);
    pret.solde = std::move(gSolde);
}

namespace {

// The stock line of an owner, wine, vintage and container.
struct CleSolde {
    CleVin vin;
    int32_t cnt = 0;
    bool operator==(const CleSolde& o) const { return MemeVin()(vin, o.vin) && cnt == o.cnt; }
};
struct HacheSolde {
    size_t operator()(const CleSolde& c) const noexcept { return qHashMulti(HacheVin()(c.vin), c.cnt); }
};

}  // namespace

// The lines' wines, classifications, movements and stock lines, each kind
// read and written in one go for the block; whether each line's bottles went
// to a stock line already there. A line refused raises Refus: the block is
// then stored again line by line to tell which.
std::vector<bool> EcritBloc(std::vector<LignePrete>& lignes)
{
    Course& c = g_course;
    Memo<Rec_Cru>& vins = Memoire<Rec_Cru>();
    const auto connu = [&vins](const LignePrete& l) { return Connu(vins, l.cruCherche, l.cru.App_Id); };

    // The wines not known yet, looked up together (a wine named on several
    // lines, written alike or not, once); those missing added together.
    std::vector<Rec_Cru> cherches;
    std::vector<size_t> premieres;  // the first line naming each
    QHash<CleNom, size_t> cherche;  // a name's keys: its place in cherches
    // The wine of each line known already (the memory holds its record apart).
    std::vector<const Rec_Cru*> dejaConnus(lignes.size(), nullptr);
    for (size_t i = 0; i < lignes.size(); ++i) {
        if (const auto k = connu(lignes[i])) {
            dejaConnus[i] = k.get();
            continue;
        }
        const auto cles = ClesDeNom(lignes[i].cruCherche, lignes[i].cru.App_Id);
        if (cherche.contains(cles[0]) || cherche.contains(cles[1]))
            continue;
        for (const CleNom& k : cles)
            cherche.insert(k, cherches.size());
        cherches.push_back(lignes[i].cru);
        cherches.back().CruLib = lignes[i].cruCherche;
        premieres.push_back(i);
    }
    const std::vector<bool> trouves = Cru_TrouveLibApps(cherches);
    // Those missing, in the file's order, as the first line naming each prepared it.
    std::vector<Rec_Cru> neufs;
    std::vector<size_t> lignesNeufs;
    for (size_t i = 0; i < cherches.size(); ++i) {
        const LignePrete& premiere = lignes[premieres[i]];
        if (trouves[i]) {
            Retient(vins, premiere.cruCherche, premiere.cru.App_Id, std::make_shared<const Rec_Cru>(cherches[i]));
            continue;
        }
        neufs.push_back(premiere.cru);
        lignesNeufs.push_back(premieres[i]);
    }
    if (!neufs.empty())
        Cru_InsereLot(neufs);
    // A wine this block adds has neither classification nor stock line yet.
    QSet<int32_t> ajoutes;
    for (size_t i = 0; i < neufs.size(); ++i) {
        if (neufs[i].Cru_Id == 0)
            Refuse(texte("Import2076mes"));
        const LignePrete& premiere = lignes[lignesNeufs[i]];
        Retient(vins, premiere.cruCherche, premiere.cru.App_Id, std::make_shared<const Rec_Cru>(neufs[i]));
        ajoutes.insert(neufs[i].Cru_Id);
    }
    // Each line's wine, known now by one of its name's keys.
    for (size_t i = 0; i < lignes.size(); ++i)
        lignes[i].cle.Cru_Id = (dejaConnus[i] ? dejaConnus[i] : connu(lignes[i]).get())->Cru_Id;

    // One classification per wine and vintage: found by the six ids alone, one
    // classified otherwise keeps its own.
    auto& classes = std::get<std::unordered_set<CleVin, HacheVin, MemeVin>>(g_memoire);
    std::vector<CleVin> aVoir;
    std::unordered_set<CleVin, HacheVin, MemeVin> vus;
    for (const LignePrete& l : lignes)
        if (!ajoutes.contains(l.cle.Cru_Id) && !classes.count(l.cle) && vus.insert(l.cle).second)
            aVoir.push_back(l.cle);
    const std::vector<bool> classees = ClaVin_Existent(aVoir);
    for (size_t i = 0; i < aVoir.size(); ++i)
        if (classees[i])
            classes.insert(aVoir[i]);
    std::vector<Rec_ClaVin> classements;
    classements.reserve(lignes.size());
    for (const LignePrete& l : lignes)
        if (classes.insert(l.cle).second) {
            Rec_ClaVin r{l.cle};
            r.Cla_Id = l.claId;
            classements.push_back(r);
        }

    // Today, looked up once a block (the local date reads the time zone).
    if (const qint64 s = QDateTime::currentSecsSinceEpoch(); s != c.seconde) {
        c.aujourdhui = vb::Date();
        const QDate jour = vb::oleToDate(c.aujourdhui);
        c.dat1 = jour.toString(QStringLiteral("yyyyMMdd"));
        c.dat2 = jour.toString(QStringLiteral("yyyyMM"));
        c.seconde = s;
    }
    std::vector<Rec_Entree> entrees;
    std::vector<Rec_Sortie> sorties;
    entrees.reserve(lignes.size());
    for (const LignePrete& l : lignes) {
        auto mouvement = [&c, &l](auto m) {
            m.Cli_Id = gClient.Cli_Id;
            static_cast<CleVin&>(m) = l.cle;
            m.Cnt_Id = l.cntId;
            m.Date = c.aujourdhui;
            m.Dat1 = c.dat1;
            m.Dat2 = c.dat2;
            m.Cnd_Id = 0;
            m.QtéCnd = 0;
            return m;
        };
        if (l.entree.QtéCnt > 0) {
            entrees.push_back(mouvement(l.entree));
            entrees.back().Fou_Id = l.fouId;
        }
        if (l.sortie.QtéCnt > 0)
            sorties.push_back(mouvement(l.sortie));
    }

    // The stock lines: those of wines known before looked up together, then
    // each line's bottles added to its stock line in the file's order (one
    // the block adds or writes already takes the next ones).
    const auto cleSolde = [](const LignePrete& l) { return CleSolde{l.cle, l.cntId}; };
    std::vector<Rec_Solde> lus;
    lus.reserve(lignes.size());
    std::unordered_map<CleSolde, size_t, HacheSolde> aLire;
    for (const LignePrete& l : lignes)
        if (!ajoutes.contains(l.cle.Cru_Id) && aLire.emplace(cleSolde(l), lus.size()).second) {
            Rec_Solde s;
            s.Cli_Id = gClient.Cli_Id;
            static_cast<CleVin&>(s) = l.cle;
            s.Cnt_Id = l.cntId;
            lus.push_back(s);
        }
    const std::vector<bool> existants = Solde_QuantitesDeCles(lus);
    std::vector<Rec_Solde> nouvelles, ecrites;
    nouvelles.reserve(lignes.size());
    ecrites.reserve(lignes.size());
    // Where each stock line of the block stands: added (its place in
    // nouvelles) or written (in ecrites).
    std::unordered_map<CleSolde, std::pair<bool, size_t>, HacheSolde> enCours;
    std::vector<bool> fusions(lignes.size(), false);
    const Appariement& a = c.appariement;
    for (size_t i = 0; i < lignes.size(); ++i) {
        const LignePrete& l = lignes[i];
        const Rec_Solde& garde = l.solde;
        const CleSolde k = cleSolde(l);
        Rec_Solde* ligne = nullptr;
        if (const auto e = enCours.find(k); e != enCours.end()) {
            ligne = &(e->second.first ? nouvelles : ecrites)[e->second.second];
        } else if (const auto lu = aLire.find(k); lu != aLire.end() && existants[lu->second]) {
            enCours.emplace(k, std::pair{false, ecrites.size()});
            ecrites.push_back(lus[lu->second]);
            ligne = &ecrites.back();
        }
        if (!ligne) {
            Rec_Solde s;
            s.Cli_Id = gClient.Cli_Id;
            static_cast<CleVin&>(s) = l.cle;
            s.Cnt_Id = l.cntId;
            s.QtéCnt = garde.QtéCnt;
            s.PrixUn = garde.PrixUn;
            s.PrixUE = garde.PrixUE;
            s.DevOri = garde.DevOri;
            s.Empl = garde.Empl;
            enCours.emplace(k, std::pair{true, nouvelles.size()});
            nouvelles.push_back(s);
            continue;
        }
        const double total = static_cast<double>(ligne->QtéCnt) + garde.QtéCnt;
        if (total > std::numeric_limits<int32_t>::max() || total < std::numeric_limits<int32_t>::min())
            Refuse(
                Lire_Lang(QStringLiteral("Import2156mes"), {{QStringLiteral("|1"), QString::number(total)}}));
        ligne->QtéCnt = static_cast<int32_t>(total);
        fusions[i] = true;
        // What the file does not give (no price, no place) stays as stored.
        if (a.colonne[11] >= 0 || a.colonne[12] >= 0 || ligne->DevOri.estVide()) {
            ligne->PrixUn = garde.PrixUn;
            ligne->PrixUE = garde.PrixUE;
            ligne->DevOri = garde.DevOri;
        }
        if (a.colonne[9] >= 0)
            ligne->Empl = garde.Empl;
    }

    ClaVin_InsereLot(classements);
    Entree_InsereLot(entrees);
    Sortie_InsereLot(sorties);
    Solde_InsereLot(nouvelles);
    Solde_EcritQuantites(ecrites);
    return fusions;
}

namespace {

// Runs a storing step: a refusal of the line (or of the block) told in
// refus; a full disk, a lost race or a lost connection are no refusal.
template <class F> bool Refusable(QString& refus, F f)
{
    try {
        f();
        return true;
    } catch (const Refus& x) {
        refus = x.message;
    } catch (const vb::Error& x) {
        if (x.number == vb::ErrDiskFull)
            throw DisqueComplet{x.description};
        // Another session's hold: no fault of the line either, the user is asked.
        if (EstCaveOccupee(x))
            throw LotTenu{x};
        // No fault of the line: the others since the last commit are lost with it.
        InterromptSiLotPerdu(x);
        refus = TexteErreurUtilisateur(x);
    } catch (const std::exception& x) {
        // The engine's refusal in the program's words.
        refus = TexteErreurUtilisateur(x);
    }
    return false;
}

}  // namespace

bool Prepare(LignePrete& pret, QString& refus)
{
    return Refusable(refus, [&pret] { PrepareLigne(pret); });
}

bool StockeBloc(std::vector<LignePrete>& lignes, std::vector<bool>& fusions, QString& refus)
{
    return Refusable(refus, [&] { fusions = EcritBloc(lignes); });
}

EnregistrementsLigne EnregistrementsLigne::Actuels()
{
    return {gPays,  gTerroir, gApp,  gFournisseur, gCru,
            gCateg, gCont,    gMill, gClassement,  gTitre,
            gArt,   gEntree,  gSortie, gSolde,
            {gAppId, gArtId, gCatId, gClaId, gCntId, gCruId, gFouId, gMilId, gPayId, gTerId, gTitId}};
}

void EnregistrementsLigne::Remet() const
{
    gPays = pays;
    gTerroir = terroir;
    gApp = app;
    gFournisseur = fournisseur;
    gCru = cru;
    gCateg = categ;
    gCont = cont;
    gMill = mill;
    gClassement = classement;
    gTitre = titre;
    gArt = art;
    gEntree = entree;
    gSortie = sortie;
    gSolde = solde;
    std::tie(gAppId, gArtId, gCatId, gClaId, gCntId, gCruId, gFouId, gMilId, gPayId, gTerId, gTitId) =
        std::tuple_cat(ids);
}

// The working records start empty for every line.
void VideEnregistrements()
{
    static const EnregistrementsLigne vides;
    vides.Remet();
}

// The fields of a line into the working records, then the values given
// once for the fields without a column.
void AffecteLigne(const QStringList& champs)
{
    for (QString& ecrit : g_course.enCapitales)
        ecrit.clear();
    for (int i = 0; i < champs.size(); ++i)
        AffecterChamp(champs[i], i);
    for (int n = 1; n <= kNbChampsImport; ++n)
        if (!g_course.fixe[n].isEmpty())
            AffecteValeur(n, g_course.fixe[n]);
}

// After a refused line, or a race lost on a server: the transaction goes
// back to the last commit and the first n lines stored since are stored again
// by blocks; a block refused is stored again in halves, down to the line
// refused, which joins the refused ones.
size_t RejoueLot(std::vector<std::pair<LigneStockee, QString>>& refusees, size_t n)
{
    std::deque<LigneStockee>& lot = g_course.lot;
    // The lines of each block, in the lot's order.
    std::vector<size_t> blocs;
    for (size_t reste = std::min(n, lot.size()); reste > 0; reste -= blocs.back())
        blocs.push_back(std::min(reste, kLignesParBloc));
    // Out of the lot: the line at i, refused.
    const auto refuse = [&](size_t i, size_t b, const QString& refus) {
        refusees.push_back({std::move(lot[i]), refus});
        lot.erase(lot.begin() + static_cast<std::ptrdiff_t>(i));
        if (--blocs[b] == 0)
            blocs.erase(blocs.begin() + static_cast<std::ptrdiff_t>(b));
    };
    // The line in hand again when done, or when a lost race ends the replay.
    struct Remet {
        int ligne = g_course.numLigne;
        ~Remet()
        {
            g_course.numLigne = ligne;
            g_course.rejeu = nullptr;
        }
    } remet;
    for (bool propre = false; !propre;) {
        Trans_Rollback();
        g_memoire = {};
        CommenceLot();
        propre = true;
        for (size_t b = 0, debut = 0; b < blocs.size() && propre; debut += blocs[b++]) {
            std::vector<LignePrete> lignes(blocs[b]);
            for (size_t k = 0; k < lignes.size(); ++k) {
                // The line's fields assigned again, with the values it was given.
                LigneStockee& l = lot[debut + k];
                g_course.raison.clear();
                gLigneRejetee = false;
                VideEnregistrements();
                g_course.rejeu = &l.reponses;
                g_course.suivanteRejouee = 0;
                g_course.numLigne = l.ligne;
                AffecteLigne(l.champs);
                g_course.rejeu = nullptr;
                QString refus = g_course.raison;
                const bool pret = refus.isEmpty() && Prepare(lignes[k], refus);
                g_course.numLigne = remet.ligne;
                if (!pret) {
                    refuse(debut + k, b, refus);
                    propre = false;
                    break;
                }
            }
            if (!propre)
                break;
            std::vector<bool> fusions;
            QString refus;
            if (StockeBloc(lignes, fusions, refus)) {
                for (size_t k = 0; k < lignes.size(); ++k)
                    lot[debut + k].fusionnee = fusions[k];
                continue;
            }
            propre = false;
            if (blocs[b] == 1) {
                refuse(debut, b, refus);
            } else {
                const size_t moitie = blocs[b] / 2;
                blocs.insert(blocs.begin() + static_cast<std::ptrdiff_t>(b) + 1, blocs[b] - moitie);
                blocs[b] = moitie;
            }
            break;
        }
    }
    size_t stockees = 0;
    for (size_t b : blocs)
        stockees += b;
    return stockees;
}

}  // namespace import_run
