/*
 * Runs the queries of the pairing windows with bound parameters and copies the rows into plain
 * structures, so that callers hold no cursor. AccordEnFichier is the exception: it works on the
 * shared CruMet recordset and changes its state.
 */
#include "pairing/Accords.h"

#include "base/Saisie.h"
#include "db/access/Cru.h"
#include "db/access/CruMet.h"
#include "db/access/ListeNoms.h"
#include "db/access/Requete.h"
#include "platform/adodb/Recordset.h"

int64_t QuantiteStock(int32_t cru, int32_t cli, int32_t mil)
{
    // Rows are chosen with WHERE: the sum is over the lines of that wine only.
    QString sql = QStringLiteral("SELECT sum(QtéCnt) FROM Solde WHERE Cru_Id = ? AND Cli_Id = ?");
    QVariantList params{cru, cli};
    if (mil != 0) {
        sql += QStringLiteral(" AND Mil_Id = ?");
        params << mil;
    }
    const auto lignes = famille::Requete(sql, params);
    // A sum over no rows still gives one row, holding Null, which toLongLong turns into 0.
    return lignes.empty() ? 0 : lignes.front().value(0).toLongLong();
}

std::vector<Rec_LigneMet> MetsDuVin(int32_t cru, int32_t cli, int32_t mil, bool unParMet)
{
    QString sql = QStringLiteral(
        "SELECT TypMet.TMtLib, Met.MetLib, Met.Met_Id, %1 FROM TypMet INNER JOIN (Met INNER JOIN CruMet ON "
        "Met.Met_Id = CruMet.Met_Id) ON TypMet.TMt_Id = Met.TMt_Id AND TypMet.TMt_Id = CruMet.TMt_Id "
        "INNER JOIN Client ON Client.Cli_Id = CruMet.Cli_Id WHERE CruMet.Cru_Id = ? AND CruMet.Cli_Id = ?");
    QVariantList params{cru, cli};
    // With mil 7 the test is Mil_Id = 7. With mil 0 it is Mil_Id = 1, or no test at all when
    // unParMet is set. The value is added last, to match the order of the question marks.
    if (mil != 0 || !unParMet) {
        sql += QStringLiteral(" AND CruMet.Mil_Id = ?");
        params << (mil != 0 ? mil : 1);
    }
    if (unParMet)
        sql += QStringLiteral(" GROUP BY TypMet.TMtLib, Met.MetLib, Met.Met_Id");
    // A grouped row needs one id for its whole group, and the lowest stands for it: a dish paired
    // under ids 12 and 30 carries 12.
    sql = sql.arg(unParMet ? QStringLiteral("min(CruMet.CMt_Id)") : QStringLiteral("CruMet.CMt_Id"));
    std::vector<Rec_LigneMet> v;
    for (const QVariantList& l : famille::Requete(sql, params))
        v.push_back({famille::NomLu(l.value(0)), famille::NomLu(l.value(1)),
                     QString::number(l.value(2).toInt()), l.value(3).toInt()});
    return v;
}

std::vector<Rec_LigneVin> VinsDuMet(int32_t met, int32_t cli)
{
    // The LEFT JOIN keeps a pairing whose vintage has no row, with an empty label; the inner joins
    // drop one that lacks its wine, title or article.
    const QString sql = QStringLiteral(
        "SELECT Mill.MilLib, CruMet.CMt_Id, Categ.CatLib, App.AppLib, Cru.CruLib, Cru.Cru_Id, Titre.TitLib, "
        "Art.ArtLib FROM CruMet INNER JOIN Met ON Met.Met_Id = CruMet.Met_Id "
        "INNER JOIN Cru ON Cru.Cru_Id = CruMet.Cru_Id INNER JOIN App ON App.App_Id = CruMet.App_Id "
        "AND App.App_Id = Cru.App_Id INNER JOIN Categ ON Categ.Cat_Id = CruMet.Cat_Id "
        "INNER JOIN Titre ON Titre.Tit_Id = Cru.Tit_Id INNER JOIN Art ON Art.Art_Id = Cru.Art_Id "
        "LEFT JOIN Mill ON Mill.Mil_Id = CruMet.Mil_Id WHERE CruMet.Cli_Id = ? AND Met.Met_Id = ?");
    std::vector<Rec_LigneVin> v;
    // The owner comes first here: the values follow the question marks, not the order of the
    // function's arguments.
    for (const QVariantList& l : famille::Requete(sql, {cli, met})) {
        Rec_LigneVin r;
        r.MilLib = l.value(0).toString().left(4);
        r.CMt_Id = l.value(1).toInt();
        r.CatLib = famille::NomLu(l.value(2));
        r.AppLib = famille::NomLu(l.value(3));
        r.LibVin = NomCompletVin(l.value(6).toString(), l.value(7).toString(), famille::NomLu(l.value(4)));
        r.Cru_Id = QString::number(l.value(5).toInt());
        v.push_back(r);
    }
    return v;
}

bool AccordEnFichier(Rec_CruMet& r)
{
    CruMet_Open();
    // The pairings' rows read again, so that the find sees every one the file holds.
    gEtatCruMet.Rs->Requery();
    // Nb and Fin still describe the rows as they were before the Requery, so both are set afresh.
    // The find then gives its answer through Fin.
    gEtatCruMet.Nb = static_cast<int32_t>(gEtatCruMet.Rs->RecordCount());
    gEtatCruMet.Fin = gEtatCruMet.Nb <= 0 ? -1 : 0;
    CruMet_FindByKey(r);
    return gEtatCruMet.Fin == 0;
}
