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
                       bool* ajout = nullptr)
{
    prepare(r);
    Memo<Rec>& memoire = Memoire<Rec>();
    // Known: copied over the record's own texts (the key made for the look-up,
    // which shares the name, is gone by then).
    if (const auto connu = memoire.constFind(CleNom{(r.*nom).str(), parent}); connu != memoire.cend()) {
        r = **connu;
        return r.*id;
    }
    const vb::TexteFixe garde = r.*nom;
    const CleNom cle{garde.str(), parent};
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
    memoire.insert(cle, std::make_shared<const Rec>(r));
    return r.*id;
}

template <class Rec> void Rien(Rec&) {}

void EnregistrerLigne()
{
    // A line without a price is still written in the run's currency.
    for (vb::TexteFixe* devise : {&gEntree.DevOri, &gSortie.DevOri, &gSolde.DevOri})
        if (devise->estVide())
            *devise = gDevise.DevCod.str();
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
        "Import2042mes", "Import2044mes");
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
        "Import2066mes", "Import2068mes", gPayId);
    gAppId = TrouveOuAjoute<Rec_App>(
        gApp, &Rec_App::AppLib, &Rec_App::App_Id, gEtatApp, App_FindByLibTer, App_AddNew,
        [](Rec_App& a) {
            a.Pay_Id = gPayId;
            a.Ter_Id = gTerId;
            a.AppLab = a.AppLib.str().left(8);
        },
        "Import2070mes", "Import2072mes", gTerId);
    auto champagne = [](const vb::TexteFixe& t) {
        return t.trimmed().toLower() == QLatin1String("champagne");
    };
    const bool effervescent = champagne(gTerroir.TerLib) || champagne(gApp.AppLib);
    // A wine this line adds has neither classification nor stock line yet.
    bool cruNeuf = false;
    gCruId = TrouveOuAjoute<Rec_Cru>(
        gCru, &Rec_Cru::CruLib, &Rec_Cru::Cru_Id, gEtatCru, Cru_TrouveLibApp, Cru_Insere,
        [effervescent](Rec_Cru& c) {
            c.Pay_Id = gPayId;
            c.Ter_Id = gTerId;
            c.App_Id = gAppId;
            if (c.Cru_Id == 0) {
                c.CruLAb = c.CruLib.str().left(8);
                c.Tit_Id = gTitId;
                c.Art_Id = gArtId;
                c.Eff_Chk = effervescent;
            }
        },
        "Import2074mes", "Import2076mes", gAppId, false, &cruNeuf);

    // One classification per wine and vintage: found by the six ids alone, one
    // classified otherwise keeps its own.
    auto& classes = std::get<std::unordered_set<CleVin, HacheVin, MemeVin>>(g_memoire);
    const CleVin cle{gPayId, gTerId, gCatId, gAppId, gCruId, gMilId};
    if (!classes.count(cle)) {
        gClaVin = {cle};
        if (!cruNeuf)
            ClaVin_FindByKey(gClaVin);
        if (cruNeuf || gEtatClaVin.Fin != 0) {
            gClaVin = {cle};
            gClaVin.Cla_Id = gClaId;
            ClaVin_Insere(gClaVin);
            if (gEtatClaVin.Fin != 0)
                Refuse(texte("Import2078mes") + gCru.CruLib.str());
        }
        classes.insert(cle);
    }

    // Today, looked up once a second (the local date reads the time zone).
    Course& c = g_course;
    if (const qint64 s = QDateTime::currentSecsSinceEpoch(); s != c.seconde) {
        c.aujourdhui = vb::Date();
        const QDate jour = vb::oleToDate(c.aujourdhui);
        c.dat1 = jour.toString(QStringLiteral("yyyyMMdd"));
        c.dat2 = jour.toString(QStringLiteral("yyyyMM"));
        c.seconde = s;
    }
    auto mouvement = [&c, &cle](auto& m) {
        m.Cli_Id = gClient.Cli_Id;
        static_cast<CleVin&>(m) = cle;
        m.Cnt_Id = gCntId;
        m.Date = c.aujourdhui;
        m.Dat1 = c.dat1;
        m.Dat2 = c.dat2;
        m.Cnd_Id = 0;
        m.QtéCnd = 0;
    };
    if (gEntree.QtéCnt > 0) {
        mouvement(gEntree);
        gEntree.Fou_Id = gFouId;
        Entree_Insere(gEntree);
        if (gEtatEntree.Fin != 0)
            Refuse(texte("Import2080mes") + gCru.CruLib.str());
    }
    if (gSortie.QtéCnt > 0) {
        mouvement(gSortie);
        Sortie_Insere(gSortie);
        if (gEtatSortie.Fin != 0)
            Refuse(texte("Import2082mes") + gCru.CruLib.str());
    }

    const Rec_Solde garde = gSolde;
    auto cleSolde = [&cle](Rec_Solde& s) {
        s.Cli_Id = gClient.Cli_Id;
        static_cast<CleVin&>(s) = cle;
        s.Cnt_Id = gCntId;
    };
    cleSolde(gSolde);
    if (!cruNeuf)
        Solde_QuantiteDeCle(gSolde);
    if (cruNeuf || gEtatSolde.Fin != 0) {
        gSolde = {};
        cleSolde(gSolde);
        gSolde.QtéCnt = garde.QtéCnt;
        gSolde.PrixUn = garde.PrixUn;
        gSolde.PrixUE = garde.PrixUE;
        gSolde.DevOri = garde.DevOri;
        gSolde.Empl = garde.Empl;
        Solde_Insere(gSolde);
        if (gEtatSolde.Fin != 0)
            Refuse(texte("Import2084mes") + gCru.CruLib.str());
    } else {
        const double total = static_cast<double>(gSolde.QtéCnt) + garde.QtéCnt;
        if (total > std::numeric_limits<int32_t>::max() || total < std::numeric_limits<int32_t>::min())
            Refuse(
                Lire_Lang(QStringLiteral("Import2156mes"), {{QStringLiteral("|1"), QString::number(total)}}));
        gSolde.QtéCnt = static_cast<int32_t>(total);
        g_course.fusion = true;
        // What the file does not give (no price, no place) stays as stored.
        const Appariement& a = g_course.appariement;
        if (a.colonne[11] >= 0 || a.colonne[12] >= 0 || gSolde.DevOri.estVide()) {
            gSolde.PrixUn = garde.PrixUn;
            gSolde.PrixUE = garde.PrixUE;
            gSolde.DevOri = garde.DevOri;
        }
        if (a.colonne[9] >= 0)
            gSolde.Empl = garde.Empl;
        Solde_EcritQuantite(gSolde);
    }
}

