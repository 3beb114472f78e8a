#include "platform/adodb/SqliteValue.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringEncoder>
#include <algorithm>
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

int bindText(sqlite3_stmt* s, int n, QStringView t)
{
    // Encoded into a buffer kept between calls; the engine takes its own copy.
    static thread_local QByteArray utf8;
    static thread_local QStringEncoder encodeur(QStringEncoder::Utf8);
    const qsizetype place = std::max<qsizetype>(encodeur.requiredSpace(t.size()), 256);
    if (utf8.size() < place)
        utf8.resize(place);
    char* debut = utf8.data();
    const char* fin = encodeur.appendToBuffer(debut, t);
    return sqlite3_bind_text64(s, n, debut, sqlite3_uint64(fin - debut), SQLITE_TRANSIENT, SQLITE_UTF8);
}

int bindValue(sqlite3_stmt* s, int n, const QVariant& v)
{
    // The common types first, read in place.
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return sqlite3_bind_null(s, n);
    case QMetaType::QString:
        return bindText(s, n, *static_cast<const QString*>(v.constData()));
    case QMetaType::Double:
        return sqlite3_bind_double(s, n, *static_cast<const double*>(v.constData()));
    case QMetaType::Int:
        return sqlite3_bind_int64(s, n, *static_cast<const int*>(v.constData()));
    case QMetaType::LongLong:
        return sqlite3_bind_int64(s, n, *static_cast<const qlonglong*>(v.constData()));
    default:
        break;
    }
    if (v.isNull())
        return sqlite3_bind_null(s, n);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int64(s, n, v.toBool() ? -1 : 0);
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(s, n, integerOf(v));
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
    default:
        return bindText(s, n, v.toString());
    }
}

void prepareEngine()
{
    // The engine's memory statistics take a process-wide lock on every
    // allocation; nothing here reads them.
    static const bool fait = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)fait;
}

}  // namespace adodb
