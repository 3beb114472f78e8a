// A list as the user reads it: the text its closed box draws, and whether
// every entry reads whole, open and closed.
#pragma once

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionComboBox>

namespace testsupport {

// The closed box draws its text whole: an editable one's line neither cut nor
// scrolled (its cursor after the last letter, inside the line), another's
// label inside its field.
inline bool FermeeEntiere(QComboBox* l)
{
    const int texte = l->fontMetrics().horizontalAdvance(l->currentText());
    if (QLineEdit* ligne = l->lineEdit()) {
        // The cursor after the last letter, as a choice leaves it: scrolled, it
        // stands left of the text's width.
        ligne->end(false);
        const QRect curseur = ligne->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        return ligne->text() == l->currentText() && curseur.center().x() >= texte &&
               curseur.right() <= ligne->width();
    }
    QStyleOptionComboBox opt;
    opt.initFrom(l);
    opt.frame = l->hasFrame();
    const QRect champ = l->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, l);
    return texte + 2 <= champ.width();
}

// The text the closed box draws: its entry's, or its question while none is
// chosen (as QComboBox paints it).
inline QString TexteFermee(const QComboBox* l)
{
    return l->currentIndex() < 0 && !l->placeholderText().isEmpty() ? l->placeholderText() : l->currentText();
}

// Each entry of the open list gets the room its text asks.
inline QStringList EntreesCoupees(QComboBox* l)
{
    QStringList coupees;
    l->showPopup();
    QApplication::processEvents();
    QAbstractItemView* v = l->view();
    for (int i = 0; i < l->count(); ++i) {
        const QModelIndex m = v->model()->index(i, 0);
        const int voulue = v->sizeHintForIndex(m).width();
        if (v->visualRect(m).width() < voulue || v->viewport()->width() < voulue)
            coupees << l->itemText(i);
    }
    l->hidePopup();
    return coupees;
}

}  // namespace testsupport
