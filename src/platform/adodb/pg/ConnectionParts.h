#pragma once
// What the files of the connection share (Connection.cpp: the link and its
// waits; Values.cpp; Statements.cpp; Transactions.cpp). Internal to this folder.
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <libpq-fe.h>
#include <vector>

#include "platform/adodb/pg/Connection.h"

namespace adodb::pg::parts {

// A column of a result in binary form as the program's value.
QVariant value(const PGresult* r, int row, int col);
// A message of libpq's, without its line end.
QString message(const char* m);

// Values as libpq sends them: their bytes, lengths and forms.
struct Envoi {
    std::vector<const char*> data;
    std::vector<int> lengths, formats;
    explicit Envoi(const std::vector<Param>& values)
    {
        data.reserve(values.size());
        lengths.reserve(values.size());
        formats.reserve(values.size());
        for (const Param& p : values) {
            data.push_back(p.null ? nullptr : p.data.constData());
            lengths.push_back(int(p.data.size()));
            formats.push_back(p.binary ? 1 : 0);
        }
    }
    int count() const { return int(data.size()); }
};

}  // namespace adodb::pg::parts
