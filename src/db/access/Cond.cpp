#include "db/access/Cond.h"

#include "db/access/Famille.h"

Rec_EtatTable gEtatCond;

namespace {
// Packagings in no order: only their count is read.
const QString kSourceCond = QStringLiteral("SELECT * FROM Cond;");
}  // namespace

void Cond_Open()
{
    famille::Open(gEtatCond, kSourceCond);
}
void Cond_Close()
{
    famille::Close(gEtatCond);
}
