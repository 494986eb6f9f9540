// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file's text: the .reg format of the Windows registry editor.
#include "platform/RegText.h"

#include <QCoreApplication>
#include <QIODevice>

namespace RegText {

char16_t FoldAscii(char16_t c) {
  return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Names match as in the registry, without regard to case; only ASCII letters fold, so a match
// never depends on the locale or the Unicode version.
bool SameName(QStringView a, QStringView b) {
  if (a.size() != b.size())
    return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i].unicode()) != FoldAscii(b[i].unicode()))
      return false;
  }
  return true;
}

// The file's lines end at CR and LF and a quoted name has no escape for them; NUL is no text.
bool Holdable(QStringView name) {
  for (const QChar c : name) {
    if (c == u'\r' || c == u'\n' || c == u'\0')
      return false;
  }
  return true;
}

// A string as the registry keeps it: UTF-16LE with a terminating NUL.
QByteArray StringData(const QString& text) {
  QByteArray data((text.size() + 1) * 2, '\0');
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    data[2 * i] = char(c & 0xff);
    data[2 * i + 1] = char(c >> 8);
  }
  return data;
}

// The text of string data without its terminating NUL; NULs inside stay.
QString StringOf(const QByteArray& data) {
  QString text(data.size() / 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i)
    text[i] = QChar(char16_t(uchar(data[2 * i]) | uchar(data[2 * i + 1]) << 8));
  if (text.endsWith(QChar(u'\0')))
    text.chop(1);
  return text;
}

QByteArray DwordData(uint32_t value) {
  QByteArray data(4, '\0');
  for (int i = 0; i < 4; ++i)
    data[i] = char(value >> (8 * i));
  return data;
}

uint32_t DwordOf(const QByteArray& data) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= uint32_t(uchar(data[i])) << (8 * i);
  return value;
}

namespace {

// The quoted form, when it gives back exactly these bytes: a terminated string without line
// breaks or NUL in it and with no broken surrogate pair (UTF-8 could not carry one).
bool QuotableString(const QByteArray& data, QString* text) {
  const qsizetype n = data.size();
  if (n < 2 || n % 2 != 0 || data[n - 1] != '\0' || data[n - 2] != '\0')
    return false;
  *text = StringOf(data);
  return Holdable(*text) && text->isValidUtf16();
}

void AppendQuoted(const QString& text, QByteArray* out) {
  QString escaped = text;
  escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
  out->append('"').append(escaped.toUtf8()).append('"');
}

// Bytes as regedit lists them: two lowercase digits each, lines continued after a backslash
// once they reach regedit's width. column: where the list starts on its line.
void AppendHexList(const QByteArray& data, qsizetype column, QByteArray* out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (qsizetype i = 0; i < data.size(); ++i) {
    const uchar b = uchar(data[i]);
    out->append(kDigits[b >> 4]).append(kDigits[b & 15]);
    column += 2;
    if (i + 1 < data.size()) {
      out->append(',');
      if (++column > 75) {
        out->append("\\\n  ");
        column = 2;
      }
    }
  }
}

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9')
    return u - u'0';
  if (u >= u'a' && u <= u'f')
    return u - u'a' + 10;
  if (u >= u'A' && u <= u'F')
    return u - u'A' + 10;
  return -1;
}

// 1 to 8 hex digits, as a dword and a kind number are written.
bool ParseHex32(QStringView digits, uint32_t* value) {
  if (digits.isEmpty() || digits.size() > 8)
    return false;
  *value = 0;
  for (const QChar c : digits) {
    const int d = HexDigit(c);
    if (d < 0)
      return false;
    *value = *value << 4 | uint32_t(d);
  }
  return true;
}

bool ParseHexList(QStringView list, QByteArray* data) {
  data->clear();
  if (list.trimmed().isEmpty())
    return true;
  for (const QStringView item : list.split(u',')) {
    const QStringView b = item.trimmed();
    if (b.size() != 2 || HexDigit(b[0]) < 0 || HexDigit(b[1]) < 0)
      return false;
    data->append(char(HexDigit(b[0]) << 4 | HexDigit(b[1])));
  }
  return true;
}

