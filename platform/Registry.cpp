// Registry store: keys in memory, their .reg text form and the file they live in.
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringView>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

constexpr char kHeader[] = "Windows Registry Editor Version 5.00";
constexpr char kOldHeader[] = "REGEDIT4";
constexpr char16_t kRoot[] = u"HKEY_CURRENT_USER";

QString& ChosenUserFile() {
  static QString file;
  return file;
}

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

// The system's reason for a failed call, in German and without a final full stop.
QString SystemReason(int error) {
  switch (error) {
  case EACCES:
  case EPERM:
    return QCoreApplication::translate("Registry", "Zugriff verweigert");
  case ENOSPC:
    return QCoreApplication::translate("Registry", "Auf dem Datenträger ist kein Platz mehr frei");
  case EDQUOT:
    return QCoreApplication::translate("Registry", "Der Speicherplatz des Benutzers ist erschöpft");
  case EROFS:
    return QCoreApplication::translate("Registry", "Das Dateisystem ist schreibgeschützt");
  case ENOTDIR:
    return QCoreApplication::translate("Registry", "Ein Teil des Pfades ist kein Ordner");
  case ENOENT:
    return QCoreApplication::translate("Registry", "Ein Ordner auf dem Pfad fehlt");
  case EISDIR:
    return QCoreApplication::translate("Registry", "An der Stelle der Datei steht ein Ordner");
  case EEXIST:
    return QCoreApplication::translate("Registry", "An der Stelle des Ordners steht eine Datei");
  case ENAMETOOLONG:
    return QCoreApplication::translate("Registry", "Der Pfad ist zu lang");
  case EFBIG:
    return QCoreApplication::translate("Registry", "Die Datei wäre zu groß");
  case EIO:
    return QCoreApplication::translate("Registry", "Ein Ein-/Ausgabefehler ist aufgetreten");
  case 0:
    return QCoreApplication::translate("Registry", "Unbekannter Fehler");
  default:
    return QCoreApplication::translate("Registry", "Systemfehler %1").arg(error);
  }
}

// The key under which a name is indexed: its ASCII letters folded, as SameName compares.
QString Folded(QStringView name) {
  QString folded = name.toString();
  for (QChar& c : folded)
    c = QChar(FoldAscii(c.unicode()));
  return folded;
}