// Stores the line of the working records; false and why when it is refused.
// A full disk is no refusal: it stops the run.
bool Stocke(QString& refus)
{
    g_course.fusion = false;
    try {
        EnregistrerLigne();
        return true;
    } catch (const Refus& x) {
        refus = x.message;
    } catch (const vb::Error& x) {
        if (x.number == vb::ErrDiskFull)
            throw DisqueComplet{x.description};
        // No fault of the line: the others since the last commit are lost with it.
        InterromptSiLotPerdu(x);
        refus = TexteErreurUtilisateur(x);
    } catch (const std::exception& x) {
        // The engine's refusal in the program's words.
        refus = TexteErreurUtilisateur(x);
    }
    return false;
}

// The working records start empty for every line.
void VideEnregistrements()
{
    static const Rec_Pays pays;
    static const Rec_Terroir terroir;
    static const Rec_App app;
    static const Rec_Fournisseur fournisseur;
    static const Rec_Cru cru;
    static const Rec_Categ categ;
    static const Rec_Cont cont;
    static const Rec_Mill mill;
    static const Rec_Classement classement;
    static const Rec_Titre titre;
    static const Rec_Art art;
    static const Rec_Entree entree;
    static const Rec_Sortie sortie;
    static const Rec_Solde solde;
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
    gAppId = gArtId = gCatId = gClaId = gCntId = gCruId = gFouId = gMilId = gPayId = gTerId = gTitId = 0;
}

// The fields of a line into the working records, then the values given
// once for the fields without a column.
void AffecteLigne(const QStringList& champs)
{
    for (int i = 0; i < champs.size(); ++i)
        AffecterChamp(champs[i], i);
    for (int n = 1; n <= kNbChampsImport; ++n)
        if (!g_course.fixe[n].isEmpty())
            AffecteValeur(n, g_course.fixe[n]);
}

// After a refused line: the transaction goes back to the last commit and the
// lines stored since are stored again; one refused now joins the refused ones.
void RejoueLot(std::vector<std::pair<LigneStockee, QString>>& refusees)
{
    std::deque<LigneStockee>& lot = g_course.lot;
    for (bool propre = false; !propre;) {
        Trans_Rollback();
        g_memoire = {};
        Trans_Begin();
        propre = true;
        for (size_t i = 0; i < lot.size(); ++i) {
            // The line's fields assigned again, with the values it was given.
            g_course.raison.clear();
            gLigneRejetee = false;
            VideEnregistrements();
            g_course.rejeu = &lot[i].reponses;
            g_course.suivanteRejouee = 0;
            const int enMain = std::exchange(g_course.numLigne, lot[i].ligne);
            AffecteLigne(lot[i].champs);
            g_course.numLigne = enMain;
            g_course.rejeu = nullptr;
            QString refus = g_course.raison;
            if (!refus.isEmpty() || !Stocke(refus)) {
                refusees.push_back({std::move(lot[i]), refus});
                lot.erase(lot.begin() + static_cast<std::ptrdiff_t>(i));
                propre = false;
                break;
            }
            lot[i].fusionnee = g_course.fusion;
        }
    }
}

}  // namespace import_run
