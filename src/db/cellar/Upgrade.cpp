#include "db/cellar/Upgrade.h"

#include <QtCore/QFileInfo>
#include <algorithm>

#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Messages.h"
#include "db/Sauvegarde.h"
#include "db/Schema.h"
#include "platform/ui/Modal.h"

#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/Cru.h"
#include "db/access/RDt.h"
#include "db/access/Requete.h"

void UpgradeCruEffChk()
{
    if (gEtatCru.Ouvert == 0)
        Cru_Open();
    // The data file's own schema says whether the column is there, also when
    // the table is empty; the repair goes to the data file itself.
    const QString donnees = QString::fromLatin1(adodb::kLinkSchema);
    adodb::Catalog cat;
    cat.SetActiveConnection(gCnx.get(),
                            gCnx->AttachedFile(donnees).isEmpty() ? QStringLiteral("main") : donnees);
    if (cat.ColumnType(QStringLiteral("Cru"), QStringLiteral("Eff_Chk")) != 0) {
        if (gEtatCru.Nb > 0)
            Cru_MoveFirst(gCru);
        return;
    }
    adodb::ColumnSpec colonne;
    colonne.name = QStringLiteral("Eff_Chk");
    colonne.type = adodb::adBoolean;
    Cru_Close();
    cat.AppendColumn(QStringLiteral("Cru"), colonne);
    Cru_Open();
}

namespace {

// The catalog of the data file, also behind a front database.
void CatalogueDonnees(adodb::Catalog& cat)
{
    const QString donnees = QString::fromLatin1(adodb::kLinkSchema);
    cat.SetActiveConnection(gCnx.get(),
                            gCnx->AttachedFile(donnees).isEmpty() ? QStringLiteral("main") : donnees);
}

}  // namespace

void UpgradeRDtCase()
{
    const db::TableDef* table = db::tableDef(QStringLiteral("RDt"));
    const auto def = std::find_if(table->indexes.cbegin(), table->indexes.cend(),
                                  [](const db::IndexDef& i) { return i.madeByUpgrade; });
    if (def == table->indexes.cend())
        return;
    adodb::Catalog cat;
    CatalogueDonnees(cat);
    for (const adodb::IndexSpec& i : cat.Indexes(table->name))
        if (i.name.compare(def->name, Qt::CaseInsensitive) == 0)
            return;
    // Every placement of a cell after its first, with what names it.
    const auto doubles = famille::Requete(
        QStringLiteral(
            "SELECT d.RDt_Id, trim(g.Nom), trim(d.Lig), trim(d.Col), trim(a.AppLib), trim(c.CruLib), "
            "trim(m.MilLib) FROM RDt d LEFT JOIN Rng g ON g.Rng_Id = d.Rng_Id "
            "LEFT JOIN Solde s ON s.Sol_Id = d.Sol_Id LEFT JOIN App a ON a.App_Id = s.App_Id "
            "LEFT JOIN Cru c ON c.Cru_Id = s.Cru_Id LEFT JOIN Mill m ON m.Mil_Id = s.Mil_Id "
            "WHERE EXISTS (SELECT 1 FROM RDt e WHERE e.Rng_Id = d.Rng_Id AND e.Lig = d.Lig "
            "AND e.Col = d.Col AND e.RDt_Id < d.RDt_Id) ORDER BY g.Nom, d.Lig, d.Col, d.RDt_Id;"),
        {});
    try {
        Transaction t;
        for (const QVariantList& d : doubles)
            gCnx->Execute(QStringLiteral("DELETE FROM RDt WHERE RDt_Id = ?;"), {d.value(0)});
        adodb::IndexSpec index;
        index.name = def->name;
        index.columns = def->columns;
        index.unique = true;
        cat.AppendIndex(table->name, index);
        t.Commit();
    } catch (const std::exception&) {
        // Read only, or held by another program: made at a later opening.
        return;
    }
    if (doubles.empty())
        return;
    QStringList lignes{Lire_Lang(QStringLiteral("MVadu11642mes"))};
    for (const QVariantList& d : doubles) {
        QString vin = d.value(4).toString() + u' ' + d.value(5).toString();
        if (d.value(6).toString() != QLatin1String("."))
            vin += u' ' + d.value(6).toString();
        RestoreApos(vin);
        QString casier = d.value(1).toString();
        RestoreApos(casier);
        lignes << Lire_Lang(QStringLiteral("MVadu11644mes"), {{QStringLiteral("|1"), casier},
                                                              {QStringLiteral("|2"), d.value(2).toString()},
                                                              {QStringLiteral("|3"), d.value(3).toString()},
                                                              {QStringLiteral("|4"), vin.simplified()}});
    }
    const QString donnees = gCnx->AttachedFile(QString::fromLatin1(adodb::kLinkSchema));
    const QFileInfo cave(donnees.isEmpty() ? gFicPath : donnees);
    const QByteArray contenu = "\xEF\xBB\xBF" + lignes.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    QString liste;
    for (const QString& chemin :
         {cave.absolutePath() + u'/' + cave.completeBaseName() + QStringLiteral("-placements.txt"),
          TempPath() + cave.completeBaseName() + QStringLiteral("-placements.txt")})
        if (EcritFichierEntier(chemin, contenu).isEmpty()) {
            liste = chemin;
            break;
        }
    QString message =
        Lire_Lang(QStringLiteral("MVadu11640mes"), {{QStringLiteral("|1"), QString::number(doubles.size())}});
    message += u'\n' + (liste.isEmpty()
                            ? lignes.mid(1).join(u'\n')
                            : Lire_Lang(QStringLiteral("MVadu11646mes"), {{QStringLiteral("|1"), liste}}));
    AffMessage(message, ui::vbExclamation);
}

void UpgradeRDtLig()
{
    const QStringList anciennes = LignesAnciennes();
    QVariantList valeurs(anciennes.begin(), anciennes.end());
    const auto n = famille::Requete(
        QStringLiteral("SELECT count(*) FROM RDt WHERE Lig IN (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);"),
        valeurs);
    if (n.empty() || n.front().value(0).toInt() == 0)
        return;
    try {
        Transaction t;
        for (const QString& ancienne : anciennes)
            gCnx->Execute(QStringLiteral("UPDATE RDt SET Lig = ? WHERE Lig = ?;"),
                          {LigneActuelle(ancienne), ancienne});
        t.Commit();
    } catch (const std::exception&) {
        // Read only: the labels stay as they are.
    }
}
