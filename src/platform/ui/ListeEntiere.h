#pragma once
// Lists whose entries each name one row (a code and its date): every entry
// read whole, in the open list and in the closed box.
class QComboBox;
class QString;

namespace ui {

// The pixels of text the closed list shows whole: its field (for an editable
// list, its line less that line's margins).
int LargeurTexteListe(const QComboBox* l);
// The width the closed list needs to show that text whole, in its font.
int LargeurListePour(const QComboBox* l, const QString& texte);
// Widened, never narrowed, to show that text whole.
void ElargitListePour(QComboBox* l, const QString& texte);
// The open list as wide as its widest entry.
void ListeOuverteEntiere(QComboBox* l);

}  // namespace ui
