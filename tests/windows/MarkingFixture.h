// The marking and deleting tests' fixture: a search of real files with three copies of one
// content and two of another, message boxes answered from a script, and ways to change
// files behind the program's back.
#pragma once

#include "../support/AppFixture.h"
#include "engine/NodeCompare.h"
#include "platform/MyShell.h"
#include "platform/TreeList.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QLabel>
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
    const int next = script.front();
    script.pop_front();
    return next;
  }
  std::deque<int> script;
};

const QString AskAll = QStringLiteral(
    "Diese Funktion löscht alle mit einem Häkchen versehenden Dateien.   \r\n"
    "Sollen alle markierten Dateien gelöscht werden?");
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

// Moves the modification time by the given nanoseconds, keeping size and contents.
inline void ShiftModified(const std::string& path, int64_t nanoseconds) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  int64_t ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec + nanoseconds;
  timespec times[2] = {{0, UTIME_OMIT}, {time_t(ns / 1000000000), long(ns % 1000000000)}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Changes the modification time within its millisecond: the stamps the list keeps
// count milliseconds, so this is still the file that was found.
inline void MoveWithinItsMillisecond(const std::string& path) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const long within = st.st_mtim.tv_nsec % 1000000;
  timespec times[2] = {{0, UTIME_OMIT},
                       {st.st_mtim.tv_sec, st.st_mtim.tv_nsec - within + (within ? 0 : 500000)}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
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
