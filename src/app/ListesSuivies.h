#pragma once
// The lists of a window whose entries are rows of the cellar: each entry
// carries its row's id (the list fillers give it), so that the entry chosen is
// that row whatever name another user gave it meanwhile. A list keeps its
// filler and is read again, its choice kept by id, whenever the user opens
// it and wherever a window asks: it offers the rows as stored now. A row
// chosen that another user deleted meanwhile is told in words, and the list
// read again offers the others.
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

class QComboBox;
namespace ui {
class ListSink;
}

namespace listes {

using Remplisseur = std::function<void(ui::ListSink&)>;

// The row id of the entry chosen; 0 when none is chosen, or it names no row.
int32_t IdChoisi(const QComboBox* l);
// The text of the entry chosen, "" when none is.
QString TexteChoisi(const QComboBox* l);
// The entry of that row, -1 when the list has none.
int IndexDe(const QComboBox* l, int32_t id);

// Fills the list from its filler, nothing chosen (an editable list's text
// emptied) and no handler run; the filler is kept, for the list to be read
// again. The same with no filler: the list emptied, none kept.
void Remplit(QComboBox* l, const Remplisseur& remplisseur);
void Vide(QComboBox* l);
// The caption of the list's field (its colon dropped), which the sentences
// that name the list give.
void Nomme(QComboBox* l, const QString& legende);
// What the window does once the user is told that the entry he chose in l
// is no longer stored (the list read again, nothing chosen in it): by
// default, the list's handler runs with nothing chosen.
void SurDisparition(QComboBox* l, const std::function<void()>& suite);

// The list read again by its kept filler, no handler run, when it holds
// entries that name rows: its entry chosen stays chosen, under its name as
// stored now. False when that row is no longer stored: nothing is chosen
// then (the caller tells, DitDisparue).
bool Relit(QComboBox* l);
// Tells the user that the row he chose in l, shown as nom, was deleted
// meanwhile by another user (enregistrement: so nothing was saved); then the
// list, read again, offers the others, nothing chosen, the window's
// continuation run (SurDisparition) and the focus on the list.
void DitDisparue(QComboBox* l, const QString& nom, bool enregistrement);
// Each list read again (Relit); the first whose row is gone told
// (DitDisparue, a save's sentence): false then.
bool RelitChoix(std::initializer_list<QComboBox*> listes);

// The row of the entry chosen in l, read by its id with lit (which empties
// the record when no row has it): none, the user told (DitDisparue), when
// another user deleted it meanwhile.
template <class Rec> std::optional<Rec> LigneChoisie(QComboBox* l, int32_t Rec::*id, void (*lit)(Rec&))
{
    Rec r;
    r.*id = IdChoisi(l);
    if (r.*id != 0)
        lit(r);
    if (r.*id != 0)
        return r;
    DitDisparue(l, TexteChoisi(l), false);
    return std::nullopt;
}

}  // namespace listes
