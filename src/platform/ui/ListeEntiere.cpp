#include "platform/ui/ListeEntiere.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionComboBox>
#include <algorithm>

namespace ui {

namespace {
// The margin a line keeps at each end of its text.
constexpr int kMargeLigne = 2;
}  // namespace

int LargeurTexteListe(const QComboBox* l)
{
    if (const QLineEdit* ligne = l->lineEdit()) {
        const QMargins m = ligne->textMargins() + ligne->contentsMargins();
        // The cursor after the last letter takes one pixel more.
        return ligne->width() - m.left() - m.right() - 2 * kMargeLigne - 1;
    }
    QStyleOptionComboBox opt;
    opt.initFrom(l);
    opt.editable = false;
    opt.frame = l->hasFrame();
    const QRect champ = l->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, l);
    // The label is drawn a pixel inside the field at each end.
    return champ.width() - 2;
}

int LargeurListePour(const QComboBox* l, const QString& texte)
{
    return l->width() - LargeurTexteListe(l) + l->fontMetrics().horizontalAdvance(texte);
}

void ElargitListePour(QComboBox* l, const QString& texte)
{
    l->resize(std::max(l->width(), LargeurListePour(l, texte)), l->height());
}

void ListeOuverteEntiere(QComboBox* l)
{
    QAbstractItemView* v = l->view();
    v->setTextElideMode(Qt::ElideNone);
    v->setMinimumWidth(v->sizeHintForColumn(0) + 2 * v->frameWidth() + 4);
}

}  // namespace ui
