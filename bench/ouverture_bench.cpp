// Times the opening of large cellars as the program opens them (Ouvrir_Base:
// the checks of the file, the front database, the table set, the first rows),
// beside the engine's own check of the same file (PRAGMA quick_check on a raw
// connection) in the same run, with the ratio:
//   - changed: the file met for the first time, or changed since it was last
//     read whole: every page is read before the opening;
//   - unchanged: its schema only before the opening, its pages read after it
//     on a connection of their own, writes held until then;
// and the time from the start of the program to its main window shown, for
// both (each in a program started anew, the splash's waits shortened).
//
//   ouverture_bench FILE [FILE...]     (FILEs made by gen_cellar)
//
// Each FILE is copied into a program folder of its own first, and left as it was.
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

#include "Mesure.h"
#include "Programme.h"
#include "app/Fintro.h"
#include "app/FormBase.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "db/TableSet.h"
#include "platform/adodb/Collation.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Modal.h"
#include "ui/main/Demarrage.h"

namespace {

double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The engine's check of its pages, on a raw connection that reads only.
double QuickCheck(const QString& fichier)
{
    return mesure::bestMs(3, [&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(fichier).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        adodb::registerCollation(db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            if (std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok") != 0)
                std::fprintf(stderr, "quick_check: %s\n", sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        sqlite3_close(db);
    });
}

// A program folder: the program's files, its front database and workgroup file.
void PrepareDossier(const QString& dossier, const QString& reglages)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, reglages);
    qputenv("VADU_HOME", QFile::encodeName(dossier));
    mesure::CopieDossier(QStringLiteral(VADU_SOURCE_DATA), dossier);
    PrepareFichiersProgramme(dossier);
    gRepAppli = dossier + u'/';
    gFicLang = gRepAppli + QStringLiteral("English.lang");
    gLangueChoix = gLangue = QStringLiteral("English");
    strFormTrt = QStringLiteral("Lang");
    settings::Save(QStringLiteral("Language"), QStringLiteral("English"));
}

// One opening through Ouvrir_Base; false (told) when the cellar did not open.
bool Ouvre(const QString& cave)
{
    gFicPath = cave;
    Ouvrir_Base();
    if (gBaseOuverte == 0) {
        std::fprintf(stderr, "the cellar did not open: %s\n", qUtf8Printable(cave));
        return false;
    }
    return true;
}

// The child: the program started, until its main window shows.
int Demarrage(const QString& dossier, const QString& reglages, const QString& cave, bool change)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, reglages);
    qputenv("VADU_HOME", QFile::encodeName(dossier));
    settings::Save(QStringLiteral("FicPath"), cave);
    if (change)
        settings::Save(QStringLiteral("CaveLue"), QString());
    ui::ModalScript aucun;  // any modal is told on standard error
    Fintro::intervalles() = {1, 1, 1};
    QElapsedTimer t;
    t.start();
    if (!Main())
        return 1;
    FormBase* principale = FormBase::Forme(QStringLiteral("Fvadu1"));
    while (principale && !principale->isVisible())
        QApplication::processEvents();
    const double montree = ms(t);
    AttendControleDiffere();
    std::printf("%.1f %.1f\n", montree, ms(t));
    std::fflush(stdout);
    FinDeSession();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 6 && std::strcmp(argv[1], "--main") == 0)
        return Demarrage(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QString::fromLocal8Bit(argv[4]), std::strcmp(argv[5], "changed") == 0);
    mesure::AideDemandee(argc, argv, "ouverture_bench FILE [FILE...]");
    if (argc < 2) {
        std::fprintf(stderr, "usage: ouverture_bench FILE [FILE...]\n");
        return 2;
    }
    for (int a = 1; a < argc; ++a) {
        const QString fourni = QString::fromLocal8Bit(argv[a]);
        if (!QFileInfo(fourni).isFile()) {
            std::fprintf(stderr, "no file %s\n", argv[a]);
            return 2;
        }
        QTemporaryDir dossier;
        QTemporaryDir reglages;
        PrepareDossier(dossier.path(), reglages.path());
        const QString cave = dossier.filePath(QStringLiteral("cave.mdb"));
        QFile::copy(fourni, cave);
        QFile::setPermissions(cave, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        std::printf("%s: %.1f MB\n", argv[a], double(QFileInfo(cave).size()) / (1 << 20));

        const double brut = QuickCheck(cave);
        double change = 1e300;
        double inchange = 1e300;
        double pages = 1e300;
        for (int i = 0; i < 3; ++i) {
            // Changed: the last whole reading forgotten.
            settings::Save(QStringLiteral("CaveLue"), QString());
            QElapsedTimer t;
            t.start();
            if (!Ouvre(cave))
                return 1;
            change = std::min(change, ms(t));
            DB_Close();
            // Unchanged since: its pages read after the opening.
            t.start();
            if (!Ouvre(cave))
                return 1;
            inchange = std::min(inchange, ms(t));
            AttendControleDiffere();
            pages = std::min(pages, ms(t));
            DB_Close();
        }
        mesure::report("ours", QStringLiteral("PRAGMA quick_check (raw, the engine's check)"), brut, brut);
        mesure::report("ours", QStringLiteral("opening, changed (every page read first)"), change, brut);
        mesure::report("ours", QStringLiteral("opening, unchanged (schema only first)"), inchange, brut);
        mesure::report("ours", QStringLiteral("  ... until its pages are read (writes go)"), pages, brut);

        // The program started anew, until its main window shows.
        for (const char* cas : {"changed", "unchanged"}) {
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--main"), dossier.path(), reglages.path(), cave, QString::fromLatin1(cas)});
            p.waitForFinished(-1);
            const QList<QByteArray> t = p.readAllStandardOutput().trimmed().split(' ');
            std::printf("%-52s %s ms (pages read: %s ms)\n",
                        qUtf8Printable(QStringLiteral("start to main window shown, %1").arg(QLatin1String(cas))),
                        t.value(0).constData(), t.value(1).constData());
        }
        std::fflush(stdout);
    }
    return 0;
}
