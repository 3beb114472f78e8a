/*
 * Answers yes or no with queries that stop at the first matching row.
 */
#include "db/access/Presence.h"

#include "db/Connexion.h"
#include "db/Schema.h"
#include "platform/adodb/Connection.h"

bool ValeurPresente(const QString& table, const QString& column, int32_t id)
{
    const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(table, column);
    return gCnx->Scalar(sql, {id}).isValid();
}

bool Libelle_DejaPris(const QString& table, int32_t id, const QString& libelle)
{
    const db::TableDef* t = db::tableDef(table);
    if (!t)
        return false;
    const QString cle = t->idColumn();
    for (const db::IndexDef& ix : t->indexes) {
        // A key that contains the id cannot clash between two different rows.
        if (ix.columns.isEmpty() || ix.columns.contains(cle))
            continue;
        // Here b is the row of id and a another row; the key's first column is compared with
        // libelle. For a key (L, X), a clashes only if a.X = b.X. An id without a row matches
        // nothing.
        QString sql = QStringLiteral("SELECT 1 FROM %1 a, %1 b WHERE b.%2 = ? AND a.%2 <> ? AND a.%3 IN (?, ?)")
                          .arg(t->name, cle, ix.columns.first());
        for (int i = 1; i < ix.columns.size(); ++i)
            sql += QStringLiteral(" AND a.%1 = b.%1").arg(ix.columns[i]);
        if (gCnx->Scalar(sql + QStringLiteral(" LIMIT 1"), {id, id, libelle, QString(libelle).replace(u'\'', u'#')})
                .isValid())
            return true;
    }
    return false;
}
