// A scripted run of the program on a large cellar: the program starts as it
// does (splash, main window) on a copy of FILE, then runs the main window's
// report commands as a user does, each from the command to its report window
// shown and its list painted once: the stock report (opened, closed, opened
// again), the wines to drink, the entries and the exits of the whole period,
// the stock by the seven descriptive criteria. Each figure is printed beside
// the report's query alone on raw SQLite, with the memory the window added.
// Run it under /usr/bin/time -v for the system's own peak. Modals are
// answered by an empty script (any one is told on standard error).
//
//   memoire_bench FILE [--owner N] [--only stock|drink|entries|exits|criteria] [--openings N]
//
// (FILE made by gen_cellar; --only runs one command, for a profiler;
// --openings N then opens the stock report and the entries and exits of the
// whole period in turn, N openings in all, telling the resident memory after
// each three.) The
// commands run twice, each time in a program started anew: a first session
// in a new program folder (where the windows write their settings as they
// first read them), then a later one in the same folder, as a user's.
// The owner: the one holding the most stock lines with bottles, unless given.
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <sqlite3.h>

#include "Brut.h"
#include "Mesure.h"
#include "Programme.h"
#include "Session.h"
#include "base/EtatRapport.h"
#include "app/FormBase.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "platform/adodb/Connection.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Instance.h"
#include "platform/ui/Modal.h"
#include "platform/vb/Vb.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Fvadu5.h"
#include "reports/Fvadu6.h"
#include "reports/Fvadu8.h"
#include "reports/FvaduA.h"
#include "reports/Requetes.h"
#include "ui/main/Fvadu1.h"

