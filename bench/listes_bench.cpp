// Times the first and the next openings of the long report lists in a
// program just started, as the user opens them from the main window: the
// stock report (its button), the wines to drink now (the filter window's
// first choice, timed from its confirmation), the entries and the exits of
// the whole period (the period window's first choice, timed from its
// confirmation), each from
// the command to the report's window drawn (shown, its list painted), beside
// the statements its first opening ran, run again on raw SQLite in the same
// session, the report's own query alone and the workbook export of the same
// list:
//   listes_bench FILE... [--rounds N] [--only stock|drink|entries|exits] [--cold] [--keep]
// Each command runs in programs started anew on a copy of FILE in a program
// folder of its own (a first session there has opened every list once, so
// that the cellar opens as an unchanged one and its windows' settings are
// written): once as the program runs it, the reading of the cellar's pages
// going on meanwhile, once after that reading's end. The main thread's CPU
// time beside each time tells what was spent waiting. --cold: the cellar's
// pages are dropped from the system's cache before each program starts.
// --keep leaves the program folder and tells it, for a profiler to run a
// session there: listes_bench --seance entries --folder F --settings S --rounds 1
#include <QtCore/QDate>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

#include "Brut.h"
#include "Session.h"
#include "base/MVadu1.h"
#include "db/Connexion.h"
#include "db/cellar/Ouverture.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/Instance.h"
#include "platform/ui/Modal.h"
#include "reports/EtatsGlobaux.h"
#include "reports/Export.h"
#include "reports/Fvadu8.h"
#include "reports/FvaduA.h"
#include "reports/Requetes.h"

namespace {

constexpr const char* kUsage = "listes_bench FILE... [--rounds N] [--only stock|drink|entries|exits] [--cold] "
                               "[--keep]   (FILEs made by gen_cellar)";

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The page faults of the main thread so far.
long Fautes()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt + u.ru_majflt;
}

