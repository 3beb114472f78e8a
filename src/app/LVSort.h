#pragma once
// Sorts the rows of a list (a QTreeWidget with columns, one level of items) by
// one column: on the column's own text, or through a typed key that the class
// writes into the list's last column, which the host adds and keeps hidden.
// Asking again for the current column reverses the order.
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/qnamespace.h>

class QTreeWidget;

class LVSort {
public:
    // Role of a column header's data holding the column's sort type as text.
    static constexpr int RoleTag = Qt::UserRole;

    // Sort types of a column.
    enum Type : int {
        TypeTexteColonne = 0,  // the column's own text
        TypeTexte = 1,         // the text after its prefixes (up to two no-break spaces, "x'")
        TypeEntier = 2,
        TypeEntierLong = 3,
        TypeMontant = 4,
        TypeDate = 5,
        TypeHeure = 6,
    };

    // Attaches the list and sorts it ascending on its first column's text.
    void SetUp(QTreeWidget* lv);
    // Sorts ascending on the first column, with the type held by its header.
    void Init_LV();
    // trier false: stops keeping the list sorted. colonne: 1-based, or -1 for
    // the current column (its keys rebuilt, ascending). The current column
    // again: the order is reversed.
    void Sort(bool trier, int colonne, int type);

    // The key written for a cell: it orders as the cell's value under the
    // list's text comparison (negative numbers included).
    static QString CleTri(const QString& cellule, int type);

    int colonneCourante() const { return m_colonne; }
    int typeCourant() const { return m_type; }
    // 0 ascending, 1 descending.
    int ordreCourant() const { return m_ordre; }
    bool Sorted() const { return m_sorted; }
    // 0-based column the rows are ordered by.
    int SortKey() const { return m_sortKey; }

private:
    // Orders the rows by the SortKey column; colSource >= 0: first writes
    // the keys of that column into the SortKey column.
    void Trie(int colSource);

    QPointer<QTreeWidget> m_lv;
    int m_colonne = 0;
    int m_type = 0;
    int m_ordre = 0;
    bool m_sorted = false;
    int m_sortKey = 0;
};
