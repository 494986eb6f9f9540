// SPDX-License-Identifier: GPL-3.0-or-later
// Comparison rules of the result list's columns.
#include "engine/NodeCompare.h"

#include <algorithm>

namespace {
// Only a to z are folded, to upper case; bytes from 128 up stay as they are, so letters beyond
// ASCII compare by their raw bytes.
inline unsigned char fold(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}
}  // namespace

// The first differing folded byte decides, so "abc" against "ABD" gives 'C' - 'D' = -1.
int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = fold(static_cast<unsigned char>(a[i]));
    const unsigned char y = fold(static_cast<unsigned char>(b[i]));
    if (x != y)
      return int(x) - int(y);
  }
  // Equal over the shorter length: the shorter sorts first, so "ab" comes before "abc".
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int CompareTimes(TDateTime a, TDateTime b) {
  // One millisecond as a fraction of a day, the unit the constant assumes.
  constexpr double OneMillisecond = 1.0 / 86400000.0;
  const double d = a - b;
  if (d > -OneMillisecond && d < OneMillisecond)
    return 0;
  return d < 0 ? -1 : 1;
}

std::string_view TypeText(const Fi& record, NodeKind kind) {
  switch (kind) {
  case nkGroup:
  case nkDeniedGroup:
  case nkFolderGroup:
  case nkFolderCopy:
    return {};
  default:
    return record.Ext();
  }
}

int CompareColumns(const Fi& a, const Fi& b, int column) {
  switch (column) {
  case colName:
    return CompareText(a.Name.view(), b.Name.view());
  case colSize:
    return a.Size < b.Size ? -1 : (a.Size > b.Size ? 1 : 0);
  case colType:
    return CompareText(a.Ext(), b.Ext());
  case colCreated:
    return CompareTimes(a.Created, b.Created);
  case colModified:
    return CompareTimes(a.Modified, b.Modified);
  case colDir:
    return CompareText(a.Dir.view(), b.Dir.view());
  // An unknown column orders nothing.
  default:
    return 0;
  }
}
