/*
 * Checks that a write replaces its target whole or leaves it as it was. SafeFile takes the data in
 * pieces and puts it in place at commit; without a commit, the target stays unchanged.
 * WriteWholeFile does the job in one call, and its failures arrive as vb::Error. The full-disk
 * test is skipped where no small file system can be mounted.
 */
#include "VbTest.h"
#include "TestSupport.h"
#include "platform/vb/SafeFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    // The marker tells a file that cannot be opened from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

QStringList files(const QString& dir)
{
    // Hidden files are listed too, so a leftover temporary with a dotted name would show.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

TEST(SafeFile, ReplacesTheTargetWholeKeepingItsMode)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("a.csv");
    vb::WriteWholeFile(target, "first");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    {
        vb::SafeFile f(target);
        f.write("second, ");
        EXPECT_EQ(contents(target), "first");  // in place only once committed
        f.write(QByteArray("longer"));
        f.commit();
    }
    EXPECT_EQ(contents(target), "second, longer");
    struct stat st {};
    ::stat(QFile::encodeName(target).constData(), &st);
    // The mask drops the file type and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    {
        vb::SafeFile dropped(target);
        dropped.write("never committed");
    }
    EXPECT_EQ(contents(target), "second, longer");
    // Neither the commit nor the abandoned write may leave a temporary beside the target.
    EXPECT_EQ(files(dir.path()), QStringList{"a.csv"});

    try {
        vb::WriteWholeFile(dir.filePath("missing/b.csv"), "x");
        ADD_FAILURE();
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.number, 76);
        EXPECT_EQ(e.description, "Path not found: " + dir.filePath("missing/b.csv"));
        EXPECT_EQ(e.source, vb::kFileErrorSource);
    }
}

// A full disk: the error names the file, the target stays as it was and no
// temporary is left, whether the writes or the sync meet it.
TEST(SafeFile, AFullDiskLeavesTheTargetAsItWas)
{
    QTemporaryDir dir;
    const QString plein = dir.filePath("plein");
    testsupport::DisquePlein disque(plein, 8192);
    if (!disque.monte())
        GTEST_SKIP() << "no small file system can be mounted here";
    const QString target = plein + "/a.xml";
    vb::WriteWholeFile(target, "old");
    disque.remplit(0);
    // A single byte can wait in a buffer and fail late, while a large block can fail during the
    // write itself.
    for (qsizetype size : {qsizetype(1), qsizetype(100000)}) {
        SCOPED_TRACE(size);
        try {
            vb::WriteWholeFile(target, QByteArray(size, 'x'));
            ADD_FAILURE();
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number, 61);
            EXPECT_EQ(e.description, "Disk full: " + target);
        }
        EXPECT_EQ(contents(target), "old");
        EXPECT_EQ(disque.restes(), QStringList{"a.xml"});
    }
}

}  // namespace
