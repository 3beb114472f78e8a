/*
 * Keeps one table from window name to opening function for the whole process; names are lowercased
 * on storing and on lookup, so their case does not matter.
 */
#include "base/Ouvreurs.h"

#include <QtCore/QHash>

namespace {
QHash<QString, Ouvreur>& ouvreurs()
{
    static QHash<QString, Ouvreur> h;
    return h;
}
}  // namespace

void Ouvreur_Enregistre(const QString& nom, Ouvreur ouvre)
{
    if (ouvre)
        ouvreurs().insert(nom.toLower(), std::move(ouvre));
    else
        ouvreurs().remove(nom.toLower());
}

bool Ouvreur_Existe(const QString& nom)
{
    return ouvreurs().contains(nom.toLower());
}

void Ouvreur_ToutRetirer()
{
    ouvreurs().clear();
}

// The pointer leads into the table itself: registering or removing an opener may leave it
// dangling, so use it at once.
const Ouvreur* Ouvreur_Trouve(const QString& nom)
{
    const auto it = ouvreurs().constFind(nom.toLower());
    return it == ouvreurs().constEnd() ? nullptr : &*it;
}

bool Ouvreur_Ouvre(const QString& nom)
{
    const auto it = ouvreurs().constFind(nom.toLower());
    if (it == ouvreurs().constEnd())
        return false;
    // A copy: the opener may register others while it runs.
    const Ouvreur ouvre = *it;
    ouvre();
    return true;
}
