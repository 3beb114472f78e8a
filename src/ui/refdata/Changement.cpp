/*
 * Moves rows from one value of a wine key column to another, with SQL built from the schema so
 * that a table takes part according to the columns it holds. ReporteFichesVin goes row by row and
 * looks for duplicates, while the two Change functions update whole tables with one statement per
 * table. The two NomPris queries write nothing: they answer whether a name already stands under
 * the new parent. No transaction is opened here, so grouping these writes is left to the caller.
 */
#include "ui/refdata/Changement.h"

#include <QtCore/QStringList>

#include "db/Connexion.h"
#include "db/Schema.h"
#include "platform/adodb/Connection.h"

namespace {

const char* const kColonnes[] = {"Pay_Id", "Ter_Id", "Cat_Id", "App_Id", "Cru_Id", "Mil_Id"};

int32_t Valeur(const CleVin& c, int i)
{
    // The order must match kColonnes, and champs in ReporteFichesVin too: index 3 means App_Id in
    // the three lists, and a shift would bind values to the wrong column.
    const int32_t v[] = {c.Pay_Id, c.Ter_Id, c.Cat_Id, c.App_Id, c.Cru_Id, c.Mil_Id};
    return v[i];
}

// "col = ? AND ..." over the key columns the table holds, with their values.
QString Filtre(const db::TableDef& t, const CleVin& c, QVariantList& p, const QString& prefixe = {})
{
    // A column the table lacks is skipped together with its value, so the question marks and p
    // stay in step. Values are appended to p, so a caller adding terms must add their values in
    // the same order.
    QStringList termes;
    for (int i = 0; i < 6; ++i)
        if (t.columnIndex(QLatin1String(kColonnes[i])) >= 0) {
            termes << prefixe + QLatin1String(kColonnes[i]) + QStringLiteral(" = ?");
            p << Valeur(c, i);
        }
    return termes.join(QStringLiteral(" AND "));
}

}  // namespace

QList<int32_t> ClaVin_Ids(const CleVin& cle)
{
    QVariantList p;
    const QString sql = QStringLiteral("SELECT CVn_Id FROM ClaVin WHERE ") + Filtre(*db::tableDef("ClaVin"), cle, p) +
                        QStringLiteral(" ORDER BY CVn_Id");
    QList<int32_t> ids;
    for (const QVariantList& r : gCnx->Query(sql, p))
        ids << r[0].toInt();
    return ids;
}

