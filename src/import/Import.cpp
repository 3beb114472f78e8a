#include "import/Import.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/EcritureReprise.h"
#include "base/AdresseCave.h"
#include "base/MVadu1.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "db/Sauvegarde.h"
#include "db/Schema.h"
#include "db/access/ClaVin.h"
#include "db/access/Client.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/access/TypFou.h"
#include "import/Course.h"
#include "import/LecteurCsv.h"
#include "import/LignesConnues.h"
#include "import/LibErr.h"
#include "import/Vraisemblance.h"
#include "platform/adodb/Engine.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Error.h"

const char* const kLibellesImport[kNbChampsImport + 1] = {"",
                                                          "Import1992lst",
                                                          "Import0786lst",
                                                          "Import0060lst",
                                                          "Import0772lst",
                                                          "Import0064lst",
                                                          "Import0058lst",
                                                          "Import0068lst",
                                                          "Import0070lst",
                                                          "Import0078lst",
                                                          "Import0788lst",
                                                          "Import0076lst",
                                                          "Import2110lst",
                                                          "Import0488lst",
                                                          "Import0074lst",
                                                          "Import0486lst",
                                                          "Import0062lst",
                                                          "Import0066lst"};

QString gLigneImport;
bool gLigneRejetee = false;
int32_t gNbRejets = 0;
int32_t gTFoIdImport = 0;
QString gValeurCorrigee;
void (*gAvantBlocImport)(int premiereLigne) = nullptr;

