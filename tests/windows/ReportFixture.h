// SPDX-License-Identifier: GPL-3.0-or-later
// The report tests' fixture: the main window with a result tree built by hand, so that
// groups of any kind, unreadable files included, can be laid out exactly.
#pragma once

#include "../support/AppFixture.h"
#include "windows/MyExport.h"
#include "windows/f_Options.h"

#include <QDateTime>
#include <QStringList>
#include <initializer_list>
#include <string_view>

class Report : public AppFixture {
protected:
  // A duplicate group of count files of size bytes under the given names.
  PNode Group(std::initializer_list<const char*> names, int64_t size) {
    ResultTree& t = main->Tree();
    const PNode group = t.AppendChild();
    t.SetNodeKind(group, nkGroup);
    t.NodeData(group)->Size = size;
    for (const char* name : names)
      File(group, name, "/daten/", size, nkDuplicate);
    return group;
  }
  PNode File(PNode parent, std::string_view name, std::string_view dir, int64_t size,
             NodeKind kind) {
    ResultTree& t = main->Tree();
    const PNode n = t.AppendChild(parent);
    t.SetNodeKind(n, kind);
    Fi* fi = t.NodeData(n);
    fi->Name = SharedBytes(name);
    fi->Dir = SharedFolder(dir);
    fi->Size = size;
    fi->Created = 43551.5;          // 27.03.2019, 12:00:00
    fi->Modified = 43551.0 + 0.75;  // 27.03.2019, 18:00:00
    return n;
  }
  void DeniedGroup(std::initializer_list<const char*> names) {
    ResultTree& t = main->Tree();
    const PNode header = t.AppendChild();
    t.SetNodeKind(header, nkDeniedGroup);
    t.NodeData(header)->Name = SharedBytes("Zugriff verweigert.");
    for (const char* name : names)
      File(header, name, "/geheim/", -1, nkDenied);
  }
  QStringList Build() {
    ReportLineList lines;
    BuildReport(lines, main->Tree(), *scan, ReportOptionsOf(app.Forms()), now);
    return lines.Lines;
  }
  // The lines after the head.
  QStringList Body() { return Build().mid(67); }
  QString Path(const char* name) { return QString::fromStdString(tree.Root()) + name; }
  static QByteArray Utf16(const QString& s) {
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
  }

  TOptionsForm* options() { return app.Forms().OptionsForm; }
  QDateTime now{QDate(2019, 3, 27), QTime(14, 5, 9)};
};
