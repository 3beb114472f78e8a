/*
 * Builds the printed count sheet in three stages: column widths from the printer settings, a
 * grouped or per-bottle SQL query over the owner's stock, and a row-by-row print run. RequeteInv
 * runs the text made by RequeteInvSql and names its columns, which the print run then finds by
 * name. Init_ImprimanteInv has to come before ImprimeInventaire, with the same options, because
 * margins and common widths pass through the shared gMiseEnPage while the optional columns come
 * back in PageInv. The list functions stand apart from printing and fill lists of colours,
 * appellations and wines.
 */
#include "inventory/Inventaire.h"

#include <cmath>

#include "base/Langue.h"
#include "app/MiseEnPage.h"
#include "app/SousTitre.h"
#include "db/access/Setting.h"
#include "db/TableSet.h"
#include "db/access/ListeNoms.h"
#include "db/access/Requete.h"
#include "platform/print/Printer.h"
#include "platform/vb/Vb.h"

namespace {

// Base width times the scale, halves to the even neighbour.
int16_t largeur(int base, float echelle)
{
    return vb::CInt(static_cast<double>(static_cast<float>(base) * echelle));
}

// Puts a filter text in the form the labels have in the tables, apostrophes included, so that an
// equality test can match. Printing goes the other way with RestoreApos.
QString stocke(const QString& nom)
{
    QString s = vb::Trim(nom);
    Apos2Hash(s);
    return s;
}

// Serves both as the end of the SELECT list and as part of GROUP BY, so a label added here is
// grouped too. RequeteInv names these columns by position, so its list must keep this order.
const QString kNoms = QStringLiteral(
    "Pays.PayLib, Terroir.TerLib, Categ.CatLib, App.AppLib, Cru.CruLib, Mill.MilLib, Cont.CntLib, "
    "Art.ArtLib, Titre.TitLib");

// The joins are all inner ones: a stock line with no match in one of these tables is left off the
// sheet. Country, region and appellation are also compared between Solde, Cru, App and Terroir, so
// a line whose references disagree drops out as well.
const QString kTables = QStringLiteral(
    " FROM Solde INNER JOIN Cru ON Cru.Cru_Id = Solde.Cru_Id"
    " INNER JOIN App ON App.App_Id = Cru.App_Id AND App.App_Id = Solde.App_Id"
    " INNER JOIN Art ON Art.Art_Id = Cru.Art_Id"
    " INNER JOIN Categ ON Categ.Cat_Id = Solde.Cat_Id"
    " INNER JOIN Client ON Client.Cli_Id = Solde.Cli_Id"
    " INNER JOIN Cont ON Cont.Cnt_Id = Solde.Cnt_Id"
    " INNER JOIN Mill ON Mill.Mil_Id = Solde.Mil_Id"
    " INNER JOIN Pays ON Pays.Pay_Id = Solde.Pay_Id AND Pays.Pay_Id = Cru.Pay_Id AND Pays.Pay_Id = App.Pay_Id"
    " INNER JOIN Terroir ON Terroir.Ter_Id = Solde.Ter_Id AND Terroir.Ter_Id = Cru.Ter_Id"
    " AND Terroir.Ter_Id = App.Ter_Id AND Terroir.Pay_Id = Pays.Pay_Id"
    " INNER JOIN Titre ON Titre.Tit_Id = Cru.Tit_Id");

// The bottles of each stock line where they stand: one row per bottle placed
// in one of its owner's racks, then the bottles placed nowhere, in one row
// holding their count or, one line per bottle, one row each (Nb counts them).
QString places(bool parBouteille)
{
    // A bottle counts as placed only if the rack has the same owner as the stock line. The count
    // in restantes uses the same test, otherwise a bottle could be listed twice or not at all.
    const QString placees =
        QStringLiteral("SELECT RDt.Sol_Id AS Sol_Id, RDt.RDt_Id AS RDt_Id, 1 AS n FROM RDt"
                       " INNER JOIN Rng ON Rng.Rng_Id = RDt.Rng_Id"
                       " INNER JOIN Solde ON Solde.Sol_Id = RDt.Sol_Id AND Solde.Cli_Id = Rng.Cli_Id");
    const QString restantes = QStringLiteral(
        "(SELECT Solde.Sol_Id AS Sol_Id, Solde.QtéCnt - (SELECT count(*) FROM RDt"
        " INNER JOIN Rng ON Rng.Rng_Id = RDt.Rng_Id"
        " WHERE RDt.Sol_Id = Solde.Sol_Id AND Rng.Cli_Id = Solde.Cli_Id) AS n FROM Solde) AS R");
    // For a line of 12 bottles with 5 in racks, placees gives five rows of n = 1. The other 7
    // become one row with n = 7, or seven rows of 1 when each bottle has its own line (k runs from
    // 1 to 7). A line with nothing left over adds no row in either form.
    const QString ailleurs = parBouteille ? QStringLiteral("SELECT R.Sol_Id, NULL, 1 FROM ") + restantes +
                                                QStringLiteral(" INNER JOIN Nb ON Nb.k <= R.n")
                                          : QStringLiteral("SELECT R.Sol_Id, NULL, R.n FROM ") + restantes +
                                                QStringLiteral(" WHERE R.n > 0");
    // The racks are joined again with LEFT JOIN because an unplaced bottle has a NULL RDt_Id. An
    // inner join would remove those rows; here they stay, with a NULL rack, row and column.
    return QStringLiteral(" INNER JOIN (") + placees + QStringLiteral(" UNION ALL ") + ailleurs +
           QStringLiteral(") AS Place ON Place.Sol_Id = Solde.Sol_Id"
                          " LEFT JOIN RDt ON RDt.RDt_Id = Place.RDt_Id"
                          " LEFT JOIN Rng ON Rng.Rng_Id = RDt.Rng_Id");
}

// Whole numbers from 1 to the largest balance, for one row per bottle.
const QString kNombres = QStringLiteral("WITH RECURSIVE Nb(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM Nb "
                                        "WHERE k < (SELECT max(QtéCnt) FROM Solde)) ");

}  // namespace

