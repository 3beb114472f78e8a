/*
 * One interface to fill, empty and count a list. A filler works through ListSink alone, and the
 * same filling can go to memory, a QComboBox or a QListWidget. The two widget sinks keep no
 * entries themselves: what they count is what the widget holds, entries added by other means
 * included.
 */
#pragma once
// Where the list fillers put their entries: a combo box, a list box, or a
// plain list in tests.
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <vector>

class QComboBox;
class QListWidget;

namespace ui {

class ListSink {
public:
    virtual ~ListSink() = default;
    virtual void AddItem(const QString& text, const QVariant& data = {}) = 0;
    virtual void Clear() = 0;
    virtual int Count() const = 0;
};

// Entries kept in memory.
class StringListSink : public ListSink {
public:
    void AddItem(const QString& text, const QVariant& data = {}) override
    {
        texts << text;
        datas.push_back(data);
    }
    void Clear() override
    {
        texts.clear();
        datas.clear();
    }
    int Count() const override { return static_cast<int>(texts.size()); }
    QStringList texts;
    // Same length and order as texts: AddItem and Clear change both together.
    std::vector<QVariant> datas;
};

class ComboSink : public ListSink {
public:
    explicit ComboSink(QComboBox* combo) : m_combo(combo) {}
    void AddItem(const QString& text, const QVariant& data = {}) override;
    void Clear() override;
    int Count() const override;

private:
    // Not owned: the combo must outlive the sink.
    QComboBox* m_combo;
};

class ListWidgetSink : public ListSink {
public:
    explicit ListWidgetSink(QListWidget* list) : m_list(list) {}
    void AddItem(const QString& text, const QVariant& data = {}) override;
    void Clear() override;
    int Count() const override;

private:
    QListWidget* m_list;
};

}  // namespace ui
