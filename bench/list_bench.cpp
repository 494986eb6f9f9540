// SPDX-License-Identifier: GPL-3.0-or-later
// Fills the main window's result list with many duplicate groups and times what a user
// waits for: the list shown after a search (all groups expanded), a sort by name from a
// header click, and painting the visible rows. Runs on the offscreen platform.
#include "engine/NodeCompare.h"
#include "platform/TreeList.h"
#include "windows/f_Main.h"

#include <QApplication>
#include <QScrollBar>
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
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long rows = argc > 1 ? std::atol(argv[1]) : 500000;
  TForms forms;
  TMainForm main(forms);
  forms.MainForm = &main;
  main.show();
  ResultTree& tree = main.Tree();

  auto t = std::chrono::steady_clock::now();
  tree.BeginUpdate();
  SharedFolder dir("/home/user/Bilder/2024/");
  uint64_t seed = 7;
  for (long i = 0; i < rows / 2; ++i) {
    const PNode group = tree.AppendChild();
    tree.SetNodeKind(group, nkGroup);
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    for (int k = 0; k < 2; ++k) {
      const PNode m = tree.AppendChild(group);
      tree.SetNodeKind(m, nkDuplicate);
      tree.SetCheckType(m, ctCheckBox);
      Fi* fi = tree.NodeData(m);
      fi->Name = SharedBytes("IMG_" + std::to_string(seed >> 44) + (k ? " (Kopie).jpg" : ".jpg"));
      fi->Dir = dir;
      fi->Size = int64_t(seed >> 40);
    }
  }
  tree.ExpandAll();
  tree.EndUpdate();
  QApplication::processEvents();
  const double shown = since(t);

  t = std::chrono::steady_clock::now();
  emit main.ListView->HeaderClicked(colName);
  QApplication::processEvents();
  const double sorted = since(t);

  t = std::chrono::steady_clock::now();
  for (int i = 0; i < 50; ++i) {
    main.ListView->verticalScrollBar()->setValue(i * 20000 % (rows + rows / 2));
    main.ListView->viewport()->repaint();
  }
  const double paint = since(t) / 50;
  std::printf(
      "rows %ld\nshow_after_search_seconds %.3f\nsort_by_name_seconds %.3f\n"
      "paint_page_ms %.2f\n",
      rows + rows / 2, shown, sorted, paint * 1000);
  return 0;
}
