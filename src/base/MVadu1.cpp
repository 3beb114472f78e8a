/*
 * Keeps the program-wide state and the helpers built on it: window and message titles, the private
 * work folder, the choice of language, the program and data folders, the sample cellars and the
 * cellar to open at the start. Order matters: gRepAppli must be set before RepDonnees and what
 * relies on it, gFicLang before window names and the sample of the language are looked up, and
 * Titre_Appli must have run for titles to carry the program's name. PrepareDossierDonnees fills a
 * data folder from the program's templates, and NoteDerniereCave writes the pair of settings that
 * DerniereCave checks at a later start.
 */
#include "base/MVadu1.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "base/AdresseCave.h"
#include "base/EtatRapport.h"
#include "base/FichiersProgramme.h"
#include "base/Langue.h"
#include "base/LigneCommande.h"
#include "base/Rappels.h"
#include "platform/profile/Profile.h"
#include "platform/settings/Settings.h"
#include "platform/vb/Vb.h"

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

// Versions are padded to two digits: 8 and 1 give " V08.01 " after the name. The title keeps the
// language it was built in until this is called again. The functions below trim its final space.
void Titre_Appli()
{
    gTitreAppli = Lire_Lang(QStringLiteral("Lang0468tit")) + QStringLiteral(" V") +
                  vb::Format(kVersionMajeure, QStringLiteral("00")) + u'.' +
                  vb::Format(kVersionMineure, QStringLiteral("00")) + u' ';
}

QString TitreFenetre(const QString& nom, const QString& suite)
{
    // gBaseLib counts only while a cellar is open, so a name left in it cannot show up in a title.
    return TitreFenetreCave(nom, rappels::CaveOuverte() ? gBaseLib : QString(), suite);
}

// Empty parts disappear with their separators. "Stock", "Maison", "3" and a program title "Vadu
// V08.01" give "Stock 'Maison'   3 - Vadu V08.01".
QString TitreFenetreCave(const QString& nom, const QString& cave, const QString& suite)
{
    QString t = vb::Trim(nom);
    if (!vb::Trim(cave).isEmpty())
        t += QStringLiteral(" '") + vb::Trim(cave) + u'\'';
    if (!vb::Trim(suite).isEmpty())
        t += QStringLiteral("   ") + vb::Trim(suite);
    // Without a name, the text starts with the space that goes before the cellar or the suffix.
    t = t.trimmed();
    const QString programme = vb::Trim(gTitreAppli);
    if (programme.isEmpty())
        return t;
    return t.isEmpty() ? programme : t + QStringLiteral(" - ") + programme;
}

namespace {
// The property that keeps a window's name.
constexpr char kProprieteNom[] = "vaduNomFenetre";
}  // namespace

void Intitule(QWidget* fenetre, const QString& nom, const QString& suite)
{
    // The bare name is kept apart from the title, so that a message can build its own title from
    // it without taking the cellar and suffix off again.
    fenetre->setProperty(kProprieteNom, vb::Trim(nom));
    fenetre->setWindowTitle(TitreFenetre(nom, suite));
}

QString NomIntitule(const QWidget* fenetre)
{
    // A null window, or one that never went through Intitule, gives "".
    return fenetre ? fenetre->property(kProprieteNom).toString() : QString();
}

QString NomFenetre(const QString& fenetre)
{
    return profile::GetPrivateProfileString(QStringLiteral("Titres"), fenetre, QString(), gFicLang);
}

namespace {
// A QPointer turns null when its window is destroyed, so a message shown later does not reach a
// dead window.
QPointer<QWidget> g_fenetreRetenue;
}  // namespace

void RetientFenetreActive(QWidget* fenetre)
{
    g_fenetreRetenue = fenetre;
}

