// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers of the node record.
#include "engine/MyStructs.h"

#include <QStringList>

// Dir and Name are joined as they are; no separator is added between them.
std::string Fi::Path() const {
  std::string path;
  path.reserve(Dir.size() + Name.size());
  path.append(Dir.view());
  path.append(Name.view());
  return path;
}

// The extension runs from the last dot, dot included: "a.tar.gz" gives ".gz", ".bashrc" gives the
// whole name, and no dot gives empty.
std::string_view ExtensionOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

// i must be below s.size(). The result is length 0 and 0 for a stray continuation byte or a lead
// of 0xF8 or more. It is the same for a sequence cut short by the end, a bad continuation byte, an
// overlong form (C0 80 decodes to 0, below 0x80), a value above 0x10FFFF, or a surrogate. A real
// NUL byte returns 0 with length 1.
char32_t Utf8At(std::string_view s, size_t i, size_t& length) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  length = 0;
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  size_t n;
  char32_t c, least;
  if ((lead & 0xE0) == 0xC0) {
    n = 2, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size())
    return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80)
      return 0;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  length = n;
  return c;
}

namespace {

// A byte that is not valid UTF-8 becomes a lone low surrogate: 0xFF becomes U+DCFF. Utf8At rejects
// surrogates, so valid UTF-8 never yields one, and PathBytes can turn it back into the byte.
constexpr char16_t EscapedByte = 0xDC00;  // + the byte, 0x80-0xFF

// c must be at most 0x10FFFF, as Utf8At guarantees; larger values would lose their high bits.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// Characters that would hide or reorder what a name is: controls, and the marks that
// change the direction of text or break lines.
bool unprintable(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

// True for the first invalid byte or unprintable character; a valid, printable string is walked to
// its end.
bool NeedsEscapes(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    size_t length;
    const char32_t c = Utf8At(bytes, i, length);
    if (length == 0 || unprintable(c))
      return true;
    i += length;
  }
  return false;
}

QString DisplayText(std::string_view bytes) {
  if (!NeedsEscapes(bytes))
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  // The fast path above is taken for valid, printable text. Here backslash is doubled so that a
  // name really containing "\x41" cannot be mistaken for an escape.
  static const char hex[] = "0123456789ABCDEF";
  QString out;
  for (size_t i = 0; i < bytes.size();) {
    size_t length;
    const char32_t c = Utf8At(bytes, i, length);
    if (length == 0) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      out += QStringLiteral("\\x") + QChar(hex[b >> 4]) + QChar(hex[b & 15]);
      ++i;
      continue;
    }
    i += length;
    if (c == '\\')
      out += QStringLiteral("\\\\");
    else if (c == '\n')
      out += QStringLiteral("\\n");
    else if (c == '\r')
      out += QStringLiteral("\\r");
    else if (c == '\t')
      out += QStringLiteral("\\t");
    else if (c < 0x20 || c == 0x7F)
      out += QStringLiteral("\\x") + QChar(hex[c >> 4]) + QChar(hex[c & 15]);
    else if (unprintable(c))
      out += QStringLiteral("\\u") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
    else
      out += QString::fromUcs4(&c, 1);
  }
  return out;
}

QString ByteList(std::string_view bytes) {
  QStringList hex;
  // Bytes 0x41 and 0x42 give "41 42"; an empty view gives the empty text.
  for (const char b : bytes)
    hex << QString::number(static_cast<unsigned char>(b), 16).toUpper().rightJustified(2, u'0');
  return hex.join(u' ');
}

// Unlike DisplayText, nothing is shown escaped; invalid bytes become EscapedByte units, so
// PathBytes returns the exact bytes.
QString PathText(std::string_view path) {
  QString text;
  text.reserve(qsizetype(path.size()));
  for (size_t i = 0; i < path.size();) {
    size_t length;
    const char32_t c = Utf8At(path, i, length);
    if (length == 0) {
      text += QChar(char16_t(EscapedByte + static_cast<unsigned char>(path[i])));
      ++i;
    } else {
      text += QString::fromUcs4(&c, 1);
      i += length;
    }
  }
  return text;
}

std::string PathBytes(const QString& argument) {
  std::string bytes;
  bytes.reserve(size_t(argument.size()));
  for (qsizetype i = 0; i < argument.size(); ++i) {
    const char16_t unit = argument[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < argument.size() &&
        argument[i + 1].isLowSurrogate()) {
      AppendUtf8(bytes, QChar::surrogateToUcs4(unit, argument[i + 1].unicode()));
      ++i;
    } else if (unit >= EscapedByte + 0x80 && unit <= EscapedByte + 0xFF) {
      bytes += char(unit - EscapedByte);
    } else {
      AppendUtf8(bytes, QChar::isSurrogate(unit) ? char32_t(0xFFFD) : char32_t(unit));
    }
  }
  return bytes;
}