// Chooses the optional columns and works out the scale that spreads the sheet over the landscape
// page. Besides the returned PageInv it overwrites margins and widths in gMiseEnPage, so a call
// for other options changes what a later print reads.
PageInv Init_ImprimanteInv(const OptionsInv& o)
{
    PageInv p;
    const int16_t haut = ReglageImprimante("PrinterTop", 630);
    const int16_t gauche = ReglageImprimante("PrinterLeft", 630);
    const int16_t larg = ReglageImprimante("PrinterWidth", 10635);
    const int16_t haute = ReglageImprimante("PrinterHeight", 14610);

    Rec_MiseEnPage& m = gMiseEnPage;
    // Landscape: the two directions are exchanged.
    m.Haut = gauche;
    m.Gauche = haut;
    // With both offsets at 630, a width of 10635 and a height of 14610, the right edge falls at
    // 15240 and the bottom edge at 11265.
    m.Droite = vb::CInt(static_cast<double>(haut) + haute);
    m.Bas = vb::CInt(static_cast<double>(gauche) + larg);

    // 10140 is the sum of the seven fixed base widths below: 1020 + 1200 + 1110 + 1800 + 3300 +
    // 690 + 1020. Changing one of them means changing this total, and likewise the amounts added
    // for the optional columns.
    int t = m.Gauche + 10140;
    if (o.prixUn) {
        p.ColPxU = true;
        t += 990;
    }
    if (o.qteCnt) {
        p.ColQtO = true;
        t += 570;
    }
    // In rack order the rack is named in the page heading, so it gets no column and only the
    // bottle's position may be added. In the other orders the position depends on the rack column
    // being chosen.
    if (o.ordre != OrdreInv::Rangement) {
        if (o.colRangement) {
            p.ColRng = true;
            t += 1650;
            if (o.detail) {
                p.ColDet = true;
                t += 600;
            }
        }
    } else if (o.detail) {
        p.ColDet = true;
        t += 600;
    }
    // This 600 is for the LgInv column, which is on the sheet whatever the options.
    t += 600;
    if (o.observation) {
        p.ColObs = true;
        t += 2790;
    }
    p.T = vb::CInt(t);
    // The chosen columns fill the width between the margins.
    const float echelle = p.T > 0 ? static_cast<float>(m.Droite) / static_cast<float>(p.T) : 1.0f;
    // With a left margin of 630, a right edge of 15240 and no optional column, T is 630 + 10140 +
    // 600 = 11370. The scale is then about 1.34 and the country column goes from 1020 to 1367.
    m.Echelle = echelle;
    m.LargPays = largeur(1020, echelle);
    m.LargTer = largeur(1200, echelle);
    m.LargCat = largeur(1110, echelle);
    m.LargApp = largeur(1800, echelle);
    m.LargCru = largeur(3300, echelle);
    m.LargMil = largeur(690, echelle);
    m.LargCnt = largeur(1020, echelle);
    m.LargPrix = largeur(990, echelle);
    m.LargQte = largeur(570, echelle);
    m.LargObs = largeur(2790, echelle);
    p.LgRng = largeur(1650, echelle);
    p.LgDet = largeur(600, echelle);
    p.LgInv = largeur(600, echelle);
    return p;
}

