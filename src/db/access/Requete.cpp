#include "db/access/Requete.h"

#include "db/Connexion.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Error.h"

namespace famille {

std::vector<QVariantList> Requete(const QString& sql, const QVariantList& params)
{
    if (!gCnx || !gCnx->IsOpen())
        ErreurAucuneCave();
    return gCnx->Query(sql, params);
}

std::vector<QVariantList> RequeteGardee(const QString& sql, const QVariantList& params)
{
    if (!gCnx || !gCnx->IsOpen())
        ErreurAucuneCave();
    return gCnx->QueryKept(sql, params);
}

}  // namespace famille
