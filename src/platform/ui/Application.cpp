#include "platform/ui/Application.h"

#include <QtCore/QThread>
#include <QtWidgets/QWidget>
#include <clocale>
#include <cstdio>

#include "platform/ui/Fin.h"

namespace ui {

namespace {

std::function<void(const std::exception&)>& uncaughtHandler()
{
    static std::function<void(const std::exception&)> h = [](const std::exception& e) {
        std::fprintf(stderr, "error in an event handler: %s\n", e.what());
    };
    return h;
}

// Per thread: other threads (D-Bus, the network) run event loops of their own.
thread_local int g_handlers = 0;

struct UnknownError : std::exception {
    const char* what() const noexcept override { return "unknown error"; }
};

// A window the program shows takes the keyboard. With a window manager,
// asking for it lets the manager decide; with none, Qt sets the X input focus
// itself, without which no key would ever reach the program. Menus, drop-downs
// and tips take their keys otherwise, and a window shown behind an open
// modal one leaves the keyboard to it.
void TakeKeyboard(QObject* receiver, QEvent* event)
{
    if (event->type() != QEvent::Show || !receiver->isWidgetType())
        return;
    auto* w = static_cast<QWidget*>(receiver);
    if (!w->isWindow() || !w->isVisible() || w->testAttribute(Qt::WA_ShowWithoutActivating))
        return;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return;
    default:
        break;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!w->isModal() && modal && modal != w && !modal->isAncestorOf(w))
        return;
    w->activateWindow();
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // Qt took the desktop's locale for the C library: its numbers (in the
    // libraries that write files) keep a point; Qt's own formats stay the desktop's.
    std::setlocale(LC_NUMERIC, "C");
}

int HandlerDepth()
{
    return g_handlers;
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    struct Profondeur {
        Profondeur() { ++g_handlers; }
        ~Profondeur() { --g_handlers; }
    } profondeur;
    try {
        const bool done = QApplication::notify(receiver, event);
        TakeKeyboard(receiver, event);
        return done;
    } catch (const ProgramEnded&) {
        throw;  // a test's way of ending the program
    } catch (const std::exception& e) {
        ReportUncaught(e);
    } catch (...) {
        ReportUncaught(UnknownError());
    }
    return true;
}

void SetUncaughtHandler(std::function<void(const std::exception&)> handler)
{
    uncaughtHandler() = std::move(handler);
}

void ReportUncaught(const std::exception& e)
{
    // A report that fails in turn must not leave the event loop either.
    static int depth = 0;
    if (depth > 0) {
        std::fprintf(stderr, "error while reporting an error: %s\n", e.what());
        return;
    }
    ++depth;
    try {
        if (uncaughtHandler())
            uncaughtHandler()(e);
    } catch (...) {
        std::fprintf(stderr, "error while reporting an error: %s\n", e.what());
    }
    --depth;
}

void RepaintWindows()
{
    if (!qApp || QThread::currentThread() != qApp->thread())
        return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->repaint();
}

}  // namespace ui