// Assembles the SQL and its bound values side by side. Each "?" added to the text needs its value
// appended at the same moment, since the two are matched by order.
RequeteSql RequeteInvSql(const OptionsInv& o)
{
    const bool rangOrdre = o.ordre == OrdreInv::Rangement;
    const bool racks = rangOrdre || o.colRangement;
    // One line per bottle needs a rack or a rack order; asking for detail alone leaves the grouped
    // form. RequeteInv repeats this test and must stay in step with it.
    const bool parBouteille = o.detail && racks;
    RequeteSql r;
    QString& s = r.sql;
    // The recursive list of numbers has to stand before the main SELECT, and only the per-bottle
    // form of places() uses it.
    s = parBouteille ? kNombres + QStringLiteral("SELECT ") : QStringLiteral("SELECT ");
    if (parBouteille)
        s += QStringLiteral("RDt.Lig, RDt.Col, ");
    QStringList groupe;
    if (!parBouteille) {
        // One row per identity; its quantity is the sum of the lines it
        // gathers or, when racks are listed, of their bottles in that rack
        // (no rack: the bottles placed nowhere), so the sheet counts the stock.
        if (o.qteCnt)
            s += racks ? QStringLiteral("Sum(Place.n) AS QtéCnt, ")
                       : QStringLiteral("Sum(Solde.QtéCnt) AS QtéCnt, ");
        // The price is part of the group, so the same wine held at two prices gives two rows.
        // Without the price column those rows merge.
        if (o.prixUn) {
            s += QStringLiteral("Solde.PrixUn, ");
            groupe << QStringLiteral("Solde.PrixUn");
        }
    }
    if (racks) {
        s += QStringLiteral("Rng.Nom AS Nom, ");
        groupe << QStringLiteral("Rng.Nom");
    }
    s += kNoms + kTables;
    if (racks)
        s += places(parBouteille);
    s += QStringLiteral(" WHERE Solde.QtéCnt > 0 AND Client.Cli_Id = ?");
    r.valeurs << o.cliId;

    // Only the value is bound; the column name goes straight into the text, so it must remain a
    // literal from this code.
    auto condition = [&r](const char* colonne, const QString& valeur) {
        r.sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(colonne));
        r.valeurs << stocke(valeur);
    };
    // The filters form a chain: a level counts only if the one above it is filled. A region
    // without a country adds no condition, and neither does an appellation under that region.
    switch (o.ordre) {
    case OrdreInv::Geographique:
        if (!o.pays.isEmpty()) {
            condition("Pays.PayLib", o.pays);
            if (!o.terroir.isEmpty()) {
                condition("Terroir.TerLib", o.terroir);
                if (!o.app.isEmpty()) {
                    condition("App.AppLib", o.app);
                    if (!o.cru.isEmpty()) {
                        condition("Cru.CruLib", o.cru);
                        if (!o.categ.isEmpty())
                            condition("Categ.CatLib", o.categ);
                    }
                }
            }
        }
        break;
    case OrdreInv::Couleur:
        if (!o.categ.isEmpty()) {
            condition("Categ.CatLib", o.categ);
            if (!o.app.isEmpty()) {
                condition("App.AppLib", o.app);
                if (!o.cru.isEmpty())
                    condition("Cru.CruLib", o.cru);
            }
        }
        break;
    // In this order categ holds a rack name, not a colour; entete reads it the same way for the
    // heading.
    case OrdreInv::Rangement:
        if (!o.categ.isEmpty())
            condition("Rng.Nom", o.categ);
        break;
    }

    if (!parBouteille) {
        groupe << kNoms;
        if (racks)
            groupe << QStringLiteral("Solde.QtéCnt");
        s += QStringLiteral(" GROUP BY ") + groupe.join(QStringLiteral(", "));
    }
    // The bottles placed nowhere come after the racks.
    s += QStringLiteral(" ORDER BY ");
    // In the per-bottle form the rack, row and column sort before the wine, even under the
    // geographic and colour orders.
    if (parBouteille)
        s += QStringLiteral("Rng.Nom IS NULL, Rng.Nom, RDt.Lig, RDt.Col, ");
    else if (rangOrdre)
        s += QStringLiteral("Rng.Nom IS NULL, Rng.Nom, ");
    if (o.ordre == OrdreInv::Geographique)
        s += QStringLiteral("Pays.PayLib, Terroir.TerLib, App.AppLib, Cru.CruLib, Categ.CatLib, Mill.MilLib, Cont.CntLib");
    else
        s += QStringLiteral("Categ.CatLib, App.AppLib, Cru.CruLib, Mill.MilLib, Cont.CntLib");
    // Here the rack is only the last key, so the rows of one wine stay together and follow each
    // other rack by rack.
    if (racks && !parBouteille && !rangOrdre)
        s += QStringLiteral(", Rng.Nom IS NULL, Rng.Nom");
    return r;
}

