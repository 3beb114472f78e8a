#include "db/access/ListeNoms.h"

#include "db/Connexion.h"
#include "db/TableSet.h"
#include "platform/adodb/Connection.h"
#include "platform/ui/ListSink.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

namespace famille {

QString NomLu(const QVariant& valeur)
{
    QString t = vb::Trim(valeur.toString());
    RestoreApos(t);
    return vb::Trim(t);
}

std::vector<QVariantList> Lignes(const QString& sql, const QVariantList& params)
{
    if (!gCnx || !gCnx->IsOpen())
        throw vb::Error(vb::ErrDbUnspecified, QStringLiteral("No database is open."), QStringLiteral("vadu"));
    return gCnx->Query(sql, params);
}

void ListeNoms(ui::ListSink& liste, const QString& sql, const QVariantList& params, bool efface)
{
    const std::vector<QVariantList> lignes = Lignes(sql, params);
    if (efface)
        liste.Clear();
    for (const QVariantList& ligne : lignes)
        liste.AddItem(NomLu(ligne.value(0)));
}

}  // namespace famille
