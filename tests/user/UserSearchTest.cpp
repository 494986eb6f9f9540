// SPDX-License-Identifier: GPL-3.0-or-later
// A user's first search, by real input: Ctrl+S, the folder page, the folder picked in the
// folder tree with the keyboard, OK; then the groups, the status bar and the progress
// window's last figures as shown, and the program ended with Alt+F4.
#include "../support/TempTree.h"
#include "UserSession.h"
#include "platform/TreeList.h"
#include "windows/f_Main.h"
#include "windows/f_SearchDialog.h"
#include "windows/f_Status.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>

namespace {

// The rows of the result list as the list shows them: "header: member, member".
QStringList ShownGroups(UserSession& s) {
  return s.Gui([&] {
    TreeList* list = s.Main()->ListView;
    ResultTree& t = s.Main()->Tree();
    QStringList groups;
    for (PNode g = t.FirstNode(); g != NoNode; g = t.NextSiblingOf(g)) {
      QStringList names;
      for (PNode m = t.FirstChildOf(g); m != NoNode; m = t.NextSiblingOf(m))
        names << list->Model().IndexOf(m, 0).data().toString();
      groups << list->Model().IndexOf(g, 0).data().toString() + ": " + names.join(", ");
    }
    return groups;
  });
}

TEST(UserSearch, FolderPageAndOkShowTheGroups) {
  TempTree tree;
  tree.File("Fotos/Urlaub 2024/strand.jpg", std::string(300000, 's'));
  tree.File("Sicherung/strand (Kopie).jpg", std::string(300000, 's'));
  tree.File("Dokumente/Brief an Anna.odt", "Liebe Anna, ...");
  tree.File("Sicherung/Brief an Anna.odt", "Liebe Anna, ...");
  tree.File("Dokumente/Entwurf.odt", "Liebe Anna, ..!");
  tree.File("Musik/lied.mp3", std::string(120000, 'm'));
  tree.File("Musik/Neu/lied.mp3", std::string(120000, 'm'));
  tree.File("Musik/Neu/lied (2).mp3", std::string(120000, 'm'));

  UserSession s;
  s.Run([&] {
    s.Shot(s.Main(), "main-empty.png");
    s.SearchFolder(tree.Root());
    const QStringList groups = ShownGroups(s);
    ASSERT_EQ(groups.size(), 3) << groups.join(" | ").toStdString();
    EXPECT_EQ(groups.value(0), "Dateien: 2: strand.jpg, strand (Kopie).jpg");
    EXPECT_TRUE(groups.value(1).startsWith("Dateien: 3: ")) << groups.value(1).toStdString();
    EXPECT_TRUE(groups.value(2).startsWith("Dateien: 2: Brief an Anna.odt"))
        << groups.value(2).toStdString();
    EXPECT_EQ(s.Gui([&] { return s.Main()->StatusPanel0->text(); }), "7  Duplikate");

    // The search took less than one refresh, yet the last pair compared is on show.
    TStatusForm* status = s.Forms().StatusForm;
    const QStringList pair = s.Gui([&] {
      return QStringList{status->FileOneLabelContent->text(), status->FileTwoLabelContent->text()};
    });
    const QStringList names{"strand.jpg",  "strand (Kopie).jpg", "Brief an Anna.odt",
                            "Entwurf.odt", "lied.mp3",           "lied (2).mp3"};
    for (const QString& name : pair)
      EXPECT_TRUE(names.contains(name)) << name.toStdString();
    s.Shot(status, "progress-after-search.png");
    ASSERT_TRUE(s.WaitShown(status));
    s.Click(status->CancelButton);  // "Schließen"
    EXPECT_TRUE(s.WaitFor([&] { return !status->isVisible(); }));
    s.Shot(s.Main(), "main-results.png");
    EXPECT_TRUE(s.CloseProgram());
  });
  EXPECT_TRUE(s.Ended());
}

}  // namespace
