#pragma once
// Lists filled from one query of the main connection.
#include <QtCore/QString>
#include <QtCore/QVariantList>

namespace ui {
class ListSink;
}

namespace famille {

// Appends the first column of every row, in the query's order: trimmed, "#"
// turned back into apostrophes; a second column, when the query reads one,
// is the entry's data (the id of the row it names). Values are bound, never
// pasted into the SQL.
// The rows are kept until the tables the query reads change.
// efface: the list is cleared once the query has run.
void ListeNoms(ui::ListSink& liste, const QString& sql, const QVariantList& params = {}, bool efface = false);
// Trimmed, with its apostrophes restored.
QString NomLu(const QVariant& valeur);

}  // namespace famille
