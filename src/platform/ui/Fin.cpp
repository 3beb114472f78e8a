#include "platform/ui/Fin.h"

#include <QtCore/QSocketNotifier>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/ui/Application.h"

namespace ui {

namespace {
std::function<void()>& handlerFin()
{
    static std::function<void()> h;
    return h;
}

std::function<void()>& etapes()
{
    static std::function<void()> e;
    return e;
}

bool g_fin = false;
bool g_etapesFaites = false;

// The signal reaches the event loop through a pipe: the handler only writes one byte to it.
int g_tube[2] = {-1, -1};

void SignalFin(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_tube[1], &c, 1);
}

// Every modal shown closes: its own loop returns once the event under way is handled.
void FermeModales()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else if (w->windowModality() != Qt::NonModal)
            w->hide();
    }
}

// The quitting steps wait until no handler is under way below the main
// event loop: a window closed while one of its routines waits in a modal
// would be deleted under it.
void PlanifieEtapes()
{
    QTimer::singleShot(10, qApp, [] {
        if (HandlerDepth() <= 1 && QThread::currentThread()->loopLevel() == 1) {
            RunQuitSteps();
            QCoreApplication::quit();
            return;
        }
        FermeModales();
        PlanifieEtapes();
    });
}

}  // namespace

void EndProgram()
{
    // The end of the session reached a routine that ends the program: its steps first.
    if (g_fin)
        RunQuitSteps();
    if (handlerFin())
        handlerFin()();
    std::exit(0);
}

void SetEndProgramHandler(std::function<void()> h)
{
    handlerFin() = std::move(h);
}

void InstallSessionEnd(std::function<void()> quitSteps)
{
    etapes() = std::move(quitSteps);
    if (g_tube[0] >= 0)
        return;
    if (::pipe2(g_tube, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notif = new QSocketNotifier(g_tube[0], QSocketNotifier::Read, qApp);
    QObject::connect(notif, &QSocketNotifier::activated, [] {
        char c[16];
        while (::read(g_tube[0], c, sizeof c) > 0) {
        }
        RequestEnd();
    });
    struct sigaction sa {};
    sa.sa_handler = SignalFin;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}

void RequestEnd()
{
    const bool premiere = !g_fin;
    g_fin = true;
    FermeModales();
    if (premiere)
        PlanifieEtapes();
}

bool EndRequested()
{
    return g_fin;
}

void RunQuitSteps()
{
    if (g_etapesFaites)
        return;
    g_etapesFaites = true;
    if (etapes())
        etapes()();
}

void ResetEnd()
{
    g_fin = false;
    g_etapesFaites = false;
}

}  // namespace ui
