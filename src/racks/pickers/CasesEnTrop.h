#pragma once
// The cells a stock line would keep beyond its bottles: the user asked to
// free them and picks them rack by rack; the save deletes them.
#include <QtCore/QString>
#include <functional>
#include <vector>

#include "db/access/RDt.h"

class QWidget;

// Asks question (a key; |1 the surplus) whether to free surplus cells of the
// stock line gSolde; Yes opens the picker on each rack holding the line until
// enough are picked. False when the user says No, or picks fewer (told with
// manque, a key; |1 the same): nothing is to be written then.
bool ChoisitCasesEnTrop(int32_t surplus, const QString& question, const QString& manque,
                        std::vector<Rec_RDt>& cases, QWidget* parent);
// Inside the save: deletes the cells picked (avant runs before each), each
// still holding a bottle of the line solId; false, at the first that no
// longer does.
bool LibereCases(const std::vector<Rec_RDt>& cases, int32_t solId, const std::function<void()>& avant = {});
