#pragma once
// One query of the main connection, values bound.
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <vector>

namespace famille {

// Every row; an error when no database is open.
std::vector<QVariantList> Requete(const QString& sql, const QVariantList& params = {});
// The same, its rows kept by the connection until the tables it reads change
// (Connection::QueryKept): for the lists a window fills again and again.
std::vector<QVariantList> RequeteGardee(const QString& sql, const QVariantList& params = {});

}  // namespace famille