namespace {

// Resets the peak resident memory to the present one (Linux).
void RazPic()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

using session::Ferme;
using session::FermeRapport;
using session::Ouvre;
using session::Rapport;

session::Peinture* gPeinture = nullptr;

struct Mesure {
    double ms = 0;
    double avantMb = 0, picMb = 0;
    double cacheMb = 0;  // what the engine's page cache of the cellar grew by
    int rangees = -1;
};

double CacheMb()
{
    int courant = 0, pic = 0;
    if (!gCnx || !gCnx->Handle() ||
        sqlite3_db_status(gCnx->Handle(), SQLITE_DBSTATUS_CACHE_USED, &courant, &pic, 0) != SQLITE_OK)
        return 0;
    return courant / 1048576.0;
}

// Runs a command (which ends with the report window open), waits for the
// list painted: its time and the memory it took.
Mesure Chronometre(const std::function<void()>& commande)
{
    Mesure m;
    QApplication::processEvents();
    m.avantMb = mesure::memoireKb("VmRSS:") / 1024.0;
    const double cache = CacheMb();
    RazPic();
    gPeinture->peinte = false;
    QElapsedTimer t;
    t.start();
    commande();
    const bool peinte = session::AttendPeinture(*gPeinture);
    m.ms = double(t.nsecsElapsed()) / 1e6;
    m.picMb = mesure::memoireKb("VmHWM:") / 1024.0;
    m.cacheMb = CacheMb() - cache;
    if (!peinte)
        std::fprintf(stderr, "the report's list was not painted\n");
    if (Fvadu5* r = Rapport())
        m.rangees = r->ListView1->topLevelItemCount();
    return m;
}

void Ligne(const char* quoi, const Mesure& m, double brut, long long brutes)
{
    mesure::report("window", QStringLiteral("%1 (%2 rows)").arg(QLatin1String(quoi)).arg(m.rangees), m.ms, brut);
    std::printf("%-52s memory %.1f MB before, peak %.1f MB: %+.1f MB (engine's page cache %+.1f MB)\n", "",
                m.avantMb, m.picMb, m.picMb - m.avantMb, m.cacheMb);
    if (brutes >= 0 && m.rangees >= 0 && brutes < m.rangees)
        std::fprintf(stderr, "  raw query gave %lld rows\n", brutes);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString fourni = mesure::Cave(argc, argv,
                                        "memoire_bench FILE [--owner N] [--only "
                                        "stock|drink|entries|exits|criteria] [--openings N]   (FILE made by gen_cellar)");
    if (fourni.isEmpty())
        return 2;
    int owner = 0, ouvertures = 0;
    QString seule, dossierFait, reglagesFaits;
    for (int i = 2; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--owner"))
            owner = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--only"))
            seule = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--openings"))
            ouvertures = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--folder"))  // a program folder a first session has used
            dossierFait = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--settings"))
            reglagesFaits = QString::fromLocal8Bit(argv[++i]);
    }
    auto partie = [&seule](const char* nom) { return seule.isEmpty() || seule == QLatin1String(nom); };
    // A program folder of its own: the files of data/, the settings beside
    // them; the later session uses the first one's.
    std::optional<QTemporaryDir> dossierTemp, reglagesTemp;
    if (dossierFait.isEmpty())
        dossierTemp.emplace();
    if (reglagesFaits.isEmpty())
        reglagesTemp.emplace();
    const QString dossier = dossierTemp ? dossierTemp->path() : dossierFait;
    const QString reglages = reglagesTemp ? reglagesTemp->path() : reglagesFaits;
    const QString cave = QDir(dossier).filePath(QStringLiteral("cave.mdb"));
    session::Dossiers(dossier, reglages);
    if (dossierFait.isEmpty()) {
        if (owner == 0)
            owner = session::ProprietaireStock(fourni);
        session::PrepareDossier(QStringLiteral(VADU_SOURCE_DATA), fourni, dossier, reglages, owner);

        // A first session in the new folder (its windows' settings written as
        // they are first read), then the session timed here in the same folder.
        std::printf("a first session, in a new program folder:\n");
        std::fflush(stdout);
        QStringList args{QString::fromLocal8Bit(argv[1]), QStringLiteral("--folder"), dossier,
                         QStringLiteral("--settings"), reglages, QStringLiteral("--owner"), QString::number(owner)};
        if (!seule.isEmpty())
            args << QStringLiteral("--only") << seule;
        if (ouvertures > 0)
            args << QStringLiteral("--openings") << QString::number(ouvertures);
        QProcess::execute(QCoreApplication::applicationFilePath(), args);
        std::printf("a later session, in the same folder:\n");
        std::fflush(stdout);
    }

    ui::ModalScript reponses;  // any modal is answered and told on standard error
    session::Peinture peinture;
    gPeinture = &peinture;
    app.installEventFilter(&peinture);
    QElapsedTimer t;
    t.start();
    Fvadu1* principale = session::Demarre();
    if (!principale)
        return 1;
    const qint64 demarrage = t.elapsed();
    std::printf("owner %d: %lld stock lines with bottles, %lld entries, %lld exits; start %lld ms, "
                "main window %.1f MB\n",
                owner,
                session::Scalaire(cave, "SELECT count(*) FROM Solde WHERE Cli_Id = ? AND QtéCnt > 0", owner),
                session::Scalaire(cave, "SELECT count(*) FROM Entree WHERE Cli_Id = ?", owner),
                session::Scalaire(cave, "SELECT count(*) FROM Sortie WHERE Cli_Id = ?", owner), demarrage,
                mesure::memoireKb("VmRSS:") / 1024.0);
    sqlite3* db = gCnx->Handle();
    long long brutes = 0;
    auto brut = [&](const TexteRequete& q) { return mesure::brutMs(db, 3, q, brutes); };
    auto disposition = [] { return int16_t(std::max(0, gChoixEtat - 1)); };

    // The stock report from the main window's button, then again.
    Mesure m;
    double b = 0;
    if (partie("stock")) {
    m = Chronometre([&] { principale->MCde[2]->click(); });
    b = brut(TexteEtat_Std(disposition()));
    Ligne("stock report, first opening", m, b, brutes);
    // Beside its query's first run: the pages read again as at the session's start.
    mesure::report("window", QStringLiteral("  beside the query's first run"), m.ms,
                   mesure::brutMs(db, 3, TexteEtat_Std(disposition()), brutes, true));
    FermeRapport();
    m = Chronometre([&] { principale->MCde[2]->click(); });
    b = brut(TexteEtat_Std(disposition()));
    Ligne("stock report, opened again", m, b, brutes);
    FermeRapport();
    }

    // The wines to drink now, from the filter window's confirmation.
    if (auto* a = partie("drink") ? Ouvre<FvaduA>(principale, "MEaCo", "FvaduA") : nullptr) {
        a->Option1->setChecked(true);
        m = Chronometre([&] { a->Valider->click(); });
        b = brut(TexteEtat_Std(disposition()));
        Ligne("wines to drink now", m, b, brutes);
        FermeRapport();
        Ferme(a);
    }

    // The entries and the exits of the whole period, from the period window's confirmation.
    const char* const listes[][3] = {{"entries", "LMESt", "entries of the whole period"},
                                     {"exits", "LMSSt", "exits of the whole period"}};
    for (const auto& [partieListe, commande, quoi] : listes) {
        auto* p = partie(partieListe) ? Ouvre<Fvadu8>(principale, commande, "Fvadu8") : nullptr;
        if (!p)
            continue;
        p->Option1->setChecked(true);
        m = Chronometre([&] { p->OK->click(); });
        b = brut(TexteEnt_Std(disposition()));
        Ligne(quoi, m, b, brutes);
        FermeRapport();
        Ferme(p);
    }

    // The stock by the seven descriptive criteria (merged rows), from the criteria window's confirmation.
    if (auto* c = partie("criteria") ? Ouvre<Fvadu6>(principale, "MESp", "Fvadu6") : nullptr) {
        for (const char* critere : {"Country", "Region", "Colour", "Appellation", "Wine", "Vintage", "Container"}) {
            const auto trouves = c->Crit1->findItems(QLatin1String(critere), Qt::MatchExactly);
            if (trouves.isEmpty())
                continue;
            c->Crit1->setCurrentItem(trouves[0]);
            c->Crit1_Click();
            c->ValSel_Click();
        }
        m = Chronometre([&] { c->OK->click(); });
        b = brut(TexteEtat_Sp());
        Ligne("stock by seven criteria, merged", m, b, brutes);
        FermeRapport();
        Ferme(c);
    }
    // The lists opened again and again: the memory they keep stays what it was after the first three.
    if (ouvertures > 0) {
        std::printf("%d openings, the stock report and the entries and exits of the whole period in turn; "
                    "resident memory after each three, in MB:\n ",
                    ouvertures);
        for (int n = 0; n < ouvertures; ++n) {
            if (n % 3 == 0) {
                m = Chronometre([&] { principale->MCde[2]->click(); });
                FermeRapport();
            } else {
                auto* p = Ouvre<Fvadu8>(principale, n % 3 == 1 ? "LMESt" : "LMSSt", "Fvadu8");
                if (!p) {
                    std::fprintf(stderr, "the period window did not open\n");
                    break;
                }
                p->Option1->setChecked(true);
                m = Chronometre([&] { p->OK->click(); });
                FermeRapport();
                Ferme(p);
            }
            if (n % 3 == 2 || n == ouvertures - 1) {
                std::printf(" %.1f", mesure::memoireKb("VmRSS:") / 1024.0);
                std::fflush(stdout);
            }
        }
        std::printf("\n");
    }
    // The figures are taken: no closing dialogue, but nothing left behind
    // (the program folder holds a whole copy of the cellar).
    std::fflush(stdout);
    ui::ReleaseInstance();
    if (dossierTemp)
        dossierTemp->remove();
    if (reglagesTemp)
        reglagesTemp->remove();
    std::_Exit(0);
}