// Names the result's columns in the exact order of the SELECT list, since the rows carry values by
// position. A column added to RequeteInvSql without its name here would shift those after it.
ResultatInv RequeteInv(const OptionsInv& o)
{
    const RequeteSql q = RequeteInvSql(o);
    ResultatInv r;
    const bool racks = o.ordre == OrdreInv::Rangement || o.colRangement;
    const bool parBouteille = o.detail && racks;
    if (parBouteille)
        r.colonnes << QStringLiteral("Lig") << QStringLiteral("Col");
    else {
        if (o.qteCnt)
            r.colonnes << QStringLiteral("QtéCnt");
        if (o.prixUn)
            r.colonnes << QStringLiteral("PrixUn");
    }
    if (racks)
        r.colonnes << QStringLiteral("Nom");
    for (const char* c : {"PayLib", "TerLib", "CatLib", "AppLib", "CruLib", "MilLib", "CntLib", "ArtLib", "TitLib"})
        r.colonnes << QLatin1String(c);
    r.lignes = famille::Requete(q.sql, q.valeurs);
    return r;
}

void ListeAppCatInv(ui::ListSink& liste, int32_t cliId, int32_t catId)
{
    famille::ListeNoms(liste,
                       QStringLiteral("SELECT DISTINCT App.AppLib FROM Solde INNER JOIN App ON App.App_Id = "
                                      "Solde.App_Id WHERE Solde.Cli_Id = ? AND Solde.Cat_Id = ? ORDER BY App.AppLib"),
                       {cliId, catId}, true);
}

// Lists the colours found in the owner's stock under the chosen country, region, appellation and
// wine, an id of 0 meaning no choice at that level.
void ListeCatInv(ui::ListSink& liste, int32_t cliId, int32_t payId, int32_t terId, int32_t appId, int32_t cruId)
{
    QString sql = QStringLiteral("SELECT DISTINCT Categ.CatLib") + kTables +
                  QStringLiteral(" WHERE Solde.Cli_Id = ?");
    QVariantList v{cliId};
    const std::pair<const char*, int32_t> niveaux[] = {
        {"Pays.Pay_Id", payId}, {"Terroir.Ter_Id", terId}, {"App.App_Id", appId}, {"Cru.Cru_Id", cruId}};
    // Stops at the first level with no choice: ids 3, 0, 7, 0 filter on country 3 alone, and
    // appellation 7 is ignored. This is the same chain as in the geographic filter of the sheet.
    for (const auto& [colonne, id] : niveaux) {
        if (id == 0)
            break;
        sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(colonne));
        v << id;
    }
    famille::ListeNoms(liste, sql + QStringLiteral(" ORDER BY Categ.CatLib"), v, true);
}

// Reads the wine table alone, so it offers the wines of the appellation whether or not the owner
// has them in stock.
void ListeCruAppInv(ui::ListSink& liste, int32_t appId)
{
    famille::ListeNoms(liste, QStringLiteral("SELECT Cru.CruLib FROM Cru WHERE Cru.App_Id = ? ORDER BY Cru.CruLib"),
                       {appId}, true);
}

// ---- the print run ------------------------------------------------------

namespace {

// The identity of a row: rack, country, region, colour, appellation, wine,
// vintage, container, at their widths.
struct Rec_LigneInv {
    QString champ[8];
    static constexpr int largeur[8] = {32, 32, 32, 32, 32, 32, 4, 32};
    // Fields start full of null characters while fixe() pads with spaces, so the first row read
    // differs from the empty m_prec and gets its identity printed. A field with no column keeps
    // its nulls on both sides and so does not count as a change.
    Rec_LigneInv()
    {
        for (int i = 0; i < 8; ++i)
            champ[i] = QString(largeur[i], QChar(0));
    }
    // Pads or cuts to the field's width, so two labels alike in their first 32 characters count as
    // equal when identities are compared.
    void fixe(int i, const QString& v) { champ[i] = v.left(largeur[i]).leftJustified(largeur[i], u' '); }
};
enum { kNom, kPay, kTer, kCat, kApp, kCru, kMil, kCnt };

// Holds one print run: the page number, the pen position, the column edges of the current page and
// the last identity printed. It keeps references to its arguments, which must outlive it, and is
// meant for a single call of imprime.
class Impression {
public:
    Impression(print::Printer& p, const OptionsInv& o, const PageInv& page, const ResultatInv& r)
        : m_p(p), m_o(o), m_page(page), m_r(r), m_m(gMiseEnPage)
    {
        // Column positions are looked up once; a negative one marks a column this query doesn't
        // have.
        for (int i = 0; i < kNbCol; ++i)
            m_col[i] = r.colonne(QString::fromUtf8(kNomsCol[i]));
    }

