// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the command line: folders to search at start, help, the version, and wrong
// arguments, which end the program with a message and no window.
#include "../support/DeadMount.h"
#include "../support/FileRecord.h"
#include "../support/FolderChain.h"
#include "../support/TempTree.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "engine/MyScanObject.h"
#include "platform/ResultFile.h"
#include "windows/f_Main.h"
#include "windows/f_Status.h"

#include <gtest/gtest.h>
#include <QEvent>
#include <unistd.h>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTimer>
#include <climits>
#include <functional>

namespace {

using Action = CommandLine::Action;

const ProgramTexts& German() {
  static const ProgramTexts texts(Language::German);
  return texts;
}

TEST(CommandLine, Table) {
  TempTree tree;
  const std::string root = tree.Dir("Fotos");  // ends with '/'
  tree.Dir("Musik");
  const std::string file = tree.File("Brief.txt", "x");
  // Relative folders whose whole path is longer than the kernel takes in one piece.
  const FolderChain chain(tree.Root(), 25, std::string(200, 'n'));
  const std::string deep = chain.Path(25).substr(tree.Root().size());
  ASSERT_GT(tree.Root().size() + deep.size(), size_t(PATH_MAX));
  const struct {
    std::vector<std::string> arguments;
    Action action;
    std::vector<std::string> folders;
    std::string error;
  } cases[] = {
      {{}, Action::Start, {}, ""},
      {{root}, Action::Start, {root}, ""},
      {{"Fotos", "./Musik"}, Action::Start, {tree.Root() + "Fotos", tree.Root() + "./Musik"}, ""},
      {{"--help"}, Action::Help, {}, ""},
      {{"-h", "--frob"}, Action::Help, {}, ""},
      {{"--version"}, Action::Version, {}, ""},
      {{"--", "--help"}, Action::Error, {}, "\"--help\" gibt es nicht."},
      {{"--frob"}, Action::Error, {}, "Unbekannte Option \"--frob\"."},
      {{"-x", root}, Action::Error, {}, "Unbekannte Option \"-x\"."},
      {{file}, Action::Error, {}, "\"" + file + "\" ist kein Verzeichnis."},
      {{root, "Fehlt"}, Action::Error, {}, "\"Fehlt\" gibt es nicht."},
      {{""}, Action::Error, {}, "Ein leeres Argument ist kein Verzeichnis."},
      {{deep}, Action::Start, {tree.Root() + deep}, ""},
      {{deep + "Fehlt"}, Action::Error, {}, "\"" + deep + "Fehlt\" gibt es nicht."},
      {{deep + FolderChain::Files[0]}, Action::Error, {}, "ist kein Verzeichnis."},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments, tree.Root(), German());
    const std::string what = c.arguments.empty() ? "(none)" : c.arguments.front().substr(0, 40);
    EXPECT_EQ(line.action, c.action) << what;
    EXPECT_EQ(line.folders, c.folders) << what;
    if (c.action == Action::Error) {
      EXPECT_EQ(line.error.substr(0, 9), "tavinor: ") << what;
      EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
    }
  }
}

TEST(CommandLine, OpenTakesOneSavedResultAndNoFolders) {
  TempTree tree;
  const std::string root = tree.Dir("Fotos");
  const std::string saved = tree.File("Ergebnis.tavinor", "");
  const struct {
    std::vector<std::string> arguments;
    std::string open;
    std::string error;
  } cases[] = {
      {{"--open", saved}, saved, ""},
      {{"--open=Ergebnis.tavinor"}, saved, ""},
      {{"--open", "--help"}, "", "\"--help\" gibt es nicht."},
      {{"--", "--open"}, "", "\"--open\" gibt es nicht."},
      {{"--open"}, "", "Die Option \"--open\" braucht eine Datei."},
      {{"--open="}, "", "Die Option \"--open\" braucht eine Datei."},
      {{"--open", "Fehlt.tavinor"}, "", "\"Fehlt.tavinor\" gibt es nicht."},
      {{"--open", root}, "", "\"" + root + "\" ist keine Datei."},
      {{"--open", saved, "--open", saved}, "", "\"--open\" darf nur einmal angegeben werden."},
      {{"--open", saved, root}, "", "nicht zusammen mit Verzeichnissen"},
      {{root, "--open", saved}, "", "nicht zusammen mit Verzeichnissen"},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments, tree.Root(), German());
    const std::string what = c.arguments.back();
    if (c.error.empty()) {
      EXPECT_EQ(line.action, Action::Start) << what << ": " << line.error;
      EXPECT_EQ(line.open, c.open) << what;
      EXPECT_TRUE(line.folders.empty()) << what;
    } else {
      EXPECT_EQ(line.action, Action::Error) << what;
      EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
    }
  }
}

