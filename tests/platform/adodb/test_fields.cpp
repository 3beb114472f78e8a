/*
 * Checks how a recordset field reads, converts and writes its value, against a real database file
 * in a temporary folder. Each test starts from the same two-row table, with the recordset on the
 * row whose MetLib is 'a'. Edits go in through the field, reach the file on Update, and are then
 * read back with plain SQL on the same connection, so what the field shows and what the file holds
 * are checked apart. Refused values are checked by the error number they raise.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <QtCore/QTemporaryDir>
#include <cmath>
#include <functional>

#include "platform/adodb/Connection.h"
#include "platform/adodb/Recordset.h"
#include "platform/vb/Error.h"

using namespace Qt::StringLiterals;
using adodb::Recordset;

namespace {

using testsupport::errorOf;

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cnx.Open(dir.filePath(u"cave.mdb"_s), true);
        cnx.Execute(
            u"CREATE TABLE Met (MetLib VARCHAR(32) COLLATE JETTEXT NOT NULL, MetRec LONGTEXT, Img BLOB, "
            "Met_Id INTEGER PRIMARY KEY AUTOINCREMENT, Nb SMALLINT, Qte INTEGER, Taux SINGLE, "
            "Prix DOUBLE, Jour DATETIME, Oui BOOLEAN, MetMaj VARCHAR(16))"_s);
        // Sizes are picked for the chunk tests: ten characters and seven bytes, neither a multiple
        // of the four asked for at a time. The blob starts with a zero byte, so a read that
        // stopped at a terminator would show.
        cnx.Execute(u"INSERT INTO Met (MetLib, MetRec, Img) VALUES ('a', 'abcdefghij', x'00010203040506')"_s);
        // Leaves MetRec and Img Null, the case where there is nothing to read in chunks.
        cnx.Execute(u"INSERT INTO Met (MetLib) VALUES ('b')"_s);
        rs.Open(u"SELECT * FROM Met ORDER BY Met_Id"_s, cnx);
    }
    // Reads the column by SQL, past the recordset, so it gives the raw stored form: a true BOOLEAN
    // comes back as -1. The row is found by MetLib, so a test that uses this must leave 'a' in
    // place.
    QVariant stored(const QString& column)
    {
        return cnx.Scalar(u"SELECT %1 FROM Met WHERE MetLib = 'a'"_s.arg(column));
    }

    // Members are destroyed in reverse order: the recordset goes first, then the connection, and
    // the folder is removed last, once nothing uses the file in it.
    QTemporaryDir dir;
    adodb::Connection cnx;
    Recordset rs;
};

TEST_F(FieldTest, GetChunkReadsOnAndStartsOverOnAnotherRow)
{
    adodb::Field& rec = rs.Fields(u"MetRec"_s);
    adodb::Field& img = rs.Fields(u"Img"_s);
    EXPECT_EQ(rec.Type(), adodb::adLongVarWChar);
    EXPECT_EQ(img.Type(), adodb::adLongVarBinary);
    EXPECT_EQ(rec.ActualSize(), 10);
    EXPECT_EQ(img.ActualSize(), 7);
    // Reads of the two fields are interleaved to show that each keeps its own position. By fours,
    // the ten characters come as abcd, efgh, ij, then Null to mark the end.
    EXPECT_EQ(rec.GetChunk(4), QVariant(u"abcd"_s));
    // The length is given because the literal begins with a zero byte; without it the array would
    // be empty.
    EXPECT_EQ(img.GetChunk(4), QVariant(QByteArray("\x00\x01\x02\x03", 4)));
    EXPECT_EQ(rec.GetChunk(4), QVariant(u"efgh"_s));
    EXPECT_EQ(rec.GetChunk(4), QVariant(u"ij"_s));
    EXPECT_TRUE(rec.GetChunk(4).isNull());
    EXPECT_EQ(img.GetChunk(10), QVariant(QByteArray("\x04\x05\x06", 3)));
    EXPECT_TRUE(img.GetChunk(10).isNull());
    rec.RestartChunks();
    EXPECT_EQ(rec.GetChunk(3), QVariant(u"abc"_s));

    rs.MoveNext();  // Null values: nothing to read
    EXPECT_TRUE(rec.IsNull());
    EXPECT_EQ(rec.ActualSize(), 0);
    EXPECT_TRUE(rec.GetChunk(4).isNull());
    EXPECT_TRUE(img.GetChunk(4).isNull());
    // Coming back to the row starts its chunks over, with no call to RestartChunks.
    rs.MoveFirst();
    EXPECT_EQ(rec.GetChunk(2), QVariant(u"ab"_s));
}

TEST_F(FieldTest, AppendChunkReplacesThenExtends)
{
    adodb::Field& rec = rs.Fields(u"MetRec"_s);
    adodb::Field& img = rs.Fields(u"Img"_s);
    // The first append of an edit drops the stored abcdefghij; the second adds to the first.
    rec.AppendChunk(u"Crème "_s);
    rec.AppendChunk(u"brûlée"_s);
    img.AppendChunk(QByteArray("\xff", 1));
    // Six and six characters. The size counts characters, not UTF-8 bytes, and already reflects
    // the edit before Update.
    EXPECT_EQ(rec.ActualSize(), 12);
    EXPECT_EQ(rec.GetChunk(5), QVariant(u"Crème"_s));
    rs.Update();
    EXPECT_EQ(stored(u"MetRec"_s).toString(), u"Crème brûlée"_s);
    EXPECT_EQ(stored(u"Img"_s).toByteArray(), QByteArray("\xff", 1));
    EXPECT_EQ(rec.Value().toString(), u"Crème brûlée"_s);

    // A new edit replaces again; an empty value is not Null.
    rec.AppendChunk(u""_s);
    img.SetValue(QByteArray());
    rs.Update();
    // typeof tells an empty value from a Null, which would give 'null' in place of 'text' or
    // 'blob'.
    EXPECT_EQ(cnx.Scalar(u"SELECT typeof(MetRec) || typeof(Img) FROM Met WHERE MetLib = 'a'"_s).toString(),
              u"textblob"_s);
    EXPECT_FALSE(rec.IsNull());
    EXPECT_FALSE(img.IsNull());

    // The reference taken on the first row serves for the new row too, and its appends start from
    // nothing.
    rs.AddNew();
    rs.Fields(u"MetLib"_s) = u"c"_s;
    rec.AppendChunk(u"xy"_s);
    rec.AppendChunk(u"z"_s);
    rs.Update();
    EXPECT_EQ(cnx.Scalar(u"SELECT MetRec FROM Met WHERE MetLib = 'c'"_s).toString(), u"xyz"_s);
    EXPECT_EQ(errorOf([&] { rs.Fields(u"Qte"_s).AppendChunk(u"1"_s); }), vb::ErrTypeMismatch);
}

TEST_F(FieldTest, ValuesAreStoredInTheColumnsType)
{
    // Stored and read differ where the file's form is not the field's: true in Oui is stored as -1
    // and read as true. A date is stored as a day number, 1 January 1900 being 2.0, and 0.1 in a
    // SINGLE keeps only float precision.
    struct Case {
        const char* column;
        QVariant given;
        QVariant stored;  // as the file holds it
        QVariant read;    // as the field gives it back
    } cases[] = {
        {"Qte", u"12"_s, qlonglong(12), 12},
        {"Qte", 2.5, qlonglong(2), 2},  // half to even, as the run time rounds
        {"Qte", 3.5, qlonglong(4), 4},
        {"Qte", true, qlonglong(-1), -1},
        {"Oui", true, qlonglong(-1), true},
        {"Oui", 5, qlonglong(-1), true},
        {"Oui", 0, qlonglong(0), false},
        {"Prix", u"1.25"_s, 1.25, 1.25},
        {"Taux", 0.1, double(0.1f), double(0.1f)},
        {"Jour", QDate(1900, 1, 1), 2.0, 2.0},
        {"MetMaj", 42, u"42"_s, u"42"_s},
        {"MetRec", QVariant(), QVariant(), QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        rs.Fields(QString::fromLatin1(c.column)) = c.given;
        rs.Update();
        EXPECT_EQ(stored(QString::fromLatin1(c.column)), c.stored);
        EXPECT_EQ(rs.Fields(QString::fromLatin1(c.column)).Value(), c.read);
    }

    const struct {
        const char* column;
        QVariant given;
        long error;
    } refused[] = {
        {"Qte", u"abc"_s, vb::ErrTypeMismatch},
        {"Nb", 40000, vb::ErrDbIntegrity},
        {"Qte", 3000000000.0, vb::ErrDbIntegrity},
        {"MetLib", QString(33, u'x'), vb::ErrDbIntegrity},
    };
    // The assignment itself raises the error, before any Update: 40000 is over the 32767 of a
    // SMALLINT, 3000000000 over a 32-bit integer, and 33 characters over the 32 of MetLib.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.column);
        EXPECT_EQ(errorOf([&] { rs.Fields(QString::fromLatin1(r.column)) = r.given; }), r.error);
    }
    // A refused assignment leaves no edit pending, and the field still shows its old value.
    EXPECT_EQ(rs.Mode(), adodb::EditMode::None);
    EXPECT_EQ(rs.Fields(u"MetLib"_s).Value().toString(), u"a"_s);
}

// The typed writes and reads give what the variant ones give, refusals included.
TEST_F(FieldTest, TypedWritesAndReadsAgreeWithVariants)
{
    const char* columns[] = {"Qte", "Nb", "Taux", "Prix", "Jour", "Oui", "MetMaj"};
    for (const char* column : columns) {
        SCOPED_TRACE(column);
        const QString name = QString::fromLatin1(column);
        for (int n : {7, -3}) {
            rs.Fields(name) = n;
            rs.Update();
            // Kept before the typed write, which stores to the same column.
            const QVariant byVariant = stored(name);
            rs.Fields(name).SetInteger(n);
            rs.Update();
            EXPECT_EQ(stored(name), byVariant);
        }
        // 2.5 exercises rounding in the integer columns, and -1e10 lies outside the range of Nb
        // and Qte, so those two take the refusal branch.
        for (double d : {0.1, 2.5, -1e10}) {
            const long error = errorOf([&] { rs.Fields(name) = d; });
            if (error != 0) {
                rs.CancelUpdate();
                EXPECT_EQ(errorOf([&] { rs.Fields(name).SetReal(d); }), error);
                rs.CancelUpdate();
                continue;
            }
            rs.Update();
            const QVariant byVariant = stored(name);
            rs.Fields(name).SetReal(d);
            rs.Update();
            EXPECT_EQ(stored(name), byVariant);
        }
    }
    EXPECT_EQ(errorOf([&] { rs.Fields(u"Nb"_s).SetInteger(40000); }), vb::ErrDbIntegrity);
    EXPECT_EQ(errorOf([&] { rs.Fields(u"Prix"_s).SetReal(std::nan("")); }), vb::ErrTypeMismatch);
    EXPECT_EQ(rs.Mode(), adodb::EditMode::None);

    // Reads: only an int or a text of its own column type comes without the variant.
    cnx.Execute(u"UPDATE Met SET Qte = 'x', Nb = 5 WHERE MetLib = 'a'"_s);
    rs.Requery();
    int n = 0;
    QString t;
    EXPECT_TRUE(rs.Fields(u"Nb"_s).IntegerValue(n));
    EXPECT_EQ(n, 5);
    // False means the caller must go through Value, which still gives the text as it is stored.
    EXPECT_FALSE(rs.Fields(u"Qte"_s).IntegerValue(n));
    EXPECT_EQ(rs.Fields(u"Qte"_s).Value(), QVariant(u"x"_s));
    EXPECT_FALSE(rs.Fields(u"Oui"_s).IntegerValue(n));
    EXPECT_TRUE(rs.Fields(u"MetLib"_s).TextValue(t));
    EXPECT_EQ(t, u"a"_s);
    EXPECT_FALSE(rs.Fields(u"Nb"_s).TextValue(t));
    rs.Fields(u"Nb"_s) = 9;  // the pending edit is the field's value
    EXPECT_FALSE(rs.Fields(u"Nb"_s).IntegerValue(n));
    EXPECT_EQ(rs.Fields(u"Nb"_s).Value(), QVariant(9));
    rs.CancelUpdate();
}

}  // namespace