    // Each row is read, compared with the last identity, moved to a new page if it no longer fits,
    // then printed. An empty result still gives a page with its heading and closing rules. Returns
    // false only when the caller cancels.
    bool imprime(const std::function<bool()>& annule)
    {
        Rec_MiseEnPage& m = gMiseEnPage;
        m.BasImpr = m.Bas;
        m.DroiteImpr = m.Droite;
        m_p.SetOrientation(print::vbPRORLandscape);
        m_p.Scale();
        m_p.SetFontName(QStringLiteral("Times New Roman"));
        m_p.SetFontSize(11);
        m_p.SetFontBold(false);
        m_p.SetCurrentY(m.Haut);
        m_p.SetCurrentX(0);
        m_p.SetDrawWidth(1);
        // Printing without End::Stay ends the line, so the first heading starts one line lower
        // than the top margin. Later pages set their height in entete instead.
        m_p.Print(QStringLiteral(" "));
        entete(0);
        m_p.SetFontBold(false);

        const size_t n = m_r.lignes.size();
        for (size_t i = 0; i < n; ++i) {
            lit(i);
            identite();
            // Tests whether one more line fits above the bottom margin. piedPage must run before
            // NewPage, as it draws the rules down to the current height of the page being left.
            // The identity is then forced, so that a wine continued from the previous page is
            // named again.
            if (m.BasImpr - m_p.TextHeight(QStringLiteral("A")) < m_p.CurrentY()) {
                piedPage();
                m_pageSuivante = true;
                m_p.NewPage();
                entete(i);
                m_imprIdent = true;
            }
            m_posX = vb::CInt(static_cast<double>(m.Gauche) + 60);
            m_p.SetCurrentX(m_posX);
            colonnesFixes(i);
            colonnesOptionnelles(i);
            m_p.Print(QStringLiteral(" "));
            // A group change is looked for only if a row follows, which avoids a blank last page.
            // The heading is given row i + 1, because in rack order it must name the rack about to
            // start.
            if (i + 1 < n && saut(i + 1)) {
                piedPage();
                m_pageSuivante = true;
                m_p.NewPage();
                entete(i + 1);
            }
            // Cancelling is checked after each row, and the document is dropped rather than ended.
            // An empty function means the run can't be cancelled.
            if (annule && annule()) {
                m_p.KillDoc();
                return false;
            }
        }
        // Breaks close only the pages they leave, so the last page gets its rules here.
        piedPage();
        // A document that cannot be handed over is a failure the caller tells.
        m_p.EndDoc();
        return true;
    }

private:
    static constexpr int kNbCol = 14;
    static constexpr const char* kNomsCol[kNbCol] = {"Nom",    "PayLib", "TerLib", "CatLib", "AppLib",
                                                     "CruLib", "MilLib", "CntLib", "ArtLib", "TitLib",
                                                     "PrixUn", "QtéCnt", "Lig",    "Col"};
    enum { cNom, cPay, cTer, cCat, cApp, cCru, cMil, cCnt, cArt, cTit, cPrix, cQte, cLig, cCol };

    // An absent column gives a null value, read as an empty text or a zero. The printing code
    // relies on this instead of testing for each column.
    QVariant valeur(size_t ligne, int c) const
    {
        const int idx = m_col[c];
        return idx < 0 ? QVariant() : m_r.lignes[ligne].value(idx);
    }
    QString texte(size_t ligne, int c) const { return valeur(ligne, c).toString(); }

    void lit(size_t i)
    {
        const int champs[] = {cNom, cPay, cTer, cCat, cApp, cCru, cMil, cCnt};
        for (int f = 0; f < 8; ++f) {
            if (m_col[champs[f]] < 0)
                continue;  // no rack in this query: the field keeps its content
            m_cour.fixe(f, texte(i, champs[f]));
        }
    }

    // Decides whether the row's descriptive columns are printed or left blank as a repeat. Outside
    // the geographic order country and region are not compared, so rows differing only there count
    // as one identity. m_prec is also what saut compares the next row with.
    void identite()
    {
        static const int tous[] = {kNom, kPay, kTer, kCat, kApp, kCru, kMil, kCnt};
        static const int six[] = {kNom, kCat, kApp, kCru, kMil, kCnt};
        bool nouvelle = false;
        if (m_o.ordre == OrdreInv::Geographique) {
            for (int f : tous)
                nouvelle = nouvelle || m_cour.champ[f] != m_prec.champ[f];
        } else {
            for (int f : six)
                nouvelle = nouvelle || m_cour.champ[f] != m_prec.champ[f];
        }
        m_imprIdent = nouvelle;
        if (nouvelle)
            m_prec = m_cour;
    }

    // Cut from its end until narrower than the column less 30 twips.
    QString ajuste(QString s, int largeurCol) const
    {
        while (!s.isEmpty() && m_p.TextWidth(s) >= largeurCol - 30)
            s.chop(1);
        return s;
    }

    // Prints a descriptive column, but moves on by its full width even when the text is withheld,
    // so that what follows stays aligned. Apostrophes are restored before the text is measured.
    void colonne(const QString& brut, int largeurCol)
    {
        QString s = vb::Trim(brut);
        RestoreApos(s);
        s = ajuste(s, largeurCol);
        if (m_imprIdent)
            m_p.Print(s, print::End::Stay);
        m_posX = vb::CInt(static_cast<double>(m_posX) + largeurCol);
        m_p.SetCurrentX(m_posX);
    }

