#include <QtGui/QIcon>

#include "app/MVadu1.h"
#include "app/Messages.h"
#include "platform/ui/Application.h"
#include "platform/ui/Fin.h"

int main(int argc, char** argv)
{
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
            return 0;
        if (ui::EndRequested()) {
            // The end came during the start: the loop would not see it.
            ui::RunQuitSteps();
            return 0;
        }
    } catch (const std::exception& e) {
        // Nothing to go on with: the start itself failed.
        RapportInattendu(e, QStringLiteral("Vadu1"), QStringLiteral("Main"));
        return 1;
    }
    return ui::Application::exec();
}
