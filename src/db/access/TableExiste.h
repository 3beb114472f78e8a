#pragma once
// Whether a table is really in the open database: for a linked table of the
// front database, in the data file behind the link.
#include <QtCore/QString>

bool TableExiste(const QString& table);