// Offset of the first byte that is not UTF-8 text (a broken sequence or NUL), -1 for none.
qsizetype FirstNonUtf8(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
  const qsizetype n = bytes.size();
  for (qsizetype i = 0; i < n;) {
    const uchar c = p[i];
    if (c >= 0x01 && c <= 0x7f) {
      ++i;
      continue;
    }
    // Lead bytes with the range of their first continuation byte: no overlong forms, no
    // surrogates, nothing beyond U+10FFFF.
    int more = 0;
    uchar low = 0x80, high = 0xbf;
    if (c >= 0xc2 && c <= 0xdf) {
      more = 1;
    } else if (c >= 0xe0 && c <= 0xef) {
      more = 2;
      low = c == 0xe0 ? 0xa0 : 0x80;
      high = c == 0xed ? 0x9f : 0xbf;
    } else if (c >= 0xf0 && c <= 0xf4) {
      more = 3;
      low = c == 0xf0 ? 0x90 : 0x80;
      high = c == 0xf4 ? 0x8f : 0xbf;
    } else {
      return i;
    }
    if (i + more >= n || p[i + 1] < low || p[i + 1] > high)
      return i;
    for (int k = 2; k <= more; ++k) {
      if ((p[i + k] & 0xc0) != 0x80)
        return i;
    }
    i += more + 1;
  }
  return -1;
}

// UTF-16LE units from bytes, two per unit; an odd byte at the end is left out.
QString FromUtf16Le(const char* bytes, qsizetype size) {
  QString text(size / 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i)
    text[i] = QChar(char16_t(uchar(bytes[2 * i]) | uchar(bytes[2 * i + 1]) << 8));
  return text;
}

// Position of the first unit that is not text (NUL or a broken surrogate pair), -1 for none.
qsizetype FirstNonUtf16(QStringView text) {
  const qsizetype units = text.size();
  for (qsizetype i = 0; i < units; ++i) {
    const QChar c = text[i];
    if (c.isNull() || c.isLowSurrogate())
      return i;
    if (c.isHighSurrogate() && (i + 1 == units || !text[i + 1].isLowSurrogate()))
      return i;
    if (c.isHighSurrogate())
      ++i;
  }
  return -1;
}

}  // namespace

// The file's text: UTF-8 with or without a byte order mark, or UTF-16LE with one as regedit
// writes it. False with the line of the first thing that is not text.
bool DecodeFile(const QByteArray& bytes, QString* text, qsizetype* badLine) {
  if (bytes.startsWith("\xff\xfe")) {
    *text = FromUtf16Le(bytes.constData() + 2, bytes.size() - 2);
    // A byte left over: cut off.
    const qsizetype bad = bytes.size() % 2 != 0 ? text->size() : FirstNonUtf16(*text);
    if (bad < 0)
      return true;
    *badLine = 1 + QStringView(*text).left(bad).count(u'\n');
    return false;
  }
  const qsizetype skip = bytes.startsWith("\xef\xbb\xbf") ? 3 : 0;
  const QByteArray body = bytes.mid(skip);
  const qsizetype bad = FirstNonUtf8(body);
  if (bad >= 0) {
    *badLine = 1 + body.left(bad).count('\n');
    return false;
  }
  *text = QString::fromUtf8(body);
  return true;
}

LineReader::LineReader(QIODevice& in) : in_(in) {
  const QByteArray head = in.peek(3);
  if (head.startsWith("\xff\xfe")) {
    wide_ = true;
    in.skip(2);
  } else if (head.startsWith("\xef\xbb\xbf")) {
    in.skip(3);
  }
}

