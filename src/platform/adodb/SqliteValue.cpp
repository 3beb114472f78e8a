#include "platform/adodb/SqliteValue.h"

#include <QtCore/QDateTime>
#include <sqlite3.h>

#include "platform/vb/Vb.h"

namespace adodb {

QVariant readColumn(sqlite3_stmt* s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, i));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(s, i)));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, i));
        return QVariant(QByteArray(p, sqlite3_column_bytes(s, i)));
    }
    default:
        return QVariant();
    }
}

int bindValue(sqlite3_stmt* s, int n, const QVariant& v)
{
    if (v.isNull())
        return sqlite3_bind_null(s, n);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int64(s, n, v.toBool() ? -1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(s, n, integerOf(v));
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(s, n, v.toDouble());
    case QMetaType::QDate:
        return sqlite3_bind_double(s, n, vb::toOle(v.toDate()));
    case QMetaType::QDateTime:
        return sqlite3_bind_double(s, n, vb::toOle(v.toDateTime()));
    case QMetaType::QByteArray: {
        // A null pointer would bind Null: an empty value stays an empty value.
        const QByteArray b = v.toByteArray();
        return sqlite3_bind_blob64(s, n, b.isEmpty() ? "" : b.constData(), sqlite3_uint64(b.size()),
                                   SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text64(s, n, t.isEmpty() ? "" : t.constData(), sqlite3_uint64(t.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

}  // namespace adodb
