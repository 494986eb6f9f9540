// SPDX-License-Identifier: GPL-3.0-or-later
// The command line.
#include "app/CommandLine.h"

#include "engine/MountInfo.h"
#include "engine/RootFolder.h"

#include <QtGlobal>
#include <optional>
#include <string_view>

namespace {

// Usage is only the German source text, marked for the translation tools. Each use looks it up
// through ProgramTexts::Text, so the error message and the help text show it in the chosen
// language.
const char* const Usage = QT_TRANSLATE_NOOP("CommandLine",
                                            "Aufruf: tavinor [VERZEICHNIS...]\n"
                                            "       tavinor --open DATEI");

// The arguments are bytes of any kind; they go into the text as they are.
std::string Fill(const QString& pattern, const std::string& argument = {}) {
  // Only the first "%1" is replaced, as plain bytes after the conversion from QString, so a path
  // that is not valid UTF-8 goes into the text unchanged. For example, pattern "\"%1\" gibt es
  // nicht." with argument "x" gives "\"x\" gibt es nicht.". A pattern without "%1" is only
  // converted.
  std::string text = pattern.toStdString();
  const size_t at = text.find("%1");
  if (at != std::string::npos)
    text.replace(at, 2, argument);
  return text;
}

// Builds the Error result. Its text has four lines, each ending in a newline: the program name
// with the reason, the usage, and the hint to --help.
class Failure {
public:
  explicit Failure(const ProgramTexts& texts) : texts_(texts) {}
  CommandLine operator()(const char* why, const std::string& argument = {}) const {
    CommandLine line;
    line.action = CommandLine::Action::Error;
    // The reason is translated before Fill runs, so the translation has to keep its "%1" for the
    // argument to appear.
    line.error = "tavinor: " + Fill(texts_.Text("CommandLine", why), argument) + "\n" +
                 Fill(texts_.Text("CommandLine", Usage)) + "\n" +
                 Fill(texts_.Text("CommandLine", QT_TRANSLATE_NOOP("CommandLine",
                                                                   "Mehr mit: tavinor --help"))) +
                 "\n";
    return line;
  }

private:
  const ProgramTexts& texts_;
};

// The options that Qt takes from the command line of every program (QGuiApplication,
// QApplication and the X11 platform), by their name after the dash or two: those that take
// the next argument as their value, those that stand alone, and those whose value may
// follow "=".
constexpr std::string_view QtWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "geometry", "icon", "title", "session", "style",
    "stylesheet", "display", "name", "visual", "qmljsdebugger"};
constexpr std::string_view QtAlone[] = {"reverse", "widgetcount", "testability", "sync",
                                        "nograb", "dograb"};
// These names are also in QtWithValue. Alone, such a name takes the next argument as its value;
// written as "name=value", it carries its own value.
constexpr std::string_view QtWithEquals[] = {"style", "stylesheet", "qmljsdebugger"};

// None means the argument is not one of Qt's. Alone passes only the argument itself on to Qt.
// WithValue passes the following argument on too.
enum class QtOption { None, Alone, WithValue };

// One or two dashes are stripped, so "-style" and "--style" match alike. For example,
// "--style=fusion" matches no name exactly but has the prefix "style=", so it counts as Alone and
// the next argument is not taken.
QtOption QtOptionOf(const std::string& argument) {
  if (argument.size() < 2 || argument[0] != '-')
    return QtOption::None;
  std::string_view name(argument);
  name.remove_prefix(argument[1] == '-' ? 2 : 1);
  for (std::string_view o : QtWithValue)
    if (name == o)
      return QtOption::WithValue;
  for (std::string_view o : QtAlone)
    if (name == o)
      return QtOption::Alone;
  for (std::string_view o : QtWithEquals)
    if (name.size() > o.size() && name.substr(0, o.size()) == o && name[o.size()] == '=')
      return QtOption::Alone;
  return QtOption::None;
}

