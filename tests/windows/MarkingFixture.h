// SPDX-License-Identifier: GPL-3.0-or-later
// The marking and deleting tests' fixture: a search of real files with three copies of one
// content and two of another, message boxes answered from a script, and ways to change
// files behind the program's back.
#pragma once

#include "../support/AppFixture.h"
#include "../support/FileChanges.h"
#include "engine/NodeCompare.h"
#include "platform/MyShell.h"
#include "platform/FileSteps.h"
#include "platform/TreeList.h"
#include "windows/f_Options.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

// Answers the boxes in turn from a script, then with the fake's own answer.
class ScriptedDesktop : public FakeDesktop {
public:
  int MessageBox(const QString& text, const QString& caption, int flags) override {
    const int fallback = FakeDesktop::MessageBox(text, caption, flags);
    if (script.empty())
      return fallback;
    if (whileShown)
      whileShown(text);
    const int next = script.front();
    script.pop_front();
    return next;
  }
  std::deque<int> script;
  // What another program does while a scripted box is on screen.
  std::function<void(const QString& text)> whileShown;
};

const QString AskAll = QStringLiteral(
    "Diese Funktion löscht alle mit einem Häkchen versehenden Dateien.   \r\n"
    "Sollen alle markierten Dateien gelöscht werden?");
// A command's question names the ticked files below it.
inline QString Naming(const QString& question, int files, int64_t bytes) {
  return question + QStringLiteral("\r\n\r\nMarkiert: ") +
         (files == 1 ? QStringLiteral("1 Datei") : QString::number(files) + " Dateien") + ", " +
         FormatSize(bytes);
}
inline QString AskLastCopies(int groups) {
  return QStringLiteral(
             "Bei %1 Gruppe(n) sind alle Dateien markiert, oder die übrigen Kopien "
             "wurden seit der Suche verändert oder fehlen. Damit würde von diesen "
             "Dateien keine einzige unveränderte Kopie übrig bleiben.\r\nSollen die "
             "markierten Dateien dieser Gruppen trotzdem gelöscht werden?")
      .arg(groups);
}
inline QString AskLastCopy(const char* name) {
  return QStringLiteral(
             "Von der Datei \"%1\" bliebe keine unveränderte Kopie übrig: Die übrigen "
             "Kopien wurden seit der Suche verändert oder fehlen.\r\nSoll die Datei "
             "trotzdem gelöscht werden?")
      .arg(QString::fromUtf8(name));
}
const QString FailedHead =
    QStringLiteral("Folgende Dateien konnten nicht gelöscht werden:     \r\n\r\n");
constexpr int QuestionFlags = 52;
constexpr int LastCopyFlags = QuestionFlags | 256;  // No is the default
constexpr int ErrorFlags = 16;

inline bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

class Marking : public AppFixtureOf<ScriptedDesktop> {
protected:
  // Three copies of one content (one, two, three) and two of another (big, big2).
  void SearchCopies(TempTree& t) {
    one = t.File("a/one.txt", "same");
    two = t.File("b/two.txt", "same");
    three = t.File("c/three.txt", "same");
    big = t.File("a/big.bin", std::string(5000, 'x'));
    big2 = t.File("b/big2.bin", std::string(5000, 'x'));
    SearchFolder(t);
    desktop.boxes.clear();
  }
  void SearchCopies() { SearchCopies(tree); }