// Qt's own options go to Qt, with one dash or two and their values, as in every Qt
// program; after "--" they are folders like any other argument.
TEST(CommandLine, QtsOptionsPassThrough) {
  TempTree tree;
  const std::string root = tree.Dir("Fotos");
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> folders, qt;
    std::string error;
  } cases[] = {
      {{"-style", "Fusion", root}, {root}, {"-style", "Fusion"}, ""},
      {{"--platform", "xcb", "-reverse", "-display", ":1"},
       {},
       {"--platform", "xcb", "-reverse", "-display", ":1"},
       ""},
      {{root, "-style=Fusion", "--stylesheet=a.qss"}, {root}, {"-style=Fusion", "--stylesheet=a.qss"}, ""},
      {{"-display"}, {}, {}, "Die Option \"-display\" braucht einen Wert."},
      {{"-styles", root}, {}, {}, "Unbekannte Option \"-styles\"."},
      {{"--", "-reverse"}, {}, {}, "\"-reverse\" gibt es nicht."},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments, tree.Root(), German());
    const std::string what = c.arguments.front();
    if (!c.error.empty()) {
      EXPECT_EQ(line.action, Action::Error) << what;
      EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
      continue;
    }
    EXPECT_EQ(line.action, Action::Start) << what << ": " << line.error;
    EXPECT_EQ(line.folders, c.folders) << what;
    EXPECT_EQ(line.qtOptions, c.qt) << what;
  }
}

class ShowWatch : public QObject {
 public:
  explicit ShowWatch(std::function<void()> shown) : shown_(std::move(shown)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) shown_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> shown_;
};

// The result given on the command line is opened once the main window is up, as the menu
// opens one.
TEST(CommandLine, TheResultGivenIsShownOnceTheWindowIsUp) {
  TempTree tree;
  tree.File("a/Lied.mp3", "gleich");
  tree.File("b/Lied.mp3", "gleich");
  SavedResult result;
  result.Groups.push_back({6, {}});
  for (const char* folder : {"a/", "b/"})
    result.Groups[0].Members.push_back({RecordOf(tree.Root() + folder, "Lied.mp3"), true, false});
  const std::string saved = tree.Root() + "Lieder.tavinor";
  ASSERT_EQ(WriteResultFile(saved, result), 0);
  const CommandLine line = ParseCommandLine({"--open", "Lieder.tavinor"}, tree.Root(), German());
  ASSERT_EQ(line.action, Action::Start) << line.error;

  TApplication app;
  TMainForm* main = app.Forms().MainForm;
  // Looked at the moment the window is shown, not on a timer that a busy machine may
  // let slip past it.
  bool shown = false, shownFirst = false;
  ShowWatch watch([&] {
    if (!shown) shownFirst = main->Tree().FirstNode() == NoNode;
    shown = true;
  });
  main->installEventFilter(&watch);
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    if (main->Tree().FirstNode() != NoNode) main->close();
  });
  user.start(10);
  EXPECT_EQ(app.Run(line.folders, line.open), 0);
  EXPECT_TRUE(shownFirst);
  EXPECT_EQ(main->ScanObject().CountNodes(nkDuplicate), 2);
  EXPECT_EQ(main->Tree().CheckedCount(), 2u);
}

