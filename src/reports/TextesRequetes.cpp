#include "reports/TextesRequetes.h"

#include <QtCore/QStringList>
#include <cmath>
#include <utility>

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "base/Saisie.h"
#include "base/Selection.h"
#include "db/Connexion.h"
#include "db/access/App.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "platform/adodb/Connection.h"
#include "platform/vb/Vb.h"
#include "reports/EtatsGlobaux.h"
#include "reports/NomsEtat.h"

using namespace etat;

namespace {

// Joins of a stock line to its owner, wine, vintage, container and the wine's
// classification; a line missing one of them is in no report. The
// classification is found through its wine.
const QString kJointureStock = QStringLiteral(
    " FROM Solde"
    " INNER JOIN Client ON Client.Cli_Id = Solde.Cli_Id"
    " INNER JOIN Pays ON Pays.Pay_Id = Solde.Pay_Id"
    " INNER JOIN App ON App.App_Id = Solde.App_Id AND App.Pay_Id = Pays.Pay_Id"
    " INNER JOIN Terroir ON Terroir.Ter_Id = App.Ter_Id AND Terroir.Pay_Id = Pays.Pay_Id"
    " INNER JOIN Categ ON Categ.Cat_Id = Solde.Cat_Id"
    " INNER JOIN Cru ON Cru.Cru_Id = Solde.Cru_Id AND Cru.Pay_Id = Pays.Pay_Id"
    " INNER JOIN Art ON Art.Art_Id = Cru.Art_Id"
    " INNER JOIN Titre ON Titre.Tit_Id = Cru.Tit_Id"
    " INNER JOIN Mill ON Mill.Mil_Id = Solde.Mil_Id"
    " INNER JOIN Cont ON Cont.Cnt_Id = Solde.Cnt_Id");
// In front of a join term: keeps the engine off an index of that column ("+"
// on a file; the server's planner needs no such hint).
QString SansIndex()
{
    return gCnx ? gCnx->Sql().orderOnly : QStringLiteral("+");
}

QString JointureClassement()
{
    return QStringLiteral(" INNER JOIN ClaVin ON %1ClaVin.App_Id = App.App_Id AND %1ClaVin.Cat_Id = Categ.Cat_Id"
                          " AND ClaVin.Cru_Id = Cru.Cru_Id AND %1ClaVin.Mil_Id = Mill.Mil_Id"
                          " AND %1ClaVin.Pay_Id = Pays.Pay_Id"
                          " INNER JOIN Classement ON Classement.Cla_Id = ClaVin.Cla_Id")
        .arg(SansIndex());
}

// Joins of a movement (table t) to the stock line of the same owner, wine,
// vintage and container, then (JointureMouvement) to its descriptions. The
// stock line is found through its wine ("+" keeps the engine off the owner's
// whole key prefix).
QString JointureSoldeMouvement(const QString& t)
{
    return QStringLiteral(" FROM %1"
                          " INNER JOIN Client ON Client.Cli_Id = %1.Cli_Id"
                          " INNER JOIN Solde ON %2Solde.Cli_Id = %1.Cli_Id AND %2Solde.Pay_Id = %1.Pay_Id"
                          " AND %2Solde.Cat_Id = %1.Cat_Id AND %2Solde.App_Id = %1.App_Id AND Solde.Cru_Id = %1.Cru_Id"
                          " AND %2Solde.Mil_Id = %1.Mil_Id AND %2Solde.Cnt_Id = %1.Cnt_Id")
        .arg(t, SansIndex());
}

QString JointureMouvement(const QString& t, bool fournisseur)
{
    QString s = JointureSoldeMouvement(t) +
                QStringLiteral(
                    " INNER JOIN Pays ON Pays.Pay_Id = %1.Pay_Id"
                    " INNER JOIN App ON App.App_Id = %1.App_Id AND App.Pay_Id = Pays.Pay_Id"
                    " INNER JOIN Terroir ON Terroir.Ter_Id = App.Ter_Id AND Terroir.Pay_Id = Pays.Pay_Id"
                    " INNER JOIN Categ ON Categ.Cat_Id = %1.Cat_Id"
                    " INNER JOIN Cru ON Cru.Cru_Id = %1.Cru_Id AND Cru.Pay_Id = Pays.Pay_Id"
                    " INNER JOIN Art ON Art.Art_Id = Cru.Art_Id"
                    " INNER JOIN Titre ON Titre.Tit_Id = Cru.Tit_Id"
                    " INNER JOIN Mill ON Mill.Mil_Id = %1.Mil_Id"
                    " INNER JOIN Cont ON Cont.Cnt_Id = %1.Cnt_Id")
                    .arg(t);
    if (fournisseur)
        s += QStringLiteral(" INNER JOIN Fournisseur ON Fournisseur.Fou_Id = %1.Fou_Id").arg(t);
    return s;
}

// Columns of a stock row: the names it shows, or the ids of its reference
// rows (the names are then read once per report, Noms below).
const QString kColonnesStock = QStringLiteral(
    "SELECT Pays.PayLib, Terroir.TerLib, Categ.CatLib, App.AppLib, Cru.CruLib, Mill.MilLib, Cont.CntLib,"
    " Solde.Empl, Solde.QtéCnt, Solde.PrixUn, Art.ArtLib, Titre.TitLib, Solde.Sol_Id, Classement.ClaLib");
// The sort columns of the twelve layouts; an index outside 0 to 11 sorts by nothing.
QString TriDisposition(int layout)
{
    static const char* const tris[12] = {
        "Cont.CntLib, Mill.MilLib, Categ.CatLib, App.AppLib, Cru.CruLib",
        "Cont.CntLib, Mill.MilLib, Pays.PayLib, Terroir.TerLib, Categ.CatLib, App.AppLib, Cru.CruLib",
        "Cont.CntLib, Categ.CatLib, App.AppLib, Cru.CruLib, Mill.MilLib",
        "Cont.CntLib, Pays.PayLib, Terroir.TerLib, Categ.CatLib, App.AppLib, Cru.CruLib, Mill.MilLib",
        "Cont.CntLib, Categ.CatLib, App.AppLib, Mill.MilLib, Cru.CruLib",
        "Cont.CntLib, Pays.PayLib, Terroir.TerLib, Categ.CatLib, App.AppLib, Mill.MilLib, Cru.CruLib",
        "Categ.CatLib, App.AppLib, Mill.MilLib, Cru.CruLib, Cont.CntLib",
        "Pays.PayLib, Terroir.TerLib, Categ.CatLib, App.AppLib, Mill.MilLib, Cru.CruLib, Cont.CntLib",
        "Categ.CatLib, App.AppLib, Cru.CruLib, Mill.MilLib, Cont.CntLib",
        "Pays.PayLib, Terroir.TerLib, Categ.CatLib, App.AppLib, Cru.CruLib, Mill.MilLib, Cont.CntLib",
        "Mill.MilLib, Categ.CatLib, App.AppLib, Cru.CruLib, Cont.CntLib",
        "Mill.MilLib, Pays.PayLib, Terroir.TerLib, Categ.CatLib, App.AppLib, Cru.CruLib, Cont.CntLib",
    };
    return layout >= 0 && layout < 12 ? QString::fromLatin1(tris[layout]) : QString();
}

// The layout's sort in the engine's terms: its names in the program's text
// order, also on a server (whose own collation counts trailing blanks).
QString TriDispositionSql(int layout)
{
    QStringList termes = TriDisposition(layout).split(QStringLiteral(", "), Qt::SkipEmptyParts);
    if (gCnx && gCnx->IsOpen())
        for (QString& t : termes)
            t = gCnx->Sql().textOrder(t, false);
    return termes.join(QStringLiteral(", "));
}

QString OrderBy(const QStringList& colonnes)
{
    QStringList c;
    for (const QString& s : colonnes)
        if (!s.isEmpty())
            c << s;
    return c.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + c.join(QStringLiteral(", "));
}

}  // namespace

