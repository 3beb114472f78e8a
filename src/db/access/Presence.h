#pragma once
// Whether rows are there, asked straight of the tables without moving any
// family's current row: for the checks a window makes before a write.
#include <QtCore/QString>
#include <cstdint>

// Some row of table holds id in column (names from the schema, never typed).
bool ValeurPresente(const QString& table, const QString& column, int32_t id);

// Another row of table than id already carries libelle (as typed, or with its
// quotes stored as '#') under one of the table's unique keys on the label,
// the rest of the key being the same as id's.
bool Libelle_DejaPris(const QString& table, int32_t id, const QString& libelle);