// The real program, with no screen: a window it tried to open would end it otherwise.
struct Outcome {
  int code;
  QString out, err;
};
// In folder, when given (a working folder of any length); on a desktop whose LANG is lang,
// when given, and German otherwise.
Outcome RunProgram(const QStringList& arguments, const std::string& folder = {},
                   const QString& lang = {}) {
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  if (!lang.isEmpty()) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
      env.remove(name);
    env.insert("LANG", lang);
  }
  program.setProcessEnvironment(env);
  // The program inherits the working folder, which is entered relative to the one before.
  const int before = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  bool entered = ::chdir("/") == 0;
  for (const QString& step : QString::fromStdString(folder).split(u'/', Qt::SkipEmptyParts))
    entered = entered && ::chdir(step.toStdString().c_str()) == 0;
  if (entered)
    program.start(TAVINOR_PROGRAM, arguments);
  if (before >= 0) {
    EXPECT_EQ(::fchdir(before), 0);
    ::close(before);
  }
  if (!entered)
    return {-3, {}, {}};
  if (!program.waitForFinished(20000)) {
    program.kill();
    program.waitForFinished();
    return {-1, {}, {}};
  }
  return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2,
          QString::fromUtf8(program.readAllStandardOutput()),
          QString::fromUtf8(program.readAllStandardError())};
}

TEST(CommandLine, TheProgramAnswersWithoutAWindow) {
  TempTree tree;
  const std::string file = tree.File("Brief.txt", "x");
  const Outcome help = RunProgram({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.startsWith("Aufruf: tavinor [VERZEICHNIS...]\n")) << help.out.toStdString();
  EXPECT_TRUE(help.out.contains("--open DATEI")) << help.out.toStdString();
  EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
  const Outcome version = RunProgram({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, QStringLiteral("Tavinor ") + TAVINOR_VERSION_TEXT + "\n");
  for (const QStringList& wrong :
       {QStringList{"--gibt-es-nicht"}, QStringList{file.c_str()}, QStringList{"/gibt/es/nicht"},
        QStringList{"--open", "/gibt/es/nicht.tavinor"}}) {
    const Outcome bad = RunProgram(wrong);
    EXPECT_EQ(bad.code, 2) << wrong.front().toStdString();
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_TRUE(bad.err.startsWith("tavinor: ")) << bad.err.toStdString();
  }
}

// The real program hands Qt's options to Qt: Qt names a platform or a display it cannot
// use (and ends the program itself), and warns of a style it does not have while the
// program starts, instead of the command line refusing them.
TEST(CommandLine, TheProgramHandsQtsOptionsToQt) {
  const Outcome platform = RunProgram({"-reverse", "--platform", "keine"});
  EXPECT_NE(platform.code, 2);
  EXPECT_FALSE(platform.err.startsWith("tavinor: ")) << platform.err.toStdString();
  EXPECT_TRUE(platform.err.contains("\"keine\"")) << platform.err.toStdString();
  const Outcome display = RunProgram({"-platform", "xcb", "-display", ":65000"});
  EXPECT_NE(display.code, 2);
  EXPECT_TRUE(display.err.contains(":65000")) << display.err.toStdString();

  TempTree home;
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.Dir("config")));
  env.insert("XDG_CACHE_HOME", QString::fromStdString(home.Dir("cache")));
  program.setProcessEnvironment(env);
  program.setReadChannel(QProcess::StandardError);
  program.start(TAVINOR_PROGRAM, {"-platform", "offscreen", "-style", "KeinStil", "-reverse"});
  ASSERT_TRUE(program.waitForStarted());
  QString err;
  while (!err.contains("KeinStil") && program.state() == QProcess::Running &&
         program.waitForReadyRead(30000))
    err += QString::fromUtf8(program.readAllStandardError());
  EXPECT_TRUE(err.contains("'KeinStil'")) << err.toStdString();
  EXPECT_EQ(program.state(), QProcess::Running) << "the program ended: " << err.toStdString();
  program.kill();
  program.waitForFinished();
}

