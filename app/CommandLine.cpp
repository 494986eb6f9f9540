// The command line.
#include "app/CommandLine.h"

#include <sys/stat.h>
#include <cerrno>

namespace {

const char* const Usage = "Aufruf: tavinor [VERZEICHNIS...]";

CommandLine Failed(const std::string& why) {
  CommandLine line;
  line.action = CommandLine::Action::Error;
  line.error = "tavinor: " + why + "\n" + Usage + "\nMehr mit: tavinor --help\n";
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             const std::string& workingDir) {
  CommandLine line;
  bool options = true;
  for (const std::string& argument : arguments) {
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
    if (options && argument.size() > 1 && argument[0] == '-')
      return Failed("Unbekannte Option \"" + argument + "\".");
    if (argument.empty())
      return Failed("Ein leeres Argument ist kein Verzeichnis.");
    const std::string folder =
        argument[0] == '/' ? argument
                           : workingDir + (workingDir.empty() || workingDir.back() != '/' ? "/" : "") +
                                 argument;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
      return Failed("\"" + argument + "\" gibt es nicht.");
    if (!S_ISDIR(st.st_mode))
      return Failed("\"" + argument + "\" ist kein Verzeichnis.");
    line.folders.push_back(folder);
  }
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
         "  -h, --help     diese Hilfe anzeigen und beenden\n"
         "      --version  die Version anzeigen und beenden\n"
         "  --             alle weiteren Argumente sind Verzeichnisse\n";
}

std::string VersionText() {
  return std::string("Tavinor ") + TAVINOR_VERSION + "\n";
}