namespace requetes {

// The joins of the ids: a line's reference rows (every one of which must
// exist, of the line's country) are joined by the report, which reads them
// whole anyway (Noms below), the classification's too; its classifications'
// ids through its wine here.
QString JointureStockIds(bool parcours, Classes classes)
{
    const QString solde =
        QStringLiteral(" FROM Solde") + (parcours && gCnx ? gCnx->Sql().noIndex : QString());
    if (classes == Classes::Gardees)
        return solde;
    return solde +
           QStringLiteral(" %2 JOIN ClaVin ON ClaVin.Cru_Id = Solde.Cru_Id AND %1ClaVin.App_Id = Solde.App_Id"
                          " AND %1ClaVin.Cat_Id = Solde.Cat_Id AND %1ClaVin.Mil_Id = Solde.Mil_Id"
                          " AND %1ClaVin.Pay_Id = Solde.Pay_Id")
               .arg(SansIndex(),
                    classes == Classes::Apprises ? QStringLiteral("LEFT") : QStringLiteral("INNER"));
}

QString ColonnesStockIds(Classes classes)
{
    return classes == Classes::Gardees ? kIdsStock : kIdsStock + QStringLiteral(", ClaVin.Cla_Id");
}

// The sort of a layout as kinds, the date first when the rows go by date.
std::vector<int> TrisDisposition(int layout, int date)
{
    static const std::pair<const char*, int> colonnes[] = {
        {"Pays.PayLib", TPays}, {"Terroir.TerLib", TTer}, {"Categ.CatLib", TCat}, {"App.AppLib", TApp},
        {"Cru.CruLib", TCru},   {"Mill.MilLib", TMil},    {"Cont.CntLib", TCnt},
    };
    std::vector<int> tris;
    if (date >= 0)
        tris.push_back(date);
    for (const QString& c : TriDisposition(layout).split(QStringLiteral(", "), Qt::SkipEmptyParts))
        for (const auto& [nom, tri] : colonnes)
            if (c == QLatin1String(nom))
                tris.push_back(tri);
    return tris;
}

// The query of the stock lines with occupied cells of the owner's racks, with
// the racks' names in name order.
TexteRequete TexteRangements(int32_t cli)
{
    // From the owner's racks to their cells and the cells' lines: never
    // through every stock line of the owner for each rack, nor through them
    // all to find no rack (an owner without any reads nothing). A line once a
    // rack, grouped by the rack's key and ordered by the program's text
    // order: no comparison of the names under the engine's own collation,
    // whose first use costs a server a moment.
    return {QStringLiteral("SELECT Solde.Sol_Id, Rng.Nom FROM Client"
                           " INNER JOIN Rng ON Client.Cli_Id = Rng.Cli_Id"
                           " INNER JOIN RDt ON Rng.Rng_Id = RDt.Rng_Id"
                           " INNER JOIN Solde ON Solde.Sol_Id = RDt.Sol_Id AND %1Solde.Cli_Id = Client.Cli_Id"
                           " WHERE Solde.QtéCnt > 0 AND Client.Cli_Id = ?"
                           " AND EXISTS (SELECT 1 FROM Rng AS Casier WHERE Casier.Cli_Id = ?)"
                           " GROUP BY Solde.Sol_Id, Rng.Rng_Id ORDER BY %2")
                .arg(SansIndex(), gCnx && gCnx->IsOpen() ? gCnx->Sql().textOrder(QStringLiteral("Rng.Nom"), false)
                                                         : QStringLiteral("Rng.Nom")),
            {cli, cli}};
}

}  // namespace requetes