namespace {

// Looks for the window a message stands over: the one given, else the modal one, the active one,
// then the one retained, these three only if visible. caveOuverte serves only when no name is
// found; a named window goes through TitreFenetre, which takes the cellar from gBaseLib.
QString TitreMessageSur(const QWidget* fenetre, const QString& caveOuverte)
{
    const auto montree = [](const QWidget* w) { return w && w->isVisible() ? w : nullptr; };
    if (!fenetre)
        fenetre = montree(QApplication::activeModalWidget());
    if (!fenetre)
        fenetre = montree(QApplication::activeWindow());
    if (!fenetre)
        fenetre = montree(g_fenetreRetenue.data());
    // The widget found may be a child; the name is read on its top-level window.
    const QString nom = NomIntitule(fenetre ? fenetre->window() : nullptr);
    if (!nom.isEmpty())
        return TitreFenetre(nom);
    // Over the main window, whose name is the program's: the program and the cellar.
    const QString cave = vb::Trim(caveOuverte);
    return vb::Trim(gTitreAppli) + (cave.isEmpty() ? QString() : QStringLiteral(" '") + cave + u'\'');
}

}  // namespace

QString TitreMessage(const QWidget* fenetre)
{
    return TitreMessageSur(fenetre, rappels::CaveOuverte() ? gBaseLib : QString());
}

QString TitreMessageCave(const QString& cave)
{
    return TitreMessageSur(nullptr, cave);
}

namespace {

// A folder only this user can enter: a real folder (not a link), his own, mode 0700.
bool DossierPrive(const QByteArray& chemin)
{
    struct stat st {};
    // The mask takes in the setuid, setgid and sticky bits as well, so a folder of mode 2700 is
    // refused.
    return ::lstat(chemin.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 07777) == 0700;
}

}  // namespace

// Returns a folder path ending in "/", or "" when no private folder can be made, which callers
// must be ready for.
QString TempPath()
{
    // Work files of a private cellar must not be readable or replaceable by
    // another user: a folder that is not ours alone gives way to a fresh one.
    static QHash<QString, QString> remplacants;
    // A TMPDIR that names no folder counts as none (Qt then answers "").
    QString racine = QDir::tempPath();
    if (!QFileInfo(racine).isDir())
        racine = QStringLiteral("/tmp");
    const QString dir = racine + QStringLiteral("/vadu-") + QString::number(::getuid());
    const QByteArray nom = QFile::encodeName(dir);
    // A folder that already exists is the usual case after the first call; it goes through the
    // same check as a new one.
    if (::mkdir(nom.constData(), 0700) == 0 || errno == EEXIST) {
        if (DossierPrive(nom))
            return dir + u'/';
    }
    // The replacement is remembered while the program runs, so that later calls share one folder.
    // It is checked again each time, as it may have been removed or changed meanwhile.
    const QString deja = remplacants.value(dir);
    if (!deja.isEmpty() && DossierPrive(QFile::encodeName(deja)))
        return deja + u'/';
    // mkdtemp needs the six X at the end and writes the name it chose over them, in this same
    // buffer; it creates the folder with mode 0700.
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

// An empty or numeric setting means no language was chosen by name, and the system's id decides:
// 0x040C is handed to NomLangue. Two languages stored under their own names are brought to the
// English names; other values pass unchanged.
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
    // On this date 12 can only be the month and 31 only the day. "12/31/1999" gives "U";
    // "31/12/1999" gives "E", and so does a format that starts with the year.
    const QString d = vb::FormatShortDate(vb::DateSerial(1999, 12, 31));
    return d.startsWith(QLatin1String("12")) ? QStringLiteral("U") : QStringLiteral("E");
}

// Versions 8, 1 and 23 give "08.01.0023", ten characters, before Fixed is applied with the width
// 12.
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
    // A Windows id holds the primary language in its low ten bits and the sublanguage above;
    // 0x0400 is sublanguage 1. French (0x0C) gives 0x040C whatever the country. A language absent
    // from the table gives 0.
    for (const L& l : table)
        if (l.langue == loc.language())
            return static_cast<uint16_t>(0x0400 | l.primaire);
    return 0;
}