// Absolute: relative to workingDir, if there is one.
std::string Absolute(const std::string& argument, const std::string& workingDir) {
  // Reads argument[0], so the argument must not be empty; both callers reject an empty one first.
  // For example, "/home/u" with "docs" gives "/home/u/docs", and "/" with "docs" gives "/docs".
  return argument[0] == '/' || workingDir.empty()
             ? argument
             : workingDir + (workingDir.back() != '/' ? "/" : "") + argument;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             const std::string& workingDir, const ProgramTexts& texts) {
  const Failure Failed(texts);
  CommandLine line;
  // The mount table is read at most once, and only when the first path needs checking.
  std::optional<MountInfo> mounts;
  // After "--", every argument is a folder, even "--help" or "-x".
  bool options = true;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options && argument == "--") {
      options = false;
      continue;
    }
    // Arguments are handled strictly in order, so an error found before --help is reported, and
    // anything after it is never looked at.
    if (options && (argument == "--help" || argument == "-h")) {
      line.action = CommandLine::Action::Help;
      return line;
    }
    if (options && argument == "--version") {
      line.action = CommandLine::Action::Version;
      return line;
    }
    if (options && (argument == "--open" || argument.rfind("--open=", 0) == 0)) {
      std::string file;
      if (argument == "--open") {
        if (i + 1 == arguments.size())
          return Failed(QT_TRANSLATE_NOOP("CommandLine", "Die Option \"--open\" braucht eine Datei."));
        file = arguments[++i];
      } else {
        // The text after the seven characters of "--open=".
        file = argument.substr(7);
      }
      // Checked after the value is read, so a second --open fails even when its file exists.
      if (!line.open.empty())
        return Failed(QT_TRANSLATE_NOOP("CommandLine",
                                      "Die Option \"--open\" darf nur einmal angegeben werden."));
      if (file.empty())
        return Failed(QT_TRANSLATE_NOOP("CommandLine", "Die Option \"--open\" braucht eine Datei."));
      line.open = Absolute(file, workingDir);
      if (!mounts)
        mounts = MountInfo::OfThisProcess();
      // Found as a folder is: links followed step by step, a mount that may hang untouched.
      switch (FindRootFolder(line.open, &*mounts).state) {
      case RootFolder::State::Missing:
        return Failed(QT_TRANSLATE_NOOP("CommandLine", "\"%1\" gibt es nicht."), file);
      case RootFolder::State::Folder:
        return Failed(QT_TRANSLATE_NOOP("CommandLine", "\"%1\" ist keine Datei."), file);
      // NotFolder is the expected case. A file on a mount that may hang is accepted without being
      // opened.
      case RootFolder::State::NotFolder:
      case RootFolder::State::MayHang:
        break;
      }
      continue;
    }
    // After "--", Qt's options are no longer recognized and fall through to be checked as folders.
    if (const QtOption qt = options ? QtOptionOf(argument) : QtOption::None;
        qt != QtOption::None) {
      line.qtOptions.push_back(argument);
      if (qt == QtOption::WithValue) {
        if (i + 1 == arguments.size())
          return Failed(QT_TRANSLATE_NOOP("CommandLine", "Die Option \"%1\" braucht einen Wert."),
                        argument);
        // Kept directly after its option, so QApplication sees the pair in its original order.
        line.qtOptions.push_back(arguments[++i]);
      }
      continue;
    }
    // A lone "-" is not taken as an option; it is treated as a relative folder named "-".
    if (options && argument.size() > 1 && argument[0] == '-')
      return Failed(QT_TRANSLATE_NOOP("CommandLine", "Unbekannte Option \"%1\"."), argument);
    // This check has to come before Absolute, which reads the first character.
    if (argument.empty())
      return Failed(QT_TRANSLATE_NOOP("CommandLine", "Ein leeres Argument ist kein Verzeichnis."));
    // Without a working folder (gone, or out of reach), a relative folder leads nowhere.
    const std::string folder = Absolute(argument, workingDir);
    // Step by step, so that no path is too long; a folder on a mount that may hang is
    // left to the search, which waits for it with the windows alive.
    if (!mounts)
      mounts = MountInfo::OfThisProcess();
    switch (FindRootFolder(folder, &*mounts).state) {
    case RootFolder::State::Missing:
      return Failed(QT_TRANSLATE_NOOP("CommandLine", "\"%1\" gibt es nicht."), argument);
    case RootFolder::State::NotFolder:
      return Failed(QT_TRANSLATE_NOOP("CommandLine", "\"%1\" ist kein Verzeichnis."), argument);
    case RootFolder::State::Folder:
    case RootFolder::State::MayHang:
      break;
    }
    // Stored in its absolute form. The same folder given twice is stored twice.
    line.folders.push_back(folder);
  }
  // Checked only after the loop, so it makes no difference whether --open comes before or after
  // the folders.
  if (!line.open.empty() && !line.folders.empty())
    return Failed(QT_TRANSLATE_NOOP(
        "CommandLine",
        "Ein gespeichertes Ergebnis kann nicht zusammen mit Verzeichnissen geöffnet werden."));
  return line;
}

// The usage followed by the description, each in the chosen language. Neither text contains "%1",
// so Fill only converts them.
std::string HelpText(const ProgramTexts& texts) {
  return Fill(texts.Text("CommandLine", Usage)) + "\n" +
         Fill(texts.Text(
             "CommandLine",
             QT_TRANSLATE_NOOP(
                 "CommandLine",
         "Findet doppelte Dateien: Dateien gleicher Größe werden Byte für Byte verglichen,\n"
         "jede Gruppe gleicher Dateien wird angezeigt, die größten zuerst.\n"
         "\n"
         "Mit Verzeichnissen startet Tavinor und durchsucht sie sofort, wie nach der Wahl\n"
         "auf der Seite \"Verzeichnisse\" der Suche; ohne startet es leer.\n"
         "\n"
         "  -h, --help          diese Hilfe anzeigen und beenden\n"
         "      --version       die Version anzeigen und beenden\n"
         "      --open DATEI    ein gespeichertes Ergebnis öffnen, wie mit\n"
         "                      \"Datei > Ergebnisse öffnen...\"\n"
         "  --                  alle weiteren Argumente sind Verzeichnisse\n"
         "\n"
         "Dazu nimmt Tavinor die Optionen jedes Qt-Programms an, etwa -style NAME,\n"
         "-platform NAME, -display ANZEIGE und -reverse.\n")));
}

std::string VersionText() {
  return std::string("Tavinor ") + TAVINOR_VERSION + "\n";
}
