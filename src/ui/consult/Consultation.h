#pragma once
// What the consultation windows share: the values handed between them, the
// few writes they make, and small helpers of their lists and captions.
#include <QtCore/QString>
#include <cstdint>

class QComboBox;
class QWidget;

// Label picture last looked up by a stock sheet (0: none); the label window opens it.
extern int32_t gEtiIdSel;
// Bottles of the stock line shown by a stock sheet.
extern int32_t gSoldeAffiche;
// Answer of the print-scope dialog: 0 cancelled, 1 the selected lines, 2 all.
extern int16_t gPorteeImpr;

namespace consult {

// Chooses entry i of a list as a user would: its handler runs even when i is
// already the current entry.
void Choisit(QComboBox* liste, int i);
// The first entry equal to texte (both trimmed), -1 when none.
int Cherche(const QComboBox* liste, const QString& texte);
// "title 'base'   First Last".
QString Legende(const QString& debut = {});
// The owner's currency as shown beside a price: "€", "$", "£" or the code as stored.
QString SigneDevise(bool* symbole = nullptr);
// "dd/mm/yyyy" or "mm/dd/yyyy" by the date order in effect.
QString DateCourte(double jour);

// Writes one drinking-window column of the stock line solId (nothing else),
// with its stamp; marks the data as changed. column: "Apres", "Avant",
// "MntOri" or "QtéCnd".
void Solde_MajColonne(int32_t solId, const QString& colonne, double valeur);

// Stores gCmntTexte as the comment of one wine and vintage: the key is looked
// up first, so only that key's row is written (a new one when it has none).
void Cmnt_SaveCle(int32_t payId, int32_t terId, int32_t catId, int32_t appId, int32_t cruId, int32_t milId);

}  // namespace consult

namespace consult {
// Registers the openers of the consultation windows by name: "Fvadu4",
// "Fvadu41", "Fvadu40" (hides its caller), "FvaduB", "FvaduM" (modal over the history).
void EnregistreFenetres();
}  // namespace consult