void ReporteFichesVin(int32_t cliId, const CleVin& ancienne, const char* colonne, int32_t valeur,
                      bool supprimeDouble)
{
    struct Table {
        const char* nom;
        QStringList propres;  // columns that tell two rows of one key apart
    } tables[] = {{"Deg", {QStringLiteral("Cli_Id")}},
                  {"Etiquet", {}},
                  {"CruMet", {QStringLiteral("Met_Id"), QStringLiteral("TMt_Id"), QStringLiteral("Cli_Id")}},
                  {"Cmnt", {}}};
    for (const Table& tb : tables) {
        const db::TableDef* t = db::tableDef(QLatin1String(tb.nom));
        // A table unknown to the schema, or without the changed column, has nothing to move.
        if (!t || t->columnIndex(QLatin1String(colonne)) < 0)
            continue;
        const QString id = t->idColumn();
        QVariantList p;
        QString sql = QStringLiteral("SELECT %1").arg(id);
        for (const QString& c : tb.propres)
            sql += u',' + c;
        sql += QStringLiteral(" FROM %1 WHERE ").arg(t->name) + Filtre(*t, ancienne, p);
        // For this table the move is limited to the rows of one account; the other three are
        // matched on the wine key alone.
        if (std::string(tb.nom) == "Deg") {
            sql += QStringLiteral(" AND Cli_Id = ?");
            p << cliId;
        }
        // The rows are taken once: the writes below never move the walk.
        const auto lignes = gCnx->Query(sql + QStringLiteral(" ORDER BY ") + id, p);
        CleVin nouvelle = ancienne;
        for (int i = 0; i < 6; ++i)
            if (QLatin1String(kColonnes[i]) == QLatin1String(colonne)) {
                // Same order as kColonnes, so that i picks the field of the changed column; the
                // five other keys stay as they were.
                int32_t* champs[] = {&nouvelle.Pay_Id, &nouvelle.Ter_Id, &nouvelle.Cat_Id,
                                     &nouvelle.App_Id, &nouvelle.Cru_Id, &nouvelle.Mil_Id};
                *champs[i] = valeur;
            }
        for (const QVariantList& l : lignes) {
            QVariantList q;
            // Looks for another row already standing under the new key. The test runs after the
            // earlier updates of this walk: of two Cmnt rows with one old key, the first moves and
            // the second then finds it there.
            QString existe = QStringLiteral("SELECT 1 FROM %1 WHERE ").arg(t->name) + Filtre(*t, nouvelle, q) +
                             QStringLiteral(" AND %1 <> ?").arg(id);
            q << l[0];
            for (int i = 0; i < tb.propres.size(); ++i) {
                existe += QStringLiteral(" AND %1 = ?").arg(tb.propres[i]);
                // Column 0 of the row is its id, so own column i sits at i + 1: for CruMet, Met_Id
                // is l[1] and Cli_Id is l[3].
                q << l[i + 1];
            }
            // No twin: the row moves. With a twin, it is deleted when supprimeDouble is set and
            // otherwise stays under the old key.
            if (!gCnx->Scalar(existe + QStringLiteral(" LIMIT 1"), q).isValid())
                gCnx->Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                  .arg(t->name, QLatin1String(colonne), id),
                              {valeur, l[0]});
            else if (supprimeDouble)
                gCnx->Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t->name, id), {l[0]});
        }
    }
}

namespace {
// Every table holding both columns: the rows of one parent take the new value.
void Reporte(const QString& change, const QString& parent, int32_t valeur, int32_t id)
{
    // The parent's own table holds both columns too, so its row is changed by the same loop as the
    // rows that refer to it.
    for (const db::TableDef& t : db::tableDefs())
        if (!t.frontTable && t.columnIndex(change) >= 0 && t.columnIndex(parent) >= 0)
            gCnx->Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(t.name, change, parent),
                          {valeur, id});
}
}  // namespace

void ChangePaysRegion(int32_t terId, int32_t payIdNouv)
{
    Reporte(QStringLiteral("Pay_Id"), QStringLiteral("Ter_Id"), payIdNouv, terId);
}

void ChangeRegionAppellation(int32_t appId, int32_t terIdNouv)
{
    // Ter_Id alone is rewritten; the Pay_Id of the same rows is not touched.
    Reporte(QStringLiteral("Ter_Id"), QStringLiteral("App_Id"), terIdNouv, appId);
}

bool NomPrisSousPays(int32_t terId, int32_t payIdNouv)
{
    // Row b is the region to move and row a a different one of the same name in the target
    // country; one such row is enough for true.
    return gCnx
        ->Scalar(QStringLiteral("SELECT 1 FROM Terroir a, Terroir b WHERE b.Ter_Id = ? AND a.Pay_Id = ? "
                                "AND a.TerLib = b.TerLib AND a.Ter_Id <> b.Ter_Id LIMIT 1"),
                 {terId, payIdNouv})
        .isValid();
}

bool NomPrisSousRegion(int32_t appId, int32_t terIdNouv)
{
    // The country is also compared, as stored on both rows, so a namesake of another country does
    // not count.
    return gCnx
        ->Scalar(QStringLiteral("SELECT 1 FROM App a, App b WHERE b.App_Id = ? AND a.Ter_Id = ? "
                                "AND a.AppLib = b.AppLib AND a.Pay_Id = b.Pay_Id AND a.App_Id <> b.App_Id LIMIT 1"),
                 {appId, terIdNouv})
        .isValid();
}
