#include "db/access/TableExiste.h"

#include "db/Connexion.h"
#include "platform/adodb/Catalog.h"
#include "platform/adodb/Connection.h"

bool TableExiste(const QString& table)
{
    adodb::Catalog principal;
    principal.SetActiveConnection(gCnx.get());
    const QString genre = principal.TableType(table);
    if (genre != QLatin1String("LINK"))
        return !genre.isEmpty();
    // A link names the table; the data file behind it may still lack it.
    const QString donnees = QString::fromLatin1(adodb::kLinkSchema);
    if (gCnx->AttachedFile(donnees).isEmpty())
        return false;
    adodb::Catalog fichier;
    fichier.SetActiveConnection(gCnx.get(), donnees);
    return fichier.HasTable(table);
}
