// Small helpers of the node record.
#include "engine/MyStructs.h"

#include <QStringList>

std::string Fi::Path() const {
  std::string path;
  path.reserve(Dir.size() + Name.size());
  path.append(Dir.view());
  path.append(Name.view());
  return path;
}

std::string_view ExtensionOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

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

// Characters that would hide or reorder what a name is: controls, and the marks that
// change the direction of text or break lines.
bool unprintable(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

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
  for (const char b : bytes)
    hex << QString::number(static_cast<unsigned char>(b), 16).toUpper().rightJustified(2, u'0');
  return hex.join(u' ');
}
