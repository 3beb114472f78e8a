/*
 * Fills the colour and vintage lists from the tasting sheets of the selected wine, and maps
 * symbol-font box codes to Unicode.
 */
#include "tasting/Degust.h"

#include "base/Selection.h"
#include "db/access/ListeNoms.h"
#include "platform/ui/ListSink.h"

namespace {
// Five placeholders, so the callers list their ids in this order, the owner first.
const QString kSheetsOfWine = QStringLiteral(
    " WHERE Deg.Cli_Id = ? AND Deg.Pay_Id = ? AND Deg.Ter_Id = ? AND Deg.App_Id = ? AND Deg.Cru_Id = ?");
}

void ListeCatCruDeg(ui::ListSink& liste)
{
    famille::ListeNoms(liste,
                       QStringLiteral("SELECT DISTINCT Categ.CatLib FROM Deg"
                                      " INNER JOIN Categ ON Categ.Cat_Id = Deg.Cat_Id") +
                           kSheetsOfWine + QStringLiteral(" ORDER BY Categ.CatLib"),
                       {gCliId, gPayId, gTerId, gAppId, gCruId});
}

// The colour condition appended to the shared text is a sixth placeholder: gCatId comes last and
// must be set before the call.
void ListeMilCruDeg(ui::ListSink& liste)
{
    famille::ListeNoms(liste,
                       QStringLiteral("SELECT DISTINCT Mill.MilLib FROM Deg"
                                      " INNER JOIN Mill ON Mill.Mil_Id = Deg.Mil_Id") +
                           kSheetsOfWine + QStringLiteral(" AND Deg.Cat_Id = ? ORDER BY Mill.MilLib DESC"),
                       {gCliId, gPayId, gTerId, gAppId, gCruId, gCatId});
}

QString CaractereWingdings2(int code)
{
    switch (code) {
    case 152:
        return QStringLiteral("\u2612");
    case 162:
        return QStringLiteral("\u2611");
    default:
        // Not only 153 and 163: a code without a case above also gives the empty box.
        return QStringLiteral("\u2610");
    }
}
