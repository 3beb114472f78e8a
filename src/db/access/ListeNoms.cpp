/*
 * Fills a list sink from the rows of one query, passing each name through NomLu to make it fit for
 * display.
 */
#include "db/access/ListeNoms.h"

#include "db/access/Requete.h"
#include "db/TableSet.h"
#include "platform/ui/ListSink.h"
#include "platform/vb/Vb.h"

namespace famille {

QString NomLu(const QVariant& valeur)
{
    QString t = vb::Trim(valeur.toString());
    RestoreApos(t);
    return vb::Trim(t);
}

void ListeNoms(ui::ListSink& liste, const QString& sql, const QVariantList& params, bool efface)
{
    const std::vector<QVariantList> lignes = RequeteGardee(sql, params);
    if (efface)
        liste.Clear();
    // A null or non-numeric second column becomes 0, while a one-column query leaves the entry's
    // data invalid.
    for (const QVariantList& ligne : lignes)
        liste.AddItem(NomLu(ligne.value(0)), ligne.size() > 1 ? QVariant(ligne.value(1).toInt()) : QVariant());
}

}  // namespace famille