bool LineReader::Next(QString* line) {
  const qsizetype unit = wide_ ? 2 : 1;
  QByteArray bytes;
  bool tooLong = false;
  for (;;) {
    if (buffer_.size() - pos_ < unit) {
      const QByteArray more = in_.read(qint64(1) << 20);
      if (more.isEmpty()) {
        const bool cut = !bytes.isEmpty() || tooLong || pos_ < buffer_.size();
        buffer_.clear();
        pos_ = 0;
        line->clear();
        return cut;
      }
      buffer_ = buffer_.mid(pos_) + more;
      pos_ = 0;
      continue;
    }
    qsizetype end = -1;
    if (!wide_) {
      end = buffer_.indexOf('\n', pos_);
    } else {
      for (qsizetype p = pos_; p + 1 < buffer_.size() && end < 0; p += 2) {
        if (buffer_[p] == '\n' && buffer_[p + 1] == '\0')
          end = p;
      }
    }
    const qsizetype stop = end >= 0 ? end : buffer_.size() - (buffer_.size() - pos_) % unit;
    if (!tooLong) {
      bytes.append(buffer_.constData() + pos_, stop - pos_);
      if (bytes.size() > RegistryStore::MaxFileSize) {
        tooLong = true;
        bytes = QByteArray();
      }
    }
    pos_ = end >= 0 ? end + unit : stop;
    if (end >= 0) {
      *line = tooLong ? QString() : Decoded(bytes);
      return true;
    }
  }
}

QString LineReader::Decoded(const QByteArray& bytes) const {
  QString text;
  if (wide_) {
    text = FromUtf16Le(bytes.constData(), bytes.size());
    if (FirstNonUtf16(text) >= 0)
      return QString();
  } else {
    if (FirstNonUtf8(bytes) >= 0)
      return QString();
    text = QString::fromUtf8(bytes);
  }
  if (text.endsWith(u'\r'))
    text.chop(1);
  return text;
}

QString CutOffProblem() {
  return QCoreApplication::translate(
      "Registry", "Die Datei endet mitten in der Zeile; sie ist wohl abgeschnitten.");
}

namespace {

// Reads the quoted string that starts at line[*pos]; *pos ends after its closing quote.
bool ReadQuoted(QStringView line, qsizetype* pos, QString* text, QString* error) {
  text->clear();
  for (qsizetype p = *pos + 1; p < line.size(); ++p) {
    const QChar c = line[p];
    if (c == u'"') {
      *pos = p + 1;
      return true;
    }
    if (c == u'\\' && p + 1 < line.size()) {
      const QChar next = line[++p];
      if (next != u'\\' && next != u'"') {
        *error = QCoreApplication::translate("Registry",
                                             "Unbekanntes Zeichen nach \\ in der Zeichenkette.");
        return false;
      }
      text->append(next);
      continue;
    }
    text->append(c);
  }
  *error = QCoreApplication::translate("Registry", "Die Zeichenkette ist nicht abgeschlossen.");
  return false;
}

// A line that can carry on a hex list: not blank and no section, value or comment of its own,
// so that a list cut short never swallows the next key.
bool Continues(QStringView line) {
  line = line.trimmed();
  return !line.isEmpty() && line[0] != u'[' && line[0] != u'"' && line[0] != u'@' &&
         line[0] != u';';
}

}  // namespace

