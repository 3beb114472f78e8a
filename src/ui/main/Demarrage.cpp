#include "ui/main/Demarrage.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtWidgets/QLabel>
#include <cstdio>

#include "app/Fintro.h"
#include "app/FormBase.h"
#include "base/AdresseCave.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "base/Messages.h"
#include "base/Nombres.h"
#include "db/Connexion.h"
#include "db/Sauvegarde.h"
#include "db/access/Setting.h"
#include "db/cellar/Ouverture.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Fin.h"
#include "platform/ui/Instance.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Translations.h"
#include "ui/main/Aide.h"
#include "ui/database/FvaduU.h"
#include "ui/main/Fvadu1.h"

void FermeFenetres()
{
    for (FormBase* f : FormBase::Formes()) {
        if (f->nom() == QLatin1String("Fvadu1"))
            continue;
        try {
            f->Unload();
            if (f->testAttribute(Qt::WA_DeleteOnClose))
                f->deleteLater();
        } catch (...) {
        }
    }
}

namespace {

// The main window loaded, or nullptr after its failure was reported.
Fvadu1* ChargePrincipale()
{
    auto* principale = new Fvadu1();
    principale->setAttribute(Qt::WA_DeleteOnClose);
    try {
        principale->Load();
        return principale;
    } catch (const std::exception& e) {
        Rapport_Erreur(e, QStringLiteral("Vadu1"), QStringLiteral("Main"), gFicPath, QString(),
                       QStringLiteral("TrtErr"), 0, QStringLiteral("Fvadu1"));
    }
    delete principale;
    return nullptr;
}

}  // namespace

