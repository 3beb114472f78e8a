/*
 * Translates between the values a program gives or reads and the values a row stores, guided by a
 * Column. typeFromDecl or typeFromValue first fills the column's type, size and text flag, and the
 * conversions then branch on that type. toStorage brings a value in, raising when it does not fit;
 * toUser brings a stored one out. Stored numbers are 64-bit integers or doubles, with True kept as
 * -1 and dates as serial numbers. compareStored and valueSize work on the stored form, so given
 * values must pass through toStorage first.
 */
#include "platform/adodb/RecordsetColumns.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <cmath>
#include <limits>

#include "platform/adodb/Collation.h"
#include "platform/adodb/SqliteValue.h"
#include "platform/vb/Error.h"
#include "platform/vb/Vb.h"

namespace adodb {
namespace cursor {

namespace {

bool isTextType(int t)
{
    return t == adVarWChar || t == adLongVarWChar || t == kLongText8;
}

// Callers use the converted number right after their check, so this must not return.
[[noreturn]] void mismatch(const Column& c, const QVariant& v)
{
    raise(vb::ErrTypeMismatch,
          QStringLiteral("Data type mismatch: '%1' does not fit the field '%2'.").arg(v.toString(), c.name));
}

}  // namespace

// The order of the tests decides: a name holding both INT and CHAR is 'I'. The match is on parts
// of the name, unlike typeFromDecl's whole names, so DATETIME and CURRENCY end as 'N' here though
// their field types are date and currency.
char affinityOf(const QString& declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT")))
        return 'I';
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")))
        return 'T';
    if (t.contains(QLatin1String("BLOB")) || t.trimmed().isEmpty())
        return 'B';
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")))
        return 'R';
    return 'N';
}

void typeFromDecl(const QString& declared, Column& c)
{
    // Captures the name and the first number in parentheses: DECIMAL(10,2) gives DECIMAL and 10.
    static const QRegularExpression re(
        QStringLiteral("^\\s*([A-Za-z ]*?)\\s*(?:\\(\\s*(\\d+)[^)]*\\))?\\s*$"));
    const QRegularExpressionMatch m = re.match(declared);
    // A name with a digit, such as FLOAT8 or INT2, fails the pattern and is compared whole, with
    // width 0.
    const QString t = (m.hasMatch() ? m.captured(1) : declared).trimmed().toUpper();
    const long width = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toLong() : 0;
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (t == QLatin1String(n))
                return true;
        return false;
    };
    if (t.isEmpty()) {
        c.type = kVariant;
        c.size = 16;
    } else if (is({"INTEGER", "INT", "LONG", "BIGINT", "COUNTER", "AUTOINCREMENT"})) {
        c.type = adInteger;
        c.size = 4;
    } else if (is({"SMALLINT", "SHORT", "INT2"})) {
        c.type = adSmallInt;
        c.size = 2;
    } else if (is({"TINYINT", "BYTE"})) {
        c.type = adUnsignedTinyInt;
        c.size = 1;
    } else if (is({"REAL", "SINGLE", "FLOAT4"})) {
        c.type = adSingle;
        c.size = 4;
    } else if (is({"DOUBLE", "FLOAT", "FLOAT8", "NUMERIC", "DECIMAL", "NUMBER"})) {
        c.type = adDouble;
        c.size = 8;
    } else if (is({"CURRENCY", "MONEY"})) {
        c.type = adCurrency;
        c.size = 8;
    } else if (is({"DATETIME", "DATE", "TIME", "TIMESTAMP"})) {
        c.type = adDate;
        c.size = 8;
    } else if (is({"BOOLEAN", "BIT", "YESNO", "LOGICAL"})) {
        c.type = adBoolean;
        c.size = 2;
    } else if (is({"BLOB", "LONGBINARY", "IMAGE", "OLEOBJECT", "GENERAL"})) {
        c.type = adLongVarBinary;
        c.size = kLongSize;
    } else if (is({"LONGTEXT", "MEMO", "LONGCHAR", "NOTE", "CLOB"})) {
        c.type = adLongVarWChar;
        c.size = kLongSize;
    } else {
        // Every name not listed above lands here, VARCHAR and TEXT among them: VARCHAR(40) gets
        // 40, while no width, or a width of 0, gets 255.
        c.type = adVarWChar;
        c.size = width > 0 ? width : 255;
    }
    c.isText = isTextType(c.type);
    c.isLong = c.type == adLongVarWChar || c.type == adLongVarBinary || c.type == kLongText8;
}

// A null first value tells nothing of the type and falls to the default, a text of 255. isLong is
// left as it was.
void typeFromValue(const QVariant& v, Column& c)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
        c.type = adInteger;
        c.size = 4;
        break;
    case QMetaType::Double:
        c.type = adDouble;
        c.size = 8;
        break;
    case QMetaType::QByteArray:
        c.type = adLongVarBinary;
        c.size = kLongSize;
        break;
    default:
        c.type = adVarWChar;
        c.size = 255;
        break;
    }
    c.isText = isTextType(c.type);
}

