#include "db/access/Changement.h"

#include <QtCore/QStringList>

#include "db/Connexion.h"
#include "db/Schema.h"
#include "db/access/Cru.h"
#include "db/access/Entree.h"
#include "db/access/RDt.h"
#include "db/access/Solde.h"
#include "platform/adodb/Connection.h"

namespace {

const char* const kColonnes[] = {"Pay_Id", "Ter_Id", "Cat_Id", "App_Id", "Cru_Id", "Mil_Id"};

int32_t Valeur(const CleVin& c, int i)
{
    const int32_t v[] = {c.Pay_Id, c.Ter_Id, c.Cat_Id, c.App_Id, c.Cru_Id, c.Mil_Id};
    return v[i];
}

// "col = ? AND ..." over the key columns the table holds, with their values.
QString Filtre(const db::TableDef& t, const CleVin& c, QVariantList& p, const QString& prefixe = {})
{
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
    const QString sql = QStringLiteral("SELECT CVn_Id FROM ClaVin WHERE ") +
                        Filtre(*db::tableDef("ClaVin"), cle, p) + QStringLiteral(" ORDER BY CVn_Id");
    QList<int32_t> ids;
    for (const QVariantList& r : gCnx->Query(sql, p))
        ids << r[0].toInt();
    return ids;
}

namespace {

enum class Report { Deplace, DeplaceOuSupprime, Copie };

// The rows of one wine-key table under the key ancienne pass to nouvelle. The
// columns propres tell two rows of one key apart; proprietaire (a column name,
// or empty) keeps to the rows of the owner cliId. Where the new key already has
// its own row, the old one is deleted (DeplaceOuSupprime) or kept.
void ReporteTable(const char* nom, const QStringList& propres, const QString& proprietaire, int32_t cliId,
                  const CleVin& ancienne, const CleVin& nouvelle, Report mode)
{
    const db::TableDef* t = db::tableDef(QLatin1String(nom));
    if (!t)
        return;
    const QString id = t->idColumn();
    QVariantList p;
    QString sql = QStringLiteral("SELECT %1").arg(id);
    for (const QString& c : propres)
        sql += u',' + c;
    sql += QStringLiteral(" FROM %1 WHERE ").arg(t->name) + Filtre(*t, ancienne, p);
    if (!proprietaire.isEmpty()) {
        sql += QStringLiteral(" AND %1 = ?").arg(proprietaire);
        p << cliId;
    }
    // The rows are taken once: the writes below never move the walk.
    const auto lignes = gCnx->Query(sql + QStringLiteral(" ORDER BY ") + id, p);
    for (const QVariantList& l : lignes) {
        QVariantList q;
        QString existe = QStringLiteral("SELECT 1 FROM %1 WHERE ").arg(t->name) + Filtre(*t, nouvelle, q) +
                         QStringLiteral(" AND %1 <> ?").arg(id);
        q << l[0];
        for (int i = 0; i < propres.size(); ++i) {
            existe += QStringLiteral(" AND %1 = ?").arg(propres[i]);
            q << l[i + 1];
        }
        const bool double_ = gCnx->Scalar(existe + QStringLiteral(" LIMIT 1"), q).isValid();
        if (double_) {
            if (mode == Report::DeplaceOuSupprime)
                gCnx->Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t->name, id), {l[0]});
            continue;
        }
        QVariantList v;
        for (int i = 0; i < 6; ++i)
            v << Valeur(nouvelle, i);
        if (mode == Report::Copie)
            CopieLigne(t->name, l[0].toInt(), v);
        else {
            QStringList termes;
            for (int i = 0; i < 6; ++i)
                termes << QLatin1String(kColonnes[i]) + QStringLiteral(" = ?");
            v << l[0];
            gCnx->Execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(t->name, termes.join(u','), id),
                          v);
        }
    }
}

const QStringList kMet{QStringLiteral("Met_Id"), QStringLiteral("TMt_Id"), QStringLiteral("Cli_Id")};
const QString kCli = QStringLiteral("Cli_Id");

}  // namespace

int32_t CopieLigne(const QString& table, int32_t id, const QVariantList& cle)
{
    const db::TableDef* t = db::tableDef(table);
    QStringList colonnes, valeurs;
    QVariantList p;
    for (const db::ColumnDef& c : t->columns) {
        if (c.autoIncrement)
            continue;
        colonnes << c.name;
        int i = 0;
        while (i < 6 && c.name != QLatin1String(kColonnes[i]))
            ++i;
        if (i < 6 && i < cle.size() && cle[i].isValid()) {
            valeurs << QStringLiteral("?");
            p << cle[i];
        } else {
            valeurs << c.name;
        }
    }
    p << id;
    gCnx->Execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4 = ?")
                      .arg(t->name, colonnes.join(u','), valeurs.join(u','), t->idColumn()),
                  p);
    return int32_t(gCnx->LastInsertId());
}

