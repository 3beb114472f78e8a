// The reading of a trusted cellar's pages after its opening.
#include "db/cellar/Ouverture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <atomic>
#include <future>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "base/EtatCommandes.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Schema.h"
#include "db/TableSet.h"
#include "db/cellar/EtapesOuverture.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Modal.h"

using namespace ouverture;

namespace {

// The reading of the pages of a cellar opened before it, on a thread and a
// connection of its own.
struct ControleDiffere {
    QString chemin;
    quint64 generation = 0;
    std::atomic<bool> arret{false};
    std::promise<ConstatPages> promesse;
    std::shared_future<ConstatPages> constat;
    std::thread fil;
    bool dit = false;
    // The reading gives way to the user's work: it waits while the main
    // thread has not come back to its event loop for a while (its beat, in
    // ms of the clock below, stops), unless the program waits for it.
    QElapsedTimer horloge;
    std::atomic<qint64> battement{0};
    std::atomic<bool> presse{false};
    std::unique_ptr<QTimer> pouls;
    std::atomic<bool> ecoute{false};  // the main thread beats
    ~ControleDiffere()
    {
        arret = true;
        if (fil.joinable())
            fil.join();
    }
    bool CedeAuProgramme() const
    {
        constexpr qint64 kOccupeMs = 40;
        return ecoute.load() && !presse.load() && !arret.load() && horloge.elapsed() - battement.load() > kOccupeMs;
    }
};
std::unique_ptr<ControleDiffere> g_differe;
// The longest the reading waits for the program while it holds its read lock:
// longer than most windows take to open (a reading started again is read whole).
constexpr qint64 kCedeSousVerrouMs = 300;
quint64 g_generations = 0;

bool Passee(const ConstatPages& c)
{
    return c.verdict == ControleCave::Verdict::Saine;
}

// Asked by the engine before it prepares a write to the cellar: waits for the
// reading of its pages, and lets the write go only when they are sound.
bool LiberationEcritures()
{
    if (!g_differe)
        return !CaveEndommagee();
    if (g_differe->constat.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        const int pointeur = ui::MousePointer();
        ui::SetMousePointer(11);
        g_differe->presse = true;
        g_differe->constat.wait();
        ui::SetMousePointer(pointeur);
    }
    return Passee(g_differe->constat.get());
}

// The outcome of the reading, told once, in the event loop.
void DitControleDiffere(quint64 generation)
{
    if (!g_differe || g_differe->generation != generation || g_differe->dit)
        return;
    if (OuvertureEnCours()) {
        QTimer::singleShot(50, QCoreApplication::instance(),
                           [generation] { DitControleDiffere(generation); });
        return;
    }
    g_differe->dit = true;
    if (g_differe->pouls)
        g_differe->pouls->stop();
    const ConstatPages c = g_differe->constat.get();
    if (g_differe->fil.joinable())
        g_differe->fil.join();
    const QString chemin = g_differe->chemin;
    if (Passee(c)) {
        if (gCnx && gCnx->IsOpen())
            gCnx->HoldWrites(QString::fromLatin1(adodb::kLinkSchema), nullptr);
        g_differe.reset();
        return;
    }
    if (c.arretDemande)
        return;
    // Read only from now on; the next opening reads it whole, and refuses it.
    MarqueCaveEndommagee(true);
    settings::Save(kCaveLue, QString());
    gRafMenu = true;
    const QString section = strFormTrt;
    if (c.verdict == ControleCave::Verdict::Inachevee)
        AffMessage(TexteCave("9611mes", chemin), ui::vbExclamation);
    else
        AffMessage(TexteCave("9610mes", chemin, TexteConstat(c)), ui::vbExclamation);
    strFormTrt = section;
}

}  // namespace

void LanceControleDiffere(const QString& chemin, const std::vector<ControleCave::Nombres>& nombres)
{
    ArreteControleDiffere();
    gArretLectureCave = ArreteControleDiffere;
    auto d = std::make_unique<ControleDiffere>();
    d->chemin = chemin;
    d->generation = ++g_generations;
    d->constat = d->promesse.get_future().share();
    if (gCnx && gCnx->IsOpen())
        gCnx->HoldWrites(QString::fromLatin1(adodb::kLinkSchema), LiberationEcritures);
    ControleDiffere* p = d.get();
    const quint64 generation = d->generation;
    d->horloge.start();
    if (QCoreApplication* app = QCoreApplication::instance(); app && app->thread() == QThread::currentThread()) {
        d->pouls = std::make_unique<QTimer>();
        d->pouls->setInterval(10);
        QObject::connect(d->pouls.get(), &QTimer::timeout, [p] { p->battement = p->horloge.elapsed(); });
        d->pouls->start();
        d->ecoute = true;
    }
    d->fil = std::thread([p, nombres, generation] {
        // Below the program's own work on the processor and the disk too.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
        constexpr int kIoprioBasse = (2 << 13) | 7;  // best effort, lowest level
        syscall(SYS_ioprio_set, 1, 0, kIoprioBasse);
        ConstatPages c;
        for (;;) {
            // The reading holds a read lock: it gives way in place for a
            // moment only, and a longer while with its lock given back (another
            // program may write meanwhile), to start again once the program is free.
            bool cede = false;
            try {
                adodb::FileInspector f(p->chemin);
                f.SetProgress([p, &cede](double) {
                    QElapsedTimer attente;
                    attente.start();
                    while (p->CedeAuProgramme()) {
                        if (attente.elapsed() > kCedeSousVerrouMs) {
                            cede = true;
                            return false;
                        }
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    }
                    return !p->arret.load();
                });
                c = LitPages(f, nombres);
            } catch (const vb::Error& e) {
                // Another program writing the file: read again once it is done.
                if (EstCaveOccupee(e) && !p->arret.load()) {
                    for (int i = 0; i < 10 && !p->arret.load(); ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    continue;
                }
                c = {};
                c.verdict = ControleCave::Verdict::Endommagee;
                c.cle = "0982mes";
                c.un = e.description;
            }
            if (cede) {
                while (p->CedeAuProgramme())
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (!p->arret.load())
                    continue;
            }
            break;
        }
        if (p->arret.load()) {
            c.verdict = ControleCave::Verdict::Inachevee;
            c.arretDemande = true;
        }
        p->promesse.set_value(c);
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [generation] { DitControleDiffere(generation); }, Qt::QueuedConnection);
    });
    g_differe = std::move(d);
}

void AttendControleDiffere()
{
    if (!g_differe)
        return;
    g_differe->presse = true;
    g_differe->constat.wait();
    DitControleDiffere(g_differe->generation);
}

void ArreteControleDiffere()
{
    if (g_differe) {
        g_differe->arret = true;
        if (g_differe->fil.joinable())
            g_differe->fil.join();
        g_differe.reset();
    }
    MarqueCaveEndommagee(false);
}
