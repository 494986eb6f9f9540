// SPDX-License-Identifier: GPL-3.0-or-later
// Exports a report of many duplicate groups: builds a tree of N groups of two files and
// writes the HTML report of it; prints the time and the peak memory. The tree's own
// memory is printed before the export, so the report's share can be told apart.
#include "PeakMemory.h"
#include "engine/MyScanObject.h"
#include "windows/HTMLHeader.h"
#include "windows/MyExport.h"

#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

int main(int argc, char** argv) {
  const long groups = argc > 1 ? std::atol(argv[1]) : 500000;
  const QString file =
      argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/tmp/report-bench.html");
  ResultTree tree;
  TScanObject scan;
  scan.SetTree(&tree);
  tree.BeginUpdate();
  for (long g = 0; g < groups; ++g) {
    const PNode group = tree.AppendChild();
    tree.SetNodeKind(group, nkGroup);
    const SharedFolder dir("/home/user/Pictures/2024/holiday-" + std::to_string(g / 50) + "/");
    for (int copy = 0; copy < 2; ++copy) {
      const PNode n = tree.AppendChild(group);
      tree.SetNodeKind(n, nkDuplicate);
      Fi* fi = tree.NodeData(n);
      fi->Name = SharedBytes("IMG_" + std::to_string(g) + (copy ? " (Kopie).jpg" : ".jpg"));
      fi->Dir = dir;
      fi->Size = 1000000 + g;
      fi->Created = fi->Modified = 45000.5;
    }
  }
  tree.EndUpdate();
  const long treeMb = peakMb();

  ReportOptions options;
  options.Head = DesignedHTMLHeader();
  options.Title = QStringLiteral("Tavinor: Suchergebnisse");
  for (const char* label : {"Belegter Speicherplatz", "Dauer", "Duplikate", "Durchsuchte Dateien",
                            "Erstellt am", "Gefundene Dateien", "Version"})
    options.Summary.emplace_back(QString::fromUtf8(label), true);
  options.ColumnTitles = {"Name", "Größe", "Typ", "Erstellt", "Geändert", "Verzeichnis"};
  const auto t0 = std::chrono::steady_clock::now();
  const bool written = WriteReport(file, tree, scan, options, QDateTime::currentDateTime());
  const double seconds = since(t0);
  std::printf("groups %ld files %ld written %d bytes %lld seconds %.2f tree_mb %ld peak_mb %ld\n",
              groups, groups * 2, written ? 1 : 0, static_cast<long long>(QFileInfo(file).size()),
              seconds, treeMb, peakMb());
  return written ? 0 : 1;
}
