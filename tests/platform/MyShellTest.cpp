// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the shell routines and the desktop-entry reading.
#include "../support/FakeDesktop.h"
#include "platform/MyShell.h"

#include "../support/TempTree.h"
#include "engine/MyFunctions.h"
#include "engine/MyStructs.h"
#include "platform/DesktopApplications.h"
#include "platform/ImageList.h"
#include "platform/ProgramStart.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <ostream>
#include <string>
#include <vector>

// Readable failure messages for texts and argument lists.
void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace {

// Each test gets a fresh temporary tree and a fake desktop that is installed before the test body
// runs, so the shell routines record their requests in `desktop` instead of reaching a real
// desktop.
class ShellTest : public ::testing::Test {
protected:
  void SetUp() override { SetDesktop(&desktop); }
  // The fake is a member and is destroyed after TearDown, so it is unregistered here to keep later
  // tests from reaching a destroyed object.
  void TearDown() override { SetDesktop(nullptr); }

  FakeDesktop desktop;
  TempTree tree;
};

// Sets an environment variable for one test and puts the previous state back.
class EnvGuard {
public:
  // Whether the variable was set is recorded apart from its value, because qgetenv gives an empty
  // array both for an unset variable and for one set to empty; the destructor needs that
  // difference to restore the right state.
  EnvGuard(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  // Restores the variable to its earlier value, or removes it if it was unset before the guard.
  ~EnvGuard() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }
  // A copy would restore the same variable a second time when it is destroyed, so copying is not
  // allowed.
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// Drops one trailing slash so the path names the folder itself, as symlink targets and HOME need:
// "/tmp/x/" becomes "/tmp/x". The size check keeps "/" as it is.
std::string NoSlash(std::string dir) {
  if (dir.size() > 1 && dir.back() == '/')
    dir.pop_back();
  return dir;
}

// --- FileExistsW -------------------------------------------------------------------------

TEST_F(ShellTest, FileExistsCountsFilesOnly) {
  const std::string file = tree.File("a.txt", "x");
  const std::string folder = NoSlash(tree.Dir("sub"));
  ASSERT_EQ(::symlink(file.c_str(), (tree.Root() + "to-file").c_str()), 0);
  ASSERT_EQ(::symlink(folder.c_str(), (tree.Root() + "to-folder").c_str()), 0);
  ASSERT_EQ(::symlink((tree.Root() + "nothing").c_str(), (tree.Root() + "dangling").c_str()), 0);
  // Only regular files and links that resolve to them count; folders, links to folders, dangling
  // links, missing names, a path below a file and the empty path do not.
  const struct {
    std::string path;
    bool exists;
  } cases[] = {
      {file, true},
      {folder, false},
      {tree.Root() + "missing.txt", false},
      {tree.Root() + "no-such-folder/a.txt", false},
      {file + "/below-a-file", false},
      {tree.Root() + "to-file", true},
      {tree.Root() + "to-folder", false},
      {tree.Root() + "dangling", false},
      {"", false},
  };
  // Each failure is labelled with its path so the failing case can be seen in the table.
  for (const auto& c : cases)
    EXPECT_EQ(FileExistsW(c.path), c.exists) << c.path;
}

TEST_F(ShellTest, FileInUnsearchableFolderStillExists) {
  // Without search permission the file's attributes cannot be read, yet it is there.
  const std::string file = tree.File("locked/kept.bin", "x");
  const std::string inner = NoSlash(tree.Dir("locked/inner"));
  const std::string locked = NoSlash(tree.Root() + "locked");
  // Mode 0600 removes the search bit from the folder. Its entries can then be named but not
  // examined, so the file must count as existing while the inner folder and an absent name must
  // not.
  ASSERT_EQ(::chmod(locked.c_str(), 0600), 0);
  const bool fileExists = FileExistsW(file);
  const bool innerExists = FileExistsW(inner);
  const bool missingExists = FileExistsW(locked + "/absent");
  ::chmod(locked.c_str(), 0700);
  EXPECT_TRUE(fileExists);
  EXPECT_FALSE(innerExists);
  EXPECT_FALSE(missingExists);
}

TEST_F(ShellTest, FolderListingTellsFilesFromFolders) {
  const std::string file = tree.File("f.dat", "x");
  const std::string folder = NoSlash(tree.Dir("d"));
  ASSERT_EQ(::symlink(folder.c_str(), (tree.Root() + "link").c_str()), 0);
  // ListedAsFile goes by the entry itself: a link counts as a file even when it points to a
  // folder, while a folder, the root, a name that is only a prefix ("f.da") and a ".." entry do
  // not.
  const struct {
    std::string path;
    bool listed;
  } cases[] = {
      {file, true},
      {folder, false},
      {tree.Root() + "link", true},  // the entry is a link, not a folder
      {tree.Root() + "f.da", false},
      {tree.Root() + "absent", false},
      {tree.Root() + "absent-folder/f.dat", false},
      {tree.Root() + "d/..", false},
      {tree.Root(), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ListedAsFile(c.path), c.listed) << c.path;
}

// --- ShellOpen, OpenFile, ShowProperties ---------------------------------------------------

TEST_F(ShellTest, ShellOpenOfFolderShowsItAndIgnoresParameters) {
  // The folder name contains a space. A folder must go to the desktop's folder view and never to
  // the document opener.
  const std::string folder = tree.Dir("open me");
  EXPECT_GT(ShellOpen(folder), ShellOpenFailedAtMost);
  EXPECT_EQ(desktop.folders, std::vector<std::string>{folder});
  EXPECT_TRUE(desktop.documents.empty());
}

// ShellOpen reports success as a value above ShellOpenFailedAtMost. Once the fake has no program,
// the file is still handed to the desktop, but SE_ERR_NOASSOC comes back, so both attempts appear
// in `documents`.
TEST_F(ShellTest, ShellOpenResults) {
  const std::string file = tree.File("doc.xyz", "x");
  EXPECT_GT(ShellOpen(file), ShellOpenFailedAtMost);
  desktop.hasProgram = false;
  EXPECT_EQ(ShellOpen(file), SE_ERR_NOASSOC);
  EXPECT_EQ(desktop.documents, (std::vector<std::string>{file, file}));

  // An address that is not a local path goes to the desktop's address opener with its text
  // unchanged.
  EXPECT_GT(ShellOpen("https://tavinor.example.org/"), ShellOpenFailedAtMost);
  ASSERT_EQ(desktop.addresses.size(), 1u);
  EXPECT_EQ(desktop.addresses[0], QStringLiteral("https://tavinor.example.org/"));

  // A missing file returns 2 without reaching the desktop: `documents` still holds two entries
  // afterwards.
  EXPECT_EQ(ShellOpen(tree.Root() + "gone.txt"), 2);
  EXPECT_EQ(desktop.documents.size(), 2u);
  EXPECT_TRUE(desktop.folders.empty());
}

TEST_F(ShellTest, OpenFileOfMissingFileNamesOnlyTheFile) {
  // The folder name contains quotes. The message must name only the file, so neither the folder
  // nor its quotes may appear in it.
  const std::string path = tree.Dir("folder with \"quotes\"") + "Bericht 2.html";
  OpenFile(path);
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text,
            QStringLiteral("Die Datei \"Bericht 2.html\" konnte nicht gefunden werden."));
  EXPECT_EQ(desktop.boxes[0].caption, QStringLiteral("Explorer"));
  EXPECT_EQ(desktop.boxes[0].flags, MB_ICONERROR);
  EXPECT_TRUE(desktop.documents.empty());
  EXPECT_TRUE(desktop.chosen.empty());
}

// With no program for the type, OpenFile first hands the file to the desktop and then offers the
// program choice for that same file.
TEST_F(ShellTest, OpenFileWithoutProgramOffersTheChoice) {
  const std::string file = tree.File("data.unknown-type", "x");
  desktop.hasProgram = false;
  OpenFile(file);
  EXPECT_EQ(desktop.documents, std::vector<std::string>{file});
  EXPECT_EQ(desktop.chosen, std::vector<std::string>{file});
  EXPECT_TRUE(desktop.boxes.empty());
}

TEST_F(ShellTest, OpenFileWithProgramOpensItOnly) {
  const std::string file = tree.File("notes.txt", "x");
  OpenFile(file);
  EXPECT_EQ(desktop.documents, std::vector<std::string>{file});
  EXPECT_TRUE(desktop.chosen.empty());
  EXPECT_TRUE(desktop.boxes.empty());
}

// A missing file and a folder are both refused before the desktop is asked, which Untouched
// confirms. Only an existing file reaches the properties request.
TEST_F(ShellTest, ShowPropertiesOnlyOfExistingFiles) {
  EXPECT_FALSE(ShowProperties(tree.Root() + "missing.txt"));
  EXPECT_FALSE(ShowProperties(tree.Dir("a folder")));
  EXPECT_TRUE(desktop.Untouched());

  const std::string file = tree.File("here.txt", "x");
  EXPECT_TRUE(ShowProperties(file));
  EXPECT_EQ(desktop.properties, std::vector<std::string>{file});
  EXPECT_TRUE(desktop.boxes.empty());
}

// --- Icons -------------------------------------------------------------------------------

TEST_F(ShellTest, IconsAreSharedPerType) {
  // Icons are indexed by file type, not by content. One .txt icon serves every .txt name, and 200
  // further names must not add images to the list.
  const ImageList& list = SystemImageList();
  const int first = SystemIconIndex(tree.File("one.txt", "a"));
  const int second = SystemIconIndex(tree.File("two.txt", "something else entirely"));
  EXPECT_EQ(first, second);
  const int count = list.Count();
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(SystemIconIndex(tree.Root() + "more-" + std::to_string(i) + ".txt"), first);
  EXPECT_EQ(list.Count(), count);

  // A missing file, an empty path and a name without an extension must still give an index inside
  // the list.
  for (const std::string& path :
       {tree.Root() + "missing/none.pdf", std::string(), tree.Root() + "no-extension"}) {
    const int index = SystemIconIndex(path);
    EXPECT_GE(index, 0) << path;
    EXPECT_LT(index, list.Count()) << path;
  }
  EXPECT_TRUE(list.Image(0).isNull());  // 0 stands for no icon
}

TEST_F(ShellTest, GroupHeaderIconIsTheFolderIcon) {
  const std::string home = NoSlash(tree.Dir("home"));
  // WindowsDir follows HOME here, and its icon must be the ordinary folder icon.
  EnvGuard guard("HOME", QByteArray::fromStdString(home));
  EXPECT_EQ(WindowsDir(), home);
  const int folder = SystemIconIndex(tree.Dir("any folder"));
  EXPECT_EQ(SystemIconIndex(WindowsDir()), folder);
  const int file = SystemIconIndex(tree.File("file.txt", "x"));
  // Index 0 means no icon, for example when the theme lacks one, so the two indexes are only
  // compared when both are real.
  if (folder != 0 && file != 0) {
    EXPECT_NE(folder, file);
  }
}

// --- Addresses of files ------------------------------------------------------------------

TEST(FileUrlOf, EncodesEveryByte) {
  // Space, '#' and '%' are percent-encoded. A lone byte that is not UTF-8 stays as that one byte
  // (%E4), and a UTF-8 character is encoded byte by byte.
  EXPECT_EQ(FileUrlOf("/tmp/a b/c#d%e.txt"), QStringLiteral("file:///tmp/a%20b/c%23d%25e.txt"));
  EXPECT_EQ(FileUrlOf("/tmp/\xE4.txt"), QStringLiteral("file:///tmp/%E4.txt"));  // not UTF-8
  EXPECT_EQ(FileUrlOf("/tmp/\xC3\xA4.txt"), QStringLiteral("file:///tmp/%C3%A4.txt"));
}

// --- Programs started on a file ------------------------------------------------------------

// Whatever bytes a name is, the program started on it receives exactly those.
TEST(StartProgram, HandsEveryNameOverByteForByte) {
  // The names include invalid UTF-8, a line break, an encoded surrogate and a four-byte character.
  // PathText and PathBytes must round-trip each of them exactly, and the started program must
  // receive the same bytes.
  TempTree tree;
  const std::string names[] = {"Brief.txt", "Gr\xC3\xBC\xC3\x9F""e", "M\xFCller", "line\nbreak",
                               "\xED\xA0\x80surrogate", "\xF0\x9F\x98\x80 smile"};
  int n = 0;
  for (const std::string& name : names) {
    EXPECT_EQ(PathBytes(PathText(name)), name);
    const std::string out = tree.Root() + "out" + std::to_string(n++);
    // The script writes $1 to "$2.part" and then renames it to $2, so the output file appears only
    // when it is complete. The second "sh" becomes $0.
    ASSERT_TRUE(StartProgram({"sh", "-c", "printf '%s' \"$1\" > \"$2.part\" && mv \"$2.part\" \"$2\"",
                              "sh", PathText(name), PathText(out)},
                             QString::fromStdString(tree.Root())));
    // Waits at most 500 × 10 ms, that is 5 s, for the started program to finish.
    for (int wait = 0; wait < 500 && ::access(out.c_str(), F_OK) != 0; ++wait)
      ::usleep(10000);
    EXPECT_EQ(TempTree::Contents(out), name);
  }
}

// A program that is not on PATH, a missing absolute path, a missing working folder and an empty
// argument list all give false.
TEST(StartProgram, SaysWhenAProgramCannotStart) {
  EXPECT_FALSE(StartProgram({"tavinor-no-such-program"}));
  EXPECT_FALSE(StartProgram({"/nonexistent/program"}));
  EXPECT_FALSE(StartProgram({"/bin/true"}, QStringLiteral("/nonexistent/folder")));
  EXPECT_FALSE(StartProgram({}));
  EXPECT_TRUE(StartProgram({"true"}));
}

// --- Exec lines --------------------------------------------------------------------------

TEST(ExpandExec, FieldCodesAndQuoting) {
  // The fields hold a file name with a space, an apostrophe and double quotes, so the quoting of
  // every field code is exercised.
  ExecFields fields;
  fields.file = QStringLiteral("/tmp/my docs/it's \"q\".txt");
  fields.url = QStringLiteral("file:///tmp/my%20docs/it's%20%22q%22.txt");
  fields.icon = QStringLiteral("editor");
  fields.name = QStringLiteral("Text Editor");
  fields.entry = QStringLiteral("/usr/share/applications/editor.desktop");
  const QString& f = fields.file;
  const QString& u = fields.url;
  // %f and %F give the path, %u and %U give the URL, %% gives '%', %i gives "--icon" and the icon,
  // %c gives the name and %k gives the entry path. Codes not listed are dropped. An Exec with no
  // file code gets the path appended. An unclosed quote, an empty Exec, or a field code in the
  // program position gives an empty list.
  const struct {
    const char* exec;
    QStringList args;
  } cases[] = {
      {"gedit %U", {"gedit", u}},
      {"vim %f", {"vim", f}},
      {"app %F --flag", {"app", f, "--flag"}},
      {"app %u", {"app", u}},
      {"\"/opt/My App/bin/app\" --open %f", {"/opt/My App/bin/app", "--open", f}},
      {"app \"a \\\"b\\\" \\$c \\\\d \\`e\\`\" %f", {"app", "a \"b\" $c \\d `e`", f}},
      {"app --file=%f", {"app", "--file=" + f}},
      {"app 100%% %f", {"app", "100%", f}},
      {"app %i %c %k %f", {"app", "--icon", "editor", "Text Editor", fields.entry, f}},
      {"app %d %D %n %N %v %m %x %f", {"app", f}},
      {"app \"\" %f", {"app", "", f}},
      {"app   -a\t-b  %f  ", {"app", "-a", "-b", f}},
      {"app 'single quoted' %f", {"app", "single quoted", f}},
      {"app", {"app", f}},
      {"app --title=%c", {"app", "--title=Text Editor", f}},
      // A file name inside a command text for the shell must stay a single word there.
      {"sh -c \"cat %f\"", {"sh", "-c", "cat '/tmp/my docs/it'\\''s \"q\".txt'"}},
      {"app \"unclosed %f", {}},
      {"%f", {}},
      {"%k --run %f", {}},
      {"100%%done %f", {"100%done", f}},
      {"", {}},
  };
  // Each failure is labelled with the Exec text it came from.
  for (const auto& c : cases)
    EXPECT_EQ(ExpandExec(QString::fromUtf8(c.exec), fields), c.args) << c.exec;
}

// With an empty icon, %i adds no arguments at all, not even "--icon".
TEST(ExpandExec, NoIconLeavesNoIconArguments) {
  ExecFields fields;
  fields.file = QStringLiteral("/x");
  EXPECT_EQ(ExpandExec(QStringLiteral("app %i %f"), fields), (QStringList{"app", "/x"}));
}

TEST(UnescapeDesktopValue, StringEscapes) {
  EXPECT_EQ(UnescapeDesktopValue(QStringLiteral("a\\sb\\nc\\td\\\\e\\;f\\")),
            QStringLiteral("a b\nc\td\\e\\;f\\"));
  // Four backslashes in the file are one literal backslash inside a quoted Exec argument.
  ExecFields fields;
  // The four backslashes become two after desktop-value unescaping, and Exec quoting then turns
  // those two into the one in "a\b".
  EXPECT_EQ(ExpandExec(UnescapeDesktopValue(QStringLiteral("app \"a\\\\\\\\b\"")), fields),
            (QStringList{"app", "a\\b"}));
}

// --- Desktop entries and default programs --------------------------------------------------

class DesktopApplicationsTest : public ::testing::Test {
protected:
  // Six system entries include one hidden entry, one whose TryExec program is missing, and one
  // (notes) hidden by a Hidden user copy. The default list names an entry that is not installed
  // before editor-b.
  void SetUp() override {
    config = NoSlash(tree.Dir("config"));
    userData = NoSlash(tree.Dir("user"));
    systemData = NoSlash(tree.Dir("system"));
    Entry("system/applications/editor-a.desktop", "Editor A", "edita %F", "text/plain;");
    Entry("system/applications/editor-b.desktop", "Editor B", "editb %U",
          "text/plain;text/x-csrc;");
    Entry("system/applications/sub/viewer.desktop", "Viewer", "view %f", "image/png;");
    Entry("system/applications/gone.desktop", "Gone", "gone %f", "text/plain;", "Hidden=true\n");
    Entry("system/applications/absent.desktop", "Absent", "absent %f", "text/plain;",
          "TryExec=/nonexistent/absent-program\n");
    Entry("system/applications/notes.desktop", "Notes", "notes %f", "text/plain;");
    // The user's own copy of an entry hides the system's.
    Entry("user/applications/notes.desktop", "Notes", "notes %f", "text/plain;", "Hidden=true\n");
    tree.File("config/mimeapps.list",
              "[Default Applications]\n"
              "text/plain=not-installed.desktop;editor-b.desktop;\n");
  }

  // The extra lines are written before the action group so they stay in [Desktop Entry]. The
  // action's different Exec shows which group's values are read.
  void Entry(const std::string& path, const char* name, const char* exec, const char* types,
             const char* extra = "") {
    tree.File(path, std::string("[Desktop Entry]\nType=Application\nName=") + name +
                        "\nIcon=icon-" + name + "\nExec=" + exec + "\nMimeType=" + types + "\n" +
                        extra + "[Desktop Action new]\nName=Other\nExec=other %f\n");
  }

  static QStringList Ids(const QList<DesktopApplication>& apps) {
    QStringList ids;
    for (const auto& app : apps)
      ids << app.id;
    return ids;
  }

  // Configuration comes from the one config folder. Data comes from the user folder first, then
  // the system folder.
  DesktopApplications Apps() const {
    return DesktopApplications(
        {QString::fromStdString(config)},
        {QString::fromStdString(userData), QString::fromStdString(systemData)}, {});
  }

  TempTree tree;
  std::string config, userData, systemData;
};

TEST_F(DesktopApplicationsTest, DefaultAndListForAType) {
  const DesktopApplications apps = Apps();
  // not-installed.desktop is skipped, so the next listed default, editor-b, is chosen.
  const auto program = apps.DefaultFor({"text/plain"});
  ASSERT_TRUE(program);
  EXPECT_EQ(program->id, QStringLiteral("editor-b.desktop"));
  EXPECT_EQ(program->name, QStringLiteral("Editor B"));
  EXPECT_EQ(program->icon, QStringLiteral("icon-Editor B"));
  EXPECT_EQ(program->exec, QStringLiteral("editb %U"));  // the main group's, not an action's
  // Hidden, uninstallable and user-hidden entries are left out.
  EXPECT_EQ(Ids(apps.ForTypes({"text/plain"})),
            (QStringList{"editor-b.desktop", "editor-a.desktop"}));
}

TEST_F(DesktopApplicationsTest, TypesWithoutProgram) {
  const DesktopApplications apps = Apps();
  EXPECT_FALSE(apps.DefaultFor({"application/x-tavinor-unknown"}));
  EXPECT_TRUE(apps.ForTypes({"application/x-tavinor-unknown"}).isEmpty());
  EXPECT_FALSE(apps.DefaultFor({}));
}

TEST_F(DesktopApplicationsTest, ParentTypesAndSubfolderIds) {
  const DesktopApplications apps = Apps();
  // Python source has no program of its own; text/plain's default serves it.
  const auto python = apps.DefaultFor({"text/x-python", "text/plain"});
  ASSERT_TRUE(python);
  EXPECT_EQ(python->id, QStringLiteral("editor-b.desktop"));
  // The user's default for the parent type beats a mere association of the type itself.
  tree.File("config/mimeapps.list", "[Default Applications]\ntext/plain=editor-a.desktop\n");
  const auto c = Apps().DefaultFor({"text/x-csrc", "text/plain"});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->id, QStringLiteral("editor-a.desktop"));
  const auto png = apps.DefaultFor({"image/png"});
  ASSERT_TRUE(png);
  // An entry in a subfolder of applications gets an id that joins the folder and file names with a
  // dash.
  EXPECT_EQ(png->id, QStringLiteral("sub-viewer.desktop"));
}

TEST_F(DesktopApplicationsTest, AddedAndRemovedAssociations) {
  // The added association is listed first, and the removed editor-a disappears from the list.
  tree.File("config/mimeapps.list",
            "[Added Associations]\ntext/plain=sub-viewer.desktop;\n"
            "[Removed Associations]\ntext/plain=editor-a.desktop;\n");
  const DesktopApplications apps = Apps();
  EXPECT_EQ(Ids(apps.ForTypes({"text/plain"})),
            (QStringList{"sub-viewer.desktop", "editor-b.desktop"}));
}

TEST_F(DesktopApplicationsTest, ReadsTheXdgEnvironment) {
  // A desktop's own list beats the general one.
  tree.File("config/test-mimeapps.list", "[Default Applications]\ntext/plain=editor-a.desktop\n");
  EnvGuard configHome("XDG_CONFIG_HOME", QByteArray::fromStdString(config));
  EnvGuard configDirs("XDG_CONFIG_DIRS", QByteArray::fromStdString(tree.Root() + "nowhere"));
  EnvGuard dataHome("XDG_DATA_HOME", QByteArray::fromStdString(userData));
  EnvGuard dataDirs("XDG_DATA_DIRS", QByteArray::fromStdString(systemData));
  EnvGuard desktopName("XDG_CURRENT_DESKTOP", "Test:Other");
  // Built with no arguments, the folders come from the XDG variables set above. XDG_CONFIG_DIRS
  // points to a folder that does not exist.
  const DesktopApplications apps;
  const auto program = apps.DefaultFor({"text/plain"});
  ASSERT_TRUE(program);
  EXPECT_EQ(program->id, QStringLiteral("editor-a.desktop"));
  EXPECT_EQ(apps.ForTypes({"text/plain"}).size(), 2);
  // All gives three entries: the two editors and the viewer. The hidden, uninstallable and
  // user-hidden entries are counted nowhere.
  EXPECT_EQ(apps.All().size(), 3);
}

}  // namespace

