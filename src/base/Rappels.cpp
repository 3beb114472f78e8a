#include "base/Rappels.h"

#include <QtCore/QDebug>

#include "base/Messages.h"

namespace rappels {
namespace {
// Constant-initialised: the libraries above set them from their own statics.
constinit MontreRapport g_montre = nullptr;
}  // namespace

void InstalleMontreRapport(MontreRapport montre)
{
    g_montre = montre;
}

void Montre()
{
    if (g_montre) {
        g_montre();
        return;
    }
    qWarning().noquote() << gErreur.Module << gErreur.Procedure << gErreur.Number << gErreur.Description
                         << gErreur.File;
}

}  // namespace rappels
