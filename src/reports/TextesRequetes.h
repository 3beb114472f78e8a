#pragma once
// The SQL of the report queries (Requetes.h), which Requetes.cpp reads.
#include <QtCore/QString>
#include <cstdint>
#include <vector>

#include "reports/Requetes.h"

namespace requetes {

// The columns of a stock row by the ids of its reference rows (the place
// without its trailing blanks, which no row shows), before its wine's
// classification (ColonnesStockIds).
inline const QString kIdsStock = QStringLiteral(
    "SELECT Solde.Pay_Id, Solde.Cat_Id, Solde.App_Id, Solde.Cru_Id, Solde.Mil_Id, Solde.Cnt_Id,"
    " rtrim(Solde.Empl), Solde.QtéCnt, Solde.PrixUn, Solde.Sol_Id");
// The owner's lines of the ids' joins, when he exists (his id bound twice):
// his row looked at once, not joined to each line.
inline const QString kProprietaireIds =
    QStringLiteral("Solde.Cli_Id = ? AND EXISTS (SELECT 1 FROM Client WHERE Client.Cli_Id = ?)");
// The columns of ColonnesStockIds; SCla and those after it are one less without the classification.
enum ColStock { SPay, SCat, SApp, SCru, SMil, SCnt, SEmpl, SQte, SPrix, SSol, SCla, SNbRng };

// How the stock lines' query gives their wines' classifications: joined (a
// line without any left out), joined to each line (one without any once,
// with none: what the report keeps of them), or not at all (kept before).
enum class Classes { Jointes, Apprises, Gardees };
// The joins of a stock line's ids (their owner's condition kProprietaireIds);
// parcours: the lines are found by going through the table rather than
// through the owner's index.
QString JointureStockIds(bool parcours = false, Classes classes = Classes::Jointes);
// The columns of a stock line's ids (kIdsStock), its classification's with it.
QString ColonnesStockIds(Classes classes);
// The sort of a layout as kinds (etat::TriNom), the date first (date >= 0)
// when the rows go by date.
std::vector<int> TrisDisposition(int layout, int date);
// The query of the stock lines with occupied cells of the owner's racks.
TexteRequete TexteRangements(int32_t cli);
// Whether the stock query of the mode shows only lines with bottles.
bool LignesEnStock(const QString& mode);
// The stock query of the mode: the names in the layout's order, or the ids
// of the line and its classifications in the engine's order.
TexteRequete TexteStock(int16_t layout, bool ids, bool parcours = false, Classes classes = Classes::Jointes);
// The movements of the period: by ids, or by names (trie: in the layout's order).
TexteRequete TexteMouvements(int16_t layout, bool ids, bool trie);
// The criteria query: by ids, or by names.
TexteRequete TexteCriteres(bool ids);

}  // namespace requetes
