// Values between the program and the server: parameters in the forms libpq
// sends, numbers as text, binary columns read back (ConnectionParts.h).
#include "platform/adodb/pg/Connection.h"
#include "platform/adodb/pg/ConnectionParts.h"
#include "platform/adodb/pg/Wire.h"

#include "platform/vb/Vb.h"

#include <libpq-fe.h>

#include <QtCore/QByteArray>
#include <charconv>
#include <cmath>

namespace adodb::pg {

using namespace wire;

// Digits come from std::to_chars: the shortest text that reads back as the same double, with a
// point whatever the locale, so 0.1 gives "0.1". NaN and the infinities are handled first, in the
// words PostgreSQL reads. The longest double takes 24 characters, so the 32 of the buffer suffice.
QByteArray NumberText(double d)
{
    if (std::isnan(d))
        return QByteArrayLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QByteArrayLiteral("Infinity") : QByteArrayLiteral("-Infinity");
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, d);
    return QByteArray(text, r.ptr - text);
}

namespace parts {

// Decodes by the column's type number and so needs a result asked for in binary form, as
// CommitAfter does. Types without a case of their own, bytea among them, come out as raw bytes.
QVariant value(const PGresult* r, int row, int col)
{
    // SQL NULL becomes an invalid QVariant, which ParamOf turns back into a null parameter.
    if (PQgetisnull(r, row, col))
        return {};
    const char* p = PQgetvalue(r, row, col);
    const int n = PQgetlength(r, row, col);
    switch (PQftype(r, col)) {
    case kBool:
        return bool(n > 0 && p[0]);
    case kInt2:
        return int(bigEndian<int16_t>(p));
    case kInt4:
        return int(bigEndian<int32_t>(p));
    case kInt8:
        return qlonglong(bigEndian<int64_t>(p));
    case kOid:
        return uint(bigEndian<uint32_t>(p));
    case kFloat4:
        return double(bigEndian<float>(p));
    case kFloat8:
        return bigEndian<double>(p);
    case kNumeric:
        return NumericValue(p, n);
    case kText:
    case kVarChar:
    case kBpChar:
    case kName:
    case kChar:
        return QString::fromUtf8(p, n);
    default:
        return QByteArray(p, n);
    }
}

QString message(const char* m)
{
    // libpq ends its messages with a line break, which trimmed() takes off.
    return QString::fromUtf8(m).trimmed();
}

}  // namespace parts

// numeric in binary: digit count, weight, sign, scale, then base-10000 digits.
double NumericValue(const char* p, int n)
{
    // The four 16-bit header fields take 8 bytes; anything shorter counts as 0.
    if (n < 8)
        return 0;
    const int ndigits = bigEndian<int16_t>(p);
    const int weight = bigEndian<int16_t>(p + 2);
    const uint16_t sign = bigEndian<uint16_t>(p + 4);
    if (sign == 0xC000)
        return std::nan("");
    QByteArray s = sign == 0x4000 ? "-" : "";
    QByteArray digits;
    // Each base-10000 digit is padded to four decimals, or its inner zeros would be lost. 12345.67
    // comes as 1, 2345, 6700 with weight 1: the text is 000123456700e-4, the exponent being 4 * (1
    // + 1 - 3).
    for (int i = 0; i < ndigits && 8 + 2 * i + 1 < n; ++i)
        digits += QByteArray::number(bigEndian<int16_t>(p + 8 + 2 * i)).rightJustified(4, '0');
    s += (digits.isEmpty() ? QByteArray("0") : digits) + "e" + QByteArray::number(4 * (weight + 1 - ndigits));
    return s.toDouble();
}

Param ParamOf(const QVariant& v)
{
    Param p;
    if (!v.isValid() || v.isNull()) {
        // The data stays empty: the flag alone tells a null from an empty text.
        p.null = true;
        return p;
    }
    // A list of ids: an array in the server's text form.
    if (v.metaType() == QMetaType::fromType<QList<qint64>>() || v.typeId() == QMetaType::QVariantList) {
        QByteArrayList ids;
        if (v.typeId() == QMetaType::QVariantList)
            for (const QVariant& id : v.toList())
                ids << QByteArray::number(id.toLongLong());
        else
            for (const qint64 id : v.value<QList<qint64>>())
                ids << QByteArray::number(id);
        // Ids 1, 2, 3 give {1,2,3}; an empty list gives {}, an empty array and not a null.
        p.data = '{' + ids.join(',') + '}';
        return p;
    }
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        p.data = v.toByteArray();
        // Bytes go as they are, without escaping; the other types go as text.
        p.binary = true;
        break;
    case QMetaType::Bool:
        p.data = v.toBool() ? "-1" : "0";  // the program's Booleans
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        p.data = QByteArray::number(v.toLongLong());
        break;
    case QMetaType::QDate:
        // Dates travel as the number toOle gives, not as date text.
        p.data = NumberText(vb::toOle(v.toDate()));
        break;
    case QMetaType::QDateTime:
        p.data = NumberText(vb::toOle(v.toDateTime()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        p.data = NumberText(v.toDouble());
        break;
    default:
        p.data = v.toString().toUtf8();
    }
    return p;
}

}  // namespace adodb::pg