namespace {

// The shared folder of an installed program, from its executable's folder.
QString DossierPartage()
{
    // cleanPath resolves the ".." steps and drops a final slash, which is why one is added after
    // it.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/' +
                           QStringLiteral(VADU_DOSSIER_PARTAGE)) +
           u'/';
}

// Installed: no VADU_HOME, and the shared folder holds the front database's template.
bool Installe()
{
    // A front database beside the executable makes that folder the program's own, even when the
    // shared folder has a template.
    return qEnvironmentVariableIsEmpty("VADU_HOME") && QFileInfo(DossierPartage() + kFrontale).isFile() &&
           !QFileInfo(QCoreApplication::applicationDirPath() + u'/' + kFrontale).exists();
}

}  // namespace

// VADU_HOME wins, then the shared folder of an installed program, then the executable's folder.
// The path ends in "/" in all three cases, and callers append file names to it directly.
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

// The data leave the program folder only when gRepAppli is the shared folder of an installed
// program; with another gRepAppli they stay in it.
QString RepDonnees()
{
    return gRepAppli == DossierPartage() && Installe() ? DossierDonnees() : gRepAppli;
}

// Returns "" when all went well, else a text saying what failed. It can be called at each start:
// files already there are skipped.
QString PrepareDossierDonnees(const QString& programme, const QString& donnees)
{
    // QDir compares the folders themselves, so a final slash on one side makes no difference.
    // Program and data in one folder leave nothing to copy.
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
    // Each sample is given once, at the first start of the release that brings
    // it: one the user deleted stays deleted. The releases before this record
    // gave the English one alone.
    const QString lu = settings::Get(kCleExemplesOfferts);
    // "/" can separate the names in the setting because NomBaseExemple refuses a name that
    // contains one.
    QStringList offerts = lu.split(u'/', Qt::SkipEmptyParts);
    if (lu.isEmpty() && !premier)
        offerts = QStringList{kBaseExemple};
    QStringList nouveaux;
    for (const QString& nom : NomsBasesExemple(programme))
        if (!offerts.contains(nom, Qt::CaseInsensitive) && QFileInfo(programme + nom).isFile())
            nouveaux << nom;
    const QStringList fichiers = nouveaux + QStringList{kSecurite, kFrontale};
    // Copied byte for byte (nobody writes a template), under a passing name
    // until whole, writable by the user alone; a file of that name already
    // there, the user's, is kept.
    for (const QString& f : fichiers) {
        if (QFileInfo::exists(donnees + f) || !QFileInfo(programme + f).isFile())
            continue;
        const QString partiel = donnees + f + QStringLiteral(".part");
        // A partial file left by an interrupted start has to go first, as QFile::copy does not
        // overwrite.
        QFile::remove(partiel);
        QFile modele(programme + f);
        if (!modele.copy(partiel))
            return modele.errorString();
        // The copy takes over the template's permissions, perhaps read-only. They are set before
        // the renaming, so the file is already writable when it appears under its final name.
        QFile::setPermissions(partiel, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile copie(partiel);
        // QFile::rename refuses an existing target, so a file that appeared since the test above
        // is not overwritten; the partial copy is then removed and the error returned.
        if (!copie.rename(donnees + f)) {
            const QString erreur = copie.errorString();
            QFile::remove(partiel);
            return erreur;
        }
    }
    // Reached only when the whole loop succeeded. After a failure the record is unchanged, so the
    // next start offers the same samples again and skips those already copied.
    if (!nouveaux.isEmpty() || lu.isEmpty())
        settings::Save(kCleExemplesOfferts, (offerts + nouveaux).join(u'/'));
    return {};
}

// The language file names its own sample. A missing key, "../x.mdb", ".x.mdb" or a name without
// the .mdb ending falls back on kBaseExemple; the ending may be in capitals.
QString NomBaseExemple(const QString& fichierLangue)
{
    const QString nom =
        profile::GetPrivateProfileString(QStringLiteral("Mdb2"), QStringLiteral("1966fic"), QString(), fichierLangue)
            .trimmed();
    // A name in the folder, never a path that leads elsewhere.
    if (nom.isEmpty() || nom.contains(u'/') || nom.startsWith(u'.') ||
        !nom.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive))
        return kBaseExemple;
    return nom;
}

