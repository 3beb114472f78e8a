#include "reports/Requetes.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <cmath>
#include <exception>

#include "app/EtatRapport.h"
#include "app/Langue.h"
#include "app/MVadu1.h"
#include "app/Messages.h"
#include "app/Saisie.h"
#include "app/Selection.h"
#include "db/Connexion.h"
#include "db/TableSet.h"
#include "db/access/App.h"
#include "db/access/Client.h"
#include "db/access/Cru.h"
#include "db/access/Requete.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"
#include "reports/EtatsGlobaux.h"

bool gErreurEtat = false;

namespace {

const QString kModule = QStringLiteral("mdbvadu");
const QString kEtape = QStringLiteral("Chargement table");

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
const QString kJointureClassement = QStringLiteral(
    " INNER JOIN ClaVin ON +ClaVin.App_Id = App.App_Id AND +ClaVin.Cat_Id = Categ.Cat_Id"
    " AND ClaVin.Cru_Id = Cru.Cru_Id AND +ClaVin.Mil_Id = Mill.Mil_Id AND +ClaVin.Pay_Id = Pays.Pay_Id"
    " INNER JOIN Classement ON Classement.Cla_Id = ClaVin.Cla_Id");

// Joins of a movement (table t) to the stock line of the same owner, wine,
// vintage and container, and to its descriptions. The stock line is found
// through its wine ("+" keeps the engine off the owner's whole key prefix).
QString JointureMouvement(const QString& t, bool fournisseur)
{
    QString s = QStringLiteral(
                    " FROM %1"
                    " INNER JOIN Client ON Client.Cli_Id = %1.Cli_Id"
                    " INNER JOIN Solde ON +Solde.Cli_Id = %1.Cli_Id AND +Solde.Pay_Id = %1.Pay_Id"
                    " AND +Solde.Cat_Id = %1.Cat_Id AND +Solde.App_Id = %1.App_Id AND Solde.Cru_Id = %1.Cru_Id"
                    " AND +Solde.Mil_Id = %1.Mil_Id AND +Solde.Cnt_Id = %1.Cnt_Id"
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
const QString kIdsStock = QStringLiteral(
    "SELECT Pays.Pay_Id, Terroir.Ter_Id, Categ.Cat_Id, App.App_Id, Cru.Cru_Id, Mill.Mil_Id, Cont.Cnt_Id,"
    " Solde.Empl, Solde.QtéCnt, Solde.PrixUn, Cru.Art_Id, Cru.Tit_Id, Solde.Sol_Id, Classement.Cla_Id");
enum ColStock { SPay, STer, SCat, SApp, SCru, SMil, SCnt, SEmpl, SQte, SPrix, SArt, STit, SSol, SCla, SNbRng };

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

QString OrderBy(const QStringList& colonnes)
{
    QStringList c;
    for (const QString& s : colonnes)
        if (!s.isEmpty())
            c << s;
    return c.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + c.join(QStringLiteral(", "));
}

// Conversions of the column values, each distinct text converted once per query.
class Conversions {
public:
    QString Texte(const QVariant& v, int largeur) { return vb::Left(vb::RTrim(v.toString()), largeur); }
    // Apostrophes restored.
    QString Apos(const QVariant& v, int largeur)
    {
        return Memo(m_apos, v.toString(), [largeur](QString t) {
            t = vb::RTrim(t);
            RestoreApos(t);
            return vb::Left(t, largeur);
        });
    }
    // Apostrophes restored, a name in capitals given initial capitals.
    QString Nom(const QVariant& v)
    {
        return Memo(m_noms, v.toString(), [](QString t) {
            RestoreApos(t);
            Capitalise(t);
            return vb::Left(t, 32);
        });
    }
    // A price as the regional text of the number.
    QString Prix(const QVariant& v)
    {
        const double d = v.toDouble();
        auto it = m_prix.constFind(d);
        if (it == m_prix.constEnd())
            it = m_prix.insert(d, vb::Left(vb::Format(d, QString()), 10));
        return *it;
    }

private:
    template <class F> static QString Memo(QHash<QString, QString>& h, const QString& cle, F conversion)
    {
        auto it = h.constFind(cle);
        if (it == h.constEnd())
            it = h.insert(cle, conversion(cle));
        return *it;
    }
    QHash<QString, QString> m_apos;
    QHash<QString, QString> m_noms;
    QHash<double, QString> m_prix;
};

// The names of the reference rows a report shows, each table read once per
// report and each name converted once, found by the row's id.
class Noms {
public:
    enum Table { Pays, Ter, Cat, App, Cru, Mil, Cnt, Art, Tit, Cla, ClaPoint, Fou, NbTables };
    explicit Noms(Conversions& cv) : m_cv(cv) {}
    // Reads the tables a report needs.
    void Charge(std::initializer_list<Table> tables)
    {
        static const char* const sql[NbTables] = {
            "SELECT Pay_Id, PayLib FROM Pays",        "SELECT Ter_Id, TerLib FROM Terroir",
            "SELECT Cat_Id, CatLib FROM Categ",       "SELECT App_Id, AppLib FROM App",
            "SELECT Cru_Id, CruLib FROM Cru",         "SELECT Mil_Id, MilLib FROM Mill",
            "SELECT Cnt_Id, CntLib FROM Cont",        "SELECT Art_Id, ArtLib FROM Art",
            "SELECT Tit_Id, TitLib FROM Titre",       "SELECT Cla_Id, ClaLib FROM Classement",
            "SELECT Cla_Id, ClaLib FROM Classement",  "SELECT Fou_Id, FouNom FROM Fournisseur",
        };
        for (Table t : tables) {
            QHash<int32_t, QString>& h = m_noms[t];
            h.clear();
            for (const QVariantList& l : famille::Requete(QLatin1String(sql[t])))
                h.insert(l[0].toInt(), Converti(t, l[1]));
        }
    }
    const QString& Nom(Table t, const QVariant& id) const
    {
        static const QString vide;
        const auto it = m_noms[t].constFind(id.toInt());
        return it == m_noms[t].constEnd() ? vide : *it;
    }

private:
    QString Converti(Table t, const QVariant& v)
    {
        switch (t) {
        case Pays:
        case Ter:
        case App: return m_cv.Nom(v);
        case Mil: return m_cv.Texte(v, 4);
        case Art: return m_cv.Apos(v, 16);
        case Cla:
            // The stock reports show no classification for the placeholder ".".
            if (vb::Trim(v.toString()) == u".")
                return QString();
            return m_cv.Apos(v, 32);
        default: return m_cv.Apos(v, 32);
        }
    }
    Conversions& m_cv;
    QHash<int32_t, QString> m_noms[NbTables];
};

QString Entier(qint64 n)
{
    return vb::Left(QString::number(n), 8);
}

void OuvreBase()
{
    if (gBaseOuverte == 0)
        Ouvrir_Tables();
}

// Runs the query; a failure is reported for the procedure and gives no row.
// A query that failed says so, once; its report shows no row.
void RapporteEtat(const std::exception& e, const QString& procedure, const QString& label)
{
    gErreurEtat = true;
    Rapport_Erreur(e, kModule, procedure, QStringLiteral("Rst"), QString(), label, 0, kEtape);
}

bool Execute(const QString& sql, const QVariantList& params, std::vector<QVariantList>& lignes,
             const QString& procedure, const QString& label)
{
    gErreurEtat = false;
    try {
        OuvreBase();
        lignes = famille::Requete(sql, params);
        return true;
    } catch (const vb::Error& e) {
        RapporteEtat(e, procedure, label);
    } catch (const std::exception& e) {
        RapporteEtat(e, procedure, label);
    }
    return false;
}

// The common fields of a stock report row.
void RemplitStock(Rec_Etat& r, const QVariantList& l, Conversions& cv, const Noms& noms)
{
    r.PayLib = noms.Nom(Noms::Pays, l[SPay]);
    r.TerLib = noms.Nom(Noms::Ter, l[STer]);
    r.CatLib = noms.Nom(Noms::Cat, l[SCat]);
    r.AppLib = noms.Nom(Noms::App, l[SApp]);
    r.CruLib = noms.Nom(Noms::Cru, l[SCru]);
    r.MilLib = noms.Nom(Noms::Mil, l[SMil]);
    r.CntLib = noms.Nom(Noms::Cnt, l[SCnt]);
    r.Empl = cv.Texte(l[SEmpl], 64);
    r.PrixUn = cv.Prix(l[SPrix]);
    r.ArtLib = noms.Nom(Noms::Art, l[SArt]);
    r.TitLib = noms.Nom(Noms::Tit, l[STit]);
    r.Sol_Id = l[SSol].toInt();
    r.ClaLib = noms.Nom(Noms::Cla, l[SCla]);
}

// Each row whose line has occupied cells of the owner's racks shows the name
// of the last of its racks in name order.
void NomsRangements(int32_t cli)
{
    const auto paires = famille::Requete(
        QStringLiteral("SELECT DISTINCT Solde.Sol_Id, Rng.Nom FROM Client"
                       " INNER JOIN Rng ON Client.Cli_Id = Rng.Cli_Id"
                       " INNER JOIN Solde ON Client.Cli_Id = Solde.Cli_Id"
                       " INNER JOIN RDt ON Solde.Sol_Id = RDt.Sol_Id AND Rng.Rng_Id = RDt.Rng_Id"
                       " WHERE Solde.QtéCnt > 0 AND Client.Cli_Id = ? ORDER BY Rng.Nom"),
        {cli});
    if (paires.empty())
        return;
    QHash<int32_t, int32_t> lignes;
    lignes.reserve(gNbLignesEtat);
    for (int32_t i = gNbLignesEtat; i >= 1; --i)
        lignes.insert(gLignesEtat(i).Sol_Id, i);
    for (const QVariantList& p : paires) {
        const auto it = lignes.constFind(p[0].toInt());
        if (it != lignes.constEnd())
            gLignesEtat(*it).Empl = vb::Left(vb::RTrim(p[1].toString()), 64);
    }
}

// Loads a stock report; a failure leaves an empty report.
void ChargeStock(const QString& sql, const QVariantList& params, bool rangements, const QString& procedure,
                 const QString& label)
{
    gNbLignesEtat = 0;
    std::vector<QVariantList> lignes;
    if (!Execute(sql, params, lignes, procedure, label))
        return;
    try {
        Conversions cv;
        Noms noms(cv);
        noms.Charge({Noms::Pays, Noms::Ter, Noms::Cat, Noms::App, Noms::Cru, Noms::Mil, Noms::Cnt, Noms::Art,
                     Noms::Tit, Noms::Cla});
        gLignesEtat.ReDim(static_cast<int32_t>(lignes.size()));
        const QString mode = gModeEtat;
        for (const QVariantList& l : lignes) {
            Rec_Etat& r = gLignesEtat(gNbLignesEtat + 1);
            RemplitStock(r, l, cv, noms);
            const qint64 qte = l[SQte].toLongLong();
            if (mode == u"7")
                r.QtéCnt = Entier(qte - l[SNbRng].toLongLong());
            else if (mode == u"9")
                r.QtéCnt = Entier(l[SNbRng].toLongLong() - qte);
            else
                r.QtéCnt = Entier(qte);
            ++gNbLignesEtat;
        }
        if (rangements)
            NomsRangements(params.value(params.size() - 1).toInt());
    } catch (const vb::Error& e) {
        RapporteEtat(e, procedure, label);
        gNbLignesEtat = 0;
    } catch (const std::exception& e) {
        RapporteEtat(e, procedure, label);
        gNbLignesEtat = 0;
    }
}

// Whole part of the peak window's years: the first and the second year.
const QString kPicDebut = QStringLiteral("CAST(Solde.MntOri AS INTEGER)");
const QString kPicFin =
    QStringLiteral("CAST((Solde.MntOri - CAST(Solde.MntOri AS INTEGER)) * 10000 + 0.1 AS INTEGER)");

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

template <class E> void RapporteMouvement(const E& e, const QString& procedure, const QString& label)
{
    RapporteEtat(e, procedure, label);
}

// Conditions of a period of whole days: a movement timed on the last day is in it.
QString ConditionPeriode(const QString& table, double debut, double fin, QVariantList& params)
{
    params << std::floor(debut) << std::floor(fin) + 1;
    return QStringLiteral(" WHERE (%1.Date >= ? AND %1.Date < ?)").arg(table);
}

// The stock query of the mode, selecting colonnes.
TexteRequete TexteStock(int16_t layout, const QString& colonnes)
{
    const int32_t cli = gClient.Cli_Id;
    TexteRequete r;
    QString& sql = r.sql;
    QVariantList& params = r.params;
    const QString mode = gModeEtat;
    if (mode == u"7" || mode == u"9") {
        sql = colonnes + QStringLiteral(", coalesce(R.NbRng, 0) AS NbRng") + kJointureStock +
              kJointureClassement +
              QStringLiteral(" LEFT JOIN (SELECT RDt.Sol_Id, count(RDt.Lig) AS NbRng FROM RDt GROUP BY RDt.Sol_Id)"
                             " AS R ON R.Sol_Id = Solde.Sol_Id"
                             " WHERE Client.Cli_Id = ? AND coalesce(R.NbRng, 0) %1 Solde.QtéCnt")
                  .arg(mode == u"7" ? QStringLiteral("<") : QStringLiteral(">"));
        params << cli;
    } else if (mode == u"6") {
        sql = colonnes + kJointureStock + kJointureClassement +
              QStringLiteral(" WHERE Solde.QtéCnt = 0 AND Client.Cli_Id = ?");
        params << cli;
    } else {
        sql = colonnes + kJointureStock + kJointureClassement + QStringLiteral(" WHERE Solde.QtéCnt > 0");
        sql += ConditionFiltre(gFiltreBoire, params);
        sql += QStringLiteral(" AND Client.Cli_Id = ?");
        params << cli;
    }
    sql += OrderBy({TriDisposition(layout)});
    return r;
}

}  // namespace

TexteRequete TexteEtat_Std(int16_t layout)
{
    return TexteStock(layout, kColonnesStock);
}

void qqEtat_Std(int16_t layout)
{
    const TexteRequete r = TexteStock(layout, kIdsStock);
    ChargeStock(r.sql, r.params, gModeEtat == u"0" || gModeEtat == u"9", QStringLiteral("qqEtat_Std"),
                QStringLiteral("Err_qqEtat_Std"));
}

void qqEtat_PU0(int16_t layout)
{
    const QString sql = kIdsStock + kJointureStock + kJointureClassement +
                        QStringLiteral(" WHERE Solde.QtéCnt > 0 AND Solde.PrixUn = 0 AND Client.Cli_Id = ?") +
                        OrderBy({TriDisposition(layout)});
    const QString mode = gModeEtat;
    gModeEtat = QStringLiteral("8");
    ChargeStock(sql, {gClient.Cli_Id}, true, QStringLiteral("qqEtat_PU0"), QStringLiteral("Err_qqEtat_PU0"));
    gModeEtat = mode;
}

namespace {

// The movements of the period; ids: the reference rows by their ids (the
// supplier's name included), otherwise by their names.
TexteRequete TexteMouvements(int16_t layout, bool ids)
{
    const bool entrees = gTypeMvt == 7;
    const QString t = entrees ? QStringLiteral("Entree") : QStringLiteral("Sortie");
    TexteRequete r;
    QString& sql = r.sql;
    QVariantList& params = r.params;
    sql = QString::fromUtf8(
              ids ? "SELECT Pays.Pay_Id, Terroir.Ter_Id, Categ.Cat_Id, App.App_Id, Cru.Cru_Id, Mill.Mil_Id,"
                    " Cont.Cnt_Id, Solde.Empl, %1.QtéCnt, %1.PrixUn, Cru.Art_Id, Cru.Tit_Id, Solde.Sol_Id,"
                    " %1.Date, %1.Dat1, %1.Dat2, %1.%2, %3"
                  : "SELECT Pays.PayLib, Terroir.TerLib, Categ.CatLib, App.AppLib, Cru.CruLib, Mill.MilLib,"
                    " Cont.CntLib, Solde.Empl, %1.QtéCnt, %1.PrixUn, Art.ArtLib, Titre.TitLib, Solde.Sol_Id,"
                    " %1.Date, %1.Dat1, %1.Dat2, %1.%2, %3")
              .arg(t, entrees ? QStringLiteral("MvE_Id") : QStringLiteral("MvS_Id"),
                   !entrees ? QStringLiteral("0, ''")
                   : ids    ? QStringLiteral("Fournisseur.Fou_Id, Fournisseur.Fou_Id")
                            : QStringLiteral("Fournisseur.Fou_Id, Fournisseur.FouNom"));
    sql += JointureMouvement(t, entrees);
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
    sql += OrderBy({date, TriDisposition(layout)});
    return r;
}

}  // namespace

TexteRequete TexteEnt_Std(int16_t layout)
{
    return TexteMouvements(layout, false);
}

void qqEnt_Std(int16_t layout)
{
    gNbLignesEtat = 0;
    const bool entrees = gTypeMvt == 7;
    const TexteRequete q = TexteMouvements(layout, true);
    std::vector<QVariantList> lignes;
    if (!Execute(q.sql, q.params, lignes, QStringLiteral("qqEnt_Std"), QStringLiteral("Trt_Err_Bd2")))
        return;
    try {
        Conversions cv;
        Noms noms(cv);
        noms.Charge({Noms::Pays, Noms::Ter, Noms::Cat, Noms::App, Noms::Cru, Noms::Mil, Noms::Cnt, Noms::Art,
                     Noms::Tit, Noms::Fou});
        gLignesEtat.ReDim(static_cast<int32_t>(lignes.size()));
        for (const QVariantList& l : lignes) {
            Rec_Etat r;
            r.PayLib = noms.Nom(Noms::Pays, l[0]);
            r.TerLib = noms.Nom(Noms::Ter, l[1]);
            r.CatLib = noms.Nom(Noms::Cat, l[2]);
            r.AppLib = noms.Nom(Noms::App, l[3]);
            r.CruLib = noms.Nom(Noms::Cru, l[4]);
            r.MilLib = noms.Nom(Noms::Mil, l[5]);
            r.CntLib = noms.Nom(Noms::Cnt, l[6]);
            if (!entrees)
                r.Empl = cv.Texte(l[7], 64);
            r.QtéCnt = Entier(l[8].toLongLong());
            r.PrixUn = cv.Prix(l[9]);
            r.ArtLib = noms.Nom(Noms::Art, l[10]);
            r.TitLib = noms.Nom(Noms::Tit, l[11]);
            r.Sol_Id = l[12].toInt();
            r.Date = l[13].toDouble();
            r.Dat1 = cv.Texte(l[14], 8);
            r.Dat2 = cv.Texte(l[15], 6);
            r.Mvt_Id = l[16].toInt();
            if (entrees) {
                r.Fou_Id = l[17].toInt();
                r.FouNom = noms.Nom(Noms::Fou, l[18]);
            }
            // Only complete rows count.
            gLignesEtat(gNbLignesEtat + 1) = std::move(r);
            ++gNbLignesEtat;
        }
    } catch (const vb::Error& e) {
        RapporteMouvement(e, QStringLiteral("qqEnt_Std"), QStringLiteral("Trt_Err_Bd2"));
    } catch (const std::exception& e) {
        RapporteMouvement(e, QStringLiteral("qqEnt_Std"), QStringLiteral("Trt_Err_Bd2"));
    }
}

namespace {

// The owner's earliest and latest movement of a table; unchanged without any.
void Periode(const QString& table)
{
    try {
        const auto lignes = famille::Requete(
            QStringLiteral("SELECT min(%1.Date), max(%1.Date), count(*) FROM %1 WHERE %1.Cli_Id = ?").arg(table),
            {gClient.Cli_Id});
        if (lignes.empty() || lignes[0][2].toLongLong() == 0)
            return;
        gDateDebut = lignes[0][0].toDouble();
        gDateFin = lignes[0][1].toDouble();
    } catch (...) {
        gDateDebut = 0;
        gDateFin = 0;
    }
}

}  // namespace

void Entree_GetPeriod()
{
    Periode(QStringLiteral("Entree"));
}

void Sortie_GetPeriod()
{
    Periode(QStringLiteral("Sortie"));
}

namespace {

TexteRequete TexteCriteres(bool ids)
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
        sql += kJointureStock + kJointureClassement + QStringLiteral(" WHERE (Solde.QtéCnt > 0)");
    } else {
        sql += JointureMouvement(t, entrees) + kJointureClassement;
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

}  // namespace

TexteRequete TexteEtat_Sp()
{
    return TexteCriteres(false);
}

void qqEtat_Sp()
{
    const QString mode = gModeEtat;
    const bool stock = mode == u"5" || mode == u"C";
    const bool entrees = !stock && gTypeMvt == 7;
    const bool detail = gNbCriteres > 3;
    const TexteRequete q = TexteCriteres(true);
    std::vector<QVariantList> lignes;
    gNbLignesEtat = 0;
    if (Execute(q.sql, q.params, lignes, QStringLiteral("qqEtat_Sp"), QStringLiteral("Trt_Err_Bd1")) &&
        !lignes.empty()) {
        try {
            Conversions cv;
            Noms noms(cv);
            noms.Charge({Noms::Pays, Noms::Ter, Noms::Cat, Noms::App, Noms::Cru, Noms::Mil, Noms::Cnt, Noms::Art,
                         Noms::Tit, Noms::ClaPoint, Noms::Fou});
            gLignesEtat.ReDim(static_cast<int32_t>(lignes.size()));
            for (const QVariantList& l : lignes) {
                Rec_Etat r;
                r.CatLib = noms.Nom(Noms::Cat, l[0]);
                r.AppLib = noms.Nom(Noms::App, l[1]);
                r.CruLib = noms.Nom(Noms::Cru, l[2]);
                r.MilLib = noms.Nom(Noms::Mil, l[3]);
                r.CntLib = noms.Nom(Noms::Cnt, l[4]);
                if (detail && !entrees)
                    r.Empl = cv.Texte(l[5], 64);
                r.QtéCnt = Entier(l[6].toLongLong());
                r.PrixUn = cv.Prix(l[7]);
                r.ArtLib = noms.Nom(Noms::Art, l[8]);
                r.TitLib = noms.Nom(Noms::Tit, l[9]);
                r.Sol_Id = l[10].toInt();
                r.TerLib = noms.Nom(Noms::Ter, l[11]);
                r.ClaLib = noms.Nom(Noms::ClaPoint, l[12]);
                r.PayLib = noms.Nom(Noms::Pays, l[13]);
                if (mode == u"A" || mode == u"B")
                    r.Date = l[14].toDouble();
                if (detail && entrees) {
                    r.FouNom = noms.Nom(Noms::Fou, l[15]);
                    r.Fou_Id = l[16].toInt();
                }
                gLignesEtat(gNbLignesEtat + 1) = std::move(r);
                ++gNbLignesEtat;
            }
        } catch (const vb::Error& e) {
            RapporteMouvement(e, QStringLiteral("qqEtat_Sp"), QStringLiteral("Trt_Err_Bd1"));
        } catch (const std::exception& e) {
            RapporteMouvement(e, QStringLiteral("qqEtat_Sp"), QStringLiteral("Trt_Err_Bd1"));
        }
    }
}
