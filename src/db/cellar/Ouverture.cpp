// Opening a cellar. Its steps, in the order Ouvrir_Base runs them:
// Inspection.cpp, Controle.cpp, MiseAJourOuverture.cpp, Familles.cpp,
// ControleDiffere.cpp.
#include "db/cellar/Ouverture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <cerrno>
#include <optional>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "base/Selection.h"
#include "db/Sauvegarde.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "db/cellar/Copie.h"
#include "db/cellar/EtapesOuverture.h"
#include "platform/adodb/SideFiles.h"
#include "platform/ui/Fin.h"
#include "platform/ui/Modal.h"

QString gTitreCli;

QString TitreProprietaire(const Rec_Client& c)
{
    const QString section = strFormTrt;
    const QString titre = vb::Trim(Lire_Lang(QStringLiteral("MVadu10378lab"))) + DeuxPoints() + u' ' +
                          c.Nom.trimmed() + u' ' + c.Prénom.trimmed() + u' ' + c.Adr1.trimmed();
    strFormTrt = section;
    return titre;
}

namespace {

QString DossierProgrammeSansBarre()
{
    QString d = gRepAppli;
    if (d.endsWith(u'/') && d.size() > 1)
        d.chop(1);
    return d;
}

}  // namespace

namespace ouverture {

Sablier::Sablier()
{
    gSourisAvant = static_cast<int16_t>(ui::MousePointer());
    ui::SetMousePointer(11);
}

Sablier::~Sablier()
{
    ui::SetMousePointer(gSourisAvant);
}

QString Ident(const QString& nom)
{
    return u'"' + QString(nom).replace(u'"', QLatin1String("\"\"")) + u'"';
}

QString TexteCave(const char* cle, const QString& un, const QString& deux)
{
    return Lire_Lang(QStringLiteral("MVadu1") + QLatin1String(cle),
                     {{QStringLiteral("|1"), un}, {QStringLiteral("|2"), deux}});
}

// The answer to a question of the opening, the hourglass set aside meanwhile.
int Question(const QString& texte)
{
    const int pointeur = ui::MousePointer();
    ui::SetMousePointer(0);
    const int reponse = AffMessage(texte, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
    ui::SetMousePointer(pointeur);
    return reponse;
}

// What an upgrade of the cellar opened leaves to tell once it is open.
QStringList& AvisApresOuverture()
{
    static QStringList l;
    return l;
}

bool& OuvertureEnCours()
{
    static bool enCours = false;
    return enCours;
}

// The main connection on the front database, links pointing at the new file.
void ConnecteFrontale()
{
    if (LoginRequis())
        while (gUtilisateur.isEmpty())
            if (!gDemandeLogin || !gDemandeLogin())
                ui::EndProgram();
    gFicSyst = RepDonnees() + kSecurite;
    auto securite = std::make_unique<adodb::Workgroup>();
    securite->Open(gFicSyst);
    DroitsAdmins(*securite);
    AuthentifieConnexion(*securite, LoginRequis());
    gCnxFrontale.reset();
    gCnx = std::make_unique<adodb::Connection>();
    gCnx->Open(RepDonnees() + kFrontale);
    gCatalog.SetActiveConnection(gCnx.get());
    gBaseOuverte = -1;
    gCatalog.RelinkAll(gFicOuvert);
    gSecurite = std::move(securite);
    SetUserRights();
    gNomBase = QFileInfo(gFicOuvert).fileName();
}

}  // namespace ouverture

using namespace ouverture;

namespace {

// Ouvrir_Base once; true when the user gave up on another session's hold
// after his login: the cellar is closed, and he logs in again.
bool OuvreUneFois()
{
    struct EnCours {
        bool avant = OuvertureEnCours();
        EnCours() { OuvertureEnCours() = true; }
        ~EnCours() { OuvertureEnCours() = avant; }
    } enCours;
    const QString section = strFormTrt;
    strFormTrt = QStringLiteral("Mvadu1");
    // What to tell the user once the hourglass is gone.
    enum class Avis { Aucun, Manquant, Refuse, LectureSeule, Sauvegarde, Serveur, Texte } avis = Avis::Aucun;
    QString cleAvis;
    QString detailAvis;
    QString troisiemeAvis;
    QString quatriemeAvis;
    bool annulee = false;  // a save cut short was undone
    bool reLogin = false;
    std::optional<std::vector<ControleCave::Nombres>> differe;
    const QString demande = gFicPath;
    AvisApresOuverture().clear();
    gVerifieDesignServeur = VerifieDesignConnecte;
    {
        Sablier sablier;
        const QString exemple = CheminBaseExemple();
        const bool serveur = !adodb::AddressHas(gFicPath, adodb::Feature::LocalFile);
        if (serveur) {
            // No file to look at: the server checks what it holds.
        } else if (vb::Trim(gFicPath).isEmpty()) {
            // No file chosen: the sample of the program folder, when there is one.
            gFicPath = FichierExiste(exemple) ? exemple : QString();
        } else if (EstBaseExemple(gFicPath) && !FichierExiste(gFicPath)) {
            gFicPath.clear();
        } else if (const int acces = ErreurAcces(gFicPath); acces == EACCES || acces == EPERM) {
            avis = Avis::Refuse;
            cleAvis = QStringLiteral("MVadu19601mes");
            gFicPath.clear();
        } else if (!QFileInfo::exists(gFicPath)) {
            avis = Avis::Manquant;
            gFicPath.clear();
        } else if (!FichierExiste(gFicPath)) {
            avis = Avis::Refuse;
            cleAvis = QStringLiteral("MVadu10962mes");
            gFicPath.clear();
        } else if (const QString fin = gFicPath.right(3).toLower(); fin != u"mdb" && fin != u"mbk") {
            avis = Avis::Refuse;
            cleAvis = QStringLiteral("MVadu10960mes");
            gFicPath.clear();
        }
        // A backup is looked at, never written (brought up to date, a save cut
        // short undone): its private copy is opened in its place.
        if (!serveur && !gFicPath.isEmpty() && !EstFichierDonnees(gFicPath)) {
            // Its journal is copied with it: one that others left is not.
            const QString copie = SansFichierEtranger(gFicPath, cleAvis, detailAvis, troisiemeAvis)
                                      ? CopieDeRegard(gFicPath)
                                      : QString();
            if (!cleAvis.isEmpty()) {
                avis = Avis::Refuse;
            } else if (copie.isEmpty()) {
                avis = Avis::Refuse;
                cleAvis = QStringLiteral("MVadu19692mes");
            }
            gFicPath = copie;
        }
        QString etape = QStringLiteral("Ouverture et Lectures initiales");
        try {
            // Refused before anything reads its tables: the file stays as it is.
            if (!serveur && !gFicPath.isEmpty() && !FichierPret(gFicPath, cleAvis, detailAvis, troisiemeAvis, annulee)) {
                avis = cleAvis.isEmpty() ? Avis::Aucun : Avis::Refuse;
                gFicPath.clear();
            }
            if (!serveur && !gFicPath.isEmpty() &&
                !CaveDeConfiance(gFicPath, cleAvis, detailAvis, troisiemeAvis, differe)) {
                avis = cleAvis.isEmpty() ? Avis::Aucun : Avis::Refuse;
                gFicPath.clear();
            }
            if (!serveur && !gFicPath.isEmpty() &&
                !SecuriteUtilisable(gFicPath, cleAvis, detailAvis, troisiemeAvis)) {
                avis = Avis::Refuse;
                gFicPath.clear();
            }
            if (RefusOuverture refus; serveur && !gFicPath.isEmpty() && !SchemaServeurAJour(gFicPath, refus)) {
                // No sentence: the user gave up waiting, told already.
                avis = refus.cle.isEmpty() ? Avis::Aucun : Avis::Refuse;
                cleAvis = refus.cle;
                detailAvis = refus.detail;
                troisiemeAvis = refus.troisieme;
                quatriemeAvis = refus.quatrieme;
                gFicPath.clear();
            }
            if (!gFicPath.isEmpty()) {
                if (!EstFichierDonnees(gFicPath))
                    avis = Avis::Sauvegarde;
                else if (!serveur && EnLectureSeule(gFicPath))
                    avis = Avis::LectureSeule;
                gFicOuvert = gFicPath;
                Ouvrir_Tables();
                if (differe)
                    LanceControleDiffere(gFicPath, *differe);
                etape = QStringLiteral("Lecture Cru");
                Cru_MoveFirst(gCru);
                gClient.Monnaie = 0;
                const int32_t cliTables = gCliId;
                gClient.Cli_Id = gCliId == 0 ? 1 : gCliId;
                etape = QStringLiteral("Lecture Cli");
                Client_FindById(gClient);
                if (gEtatClient.Fin != 0 && gEtatClient.Nb > 0)
                    Client_MoveFirst(gClient);
                if (gEtatClient.Fin != 0) {
                    gTitreCli.clear();
                    gCliId = 0;
                } else {
                    gTitreCli = TitreProprietaire(gClient);
                    gCliId = gClient.Cli_Id;
                }
                // The owner's rows, not those of an owner that no longer exists.
                if (gCliId != cliTables) {
                    Solde_Close();
                    Entree_Close();
                    Sortie_Close();
                    Solde_Open();
                    Entree_Open();
                    Sortie_Open();
                }
                etape = QStringLiteral("Lecture Dev");
                gDeviseCli.Dev_Id = gClient.Monnaie;
                Devise_FindById(gDeviseCli);
                // Its administrator is told, in one message, who else may have replaced its files.
                if (!serveur && (gDroits == u"ALL" || gDroits == u"ADM"))
                    if (const QStringList autres = AvisRemplacement(gFicPath); !autres.isEmpty())
                        AvisApresOuverture() << autres.join(QStringLiteral("\n\n"));
            }
        } catch (const RefusOuverture& r) {
            // A step of the opening could not be made: the file as it was.
            avis = r.cle.isEmpty() ? Avis::Aucun : Avis::Refuse;
            cleAvis = r.cle;
            detailAvis = r.detail;
            troisiemeAvis = r.troisieme;
            quatriemeAvis = r.quatrieme;
            FermeBaseSansErreur();
            gFicPath.clear();
        } catch (const std::exception& e) {
            // Pages the checks passed and the engine then finds damaged: the program's sentence too.
            if (const auto* r = dynamic_cast<const RefusServeur*>(&e)) {
                // A server that did not let the program in: said as the server window's test says it.
                avis = Avis::Serveur;
                detailAvis = r->description;
            } else if (const auto* v = dynamic_cast<const vb::Error*>(&e); v && adodb::SideFileOf(*v)) {
                // A file another user left beside it (a lock file that cannot be taken): named in words.
                avis = Avis::Texte;
                detailAvis = TexteFichierLaisse(*adodb::SideFileOf(*v));
            } else if (v && adodb::IsDamageError(*v)) {
                avis = Avis::Refuse;
                cleAvis = QStringLiteral("MVadu10968mes");
                detailAvis = TexteCave("0982mes", v->description);
            } else if (v && v->told && serveur && adodb::FaultOf(*v) == adodb::Fault::Busy) {
                // Asked about another session's hold, and given up: closed,
                // never half-open; whoever logged in is asked again.
                avis = Avis::Aucun;
                reLogin = !gUtilisateur.isEmpty();
            } else {
                Rapport_Erreur(e, QStringLiteral("Vadu1"), QStringLiteral("Ouvrir_Base"), gFicPath,
                               DossierProgrammeSansBarre(), QStringLiteral("TrtErr"), 0, etape);
                avis = Avis::Aucun;
            }
            // Nothing half-open stays behind for later readers.
            FermeBaseSansErreur();
            gFicPath.clear();
        }
    }
    if (annulee)
        AffMessage(TexteCave("9603mes", demande), ui::vbInformation);
    for (const QString& a : std::exchange(AvisApresOuverture(), {}))
        AffMessage(a, ui::vbExclamation);
    switch (avis) {
    case Avis::Manquant:
        AffMessage(TexteCave("9600mes", demande), ui::vbExclamation);
        break;
    case Avis::Refuse:
        AffMessage(Lire_Lang(cleAvis, {{QStringLiteral("|1"), demande},
                                       {QStringLiteral("|2"), detailAvis},
                                       {QStringLiteral("|3"), troisiemeAvis},
                                       {QStringLiteral("|4"), quatriemeAvis}}),
                   ui::vbExclamation);
        break;
    case Avis::LectureSeule:
        AffMessage(Lire_Lang(QStringLiteral("MVadu10966mes"), {{QStringLiteral("|1"), gFicPath}}),
                   ui::vbExclamation);
        break;
    case Avis::Sauvegarde:
        // The user's backup, not the private copy he looks at it through.
        AffMessage(Lire_Lang(QStringLiteral("MVadu19162mes"), {{QStringLiteral("|1"), CheminARetenir(gFicPath)}}),
                   64);
        break;
    case Avis::Serveur:
    case Avis::Texte:
        // Nothing to tell when the user cancelled the login.
        if (!detailAvis.isEmpty())
            AffMessage(detailAvis, ui::vbExclamation);
        break;
    case Avis::Aucun:
        break;
    }
    if (gUtilisateur.isEmpty())
        QCoreApplication::processEvents();
    strFormTrt = section;
    if (!reLogin)
        return false;
    gFicPath = demande;
    ProposeLogin(gUtilisateur);
    gUtilisateur.clear();
    gMotPasse.clear();
    return true;
}

}  // namespace

void Ouvrir_Base()
{
    // The cellar's opening kept waiting by another session asks, naming him:
    // Retry reads on.
    const QuestionDAttente question(kTexteOuvertureCaveOccupee);
    while (OuvreUneFois()) {
    }
}

void FermeBaseSansErreur()
{
    try {
        DB_Close();
    } catch (...) {
    }
    if (gBaseOuverte != 0 || gCnx || gCnxFrontale) {
        ReinitialiseEtats();
        gCnxFrontale.reset();
        gCnx.reset();
        gCatalog.SetActiveConnection(nullptr);
        gSecurite.reset();
        gBaseOuverte = 0;
    }
}