bool Main()
{
    // The login is asked in its window, from a library above the data layer.
    if (!gDemandeLogin)
        gDemandeLogin = DemandeLogin;

    // 1. Window stack.
    for (QString& e : gPile)
        e.clear();
    gNivPile = 0;
    gNbLignesEtat = 0;

    // 2. A second start hands over to the running instance and ends: the file
    // it names opens there, or the running one says why it cannot.
    // One instance per program folder, as the run time counts instances per program file.
    const QString cleInstance = QStringLiteral("vadu8-") + QString::number(qHash(DossierProgramme()), 16);
    QString refus;
    if (ui::AnotherInstanceRunning(cleInstance, gFicDemande, &refus, [](const QString& fichier) {
            auto* f = qobject_cast<Fvadu1*>(FormBase::Forme(QStringLiteral("Fvadu1")));
            if (f && f->isVisible()) {
                f->setWindowState((f->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
                f->raise();
                f->activateWindow();
            }
            if (fichier.isEmpty())
                return QString();
            return f ? f->OuvreDemande(fichier)
                     : TexteProgramme(kTexteOuvertureDemandeeOccupee, {{QStringLiteral("|1"), fichier}});
        })) {
        gFicDemande.clear();
        if (!refus.isEmpty()) {
            std::fprintf(stderr, "vadu: %s\n", qPrintable(refus));
            gCodeSortie = 1;
        }
        return false;
    }

        // 3. Development build.
#ifdef VADU_MODE_DEV
    gModeDev = true;
#else
    gModeDev = false;
#endif

    // 4. Program folder.
    gRepAppli = DossierProgramme();

    // 5. Language.
    const QString retenue = settings::Get(QStringLiteral("Language"), QString());
    const QString demandee = ChoixLangue(retenue, IdLangueUtilisateur());
    gLangueChoix = LangueDisponible(demandee);
    gLangue = gLangueChoix;
    settings::Save(QStringLiteral("Language"), gLangueChoix);
    strFormTrt = QStringLiteral("Lang");
    gFicLang = FichierDeLangue(gLangueChoix);
    // Said once: no language file gives texts, or the one chosen gave none
    // (a language of the system that is not installed is no news).
    if (!FichierLangueUtilisable(gFicLang)) {
        SignaleFichierLangue(gFicLang);
    } else if (gLangueChoix != demandee &&
               (!retenue.isEmpty() || QFileInfo::exists(FichierDeLangue(demandee)))) {
        AffMessage(
            Lire_Lang(QStringLiteral("Lang0412mes"),
                      {{QStringLiteral("|1"), FichierDeLangue(demandee)}, {QStringLiteral("|2"), gFicLang}}),
            ui::vbExclamation);
        strFormTrt = QStringLiteral("Lang");
    }
    ui::InstallQtTranslations(CodeLangue());
    MarquesDeSession();

    // The user's own files, copied from the program folder at the first start.
    const QString donnees = RepDonnees();
    if (const QString raison = PrepareDossierDonnees(gRepAppli, donnees); !raison.isEmpty()) {
        AffMessage(Lire_Lang(QStringLiteral("Lang0414mes"),
                             {{QStringLiteral("|1"), donnees}, {QStringLiteral("|2"), raison}}),
                   ui::vbCritical);
        return false;
    }

    // 6. Version.
    gVersion = FormatVersion(kVersionMajeure, kVersionMineure, kRevision);

    // 7, 8. Start-up switches.
    gLogin = settings::Get(QStringLiteral("Login"), QStringLiteral("0")) == QLatin1String("1");
    QString ferm = settings::Get(QStringLiteral("FermMenu"), QStringLiteral("3"));
    if (ferm == QLatin1String("3")) {
        settings::Save(QStringLiteral("FermMenu"), QStringLiteral("1"));
        ferm = QStringLiteral("1");
    }
    gFermMenu = ferm == QLatin1String("1");

    // 9, 10. Date order and title.
    gFmtDate = OrdreDate();
    Titre_Appli();

    // 11. Working state.
    gModeEtat = gFiltreBoire = gModifBase = gFmtExp = QStringLiteral("0");
    gFicPath.clear();
    gNomBase.clear();
    gUtilisateur.clear();
    gMotPasse.clear();
    gBmpPath = gRepAppli + kImageFond;

    // 12. Web base.
    gSiteWeb = SiteWeb();
    // Another site (a mirror, a test server) given by the environment.
    if (const QString autre = qEnvironmentVariable("VADU_SITE"); !autre.isEmpty())
        gSiteWeb = autre.endsWith(u'/') ? autre : autre + u'/';

    // What a killed copy or compaction left behind, before any file is opened.
    NettoieTemporaires(RepDonnees());
    // A cellar on a server leaves nothing in a folder of this machine; another
    // program's folder is its own to clean.
    if (const QString fic = DerniereCave(); adodb::AddressHas(fic, adodb::Feature::LocalFile)) {
        const QString dossier = QFileInfo(fic).absolutePath();
        if (QDir(dossier) != QDir(RepDonnees()))
            NettoieTemporaires(dossier);
    }

    // 13. The splash window opens the database named by "FicPath".
    MontreIntro();
    // The session ended meanwhile: no main window to show, the caller quits.
    if (ui::EndRequested())
        return true;

    // 14. Option flags.
    auto option = [](const char* cle, const char* defaut) {
        return Setting_Get(gSetting, QString::fromUtf8(cle), QString::fromUtf8(defaut)) == QLatin1String("1");
    };
    gInfoBulles = option("InfoBulles", "1");
    gPlan = option("Plan", "1");
    gCoupon = option("Coupon", "0");
    gRappels = option("Rappels", "");
    gMesCnf = option("MesCnf", "1");
    gAbrege = option("Abrégé", "");
    gFmtExp = Setting_Get(gSetting, QStringLiteral("FmtExp"), gFmtExp);

    // 15-17. Main window with its background picture. A database it cannot
    // read is reported and closed; the window then starts without one.
    InstalleAide();
    auto* principale = ChargePrincipale();
    if (!principale) {
        FermeBaseSansErreur();
        gFicPath.clear();
        gNomBase.clear();
        principale = ChargePrincipale();
    }
    if (principale) {
        try {
            principale->Image45->setPixmap(ImageFond(gBmpPath));
        } catch (const std::exception&) {
        }
        principale->show();
    }
    return true;
}

void InstalleFinDeSession()
{
    ui::InstallSessionEnd(FinDeSession);
}

void FinDeSession()
{
    gModifBase = QStringLiteral("0");
    if (FormBase* principale = FormBase::Forme(QStringLiteral("Fvadu1")))
        principale->close();
    FermeBaseSansErreur();
    RetireCopiesDeRegard();
    ui::ReleaseInstance();
}
