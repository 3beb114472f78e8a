#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "app/FormBase.h"
#include "app/LigneCommande.h"
#include "app/MVadu1.h"
#include "app/Messages.h"
#include "platform/ui/Application.h"
#include "platform/ui/Instance.h"

namespace {

// The end of the desktop session (SIGTERM, SIGHUP) reaches the event loop
// through a pipe: the handler only writes one byte to it.
int g_tube[2] = {-1, -1};

void SignalFin(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_tube[1], &c, 1);
}

// Asked to end: also before the event loop runs (during the start).
bool g_finDemandee = false;

// The main window closes: it saves the window places and closes the cellar.
void FermePrincipale()
{
    gModifBase = QStringLiteral("0");
    if (FormBase* principale = FormBase::Forme(QStringLiteral("Fvadu1")))
        principale->close();
    ui::ReleaseInstance();
}

// The Quit path without questions: open dialogs are closed, no backup is
// offered; the windows save their places and the cellar is closed.
void QuitteSansQuestion()
{
    g_finDemandee = true;
    gModifBase = QStringLiteral("0");
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            d->reject();
    // Once the dialogs' own loops have returned.
    QTimer::singleShot(0, [] {
        if (QApplication::activeModalWidget()) {
            QuitteSansQuestion();
            return;
        }
        FermePrincipale();
        QCoreApplication::quit();
    });
}

void InstalleFinDeSession()
{
    if (::pipe2(g_tube, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notif = new QSocketNotifier(g_tube[0], QSocketNotifier::Read, qApp);
    QObject::connect(notif, &QSocketNotifier::activated, [notif] {
        char c[16];
        while (::read(g_tube[0], c, sizeof c) > 0) {
        }
        notif->setEnabled(false);
        QuitteSansQuestion();
    });
    struct sigaction sa {};
    sa.sa_handler = SignalFin;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    // --help, --version and a line it cannot read are answered without a window.
    if (const int statut = TraiteLigneCommande(argc, argv); statut >= 0)
        return statut;
    ui::Application app(argc, argv);
    ui::Application::setQuitOnLastWindowClosed(true);
    // The menu entry and icon of the installed program.
    ui::Application::setDesktopFileName(QStringLiteral("vadu"));
    ui::Application::setWindowIcon(QIcon::fromTheme(QStringLiteral("vadu")));
    InstalleFinDeSession();
    // An error no routine trapped is reported and the program goes on.
    ui::SetUncaughtHandler([](const std::exception& e) {
        RapportInattendu(e, QStringLiteral("Vadu1"), QStringLiteral("Main"));
    });
    try {
        gFicDemande = FichierDemande(ui::Application::arguments());
        if (!Main())
            return gCodeSortie;
        if (g_finDemandee) {
            // The end came during the start: the loop would not see it.
            FermePrincipale();
            return 0;
        }
    } catch (const std::exception& e) {
        // Nothing to go on with: the start itself failed.
        RapportInattendu(e, QStringLiteral("Vadu1"), QStringLiteral("Main"));
        return 1;
    }
    return ui::Application::exec();
}
