#pragma once
// The application object: no error raised by an event handler reaches the
// event loop. It is handed to the handler installed here, and the event counts
// as handled.
#include <QtWidgets/QApplication>
#include <exception>
#include <functional>

namespace ui {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// How many events are being handled, one inside another: 1 in a handler
// called straight from an event loop, more where a handler runs an event
// loop of its own (a modal, a long run letting events through).
int HandlerDepth();

// Reports an error that escaped an event handler; the default writes it to
// standard error. Anything that is no std::exception comes as a std::exception
// of its own.
void SetUncaughtHandler(std::function<void(const std::exception&)> handler);
// What notify does with an error: calls the handler, never raises.
void ReportUncaught(const std::exception& e);

// Paints the program's visible windows now, without handling any event (a
// long wait on the GUI thread keeps them drawn); nothing on another thread.
void RepaintWindows();

}  // namespace ui
