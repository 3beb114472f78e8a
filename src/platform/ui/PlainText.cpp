#include "platform/ui/PlainText.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolTip>

namespace ui {

namespace {

// Qt's own tool tip label shows the tool tips, rich or plain as given.
void makePlain(QLabel* l)
{
    if (l->textFormat() != Qt::PlainText && !l->inherits("QTipLabel"))
        l->setTextFormat(Qt::PlainText);
}

// Every widget is polished before it is first shown or sized; tool tips are
// asked for through an event the widget would answer itself.
class PlainTextFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Polish) {
            if (auto* l = qobject_cast<QLabel*>(o))
                makePlain(l);
        } else if (e->type() == QEvent::ToolTip && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            const QString tip = w->toolTip();
            if (!tip.isEmpty() && Qt::mightBeRichText(tip)) {
                QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), PlainToolTip(tip), w, QRect(),
                                   w->toolTipDuration());
                return true;
            }
        }
        return false;
    }
};

}  // namespace

void InstallPlainText()
{
    static PlainTextFilter* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new PlainTextFilter(qApp);
    qApp->installEventFilter(filter);
}

void MakeLabelsPlain(QWidget* window)
{
    for (QLabel* l : window->findChildren<QLabel*>())
        makePlain(l);
}

QString PlainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

}  // namespace ui