  ResultTree& Tree() { return main->Tree(); }
  // The file row of a path, NoNode when the list has none.
  PNode Row(const std::string& path) {
    PNode found = NoNode;
    Tree().ForEachNode([&](PNode n) {
      const NodeKind k = Tree().GetNodeKind(n);
      if ((k == nkDuplicate || k == nkDenied) && Tree().NodeData(n)->Path() == path)
        found = n;
    });
    return found;
  }
  PNode GroupOf(const std::string& path) { return Tree().ParentOf(Row(path)); }
  std::vector<PNode> Members(PNode group) {
    std::vector<PNode> out;
    for (PNode n = Tree().FirstChildOf(group); n != NoNode; n = Tree().NextSiblingOf(n))
      out.push_back(n);
    return out;
  }
  std::vector<std::string> Paths(PNode group) {
    std::vector<std::string> out;
    for (PNode n : Members(group))
      out.push_back(Tree().NodeData(n)->Path());
    return out;
  }
  // The other members of the file's group, in list order.
  std::vector<std::string> OtherMembers(const std::string& path) {
    std::vector<std::string> out = Paths(GroupOf(path));
    std::erase(out, path);
    return out;
  }
  void Tick(const std::string& path, bool on = true) {
    ASSERT_NE(Row(path), NoNode) << path;
    Tree().SetCheckState(Row(path), on ? csCheckedNormal : csUncheckedNormal);
  }
  bool Ticked(PNode n) { return Tree().GetCheckState(n) == csCheckedNormal; }
  // Every tick of the list, in tree order.
  std::vector<bool> Ticks() {
    std::vector<bool> out;
    Tree().ForEachNode([&](PNode n) { out.push_back(Ticked(n)); });
    return out;
  }
  // As root every file is readable: the row is made unreadable the way the search makes it.
  void MakeDenied(PNode row) {
    Tree().SetNodeKind(row, nkDenied);
    Tree().SetCheckType(row, ctNone);
    scan->GroupDeniedFiles();
  }
  // A search of these folders, not of the fixture's tree.
  void Search(const std::vector<std::string>& roots) {
    ::sync();
    scan->Roots.clear();
    for (const std::string& r : roots)
      scan->Roots << QString::fromStdString(r);
    scan->Execute();
    main->OnIdle();
    desktop.boxes.clear();
  }
  QString Text(PNode n) { return list->Model().IndexOf(n, colName).data().toString(); }
  QString Status() { return main->StatusPanel0->text(); }
  QString Native(const std::string& path) { return DisplayText(path); }

  std::string one, two, three, big, big2;
};

inline void ExpectBox(const FakeDesktop::Box& box, const QString& text, int flags) {
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.caption, QStringLiteral("Löschen"));
  EXPECT_EQ(box.flags, flags);
}

inline QByteArray Contents(const std::string& path) {
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<gone>");
}

inline ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Temporary names the link replacement left in a folder.
inline std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(".tavinor-", 0) == 0)
      names.push_back(e.path().filename().string());
  return names;
}

// A private mount namespace for this test process (each test runs in a process of its
// own), so that mounts are seen by nobody else and go when the process ends.
inline bool PrivateMounts() {
  return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// The trash is the test's own: HOME and XDG_DATA_HOME lead into a temporary folder on the
// file system of the temporary files.
class Trash : public Marking {
protected:
  void SetUp() override {
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath(".local/share")));
    Marking::SetUp();
    app.Forms().OptionsForm->UseTrash->setChecked(true);
  }
  std::string HomeTrash(const char* part) const {
    return home_.filePath(QStringLiteral(".local/share/Trash/%1").arg(part)).toStdString();
  }
  QTemporaryDir home_;
};

// Replacing by hard links: the group's rows stay, the names lead to one file.
class Links : public Marking {
protected:
  const QString Ask = QStringLiteral(
      "Diese Funktion ersetzt alle mit einem Häkchen versehenen Dateien durch harte "
      "Verknüpfungen zu einer unveränderten Kopie.   \r\nSollen alle markierten Dateien "
      "ersetzt werden?");
  const QString FailedLinks = QStringLiteral(
      "Folgende Dateien konnten nicht durch harte Verknüpfungen ersetzt werden:     \r\n\r\n");
};

// Another program's hand at the last moment: act runs once, when the command reaches step
// for the file at path.
class AtStep {
public:
  AtStep(FileStep step, std::string path, std::function<void()> act) {
    SetFileStepHook([step, path = std::move(path), act = std::move(act), done = false](
                        FileStep s, const Fi& file) mutable {
      if (!done && s == step && file.Path() == path) {
        done = true;
        act();
      }
    });
  }
  ~AtStep() { SetFileStepHook(nullptr); }
  AtStep(const AtStep&) = delete;
  AtStep& operator=(const AtStep&) = delete;
};
