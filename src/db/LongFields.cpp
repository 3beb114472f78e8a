/*
 * Moves long text and long binary values between a database field and a file on disk. Saving
 * collects the value in a memory buffer, in chunks or in one read, and writes the target file only
 * at the end, so an error raised while reading the field leaves that file untouched. Loading
 * checks and opens the file first, then sets the field in one go or clears it and appends pieces.
 * Text passes through the code page helpers in both directions, binary does not. File failures are
 * turned into vb::Error with numbers that callers can tell apart.
 */
#include "db/LongFields.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringEncoder>
#include <algorithm>

#include "platform/adodb/Recordset.h"
#include "platform/vb/Error.h"
#include "platform/vb/SafeFile.h"

namespace {

const QString kSource = QStringLiteral("mdbvadu");
constexpr long kErrFileAccess = 75;  // path/file access error
constexpr int kLongText8 = 201;

bool isLongText(int type)
{
    // Two type codes count as text; a field with either one is converted through the code page,
    // not copied as raw bytes.
    return type == kLongText8 || type == adodb::adLongVarWChar;
}
bool isLongBinary(int type)
{
    return type == adodb::adLongVarBinary;
}

QByteArray toCodePage(const QString& text)
{
    QStringEncoder encoder("windows-1252");
    // The encoder's result is converted to a QByteArray by this return, while the local encoder it
    // depends on still exists.
    return encoder.encode(text);
}

QString fromCodePage(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1252");
    return decoder.decode(bytes);
}

// Always throws, so callers need no return after it. The tests run from the most specific cause to
// the general one.
[[noreturn]] void fileError(const QFile& file)
{
    if (file.fileName().isEmpty())
        throw vb::Error(kErrFileAccess, QStringLiteral("Path/File access error: no file name."), kSource);
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        throw vb::Error(vb::ErrPermission, QStringLiteral("Permission denied: %1").arg(file.fileName()),
                        kSource);
    case QFileDevice::ResourceError:
        throw vb::Error(vb::ErrDiskFull, QStringLiteral("Disk full: %1").arg(file.fileName()), kSource);
    default:
        break;
    }
    // Reached when the device error alone does not settle the cause; a missing folder then gets
    // its own number instead of the general access error.
    if (!QFileInfo(file.fileName()).absoluteDir().exists())
        throw vb::Error(vb::ErrPathNotFound, QStringLiteral("Path not found: %1").arg(file.fileName()),
                        kSource);
    throw vb::Error(
        kErrFileAccess,
        QStringLiteral("Path/File access error: %1 (%2)").arg(file.fileName(), file.errorString()), kSource);
}

void openFile(QFile& file, QIODevice::OpenMode mode)
{
    // An empty name is caught before open() is tried. Since fileError never returns, the file is
    // open whenever this function does.
    if (file.fileName().isEmpty() || !file.open(mode))
        fileError(file);
}

void writeBytes(QIODevice& file, const QByteArray& bytes)
{
    if (file.write(bytes) == bytes.size())
        return;
    // Only a QFile can supply a name for the message; another device, such as the buffer used when
    // saving, falls through to its error string.
    if (auto* f = qobject_cast<QFile*>(&file))
        fileError(*f);
    throw vb::Error(kErrFileAccess, QStringLiteral("Path/File access error: %1").arg(file.errorString()),
                    kSource);
}

QByteArray readBytes(QFile& file, qint64 count)
{
    const QByteArray bytes = file.read(count);
    // A short read without a device error is just the end of the file, and the bytes obtained are
    // returned; the append loops take an empty result as their signal to stop.
    if (bytes.size() < count && file.error() != QFileDevice::NoError)
        fileError(file);
    return bytes;
}

}  // namespace

void Field_SaveToFile(adodb::Field& fld, const QString& path, int32_t size, int32_t limit)
{
    if (path.isEmpty())
        throw vb::Error(kErrFileAccess, QStringLiteral("Path/File access error: no file name."), kSource);
    // The value is gathered, then written whole in the file's place.
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    const int type = fld.Type();
    // The chunk loops continue from wherever GetChunk stands and never rewind it themselves, so
    // this must come before them.
    fld.RestartChunks();
    if (isLongText(type)) {
        // With a limit of 1000, a size of 1000 is read whole through Value, 1001 goes through the
        // counted loop, and -1 reads until the field runs out.
        if (size == -1) {
            Field_PutFileTextAll(file, fld);
        } else if (size > limit) {
            Field_PutFileText(file, fld, size);
        } else if (size != 0) {
            const QVariant v = fld.Value();
            if (!v.isNull())
                writeBytes(file, toCodePage(v.toString()));
        }
    } else if (isLongBinary(type)) {
        if (size == -1) {
            Field_PutFileBinAll(file, fld);
        } else if (size > limit) {
            Field_PutFileBin(file, fld, size);
        } else {
            const QVariant v = fld.Value();
            if (!v.isNull())
                writeBytes(file, v.toByteArray());
        }
    }
    // A null value arrives here with nothing in the buffer, so the file ends up empty.
    vb::WriteWholeFile(path, file.data());
}