// The common sample comes first, so the list is not empty even without language files. A language
// file that names no sample gives that same name again, which the test drops.
QStringList NomsBasesExemple(const QString& dossier)
{
    QStringList noms{kBaseExemple};
    const QDir d(dossier);
    for (const QString& langue : d.entryList({QStringLiteral("*.lang")}, QDir::Files, QDir::Name))
        if (const QString nom = NomBaseExemple(d.filePath(langue)); !noms.contains(nom))
            noms << nom;
    return noms;
}

QString CheminBaseExemple()
{
    // The sample of the language may not have been copied to the data folder; the common one is
    // then returned, without checking that it exists.
    const QString chemin = RepDonnees() + NomBaseExemple(gFicLang);
    return QFileInfo(chemin).isFile() ? chemin : RepDonnees() + kBaseExemple;
}

bool EstBaseExemple(const QString& chemin)
{
    // Names come from the language files in the program folder, but the cellar must lie in the
    // data folder; the two differ once the program is installed. A file with a sample's name in
    // another folder is an ordinary cellar.
    const QFileInfo f(chemin);
    return !chemin.isEmpty() && QDir(f.absolutePath()) == QDir(RepDonnees()) &&
           NomsBasesExemple(gRepAppli).contains(f.fileName(), Qt::CaseInsensitive);
}

// A sample opened in an earlier session gives way to the one of the current language; other
// cellars pass unchanged.
QString ExempleDeLaSession(const QString& chemin)
{
    return EstBaseExemple(chemin) ? CheminBaseExemple() : chemin;
}

QString DerniereCave()
{
    const QString fic = settings::Get(QStringLiteral("FicPath"), QString());
    if (fic.isEmpty())
        return CheminBaseExemple();
    const QStringList de = settings::Get(kCleDerniereCaveDe, QString()).split(u'\n');
    // The second setting holds the program folder and the cellar on two lines. It counts only if
    // its cellar is the one in FicPath; otherwise FicPath was changed without it and the older
    // rule below applies. A pair noted by a program in another folder leads to the sample.
    if (de.size() == 2 && de[1] == fic)
        return QDir(de[0]) == QDir(DossierProgramme()) ? fic : CheminBaseExemple();
    // Kept by an earlier release: not into another program's folder.
    if (adodb::AddressHas(fic, adodb::Feature::LocalFile)) {
        const QDir dossier = QFileInfo(fic).absoluteDir();
        if (dossier.exists(kFrontale) && dossier != QDir(RepDonnees()))
            return CheminBaseExemple();
    }
    return fic;
}

// An empty path is accepted and clears the memory, so that DerniereCave returns the sample. A path
// that EstFichierDonnees refuses leaves both settings as they were.
void NoteDerniereCave(const QString& chemin)
{
    if (!chemin.isEmpty() && !EstFichierDonnees(chemin))
        return;
    settings::Save(QStringLiteral("FicPath"), chemin);
    settings::Save(kCleDerniereCaveDe, DossierProgramme() + u'\n' + chemin);
}

QString FichierDemande(const QStringList& arguments)
{
    const QString a = LitLigneCommande(arguments).fichiers.value(0);
    if (a.isEmpty())
        return {};
    // A cellar on a server is named by its address, not a path.
    if (!adodb::AddressHas(a, adodb::Feature::LocalFile))
        return adodb::NormalizeCellar(a);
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

// The path is changed to the default only when its file exists but cannot be read as an image. For
// a missing file the default image is returned and the caller's path stays. The pixmap is null if
// the default cannot be loaded either.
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
