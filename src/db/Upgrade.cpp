#include "db/Upgrade.h"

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
