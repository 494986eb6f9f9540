// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a small report to FILE through the program's report file and exits 0 when it was
// written. The report test runs it as a user who may not write in the report's folder.
// Usage: report_writer FILE
#include "windows/MyExport.h"

int main(int argc, char** argv) {
  if (argc != 2)
    return 2;
  ReportFile report(QString::fromLocal8Bit(argv[1]));
  report << QStringLiteral("<html>") << QStringLiteral("neu");
  return report.Commit() ? 0 : 1;
}