    // Composes the wine's full name, a title of "." standing for no title. "Clos", "des" and
    // "Chênes" give "Clos des Chênes"; with the title "." and the article "le", "Moulin" becomes
    // "Le Moulin". The capital is set only when the article comes first.
    QString vin(size_t i) const
    {
        const QString brut = texte(i, cCru);
        const QString nom = vb::Trim(brut);
        if (nom.isEmpty() || brut.at(0) == QChar(0))
            return {};
        const QString titre = vb::Trim(texte(i, cTit));
        const QString article = vb::Trim(texte(i, cArt));
        if (titre != QLatin1String("."))
            return article.isEmpty() ? titre + u' ' + nom : titre + u' ' + article + u' ' + nom;
        if (article.isEmpty())
            return nom;
        QString s = article + u' ' + nom;
        s[0] = s.at(0).toUpper();
        return s;
    }

    void colonnesFixes(size_t i)
    {
        const Rec_MiseEnPage& m = m_m;
        // A vintage of "." is printed as a blank; the identity still compares the stored text.
        QString mil = vb::Trim(texte(i, cMil));
        if (mil == QLatin1String("."))
            mil.clear();
        const bool geo = m_o.ordre == OrdreInv::Geographique;
        if (geo) {
            colonne(texte(i, cPay), m.LargPays);
            colonne(texte(i, cTer), m.LargTer);
        }
        colonne(texte(i, cCat), m.LargCat);
        colonne(texte(i, cApp), m.LargApp);
        colonne(vin(i), m.LargCru);
        colonne(mil, m.LargMil);
        if (!geo) {
            colonne(texte(i, cPay), m.LargPays);
            colonne(texte(i, cTer), m.LargTer);
        }
        colonne(texte(i, cCnt), m.LargCnt);
    }

    // Sets the text against the right side, 90 twips short of the edge: at position 9000 in a
    // column of 990, a text 400 wide starts at 9500 and ends at 9900. It ignores m_imprIdent, so
    // prices and quantities show on repeated rows too.
    void aDroite(QString s, int largeurCol)
    {
        RestoreApos(s);
        s = ajuste(s, largeurCol);
        m_p.SetCurrentX(m_posX + largeurCol - m_p.TextWidth(s) - 90);
        m_p.Print(s, print::End::Stay);
        m_posX = vb::CInt(static_cast<double>(m_posX) + largeurCol);
    }

    void colonnesOptionnelles(size_t i)
    {
        // In the per-bottle form the query has neither price nor quantity. These columns then stay
        // empty: the missing price reads as 0, which the last section of the format turns into a
        // space, and the missing quantity is an empty text.
        if (m_page.ColPxU) {
            m_p.SetCurrentX(m_posX);
            aDroite(vb::Trim(vb::Format(valeur(i, cPrix).toDouble(), QStringLiteral("#####0.00;;\\ "))),
                    m_m.LargPrix);
        }
        if (m_page.ColQtO) {
            m_p.SetCurrentX(m_posX);
            aDroite(vb::Trim(texte(i, cQte)), m_m.LargQte);
        }
        if (m_page.ColRng) {
            m_p.SetCurrentX(m_posX);
            QString s = texte(i, cNom);
            RestoreApos(s);
            s = ajuste(s, m_page.LgRng);
            if (m_imprIdent)
                m_p.Print(s, print::End::Stay);
            m_posX = vb::CInt(static_cast<double>(m_posX) + m_page.LgRng);
        }
        // Printed on every row, repeated identity or not, since each row is a different bottle.
        // Row 3 and column 5 give "3, 5"; an unplaced bottle would leave a lone comma, which is
        // cleared.
        if (m_page.ColDet) {
            m_p.SetCurrentX(m_posX);
            const QVariant lig = valeur(i, cLig), col = valeur(i, cCol);
            const QString r = lig.isNull() ? QStringLiteral(" ") : lig.toString();
            const QString c = col.isNull() ? QStringLiteral(" ") : col.toString();
            QString s = vb::Trim(r) + QStringLiteral(", ") + vb::Trim(c);
            RestoreApos(s);
            if (vb::Trim(s) == QLatin1String(","))
                s.clear();
            s = ajuste(s, m_page.LgDet);
            m_p.Print(s, print::End::Stay);
            m_posX = vb::CInt(static_cast<double>(m_posX) + m_page.LgDet);
        }
    }

