// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own dialogs where the desktop offers no program choice or properties
// window.
#include "windows/ShellDialogs.h"

#include "../support/QtPrint.h"
#include "../support/TempTree.h"
#include "engine/MyFunctions.h"
#include "engine/MyStructs.h"
#include "platform/DesktopApplications.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <ostream>
#include <string>

namespace {

// The file path holds a space, quotes and a dollar sign, so any splitting or shell-style quoting
// would change the argument list. The expected command keeps the path as one untouched element.
TEST(OpenWithDialog, OtherProgramGetsTheFileAsOneArgument) {
  const std::string file = "/tmp/some folder/a \"b\" $c.txt";
  OpenWithDialog dialog(file, {}, {});
  // No program has been chosen yet, so there is no command to run.
  EXPECT_TRUE(dialog.Command().isEmpty());
  // The program path also holds quotes, a dollar sign and a backslash, and it must stay verbatim
  // as the first element of the command.
  dialog.AddProgram(QStringLiteral("/opt/My \"Tools\"/$bin\\view"));
  EXPECT_EQ(dialog.Command(),
            (QStringList{"/opt/My \"Tools\"/$bin\\view", QString::fromStdString(file)}));
}

TEST(OpenWithDialog, DefaultProgramIsPreselected) {
  DesktopApplication first;
  first.id = QStringLiteral("first.desktop");
  first.name = QStringLiteral("First");
  first.exec = QStringLiteral("first --new-window %U");
  DesktopApplication second = first;
  second.id = QStringLiteral("second.desktop");
  second.exec = QStringLiteral("second %f");
  OpenWithDialog dialog("/tmp/x y.txt", {first, second}, {first, second});
  EXPECT_EQ(dialog.Command(), (QStringList{"first", "--new-window", "file:///tmp/x%20y.txt"}));
}

// The special bits replace the execute letter of their triplet. Setuid shows 's' over owner
// execute and 'S' without it, as in 04755 and 04644. Setgid shows on the group triplet, as in
// 02750. The sticky bit shows 't' or 'T' depending on whether others may execute, as in 01777 and
// 01776.
TEST(PermissionText, Bits) {
  const struct {
    unsigned mode;
    const char* text;
  } cases[] = {
      {0, "---------"},     {0640, "rw-r-----"},  {0755, "rwxr-xr-x"},  {04755, "rwsr-xr-x"},
      {04644, "rwSr--r--"}, {02750, "rwxr-s---"}, {01777, "rwxrwxrwt"}, {01776, "rwxrwxrwT"},
  };
  // On failure the mode is printed in octal, so it reads like the table.
  for (const auto& c : cases)
    EXPECT_EQ(PermissionText(c.mode), QString::fromLatin1(c.text)) << std::oct << c.mode;
}

TEST(PropertiesDialog, ShowsTheFilesFacts) {
  TempTree tree;
  const std::string file = tree.File("Daten/Bericht.txt", std::string(1234, 'x'));
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  // Access and modification times differ widely, so a field that read the wrong one would fail the
  // "Geändert" check.
  const timespec times[2] = {{1000000000, 0}, {1600000000, 0}};  // access, modification
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  PropertiesDialog dialog(file);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Eigenschaften"));
  EXPECT_EQ(dialog.Field("Name"), QStringLiteral("Bericht.txt"));
  EXPECT_EQ(dialog.Field("Ordner"), QString::fromStdString(tree.Root() + "Daten"));
  // 1234 bytes must appear as "1.234 Bytes", with a dot grouping thousands. The check uses
  // contains because the field may carry more text around that figure.
  EXPECT_TRUE(dialog.Field("Größe").contains(QStringLiteral("1.234 Bytes")))
      << dialog.Field("Größe").toStdString();
  EXPECT_EQ(dialog.Field("Geändert"), FormatStamp(FileTimeToLocalDateTime({1600000000, 0})));
  EXPECT_EQ(dialog.Field("Berechtigungen"), QStringLiteral("rw-r-----"));
  EXPECT_FALSE(dialog.Field("Besitzer").isEmpty());
}

// Names that cannot be shown as they are show with escapes, never as markup.
TEST(PropertiesDialog, ShowsEveryNameCompletely) {
  TempTree tree;
  // The folder name holds a byte that cannot be shown as it stands, and the file name holds markup
  // and a newline. Each must come back escaped and never interpreted.
  const std::string file = tree.File("M\xFCller/<b>line\nbreak.txt", "x");
  PropertiesDialog dialog(file);
  EXPECT_EQ(dialog.Field("Name"), QStringLiteral("<b>line\\nbreak.txt"));
  EXPECT_EQ(dialog.Field("Ordner"), QString::fromStdString(tree.Root()) + "M\\xFCller");
  // Only the label that shows the name is checked. Plain text format keeps "<b>" from being
  // rendered as bold.
  for (QLabel* label : dialog.findChildren<QLabel*>())
    if (label->text() == dialog.Field("Name")) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
}

}  // namespace
