// SPDX-License-Identifier: GPL-3.0-or-later
// The order of two result rows by a column, shared by the list, the engine's sort by
// size and the report.
#pragma once

#include "engine/MyStructs.h"

#include <string_view>

// Columns of the result list, by index (their identity whatever their place on screen).
enum ResultColumn {
  colName = 0,
  colSize = 1,
  colType = 2,
  colCreated = 3,
  colModified = 4,
  colDir = 5
};
constexpr int ResultColumnCount = 6;

// Byte by byte on the file system's own bytes with the ASCII letters folded; a text
// sorts after each proper prefix of it. Negative, zero or positive.
int CompareText(std::string_view a, std::string_view b);
// Equal when less than a millisecond apart, else -1 or 1.
int CompareTimes(TDateTime a, TDateTime b);
int CompareColumns(const Fi& a, const Fi& b, int column);
// The type column's text of a row: a file's extension; headers and folders have none,
// whatever their names hold.
std::string_view TypeText(const Fi& record, NodeKind kind);
