#include "platform/ui/Application.h"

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

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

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
        return QApplication::notify(receiver, event);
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

}  // namespace ui
