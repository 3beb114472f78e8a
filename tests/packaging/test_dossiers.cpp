// Where the user's files live: the data folder filled from the program
// folder's templates, a cellar named on the command line, and the picture of
// the main window the package's metadata shows.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "TestSupport.h"
#include "app/Fintro.h"
#include "app/FormBase.h"
#include "app/Images.h"
#include "app/MVadu1.h"
#include "db/Connexion.h"
#include "db/Exemple.h"
#include "db/Ouverture.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Instance.h"
#include "platform/ui/Modal.h"
#include "ui/main/Fvadu1.h"

using testsupport::fileHash;
using testsupport::FrameTest;

namespace {

void PrepareProgramme(const testsupport::ProgramFolder& dossier)
{
    PrepareFichiersProgramme(dossier.path());
    gRepAppli = dossier.path();
    CreeBaseExemple(dossier.file("vadutest.txt"), dossier.file(kBaseExemple));
}

TEST_F(FrameTest, TheDataFolderIsFilledFromTheTemplatesAtTheFirstStartOnly)
{
    PrepareProgramme(*folder);
    const QStringList fichiers{kFrontale, kSecurite, kBaseExemple};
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
    ASSERT_EQ(PrepareDossierDonnees(folder->path(), donnees), QString());
    EXPECT_EQ(fileHash(donnees + kFrontale), frontale);
    EXPECT_EQ(fileHash(donnees + kSecurite), modeles[kSecurite]);
    EXPECT_FALSE(QFileInfo::exists(donnees + kBaseExemple));

    // The program folder as data folder (a build folder, VADU_HOME): nothing to do.
    ASSERT_TRUE(QFile::remove(folder->file(kBaseExemple)));
    EXPECT_EQ(PrepareDossierDonnees(folder->path(), folder->path()), QString());
    EXPECT_FALSE(QFileInfo::exists(folder->file(kBaseExemple)));
    EXPECT_EQ(RepDonnees(), gRepAppli);

    // A folder that cannot be made gives the reason.
    EXPECT_FALSE(PrepareDossierDonnees(folder->path(), QStringLiteral("/dev/null/Vadu8/")).isEmpty());
}

TEST(FichierDemande, TheFirstArgumentThatIsNoOption)
{
    const QString ici = QDir::currentPath();
    const std::pair<QStringList, QString> cas[] = {
        {{"vadu"}, ""},
        {{"vadu", "/caves/Ma cave.mdb"}, "/caves/Ma cave.mdb"},
        {{"vadu", "cave.mdb"}, ici + "/cave.mdb"},
        {{"vadu", "--reverse", "", "/a/b.mbk", "/c.mdb"}, "/a/b.mbk"},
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

}  // namespace