    // A page break before the next row: a group down to the deepest ticked
    // level differs from the last identity. The levels are the sheet's order:
    // country, region, appellation, wine, colour; or (no country box) colour,
    // appellation, wine; in the rack order, a page per rack when ticked.
    bool saut(size_t suivante) const
    {
        // Both sides are trimmed because the fields of m_prec are padded with spaces.
        auto differe = [&](int c, int f) { return vb::Trim(texte(suivante, c)) != vb::Trim(m_prec.champ[f]); };
        if (m_o.ordre == OrdreInv::Rangement)
            return m_o.sautRangement && differe(cNom, kNom);
        static constexpr int kAucun = -1;
        static constexpr std::pair<int, int> geo[5] = {
            {cPay, kPay}, {cTer, kTer}, {cApp, kApp}, {cCru, kCru}, {cCat, kCat}};
        // Keeps the five positions of the saut choices, so wine is index 3 in both tables.
        // Positions marked kAucun have nothing to compare in the colour order.
        static constexpr std::pair<int, int> couleur[5] = {
            {kAucun, kAucun}, {cCat, kCat}, {cApp, kApp}, {cCru, kCru}, {kAucun, kAucun}};
        const auto& niveaux = m_o.ordre == OrdreInv::Geographique ? geo : couleur;
        int niveau = -1;
        // Only the deepest ticked level matters, and the levels above it are tested even if
        // unticked. With appellation alone ticked in the geographic order, a new country or region
        // also starts a page. With none ticked the level stays at -1 and no break occurs.
        for (int k = 4; k >= 0; --k)
            if (m_o.saut[k]) {
                niveau = k;
                break;
            }
        for (int k = 0; k <= niveau; ++k)
            if (niveaux[k].first != kAucun && differe(niveaux[k].first, niveaux[k].second))
                return true;
        return false;
    }

    // Prints the title, the grey band and the column headings, and records the band's height and
    // the column edges that piedPage needs later. The given row supplies the rack name in rack
    // order, and may be past the end when the result is empty.
    void entete(size_t ligne)
    {
        const Rec_MiseEnPage& m = gMiseEnPage;
        if (m_pageSuivante)
            m_p.SetCurrentY(m.Haut);
        ++m_numPage;

        QString titre = vb::Trim(TitreSelection());
        if (m_o.ordre == OrdreInv::Rangement) {
            QString nom = m_o.categ;
            if (nom.isEmpty() && ligne < m_r.lignes.size()) {
                nom = vb::Trim(texte(ligne, cNom));
                RestoreApos(nom);
            }
            // The bottles placed nowhere come last, under a heading of their own.
            titre += u' ' + (nom.isEmpty() ? Lire_Lang(QStringLiteral("FInvt011996tit"))
                                           : Lire_Lang(QStringLiteral("FInvt010078tit")) + u' ' + nom);
        }
        titre += QStringLiteral("   ") + vb::Trim(m_o.prenom) + u' ' + vb::Trim(m_o.nom);
        gTitreEtat = titre;

        m_p.SetFontSize(11);
        const QString modele = Lire_Lang(QStringLiteral("FInvt010078tip"));
        // The size found here outlasts the title: headings start from it, and the rows use it too,
        // capped at 10 at the end of this method. Each page starts again from 11.
        while (m_p.TextWidth(modele) > m_page.LgRng && m_p.FontSize() > 6)
            m_p.SetFontSize(m_p.FontSize() - 1);

        m_p.SetCurrentX(m.Gauche);
        m_p.Print(titre, print::End::Stay);
        m_p.SetCurrentX(m.DroiteImpr - 1020);
        m_p.Print(Lire_Lang(QStringLiteral("FInvt010402tit")) + u' ', print::End::Stay);
        m_p.Print(QString::number(m_numPage));

        m_p.SetDrawWidth(2);
        // Taken once the title line has ended. The band, the headings and the top of the vertical
        // rules are all placed from this height.
        m_yEntete = vb::CInt(std::nearbyint(m_p.CurrentY()));
        m_p.SetFontTransparent(true);
        const int32_t gris = print::RGB(192, 192, 192);
        m_p.SetFillStyle(0);
        m_p.SetFillColor(gris);
        m_p.Line(m.Gauche, m_yEntete + 240, m.DroiteImpr, m_yEntete + 600, gris, print::Box::Filled);
        m_p.SetFillStyle(1);
        m_p.SetDrawWidth(3);
        m_p.Line(m.Gauche, m_yEntete + 240, m.DroiteImpr, m_yEntete + 240, 0);
        m_p.SetDrawWidth(1);
        m_p.Line(m.Gauche, m_yEntete + 615, m.DroiteImpr, m_yEntete + 615, 0);

        m_p.SetCurrentY(m_yEntete + 300);
        m_xEntete = m.Gauche;
        const bool geo = m_o.ordre == OrdreInv::Geographique;
        // Centres a heading in its column and stores the column's right edge through bord. The
        // font size is put back afterwards, so one long heading does not shrink the next.
        auto titreCol = [this](const char* cle, int largeurCol, int16_t* bord) {
            const QString s = Lire_Lang(QString::fromLatin1(cle));
            // A heading stays between its column's rules: smaller when too wide.
            const double taille = m_p.FontSize();
            while (m_p.TextWidth(s) > largeurCol - 60 && m_p.FontSize() > 6)
                m_p.SetFontSize(m_p.FontSize() - 1);
            m_p.SetCurrentX(m_xEntete + (largeurCol - m_p.TextWidth(s)) / 2.0);
            m_xEntete = vb::CInt(static_cast<double>(m_xEntete) + largeurCol);
            m_p.Print(s, print::End::Stay);
            m_p.SetFontSize(taille);
            if (bord)
                *bord = m_xEntete;
        };
        if (geo) {
            titreCol("FInvt011992tit", m.LargPays, &m_x[kPay]);
            titreCol("FInvt010786tit", m.LargTer, &m_x[kTer]);
        }
        titreCol("FInvt010058tit", m.LargCat, &m_x[kCat]);
        titreCol("FInvt010060tit", m.LargApp, &m_x[kApp]);
        titreCol("FInvt010064tit", m.LargCru, &m_x[kCru]);
        titreCol("FInvt010362tit", m.LargMil, &m_x[kMil]);
        if (!geo) {
            titreCol("FInvt011992tit", m.LargPays, &m_x[kPay]);
            titreCol("FInvt010786tit", m.LargTer, &m_x[kTer]);
        }
        titreCol("FInvt010068tit", m.LargCnt, &m_x[kCnt]);
        if (m_page.ColPxU)
            titreCol("FInvt010184tit", m.LargPrix, &m_xPxU);
        if (m_page.ColQtO)
            titreCol("FInvt010360tit", m.LargQte, &m_xQtO);
        if (m_page.ColRng)
            titreCol("FInvt010078tit", m_page.LgRng, &m_xRng);
        if (m_page.ColDet)
            titreCol("FInvt011556tit", m_page.LgDet, &m_xDet);
        // The last column, observations, passes no edge because piedPage closes the table at the
        // right margin.
        titreCol("FInvt011558tit", m_page.LgInv, &m_xInv);
        if (m_page.ColObs)
            titreCol("FInvt010494tit", m.LargObs, nullptr);

        m_p.Print(QStringLiteral(" "));
        if (m_pageSuivante)
            m_p.SetCurrentY(m.Haut + 1020);
        else
            m_p.SetCurrentY(m_p.CurrentY() + 240);
        if (m_p.FontSize() > 10)
            m_p.SetFontSize(10);
        m_p.SetFontBold(false);
    }