using namespace requetes;

namespace {

// The peak window's years, kept as first.second (2015.2020): the whole part
// truncated, the four decimals rounded (a real holds them only nearly).
const QString kPicDebut = QStringLiteral("trunc(Solde.MntOri)");
const QString kPicFin = QStringLiteral("round((Solde.MntOri - trunc(Solde.MntOri)) * 10000)");

// Condition of the to-drink filter, its values appended to params.
QString ConditionFiltre(const QString& filtre, QVariantList& params)
{
    const int c = filtre.isEmpty() ? 0 : filtre[0].unicode();
    switch (c) {
    case '1':
        // Ready now: the window has begun and has not ended; a window with a
        // start and no end stays open.
        params << gRefDebut << gRefDebut;
        return QStringLiteral(
            " AND (Solde.Apres <= ? AND (? <= Solde.Avant OR (Solde.Avant = 0 AND Solde.Apres > 0)))");
    case '2':
        params << gRefFin;
        return QStringLiteral(" AND (? >= Solde.Avant) AND Solde.Avant > 0");
    case '3':
        return QStringLiteral(" AND (Solde.Avant = 0 AND Solde.Apres = 0)");
    case '4':
        params << gRefDebut << gRefDebut;
        return QStringLiteral(" AND %1 <= ? AND %1 > 2000 AND %2 >= ? AND %2 < 2200").arg(kPicDebut, kPicFin);
    case '5':
        return QStringLiteral(" AND (Solde.MntOri < 2000)");
    case '6':
        params << gRefDebut;
        return QStringLiteral(" AND (? > Solde.Avant) AND (Solde.Avant > 0)");
    case '7':
        params << gRefDebut;
        return QStringLiteral(" AND (? < Solde.Apres)");
    case '8':
        params << gRefDebut;
        return QStringLiteral(" AND (? > Solde.QtéCnd AND Solde.QtéCnd > 0)");
    default:
        return QString();
    }
}

// Conditions of a period of whole days: a movement timed on the last day is in it.
QString ConditionPeriode(const QString& table, double debut, double fin, QVariantList& params)
{
    params << std::floor(debut) << std::floor(fin) + 1;
    return QStringLiteral(" WHERE (%1.Date >= ? AND %1.Date < ?)").arg(table);
}

}  // namespace

