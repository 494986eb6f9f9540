// SPDX-License-Identifier: GPL-3.0-or-later
// Readable test output for Qt's strings: a failed comparison shows the text, not bytes.
#pragma once

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