namespace import_run {

Course g_course;
Memoire_t g_memoire;

// The turn of the transactions that store lines: they write the keys of the
// lines stored, which each commit looks at again.
const QString kTourLignes = QString::fromLatin1(db::kTableLignesImportees);
// Another session or program kept the turn past the one wait (or, in the
// sentences par and sans, what the lot stores), no lock held meanwhile: told
// who, the user waits once more (Retry) or stops the run before its first
// line not stored (Cancel).
bool TourRedemande(const vb::Error& e, int par = kTexteTourTenuPar, int sans = kTexteTourTenu)
{
    Course& c = g_course;
    if (c.compteurs)
        c.compteurs();
    const auto ligne = [&c](const char* cle) {
        return Lire_Lang(QString::fromLatin1(cle), {{QStringLiteral("|1"), QString::number(c.debutLot)}});
    };
    return ReessaiApresAttente(
        e, ligne("Import2530mes") + u'\n' + texte("Import2532mes") + u'\n' + ligne("Import2414mes"), par, sans);
}

void CommenceLot()
{
    for (;;) {
        try {
            // Another's commit may have come between: the lines stored are read again.
            LotCommence(Trans_BeginATour(kTourLignes));
            return;
        } catch (const vb::Error& e) {
            // The turn (a file's write lock) waited for once, then the user is asked.
            if (!EstCaveOccupee(e))
                throw;
            if (!TourRedemande(e))
                throw CaveOccupee{TexteErreurUtilisateur(e)};
        }
    }
}

void LaisseTour()
{
    try {
        Trans_LaisseTour(kTourLignes);
    } catch (const std::exception&) {
        // A connection that fails here holds nothing once it is gone.
    }
}

void InterromptSiLotPerdu(const std::exception& e)
{
    if (ConflitEcriture(e) || ConnexionPerdue(e))
        throw LotInterrompu{TexteErreurUtilisateur(e), ConflitEcriture(e), ConnexionPerdue(e), ConflitEcriture(e)};
}

// The first n lines stored since the last commit are committed. Lines that
// went through let the next transactions grow again after a lost race.
void LotValide(size_t n)
{
    Course& c = g_course;
    const auto fin = c.lot.begin() + static_cast<std::ptrdiff_t>(n);
    if (n > 0 && c.temoin.isEmpty())
        c.temoin = c.lot.front().cle;
    c.stockees += int(n);
    c.fusionnees += int(std::count_if(c.lot.begin(), fin, [](const LigneStockee& l) { return l.fusionnee; }));
    c.lot.erase(c.lot.begin(), fin);
    c.debutLot = !c.lot.empty() ? c.lot.front().ligne : c.ligneFinie ? c.numLigne + 1 : c.numLigne;
    c.depuisValidation.restart();
    if (n > 0) {
        c.courses = 0;
        c.parValidation = std::min(kLignesParValidation, c.parValidation * 2);
    }
}

void Journal(int ligne, const QString& raison, const QByteArray& brut);

// Lines refused when stored again go to the log, and are told (dire) in the
// file's order.
void JournalRefusees(std::vector<std::pair<LigneStockee, QString>>& refusees, bool dire)
{
    std::sort(refusees.begin(), refusees.end(),
              [](const auto& a, const auto& b) { return a.first.ligne < b.first.ligne; });
    for (const auto& [l, raison] : refusees)
        Journal(l.ligne, raison, l.brut);
    const auto dites = std::move(refusees);
    refusees.clear();
    if (dire)
        for (const auto& [l, raison] : dites)
            Signale(raison + QStringLiteral("\r\n") + texte("Import2024mes") + u' ' + QString::number(l.ligne),
                    l.ligne);
}

// The lines waiting join those stored since the last commit.
void AttenteAuLot()
{
    Course& c = g_course;
    for (LignePrete& l : c.attente)
        c.lot.push_back(std::move(l.ligne));
    c.attente.clear();
}

// After a refusal the lines since the last commit, those waiting with them,
// are stored again (RejoueLot); the refused ones are logged, then told in the
// file's order, the others of their block stored. Refused ones stay refused
// when a lost race or connection takes the others.
void Rejoue(std::vector<std::pair<LigneStockee, QString>>& refusees)
{
    Course& c = g_course;
    AttenteAuLot();
    try {
        RejoueLot(refusees, c.lot.size());
    } catch (...) {
        JournalRefusees(refusees, false);
        throw;
    }
    if (!c.lot.empty())
        c.derniereStockee = std::max(c.derniereStockee, c.lot.back().ligne);
    JournalRefusees(refusees, true);
}

// Another session holds what the lot stores past the one wait: the lines
// since the last commit are given up and the user told who holds it; Retry
// stores them again (asked again while he holds it), Cancel stops the run
// before the first of them.
void RepriseLotTenu(vb::Error e)
{
    std::vector<std::pair<LigneStockee, QString>> refusees;
    for (;;) {
        Trans_Rollback();
        LaisseTour();
        if (!TourRedemande(e, kTexteLignesTenuesPar, kTexteLignesTenues))
            throw CaveOccupee{TexteErreurUtilisateur(e)};
        try {
            Rejoue(refusees);
            return;
        } catch (const LotTenu& x) {
            e = x.erreur;
        }
    }
}

// The lines waiting are stored together; when one of them is refused, they
// are stored again to tell which (Rejoue).
void StockeAttente()
{
    Course& c = g_course;
    if (c.attente.empty())
        return;
    if (gAvantBlocImport)
        gAvantBlocImport(c.attente.front().ligne.ligne);
    std::vector<bool> fusions;
    QString refus;
    if (!StockeBloc(c.attente, fusions, refus)) {
        std::vector<std::pair<LigneStockee, QString>> refusees;
        Rejoue(refusees);
        return;
    }
    for (size_t i = 0; i < c.attente.size(); ++i) {
        c.attente[i].ligne.fusionnee = fusions[i];
        c.lot.push_back(std::move(c.attente[i].ligne));
    }
    c.attente.clear();
    c.derniereStockee = c.lot.back().ligne;
}

// Commits the lines stored so far, those waiting stored first (or the first n
// of them, all that were stored again), with their keys. A full disk stops
// the run; so does any other failure, which takes the lines since the last
// commit with it.
void Engage(size_t n = SIZE_MAX)
{
    StockeAttente();
    Course& c = g_course;
    std::vector<CleLigne> cles, ecrites;
    for (size_t i = 0; i < std::min(n, c.lot.size()); ++i) {
        cles.push_back(c.lot[i].cle);
        if (!c.lot[i].vin.isEmpty()) {
            ecrites.push_back(c.lot[i].vin);
            ecrites.push_back(c.lot[i].valeurs);
        }
    }
    ecrites.insert(ecrites.begin(), cles.cbegin(), cles.cend());
    const bool avant = !c.avantReprise.empty();
    if (avant)
        ecrites.insert(ecrites.end(), c.avantReprise.cbegin(), c.avantReprise.cend());
    try {
        // Lines another run stored meanwhile are not stored twice.
        if (const int ailleurs = LignesStockeesAilleurs(cles); ailleurs > 0)
            throw StockeesAilleurs{ailleurs};
        // With the wines they name and their values, which a line of a list
        // correcting this one names again.
        EcritLignesStockees(ecrites, c.liste);
        Trans_Commit();
    } catch (const vb::Error& e) {
        if (e.number == vb::ErrDiskFull)
            throw DisqueComplet{e.description};
        InterromptSiLotPerdu(e);
        // Another session holds the lines stored: the user is asked, as for the lines.
        if (EstCaveOccupee(e))
            throw LotTenu{e};
        throw LotInterrompu{TexteErreurUtilisateur(e), adodb::FaultOf(e) == adodb::Fault::Busy};
    }
    if (avant) {
        c.avantReprise.clear();
        c.avantRepriseEcrites = true;
    }
    LignesEngagees(cles);
}

void Valide()
{
    Engage();
    LotValide(g_course.lot.size());
}

// Another user's save kept winning: go on trying, or stop the run before
// the first line not stored?
bool CoursesReprises()
{
    Course& c = g_course;
    if (c.compteurs)
        c.compteurs();
    const auto ligne = [&c](const char* cle) {
        return Lire_Lang(QString::fromLatin1(cle), {{QStringLiteral("|1"), QString::number(c.debutLot)}});
    };
    return ui::MsgBox(ligne("Import2408mes") + u'\n' + texte("Import2412mes") + u'\n' + ligne("Import2414mes"),
                      ui::vbRetryCancel | ui::vbExclamation, TitreMessage()) == ui::vbRetry;
}

// On a server, another user's save won a race against the lines stored since
// the last commit: they are stored again after a short random wait, as a save
// is run again, a few lines to a transaction; beaten a few times running, the
// user says whether to try again or stop the run there (ArretCourses). The
// line in hand keeps its values.
void Recupere()
{
    Course& c = g_course;
    const EnregistrementsLigne enregistrements = EnregistrementsLigne::Actuels();
    const QString raison = c.raison;
    const bool rejetee = gLigneRejetee;
    const QStringList* rejeu = c.rejeu;
    const qsizetype suivante = c.suivanteRejouee;
    AttenteAuLot();
    std::vector<std::pair<LigneStockee, QString>> refusees;
    for (;;) {
        Trans_Rollback();
        // Stored again one line to a transaction, the shortest another
        // user's save can beat; each commit that goes through doubles it.
        c.parValidation = kLignesApresCourse;
        ++c.coursesPerdues;
        if (++c.courses > kCoursesSansDemander) {
            LaisseTour();
            if (!CoursesReprises()) {
                JournalRefusees(refusees, false);
                throw ArretCourses{};
            }
            c.courses = 1;
        }
        PatienteApresCourse(c.courses);
        try {
            while (!c.lot.empty()) {
                const size_t n = RejoueLot(refusees, c.parValidation);
                if (n > 0)
                    c.derniereStockee = std::max(c.derniereStockee, c.lot[n - 1].ligne);
                Engage(n);
                LotValide(n);
            }
            break;
        } catch (const LotInterrompu& x) {
            if (!x.course) {
                JournalRefusees(refusees, false);
                throw;
            }
        }
    }
    CommenceLot();
    enregistrements.Remet();
    c.raison = raison;
    gLigneRejetee = rejetee;
    c.rejeu = rejeu;
    c.suivanteRejouee = suivante;
    JournalRefusees(refusees, true);
}

void ValideMalgreCourses()
{
    for (;;) {
        try {
            Valide();
            return;
        } catch (const LotInterrompu& x) {
            if (!x.course)
                throw;
            Recupere();
        }
    }
}

int Message(const QString& t, int style)
{
    return SansVerrou([&] { return ui::MsgBox(t, style, TitreMessage()); });
}

// Tells of a refused line. The user may have the next ones refused without a
// word, or stop the run at this line.
void Signale(const QString& message, int ligne)
{
    if (g_course.silence)
        return;
    const int r =
        Message(message + QStringLiteral("\n\n") + texte("Import2300mes") + u'\n' + texte("Import2302mes") +
                    u'\n' + texte("Import2304mes") + u'\n' + texte("Import2306mes"),
                ui::vbYesNoCancel | ui::vbCritical);
    if (r == ui::vbNo)
        g_course.silence = true;
    else if (r == ui::vbCancel)
        throw Arret{ligne};
}

// The reject log, in the import file's encoding and line ends, so that it can
// be corrected and imported again: its own notes start with the mark the
// reader skips; the file's title line, when it has one, then every refused
// line as read. Beside the import file, else in the work folder; the path
// written, or empty and why.
QString EcritJournal(const QString& fichier, const LecteurCsv& lecteur, const QByteArray& titres,
                     std::vector<Rejet>& rejets, const std::map<int, QStringList>& notes, int reprise,
                     QString& erreur)
{
    // Refused when stored again after later ones: in the file's order.
    std::stable_sort(rejets.begin(), rejets.end(), [](const Rejet& a, const Rejet& b) { return a.ligne < b.ligne; });
    // Nothing to tell: no log.
    if (rejets.empty() && notes.empty() && reprise == 0)
        return {};
    const QByteArray fin = lecteur.finDeLigne();
    auto note = [&](const QString& t) { return lecteur.octets(QLatin1String(LecteurCsv::kNote) + t) + fin; };
    auto ligne = [&](const QByteArray& brut) {
        return brut.endsWith('\n') || brut.endsWith('\r') ? brut : brut + fin;
    };
    QByteArray contenu = lecteur.marqueOrdre() ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    contenu += note(
        Lire_Lang(QStringLiteral("Import2332mes"), {{QStringLiteral("|1"), texte("Import2016tit")},
                                                    {QStringLiteral("|2"), QFileInfo(fichier).fileName()}}));
    if (!titres.isEmpty())
        contenu += ligne(titres);
    // Notes of lines stored and refused lines, in the file's order.
    auto noteLigne = [&](int numero, const QString& raison) {
        contenu +=
            note(Lire_Lang(QStringLiteral("Import2158mes"), {{QStringLiteral("|1"), QString::number(numero)},
                                                             {QStringLiteral("|2"), raison}}));
    };
    // A refused line's own notes (how it was read) come before its refusal.
    auto notesJusqua = [&, n = notes.cbegin()](int jusqua) mutable {
        for (; n != notes.cend() && n->first <= jusqua; ++n)
            for (const QString& t : n->second)
                noteLigne(n->first, t);
    };
    for (const Rejet& r : rejets) {
        notesJusqua(r.ligne);
        noteLigne(r.ligne, r.raison);
        if (!r.brut.isEmpty())
            contenu += ligne(r.brut);
    }
    notesJusqua(std::numeric_limits<int>::max());
    if (reprise > 0)
        contenu += note(
            Lire_Lang(QStringLiteral("Import2392mes"), {{QStringLiteral("|1"), QString::number(reprise)}}));
    QString nom = texte("Import2014fic").trimmed();
    if (nom.isEmpty())
        nom = QStringLiteral("import-rejects.txt");
    QStringList erreurs;
    for (const QString& chemin : {QFileInfo(fichier).absolutePath() + u'/' + nom, TempPath() + nom}) {
        const QString e = EcritFichierEntier(chemin, contenu);
        if (e.isEmpty())
            return chemin;
        erreurs << e;
    }
    erreur = erreurs.join(u'\n');
    return {};
}

// Why a record could not be cut into fields.
QString RaisonDefaut(const EnregistrementCsv& e)
{
    switch (e.defaut) {
    case EnregistrementCsv::TropLong:
        return Lire_Lang(QStringLiteral("Import2318mes"),
                         {{QStringLiteral("|1"), QString::number(LecteurCsv::kMaxOctets)}});
    case EnregistrementCsv::GuillemetAutreLigne:
        return Lire_Lang(QStringLiteral("Import2438mes"), {{QStringLiteral("|1"), QString::number(e.fermeture)}});
    default:
        return texte("Import2162mes");
    }
}

void Journal(int ligne, const QString& raison, const QByteArray& brut)
{
    g_course.notes.erase(ligne);
    g_course.rejets.push_back({ligne, raison, brut});
    ++gNbRejets;
}

// A stop an earlier release left, resumed: the keys of the lines before it
// that release stored, as the stock shows them, at most as many as it
// stored (a line it refused, whatever the reason, left nothing there).
std::vector<CleLigne> ClesAvantReprise(const ParametresImport& p, const std::optional<PageDeCode>& page,
                                       int depuis, int stockees)
{
    QFile f(p.fichier);
    if (stockees <= 0 || !f.open(QIODevice::ReadOnly))
        return {};
    LecteurCsv lecteur(f, p.separateur, page);
    lecteur.colonnes(p.nbColonnes);
    EmpreinteValeurs empreinte(p);
    std::vector<LigneLue> lignes;
    std::vector<ClesLigne> cles;
    EnregistrementCsv e;
    for (bool premier = true; lecteur.suivant(e) && e.ligne < depuis;) {
        const ClesLigne k = empreinte.ajoute(e, lecteur);
        if (std::exchange(premier, false) && p.titres)
            continue;
        lignes.push_back({e.ligne, e.champs, k.vin});
        cles.push_back(k);
    }
    const std::vector<bool> trouvees = StockSansCles(p.appariement, g_course.fixe).trouvees(lignes);
    std::vector<CleLigne> ecrites;
    for (size_t i = 0; i < trouvees.size() && stockees > 0; ++i)
        if (trouvees[i]) {
            --stockees;
            ecrites.insert(ecrites.end(), {cles[i].ligne, cles[i].vin, cles[i].valeurs});
        }
    return ecrites;
}

// The owner-bound families follow the owner of the import, then the current one again.
void FermeFamillesProprietaire()
{
    Solde_Close();
    Entree_Close();
    Sortie_Close();
}

}  // namespace import_run

