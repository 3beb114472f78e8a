#pragma once
// One query of the main connection, values bound.
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <cstdint>
#include <vector>

namespace famille {

// Every row; an error when no database is open.
std::vector<QVariantList> Requete(const QString& sql, const QVariantList& params = {});
// The same, its rows kept by the connection until the tables it reads change
// (Connection::QueryKept): for the lists a window fills again and again.
std::vector<QVariantList> RequeteGardee(const QString& sql, const QVariantList& params = {});

// A row named by its table, its id column and its id.
struct LigneVisee {
    const char* table;
    const char* colonne;
    int32_t id;
};
// Whether each row is stored, read in one statement (inside a save's
// transaction, as that transaction sees them).
std::vector<bool> LignesStockees(const std::vector<LigneVisee>& lignes);

}  // namespace famille
