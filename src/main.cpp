#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtGui/QIcon>

#include "base/LigneCommande.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/cellar/Copie.h"
#include "platform/ui/Application.h"
#include "platform/ui/Fin.h"
#include "ui/main/Demarrage.h"

int main(int argc, char** argv)
{
    // A cellar moved between a file and a server, without a window, in the
    // language of the user's settings.
    if (argc > 1 && QByteArrayView(argv[1]) == "--copy") {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QFile::decodeName(argv[i]);
        const QCoreApplication application(argc, argv);
        PrendLangueDesReglages();
        return CopieEnLigneDeCommande(arguments);
    }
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
