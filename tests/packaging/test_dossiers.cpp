// Where the user's files live: the data folder filled from the program
// folder's templates, a cellar named on the command line (also to the program
// running already), the command line itself, and the picture of the main
// window the package's metadata shows.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>
#include <cstring>
#include <functional>

#include "DbSupport.h"
#include "TestSupport.h"
#include "app/Fintro.h"
#include "app/FormBase.h"
#include "app/Images.h"
#include "base/LigneCommande.h"
#include "base/MVadu1.h"
#include "db/TableSet.h"
#include "db/Connexion.h"
#include "db/cellar/Exemple.h"
#include "db/cellar/Ouverture.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Instance.h"
#include "platform/ui/Modal.h"
#include "ui/main/BteAprop.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/Demarrage.h"

using testsupport::fileHash;
using testsupport::FrameTest;

namespace {

void PrepareProgramme(const testsupport::ProgramFolder& dossier)
{
    PrepareFichiersProgramme(dossier.path());
    gRepAppli = dossier.path();
    testsupport::CopieBaseExemple(dossier, dossier.file(kBaseExemple));
}

TEST_F(FrameTest, TheDataFolderIsFilledFromTheTemplatesAtTheFirstStartOnly)
{
    PrepareProgramme(*folder);
    // A sample of another language beside the script's.
    const QString espagnol = NomBaseExemple(folder->file(QStringLiteral("Spanish.lang")));
    ASSERT_NE(espagnol, kBaseExemple);
    ASSERT_TRUE(QFile::copy(folder->file(kBaseExemple), folder->file(espagnol)));
    const QStringList fichiers{kFrontale, kSecurite, kBaseExemple, espagnol};
    QMap<QString, QByteArray> modeles;
    for (const QString& f : fichiers)
        modeles[f] = fileHash(folder->file(f));

    QTemporaryDir base;
    const QString donnees = base.path() + QStringLiteral("/share/Vadu8/");
    ASSERT_EQ(PrepareDossierDonnees(folder->path(), donnees), QString());
    EXPECT_EQ(QFileInfo(donnees).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                  QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    for (const QString& f : fichiers) {
        EXPECT_EQ(fileHash(donnees + f), modeles[f]) << f.toStdString();
        EXPECT_EQ(fileHash(folder->file(f)), modeles[f]) << f.toStdString();
        EXPECT_TRUE(QFileInfo(donnees + f).isWritable()) << f.toStdString();
    }

    // Later starts keep what the user has, put back the files the program
    // cannot do without, and do not bring back a sample the user deleted.
    {
        QFile f(donnees + kFrontale);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(16, '\0'));
    }
    const QByteArray frontale = fileHash(donnees + kFrontale);
    ASSERT_TRUE(QFile::remove(donnees + kSecurite));
    ASSERT_TRUE(QFile::remove(donnees + kBaseExemple));
    ASSERT_TRUE(QFile::remove(donnees + espagnol));
    ASSERT_EQ(PrepareDossierDonnees(folder->path(), donnees), QString());
    EXPECT_EQ(fileHash(donnees + kFrontale), frontale);
    EXPECT_EQ(fileHash(donnees + kSecurite), modeles[kSecurite]);
    EXPECT_FALSE(QFileInfo::exists(donnees + kBaseExemple));
    EXPECT_FALSE(QFileInfo::exists(donnees + espagnol));

    // The program folder as data folder (a build folder, VADU_HOME): nothing to do.
    ASSERT_TRUE(QFile::remove(folder->file(kBaseExemple)));
    EXPECT_EQ(PrepareDossierDonnees(folder->path(), folder->path()), QString());
    EXPECT_FALSE(QFileInfo::exists(folder->file(kBaseExemple)));
    EXPECT_EQ(RepDonnees(), gRepAppli);

    // A folder that cannot be made gives the reason.
    EXPECT_FALSE(PrepareDossierDonnees(folder->path(), QStringLiteral("/dev/null/Vadu8/")).isEmpty());
}

// A data folder of an earlier release, which gave the English sample alone
// (no record in the settings of the samples given): the start of this release
// adds each sample it lacks once. A user's own file of a sample's name is
// kept, and a sample deleted, then or later, is never made again.
TEST_F(FrameTest, AnEarlierReleasesDataFolderGetsEachNewSampleOnce)
{
    PrepareFichiersProgramme(folder->path());
    gRepAppli = folder->path();
    const QString francais = NomBaseExemple(folder->file(QStringLiteral("French.lang")));
    const QString espagnol = NomBaseExemple(folder->file(QStringLiteral("Spanish.lang")));
    ASSERT_EQ(NomsBasesExemple(folder->path()), (QStringList{kBaseExemple, francais, espagnol}));
    for (const QString& f : {kBaseExemple, francais, espagnol})
        folder->write(f, "template " + f.toUtf8());
    // What the folder holds before, and what it holds after: a template's name
    // for its copy, another text for the user's own file, "" for none.
    struct Cas {
        const char* quoi;
        QMap<QString, QByteArray> avant, apres;
    };
    const Cas cas[] = {
        {"the English sample alone, used",
         {{kBaseExemple, "my cellar"}},
         {{kBaseExemple, "my cellar"}, {francais, "template " + francais.toUtf8()},
          {espagnol, "template " + espagnol.toUtf8()}}},
        {"the English sample deleted", {}, {{kBaseExemple, ""}, {francais, "template " + francais.toUtf8()},
                                            {espagnol, "template " + espagnol.toUtf8()}}},
        {"a cellar of the user's named as the Spanish sample",
         {{kBaseExemple, "template " + kBaseExemple.toUtf8()}, {espagnol, "mine"}},
         {{kBaseExemple, "template " + kBaseExemple.toUtf8()}, {francais, "template " + francais.toUtf8()},
          {espagnol, "mine"}}},
    };
    const auto contenu = [](const QString& chemin) {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        settings::SaveSetting("Vadu8", "Settings", kCleExemplesOfferts, QString());
        QTemporaryDir base;
        const QString donnees = base.path() + u'/';
        for (const QString& f : {kFrontale, kSecurite})
            ASSERT_TRUE(QFile::copy(folder->file(f), donnees + f));
        for (auto it = c.avant.begin(); it != c.avant.end(); ++it) {
            QFile f(donnees + it.key());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(it.value());
        }
        const QByteArray frontale = fileHash(donnees + kFrontale);

        ASSERT_EQ(PrepareDossierDonnees(folder->path(), donnees), QString());
        for (auto it = c.apres.begin(); it != c.apres.end(); ++it)
            EXPECT_EQ(contenu(donnees + it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(fileHash(donnees + kFrontale), frontale);
        EXPECT_EQ(settings::Get(kCleExemplesOfferts).split(u'/'), (QStringList{kBaseExemple, francais, espagnol}));

        // Deleted, the new samples are not made again at the next start.
        ASSERT_TRUE(QFile::remove(donnees + francais));
        ASSERT_EQ(PrepareDossierDonnees(folder->path(), donnees), QString());
        EXPECT_FALSE(QFileInfo::exists(donnees + francais));
        EXPECT_EQ(contenu(donnees + espagnol), c.apres.value(espagnol));
    }
}

// A build folder's program (scripts/run in a clone) and the installed one
// share the settings file: the start follows the last cellar only where this
// program opened it, or, kept by an earlier release, outside another
// program's folder; otherwise it opens the session's sample. A cellar the
// user opened here himself, wherever it lies, is followed.
TEST_F(FrameTest, TheStartFollowsOnlyTheCellarsThisProgramOpened)
{
    PrepareProgramme(*folder);
    const QString exemple = CheminBaseExemple();
    ASSERT_EQ(QFileInfo(exemple).absolutePath(), QFileInfo(folder->file(kBaseExemple)).absolutePath());
    QTemporaryDir clone, documents;
    ASSERT_TRUE(QFile::copy(folder->file(kFrontale), clone.filePath(kFrontale)));
    const QString sienne = clone.filePath(kBaseExemple);
    const QString cave = documents.filePath(QStringLiteral("cave.mdb"));
    // The clone's program notes the cellar it opened (its program folder, as VADU_HOME).
    const auto parLeClone = [&](const QString& chemin) {
        qputenv("VADU_HOME", QFile::encodeName(clone.path()));
        NoteDerniereCave(chemin);
        qputenv("VADU_HOME", QFile::encodeName(folder->path()));
    };
    // An earlier release saved the path alone.
    const auto avant = [](const QString& chemin) { settings::Save("FicPath", chemin); };
    const struct {
        const char* quoi;
        std::function<void(const QString&)> note;
        QString derniere, suivie;
    } cas[] = {
        {"the clone's sample, opened by the clone", parLeClone, sienne, exemple},
        {"a cellar of the user's, opened by the clone", parLeClone, cave, exemple},
        {"the clone's sample, kept by an earlier release", avant, sienne, exemple},
        {"a cellar of the user's, kept by an earlier release", avant, cave, cave},
        {"the clone's sample, opened here", NoteDerniereCave, sienne, sienne},
        {"a cellar of the user's, opened here", NoteDerniereCave, cave, cave},
    };
    for (const auto& c : cas) {
        settings::Save(kCleDerniereCaveDe, QString());
        c.note(c.derniere);
        EXPECT_EQ(DerniereCave(), c.suivie) << c.quoi;
        EXPECT_EQ(settings::Get("FicPath"), c.derniere) << c.quoi;
    }
}

TEST(FichierDemande, TheFirstArgumentThatIsNoOption)
{
    const QString ici = QDir::currentPath();
    const std::pair<QStringList, QString> cas[] = {
        {{"vadu"}, ""},
        {{"vadu", "/caves/Ma cave.mdb"}, "/caves/Ma cave.mdb"},
        {{"vadu", "cave.mdb"}, ici + "/cave.mdb"},
        {{"vadu", "--reverse", "", "/a/b.mbk", "/c.mdb"}, "/a/b.mbk"},
        // The value of a Qt option is no file; after "--" a name may begin with a dash.
        {{"vadu", "-style", "fusion", "-platform=offscreen", "cave.mdb"}, ici + "/cave.mdb"},
        {{"vadu", "--", "-cave.mdb"}, ici + "/-cave.mdb"},
        {{"vadu", "file:///caves/Ma%20cave%20%C3%A9t%C3%A9.mdb"}, "/caves/Ma cave été.mdb"},
    };
    for (const auto& [arguments, attendu] : cas)
        EXPECT_EQ(FichierDemande(arguments), attendu) << arguments.join(u' ').toStdString();
}

TEST_F(FrameTest, ACellarNamedOnTheCommandLineOpensInsteadOfTheLastOne)
{
    Fintro::intervalles() = {5, 10, 10};
    settings::Save("Language", "English");
    PrepareProgramme(*folder);
    ASSERT_TRUE(DessineChateau().save(folder->file(kImageFond), "JPG"));
    const QString autre = folder->file("Cave de Léa.mdb");
    ASSERT_TRUE(QFile::copy(folder->file(kBaseExemple), autre));
    settings::Save("FicPath", folder->file(kBaseExemple));
    gFicDemande = autre;

    ui::ModalScript aucun;  // not a word
    ASSERT_TRUE(Main());
    auto* principale = static_cast<Fvadu1*>(FormBase::Forme("Fvadu1"));
    ASSERT_NE(principale, nullptr);
    EXPECT_EQ(gFicPath, autre);
    EXPECT_NE(gBaseOuverte, 0);
    EXPECT_TRUE(gFicDemande.isEmpty());

    // The picture of the main window for the package's metadata.
    if (const QString captures = qEnvironmentVariable("VADU_CAPTURES"); !captures.isEmpty()) {
        QApplication::processEvents();
        const QImage image = principale->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(image.width(), 600);
        QDir().mkpath(captures);
        EXPECT_TRUE(image.save(captures + QStringLiteral("/main-window.png"), "PNG"));
    }

    gModifBase = "0";
    principale->MCde_Click(7);
    QApplication::processEvents();
    ui::ReleaseInstance();
    FermeBaseSansErreur();
    EXPECT_EQ(settings::Get("FicPath"), autre);
    EXPECT_TRUE(aucun.done());
}

// The program started again as a user starts it, in a process of its own,
// while this one runs; the test's program folder and settings. Events of this
// process run meanwhile, so that it answers. The status, -1 when it did not end.
int DemarreAussi(const QStringList& arguments, QString* erreur = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VADU_PROGRAMME), arguments);
    QElapsedTimer horloge;
    horloge.start();
    // Its end may be seen by the events run here, after which waiting says nothing.
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(20) && horloge.elapsed() < 60000)
        QApplication::processEvents();
    if (erreur)
        *erreur = QString::fromLocal8Bit(p.readAllStandardError());
    return p.state() == QProcess::NotRunning && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Events run until the condition holds (10 s at most).
bool Attend(const std::function<bool()>& condition)
{
    QElapsedTimer horloge;
    horloge.start();
    while (!condition() && horloge.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// A second start naming a file while the program runs: the running program
// opens it, after the backup offer its data changes call for; while one of its
// windows is in use it says why it cannot, and the second start says so too and
// ends with status 1. Without a file, a second start brings it to the front.
TEST_F(FrameTest, ASecondStartHandsItsFileToTheRunningProgram)
{
    Fintro::intervalles() = {5, 10, 10};
    settings::Save("Language", "English");
    PrepareProgramme(*folder);
    const QString exemple = folder->file(kBaseExemple);
    const QString autre = folder->file("Cave de Léa.mdb");
    ASSERT_TRUE(QFile::copy(exemple, autre));
    settings::Save("FicPath", exemple);
    ui::ModalScript script;
    ASSERT_TRUE(Main());
    auto* principale = static_cast<Fvadu1*>(FormBase::Forme("Fvadu1"));
    ASSERT_NE(principale, nullptr);
    ASSERT_EQ(gFicOuvert, exemple);

    gModifBase = "1";
    script.window("FvaduCQ", [](QWidget* w) { w->findChild<QPushButton*>("Abandonner")->click(); });
    QString erreur;
    EXPECT_EQ(DemarreAussi({autre}, &erreur), 0) << erreur.toStdString();
    EXPECT_TRUE(Attend([&] { return gFicOuvert == autre && gBaseOuverte != 0; }));
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(principale->windowTitle().contains("'Cave de Léa.mdb'"))
        << principale->windowTitle().toStdString();
    EXPECT_EQ(settings::Get("FicPath"), autre);

    // A window in use: nothing is closed under it.
    FormBase fiche("Fvadu41", "4");
    fiche.Load();
    fiche.show();
    const QString refus = "The file " + exemple + " cannot be opened now";
    script.message(ui::vbOK, refus);
    EXPECT_EQ(DemarreAussi({exemple}, &erreur), 1);
    EXPECT_TRUE(erreur.contains("vadu: " + refus)) << erreur.toStdString();
    EXPECT_TRUE(Attend([&] { return script.done(); }));
    EXPECT_EQ(gFicOuvert, autre);
    fiche.Unload();

    EXPECT_EQ(DemarreAussi({}, &erreur), 0) << erreur.toStdString();
    QApplication::processEvents();
    EXPECT_EQ(gFicOuvert, autre);

    gModifBase = "0";
    principale->MCde_Click(7);
    QApplication::processEvents();
    ui::ReleaseInstance();
    FermeBaseSansErreur();
}

// The command line as the manual gives it, answered without a window (no
// display at all here) in the language of the user's settings: help and
// version on standard output, a line the program cannot read on standard
// error with status 2.
TEST(LigneCommande, HelpVersionAndMistakesAreAnsweredWithoutAWindow)
{
    struct Cas {
        const char* langue;  // of the settings
        QStringList arguments;
        int statut;
        const char* sortie;  // the start of standard output
        const char* erreur;  // the start of standard error
    };
    const Cas cas[] = {
        {"", {"--help"}, 0, "Usage: vadu [OPTION]... [FILE]\n", ""},
        {"", {"-h"}, 0, "Usage: vadu", ""},
        {"", {"cave.mdb", "--help"}, 0, "Usage: vadu", ""},
        {"", {"--version"}, 0, "vadu " VADU_VERSION "\n", ""},
        {"",
         {"--move", "a", "b"},
         2,
         "",
         "vadu: unknown option '--move'\nTry 'vadu --help' for more information.\n"},
        {"", {"a.mdb", "b.mdb"}, 2, "", "vadu: one file at most"},
        {"", {"-style"}, 2, "", "vadu: option '-style' needs a value"},
        {"English", {"--help"}, 0, "Usage: vadu [OPTION]... [FILE]\n", ""},
        {"French", {"--help"}, 0, "Utilisation : vadu [OPTION]... [FICHIER]\n", ""},
        {"French",
         {"--move"},
         2,
         "",
         "vadu: option inconnue '--move'\nEssayez 'vadu --help' pour plus d'informations.\n"},
        {"French", {"--version"}, 0, "vadu " VADU_VERSION "\n", ""},
        {"Spanish", {"-h"}, 0, "Uso: vadu [OPCIÓN]... [ARCHIVO]\n", ""},
        {"Spanish", {"a.mdb", "b.mdb"}, 2, "", "vadu: un archivo como máximo, no 2: a.mdb, b.mdb\n"},
        {"Spanish", {"-style"}, 2, "", "vadu: la opción '-style' necesita un valor\n"},
    };
    QTemporaryDir maison;
    for (const Cas& c : cas) {
        SCOPED_TRACE((QLatin1String(c.langue) + u' ' + c.arguments.join(' ')).toStdString());
        QProcessEnvironment env =
            testsupport::EnvironnementUtilisateur(maison.path(), QLatin1String(c.langue));
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(v);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VADU_PROGRAMME), c.arguments);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.statut);
        const QString sortie = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QString erreur = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(sortie.left(QString::fromUtf8(c.sortie).size()), QString::fromUtf8(c.sortie));
        EXPECT_EQ(sortie.isEmpty(), !*c.sortie);
        EXPECT_EQ(erreur.left(QString::fromUtf8(c.erreur).size()), QString::fromUtf8(c.erreur));
        EXPECT_EQ(erreur.isEmpty(), !*c.erreur);
    }
    // The help names every option the manual lists.
    QFile manuel(QStringLiteral(VADU_SOURCE) + "/packaging/vadu.1");
    ASSERT_TRUE(manuel.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(manuel.readAll());
    for (const char* option : {"--help", "--version", "--copy"}) {
        EXPECT_TRUE(TexteAide().contains(option)) << option;
        EXPECT_TRUE(page.contains(QString(option).replace("-", "\\-"))) << option;
    }
}

// The windows name the release the package carries: each title its first two
// numbers (8.3 and 8.4 told apart), the About box all three.
class Version : public FrameTest {};

TEST_F(Version, TheTitlesAndTheAboutBoxNameTheRelease)
{
    const QStringList v = QStringLiteral(VADU_VERSION).split(u'.');
    ASSERT_EQ(v.size(), 3);
    const QString titre = v[0].rightJustified(2, u'0') + u'.' + v[1].rightJustified(2, u'0');
    gFicLang = folder->file("English.lang");
    Titre_Appli();
    EXPECT_EQ(gTitreAppli, "Vadu V" + titre + u' ');

    BteAprop::Pause = 0;
    BteAprop::Affiche();
    auto* a = static_cast<BteAprop*>(FormBase::Forme("BteAprop"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Eti_Version->text(), "Version " + titre + u'.' + v[2].rightJustified(4, u'0'));
    a->OK->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The help in each language, folded within a terminal's width, telling what
// the program does with a server's password; without a language file, the
// English file's words.
TEST(LigneCommande, TheHelpSaysInEachLanguageHowAServersLoginIsAsked)
{
    const struct {
        const char* fichier;
        const char* login;   // a cellar on a server: the login is asked
        const char* pgpass;  // --copy: a server's password ~/.pgpass lacks is asked
    } langues[] = {
        {"English.lang", "The program asks who logs in", "the password of a server address that ~/.pgpass"},
        {"French.lang", "Le programme demande qui se connecte",
         "le mot de passe d'une adresse de serveur que"},
        {"Spanish.lang", "El programa pregunta quién se conecta",
         "la contraseña de una dirección de servidor que"},
    };
    const QString avant = gFicLang;
    const QString donnees = testsupport::dataDir() + u'/';
    for (const auto& l : langues) {
        SCOPED_TRACE(l.fichier);
        gFicLang = donnees + QLatin1String(l.fichier);
        const QString aide = TexteAide();
        for (const QString& ligne : aide.split(u'\n'))
            EXPECT_LE(ligne.size(), 79) << ligne.toStdString();
        EXPECT_TRUE(aide.simplified().contains(QString::fromUtf8(l.login))) << aide.toStdString();
        EXPECT_TRUE(aide.simplified().contains(QString::fromUtf8(l.pgpass))) << aide.toStdString();
    }
    // What the command line says: the help and its errors.
    const auto textes = [] {
        QStringList t{TexteAide()};
        for (const QStringList& ligne :
             {QStringList{"vadu", "--move"}, {"vadu", "a", "b"}, {"vadu", "-style"}})
            t << LitLigneCommande(ligne).erreur;
        return t;
    };
    gFicLang = donnees + QStringLiteral("English.lang");
    const QStringList anglais = textes();
    gFicLang = donnees + QStringLiteral("absent.lang");
    EXPECT_EQ(textes(), anglais);
    gFicLang = avant;
}

}  // namespace