// A web address goes to the program whose desktop entry takes its scheme; with none (no
// browser installed), the caller hears so and can tell the user.
TEST_F(ShellTest, AWebAddressNeedsAProgramThatTakesIt) {
  const std::string data = tree.Dir("data"), config = tree.Dir("config");
  // The data and config search folders point to empty or absent places, and BROWSER is set to
  // empty, so no program can take the address at first.
  EnvGuard dataHome("XDG_DATA_HOME", QByteArray::fromStdString(data));
  EnvGuard dataDirs("XDG_DATA_DIRS", QByteArray::fromStdString(data + "none"));
  EnvGuard configHome("XDG_CONFIG_HOME", QByteArray::fromStdString(config));
  EnvGuard configDirs("XDG_CONFIG_DIRS", QByteArray::fromStdString(config + "none"));
  EnvGuard browserVariable("BROWSER", QByteArray());
  ShellDesktop desktop;
  const QString address = QStringLiteral("https://tavinor.example.org/");
  // The real ShellDesktop is used, and it must report the failure instead of claiming success.
  EXPECT_FALSE(desktop.OpenAddress(address));

  const std::string seen = tree.Root() + "seen.txt";
  // The script writes its first argument and a newline to seen.txt, which is why the expected
  // contents end in "\n".
  const std::string browser = tree.File("browser.sh", "#!/bin/sh\necho \"$1\" > '" + seen + "'\n");
  ASSERT_EQ(::chmod(browser.c_str(), 0755), 0);
  tree.File("data/applications/browser.desktop",
            "[Desktop Entry]\nType=Application\nName=Browser\nExec=" + browser +
                " %u\nMimeType=x-scheme-handler/https;\n");
  // The same desktop object is expected to find the entry written after its first call.
  EXPECT_TRUE(desktop.OpenAddress(address));
  // Waits at most 200 × 10 ms, that is 2 s, for the script to write its output.
  for (int i = 0; i < 200 && TempTree::Contents(seen).empty(); ++i)
    ::usleep(10000);
  EXPECT_EQ(TempTree::Contents(seen), address.toStdString() + "\n");
}
