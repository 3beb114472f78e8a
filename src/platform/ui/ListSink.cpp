/*
 * Forwards each sink call to a Qt combo box or list widget, so that a filler need not know which
 * one it fills.
 */
#include "platform/ui/ListSink.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>

namespace ui {

void ComboSink::AddItem(const QString& text, const QVariant& data)
{
    m_combo->addItem(text, data);
}
void ComboSink::Clear()
{
    m_combo->clear();
}
int ComboSink::Count() const
{
    return m_combo->count();
}

void ListWidgetSink::AddItem(const QString& text, const QVariant& data)
{
    auto* item = new QListWidgetItem(text, m_list);
    // The role QComboBox::addItem also keeps its data under.
    item->setData(Qt::UserRole, data);
}
void ListWidgetSink::Clear()
{
    m_list->clear();
}
int ListWidgetSink::Count() const
{
    return m_list->count();
}

}  // namespace ui