QVariant toUser(const QVariant& st, const Column& c)
{
    if (st.isNull())
        return QVariant();
    switch (c.type) {
    case adBoolean:
        // Any nonzero number reads as True, not just the -1 that toStorage writes.
        if (st.typeId() == QMetaType::LongLong || st.typeId() == QMetaType::Double)
            return QVariant(st.toDouble() != 0);
        return st;
    case adSmallInt:
    case adInteger:
    case adUnsignedTinyInt:
        if (st.typeId() == QMetaType::LongLong) {
            const qlonglong v = integerOf(st);
            // A larger value stays 64-bit instead of being cut: 3000000000 comes back whole.
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                return QVariant(int(v));
        }
        return st;
    case adSingle:
    case adDouble:
    case adCurrency:
    case adDate:
        // A column of numeric affinity may hold a whole real as an integer (see keepAdded), so a
        // currency of 5.0 can come back as 5; the program still gets a double.
        if (st.typeId() == QMetaType::LongLong)
            return QVariant(st.toDouble());
        return st;
    default:
        return st;
    }
}

// Both bounds are included: a byte column takes 255 and refuses 256. Types other than the two
// small ones get the 32-bit range.
void checkIntegerRange(qlonglong n, const Column& c)
{
    const qlonglong lo = c.type == adSmallInt ? -32768 : c.type == adUnsignedTinyInt ? 0 : INT32_MIN;
    const qlonglong hi = c.type == adSmallInt ? 32767 : c.type == adUnsignedTinyInt ? 255 : INT32_MAX;
    if (n < lo || n > hi)
        raise(vb::ErrDbIntegrity,
              QStringLiteral("Numeric field overflow: %1 does not fit the field '%2'.").arg(n).arg(c.name));
}

