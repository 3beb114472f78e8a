// The sample cellar's entries and exits, with their stock lines.
#include "db/cellar/ExempleConstructeur.h"

#include <QtCore/QDate>
#include <QtCore/QStringList>
#include <vector>

#include "base/Saisie.h"
#include "db/access/ClaVin.h"
#include "db/access/Devise.h"
#include "db/access/Entree.h"
#include "db/access/Mill.h"
#include "db/access/RDt.h"
#include "db/access/Solde.h"
#include "db/access/Sortie.h"
#include "platform/vb/Vb.h"

namespace {

// An owner's stock line of a wine and vintage in a container, by its key alone.
Rec_Solde LigneDeStock(int32_t cli, const CleVin& vin, int32_t cnt)
{
    Rec_Solde s;
    s.Cli_Id = cli;
    // Assigns only the CleVin part of the record; the owner and container ids around it stay as
    // set.
    static_cast<CleVin&>(s) = vin;
    s.Cnt_Id = cnt;
    return s;
}

}  // namespace

namespace exemple {

// The vintage of that label, made on its first use as the entry window does.
int32_t Constructeur::Millesime(const QString& t)
{
    // "." is the one label accepted without being a year; the test order keeps it away from Annee.
    if (t != u"." && Annee(t) < 1800)
        Erreur(QStringLiteral("not a vintage: \"%1\"").arg(t));
    // A label already met is answered from memory, without another lookup in the table.
    if (const auto it = m_millesimes.constFind(t); it != m_millesimes.constEnd())
        return it.value();
    Rec_Mill m;
    m.MilLib = t;
    Mill_FindByLib(m);
    if (gEtatMill.Fin != 0) {
        m.MilLib = t;
        Mill_AddNew(m);
    }
    m_millesimes.insert(t, m.Mil_Id);
    return m.Mil_Id;
}

// A purchase, written as the entry window's save writes it: the entry row, the
// stock line added to (taking the new price, place and drinking window), the
// classification of the wine and vintage, one rack-cell row per placed bottle.
void Constructeur::In(const QStringList& c)
{
    // Only a minimum is checked, because options may follow the ten fixed fields; they are read
    // from index 10 on.
    if (c.size() < 10)
        Erreur(QStringLiteral(
            "in DATE | OWNER | WINE | COLOUR | VINTAGE | CONTAINER | QUANTITY | PRICE [CURRENCY] | "
            "SUPPLIER | CLASS [| OPTIONS]"));
    const QDate date = Date(c[0]);
    const int32_t cli = Cherche(m_proprios, c[1], "owner");
    const Vin vin = Cherche(m_vins, c[2], "wine");
    const int32_t cat = Cherche(m_couleurs, c[3], "colour");
    const int32_t mil = Millesime(c[4]);
    const int32_t cnt = Cherche(m_contenants, c[5], "container");
    const int32_t qte = Quantite(c[6]);
    const QStringList prix = c[7].split(u' ', Qt::SkipEmptyParts);
    // One word is an amount in the owner's currency, two are amount and currency: "12.5 USD" gives
    // 12.5 and "USD". A price of zero is accepted.
    bool ok = !prix.isEmpty() && prix.size() <= 2;
    const double montant = ok ? prix[0].toDouble(&ok) : 0;
    if (!ok || montant < 0)
        Erreur(QStringLiteral("not a price: \"%1\"").arg(c[7]));
    const int32_t fou = Cherche(m_fournisseurs, c[8], "supplier");
    const int32_t cla = Cherche(m_classes, c[9], "class");
    const auto opt = Options(c, 10,
                             {QStringLiteral("rack"), QStringLiteral("place"), QStringLiteral("after"),
                              QStringLiteral("before"), QStringLiteral("keep"), QStringLiteral("peak")});
    if (opt.contains(QStringLiteral("rack")) && opt.contains(QStringLiteral("place")))
        Erreur(QStringLiteral("bottles placed in a rack have the rack as their place"));

    const Casier* casier = nullptr;
    std::vector<Cellule> cellules;
    if (opt.contains(QStringLiteral("rack"))) {
        const QString v = opt.value(QStringLiteral("rack"));
        // The first colon separates key from cells: "R1: A1 B2-B4" gives rack R1 and four cells.
        const int dp = v.indexOf(u':');
        if (dp < 0)
            Erreur(QStringLiteral("rack=KEY: CELLS"));
        // The pointer leads into m_casiers itself, so no rack may be added to that table while it
        // is in use.
        casier = &Cherche(m_casiers, v.left(dp).trimmed(), "rack");
        if (casier->Cli_Id != cli)
            Erreur(QStringLiteral("rack \"%1\" belongs to another owner").arg(casier->nom));
        cellules = Cellules(*casier, v.mid(dp + 1));
        // Fewer cells than bottles is allowed; the rest are simply not placed, though the line's
        // place still names the rack.
        if (int(cellules.size()) > qte)
            Erreur(QStringLiteral("%1 cells for %2 bottles").arg(cellules.size()).arg(qte));
    }
    // Termine compares this place with the names of the racks holding the line's bottles, hence
    // the rack's exact name here.
    const QString empl = casier ? casier->nom : Texte(Tr(opt.value(QStringLiteral("place"))), 64, "place");
    const int32_t apres =
        opt.contains(QStringLiteral("after")) ? Mois(opt.value(QStringLiteral("after"))) : 0;
    const int32_t avant =
        opt.contains(QStringLiteral("before")) ? Mois(opt.value(QStringLiteral("before"))) : 0;
    const int32_t garde = opt.contains(QStringLiteral("keep")) ? Annee(opt.value(QStringLiteral("keep"))) : 0;
    double apogee = 0;
    if (opt.contains(QStringLiteral("peak"))) {
        const QStringList annees = opt.value(QStringLiteral("peak")).split(u'-');
        if (annees.size() > 2)
            Erreur(QStringLiteral("peak=YYYY-YYYY"));
        // Both years are packed in one number, the last one as decimals: "2025-2030" gives
        // 2025.2030. A single year is both first and last, so "2025" gives 2025.2025.
        apogee = Annee(annees.first()) + Annee(annees.last()) / 10000.0;
    }

    // The owner is chosen before gDeviseCli is read, as the price's default currency and its
    // conversion depend on it.
    ChoisitProprio(cli);
    Rec_Devise devise;
    devise.DevCod = prix.size() == 2 ? prix[1] : gDeviseCli.DevCod.trimmed();
    Devise_FindByCod(devise);
    if (gEtatDevise.Fin != 0 || devise.Taux == 0)
        Erreur(QStringLiteral("unknown currency \"%1\"").arg(prix.value(1)));

    // gEntree is one global record reused for each entry, so it is cleared first; e is a reference
    // to it, not a copy.
    Entree_Clear();
    Rec_Entree& e = gEntree;
    // The values are given by position: the colour id stands between region and appellation, not
    // at the end.
    const CleVin cleVin{vin.Pay_Id, vin.Ter_Id, cat, vin.App_Id, vin.Cru_Id, mil};
    e.Cli_Id = cli;
    static_cast<CleVin&>(e) = cleVin;
    e.Cnt_Id = cnt;
    e.Cnd_Id = 0;
    e.Fou_Id = fou;
    e.QtéCnt = qte;
    e.QtéCnd = 0;
    e.PrixUn = montant;
    if (devise.Taux == 1) {
        e.PrixUE = e.PrixUn;
        e.DevOri = devise.DevCod;
    } else {
        ConvDevise(e, devise);
    }
    // A price paid in another currency is kept in the owner's.
    if (devise.DevCod.trimmed() != gDeviseCli.DevCod.trimmed()) {
        e.DevOri = gDeviseCli.DevCod;
        // PrixUE times the owner's rate: 10 at a rate of 1.5 gives 15. A currency without decimals
        // goes through an eight-digit text to become whole: 1234.6 gives "00001235", then 1235.
        const double v = e.PrixUE * gDeviseCli.Taux;
        e.PrixUn = gDeviseCli.Decim ? ArrondiDeuxDecimales(v)
                                    : vb::Val(VirguleEnPoint(vb::Format(v, QStringLiteral("00000000"))));
    }
    e.Date = vb::toOle(date);
    e.Dat1 = date.toString(QStringLiteral("yyyyMMdd"));
    e.Dat2 = date.toString(QStringLiteral("yyyyMM"));
    Entree_AddNew(e);

    Rec_Solde s = LigneDeStock(cli, cleVin, cnt);
    Solde_FindByKey(s);
    const bool existe = gEtatSolde.Fin == 0;
    // After a failed lookup the line is built anew, so that only the key is set before the fields
    // below.
    if (!existe)
        s = LigneDeStock(cli, cleVin, cnt);
    s.Cnd_Id = 0;
    // Quantities add up, 6 held and 12 bought giving 18, while the price below replaces the old
    // one without averaging.
    s.QtéCnt = (existe ? s.QtéCnt : 0) + qte;
    s.PrixUn = e.PrixUn;
    s.PrixUE = e.PrixUE;
    s.DevOri = e.DevOri;
    // In a stock line MntOri carries the packed peak years, and QtéCnd further down the year from
    // "keep", not a count.
    s.MntOri = apogee;
    s.Empl = empl;
    s.Apres = apres;
    s.Avant = avant;
    s.QtéCnd = garde;
    if (existe) {
        Solde_Update(s);
        // The open recordset is read again, so that the next lookup sees the new balance.
        gEtatSolde.Rs->Requery();
    } else {
        Solde_AddNew(s);
    }
    // Sol_Id is known only once the line is found or added. Termine uses both tables to check the
    // place and name the script line at fault.
    m_empl.insert(s.Sol_Id, empl);
    m_derniere.insert(s.Sol_Id, m_ligne);

    Rec_ClaVin cv;
    static_cast<CleVin&>(cv) = cleVin;
    ClaVin_FindByKey(cv);
    // There is one classification per wine, colour and vintage: a later purchase with another
    // class replaces it, whatever the owner.
    if (gEtatClaVin.Fin == 0) {
        cv.Cla_Id = cla;
        ClaVin_Update(cv);
    } else {
        static_cast<CleVin&>(cv) = cleVin;
        cv.Cla_Id = cla;
        ClaVin_AddNew(cv);
    }

    for (const Cellule& cel : cellules) {
        gRDt.Lig = cel.lig;
        gRDt.Col = cel.col;
        gRDt.Rng_Id = casier->Rng_Id;
        RDt_FindByCell(gRDt);
        // Cellules checks only the rack's shape and repeats within the record; whether a cell is
        // free shows only in the table.
        if (gEtatRDt.Fin == 0)
            Erreur(QStringLiteral("cell %1%2 of rack \"%3\" already holds a bottle")
                       .arg(cel.lig, cel.col, casier->nom));
        gRDt.Lig = cel.lig;
        gRDt.Col = cel.col;
        gRDt.Sol_Id = s.Sol_Id;
        gRDt.Rng_Id = casier->Rng_Id;
        RDt_AddNew(gRDt);
        // Both levels are created on first use with a count of 0, so the first bottle gives 1.
        ++m_places[s.Sol_Id][casier->Rng_Id];
    }
}

// An exit, written as the exit window's save writes it: the exit row at the
// line's price, the line's balance lowered, the cells named emptied.
void Constructeur::Out(const QStringList& c)
{
    if (c.size() < 7)
        Erreur(
            QStringLiteral("out DATE | OWNER | WINE | COLOUR | VINTAGE | CONTAINER | QUANTITY [| OPTIONS]"));
    const QDate date = Date(c[0]);
    const int32_t cli = Cherche(m_proprios, c[1], "owner");
    const Vin vin = Cherche(m_vins, c[2], "wine");
    const int32_t cat = Cherche(m_couleurs, c[3], "colour");
    const int32_t mil = Millesime(c[4]);
    const int32_t cnt = Cherche(m_contenants, c[5], "container");
    const int32_t qte = Quantite(c[6]);
    const auto opt = Options(c, 7, {QStringLiteral("rack")});
    const Casier* casier = nullptr;
    std::vector<Cellule> cellules;
    if (opt.contains(QStringLiteral("rack"))) {
        const QString v = opt.value(QStringLiteral("rack"));
        const int dp = v.indexOf(u':');
        if (dp < 0)
            Erreur(QStringLiteral("rack=KEY: CELLS"));
        // The rack's owner is not compared here; each cell must hold this very stock line, as
        // tested below.
        casier = &Cherche(m_casiers, v.left(dp).trimmed(), "rack");
        cellules = Cellules(*casier, v.mid(dp + 1));
        if (int(cellules.size()) > qte)
            Erreur(QStringLiteral("%1 cells for %2 bottles").arg(cellules.size()).arg(qte));
    }

    ChoisitProprio(cli);
    Rec_Solde s = LigneDeStock(cli, {vin.Pay_Id, vin.Ter_Id, cat, vin.App_Id, vin.Cru_Id, mil}, cnt);
    Solde_FindByKey(s);
    // Taking out the whole balance is allowed: the line then stays in the table with 0 bottles.
    if (gEtatSolde.Fin != 0 || s.QtéCnt < qte)
        Erreur(QStringLiteral("%1 bottles taken out of %2 held").arg(qte).arg(s.QtéCnt));

    Sortie_Clear();
    Rec_Sortie& o = gSortie;
    o.Cli_Id = cli;
    // Copies just the wine key out of the stock line found.
    static_cast<CleVin&>(o) = s;
    o.Cnt_Id = s.Cnt_Id;
    o.Cnd_Id = 0;
    o.QtéCnt = qte;
    o.QtéCnd = 0;
    o.PrixUn = s.PrixUn;
    if (gDeviseCli.DevCod.trimmed().toUpper() == u"EUR") {
        o.PrixUE = o.PrixUn;
        o.DevOri = gDeviseCli.DevCod;
    } else {
        ConvDevise(o, gDeviseCli);
    }
    o.Date = vb::toOle(date);
    o.Dat1 = date.toString(QStringLiteral("yyyyMMdd"));
    o.Dat2 = date.toString(QStringLiteral("yyyyMM"));
    Sortie_AddNew(o);

    s.QtéCnt -= qte;
    s.Cnd_Id = 0;
    // The converted price and currency of the exit are written back to the line; its own PrixUn
    // does not change.
    s.PrixUE = o.PrixUE;
    s.DevOri = o.DevOri;
    Solde_Update(s);
    gEtatSolde.Rs->Requery();
    m_derniere.insert(s.Sol_Id, m_ligne);

    for (const Cellule& cel : cellules) {
        gRDt.Lig = cel.lig;
        gRDt.Col = cel.col;
        gRDt.Rng_Id = casier->Rng_Id;
        RDt_FindByCell(gRDt);
        // An occupied cell is not enough: the bottle must belong to the line being drawn from, not
        // to another wine, vintage or container.
        if (gEtatRDt.Fin != 0 || gRDt.Sol_Id != s.Sol_Id)
            Erreur(QStringLiteral("cell %1%2 of rack \"%3\" holds no bottle of this wine")
                       .arg(cel.lig, cel.col, casier->nom));
        // Takes no argument and so relies on the cell found just above; no other RDt lookup may
        // come between.
        RDt_Delete();
        --m_places[s.Sol_Id][casier->Rng_Id];
    }
    // Placed bottles are summed over the racks and may not exceed the balance. With 6 held and 5
    // placed, taking 2 out leaves 4, so at least one emptied cell must be named.
    int places = 0;
    for (int n : m_places.value(s.Sol_Id))
        places += n;
    if (places > s.QtéCnt)
        Erreur(QStringLiteral("%1 bottles left, %2 still placed in racks: name the cells emptied")
                   .arg(s.QtéCnt)
                   .arg(places));
}

}  // namespace exemple