void ReporteFichesVin(int32_t cliId, const CleVin& ancienne, const char* colonne, int32_t valeur,
                      bool supprimeDouble)
{
    CleVin nouvelle = ancienne;
    int32_t* champs[] = {&nouvelle.Pay_Id, &nouvelle.Ter_Id, &nouvelle.Cat_Id,
                         &nouvelle.App_Id, &nouvelle.Cru_Id, &nouvelle.Mil_Id};
    for (int i = 0; i < 6; ++i)
        if (QLatin1String(kColonnes[i]) == QLatin1String(colonne))
            *champs[i] = valeur;
    const Report mode = supprimeDouble ? Report::DeplaceOuSupprime : Report::Deplace;
    ReporteTable("Deg", {kCli}, kCli, cliId, ancienne, nouvelle, mode);
    ReporteTable("Etiquet", {}, {}, 0, ancienne, nouvelle, mode);
    ReporteTable("CruMet", kMet, {}, 0, ancienne, nouvelle, mode);
    ReporteTable("Cmnt", {}, {}, 0, ancienne, nouvelle, mode);
}

namespace {

// A row of a movement or stock table of that wine key, of the owner cliId (any owner when 0).
bool CleUtilisee(const CleVin& cle, int32_t cliId)
{
    for (const char* nom : {"Entree", "Sortie", "Solde"}) {
        const db::TableDef* t = db::tableDef(QLatin1String(nom));
        QVariantList p;
        QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE ").arg(t->name) + Filtre(*t, cle, p);
        if (cliId != 0) {
            sql += QStringLiteral(" AND Cli_Id = ?");
            p << cliId;
        }
        if (gCnx->Scalar(sql + QStringLiteral(" LIMIT 1"), p).isValid())
            return true;
    }
    return false;
}

// Every table naming a wine and its appellation, the wine table aside.
template <class F> void TablesDuVin(F f)
{
    for (const db::TableDef& t : db::tableDefs())
        if (!t.frontTable && t.name != QLatin1String("Cru") && t.columnIndex(QStringLiteral("Cru_Id")) >= 0 &&
            t.columnIndex(QStringLiteral("App_Id")) >= 0)
            f(t);
}

}  // namespace

QList<int32_t> LignesDuVin(int32_t cliId, int32_t cruId, int32_t appId)
{
    QList<int32_t> ids;
    for (const QVariantList& r :
         gCnx->Query(QStringLiteral("SELECT Sol_Id FROM Solde WHERE Cli_Id = ? AND Cru_Id = ? AND App_Id = ? "
                                    "ORDER BY Sol_Id"),
                     {cliId, cruId, appId}))
        ids << r[0].toInt();
    return ids;
}