QVariant toStorage(const QVariant& v, const Column& c, bool checkWidth)
{
    // Null fits every type and becomes an invalid variant, which keepAdded recognises with
    // isValid().
    if (v.isNull())
        return QVariant();
    const int id = v.typeId();
    // Gives the value as a double, or returns false for what is no finite number. Texts are
    // trimmed and read with a decimal point whatever the locale: " 1.5 " passes, "1,5" does not.
    auto number = [&](double& out) {
        if (id == QMetaType::Bool) {
            out = v.toBool() ? -1 : 0;
            return true;
        }
        if (id == QMetaType::QDate) {
            out = vb::toOle(v.toDate());
            return true;
        }
        if (id == QMetaType::QDateTime) {
            out = vb::toOle(v.toDateTime());
            return true;
        }
        if (id == QMetaType::Double) {
            out = *static_cast<const double*>(v.constData());
            return std::isfinite(out);
        }
        bool ok = false;
        out = id == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        return ok && std::isfinite(out);
    };
    switch (c.type) {
    case adVarWChar:
    case adLongVarWChar:
    case kLongText8: {
        const QString s = id == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray()) : v.toString();
        // Only adVarWChar has a width to keep. The length counts UTF-16 units, so a character
        // outside the basic plane counts as two.
        if (checkWidth && c.type == adVarWChar && c.size > 0 && s.size() > c.size)
            raise(vb::ErrDbIntegrity,
                  QStringLiteral("The field '%1' is too small to accept the amount of data you attempted to "
                                 "add (%2 characters, %3 allowed).")
                      .arg(c.name)
                      .arg(s.size())
                      .arg(c.size));
        return QVariant(s);
    }
    case adLongVarBinary:
        return QVariant(id == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray());
    case adBoolean: {
        double d = 0;
        // Besides the two words, a text must read as a number: "2" is stored as -1, "yes" is a
        // mismatch.
        if (id == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return QVariant(qlonglong(-1));
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return QVariant(qlonglong(0));
        }
        if (!number(d))
            mismatch(c, v);
        return QVariant(qlonglong(d != 0 ? -1 : 0));
    }
    case adSmallInt:
    case adInteger:
    case adUnsignedTinyInt: {
        qlonglong n = 0;
        // Integers bypass the double, which would round those beyond 2^53: 9007199254740993 would
        // turn into 9007199254740992.
        if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt ||
            id == QMetaType::Short || id == QMetaType::UShort || id == QMetaType::Long) {
            n = integerOf(v);
        } else {
            double d = 0;
            if (!number(d))
                mismatch(c, v);
            d = std::nearbyint(d);  // half to even, as the run time rounds
            // Kept just inside the 64-bit range, since converting a double beyond it to qlonglong
            // is undefined. This holds even without checkWidth.
            if (d < -9.2e18 || d > 9.2e18)
                mismatch(c, v);
            n = qlonglong(d);
        }
        // Filter and find terms pass false, so 300 sought in a byte column is compared rather than
        // refused.
        if (checkWidth)
            checkIntegerRange(n, c);
        return QVariant(n);
    }
    case adSingle:
    case adDouble:
    case adCurrency:
    case adDate: {
        double d = 0;
        if (!number(d))
            mismatch(c, v);
        // Rounded to single precision as in setReal, so a find for 0.1 looks for the same
        // 0.10000000149011612 that was stored.
        if (c.type == adSingle)
            d = double(float(d));
        return QVariant(d);
    }
    // Mainly columns without a declared type: only booleans and dates change form, the rest is
    // kept as given.
    default:
        if (id == QMetaType::Bool)
            return QVariant(qlonglong(v.toBool() ? -1 : 0));
        if (id == QMetaType::QDate || id == QMetaType::QDateTime) {
            double d = 0;
            number(d);
            return QVariant(d);
        }
        return v;
    }
}

// Texts count UTF-16 units and binaries bytes; a number reports the column's fixed size, whatever
// its value.
long valueSize(const QVariant& st, const Column& c)
{
    if (st.isNull())
        return 0;
    if (st.typeId() == QMetaType::QString)
        return long(st.toString().size());
    if (st.typeId() == QMetaType::QByteArray)
        return long(st.toByteArray().size());
    return c.size;
}

// Orders by kind first: nulls, numbers, texts, binaries. Two nulls are equal, so in
// snapshotMatches a Null term finds null cells, as IS NULL does for a keyset.
int compareStored(const QVariant& a, const QVariant& b)
{
    const bool na = a.isNull(), nb = b.isNull();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    const bool ta = a.typeId() == QMetaType::QString, tb = b.typeId() == QMetaType::QString;
    if (ta && tb)
        return jetCompare(a.toString(), b.toString());
    const bool ba = a.typeId() == QMetaType::QByteArray, bb = b.typeId() == QMetaType::QByteArray;
    if (ba || bb) {
        if (ba != bb)
            return ba ? 1 : -1;
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Kinds are not converted to each other: the number 10 comes before the text "2".
    if (ta != tb)
        return ta ? 1 : -1;  // numbers before texts
    // Integers and reals meet as doubles, so 1 equals 1.0.
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (y < x ? 1 : 0);
}

}  // namespace cursor
}  // namespace adodb
