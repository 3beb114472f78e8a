#include "base/MVadu1.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>
#include <QtWidgets/QLabel>

#include "app/Fintro.h"
#include "app/FormBase.h"
#include "base/Langue.h"
#include "base/LigneCommande.h"
#include "base/Messages.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "db/Sauvegarde.h"
#include "db/access/Setting.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Fin.h"
#include "platform/ui/Instance.h"
#include "platform/ui/Translations.h"
#include "platform/vb/Vb.h"
#include "ui/main/Aide.h"
#include "ui/main/Fvadu1.h"

#include <QtCore/QHash>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

QString gPile[kPileTaille];
int16_t gNivPile = 0;

QString gRepAppli;
QString gFicDemande;
int gCodeSortie = 0;
QString gLangueChoix;
QString gLangue;
QString strFormTrt;
QString gFicLang;
QString gVersion;
QString gTitreAppli;
bool gLogin = false;
bool gFermMenu = false;
QString gFmtDate;
bool gModeDev = false;
QString gSiteWeb;
QString gBmpPath;
int32_t gNbLignesEtat = 0;
QString gModeEtat;
QString gFiltreBoire;
QString gModifBase;
QString gFmtExp;
QString gFicPath;
QString gNomBase;
QString gUtilisateur;
QString gMotPasse;
bool gInfoBulles = false;
bool gPlan = false;
bool gCoupon = false;
bool gRappels = false;
bool gMesCnf = false;
bool gAbrege = false;
bool gRedimActif = false;

void Titre_Appli()
{
    gTitreAppli = Lire_Lang(QStringLiteral("Lang0468tit")) + QStringLiteral(" V") +
                  vb::Format(kVersionMajeure, QStringLiteral("00")) + u'.' +
                  vb::Format(kVersionMineure, QStringLiteral("00")) + u' ';
}

QString TitreDialogue(const QString& texte)
{
    return vb::Trim(gTitreAppli) + u' ' + texte;
}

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

// A folder only this user can enter: a real folder (not a link), his own, mode 0700.
bool DossierPrive(const QByteArray& chemin)
{
    struct stat st {};
    return ::lstat(chemin.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 07777) == 0700;
}

}  // namespace

QString TempPath()
{
    // Work files of a private cellar must not be readable or replaceable by
    // another user: a folder that is not ours alone gives way to a fresh one.
    static QHash<QString, QString> remplacants;
    const QString dir = QDir::tempPath() + QStringLiteral("/vadu-") + QString::number(::getuid());
    const QByteArray nom = QFile::encodeName(dir);
    if (::mkdir(nom.constData(), 0700) == 0 || errno == EEXIST) {
        if (DossierPrive(nom))
            return dir + u'/';
    }
    const QString deja = remplacants.value(dir);
    if (!deja.isEmpty() && DossierPrive(QFile::encodeName(deja)))
        return deja + u'/';
    QByteArray modele = nom + "-XXXXXX";
    if (!::mkdtemp(modele.data()))
        return {};
    const QString neuf = QFile::decodeName(modele);
    remplacants.insert(dir, neuf);
    return neuf + u'/';
}

void Echange(int16_t& a, int16_t& b)
{
    std::swap(a, b);
}

QString ChoixLangue(const QString& valeurLanguage, uint16_t idLangueSysteme)
{
    const QString t = vb::Trim(valeurLanguage);
    if (t.isEmpty() || vb::IsNumeric(t))
        return NomLangue(static_cast<int16_t>(idLangueSysteme));
    if (valeurLanguage == QStringLiteral("Français"))
        return QStringLiteral("French");
    if (valeurLanguage == QLatin1String("Castellano"))
        return QStringLiteral("Spanish");
    return valeurLanguage;
}

QString OrdreDate()
{
    const QString d = vb::FormatShortDate(vb::DateSerial(1999, 12, 31));
    return d.startsWith(QLatin1String("12")) ? QStringLiteral("U") : QStringLiteral("E");
}

QString FormatVersion(int majeure, int mineure, int revision)
{
    return vb::Fixed(vb::Format(majeure, QStringLiteral("00")) + u'.' +
                         vb::Format(mineure, QStringLiteral("00")) + u'.' +
                         vb::Format(revision, QStringLiteral("0000")),
                     12);
}

uint16_t IdLangueUtilisateur()
{
    const QLocale loc = QLocale::system();
    struct L {
        QLocale::Language langue;
        uint16_t primaire;
    };
    static const L table[] = {
        {QLocale::Arabic, 0x01},     {QLocale::Bulgarian, 0x02},
        {QLocale::Catalan, 0x03},    {QLocale::Chinese, 0x04},
        {QLocale::Czech, 0x05},      {QLocale::Danish, 0x06},
        {QLocale::German, 0x07},     {QLocale::Greek, 0x08},
        {QLocale::English, 0x09},    {QLocale::Spanish, 0x0A},
        {QLocale::Finnish, 0x0B},    {QLocale::French, 0x0C},
        {QLocale::Hebrew, 0x0D},     {QLocale::Hungarian, 0x0E},
        {QLocale::Icelandic, 0x0F},  {QLocale::Italian, 0x10},
        {QLocale::Japanese, 0x11},   {QLocale::Korean, 0x12},
        {QLocale::Dutch, 0x13},      {QLocale::NorwegianBokmal, 0x14},
        {QLocale::Polish, 0x15},     {QLocale::Portuguese, 0x16},
        {QLocale::Romanian, 0x18},   {QLocale::Russian, 0x19},
        {QLocale::Croatian, 0x1A},   {QLocale::Slovak, 0x1B},
        {QLocale::Albanian, 0x1C},   {QLocale::Swedish, 0x1D},
        {QLocale::Thai, 0x1E},       {QLocale::Turkish, 0x1F},
        {QLocale::Indonesian, 0x21}, {QLocale::Ukrainian, 0x22},
        {QLocale::Belarusian, 0x23}, {QLocale::Slovenian, 0x24},
        {QLocale::Estonian, 0x25},   {QLocale::Latvian, 0x26},
        {QLocale::Lithuanian, 0x27}, {QLocale::Persian, 0x29},
        {QLocale::Vietnamese, 0x2A}, {QLocale::Basque, 0x2D},
        {QLocale::Afrikaans, 0x36},  {QLocale::Faroese, 0x38},
    };
    // The "C" locale of a bare system counts as English.
    if (loc.language() == QLocale::C)
        return 0x0409;
    for (const L& l : table)
        if (l.langue == loc.language())
            return static_cast<uint16_t>(0x0400 | l.primaire);
    return 0;
}

