// The end of the desktop session (SIGTERM) ends the program from any modal,
// with its quitting steps and without a crash: each case runs in a program of
// its own, which receives the signal while the modal shows.
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <gtest/gtest.h>

#include "DbSupport.h"
#include "TestSupport.h"
#include "app/FormBase.h"
#include "app/Fintro.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Fin.h"
#include "platform/ui/Modal.h"
#include "ui/main/Fvadu1.h"
#include "ui/main/Demarrage.h"

using testsupport::FrameTest;

namespace {

// The modal each case waits for before the signal; the Open dialog is given a
// name that does not exist first, and its "not found" box is the one awaited.
bool Attendue(const QByteArray& cas, QWidget* m)
{
    if (cas == "connexion")
        return m && m->objectName() == QLatin1String("FvaduU");
    if (auto* d = qobject_cast<QFileDialog*>(m)) {
        d->selectFile(QStringLiteral("absente.mdb"));
        QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
        return false;
    }
    return qobject_cast<QMessageBox*>(m) != nullptr;
}

// Run by the test below in a program of its own.
TEST(FinDeSession, Enfant)
{
    const QByteArray cas = qgetenv("VADU_FIN_ENFANT");
    if (cas.isEmpty())
        GTEST_SKIP() << "started by TheEndOfTheSessionEndsTheProgramFromAnyModal";
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, qEnvironmentVariable("VADU_REGLAGES"));
    qputenv("VADU_HOME", qgetenv("VADU_FIN_DOSSIER"));
    Fintro::intervalles() = {5, 10, 10};
    // The program's own end of the session; it says when its steps ran.
    ui::InstallSessionEnd([] {
        FinDeSession();
        std::printf("quitting steps, main window %s, cellar %s\n", FormBase::Forme("Fvadu1") ? "open" : "closed",
                    gBaseOuverte != 0 ? "open" : "closed");
        std::fflush(stdout);
    });
    // Ending the program ends this one, as it ends the program.
    ui::SetEndProgramHandler(nullptr);
    QTimer guet;
    QObject::connect(&guet, &QTimer::timeout, [&] {
        if (Attendue(cas, QApplication::activeModalWidget())) {
            guet.stop();
            ::kill(::getpid(), SIGTERM);
        }
    });
    guet.start(20);
    ASSERT_TRUE(Main());
    if (cas == "ouvrir") {
        // The open command, run from the event loop as a click runs it.
        QTimer::singleShot(0, [] { static_cast<Fvadu1*>(FormBase::Forme("Fvadu1"))->MFOuv_Click(); });
        QApplication::exec();
    } else {
        ui::RunQuitSteps();
    }
    EXPECT_TRUE(ui::EndRequested());
    EXPECT_EQ(FormBase::Forme("Fvadu1"), nullptr);
    EXPECT_EQ(gBaseOuverte, 0);
    // The cellar of the next start is the one of this start.
    EXPECT_EQ(settings::Get("FicPath"), qEnvironmentVariable("VADU_FIN_CAVE"));
}

TEST_F(FrameTest, TheEndOfTheSessionEndsTheProgramFromAnyModal)
{
    PrepareFichiersProgramme(folder->path());
    const QString exemple = folder->file(kBaseExemple);
    testsupport::CopieBaseExemple(*folder, exemple);
    folder->write("notes.txt", "shopping list");
    struct Cas {
        const char* nom;
        QString cave;  // FicPath
        bool login;
    };
    const Cas cas[] = {
        {"message", folder->file("notes.txt"), false},  // "cannot be opened: ... ends in .mdb or .mbk"
        {"ouvrir", exemple, false},                     // the Open dialog and its "not found" box
        {"connexion", exemple, true},                   // the login dialog
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        QTemporaryDir reglages;
        QTemporaryDir temp;
        {
            QSettings s(reglages.filePath("Vadu8/Vadu8.ini"), QSettings::IniFormat);
            s.setValue("Settings/Language", "English");
            s.setValue("Settings/FicPath", c.cave);
            s.setValue("Settings/Login", c.login ? "1" : "0");
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VADU_FIN_ENFANT", c.nom);
        env.insert("VADU_FIN_DOSSIER", folder->path());
        env.insert("VADU_FIN_CAVE", c.cave);
        env.insert("VADU_REGLAGES", reglages.path());
        env.insert("TMPDIR", temp.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess programme;
        programme.setProcessEnvironment(env);
        programme.setProcessChannelMode(QProcess::MergedChannels);
        programme.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=FinDeSession.Enfant"});
        ASSERT_TRUE(programme.waitForFinished(120000));
        const QByteArray sortie = programme.readAll();
        EXPECT_EQ(programme.exitStatus(), QProcess::NormalExit) << sortie.constData();
        EXPECT_EQ(programme.exitCode(), 0) << sortie.constData();
        EXPECT_EQ(sortie.count("quitting steps, main window closed, cellar closed"), 1) << sortie.constData();
        // The login ends the program where it stands, after the same steps.
        if (!c.login) {
            EXPECT_TRUE(sortie.contains("[  PASSED  ] 1 test")) << sortie.constData();
        }
    }
}

}  // namespace
