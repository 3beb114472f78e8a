/*
 * Checks that long binary and long text fields travel whole between a database row and a working
 * file, in both directions. Each test runs on a fresh one-row table. A value goes in through the
 * recordset or from a file, Update stores it, and the result is read back through a second
 * connection or from the raw bytes of the file. The sizes used sit at the edges where a copy in
 * pieces can go wrong: nothing, a part piece, exact pieces, and one byte past the limit.
 */
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <functional>

#include "db/LongFields.h"
#include "platform/adodb/Connection.h"
#include "platform/adodb/Recordset.h"
#include "platform/vb/Error.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int32_t kLimit = 1048576;

// Counts the writes that reach the file, one per piece of a chunk loop.
class CountingFile : public QFile {
public:
    using QFile::QFile;
    std::vector<qint64> writes;

protected:
    // The length is noted before the base class writes, so a piece counts even if its write then
    // fails.
    qint64 writeData(const char* data, qint64 len) override
    {
        writes.push_back(len);
        return QFile::writeData(data, len);
    }
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one; both would otherwise
    // compare equal to QByteArray().
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed ASSERT leaves only this helper, and the calling test goes on. ASSERT also needs the
    // function to return void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray noise(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator gen(7);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(gen.bounded(256));
    return b;
}

class LongFieldsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.filePath(u"cave.mdb"_s);
        work = dir.filePath(u"pic.tmp"_s);
        cnx.Open(file, true);
        cnx.Execute(
            u"CREATE TABLE Etiquet (Eti_Id INTEGER PRIMARY KEY AUTOINCREMENT, EtiImg BLOB, MetRec LONGTEXT, "
            "EtiLib VARCHAR(32) COLLATE JETTEXT, EtiMaj VARCHAR(16))"_s);
        cnx.Execute(u"INSERT INTO Etiquet (EtiLib) VALUES ('x')"_s);
        // Opened after the INSERT, so that the recordset has the row whose fields the tests fill.
        rs.Open(u"SELECT * FROM Etiquet;"_s, cnx);
    }
    adodb::Field& img() { return rs.Fields(u"EtiImg"_s); }
    adodb::Field& rec() { return rs.Fields(u"MetRec"_s); }
    // Reads through a connection of its own, so it sees what Update stored and not what rs still
    // holds. The argument is pasted into the SELECT, so any SQL expression will do, not just a
    // column name.
    QVariant inFile(const QString& column)
    {
        adodb::Connection other;
        other.Open(file);
        return other.Scalar(u"SELECT %1 FROM Etiquet"_s.arg(column));
    }

    // Declared first and so destroyed last: the recordset and the connection go before their
    // folder is deleted.
    QTemporaryDir dir;
    QString file, work;
    adodb::Connection cnx;
    adodb::Recordset rs;
};

TEST_F(LongFieldsTest, AValueBeyondTheThresholdRoundTripsInChunks)
{
    const QByteArray picture = noise(kLimit + 1);
    writeAll(work, picture);
    Field_LoadFromFile(work, img(), kLimit);
    rs.Update();
    EXPECT_EQ(inFile(u"EtiImg"_s).toByteArray(), picture);

    QFile::remove(work);
    Field_SaveToFile(img(), work, int32_t(img().ActualSize()), kLimit);
    EXPECT_EQ(readAll(work), picture);
    Field_SaveToFile(img(), work, -1, kLimit);
    EXPECT_EQ(readAll(work), picture);

    // 1,048,577 bytes move as 64 pieces of 16,384 and one of 1.
    CountingFile out(work);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
    img().RestartChunks();
    Field_PutFileBin(out, img(), kLimit + 1);
    out.close();
    ASSERT_EQ(out.writes.size(), 65u);
    EXPECT_EQ(out.writes.front(), kLongChunk);
    EXPECT_EQ(out.writes.back(), 1);
    EXPECT_EQ(readAll(work), picture);

    // Each é is one character here and one byte, E9, in the file, so the text too is one past the
    // limit.
    const QString text = QString(kLimit + 1, u'é');
    writeAll(work, QByteArray(kLimit + 1, '\xe9'));
    Field_LoadFromFile(work, rec(), kLimit);
    rs.Update();
    EXPECT_EQ(inFile(u"MetRec"_s).toString(), text);
    Field_SaveToFile(rec(), work, int32_t(rec().ActualSize()), kLimit);
    EXPECT_EQ(readAll(work), QByteArray(kLimit + 1, '\xe9'));
}

