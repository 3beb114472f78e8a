// The database commands of the main window: new, open, backup, users, current
// user, change of user, compaction.
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QLabel>

#include "base/AdresseCave.h"
#include "base/EtatRapport.h"
#include "app/Fintro.h"
#include "base/Selection.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "ui/database/FvaduU.h"
#include "ui/database/FvaduC.h"
#include "ui/database/FvaduCQ.h"
#include "ui/database/FvaduT.h"
#include "db/cellar/Ouverture.h"
#include "db/Sauvegarde.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/Client.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Modal.h"
#include "platform/ui/ModalDepth.h"
#include "platform/vb/Vb.h"
#include "ui/main/Commandes.h"
#include "ui/main/Aide.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/FvaduSrv.h"

// Wires every window of the program, once.
void Fvadu1_Branchements();

namespace {

// The empty templates of the languages: never opened as a cellar.
bool EstModele(const QString& nom)
{
    static const char* const modeles[] = {"ModeleFR.mdb", "TemplateEN.mdb", "PlantillaES.mdb"};
    for (const char* m : modeles)
        if (nom == QLatin1String(m))
            return true;
    return false;
}

// The name a cellar goes by: a file's name, or a server's whole address.
QString NomFichier(const QString& chemin)
{
    return adodb::AddressHas(chemin, adodb::Feature::LocalFile) ? QFileInfo(chemin).fileName() : adodb::NormalizeCellar(chemin);
}

// An entry of the folder with that name whatever its case: the cellar would
// stand beside a namesake that other systems take for the same file.
bool NomPrisSansCasse(const QString& chemin)
{
    const QFileInfo f(chemin);
    const QStringList noms =
        f.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& n : noms)
        if (n.compare(f.fileName(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// One cellar under two names: a server's address as written, a file as the system finds it.
bool MemeCave(const QString& a, const QString& b)
{
    return adodb::AddressHas(a, adodb::Feature::LocalFile) ? MemeFichier(a, b) : adodb::NormalizeCellar(a) == adodb::NormalizeCellar(b);
}

// The cellar a command closed, connected again with its tables and the owner
// it had (cliId; 0: its first, when it has any).
void RouvreCave(int32_t cliId, const QString& procedure)
{
    try {
        zzInitvadu();
        if (gBaseOuverte == 0)
            return;
        Ouvrir_Tables();
        gCliId = cliId;
        if (gCliId != 0) {
            gClient.Cli_Id = gCliId;
            Client_FindById(gClient);
        } else if (gEtatClient.Nb > 0) {
            Client_MoveFirst(gClient);
            gTitreCli = TitreProprietaire(gClient);
        } else {
            gTitreCli.clear();
        }
    } catch (const std::exception& e) {
        Rapport_Erreur(e, QStringLiteral("Fvadu1"), procedure, gFicPath, QString(), QStringLiteral("TrtErr"),
                       0, QString());
    }
}

}  // namespace

bool NomNouvelleBase(QString& chemin, QString& titre)
{
    titre = titre.trimmed();
    if (!titre.toLower().endsWith(QLatin1String(".mdb")) && !titre.contains(u'.')) {
        titre += QStringLiteral(".mdb");
        chemin += QStringLiteral(".mdb");
    }
    chemin = chemin.trimmed();
    return !FichierExiste(chemin) && !NomPrisSansCasse(chemin) &&
           chemin.right(4).toLower() == QLatin1String(".mdb");
}

QString DemandeNouvelleCave(const QString& titreDialogue, const QString& depart, QString* titre)
{
    for (;;) {
        const QString choisi =
            ui::GetSaveFileName(TitreFenetre(titreDialogue), depart,
                                FiltreDialogue(Lire_Lang(QStringLiteral("Fvadu10400mes")), 1));
        if (choisi.isEmpty())
            return {};
        QString chemin = choisi;
        QString nom = NomFichier(choisi);
        if (NomNouvelleBase(chemin, nom)) {
            if (titre)
                *titre = nom;
            return chemin;
        }
        ui::Beep();
        AffMessage(Lire_Lang(QStringLiteral("Fvadu11994mes"), {{QStringLiteral("|1"), chemin}}), 48);
    }
}

bool Fvadu1::OffreSauvegarde()
{
    if (gModifBase != u"1")
        return true;
    gModifBase = QStringLiteral("Q");
    FvaduCQ::Affiche();
    if (gModifBase == u"a") {
        gModifBase = QStringLiteral("1");
        return false;
    }
    gModifBase = QStringLiteral("0");
    return true;
}

void Fvadu1::MFNou_Click()
{
    if (!OffreSauvegarde())
        return;
    // The former database, to come back to after a cancel or a failure.
    const QString ficPath = gFicPath;
    const QString ficOuvert = gFicOuvert;
    const QString nomBase = gNomBase;
    const int32_t cliId = gCliId;
    const bool ouverte = gBaseOuverte != 0;
    try {
        DB_Close();
    } catch (...) {
    }

    QString titre;
    const QString chemin = DemandeNouvelleCave(Lire_Lang(QStringLiteral("Fvadu10326tit")),
                                               DossierPropose(ficPath) + QStringLiteral("/*.mdb"), &titre);

    bool cree = false;
    if (!chemin.isEmpty()) {
        gFicPath = chemin;
        gNomBase = titre;
        const int r = ui::MsgBox(Lire_Lang(QStringLiteral("Fvadu11962mes")), ui::vbYesNo, TitreMessage());
        gFicOuvert = gFicPath;
        if (r == ui::vbYes) {
            gNouvBase = true;
            cree = CreeBaseModele();
        } else {
            gNouvBase = false;
            // The reference currency is asked in its window, opened by name.
            Fvadu1_Branchements();
            cree = CreeBase();
        }
    }

    if (!cree) {
        // Back to the former database, same user and rights; nothing stored.
        gNouvBase = false;
        gFicPath = ficPath;
        gFicOuvert = ficOuvert;
        gNomBase = nomBase;
        if (ouverte && !gFicPath.isEmpty())
            RouvreCave(cliId, QStringLiteral("MFNou_Click"));
        Aff_Fvadu1_Init();
        setHelpContextID(1002);
        return;
    }

    gCliId = 0;
    gModifBase = QStringLiteral("0");
    gBaseLib = gNomBase.trimmed();
    if (!gFicPath.trimmed().isEmpty())
        NoteDerniereCave(CheminARetenir(gFicPath));
    try {
        if (gBaseOuverte == 0)
            zzInitvadu();
        Ouvrir_Tables();
    } catch (const std::exception& e) {
        Rapport_Erreur(e, QStringLiteral("Fvadu1"), QStringLiteral("MFNou_Click"), gFicPath, QString(),
                       QStringLiteral("TrtErr"), 0, QString());
    }
    // The new file, no owner yet: the former one's caption and account go, and
    // the commands follow the new cellar first (its account window is one of them).
    Aff_Fvadu1_Init();
    Commande_Click(QStringLiteral("MFCpte"));
    setHelpContextID(1002);
}

void Fvadu1::MFOuv_Click()
{
    if (!OffreSauvegarde())
        return;
    const QString avant = CaveOuverte();
    try {
        DB_Close();
    } catch (...) {
    }
    const QString dossier = DossierCave(gFicPath).isEmpty() ? RepDonnees() : DossierCave(gFicPath);
    QString choisi;
    do {
        choisi = ui::GetOpenFileName(TitreFenetre(Lire_Lang(QStringLiteral("Fvadu10324tit"))),
                                     dossier + QStringLiteral("/*.mdb"),
                                     FiltreDialogue(Lire_Lang(QStringLiteral("Fvadu10398mes")), 1));
    } while (!choisi.isEmpty() && EstModele(NomFichier(choisi)));
    OuvreChoisi(choisi, avant);
}

void Fvadu1::MFOuvSrv_Click()
{
    // Asked before anything closes: Cancel leaves the cellar in use as it is.
    const QString dernier = settings::Get(QStringLiteral("FicPath"), QString());
    const QString adresse = FvaduSrv::Demande(adodb::AddressHas(gFicPath, adodb::Feature::LocalFile) ? dernier : gFicPath);
    if (adresse.isEmpty() || !OffreSauvegarde())
        return;
    const QString avant = CaveOuverte();
    try {
        DB_Close();
    } catch (...) {
    }
    OuvreChoisi(adresse, avant);
}

QString Fvadu1::OuvreDemande(const QString& chemin)
{
    // Not under a window, a question or a long run of the program: the work
    // under way there would be cut off.
    bool occupe =
        ui::ModalDepth() > 0 || QApplication::activeModalWidget() || !isVisible() || ui::MousePointer() == 11;
    for (FormBase* f : FormBase::Formes())
        if (f != this && f->isVisible())
            occupe = true;
    if (occupe) {
        const QString texte =
            TexteProgramme(kTexteOuvertureDemandeeOccupee, {{QStringLiteral("|1"), chemin}});
        QTimer::singleShot(0, this, [texte] { AffMessage(texte, ui::vbExclamation); });
        return texte;
    }
    // The file open already: it only comes to the front.
    if (gBaseOuverte != 0 && MemeCave(chemin, gFicOuvert))
        return {};
    QTimer::singleShot(0, this, [this, chemin] {
        if (!OffreSauvegarde())
            return;
        const QString avant = CaveOuverte();
        try {
            DB_Close();
        } catch (...) {
        }
        OuvreChoisi(EstModele(NomFichier(chemin)) ? QString() : chemin, avant);
    });
    return {};
}

QString Fvadu1::CaveOuverte()
{
    return gBaseOuverte != 0 ? gFicOuvert : QString();
}

void Fvadu1::OuvreChoisi(const QString& choisi, const QString& avant)
{
    if (!choisi.isEmpty()) {
        gNomBase = NomFichier(choisi);
        gFicPath = adodb::NormalizeCellar(choisi);
    }
    const QString demande = gFicPath;
    const QString ancienChemin = settings::Get(QStringLiteral("FicPath"), QString());
    gCliId = 0;
    Ouvrir_Base();
    // Refused (its message said why): the cellar open before comes back, the
    // user is not left without one.
    if (gBaseOuverte == 0 && !avant.isEmpty() && !MemeCave(avant, demande)) {
        gNomBase = NomFichier(avant);
        gFicPath = avant;
        gCliId = 0;
        Ouvrir_Base();
    }
    if (gBaseOuverte != 0) {
        NoteDerniereCave(CheminARetenir(gFicPath));
        try {
            gRapSauv = Setting_Get(gSetting, QStringLiteral("RapSauv"), QStringLiteral("OUI"));
            gBackup = Setting_Get(gSetting, QStringLiteral("Backup"), QString());
            gBmpPath = Setting_Get(gSetting, QStringLiteral("BmpPath"), gBmpPath);
            if (FichierExiste(gBmpPath)) {
                QPixmap image;
                if (image.load(gBmpPath))
                    Image45->setPixmap(image);
            }
            ReappliqueGeometrie();
        } catch (...) {
        }
    } else {
        // The former path stays the one of the next start.
        settings::Save(QStringLiteral("FicPath"), ancienChemin);
    }
    MCde[6]->repaint();
    Aff_Fvadu1_Init();
    setHelpContextID(1002);
}

void Fvadu1::MFSauv_Click()
{
    gModifBase = QStringLiteral("S");
    MemoPosition();
    FvaduC::Affiche();
    if (gModifBase == u"a")
        gModifBase = QStringLiteral("1");
}

void Fvadu1::MMUID_Click()
{
    MemoPosition();
    hide();
    FvaduT::Affiche();
}

QString TexteUtilisateur()
{
    // What the connection applies: a backup is only looked at, an administrator manages the accounts.
    const char* cle = !EstFichierDonnees(gNomBase) ? "Fvadu11120lab"
                      : gDroits == u"ECR"          ? "Fvadu11114lab"
                      : gDroits == u"LEC"          ? "Fvadu11112lab"
                      : gDroits == u"ADM"          ? "Fvadu11118lab"
                                                   : "Fvadu11116lab";
    // Nobody named on a cellar with its own accounts: its administrator, without a password yet.
    const QString nom =
        gUtilisateur.isEmpty() && CaveSecurisee() ? QString::fromLatin1(adodb::kAdminUser) : gUtilisateur;
    return Lire_Lang(QStringLiteral("Fvadu11092lab")) + u' ' + nom + QStringLiteral("\r\n") +
           Lire_Lang(QStringLiteral("Fvadu11110lab")) + u' ' + Lire_Lang(QLatin1String(cle));
}

void Fvadu1::MMUser_Click()
{
    setHelpContextID(1011);
    AffMessage(TexteUtilisateur(), 64);
}

void Fvadu1::MMChUser_Click()
{
    // The next user proves who he is before the cellar is closed: Cancel keeps the current one.
    if (gSecurite && gSecurite->IsOpen()) {
        try {
            if (!IdentifieUtilisateur(*gSecurite))
                return;
        } catch (const std::exception& e) {
            Rapport_Erreur(e, QStringLiteral("Fvadu1"), QStringLiteral("MMChUser_Click"), gFicSyst, QString(),
                           QStringLiteral("TrtErr"), 0, QStringLiteral("Login"));
            return;
        }
    } else {
        gUtilisateur.clear();
    }
    try {
        DB_Close();
    } catch (...) {
    }
    Ouvrir_Base();
    Aff_Fvadu1_Init();
}

void Fvadu1::MMCompDB_Click()
{
    // The compaction closes the cellar and connects again: its tables and
    // owner come back as they were, and the commands with them.
    const int32_t cliId = gCliId;
    Compactage();
    if (gBaseOuverte != 0)
        RouvreCave(cliId, QStringLiteral("MMCompDB_Click"));
    Aff_Fvadu1_Init();
}

void Fvadu1::MAHlp_Click()
{
    AfficheAide(0);
}