using namespace import_run;

ResultatImport ImporterFichier(const ParametresImport& p, const DialoguesImport& d)
{
    ResultatImport r;
    QFile source(p.fichier);
    if (!source.open(QIODevice::ReadOnly)) {
        r.erreur =
            texte("Import2002mes") + u' ' + source.errorString() + QStringLiteral(" (") + p.fichier + u')';
        return r;
    }
    // The connection a stopped run lost is opened again first.
    try {
        RetablitConnexion();
    } catch (const std::exception& e) {
        r.erreur = TexteErreurUtilisateur(e);
        return r;
    }
    // A list whose code page was not chosen is read in the one its lines
    // show beyond doubt; another code page is told before anything is stored.
    std::optional<PageDeCode> page = p.page;
    if (const QString raison = PageSansChoix(p.fichier, p.separateur, p.nbColonnes, page); !raison.isEmpty()) {
        r.erreur = texte("Import2002mes") + u' ' + raison + QStringLiteral(" (") + p.fichier + u')';
        return r;
    }
    if (const QString codage = CodageFautif(p.fichier, p.separateur, p.nbColonnes, page);
        !codage.isEmpty()) {
        r.erreur = texte("Import2002mes") + u' ' + codage + QStringLiteral(" (") + p.fichier + u')';
        return r;
    }
    LecteurCsv lecteur(source, p.separateur, page);
    lecteur.colonnes(p.nbColonnes);
    // What the file's lines hold as they are read now: each line's key, and the list's.
    EmpreinteValeurs empreinte(p);
    std::vector<std::pair<int, CleLigne>> lues;  // the lines read, titles aside
    ClesComptees passer = p.passer, anciennes = p.anciennes, corrigees = p.corrigees;
    ClesLigne cleLigne;
    // A run resumed after a stop goes on counting the lines stored.
    int stockeesAvant = 0;
    if (p.reprise > 1 && RepriseImport(p.fichier, &stockeesAvant) != p.reprise)
        stockeesAvant = 0;
    // Of them, those an earlier release stored, known by no key.
    const int sansCles = stockeesAvant > 0 ? std::min(stockeesAvant, StockeesSansCles(p.fichier)) : 0;

    g_course = Course{};
    if (p.reprise > 1)
        g_course.temoin = TemoinReprise(p.fichier);
    g_course.liste = p.liste.value_or(ListeNouvelle());
    g_memoire = {};
    g_course.appariement = p.appariement;
    g_course.attendues = p.connues.value_or(ClesComptees());
    g_course.attenduesAuPremierCommit = !p.connues;
    g_course.dialogues = &d;
    g_course.marque = MarqueUtilisateur();
    gLigneRejetee = false;
    gNbRejets = 0;
    gLigneImport.clear();

    // Fields without a column that would be asked on every line are asked
    // once; so is the stock of every line, which a file may not give.
    for (int n = 1; n <= kNbChampsImport; ++n) {
        if (!(Obligatoire(n) || n == kChampStock) || p.appariement.colonne[n] >= 0)
            continue;
        QString v;
        for (;;) {
            v = Demande(n);
            if (v.isEmpty()) {
                // Abandoned by the user: nothing to tell.
                gLigneRejetee = false;
                g_course.raison.clear();
                return r;
            }
            int32_t q = 0;
            if (n != kChampStock || Quantite(n, vb::Trim(v), q))
                break;
            // Not a number of bottles: said, and asked again.
            ui::MsgBox(g_course.raison, ui::vbExclamation, TitreMessage());
            g_course.raison.clear();
        }
        g_course.fixe[n] = v;
    }

    const Rec_Client clientAvant = gClient;
    const int32_t cliAvant = gCliId;
    const Rec_Devise deviseCliAvant = gDeviseCli;
    struct Restaure {
        const Rec_Client& c;
        int32_t id;
        const Rec_Devise& dev;
        ~Restaure()
        {
            try {
                if (gCnx && gCnx->InTransaction())
                    Trans_Rollback();
                LaisseTour();
                FermeFamillesProprietaire();
            } catch (...) {
            }
            gClient = c;
            gCliId = id;
            gDeviseCli = dev;
            g_course.compteurs = nullptr;
            g_course.lecteur = nullptr;
            g_course.brut = nullptr;
            gLigneImport.clear();
        }
    } restaure{clientAvant, cliAvant, deviseCliAvant};

    gClient.Cli_Id = p.cliId;
    Client_FindById(gClient);
    gCliId = gClient.Cli_Id;
    gDeviseCli.Dev_Id = gClient.Monnaie;
    Devise_FindById(gDeviseCli);
    gDevise.Dev_Id = p.devId;
    Devise_FindById(gDevise);
    if (gDevise.Taux == 0 || gDeviseCli.Taux == 0) {
        r.erreur = texte("Import2152mes");
        return r;
    }
    // The currencies a price may name beside the run's: the first row of each code.
    for (const Rec_Devise& dev : Devise_Toutes())
        if (std::none_of(g_course.devises.cbegin(), g_course.devises.cend(),
                         [&dev](const Rec_Devise& x) { return x.DevCod.str() == dev.DevCod.str(); }))
            g_course.devises.push_back(dev);
    FermeFamillesProprietaire();

    gTypFou = {};
    gTypFou.TFoLib = texte("Import0776lab");
    TypFou_FindByLib(gTypFou);
    for (bool encore = gEtatTypFou.Fin != 0; encore;) {
        gTypFou = {};
        gTypFou.TFoLib = texte("Import0776lab");
        try {
            // Held by another: asked below, as the lines are.
            const QuestionDAttente parLImport(kQuestionDeLAppelant);
            TypFou_AddNew(gTypFou);
            encore = false;
        } catch (const vb::Error& e) {
            // Held by another past the one wait: asked as the lines are; Cancel imports nothing.
            if (EstCaveOccupee(e)) {
                g_course.debutLot = std::max(1, p.reprise);
                if (TourRedemande(e, kTexteLignesTenuesPar, kTexteLignesTenues))
                    continue;
                return r;
            }
            // Another run made it since it was looked for: that one serves.
            if (adodb::FaultOf(e) == adodb::Fault::Constraint) {
                TypFou_Close();
                gTypFou = {};
                gTypFou.TFoLib = texte("Import0776lab");
                TypFou_FindByLib(gTypFou);
                if (gEtatTypFou.Fin == 0)
                    break;
            }
            // Nothing imported: said in the program's words.
            r.erreur = TexteErreurUtilisateur(e);
            return r;
        } catch (const std::exception& e) {
            r.erreur = TexteErreurUtilisateur(e);
            return r;
        }
    }
    if (gEtatTypFou.Fin != 0 || gTypFou.TFo_Id == 0) {
        r.erreur = texte("Import2012mes") + u' ' + texte("Import0776lab");
        r.fermer = true;
        return r;
    }
    gTFoIdImport = gTypFou.TFo_Id;
    r.lance = true;
    g_course.avantReprise = ClesAvantReprise(p, page, std::max(1, p.reprise), sansCles);
    g_course.lignesAvantReprise = int(g_course.avantReprise.size() / 3);

    QElapsedTimer horloge;
    horloge.start();
    auto progression = [&](bool toujours) {
        if (d.progression && (toujours || horloge.elapsed() >= 50)) {
            d.progression(lecteur.lignesLues(), r.traites);
            horloge.restart();
        }
    };

    Course& c = g_course;
    c.compteurs = [&progression] { progression(true); };
    c.lecteur = &lecteur;
    // What points into this call goes with it, however it ends.
    struct Oublie {
        ~Oublie()
        {
            g_course.compteurs = nullptr;
            g_course.lecteur = nullptr;
            g_course.dialogues = nullptr;
            g_course.brut = nullptr;
        }
    } oublie;
    const int depuis = std::max(1, p.reprise);
    c.debutLot = depuis;
    QByteArray titres;
    JetonSauvegarde jeton(JetonSauvegarde::AParti{});
    // Where the run resumes when the answer to its last commit went with the
    // connection and that commit went through after all.
    int repriseSiFait = 0, stockeesSiFait = 0;
    bool toutLu = false;  // the last commit is the run's
    // The lines since the last commit are given up; the run resumes at the
    // first of them.
    auto interrompu = [&](const LotInterrompu& x) {
        Trans_Rollback();
        if (x.perte) {
            repriseSiFait = c.ligneFinie ? c.numLigne + 1 : c.numLigne;
            stockeesSiFait = stockeesAvant + c.stockees + int(c.lot.size());
            try {
                // The run tells its own stop: the user is not asked besides.
                ReconnecteCave(false);
                if (jeton.Incertain() && jeton.Enregistre()) {
                    LotValide(c.lot.size());
                    if (toutLu)
                        return;  // nothing left to resume
                }
            } catch (const std::exception&) {
                g_connexionARetablir = true;
            }
        }
        (x.conflit ? r.occupee : r.interruption) = x.message;
        r.autresUtilisateurs = x.course;
        r.reprise = c.debutLot;
    };
    c.depuisValidation.start();
    EnregistrementCsv e;
    bool premier = true;
    // The record in hand refused: logged with its bytes (none: too long to
    // copy), and told with its line number and what follows, unless the user
    // abandoned it.
    auto refuse = [&](const QString& raison, const QByteArray& brut, const QString& suite = {}) {
        Journal(e.ligne, raison, brut);
        c.ligneFinie = true;
        if (!gLigneRejetee)
            Signale(raison + QStringLiteral("\r\n") + texte("Import2024mes") + u' ' + QString::number(e.ligne) + suite,
                    e.ligne);
    };
    // The record in hand: assigned and stored, or refused. A line started over
    // after a lost race takes the answers given for it (donnees) again.
    auto traite = [&](const QStringList* donnees) {
        c.numLigne = e.ligne;
        c.brut = &e.brut;
        c.ligneFinie = false;
        gLigneRejetee = false;
        c.raison.clear();
        VideEnregistrements();
        if (e.autreCodage)
            c.autreCodage.insert(e.ligne);

        if (e.defaut != EnregistrementCsv::Aucun) {
            refuse(RaisonDefaut(e), e.defaut == EnregistrementCsv::TropLong ? QByteArray() : e.brut,
                   QStringLiteral("\r\n") + texte("Import2026mes") + u' ' + Abrege(lecteur.texte(e.brut)));
            return;
        }
        if (e.nbChamps != p.nbColonnes) {
            Journal(e.ligne, texte("Import2018mes"), e.brut);
            c.ligneFinie = true;
            const QString m = texte("Import2018mes") + u'\n' + texte("Import2020mes") + u' ' +
                              QString::number(p.nbColonnes) + u'\n' + texte("Import2022mes") + u' ' +
                              QString::number(e.nbChamps) + u'\n' + texte("Import2024mes") + u' ' +
                              QString::number(e.ligne) + u'\n' + texte("Import2026mes") + u' ' +
                              Abrege(lecteur.texte(e.brut)) + u'\n' + texte("Import2028mes");
            Signale(m, e.ligne);
            return;
        }
        // Read as Windows-1252, in another code page: never stored garbled.
        if (!e.illisible.isEmpty()) {
            refuse(Lire_Lang(QStringLiteral("Import2436mes"), {{QStringLiteral("|1"), e.illisible}}), e.brut);
            return;
        }
        if (e.lignesJointes > 0)
            Note(Lire_Lang(QStringLiteral("Import2440mes"),
                           {{QStringLiteral("|2"), QString::number(e.ligne + e.lignesJointes)}}));
        c.reponses.clear();
        c.rejeu = donnees;
        c.suivanteRejouee = 0;
        AffecteLigne(e.champs);
        c.rejeu = nullptr;
        if (donnees)
            c.reponses = *donnees;
        if (gLigneRejetee || !c.raison.isEmpty()) {
            refuse(c.raison, e.brut);
            return;
        }

        LignePrete pret;
        QString refus;
        if (Prepare(pret, refus)) {
            pret.ligne = {e.ligne, e.brut,         e.champs,     std::move(c.reponses),
                          false,   cleLigne.ligne, cleLigne.vin, cleLigne.valeurs};
            c.attente.push_back(std::move(pret));
            c.ligneFinie = true;
            ++r.traites;
            if (c.attente.size() >= kLignesParBloc)
                StockeAttente();
        } else {
            std::vector<std::pair<LigneStockee, QString>> refusees;
            refusees.push_back(
                {{e.ligne, e.brut, {}, {}, false, cleLigne.ligne, cleLigne.vin, cleLigne.valeurs}, refus});
            c.ligneFinie = true;
            ++r.traites;
            Rejoue(refusees);
        }
        // Once a race was lost on a server, a commit as soon as its lines are there.
        const bool course = c.parValidation < kLignesParValidation;
        if (c.lot.size() + c.attente.size() >= c.parValidation &&
            (course || c.depuisValidation.elapsed() >= kMsEntreValidations)) {
            Valide();
            CommenceLot();
        }
    };
    try {
        CommenceLot();
        while (lecteur.suivant(e)) {
            r.lignes = lecteur.lignesLues();
            cleLigne = empreinte.ajoute(e, lecteur);
            progression(false);
            if (premier && p.titres) {
                premier = false;
                titres = e.brut;
                continue;
            }
            premier = false;
            lues.emplace_back(e.ligne, cleLigne.ligne);
            if (e.ligne < depuis)
                continue;
            // A line an earlier run stored, skipped as the user chose: each
            // stored line once; a line an earlier release stored, known from
            // now on; then a corrected line, the stock keeping the line it
            // corrects.
            if (const auto k = passer.find(cleLigne.ligne); k != passer.end() && k.value() > 0) {
                --k.value();
                ++r.passees;
                continue;
            }
            if (const auto k = anciennes.find(cleLigne.ligne); k != anciennes.end() && k.value() > 0) {
                --k.value();
                ++r.passees;
                c.avantReprise.insert(c.avantReprise.end(), {cleLigne.ligne, cleLigne.vin, cleLigne.valeurs});
                continue;
            }
            if (const auto k = corrigees.find(cleLigne.ligne); k != corrigees.end() && k.value() > 0) {
                --k.value();
                ++r.gardees;
                continue;
            }
            // Stopped by the user: what is stored is committed, the run
            // resumes at this line.
            if (d.arret && d.arret()) {
                ValideMalgreCourses();
                throw Arret{e.ligne};
            }
            r.jointes += e.lignesJointes;
            QStringList donnees;
            const QStringList* reponses = nullptr;
            for (bool encore = true; encore;) {
                try {
                    traite(reponses);
                    encore = false;
                } catch (const LotInterrompu& x) {
                    // Another user's save won a race: the lines since the last
                    // commit are stored again, then this one when it was not done.
                    if (!x.course)
                        throw;
                    donnees = c.reponses;
                    reponses = &donnees;
                    Recupere();
                    encore = !c.ligneFinie;
                }
                catch (const LotTenu& x) {
                    // The same once the user chose to wait for the holder.
                    donnees = c.reponses;
                    reponses = &donnees;
                    RepriseLotTenu(x.erreur);
                    encore = !c.ligneFinie;
                }
            }
        }
        c.numLigne = lecteur.lignesLues();
        c.ligneFinie = true;
        toutLu = true;
        for (;;) {
            try {
                ValideMalgreCourses();
                break;
            } catch (const LotTenu& x) {
                RepriseLotTenu(x.erreur);
            }
        }
    } catch (const DisqueComplet& x) {
        // What was not committed is given up; the run resumes there.
        Trans_Rollback();
        r.disquePlein = x.message;
        r.reprise = c.debutLot;
    } catch (const LotTenu& x) {
        // Held while the run stopped or lines were stored again: what is committed stays.
        Trans_Rollback();
        r.occupee = TexteErreurUtilisateur(x.erreur);
        r.reprise = c.debutLot;
    } catch (const CaveOccupee& x) {
        // Everything stored is committed (the question came after a commit).
        r.occupee = x.message;
        r.reprise = c.debutLot;
    } catch (const Arret& a) {
        // Everything stored is committed (the question or the stop came after a commit).
        Trans_Rollback();
        r.reprise = std::max(a.ligne, c.derniereStockee + 1);
    } catch (const StockeesAilleurs& x) {
        // Another run stored lines of the lot meanwhile: what is committed stays.
        Trans_Rollback();
        r.ailleurs = x.lignes;
        r.reprise = c.debutLot;
    } catch (const ArretCourses&) {
        // Other users' saves kept winning: what is committed stays.
        Trans_Rollback();
        r.autresUtilisateurs = true;
        r.reprise = c.debutLot;
    } catch (const LotInterrompu& x) {
        interrompu(x);
    } catch (const vb::Error& erreur) {
        // A transaction begun again after a refused line.
        if (!ConflitEcriture(erreur) && !ConnexionPerdue(erreur))
            throw;
        interrompu({TexteErreurUtilisateur(erreur), ConflitEcriture(erreur), ConnexionPerdue(erreur),
                    ConflitEcriture(erreur)});
    }
    c.brut = nullptr;
    r.lignes = lecteur.lignesLues();
    progression(true);
    if (r.reprise > 0) {
        // The lines from the resumption on are imported again then.
        std::erase_if(c.rejets, [&r](const Rejet& x) { return x.ligne >= r.reprise; });
        c.notes.erase(c.notes.lower_bound(r.reprise), c.notes.end());
        c.converties.erase(c.converties.lower_bound(r.reprise), c.converties.end());
        c.autreCodage.erase(c.autreCodage.lower_bound(r.reprise), c.autreCodage.end());
        gNbRejets = int32_t(c.rejets.size());
    }
    // A price converted on a line refused in the end was not stored.
    for (const Rejet& x : c.rejets)
        c.converties.erase(x.ligne);
    // Each line read in the other encoding is named first among its notes.
    const QString codage = Lire_Lang(QString::fromLatin1(lecteur.utf8() ? "Import2416mes" : "Import2418mes"),
                                     {{QStringLiteral("|1"), texte(ClePage(lecteur.page()))}});
    for (const int ligne : c.autreCodage)
        c.notes[ligne].prepend(codage);
    r.stockees = stockeesAvant + c.stockees;
    r.rejets = gNbRejets;
    r.fusionnees = c.fusionnees;
    r.converties = int(c.converties.size());
    r.courses = c.coursesPerdues;
    r.autreCodage = int(c.autreCodage.size());
    r.vides = lecteur.vides();
    r.coupes = NomsCoupes(r.reprise);
    r.journal = EcritJournal(p.fichier, lecteur, titres, c.rejets, c.notes, r.reprise, r.erreurJournal);
    // A line of the lines in hand when no commit of the run is known yet.
    const CleLigne temoin = !c.temoin.isEmpty() ? c.temoin : !c.lot.empty() ? c.lot.front().cle : CleLigne();
    NoteReprise(p.fichier, r.reprise, r.stockees, jeton, repriseSiFait, stockeesSiFait,
                SuiteDesLignes(lues, r.reprise), SuiteDesLignes(lues, repriseSiFait), p.nouvellesSeules,
                temoin, c.avantRepriseEcrites ? sansCles - c.lignesAvantReprise : sansCles);
    if (r.reprise == 0 && r.stockees > 0)
        NoteImportFait(empreinte.cle(), r.stockees);
    return r;
}
