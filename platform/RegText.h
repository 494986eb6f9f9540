// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's text: the .reg format of the Windows registry editor (version 5, and
// version 4 when read), a section per key and a line per value, with the registry's own
// encoding of values and its rule for names. Text only: keeping keys and the file itself
// is the registry store's job.
#pragma once

#include "platform/Registry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>

class QIODevice;

namespace RegText {

constexpr char Header[] = "Windows Registry Editor Version 5.00";
constexpr char OldHeader[] = "REGEDIT4";
constexpr char16_t Root[] = u"HKEY_CURRENT_USER";

// Names and values as the registry keeps them.
char16_t FoldAscii(char16_t c);
// Names match without regard to case; only ASCII letters fold.
bool SameName(QStringView a, QStringView b);
// The name can stand in the file: no CR, LF or NUL.
bool Holdable(QStringView name);
// A string as UTF-16LE with a terminating NUL, and back (NULs inside stay).
QByteArray StringData(const QString& text);
QString StringOf(const QByteArray& data);
// A dword as four bytes, little-endian, and back.
QByteArray DwordData(uint32_t value);
uint32_t DwordOf(const QByteArray& data);

// Writing: one value's line, its line end included, in regedit's form: a quoted string
// where that gives back exactly its bytes, dword:, else a hex list continued over lines.
void AppendValue(const QString& name, uint32_t kind, const QByteArray& data, QByteArray* out);

// Reading. The file's text: UTF-8 with or without a byte order mark, or UTF-16LE with one;
// false with the line of the first thing that is not text.
bool DecodeFile(const QByteArray& bytes, QString* text, qsizetype* badLine);
// Why a file whose last line has no line end is not read.
QString CutOffProblem();
struct Value {
  QString Name;
  uint32_t Kind = REG_NONE;
  QByteArray Data;
};
// The value on lines[*at] and the lines its hex list continues on; *at ends on the value's
// last line, also when it cannot be read. end: the number of lines.
bool ParseValue(const QStringList& lines, qsizetype end, qsizetype* at, Value* value,
                QString* error);
// The names of the key a section line opens, below HKEY_CURRENT_USER (none for that key
// itself); false, with the reason, for a line that opens no key there.
bool ParseSection(QStringView line, QList<QStringView>* names, QString* error);

// Reads a file a line at a time in the forms DecodeFile knows, holding one line at most.
class LineReader {
public:
  explicit LineReader(QIODevice& in);
  // The next line without its line end; false at the end of the file. A line that is not
  // text, one longer than the largest settings file and a last line cut off come back
  // empty, as a blank line, which joins no value to the lines around it.
  bool Next(QString* line);

private:
  QString Decoded(const QByteArray& bytes) const;

  QIODevice& in_;
  bool wide_ = false;
  QByteArray buffer_;
  qsizetype pos_ = 0;
};

}  // namespace RegText