bool requetes::LignesEnStock(const QString& mode)
{
    return mode != u"6" && mode != u"7" && mode != u"9";
}

// The stock query of the mode: the names in the layout's order, or the ids of
// the line and its classification in the engine's order.
TexteRequete requetes::TexteStock(int16_t layout, bool ids, bool parcours, Classes classes)
{
    const QString colonnes = ids ? ColonnesStockIds(classes) : kColonnesStock;
    const QString jointures =
        ids ? JointureStockIds(parcours, classes) : kJointureStock + JointureClassement();
    const bool trie = !ids;
    const int32_t cli = gClient.Cli_Id;
    TexteRequete r;
    QString& sql = r.sql;
    QVariantList& params = r.params;
    const QString mode = gModeEtat;
    // The owner's condition, his id bound.
    const auto proprietaire = [&] {
        params << cli;
        if (!ids)
            return QStringLiteral("Client.Cli_Id = ?");
        params << cli;
        return kProprietaireIds;
    };
    if (mode == u"7" || mode == u"9") {
        sql = colonnes + QStringLiteral(", coalesce(R.NbRng, 0) AS NbRng") + jointures +
              QStringLiteral(
                  " LEFT JOIN (SELECT RDt.Sol_Id, count(RDt.Lig) AS NbRng FROM RDt GROUP BY RDt.Sol_Id)"
                  " AS R ON R.Sol_Id = Solde.Sol_Id"
                  " WHERE %2 AND coalesce(R.NbRng, 0) %1 Solde.QtéCnt")
                  .arg(mode == u"7" ? QStringLiteral("<") : QStringLiteral(">"), proprietaire());
    } else if (mode == u"6") {
        sql = colonnes + jointures + QStringLiteral(" WHERE Solde.QtéCnt = 0 AND ") + proprietaire();
    } else {
        sql = colonnes + jointures + QStringLiteral(" WHERE Solde.QtéCnt > 0");
        sql += ConditionFiltre(gFiltreBoire, params);
        sql += QStringLiteral(" AND ") + proprietaire();
    }
    if (trie)
        sql += OrderBy({TriDispositionSql(layout)});
    return r;
}