void Field_LoadFromFile(const QString& path, adodb::Field& fld, int32_t limit)
{
    QFile file(path);
    // A missing file would store an empty value over the one the row holds.
    if (path.isEmpty() || !file.exists())
        throw vb::Error(vb::ErrFileNotFound, QStringLiteral("File not found: %1").arg(path), kSource);
    openFile(file, QIODevice::ReadOnly);
    const qint64 length = file.size();
    const int type = fld.Type();
    // Checked before the field is touched, because the append loops take the length as int32_t and
    // the casts below would not hold a larger one.
    if ((isLongText(type) || isLongBinary(type)) && length > INT32_MAX)
        throw vb::Error(vb::ErrOverflow, QStringLiteral("The file is too large for a field: %1").arg(path),
                        kSource);
    if (isLongText(type)) {
        if (length > limit)
            Field_AppendFileText(file, fld, int32_t(length));
        else
            fld.SetValue(QVariant(fromCodePage(readBytes(file, length))));
    } else if (isLongBinary(type)) {
        if (length > limit)
            Field_AppendFileBin(file, fld, int32_t(length));
        else
            fld.SetValue(QVariant(readBytes(file, length)));
    }
    file.close();
}

// The known-size loops also stop where the value or the file ends earlier
// than the size said, rather than asking for pieces that never come.

void Field_PutFileBin(QIODevice& file, adodb::Field& fld, int32_t size)
{
    int32_t done = 0;
    while (done < size) {
        // A size of 40000 gives pieces of 16384, 16384 and 7232.
        const int32_t piece = std::min(kLongChunk, size - done);
        const QVariant chunk = fld.GetChunk(piece);
        if (chunk.isNull())
            break;
        const QByteArray bytes = chunk.toByteArray();
        writeBytes(file, bytes);
        if (bytes.size() < piece)
            break;
        done += piece;
    }
}

void Field_PutFileText(QIODevice& file, adodb::Field& fld, int32_t size)
{
    int32_t done = 0;
    while (done < size) {
        const int32_t piece = std::min(kLongChunk, size - done);
        const QVariant chunk = fld.GetChunk(piece);
        if (chunk.isNull())
            break;
        const QString text = chunk.toString();
        writeBytes(file, toCodePage(text));
        // Compared in characters of the fetched text, the unit GetChunk was asked for, and after
        // writing, so a short last piece is kept.
        if (text.size() < piece)
            break;
        done += piece;
    }
}

void Field_PutFileBinAll(QIODevice& file, adodb::Field& fld)
{
    for (;;) {
        const QVariant chunk = fld.GetChunk(kLongChunk);
        if (chunk.isNull())
            return;
        const QByteArray bytes = chunk.toByteArray();
        writeBytes(file, bytes);
        // A value of exactly 32768 bytes fills two chunks; the third call then yields null or an
        // empty chunk, and either one ends the loop.
        if (bytes.size() != kLongChunk)
            return;
    }
}

void Field_PutFileTextAll(QIODevice& file, adodb::Field& fld)
{
    for (;;) {
        const QVariant chunk = fld.GetChunk(kLongChunk);
        if (chunk.isNull())
            return;
        const QString text = chunk.toString();
        writeBytes(file, toCodePage(text));
        if (text.size() != kLongChunk)
            return;
    }
}

void Field_AppendFileBin(QFile& file, adodb::Field& fld, int32_t size)
{
    fld.SetValue(QVariant(QByteArray()));  // the pieces replace what the field held
    int32_t done = 0;
    while (done < size) {
        const int32_t piece = std::min(kLongChunk, size - done);
        const QByteArray bytes = readBytes(file, piece);
        if (bytes.isEmpty())
            break;
        fld.AppendChunk(QVariant(bytes));
        // Advances by the bytes really read, not by the piece asked for, so a short read does not
        // skip part of the file.
        done += int32_t(bytes.size());
    }
}

void Field_AppendFileText(QFile& file, adodb::Field& fld, int32_t size)
{
    fld.SetValue(QVariant(QString()));
    int32_t done = 0;
    while (done < size) {
        const int32_t piece = std::min(kLongChunk, size - done);
        const QByteArray bytes = readBytes(file, piece);
        if (bytes.isEmpty())
            break;
        // One byte per character: a piece never splits a character.
        fld.AppendChunk(QVariant(fromCodePage(bytes)));
        done += int32_t(bytes.size());
    }
}
