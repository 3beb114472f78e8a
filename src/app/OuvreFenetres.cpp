#include "app/OuvreFenetres.h"

#include "app/Ouvreurs.h"

namespace {
// The window that asked for the one being opened, while its opener runs.
QWidget* g_appelant = nullptr;
}  // namespace

void EnregistreOuvreur(const QString& nom, OuvreurFenetre ouvreur)
{
    if (!ouvreur) {
        Ouvreur_Enregistre(nom, {});
        return;
    }
    Ouvreur_Enregistre(nom, [ouvreur] { ouvreur(g_appelant); });
}

void RetireOuvreur(const QString& nom)
{
    Ouvreur_Enregistre(nom, {});
}

bool OuvreurExiste(const QString& nom)
{
    return Ouvreur_Existe(nom);
}

bool OuvreFenetre(const QString& nom, QWidget* appelant)
{
    QWidget* avant = g_appelant;
    g_appelant = appelant;
    const bool ouvert = Ouvreur_Ouvre(nom);
    g_appelant = avant;
    return ouvert;
}