int32_t ChangeAppellationVin(int32_t cliId, const QList<int32_t>& lignes, int32_t cruId, int32_t appIdNouv)
{
    Rec_Cru vin;
    vin.Cru_Id = cruId;
    Cru_FindById(vin);
    if (gEtatCru.Fin != 0)
        return 0;
    const int32_t appAncien = vin.App_Id;
    // A wine of that name under the new appellation is the target.
    int32_t cible =
        gCnx->Scalar(QStringLiteral("SELECT b.Cru_Id FROM Cru a, Cru b WHERE a.Cru_Id = ? AND "
                                    "b.CruLib = a.CruLib AND b.Pay_Id = a.Pay_Id AND "
                                    "b.Ter_Id = a.Ter_Id AND b.App_Id = ? AND b.Cru_Id <> a.Cru_Id"),
                     {cruId, appIdNouv})
            .toInt();
    const int32_t provisoire = cible != 0 ? cible : cruId;
    QList<CleVin> cles;
    for (int32_t sol : lignes) {
        Rec_Solde s;
        s.Sol_Id = sol;
        Solde_FindById(s);
        if (gEtatSolde.Fin != 0 || s.Cru_Id != cruId || s.App_Id != appAncien)
            continue;
        const CleVin cle{s.Pay_Id, s.Ter_Id, s.Cat_Id, appAncien, cruId, s.Mil_Id};
        bool vu = false;
        for (const CleVin& c : cles)
            vu = vu || (c.Cat_Id == cle.Cat_Id && c.Mil_Id == cle.Mil_Id);
        if (!vu)
            cles << cle;
        // The line's entries and exits, then the line itself.
        for (const char* nom : {"Entree", "Sortie"}) {
            const db::TableDef* t = db::tableDef(QLatin1String(nom));
            QVariantList p{appIdNouv, provisoire};
            const QString filtre = Filtre(*t, cle, p);
            p << s.Cli_Id << s.Cnt_Id;
            gCnx->Execute(QStringLiteral("UPDATE %1 SET App_Id = ?, Cru_Id = ? WHERE ").arg(t->name) +
                              filtre + QStringLiteral(" AND Cli_Id = ? AND Cnt_Id = ?"),
                          p);
        }
        // The entries' copy is read again: the line goes below once none keeps its key.
        if (gEtatEntree.Rs && gEtatEntree.Ouvert)
            gEtatEntree.Rs->Requery();
        Rec_Solde n = s;
        n.App_Id = appIdNouv;
        n.Cru_Id = provisoire;
        Solde_FindByKey(n);
        if (gEtatSolde.Fin != 0) {
            Solde_FindById(s);
            s.App_Id = appIdNouv;
            s.Cru_Id = provisoire;
            Solde_Update(s);
        } else {
            n.QtéCnt += s.QtéCnt;
            Solde_Update(n);
            // Its rack cells pass to the line it joins; no entry keeps it.
            gSolde = s;
            RDt_ChangeSol(s.Sol_Id, n.Sol_Id);
        }
    }
    // The records of each wine key follow; copied while rows still use the old key.
    for (const CleVin& a : cles) {
        CleVin n = a;
        n.App_Id = appIdNouv;
        n.Cru_Id = provisoire;
        const Report commun = CleUtilisee(a, 0) ? Report::Copie : Report::DeplaceOuSupprime;
        const Report propre = CleUtilisee(a, cliId) ? Report::Copie : Report::DeplaceOuSupprime;
        ReporteTable("ClaVin", {}, {}, 0, a, n, commun);
        ReporteTable("Deg", {kCli}, kCli, cliId, a, n, propre);
        ReporteTable("Etiquet", {}, {}, 0, a, n, commun);
        ReporteTable("CruMet", kMet, kCli, cliId, a, n, propre);
        ReporteTable("Cmnt", {}, {}, 0, a, n, commun);
    }
    // The wine moves, unless a row still names it under its old appellation:
    // then the moved rows name a copy of it.
    bool reste = false;
    TablesDuVin([&](const db::TableDef& t) {
        reste =
            reste ||
            gCnx->Scalar(
                    QStringLiteral("SELECT 1 FROM %1 WHERE Cru_Id = ? AND App_Id = ? LIMIT 1").arg(t.name),
                    {cruId, appAncien})
                .isValid();
    });
    if (cles.isEmpty() && (reste || cible != 0))
        return 0;  // none of the owner's lines moved: nothing to carry over
    if (cible != 0)
        return cible;
    if (!reste) {
        Cru_FindById(vin);
        vin.App_Id = appIdNouv;
        Cru_Update(vin);
        return cruId;
    }
    QVariantList cle{vin.Pay_Id, vin.Ter_Id, QVariant(), appIdNouv};
    const int32_t copie = CopieLigne(QStringLiteral("Cru"), cruId, cle);
    TablesDuVin([&](const db::TableDef& t) {
        gCnx->Execute(QStringLiteral("UPDATE %1 SET Cru_Id = ? WHERE Cru_Id = ? AND App_Id = ?").arg(t.name),
                      {copie, cruId, appIdNouv});
    });
    return copie;
}

namespace {
// Every table holding both columns: the rows of one parent take the new value.
void Reporte(const QString& change, const QString& parent, int32_t valeur, int32_t id)
{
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
    Reporte(QStringLiteral("Ter_Id"), QStringLiteral("App_Id"), terIdNouv, appId);
}

bool NomPrisSousPays(int32_t terId, int32_t payIdNouv)
{
    return gCnx
        ->Scalar(QStringLiteral("SELECT 1 FROM Terroir a, Terroir b WHERE b.Ter_Id = ? AND a.Pay_Id = ? "
                                "AND a.TerLib = b.TerLib AND a.Ter_Id <> b.Ter_Id LIMIT 1"),
                 {terId, payIdNouv})
        .isValid();
}

bool NomPrisSousRegion(int32_t appId, int32_t terIdNouv)
{
    return gCnx
        ->Scalar(QStringLiteral(
                     "SELECT 1 FROM App a, App b WHERE b.App_Id = ? AND a.Ter_Id = ? "
                     "AND a.AppLib = b.AppLib AND a.Pay_Id = b.Pay_Id AND a.App_Id <> b.App_Id LIMIT 1"),
                 {appId, terIdNouv})
        .isValid();
}
