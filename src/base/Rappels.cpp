/*
 * Holds the function pointers installed from above and calls them on demand; Demande turns a
 * missing one into false, so the messages can ask even when nothing was installed.
 */
#include "base/Rappels.h"

#include <QtCore/QDebug>

#include "base/Messages.h"

namespace rappels {
namespace {
// Constant-initialised: the libraries above set them from their own statics.
constinit MontreRapport g_montre = nullptr;
constinit EtatCave g_etat{};

bool Demande(bool (*question)())
{
    return question != nullptr && question();
}
}  // namespace

void InstalleMontreRapport(MontreRapport montre)
{
    g_montre = montre;
}

void InstalleEtatCave(const EtatCave& etat)
{
    // The whole set is replaced: a pointer left null in the new one answers no from then on, even
    // if an earlier set had it.
    g_etat = etat;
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

bool SauvegardeEnCours()
{
    return Demande(g_etat.sauvegardeEnCours);
}

bool CaveEndommagee()
{
    return Demande(g_etat.endommagee);
}

bool SauvegardeRegardee()
{
    return Demande(g_etat.sauvegardeRegardee);
}

bool DroitsParTable()
{
    return Demande(g_etat.droitsParTable);
}

bool CaveOuverte()
{
    return Demande(g_etat.ouverte);
}

QStringList TenantsDerniereAttente()
{
    return g_etat.tenantsAttente ? g_etat.tenantsAttente() : QStringList();
}

}  // namespace rappels
