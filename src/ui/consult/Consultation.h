#pragma once
// What the consultation windows share: the values handed between them, the
// few writes they make, and small helpers of their lists and captions.
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtWidgets/QComboBox>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

#include "platform/ui/ListSink.h"
#include "platform/ui/Modal.h"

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
// The owner's currency as shown beside a price: "€", "$", "£" or the code as stored.
QString SigneDevise(bool* symbole = nullptr);
// "dd/mm/yyyy" or "mm/dd/yyyy" by the date order in effect.
QString DateCourte(double jour);

// The wine and vintage whose notes a window shows.
struct CleNotes {
    int32_t ids[6] = {};  // country, region, colour, appellation, wine, vintage
    bool complete() const;
    // Looks its comment up into gCmnt and gComLib; false when the key is incomplete.
    bool Charge() const;
    // Stores gCmntTexte as its comment: looked up again and written in one
    // transaction, so only this key's row is written (a new one when it has
    // none), run again when another user's save beat it (EcritAvecReprise;
    // errors other than those it handles are raised). Faite when stored;
    // ChangeeAilleurs, nothing written, when another user changed the comment
    // since it was read (gComLib, which holds it as stored now, the comment
    // the next save writes over); Abandonnee when the user gave up at a
    // question of the save (gComLib as read).
    enum class Sauvegarde { Faite, ChangeeAilleurs, Abandonnee };
    Sauvegarde Sauve() const;
};

// Fills a list from a filler with nothing selected and no handler run; the
// list keeps the filler, to be read again as stored now (listes::Remplit).
void Remplit(QComboBox* c, const std::function<void(ui::ListSink&)>& remplisseur);
// A window's place and size read from the Setting table under its keys (a
// text that is no number reads 0), corrected (top and left not below 0, size
// not below the minimum) and applied; returned in twips.
QRect LitPlace(QWidget* w, const QString& cleHaut, const QString& cleGauche, const QString& cleH,
               const QString& cleW, int hauteurMin, int largeurMin);
// Saves keys and values in the order given, then requeries the settings.
void SauveCles(std::initializer_list<std::pair<QString, int>> valeurs);

// Empties lists without running their handlers.
void Vide(std::initializer_list<QComboBox*> listes);

// Shows a window: modal over its caller, else the caller hides and the
// window stack brings it back when the window closes.
template <class Fenetre> void Montre(QWidget* appelant, bool modale)
{
    if (modale) {
        Fenetre f;
        f.setWindowFlag(Qt::Window);
        f.MarqueModale();
        f.Load();
        ui::ShowModal(&f);
        if (f.estCharge())
            f.Unload();
        return;
    }
    if (appelant)
        appelant->hide();
    auto* f = new Fenetre;
    f->setAttribute(Qt::WA_DeleteOnClose);
    // Deleted once closed, whatever closes it: its own buttons unload it.
    QObject::connect(f, &Fenetre::Dechargee, f, &QObject::deleteLater);
    f->Load();
    f->show();
}

}  // namespace consult

namespace consult {
// Registers the openers of the consultation windows by name: "Fvadu4",
// "Fvadu41", "Fvadu40" (modal over Fvadu4, else hides its caller), "FvaduB",
// "FvaduM" (modal over the history).
void EnregistreFenetres();
}  // namespace consult