// The movements of the period; ids: the reference rows by their ids (the
// supplier's name included), otherwise by their names.
TexteRequete requetes::TexteMouvements(int16_t layout, bool ids, bool trie)
{
    const bool entrees = gTypeMvt == 7;
    const QString t = entrees ? QStringLiteral("Entree") : QStringLiteral("Sortie");
    TexteRequete r;
    QString& sql = r.sql;
    QVariantList& params = r.params;
    if (ids) {
        // The movement's own reference ids: the report reads their tables
        // whole and joins them in memory (JointStock), as the stock report.
        // The place only where the rows show it (exits), without its trailing blanks.
        sql = QStringLiteral("SELECT %1.Pay_Id, %1.Cat_Id, %1.App_Id, %1.Cru_Id, %1.Mil_Id, %1.Cnt_Id, %4,"
                             " %1.QtéCnt, %1.PrixUn, Solde.Sol_Id, %1.Date, %1.Dat1, %1.Dat2, %1.%2, %3")
                  .arg(t, entrees ? QStringLiteral("MvE_Id") : QStringLiteral("MvS_Id"),
                       entrees ? t + QStringLiteral(".Fou_Id") : QStringLiteral("0"),
                       entrees ? QStringLiteral("''") : QStringLiteral("rtrim(Solde.Empl)"));
        sql += JointureSoldeMouvement(t);
    } else {
        sql = QString::fromUtf8("SELECT Pays.PayLib, Terroir.TerLib, Categ.CatLib, App.AppLib, Cru.CruLib, Mill.MilLib,"
                                " Cont.CntLib, Solde.Empl, %1.QtéCnt, %1.PrixUn, Art.ArtLib, Titre.TitLib, Solde.Sol_Id,"
                                " %1.Date, %1.Dat1, %1.Dat2, %1.%2, %3")
                  .arg(t, entrees ? QStringLiteral("MvE_Id") : QStringLiteral("MvS_Id"),
                       entrees ? QStringLiteral("Fournisseur.Fou_Id, Fournisseur.FouNom") : QStringLiteral("0, ''"));
        sql += JointureMouvement(t, entrees);
    }
    sql += ConditionPeriode(t, gDateDebut, gDateFin, params);
    sql += QStringLiteral(" AND Client.Cli_Id = ?");
    params << gClient.Cli_Id;
    QString date;
    if (gModeEtat == u"1" || gModeEtat == u"2") {
        if (gTriDate == 1)
            date = t + QStringLiteral(".Dat1");
        else if (gTriDate == 2)
            date = t + QStringLiteral(".Dat2");
    }
    if (trie)
        sql += OrderBy({date, TriDispositionSql(layout)});
    return r;
}

