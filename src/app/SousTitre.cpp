/*
 * Builds the report subtitle from the program-wide report state, and copies one grouping column of
 * the current row into the working row. TitreSelection ends with what PeriodeSelection returns,
 * which is empty unless gModeEtat is "3" or "4".
 */
#include "app/SousTitre.h"

#include "base/EtatRapport.h"
#include "base/Langue.h"
#include "base/MVadu1.h"
#include "platform/vb/Vb.h"

namespace {

// Puts the caller's language section back, whatever happens.
struct SectionGardee {
    QString sauvee = strFormTrt;
    ~SectionGardee() { strFormTrt = sauvee; }
};

}  // namespace

QString gTitreEtat;

QString TitreSelection()
{
    return gTitreAppli + QStringLiteral(" '") + vb::LCase(gBaseLib) + u'\'' + PeriodeSelection();
}

QString PeriodeSelection()
{
    if (gModeEtat != u"3" && gModeEtat != u"4")
        return {};
    // Lire_Lang changes strFormTrt as it reads, so the guard is taken before the first read and
    // restores the section on return or on an exception.
    SectionGardee garde;
    strFormTrt = QStringLiteral("MVadu1");
    QString s = QStringLiteral("  ") + Lire_Lang(gModeEtat == u"3" ? QStringLiteral("MVadu10368lab")
                                                                   : QStringLiteral("MVadu10374lab"));
    const QString image = gFmtDate == u"E" ? QStringLiteral("dd/mm/yyyy") : QStringLiteral("mm/dd/yyyy");
    // A start of 0 is left out: the label is then followed directly by the linking word and the
    // end date.
    if (gDateDebut != 0)
        s += u' ' + vb::FormatDate(gDateDebut, image);
    s += u' ' + Lire_Lang(QStringLiteral("MVadu10470lab")) + u' ' + vb::FormatDate(gDateFin, image);
    return s;
}

void CopieLibCritere()
{
    // The first title equal to the level wins, in this order.
    const QString& c = gCritereCourant;
    Rec_Etat& d = gLigneCourante;
    // The row is fetched only once a title has matched, so gIndice outside 1 to UBound raises
    // nothing when the level names no column.
    auto ligne = []() -> const Rec_Etat& { return gLignesEtat(gIndice); };
    if (c == gTitPays)
        d.PayLib = ligne().PayLib;
    else if (c == gTitTer)
        d.TerLib = ligne().TerLib;
    else if (c == gTitCla)
        d.ClaLib = ligne().ClaLib;
    else if (c == gTitCat)
        d.CatLib = ligne().CatLib;
    else if (c == gTitApp)
        d.AppLib = ligne().AppLib;
    else if (c == gTitCru)
        d.CruLib = ligne().CruLib;
    else if (c == gTitMil)
        d.MilLib = ligne().MilLib;
    else if (c == gTitCnt)
        d.CntLib = ligne().CntLib;
    else if (c == gTitFou)
        d.FouNom = ligne().FouNom;
    else if (c == gTitDat)
        d.Date = ligne().Date;
}
