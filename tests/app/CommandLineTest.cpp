// Tests of the command line: folders to search at start, help, the version, and wrong
// arguments, which end the program with a message and no window.
#include "../support/TempTree.h"
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

using Action = CommandLine::Action;

TEST(CommandLine, Table) {
  TempTree tree;
  const std::string root = tree.Dir("Fotos");  // ends with '/'
  tree.Dir("Musik");
  const std::string file = tree.File("Brief.txt", "x");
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
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments, tree.Root());
    const std::string what = c.arguments.empty() ? "(none)" : c.arguments.front();
    EXPECT_EQ(line.action, c.action) << what;
    EXPECT_EQ(line.folders, c.folders) << what;
    if (c.action == Action::Error) {
      EXPECT_EQ(line.error.substr(0, 9), "tavinor: ") << what;
      EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
    }
  }
}

// The real program, with no screen: a window it tried to open would end it otherwise.
struct Outcome {
  int code;
  QString out, err;
};
Outcome RunProgram(const QStringList& arguments) {
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.remove("QT_QPA_PLATFORM");
  program.setProcessEnvironment(env);
  program.start(TAVINOR_PROGRAM, arguments);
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
  EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
  const Outcome version = RunProgram({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, QStringLiteral("Tavinor ") + TAVINOR_VERSION_TEXT + "\n");
  for (const QStringList& wrong : {QStringList{"--gibt-es-nicht"}, QStringList{file.c_str()},
                                   QStringList{"/gibt/es/nicht"}}) {
    const Outcome bad = RunProgram(wrong);
    EXPECT_EQ(bad.code, 2) << wrong.front().toStdString();
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_TRUE(bad.err.startsWith("tavinor: ")) << bad.err.toStdString();
  }
}

}  // namespace