// Reads the value on lines[*at] and the lines its hex list continues on; *at ends on the
// value's last line, also when it cannot be read. end: the number of lines.
bool ParseValue(const QStringList& lines, qsizetype end, qsizetype* at, Value* value,
                QString* error) {
  const QStringView line = QStringView(lines[*at]).trimmed();
  qsizetype pos = 1;
  value->Name.clear();
  if (line[0] == u'"') {
    pos = 0;
    if (!ReadQuoted(line, &pos, &value->Name, error))
      return false;
  }
  while (pos < line.size() && line[pos].isSpace())
    ++pos;
  if (pos == line.size() || line[pos] != u'=') {
    *error = QCoreApplication::translate("Registry", "Nach dem Namen fehlt \"=\".");
    return false;
  }
  const QStringView data = line.mid(pos + 1).trimmed();

  if (data.startsWith(u'"')) {
    QString text;
    qsizetype close = 0;
    if (!ReadQuoted(data, &close, &text, error))
      return false;
    if (close != data.size()) {
      *error = QCoreApplication::translate("Registry", "Nach der Zeichenkette steht noch etwas.");
      return false;
    }
    value->Kind = REG_SZ;
    value->Data = StringData(text);
    return true;
  }

  if (data.startsWith(u"dword:", Qt::CaseInsensitive)) {
    uint32_t number = 0;
    if (!ParseHex32(data.mid(6).trimmed(), &number)) {
      *error = QCoreApplication::translate(
          "Registry", "Ungültiger DWORD-Wert (erwartet: 1 bis 8 Hex-Ziffern).");
      return false;
    }
    value->Kind = REG_DWORD;
    value->Data = DwordData(number);
    return true;
  }

  if (!data.startsWith(u"hex", Qt::CaseInsensitive)) {
    *error = QCoreApplication::translate("Registry", "Unbekannte Art von Wert.");
    return false;
  }
  // The whole list is taken before anything in it is judged, so that a value that cannot
  // be read ends where it ends and its continuation lines are not read as lines of their own.
  QString list = data.mid(3).toString();
  while (list.trimmed().endsWith(u'\\')) {
    list = list.trimmed();
    list.chop(1);
    if (*at + 1 >= end) {
      *error = QCoreApplication::translate(
          "Registry", "Die Hex-Liste wird nach dem Ende der Datei fortgesetzt.");
      return false;
    }
    if (!Continues(lines[*at + 1])) {
      *error = QCoreApplication::translate(
          "Registry", "Die Hex-Liste wird in der nächsten Zeile nicht fortgesetzt.");
      return false;
    }
    list += lines[++*at];
  }
  QStringView rest = list;
  value->Kind = REG_BINARY;
  if (rest.startsWith(u'(')) {
    const qsizetype close = rest.indexOf(u')');
    if (close < 0 || !ParseHex32(rest.mid(1, close - 1), &value->Kind)) {
      *error = QCoreApplication::translate("Registry", "Ungültige Art in hex(...).");
      return false;
    }
    rest = rest.mid(close + 1);
  }
  if (!rest.startsWith(u':')) {
    *error = QCoreApplication::translate("Registry", "Nach \"hex\" fehlt \":\".");
    return false;
  }
  if (!ParseHexList(rest.mid(1), &value->Data)) {
    *error = QCoreApplication::translate(
        "Registry", "Ungültige Hex-Bytes (je Byte zwei Hex-Ziffern, durch Kommas getrennt).");
    return false;
  }
  return true;
}

// The names of the key a section line opens, below HKEY_CURRENT_USER (none for that key
// itself); false, with the reason, for a line that opens no key there.
bool ParseSection(QStringView line, QList<QStringView>* names, QString* error) {
  const QStringView root(Root);
  names->clear();
  if (line.startsWith(u"[-")) {
    *error = QCoreApplication::translate(
        "Registry", "Das Löschen von Schlüsseln ([-...]) wird hier nicht unterstützt.");
    return false;
  }
  if (!line.endsWith(u']')) {
    *error = QCoreApplication::translate("Registry", "Die schließende Klammer \"]\" fehlt.");
    return false;
  }
  const QStringView path = line.mid(1, line.size() - 2);
  if (!SameName(path.left(root.size()), root) ||
      (path.size() > root.size() && path[root.size()] != u'\\')) {
    *error =
        QCoreApplication::translate("Registry", "Der Schlüssel liegt nicht unter %1.").arg(root);
    return false;
  }
  if (path.size() == root.size())
    return true;
  *names = path.mid(root.size() + 1).split(u'\\');
  if (std::any_of(names->begin(), names->end(), [](QStringView n) { return n.isEmpty(); })) {
    *error =
        QCoreApplication::translate("Registry", "Der Pfad enthält einen leeren Schlüsselnamen.");
    return false;
  }
  return true;
}

void AppendValue(const QString& name, uint32_t kind, const QByteArray& data, QByteArray* out) {
  const qsizetype lineStart = out->size();
  if (name.isEmpty())
    out->append('@');
  else
    AppendQuoted(name, out);
  out->append('=');
  QString text;
  if (kind == REG_SZ && QuotableString(data, &text)) {
    AppendQuoted(text, out);
  } else if (kind == REG_DWORD && data.size() == 4) {
    out->append("dword:").append(QByteArray::number(DwordOf(data), 16).rightJustified(8, '0'));
  } else {
    out->append(kind == REG_BINARY ? QByteArray("hex:")
                                   : "hex(" + QByteArray::number(kind, 16) + "):");
    AppendHexList(data, out->size() - lineStart, out);
  }
  out->append('\n');
}

}  // namespace RegText