// On an English desktop the help and the errors are English.
TEST(CommandLine, TheProgramAnswersInTheDesktopsLanguage) {
  const Outcome help = RunProgram({"--help"}, {}, "en_US.UTF-8");
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: tavinor [FOLDER...]\n       tavinor --open FILE\n"
                                  "Finds duplicate files"))
      << help.out.toStdString();
  EXPECT_TRUE(help.out.contains("\"File > Open results...\"")) << help.out.toStdString();
  const Outcome missing = RunProgram({"/gibt/es/nicht"}, {}, "en_GB.UTF-8");
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.err, "tavinor: \"/gibt/es/nicht\" does not exist.\n"
                         "Usage: tavinor [FOLDER...]\n       tavinor --open FILE\n"
                         "More with: tavinor --help\n");
  // German as the first language the program speaks.
  const Outcome german = RunProgram({"--help"}, {}, "de_AT.UTF-8");
  EXPECT_TRUE(german.out.startsWith("Aufruf: tavinor [VERZEICHNIS...]\n")) << german.out.toStdString();
}

// Started in a working folder longer than PATH_MAX, the program finds a folder there by
// its relative name and still names one that is missing. Past the command line it wants a
// screen, which it has not: that ends it otherwise than with the command line's status 2.
TEST(CommandLine, TheProgramInAWorkingFolderLongerThanPathMax) {
  TempTree tree;
  const FolderChain chain(tree.Root(), 25, std::string(200, 'n'));
  const std::string inside = chain.Path(24);
  ASSERT_GT(inside.size(), size_t(PATH_MAX));
  const Outcome found = RunProgram({QString(200, u'n')}, inside);
  EXPECT_NE(found.code, -1) << "did not end";
  EXPECT_NE(found.code, 2) << found.err.toStdString();
  EXPECT_FALSE(found.err.startsWith("tavinor: ")) << found.err.toStdString();
  const Outcome missing = RunProgram({"Fehlt"}, inside);
  EXPECT_EQ(missing.code, 2);
  EXPECT_TRUE(missing.err.startsWith("tavinor: \"Fehlt\" gibt es nicht."))
      << missing.err.toStdString();
}

// A folder on a mount whose server never answers, given as it is or through a link on a
// local file system: the command line takes it unseen, the main window comes up, the
// search waits for the folder with the progress window alive and says so, and Stop ends
// the wait. Whatever waits on the mount instead is cut loose by the mount's watchdog.
TEST(CommandLine, AFolderOnAMountThatNeverAnswersHangsNothing) {
  TempTree tree;
  const DeadMount server(tree.Dir("Server"));
  if (!server.Mounted())
    GTEST_SKIP() << "mounting FUSE needs root and /dev/fuse";
  ASSERT_EQ(::symlink((server.Dir() + "Fotos").c_str(), (tree.Root() + "zum-server").c_str()), 0);
  tree.File("lokal/a.txt", "gleich");
  tree.File("lokal/b.txt", "gleich");
  const CommandLine line =
      ParseCommandLine({"lokal", "zum-server", server.Dir() + "Fotos"}, tree.Root(),
                       German());
  ASSERT_EQ(line.action, Action::Start) << line.error;
  EXPECT_EQ(line.folders,
            (std::vector<std::string>{tree.Root() + "lokal", tree.Root() + "zum-server",
                                      server.Dir() + "Fotos"}));
  ASSERT_FALSE(server.Cut());

  TApplication app;
  const TForms& forms = app.Forms();
  bool shown = false, started = false;
  QString waiting;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    shown = shown || forms.MainForm->isVisible();
    // The progress window's "Schließen" is usable only when no search runs.
    const bool running = !forms.StatusForm->CancelButton->isEnabled();
    started = started || running;
    const QString status = forms.StatusForm->StatusLabelContent->text();
    if (running && waiting.isEmpty() && status.startsWith("Warte auf")) {
      waiting = status;
      forms.StatusForm->StopButton->click();
    } else if ((started && !running && forms.MainForm->isVisible()) || server.Cut()) {
      // Closed once the window is back after the search: a busy machine may show it late.
      forms.MainForm->close();
    }
  });
  user.start(20);
  EXPECT_EQ(app.Run(line.folders), 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(waiting.toStdString(), "Warte auf Antwort von \"" + tree.Root() + "zum-server\"...");
  EXPECT_TRUE(forms.MainForm->ScanObject().Stopped);
  EXPECT_FALSE(server.Cut()) << "the program waited on the mount";
}

}  // namespace