    // Draws the vertical rules and the bottom line once the page's rows are down, since the
    // table's height isn't known earlier. It uses the edges left by entete on this same page, so
    // the optional columns must be tested alike in both methods.
    void piedPage()
    {
        const Rec_MiseEnPage& m = gMiseEnPage;
        const double y1 = m_yEntete + 240;
        const double y2 = std::nearbyint(m_p.CurrentY() + 30);
        std::vector<int> xs{m.Gauche};
        const bool geo = m_o.ordre == OrdreInv::Geographique;
        if (geo)
            xs.insert(xs.end(), {m_x[kPay], m_x[kTer]});
        xs.insert(xs.end(), {m_x[kCat], m_x[kApp], m_x[kCru], m_x[kMil]});
        if (!geo)
            xs.insert(xs.end(), {m_x[kPay], m_x[kTer]});
        xs.push_back(m_x[kCnt]);
        if (m_page.ColPxU)
            xs.push_back(m_xPxU);
        if (m_page.ColQtO)
            xs.push_back(m_xQtO);
        if (m_page.ColRng)
            xs.push_back(m_xRng);
        if (m_page.ColDet)
            xs.push_back(m_xDet);
        xs.push_back(m_xInv);
        xs.push_back(m.DroiteImpr);
        for (int x : xs)
            m_p.Line(x, y1, x, y2, 0);
        m_p.Line(m.Gauche, y2, m.DroiteImpr, y2, 0);
    }

    print::Printer& m_p;
    const OptionsInv& m_o;
    const PageInv& m_page;
    const ResultatInv& m_r;
    const Rec_MiseEnPage& m_m;
    int m_col[kNbCol] = {};
    Rec_LigneInv m_cour, m_prec;
    bool m_imprIdent = false;
    bool m_pageSuivante = false;
    int m_numPage = 0;
    int16_t m_posX = 0;
    int16_t m_yEntete = 0;
    int16_t m_xEntete = 0;
    int16_t m_x[8] = {};
    int16_t m_xPxU = 0, m_xQtO = 0, m_xRng = 0, m_xDet = 0, m_xInv = 0;
};

}  // namespace

// The page argument and gMiseEnPage must both come from Init_ImprimanteInv for these same options,
// and the result from RequeteInv for them too. Returns false if annule stopped the run.
bool ImprimeInventaire(print::Printer& p, const OptionsInv& o, const PageInv& page, const ResultatInv& r,
                       const std::function<bool()>& annule)
{
    // Declared before impression, so it is destroyed only after the whole run, cancelled or not.
    const MiseEnPageGardee miseEnPage(p);
    Impression impression(p, o, page, r);
    return impression.imprime(annule);
}