TEST_F(LongFieldsTest, UnknownSizesStopOnTheFirstShortPiece)
{
    const struct {
        qsizetype size;  // -1: Null
        std::vector<qint64> writes;
    } cases[] = {
        {-1, {}},
        {0, {}},
        {kLongChunk + kLongChunk / 2, {kLongChunk, kLongChunk / 2}},
        {2 * kLongChunk, {kLongChunk, kLongChunk}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray value = c.size < 0 ? QByteArray() : noise(c.size);
        img().SetValue(c.size < 0 ? QVariant() : QVariant(value));
        rs.Update();
        CountingFile out(work);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
        img().RestartChunks();
        Field_PutFileBinAll(out, img());
        out.close();
        EXPECT_EQ(out.writes, c.writes);
        EXPECT_EQ(readAll(work), value);
    }
}

TEST_F(LongFieldsTest, TextGoesToTheFileInTheCodePage)
{
    rec().SetValue(u"Crème brûlée, 12 €"_s);
    rs.Update();
    Field_SaveToFile(rec(), work, int32_t(rec().ActualSize()), kLimit);
    // The literal is cut after \xe9 because a hex escape takes in every hex digit that follows,
    // and the next letter is an e.
    EXPECT_EQ(readAll(work), QByteArray("Cr\xe8me br\xfbl\xe9"
                                        "e, 12 \x80"));
    Field_SaveToFile(rec(), work, 0, kLimit);  // a known size of 0 writes nothing
    // Empty rather than "<missing>": the earlier text is gone but the file is still there.
    EXPECT_EQ(readAll(work), QByteArray());

    writeAll(work, QByteArray("Saint-\xc9milion"));
    Field_LoadFromFile(work, rec(), kLimit);
    rs.Update();
    EXPECT_EQ(inFile(u"MetRec"_s).toString(), u"Saint-Émilion"_s);
}

TEST_F(LongFieldsTest, AShorterValueLeavesNothingOfALongerOne)
{
    img().SetValue(noise(3 * kLongChunk));
    rs.Update();
    Field_SaveToFile(img(), work, -1, kLimit);
    img().SetValue(QByteArray("short"));
    rs.Update();
    Field_SaveToFile(img(), work, -1, kLimit);
    EXPECT_EQ(readAll(work), QByteArray("short"));
    Field_SaveToFile(img(), work, -1, kLimit);  // saved again from the same row: whole again
    EXPECT_EQ(readAll(work), QByteArray("short"));

    // A field that is neither long text nor long binary: the file is left empty.
    Field_SaveToFile(rs.Fields(u"EtiLib"_s), work, -1, kLimit);
    EXPECT_EQ(readAll(work), QByteArray());
}

TEST_F(LongFieldsTest, LoadingReadsTheWholeFileAndNeedsIt)
{
    img().SetValue(QByteArray("kept"));
    rs.Update();
    const QString missing = dir.filePath(u"absent.tmp"_s);
    long error = 0;
    try {
        Field_LoadFromFile(missing, img(), kLimit);
    } catch (const vb::Error& e) {
        error = e.number;
    }
    EXPECT_EQ(error, vb::ErrFileNotFound);
    EXPECT_FALSE(QFile::exists(missing));
    // The failed load must not leave the row in edit, or a later Update could store a half-made
    // change.
    EXPECT_EQ(rs.Mode(), adodb::EditMode::None);
    EXPECT_EQ(inFile(u"EtiImg"_s).toByteArray(), QByteArray("kept"));

    // An empty file gives an empty value, not Null; other fields are not touched.
    writeAll(work, QByteArray());
    Field_LoadFromFile(work, img(), kLimit);
    Field_LoadFromFile(work, rec(), kLimit);
    Field_LoadFromFile(work, rs.Fields(u"EtiLib"_s), kLimit);
    rs.Update();
    // SQLite's typeof answers "null" for a Null, so "blob", "text" and the untouched "x" joined
    // together prove all three fields at once.
    EXPECT_EQ(inFile(u"typeof(EtiImg) || typeof(MetRec) || EtiLib"_s).toString(), u"blobtextx"_s);
}

}  // namespace
