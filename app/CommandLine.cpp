// The command line.
#include "app/CommandLine.h"

#include "engine/MountInfo.h"
#include "engine/RootFolder.h"

#include <optional>

namespace {

const char* const Usage =
    "Aufruf: tavinor [VERZEICHNIS...]\n"
    "       tavinor --open DATEI";

CommandLine Failed(const std::string& why) {
  CommandLine line;
  line.action = CommandLine::Action::Error;
  line.error = "tavinor: " + why + "\n" + Usage + "\nMehr mit: tavinor --help\n";
  return line;
}

// Absolute: relative to workingDir, if there is one.
std::string Absolute(const std::string& argument, const std::string& workingDir) {
  return argument[0] == '/' || workingDir.empty()
             ? argument
             : workingDir + (workingDir.back() != '/' ? "/" : "") + argument;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             const std::string& workingDir) {
  CommandLine line;
  std::optional<MountInfo> mounts;
  bool options = true;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options && argument == "--") {
      options = false;
      continue;
    }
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
          return Failed("Die Option \"--open\" braucht eine Datei.");
        file = arguments[++i];
      } else {
        file = argument.substr(7);
      }
      if (!line.open.empty())
        return Failed("Die Option \"--open\" darf nur einmal angegeben werden.");
      if (file.empty())
        return Failed("Die Option \"--open\" braucht eine Datei.");
      line.open = Absolute(file, workingDir);
      if (!mounts)
        mounts = MountInfo::OfThisProcess();
      // Found as a folder is: links followed step by step, a mount that may hang untouched.
      switch (FindRootFolder(line.open, &*mounts).state) {
      case RootFolder::State::Missing:
        return Failed("\"" + file + "\" gibt es nicht.");
      case RootFolder::State::Folder:
        return Failed("\"" + file + "\" ist keine Datei.");
      case RootFolder::State::NotFolder:
      case RootFolder::State::MayHang:
        break;
      }
      continue;
    }
    if (options && argument.size() > 1 && argument[0] == '-')
      return Failed("Unbekannte Option \"" + argument + "\".");
    if (argument.empty())
      return Failed("Ein leeres Argument ist kein Verzeichnis.");
    // Without a working folder (gone, or out of reach), a relative folder leads nowhere.
    const std::string folder = Absolute(argument, workingDir);
    // Step by step, so that no path is too long; a folder on a mount that may hang is
    // left to the search, which waits for it with the windows alive.
    if (!mounts)
      mounts = MountInfo::OfThisProcess();
    switch (FindRootFolder(folder, &*mounts).state) {
    case RootFolder::State::Missing:
      return Failed("\"" + argument + "\" gibt es nicht.");
    case RootFolder::State::NotFolder:
      return Failed("\"" + argument + "\" ist kein Verzeichnis.");
    case RootFolder::State::Folder:
    case RootFolder::State::MayHang:
      break;
    }
    line.folders.push_back(folder);
  }
  if (!line.open.empty() && !line.folders.empty())
    return Failed(
        "Ein gespeichertes Ergebnis kann nicht zusammen mit Verzeichnissen geöffnet werden.");
  return line;
}

std::string HelpText() {
  return std::string(Usage) +
         "\n"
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
         "  --                  alle weiteren Argumente sind Verzeichnisse\n";
}

std::string VersionText() {
  return std::string("Tavinor ") + TAVINOR_VERSION + "\n";
}
