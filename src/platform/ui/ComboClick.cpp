#include "platform/ui/ComboClick.h"

#include <QtCore/QEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

namespace ui {

namespace {

// Remembers whether the choice changed since the user began to pick.
class SuiviChoix : public QObject {
public:
    explicit SuiviChoix(QComboBox* list) : QObject(list)
    {
        list->installEventFilter(this);
        if (list->lineEdit())
            list->lineEdit()->installEventFilter(this);
    }
    bool change = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The user starts a choice: what code chose before is no longer news.
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress)
            change = false;
        return false;
    }
};

}  // namespace

void ConnectClick(QComboBox* list, QObject* context, const std::function<void()>& click)
{
    auto* suivi = new SuiviChoix(list);
    QObject::connect(list, &QComboBox::currentIndexChanged, context, [suivi, click] {
        suivi->change = true;
        click();
    });
    // Qt signals the user's pick after the change above, or alone for the entry already chosen.
    QObject::connect(list, &QComboBox::activated, context, [suivi, click] {
        const bool fait = suivi->change;
        suivi->change = false;
        if (!fait)
            click();
    });
}

}  // namespace ui
