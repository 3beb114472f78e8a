/*
 * Runs SQL on the main connection with bound values, after checking that it is open. Both query
 * functions take the same path and differ only in whether the connection keeps the rows.
 * LignesStockees builds its single statement on top of Requete.
 */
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

std::vector<bool> LignesStockees(const std::vector<LigneVisee>& lignes)
{
    // With no term the statement would be a bare SELECT.
    if (lignes.empty())
        return {};
    QStringList termes;
    QVariantList ids;
    for (const LigneVisee& l : lignes) {
        termes << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = ?)")
                      .arg(QLatin1String(l.table), QLatin1String(l.colonne));
        // Ids are added in the order of the terms, so the nth value answers the nth row asked for.
        ids << l.id;
    }
    const std::vector<QVariantList> r = Requete(QStringLiteral("SELECT ") + termes.join(QStringLiteral(", ")), ids);
    std::vector<bool> stockees;
    for (qsizetype i = 0; i < ids.size(); ++i)
        stockees.push_back(!r.empty() && r.front().value(i).toBool());
    return stockees;
}

}  // namespace famille
