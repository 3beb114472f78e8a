#include "app/OuvreFenetres.h"

#include <QtCore/QHash>

namespace {
QHash<QString, OuvreurFenetre>& table()
{
    static QHash<QString, OuvreurFenetre> t;
    return t;
}
}  // namespace

void EnregistreOuvreur(const QString& nom, OuvreurFenetre ouvreur)
{
    table().insert(nom, std::move(ouvreur));
}

void RetireOuvreur(const QString& nom)
{
    table().remove(nom);
}

bool OuvreurExiste(const QString& nom)
{
    const auto it = table().constFind(nom);
    return it != table().constEnd() && *it;
}

bool OuvreFenetre(const QString& nom, QWidget* appelant)
{
    if (!OuvreurExiste(nom))
        return false;
    // A copy: the opener may replace itself.
    const OuvreurFenetre ouvreur = table().value(nom);
    ouvreur(appelant);
    return true;
}
