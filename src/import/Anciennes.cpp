// The lines of a list that a release before this one stored, which kept no
// key of them: found by what the cellar holds (StockSansCles).
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <memory>

#include "db/access/App.h"
#include "db/access/Categ.h"
#include "db/access/Cont.h"
#include "db/access/Cru.h"
#include "db/access/Entree.h"
#include "db/access/Mill.h"
#include "db/access/Pays.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/Terroir.h"
#include "import/Course.h"
#include "import/LignesConnues.h"

namespace import_run {

namespace {

// The fields that name a line's wine, vintage and container, and its bottles.
constexpr int kChampsDuStock[] = {1, 2, 3, 5, 6, 7, 8, 13, 14, 15};

// A reference row found by its name (under its parent) as the run finds it,
// never added: its id, 0 when the cellar has none. One found is remembered
// as the run remembers it.
template <class Rec>
int32_t TrouveSeul(Rec r, vb::TexteFixe Rec::*nom, int32_t Rec::*id, const Rec_EtatTable& etat,
                   void (*trouve)(Rec&), int32_t parent = 0, int champ = 0)
{
    Memo<Rec>& memoire = Memoire<Rec>();
    const QString cherche = NomCherche(champ, (r.*nom).str());
    if (const auto connu = Connu(memoire, cherche, parent))
        return (*connu).*id;
    r.*nom = cherche;
    trouve(r);
    if (etat.Fin != 0 || r.*id == 0)
        return 0;
    Retient(memoire, cherche, parent, std::make_shared<const Rec>(r));
    return r.*id;
}

// A line as far as its wine's name: its ids, and how it looks the wine up.
struct LigneDuStock {
    size_t place = 0;
    Rec_Solde cle;  // its wine (but the wine's own id), vintage and container
    QString cru;    // the wine's name as looked up
    int32_t entree = 0, sortie = 0;
    double prix = 0;  // as written, in whatever currency
};

// The families the look-ups open, and how each is closed: those it opened
// are closed again, so that the run's own finds read the cellar as it is
// then, not the row counts of now.
struct Famille {
    const Rec_EtatTable* etat;
    void (*ferme)();
};
const Famille kFamillesDuStock[] = {{&gEtatPays, Pays_Close}, {&gEtatTerroir, Terroir_Close},
                                    {&gEtatApp, App_Close},   {&gEtatCateg, Categ_Close},
                                    {&gEtatCont, Cont_Close}, {&gEtatMill, Mill_Close},
                                    {&gEtatCru, Cru_Close}};

// No question asked: a field left empty is abandoned, the line not found.
const DialoguesImport& SansQuestion()
{
    static const DialoguesImport d = [] {
        DialoguesImport x;
        x.question = [](const QString&) { return ReponseImport{}; };
        return x;
    }();
    return d;
}

}  // namespace

struct StockSansCles::Etat {
    Course course;  // the run's, kept aside
    EnregistrementsLigne enregistrements;
    // The movements (or stock lines) of each key not yet taken by a line
    // found, beyond those of the lines this release stored naming its wine.
    QHash<QString, qint64> restants;
    int prix = -1;  // the column of the price
    std::vector<void (*)()> aFermer;
};

StockSansCles::StockSansCles(const Appariement& a, const QString (&fixe)[kNbChampsImport + 1])
    : m_etat(new Etat)
{
    m_etat->enregistrements = EnregistrementsLigne::Actuels();
    for (const Famille& f : kFamillesDuStock)
        if (f.etat->Ouvert == 0)
            m_etat->aFermer.push_back(f.ferme);
    // Its own state made before it takes the run's place (the values given
    // once may be the run's own).
    Course& c = m_etat->course;
    for (const int n : kChampsDuStock)
        c.appariement.colonne[n] = a.colonne[n];
    for (int n = 0; n <= kNbChampsImport; ++n)
        c.fixe[n] = fixe[n];
    c.marque = MarqueUtilisateur();
    c.dialogues = &SansQuestion();
    c.silence = true;
    m_etat->prix = a.colonne[11];
    std::swap(m_etat->course, g_course);
}

StockSansCles::~StockSansCles()
{
    std::swap(m_etat->course, g_course);
    m_etat->enregistrements.Remet();
    for (void (*ferme)() : m_etat->aFermer)
        try {
            ferme();
        } catch (const std::exception&) {
            // A family that cannot close holds nothing the next open needs.
        }
    delete m_etat;
}

std::vector<bool> StockSansCles::trouvees(const std::vector<LigneLue>& lignes)
{
    std::vector<bool> trouvees(lignes.size(), false);
    Course& c = g_course;
    // Each line's fields assigned as the run assigns them, its references
    // looked up (a line naming one the cellar has not is not found).
    std::vector<LigneDuStock> prets;
    for (size_t i = 0; i < lignes.size(); ++i) {
        const LigneLue& l = lignes[i];
        if (l.vin.isEmpty())
            continue;
        VideEnregistrements();
        c.raison.clear();
        gLigneRejetee = false;
        c.numLigne = l.ligne;
        c.notes.clear();
        AffecteLigne(l.champs);
        if (gLigneRejetee || !c.raison.isEmpty())
            continue;
        LigneDuStock p;
        p.place = i;
        p.cle.Pay_Id =
            TrouveSeul<Rec_Pays>(gPays, &Rec_Pays::PayLib, &Rec_Pays::Pay_Id, gEtatPays, Pays_FindByLib);
        Rec_Terroir t = gTerroir;
        t.Pay_Id = p.cle.Pay_Id;
        p.cle.Ter_Id = p.cle.Pay_Id ? TrouveSeul<Rec_Terroir>(t, &Rec_Terroir::TerLib, &Rec_Terroir::Ter_Id,
                                                              gEtatTerroir, Terroir_FindByLibPay, t.Pay_Id, 2)
                                    : 0;
        Rec_App a = gApp;
        a.Pay_Id = p.cle.Pay_Id;
        a.Ter_Id = p.cle.Ter_Id;
        p.cle.App_Id = p.cle.Ter_Id ? TrouveSeul<Rec_App>(a, &Rec_App::AppLib, &Rec_App::App_Id, gEtatApp,
                                                          App_FindByLibTer, a.Ter_Id, 3)
                                    : 0;
        p.cle.Cat_Id = TrouveSeul<Rec_Categ>(gCateg, &Rec_Categ::CatLib, &Rec_Categ::Cat_Id, gEtatCateg,
                                             Categ_FindByLib);
        p.cle.Cnt_Id =
            TrouveSeul<Rec_Cont>(gCont, &Rec_Cont::CntLib, &Rec_Cont::Cnt_Id, gEtatCont, Cont_FindByLib);
        p.cle.Mil_Id =
            TrouveSeul<Rec_Mill>(gMill, &Rec_Mill::MilLib, &Rec_Mill::Mil_Id, gEtatMill, Mill_FindByLib);
        if (!p.cle.App_Id || !p.cle.Cat_Id || !p.cle.Cnt_Id || !p.cle.Mil_Id)
            continue;
        p.cru = NomCherche(5, gCru.CruLib.str());
        p.entree = gEntree.QtéCnt;
        p.sortie = gSortie.QtéCnt;
        if (const int colonne = m_etat->prix; colonne >= 0 && colonne < l.champs.size()) {
            const NombreLu lu = NombreDuFichier(SansBlancs(l.champs[colonne]), kFormePrixImport, c.marque);
            if (!lu.ok())
                continue;
            p.prix = ArrondiDeuxDecimales(lu.valeur);
        }
        prets.push_back(std::move(p));
    }
    // The wines, those not known yet looked up together.
    Memo<Rec_Cru>& vins = Memoire<Rec_Cru>();
    std::vector<Rec_Cru> cherches;
    std::vector<size_t> aChercher;
    for (size_t k = 0; k < prets.size(); ++k) {
        if (const auto connu = Connu(vins, prets[k].cru, prets[k].cle.App_Id)) {
            prets[k].cle.Cru_Id = connu->Cru_Id;
            continue;
        }
        Rec_Cru r;
        r.CruLib = prets[k].cru;
        r.App_Id = prets[k].cle.App_Id;
        cherches.push_back(r);
        aChercher.push_back(k);
    }
    const std::vector<bool> lus = Cru_TrouveLibApps(cherches);
    for (size_t j = 0; j < aChercher.size() && j < lus.size(); ++j) {
        if (!lus[j] || cherches[j].Cru_Id == 0)
            continue;
        LigneDuStock& p = prets[aChercher[j]];
        p.cle.Cru_Id = cherches[j].Cru_Id;
        Retient(vins, p.cru, p.cle.App_Id, std::make_shared<const Rec_Cru>(cherches[j]));
    }
    // What each line made: its stock line, with its purchase, else its exit
    // (a line of neither, the stock line alone).
    std::erase_if(prets, [](const LigneDuStock& p) { return p.cle.Cru_Id == 0; });
    const auto genre = [](const LigneDuStock& p) { return p.entree > 0 ? 0 : p.sortie > 0 ? 1 : 2; };
    const auto cleSolde = [](const LigneDuStock& p) {
        const Rec_Solde& s = p.cle;
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
            .arg(s.Pay_Id)
            .arg(s.Ter_Id)
            .arg(s.Cat_Id)
            .arg(s.App_Id)
            .arg(s.Cru_Id)
            .arg(s.Mil_Id)
            .arg(s.Cnt_Id);
    };
    const auto cleDe = [&](const LigneDuStock& p) {
        return QStringLiteral("%1 %2 %3 ")
                   .arg(genre(p))
                   .arg(genre(p) == 0   ? p.entree
                        : genre(p) == 1 ? p.sortie
                                        : 0)
                   .arg(p.prix, 0, 'f', 2) +
               cleSolde(p);
    };
    std::vector<Rec_Entree> entrees;
    std::vector<Rec_Sortie> sorties;
    std::vector<Rec_Solde> soldes, auPrix;
    std::vector<QString> clesEntrees, clesSorties, clesSoldes, clesAuPrix, nouvelles;
    QSet<QString> soldesVus;
    QList<CleLigne> vinsALire;
    QHash<QString, CleLigne> vinDe;
    for (const LigneDuStock& p : prets) {
        const QString k = cleDe(p);
        if (m_etat->restants.contains(k) || vinDe.contains(k))
            continue;
        vinDe.insert(k, lignes[p.place].vin);
        vinsALire << lignes[p.place].vin;
        nouvelles.push_back(k);
        if (const QString ks = cleSolde(p); !soldesVus.contains(ks)) {
            soldesVus.insert(ks);
            clesSoldes.push_back(ks);
            soldes.push_back(p.cle);
        }
        if (genre(p) == 0) {
            Rec_Entree e;
            static_cast<CleVin&>(e) = p.cle;
            e.Cnt_Id = p.cle.Cnt_Id;
            e.QtéCnt = p.entree;
            e.PrixUn = p.prix;
            entrees.push_back(e);
            clesEntrees.push_back(k);
        } else if (genre(p) == 1) {
            Rec_Sortie x;
            static_cast<CleVin&>(x) = p.cle;
            x.Cnt_Id = p.cle.Cnt_Id;
            x.QtéCnt = p.sortie;
            x.PrixUn = p.prix;
            sorties.push_back(x);
            clesSorties.push_back(k);
        } else {
            auPrix.push_back(p.cle);
            auPrix.back().PrixUn = p.prix;
            clesAuPrix.push_back(k);
        }
    }
    QHash<QString, qint64> nombres;
    const auto compte = [&nombres](const std::vector<QString>& cles, const std::vector<qint64>& n) {
        for (size_t j = 0; j < cles.size() && j < n.size(); ++j)
            nombres.insert(cles[j], n[j]);
    };
    compte(clesSoldes, Solde_Nombres(soldes, false));
    compte(clesEntrees, Entree_Nombres(entrees));
    compte(clesSorties, Sortie_Nombres(sorties));
    compte(clesAuPrix, Solde_Nombres(auPrix, true));
    // Those a line of this release stored are not its.
    const ClesComptees stockees = LignesStockees(vinsALire);
    for (const QString& k : nouvelles) {
        const qint64 faits = nombres.value(k.section(u' ', 3)) > 0 ? nombres.value(k) : 0;
        m_etat->restants.insert(k, std::max<qint64>(0, faits - stockees.value(vinDe.value(k))));
    }
    for (const LigneDuStock& p : prets)
        if (qint64& reste = m_etat->restants[cleDe(p)]; reste > 0) {
            --reste;
            trouvees[p.place] = true;
        }
    return trouvees;
}

}  // namespace import_run
