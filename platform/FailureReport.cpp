// SPDX-License-Identifier: GPL-3.0-or-later
// Failure lists as text.
#include "platform/FailureReport.h"

#include <QStringList>

namespace {

// One entry per report line: "path (reason)" where reasons are asked for and the line has one,
// otherwise the path alone.
QStringList Lines(const FailureReport& report, bool reasons) {
  QStringList lines;
  lines.reserve(qsizetype(report.lines.size()));
  for (const FailureReport::Line& line : report.lines)
    lines << (reasons && !line.reason.isEmpty() ? line.path + QStringLiteral(" (") + line.reason + u')'
                                                : line.path);
  return lines;
}

}  // namespace

QString FailureReport::ListText() const {
  // Uses CRLF line ends, with the head and the list split by a blank line.
  return head + QStringLiteral("     \r\n\r\n") + Lines(*this, reasonsInList).join(QStringLiteral("\r\n"));
}

QString FailureReport::PlainText() const {
  QString text;
  if (!outcome.isEmpty())
    text += outcome + QStringLiteral("\n\n");
  // Lists reasons whatever reasonsInList says, and ends with a newline after the last line.
  return text + head + QStringLiteral("\n\n") + Lines(*this, true).join(u'\n') + u'\n';
}
