#pragma once
// Long values (a dish's recipe, a label picture, a rack layout) travel between
// a field of the current row and a work file that the windows load and save.
// Long text goes to the file in the Windows-1252 code page, one byte per
// character; long binary as its bytes. Values above the threshold move in
// chunks of kLongChunk characters or bytes.
#include <QtCore/QString>
#include <cstdint>

class QFile;
class QIODevice;

namespace adodb {
class Field;
}

inline constexpr int32_t kLongChunk = 16384;

// Writes the field's value into the file, which then holds exactly that value,
// or leaves it as it was when the value cannot be written whole (a full disk:
// error 61 naming the file). size: the value's size in the field's unit, -1
// when unknown. A field that is neither long text nor long binary leaves the
// file empty.
void Field_SaveToFile(adodb::Field& fld, const QString& path, int32_t size, int32_t limit);
// Puts the whole file into the field (the row is written by the caller's
// Update). A missing file is an error (ErrFileNotFound), the field keeps its value.
void Field_LoadFromFile(const QString& path, adodb::Field& fld, int32_t limit);

// Chunk loops of the two routines above, on an open file or buffer.
void Field_PutFileBin(QIODevice& file, adodb::Field& fld, int32_t size);
void Field_PutFileText(QIODevice& file, adodb::Field& fld, int32_t size);
void Field_PutFileBinAll(QIODevice& file, adodb::Field& fld);
void Field_PutFileTextAll(QIODevice& file, adodb::Field& fld);
void Field_AppendFileBin(QFile& file, adodb::Field& fld, int32_t size);
void Field_AppendFileText(QFile& file, adodb::Field& fld, int32_t size);
