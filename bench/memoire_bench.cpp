// A scripted run of the program on a large cellar: the program starts as it
// does (splash, main window) on a copy of FILE with the owner of the most
// movements chosen, opens the stock report from the main window's button,
// then ends; its peak memory is printed (run it under /usr/bin/time -v for
// the system's own figure). Modals are answered by an empty script.
//
//   memoire_bench FILE     (FILE made by gen_cellar)
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <cstdio>
#include <sqlite3.h>

#include "Mesure.h"
#include "app/Fintro.h"
#include "app/FormBase.h"
#include "app/MVadu1.h"
#include "db/Connexion.h"
#include "db/Setting.h"
#include "db/TableSet.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Modal.h"
#include "reports/Fvadu5.h"
#include "ui/main/Fvadu1.h"

namespace {

int busiestOwner(const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT Cli_Id FROM (SELECT Cli_Id FROM Entree UNION ALL SELECT Cli_Id FROM Sortie) "
                       "GROUP BY Cli_Id ORDER BY count(*) DESC LIMIT 1",
                       -1, &st, nullptr);
    const int owner = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return owner;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2 || !QFile::exists(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: memoire_bench FILE   (FILE made by gen_cellar)\n");
        return 2;
    }
    // A program folder of its own: the files of data/, the settings beside them.
    QTemporaryDir dossier;
    QTemporaryDir reglages;
    QDirIterator it(QStringLiteral(VADU_SOURCE_DATA), QDir::Files, QDirIterator::Subdirectories);
    const QDir source(QStringLiteral(VADU_SOURCE_DATA));
    while (it.hasNext()) {
        it.next();
        const QString nom = source.relativeFilePath(it.filePath());
        QDir(dossier.path()).mkpath(QFileInfo(nom).path());
        QFile::copy(it.filePath(), dossier.filePath(nom));
    }
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, reglages.path());
    qputenv("VADU_HOME", QFile::encodeName(dossier.path()));
    const QString cave = dossier.filePath(QStringLiteral("cave.mdb"));
    QFile::copy(QString::fromLocal8Bit(argv[1]), cave);
    QFile::setPermissions(cave, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const int owner = busiestOwner(cave);

    // The owner is a setting of the front database, which the program makes at its first start.
    PrepareFichiersProgramme(dossier.path());
    Setting_Save(gSetting, QStringLiteral("Owner"), QString::number(owner));
    DB_Close();
    settings::Save(QStringLiteral("FicPath"), cave);
    settings::Save(QStringLiteral("Language"), QStringLiteral("English"));

    ui::ModalScript reponses;  // any modal is answered and told on standard error
    Fintro::intervalles() = {5, 10, 10};
    QElapsedTimer t;
    t.start();
    if (!Main()) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    auto* principale = static_cast<Fvadu1*>(FormBase::Forme(QStringLiteral("Fvadu1")));
    if (!principale) {
        std::fprintf(stderr, "no main window\n");
        return 1;
    }
    const qint64 demarrage = t.restart();
    principale->MCde[2]->click();  // the stock report
    QApplication::processEvents();
    auto* etat = qobject_cast<Fvadu5*>(FormBase::Forme(QStringLiteral("Fvadu5")));
    const qint64 rapport = t.elapsed();
    std::printf("owner %d: stock report of %d rows open; start %lld ms, report %lld ms; peak RSS %.1f MB\n",
                owner, etat ? etat->ListView1->topLevelItemCount() : -1, demarrage, rapport,
                mesure::memoireKb("VmHWM:") / 1024.0);
    std::fflush(stdout);
    std::_Exit(0);  // the figures are taken: no closing dialogue
}
