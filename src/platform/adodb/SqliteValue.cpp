#include "platform/adodb/SqliteValue.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringEncoder>
#include <algorithm>
#include <sqlite3.h>

#include "platform/adodb/SideFiles.h"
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

int bindText(sqlite3_stmt* s, int n, QStringView t, QByteArray* keep)
{
    // A long text (a note, a picture's path list) is not kept after its use.
    constexpr qsizetype kLongueGardee = 4096;
    if (t.size() > kLongueGardee) {
        const QByteArray b = t.toUtf8();
        return sqlite3_bind_text64(s, n, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    }
    // Without keep, encoded into a buffer kept between calls, which the engine copies.
    static thread_local QByteArray commun;
    static thread_local QStringEncoder encodeur(QStringEncoder::Utf8);
    QByteArray& utf8 = keep ? *keep : commun;
    const qsizetype place = std::max<qsizetype>(encodeur.requiredSpace(t.size()), 16);
    if (utf8.size() < place)
        utf8.resize(place);
    char* debut = utf8.data();
    const qsizetype taille = encodeur.appendToBuffer(debut, t) - debut;
    if (keep)
        keep->resize(taille);  // the text's bytes exactly (the room stays)
    return sqlite3_bind_text64(s, n, debut, sqlite3_uint64(taille), keep ? SQLITE_STATIC : SQLITE_TRANSIENT,
                               SQLITE_UTF8);
}

int bindValue(sqlite3_stmt* s, int n, const QVariant& v, QByteArray* keep)
{
    // The common types first, read in place.
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return sqlite3_bind_null(s, n);
    case QMetaType::QString:
        return bindText(s, n, *static_cast<const QString*>(v.constData()), keep);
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
        return bindText(s, n, v.toString(), keep);
    }
}

void prepareEngine()
{
    // The engine's memory statistics take a process-wide lock on every
    // allocation; nothing here reads them.
    static const bool fait = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        // Inside a transaction, a statement that may have to undo its own
        // writes (any write to a table with a trigger, such as the number
        // guards) copies each page it changes to a journal of its own. Past
        // 64 KiB the engine moves that journal to a file, kept for the rest of
        // the transaction: every later such statement then writes its pages
        // there, tens of microseconds a row. It stays in memory up to this.
        sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kStatementJournalInMemory);
        installSideFileGuard();
        return true;
    }();
    (void)fait;
}

}  // namespace adodb