// The system's cache lets the file's pages go (a program started on a cellar read long ago).
void Oublie(const QString& fichier)
{
    const int fd = ::open(QFile::encodeName(fichier).constData(), O_RDONLY);
    if (fd < 0)
        return;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

struct Temps {
    double ms = 0, cpu = 0;
    long fautes = 0;
};

// What a session measured of one command: each opening, the rows shown, the
// workbook export, the reading statements of its first opening.
struct Mesures {
    std::vector<Temps> temps;
    int rangees = 0;
    double classeur = 0;
    std::vector<QByteArray> lectures;
};

// A command, until the report's window is drawn (a profiler sees it by its name:
// valgrind --tool=callgrind --toggle-collect='*Chronometre*').
[[gnu::noinline]] Temps Chronometre(const std::function<void()>& lance, session::Peinture& peinture)
{
    peinture.peinte = false;
    QElapsedTimer t;
    const double cpu = CpuMs();
    const long fautes = Fautes();
    t.start();
    lance();
    const bool peinte = session::AttendPeinture(peinture);
    const Temps r{double(t.nsecsElapsed()) / 1e6, CpuMs() - cpu, Fautes() - fautes};
    if (!peinte)
        std::fprintf(stderr, "the report's list was not painted\n");
    return r;
}

// Opens a list as the user does, times it until its window is drawn, exports
// it to a workbook when asked, and closes it.
Temps Ouverture(Fvadu1* principale, session::Peinture& peinture, const QString& commande, Mesures& m,
                bool exporte)
{
    const bool stock = commande == u"stock";
    FormBase* avant = nullptr;  // the window the report is opened from
    std::function<void()> lance;
    if (stock) {
        lance = [&] { principale->MCde[2]->click(); };
    } else if (commande == u"drink") {
        auto* filtre = session::Ouvre<FvaduA>(principale, "MEaCo", "FvaduA");
        if (!filtre) {
            std::fprintf(stderr, "no filter window\n");
            std::_Exit(1);
        }
        avant = filtre;
        filtre->Option1->setChecked(true);
        lance = [filtre] { filtre->Valider->click(); };
    } else {
        auto* periode = session::Ouvre<Fvadu8>(principale, commande == u"entries" ? "LMESt" : "LMSSt", "Fvadu8");
        if (!periode) {
            std::fprintf(stderr, "no period window\n");
            std::_Exit(1);
        }
        avant = periode;
        periode->Option1->setChecked(true);
        lance = [periode] { periode->OK->click(); };
    }
    QApplication::processEvents();
    const Temps r = Chronometre(lance, peinture);
    if (Fvadu5* f = session::Rapport()) {
        m.rangees = f->ListView1->topLevelItemCount();
        if (exporte) {
            const QString xlsx = QDir::temp().filePath(
                QStringLiteral("listes_bench-%1.xlsx").arg(QCoreApplication::applicationPid()));
            QString erreur;
            m.classeur = mesure::bestMs(1, [&] { ClasseurXlsx(f->ListView1, xlsx, erreur); });
            QFile::remove(xlsx);
        }
    }
    session::FermeRapport();
    if (avant)
        session::Ferme(avant);
    return r;
}

// One session: the program started, the commands run in turn `rounds` times
// (the first round the first of the session), then their raw queries.
int Seance(const QStringList& commandes, int rounds, bool attend, bool prepare)
{
    ui::ModalScript reponses;  // any modal is answered and told on standard error
    session::Peinture peinture;
    qApp->installEventFilter(&peinture);
    QElapsedTimer depart;
    depart.start();
    Fvadu1* principale = session::Demarre();
    if (!principale)
        return 1;
    const qint64 demarrage = depart.elapsed();
    if (attend)
        AttendControleDiffere();
    std::vector<Mesures> mesures(size_t(commandes.size()));
    for (int r = 0; r < rounds; ++r)
        for (qsizetype c = 0; c < commandes.size(); ++c) {
            Mesures& m = mesures[size_t(c)];
            // What the first opening asks of the engine.
            std::optional<mesure::Releve> releve;
            if (r == 0)
                releve.emplace(gCnx->Handle());
            m.temps.push_back(Ouverture(principale, peinture, commandes[c], m, r == rounds - 1 && !prepare));
            if (releve)
                m.lectures = std::move(releve->lectures);
        }
    for (qsizetype c = 0; c < commandes.size() && !prepare; ++c) {
        const QString& commande = commandes[c];
        const Mesures& m = mesures[size_t(c)];
        const bool stock = commande == u"stock";
        long long brutes = 0;
        const auto disposition = int16_t(std::max(0, gChoixEtat - 1));
        // The report's mode; the period is the one the period window left.
        const bool boire = commande == u"drink";
        gModeEtat = stock || boire           ? QStringLiteral("0")
                    : commande == u"entries" ? QStringLiteral("1")
                                             : QStringLiteral("2");
        // The wines to drink now: this month's.
        gFiltreBoire = boire ? QStringLiteral("1") : QStringLiteral("0");
        const QDate aujourdhui = vb::oleToDate(vb::Date());
        gRefDebut = boire ? aujourdhui.year() * 100 + aujourdhui.month() : 0;
        gTypeMvt = commande == u"exits" ? 8 : 7;
        const TexteRequete requete = stock || boire ? TexteEtat_Std(disposition) : TexteEnt_Std(disposition);
        const double requeteSeule = mesure::brutMs(gCnx->Handle(), 3, requete, brutes);
        // The first opening's statements, best of three, then as a session's first command runs them.
        const double brut = mesure::brutReleveMs(gCnx->Handle(), 3, m.lectures, brutes);
        const double premier = mesure::brutReleveMs(gCnx->Handle(), 3, m.lectures, brutes, true);
        QString ligne = QStringLiteral("%1 (owner %8, %2 rows, %3): start %4 ms; first %5 ms (CPU %6, %7 faults)")
                            .arg(commande)
                            .arg(m.rangees)
                            .arg(attend ? QStringLiteral("after the pages' reading")
                                        : QStringLiteral("pages read meanwhile"))
                            .arg(demarrage)
                            .arg(m.temps[0].ms, 0, 'f', 0)
                            .arg(m.temps[0].cpu, 0, 'f', 0)
                            .arg(m.temps[0].fautes)
                            .arg(gClient.Cli_Id);
        QStringList suivantes;
        double pire = 0;
        for (size_t i = 1; i < m.temps.size(); ++i) {
            suivantes
                << QStringLiteral("%1 (CPU %2)").arg(m.temps[i].ms, 0, 'f', 0).arg(m.temps[i].cpu, 0, 'f', 0);
            pire = std::max(pire, m.temps[i].ms);
        }
        if (!suivantes.isEmpty())
            ligne += QStringLiteral(", next ") + suivantes.join(QStringLiteral(", "));
        ligne += QStringLiteral("; raw: its %1 statements %2 ms (first run %3), the report's query %4 ms;"
                                " workbook %5 ms; first/raw first run %6, slowest next/raw %7")
                     .arg(m.lectures.size())
                     .arg(brut, 0, 'f', 0)
                     .arg(premier, 0, 'f', 0)
                     .arg(requeteSeule, 0, 'f', 0)
                     .arg(m.classeur, 0, 'f', 0)
                     .arg(m.temps[0].ms / premier, 0, 'f', 2)
                     .arg(m.temps.size() > 1 ? pire / brut : 0, 0, 'f', 2);
        std::printf("  %s\n", ligne.toUtf8().constData());
        std::fflush(stdout);
    }
    // The figures are taken: no closing dialogue.
    ui::ReleaseInstance();
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mesure::AideDemandee(argc, argv, kUsage);
    QStringList fichiers;
    QString seule, seance, dossier, reglages;
    int rounds = 3;
    bool froid = false, attend = false, prepare = false, garde = false;
    for (int i = 1; i < argc; ++i) {
        const bool suivant = i + 1 < argc;
        if (!std::strcmp(argv[i], "--only") && suivant)
            seule = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--rounds") && suivant)
            rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--cold"))
            froid = true;
        else if (!std::strcmp(argv[i], "--keep"))
            garde = true;
        // A session, started by the benchmark itself.
        else if (!std::strcmp(argv[i], "--seance") && suivant)
            seance = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--folder") && suivant)
            dossier = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--settings") && suivant)
            reglages = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--wait"))
            attend = true;
        else if (!std::strcmp(argv[i], "--prepare"))
            prepare = true;
        else if (argv[i][0] != '-' && QFile::exists(QString::fromLocal8Bit(argv[i])))
            fichiers << QString::fromLocal8Bit(argv[i]);
        else {
            std::fprintf(stderr, "usage: %s\n", kUsage);
            return 2;
        }
    }
    const QStringList commandes{QStringLiteral("stock"), QStringLiteral("drink"), QStringLiteral("entries"),
                                QStringLiteral("exits")};
    if ((fichiers.isEmpty() && seance.isEmpty()) || rounds < 1 || rounds > 20 ||
        (!seule.isEmpty() && !commandes.contains(seule))) {
        std::fprintf(stderr, "usage: %s\n", kUsage);
        return 2;
    }
    if (!seance.isEmpty()) {
        session::Dossiers(dossier, reglages);
        return Seance(seance.split(u','), rounds, attend, prepare);
    }
    for (const QString& fourni : fichiers) {
        QTemporaryDir dossierTemp, reglagesTemp;
        if (garde) {
            dossierTemp.setAutoRemove(false);
            reglagesTemp.setAutoRemove(false);
            std::printf("kept: --folder %s --settings %s\n", dossierTemp.path().toUtf8().constData(),
                        reglagesTemp.path().toUtf8().constData());
        }
        const int owner = session::ProprietaireStock(fourni);
        const QString cave = session::PrepareDossier(QStringLiteral(VADU_SOURCE_DATA), fourni,
                                                     dossierTemp.path(), reglagesTemp.path(), owner);
        std::printf("%s: %.1f MB\n", QFileInfo(fourni).fileName().toUtf8().constData(),
                    QFileInfo(cave).size() / 1048576.0);
        std::fflush(stdout);
        const QStringList base{QStringLiteral("--folder"),   dossierTemp.path(),
                               QStringLiteral("--settings"), reglagesTemp.path(),
                               QStringLiteral("--rounds"),   QString::number(rounds)};
        // The first session: every list opened once, the cellar read whole.
        for (const QString& c : commandes)
            if (seule.isEmpty() || c == seule)
                QProcess::execute(
                    QCoreApplication::applicationFilePath(),
                    QStringList{QStringLiteral("--seance"), c, QStringLiteral("--folder"), dossierTemp.path(),
                                QStringLiteral("--settings"), reglagesTemp.path(), QStringLiteral("--rounds"),
                                QStringLiteral("1"), QStringLiteral("--wait"), QStringLiteral("--prepare")});
        // Each list first in a program just started; then the stock report and the period's lists in
        // turn, as a user goes from one to another (the program keeps the rows of the last three
        // lists read).
        QStringList seances;
        for (const QString& c : commandes)
            if (seule.isEmpty() || c == seule)
                seances << c;
        if (seule.isEmpty())
            seances << QStringLiteral("stock,entries,exits");
        for (const QString& c : seances) {
            if (c.contains(u','))
                std::printf(" in turn, in one session:\n");
            std::fflush(stdout);
            for (const bool w : {false, true}) {
                if (froid)
                    Oublie(cave);
                QStringList args = QStringList{QStringLiteral("--seance"), c} + base;
                if (w)
                    args << QStringLiteral("--wait");
                QProcess::execute(QCoreApplication::applicationFilePath(), args);
            }
        }
    }
    return 0;
}