namespace {

// The shared folder of an installed program, from its executable's folder.
QString DossierPartage()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/' +
                           QStringLiteral(VADU_DOSSIER_PARTAGE)) +
           u'/';
}

// Installed: no VADU_HOME, and the shared folder holds the front database's template.
bool Installe()
{
    return qEnvironmentVariableIsEmpty("VADU_HOME") && QFileInfo(DossierPartage() + kFrontale).isFile() &&
           !QFileInfo(QCoreApplication::applicationDirPath() + u'/' + kFrontale).exists();
}

}  // namespace

QString DossierProgramme()
{
    const QByteArray home = qgetenv("VADU_HOME");
    if (home.isEmpty() && Installe())
        return DossierPartage();
    QString dir = home.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(home);
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString DossierDonnees()
{
    if (!Installe())
        return DossierProgramme();
    // Qt reads XDG_DATA_HOME, and takes ~/.local/share when it is unset or relative.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vadu8/");
}

QString RepDonnees()
{
    return gRepAppli == DossierPartage() && Installe() ? DossierDonnees() : gRepAppli;
}

QString PrepareDossierDonnees(const QString& programme, const QString& donnees)
{
    if (QDir(programme) == QDir(donnees))
        return {};
    QDir dossier(donnees);
    if (!dossier.exists()) {
        if (!dossier.mkpath(QStringLiteral(".")))
            return QStringLiteral("the folder cannot be made");
        // Private, as the user's settings are.
        QFile::setPermissions(donnees, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // The front database last: while it is missing, the first start is not over.
    const bool premier = !QFileInfo::exists(donnees + kFrontale);
    QStringList fichiers{kSecurite, kFrontale};
    if (premier)
        fichiers.prepend(kBaseExemple);
    // Copied byte for byte (nobody writes a template), under a passing name
    // until whole, writable by the user alone.
    for (const QString& f : std::as_const(fichiers)) {
        if (QFileInfo::exists(donnees + f) || !QFileInfo(programme + f).isFile())
            continue;
        const QString partiel = donnees + f + QStringLiteral(".part");
        QFile::remove(partiel);
        QFile modele(programme + f);
        if (!modele.copy(partiel))
            return modele.errorString();
        QFile::setPermissions(partiel, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile copie(partiel);
        if (!copie.rename(donnees + f)) {
            const QString erreur = copie.errorString();
            QFile::remove(partiel);
            return erreur;
        }
    }
    return {};
}

QString FichierDemande(const QStringList& arguments)
{
    const QString a = LitLigneCommande(arguments).fichiers.value(0);
    if (a.isEmpty())
        return {};
    // A desktop may hand over a file: URL.
    const QUrl url(a);
    const QString chemin = url.isLocalFile() ? url.toLocalFile() : a;
    return QFileInfo(chemin).absoluteFilePath();
}

QString SiteWeb()
{
    static const unsigned char code[] = {0x32, 0x2e, 0x2e, 0x2a, 0x29, 0x60, 0x75, 0x75, 0x2c,
                                         0x3b, 0x3e, 0x2f, 0x74, 0x3f, 0x22, 0x3b, 0x37, 0x2a,
                                         0x36, 0x3f, 0x74, 0x35, 0x28, 0x3d, 0x75};
    QString s;
    for (unsigned char c : code)
        s += QChar(c ^ 0x5A);
    return s;
}

namespace {

QString FichierDeLangue(const QString& langue)
{
    return gRepAppli + langue + QStringLiteral(".lang");
}

// The language of the user's choice, or, when its file in the program folder
// gives no text (missing or empty: every text would be blank and reported
// missing), English or another language installed there.
QString LangueDisponible(const QString& langue)
{
    if (FichierLangueUtilisable(FichierDeLangue(langue)))
        return langue;
    QStringList autres = QDir(gRepAppli).entryList({QStringLiteral("*.lang")}, QDir::Files, QDir::Name);
    autres.prepend(QStringLiteral("English.lang"));
    for (const QString& fichier : std::as_const(autres))
        if (FichierLangueUtilisable(gRepAppli + fichier))
            return fichier.chopped(5);
    return langue;
}

}  // namespace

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
    if (const QString fic = settings::Get(QStringLiteral("FicPath"), QString()); !fic.isEmpty()) {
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
    ui::ReleaseInstance();
}

QPixmap ImageFond(QString& chemin)
{
    QPixmap image;
    const QString defaut = gRepAppli + kImageFond;
    if (QFileInfo(chemin).isFile()) {
        if (image.load(chemin))
            return image;
        chemin = defaut;
        image.load(chemin);
        return image;
    }
    image.load(defaut);
    return image;
}