QStringList PathNames(const QString& path) {
  return path.split(u'\\', Qt::SkipEmptyParts);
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

// Reads a file a line at a time in the forms DecodeFile knows, holding one line at most.
class LineReader {
public:
  explicit LineReader(QIODevice& in) : in_(in) {
    const QByteArray head = in.peek(3);
    if (head.startsWith("\xff\xfe")) {
      wide_ = true;
      in.skip(2);
    } else if (head.startsWith("\xef\xbb\xbf")) {
      in.skip(3);
    }
  }

  // The next line without its line end; false at the end of the file. A line that is not
  // text, one longer than the largest settings file and a last line cut off come back
  // empty, as a blank line, which joins no value to the lines around it.
  bool Next(QString* line) {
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

private:
  QString Decoded(const QByteArray& bytes) const {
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

  QIODevice& in_;
  bool wide_ = false;
  QByteArray buffer_;
  qsizetype pos_ = 0;
};

QString CutOffProblem() {
  return QCoreApplication::translate(
      "Registry", "Die Datei endet mitten in der Zeile; sie ist wohl abgeschnitten.");
}

struct ParsedValue {
  QString Name;
  uint32_t Kind = REG_NONE;
  QByteArray Data;
};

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

// Reads the value on lines[*at] and the lines its hex list continues on; *at ends on the
// value's last line, also when it cannot be read. end: the number of lines.
bool ParseValue(const QStringList& lines, qsizetype end, qsizetype* at, ParsedValue* value,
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
  const QStringView root(kRoot);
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

}  // namespace

RegistryError::RegistryError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

// --- RegistryKey ----------------------------------------------------------------------------

RegistryKey::~RegistryKey() {
  std::vector<std::unique_ptr<RegistryKey>> doomed = std::move(subkeys_);
  while (!doomed.empty()) {
    std::unique_ptr<RegistryKey> key = std::move(doomed.back());
    doomed.pop_back();
    for (auto& sub : key->subkeys_)
      doomed.push_back(std::move(sub));
    key->subkeys_.clear();
  }
}

const RegistryKey::Value* RegistryKey::Find(const QString& name) const {
  const auto it = valueIndex_.find(Folded(name));
  return it == valueIndex_.end() ? nullptr : &values_[it->second];
}

void RegistryKey::Put(const QString& name, uint32_t kind, QByteArray data) {
  if (!Holdable(name))
    throw RegistryError(
        QCoreApplication::translate("Registry", "Ungültiger Name für einen Wert: '%1'.").arg(name));
  const auto [it, added] = valueIndex_.try_emplace(Folded(name), values_.size());
  if (!added) {
    values_[it->second].Kind = kind;
    values_[it->second].Data = std::move(data);
    return;
  }
  values_.push_back({name, kind, std::move(data)});
}

RegistryKey* RegistryKey::Subkey(QStringView name) const {
  const auto it = subkeyIndex_.find(Folded(name));
  return it == subkeyIndex_.end() ? nullptr : subkeys_[it->second].get();
}

RegistryKey* RegistryKey::Child(const QString& name, bool create) {
  if (RegistryKey* key = Subkey(name))
    return key;
  if (!create || !Holdable(name))
    return nullptr;
  subkeyIndex_.emplace(Folded(name), subkeys_.size());
  subkeys_.push_back(std::unique_ptr<RegistryKey>(new RegistryKey(name)));
  return subkeys_.back().get();
}

void RegistryKey::reindexSubkeys() {
  subkeyIndex_.clear();
  for (size_t i = 0; i < subkeys_.size(); ++i)
    subkeyIndex_.emplace(Folded(subkeys_[i]->name_), i);
}

bool RegistryKey::ValueExists(const QString& name) const {
  return Find(name) != nullptr;
}

uint32_t RegistryKey::KindOf(const QString& name) const {
  const Value* v = Find(name);
  return v ? v->Kind : REG_NONE;
}

int32_t RegistryKey::ReadInteger(const QString& name) const {
  const Value* v = Find(name);
  if (!v || v->Kind != REG_DWORD || v->Data.size() != 4)
    throw RegistryError(
        QCoreApplication::translate("Registry", "Ungültiger Datentyp für '%1'.").arg(name));
  return int32_t(DwordOf(v->Data));
}

bool RegistryKey::ReadBool(const QString& name) const {
  return ReadInteger(name) != 0;
}

QString RegistryKey::ReadString(const QString& name) const {
  const Value* v = Find(name);
  if (!v || (v->Kind != REG_SZ && v->Kind != REG_EXPAND_SZ))
    throw RegistryError(
        QCoreApplication::translate("Registry", "Ungültiger Datentyp für '%1'.").arg(name));
  return StringOf(v->Data);
}

QByteArray RegistryKey::ReadBinary(const QString& name) const {
  const Value* v = Find(name);
  if (!v || v->Kind != REG_BINARY)
    throw RegistryError(
        QCoreApplication::translate("Registry", "Ungültiger Datentyp für '%1'.").arg(name));
  return v->Data;
}

void RegistryKey::WriteBinary(const QString& name, const QByteArray& value) {
  Put(name, REG_BINARY, value);
}

void RegistryKey::WriteInteger(const QString& name, int32_t value) {
  Put(name, REG_DWORD, DwordData(uint32_t(value)));
}

void RegistryKey::WriteBool(const QString& name, bool value) {
  WriteInteger(name, value ? 1 : 0);
}

void RegistryKey::WriteString(const QString& name, const QString& value) {
  Put(name, REG_SZ, StringData(value));
}

void RegistryKey::DeleteValue(const QString& name) {
  if (std::erase_if(values_, [&](const Value& v) { return SameName(v.Name, name); }) == 0)
    return;
  valueIndex_.clear();
  for (size_t i = 0; i < values_.size(); ++i)
    valueIndex_.emplace(Folded(values_[i].Name), i);
}

QStringList RegistryKey::ValueNames() const {
  QStringList names;
  for (const Value& v : values_)
    names << v.Name;
  return names;
}

QStringList RegistryKey::SubkeyNames() const {
  QStringList names;
  for (const auto& key : subkeys_)
    names << key->name_;
  return names;
}

void RegistryKey::AppendSection(const QByteArray& path, bool isRoot, QByteArray* out) const {
  // A key with subkeys but no values needs no section: reading its subkeys' sections makes
  // it. An empty key needs one, or it would be lost.
  if (values_.empty() && (!subkeys_.empty() || isRoot))
    return;
  out->append('[').append(path).append("]\n");
  for (const Value& v : values_) {
    const qsizetype lineStart = out->size();
    if (v.Name.isEmpty())
      out->append('@');
    else
      AppendQuoted(v.Name, out);
    out->append('=');
    QString text;
    if (v.Kind == REG_SZ && QuotableString(v.Data, &text)) {
      AppendQuoted(text, out);
    } else if (v.Kind == REG_DWORD && v.Data.size() == 4) {
      out->append("dword:").append(QByteArray::number(DwordOf(v.Data), 16).rightJustified(8, '0'));
    } else {
      out->append(v.Kind == REG_BINARY ? QByteArray("hex:")
                                       : "hex(" + QByteArray::number(v.Kind, 16) + "):");
      AppendHexList(v.Data, out->size() - lineStart, out);
    }
    out->append('\n');
  }
  out->append('\n');
}

// --- RegistryStore --------------------------------------------------------------------------

RegistryStore::RegistryStore(QString file)
    : file_(std::move(file)), root_(new RegistryKey(QString())) {}

QString RegistryStore::UserFile() {
  if (!ChosenUserFile().isEmpty())
    return ChosenUserFile();
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Orv/Tavinor.reg");
}

void RegistryStore::SetUserFile(const QString& file) {
  ChosenUserFile() = file;
}

RegistryStore::LoadResult RegistryStore::Load() {
  problem_.clear();
  root_.reset(new RegistryKey(QString()));
  skipped_.clear();
  skippedCount_ = 0;
  QFile in(file_);
  if (!in.exists())
    return LoadResult::NoFile;
  if (in.size() > MaxFileSize) {
    problem_ = QCoreApplication::translate("Registry",
                                           "Die Datei ist größer als 16 MB und kann damit keine "
                                           "Einstellungen von Tavinor enthalten.");
    return LoadResult::Damaged;
  }
  errno = 0;
  const bool opened = in.open(QIODevice::ReadOnly);
  const QByteArray bytes = opened ? in.readAll() : QByteArray();
  if (!opened || in.error() != QFileDevice::NoError) {
    const int reason = errno;
    problem_ = QCoreApplication::translate("Registry", "Die Datei kann nicht gelesen werden: %1.")
                   .arg(SystemReason(reason));
    return LoadResult::Damaged;
  }
  return FromText(bytes, &problem_) ? LoadResult::Loaded : LoadResult::Damaged;
}

QString RegistryStore::SetAside() {
  // QFile::rename never replaces an existing file, so a name taken meanwhile is safe too.
  for (int n = 1; n <= 1000; ++n) {
    const QString aside = n == 1 ? file_ + QStringLiteral(".damaged")
                                 : QStringLiteral("%1.damaged-%2").arg(file_).arg(n);
    const QFileInfo info(aside);
    if (info.exists() || info.isSymLink())
      continue;
    return QFile::rename(file_, aside) ? aside : QString();
  }
  return QString();
}

bool RegistryStore::PutBack(const QString& aside) {
  // QFile::rename never replaces an existing file.
  return QFile::rename(aside, file_);
}

bool RegistryStore::Save(QString* error) const {
  const auto fail = [error](const QString& why) {
    if (error)
      *error = why;
    return false;
  };
  const QString folder = QFileInfo(file_).absolutePath();
  std::error_code ec;
  std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), ec);
  if (ec) {
    return fail(
        QCoreApplication::translate("Registry", "Der Ordner \"%1\" kann nicht angelegt werden: %2.")
            .arg(folder, SystemReason(ec.value())));
  }
  const QByteArray text = ToText();
  if (text.size() > MaxFileSize)
    return fail(
        QCoreApplication::translate("Registry",
                                    "Die Einstellungen wären größer als 16 MB und werden nicht "
                                    "gespeichert, weil Tavinor eine so große Datei nicht wieder "
                                    "lesen würde."));
  QSaveFile out(file_);
  errno = 0;
  // The system's reason, taken at once: Qt's own text for it is English.
  const auto failed = [&] {
    const int reason = errno;
    return fail(QCoreApplication::translate(
                    "Registry", "Die Einstellungen können nicht in \"%1\" gespeichert werden: %2.")
                    .arg(file_, SystemReason(reason)));
  };
  if (!out.open(QIODevice::WriteOnly))
    return failed();
  // A write can take fewer bytes without an error (a full disk, a size limit), and
  // QSaveFile would commit the short file; the next write gives the reason. Leaving without
  // commit() drops the temporary file.
  for (qsizetype done = 0; done < text.size();) {
    const qint64 n = out.write(text.constData() + done, text.size() - done);
    if (n <= 0)
      return failed();
    done += n;
  }
  // commit() forgets the reason of a failed flush, so flush first.
  if (!out.flush() || !out.commit())
    return failed();
  return true;
}

bool RegistryStore::KeyExists(const QString& path) const {
  const RegistryKey* key = root_.get();
  for (const QString& name : PathNames(path)) {
    key = key->Subkey(name);
    if (!key)
      return false;
  }
  return true;
}

RegistryKey* RegistryStore::OpenKey(const QString& path, bool create) {
  const QStringList names = PathNames(path);
  // Refused before anything is made, so a bad name leaves no keys behind on the way to it.
  if (create && !std::all_of(names.begin(), names.end(), Holdable))
    return nullptr;
  RegistryKey* key = root_.get();
  for (const QString& name : names) {
    key = key->Child(name, create);
    if (!key)
      return nullptr;
  }
  return key;
}

bool RegistryStore::DeleteKey(const QString& path) {
  QStringList names = PathNames(path);
  if (names.isEmpty())
    return false;
  const QString last = names.takeLast();
  RegistryKey* parent = OpenKey(names.join(u'\\'), false);
  if (!parent || std::erase_if(parent->subkeys_,
                               [&](const auto& key) { return SameName(key->name_, last); }) == 0)
    return false;
  parent->reindexSubkeys();
  return true;
}

QByteArray RegistryStore::ToText() const {
  QByteArray out = QByteArray(kHeader) + "\n\n";
  // Keys in the order of a walk from the root, with one path that grows and shrinks: a
  // path made anew for every key would cost the square of the nesting.
  struct Step {
    const RegistryKey* key;
    qsizetype pathEnd;
    size_t next = 0;
  };
  QByteArray path = QString::fromUtf16(kRoot).toUtf8();
  std::vector<Step> steps{{root_.get(), path.size()}};
  root_->AppendSection(path, true, &out);
  while (!steps.empty()) {
    Step& step = steps.back();
    if (step.next == step.key->subkeys_.size()) {
      steps.pop_back();
      continue;
    }
    const RegistryKey* sub = step.key->subkeys_[step.next++].get();
    path.truncate(step.pathEnd);
    path.append('\\').append(sub->name_.toUtf8());
    sub->AppendSection(path, false, &out);
    steps.push_back({sub, path.size()});
  }
  return out;
}

bool RegistryStore::FromText(const QByteArray& bytes, QString* problem) {
  root_.reset(new RegistryKey(QString()));
  skipped_.clear();
  skippedCount_ = 0;
  const auto fail = [&](qsizetype line, const QString& what) {
    root_.reset(new RegistryKey(QString()));
    skipped_.clear();
    skippedCount_ = 0;
    if (problem)
      *problem = QCoreApplication::translate("Registry", "Zeile %1: %2").arg(line).arg(what);
    return false;
  };

  QString text;
  qsizetype badLine = 0;
  if (!DecodeFile(bytes, &text, &badLine)) {
    return fail(badLine,
                QCoreApplication::translate("Registry",
                                            "Die Datei ist keine Textdatei (ungültiges UTF-8, "
                                            "UTF-16 oder ein Nullzeichen)."));
  }
  // Every line the program writes ends with a line end; a last line without one is a file
  // that was cut off while it was written, and what followed the cut is gone.
  QStringList lines = text.split(u'\n');
  const qsizetype complete = lines.size() - 1;
  const bool cutOff = !lines.last().isEmpty();
  for (QString& line : lines) {
    if (line.endsWith(u'\r'))
      line.chop(1);
  }
  if (lines[0] != QLatin1String(kHeader) && lines[0] != QLatin1String(kOldHeader)) {
    return fail(1, QCoreApplication::translate("Registry", "Die Datei beginnt nicht mit \"%1\".")
                       .arg(QLatin1String(kHeader)));
  }
  if (cutOff)
    return fail(complete + 1, CutOffProblem());

  const auto skip = [&](qsizetype index, const QString& why) {
    if (skipped_.size() < MaxSkippedKept) {
      skipped_.push_back(
          {index + 1, QStringView(lines[index]).trimmed().left(MaxSkippedText).toString(), why});
    }
    ++skippedCount_;
  };
  RegistryKey* key = nullptr;
  qsizetype badSection = 0;  // the line of the section that could not be read, 0 for none
  for (qsizetype i = 1; i < complete; ++i) {
    if (lines[i].contains(u'\r')) {
      skip(i, QCoreApplication::translate("Registry",
                                          "Ein Wagenrücklauf (CR) steht mitten in der Zeile."));
      continue;
    }
    const QStringView line = QStringView(lines[i]).trimmed();
    if (line.isEmpty() || line.startsWith(u';'))
      continue;
    if (line.startsWith(u'[')) {
      QList<QStringView> names;
      QString why;
      if (!ParseSection(line, &names, &why)) {
        key = nullptr;
        badSection = i + 1;
        skip(i, why);
        continue;
      }
      key = root_.get();
      for (const QStringView name : names)
        key = key->Child(name.toString(), true);
      badSection = 0;
      continue;
    }
    if (line.startsWith(u'"') || line.startsWith(u'@')) {
      const qsizetype first = i;
      ParsedValue value;
      QString why;
      const bool parsed = ParseValue(lines, complete, &i, &value, &why);
      if (!key && badSection > 0) {
        skip(first, QCoreApplication::translate(
                        "Registry",
                        "Die Zeile %1 darüber, die den Schlüssel nennt, kann nicht "
                        "gelesen werden.")
                        .arg(badSection));
      } else if (!key) {
        skip(first, QCoreApplication::translate("Registry", "Wert vor dem ersten Schlüssel."));
      } else if (!parsed) {
        skip(first, why);
      } else {
        key->Put(value.Name, value.Kind, std::move(value.Data));
      }
      continue;
    }
    skip(i, QCoreApplication::translate("Registry",
                                        "Die Zeile ist weder Schlüssel, Wert noch Kommentar."));
  }
  return true;
}

int RegistryStore::Salvage(const QString& path) {
  root_.reset(new RegistryKey(QString()));
  skipped_.clear();
  skippedCount_ = 0;
  QFile in(file_);
  if (!in.open(QIODevice::ReadOnly))
    return 0;
  // The key's sections, with no line of another key, become a small file of their own that
  // FromText reads as it reads any file.
  const QStringList wanted = PathNames(path);
  QByteArray sections = QByteArray(kHeader) + "\n\n";
  bool inside = false;
  LineReader reader(in);
  QString line;
  while (reader.Next(&line) && sections.size() <= MaxFileSize) {
    const QStringView trimmed = QStringView(line).trimmed();
    if (trimmed.startsWith(u'[')) {
      QList<QStringView> names;
      QString why;
      inside = ParseSection(trimmed, &names, &why) && names.size() == wanted.size() &&
               std::equal(names.begin(), names.end(), wanted.begin(),
                          [](QStringView a, const QString& b) { return SameName(a, b); });
    }
    if (inside)
      sections.append(line.toUtf8()).append('\n');
  }
  FromText(sections, nullptr);
  skipped_.clear();
  skippedCount_ = 0;
  const RegistryKey* key = OpenKey(path, false);
  return key ? int(key->values_.size()) : 0;
}