TexteRequete requetes::TexteCriteres(bool ids)
{
    const QString sectionAvant = strFormTrt;
    strFormTrt = QStringLiteral("Mdbvadu");
    const QString mode = gModeEtat;
    const bool stock = mode == u"5" || mode == u"C";
    const bool entrees = !stock && gTypeMvt == 7;
    const QString t = stock ? QStringLiteral("Solde") : entrees ? QStringLiteral("Entree") : QStringLiteral("Sortie");
    TexteRequete r;
    QString& sql = r.sql;
    QVariantList& params = r.params;
    sql = QString::fromUtf8(
              ids ? "SELECT Categ.Cat_Id, App.App_Id, Cru.Cru_Id, Mill.Mil_Id, Cont.Cnt_Id, Solde.Empl, %1.QtéCnt,"
                    " %1.PrixUn, Cru.Art_Id, Cru.Tit_Id, Solde.Sol_Id, Terroir.Ter_Id, Classement.Cla_Id,"
                    " Pays.Pay_Id, %2, %3"
                  : "SELECT Categ.CatLib, App.AppLib, Cru.CruLib, Mill.MilLib, Cont.CntLib, Solde.Empl, %1.QtéCnt,"
                    " %1.PrixUn, Art.ArtLib, Titre.TitLib, Solde.Sol_Id, Terroir.TerLib, Classement.ClaLib,"
                    " Pays.PayLib, %2, %3")
              .arg(t, stock ? QStringLiteral("0") : t + QStringLiteral(".Date"),
                   !entrees ? QStringLiteral("'', 0")
                   : ids    ? QStringLiteral("Fournisseur.Fou_Id, Fournisseur.Fou_Id")
                            : QStringLiteral("Fournisseur.FouNom, Fournisseur.Fou_Id"));
    if (stock) {
        sql += kJointureStock + JointureClassement() + QStringLiteral(" WHERE (Solde.QtéCnt > 0)");
    } else {
        sql += JointureMouvement(t, entrees) + JointureClassement();
        sql += ConditionPeriode(t, gRefDebut, gRefFin, params);
    }
    auto condition = [&](int32_t id, const char* texte, const QVariant& valeur) {
        if (id == 0)
            return;
        sql += QLatin1String(texte);
        params << valeur;
    };
    // Appellation and wine by name: every one of that name matches.
    QString app = gApp.AppLib.trimmed();
    Apos2Hash(app);
    QString cru = gCru.CruLib.trimmed();
    Apos2Hash(cru);
    condition(gCatId, " AND (Categ.Cat_Id = ?)", gCatId);
    condition(gAppId, " AND (App.AppLib = ?)", app);
    condition(gCruId, " AND (Cru.CruLib = ?)", cru);
    condition(gMilId, " AND (Mill.Mil_Id = ?)", gMilId);
    condition(gCntId, " AND (Cont.Cnt_Id = ?)", gCntId);
    condition(gTerId, " AND (Terroir.Ter_Id = ?)", gTerId);
    condition(gPayId, " AND (Pays.Pay_Id = ?)", gPayId);
    condition(gClaId, " AND (Classement.Cla_Id = ?)", gClaId);
    // Only entries know their supplier.
    if (entrees)
        condition(gFouId, " AND (Fournisseur.Fou_Id = ?)", gFouId);
    sql += QStringLiteral(" AND (Client.Cli_Id = ?)");
    params << gCliId;

    struct Tri {
        const char* cle;
        QString colonne;
    };
    QString date;
    if (gTriDate == 1 && (mode == u"A" || mode == u"B"))
        date = t + QStringLiteral(".Dat1");
    else if (gTriDate == 2 && (mode == u"A" || mode == u"B"))
        date = t + QStringLiteral(".Dat2");
    const Tri tris[] = {
        {"Mdbvadu0058lab", QStringLiteral("Categ.CatLib")},
        {"Mdbvadu0060lab", QStringLiteral("App.AppLib")},
        {"Mdbvadu0064lab", QStringLiteral("Cru.CruLib")},
        {"Mdbvadu0070lab", QStringLiteral("Mill.MilLib")},
        {"Mdbvadu0068lab", QStringLiteral("Cont.CntLib")},
        {"Mdbvadu0772lab", entrees ? QStringLiteral("Fournisseur.FouNom") : QString()},
        {"Mdbvadu0786lab", QStringLiteral("Terroir.TerLib")},
        {"Mdbvadu1992lab", QStringLiteral("Pays.PayLib")},
        {"Mdbvadu0788lab", QStringLiteral("Classement.ClaLib")},
        {"Mdbvadu0774lab", date},
    };
    QStringList colonnes;
    for (const QString& slot : gCriteres) {
        gCritereCourant = vb::Trim(vb::Left(slot, 14));
        if (gCritereCourant.isEmpty())
            continue;
        for (const Tri& tr : tris)
            if (gCritereCourant == Lire_Lang(QLatin1String(tr.cle))) {
                colonnes << tr.colonne;
                break;
            }
    }
    sql += OrderBy(colonnes);

    strFormTrt = sectionAvant;
    return r;
}

TexteRequete TexteEtat_Std(int16_t layout)
{
    return TexteStock(layout, false);
}

TexteRequete TexteEnt_Std(int16_t layout)
{
    return TexteMouvements(layout, false, true);
}

TexteRequete TexteEtat_Sp()
{
    return TexteCriteres(false);
}

