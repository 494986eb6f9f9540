// SPDX-License-Identifier: GPL-3.0-or-later
// Reading desktop entries and mimeapps.list files, and expanding Exec lines.
#include "platform/DesktopApplications.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

namespace {

// Wraps text for /bin/sh so that it stays one word whatever it holds.
QString ShellQuoted(const QString& text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

struct Word {
  QString text;
  bool quoted = false;
};

// Splits an Exec value at blanks outside quotes. Besides the double quotes of the
// desktop entry rules, backslashes and single quotes outside them are taken as a shell
// would, since many entries in the wild rely on that.
std::optional<QList<Word>> SplitExec(const QString& exec) {
  enum class State { Plain, Double, Single } state = State::Plain;
  QList<Word> words;
  Word current;
  bool inWord = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    const bool hasNext = i + 1 < exec.size();
    switch (state) {
    case State::Double:
      if (c == QLatin1Char('\\') && hasNext && QStringLiteral("\"`$\\").contains(exec[i + 1]))
        current.text += exec[++i];
      else if (c == QLatin1Char('"'))
        state = State::Plain;
      else
        current.text += c;
      break;
    case State::Single:
      if (c == QLatin1Char('\''))
        state = State::Plain;
      else
        current.text += c;
      break;
    case State::Plain:
      if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
        if (inWord)
          words.push_back(current);
        current = Word();
        inWord = false;
      } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        state = c == QLatin1Char('"') ? State::Double : State::Single;
        current.quoted = true;
        inWord = true;
      } else if (c == QLatin1Char('\\') && hasNext) {
        current.text += exec[++i];
        inWord = true;
      } else {
        current.text += c;
        inWord = true;
      }
      break;
    }
  }
  if (state != State::Plain)
    return std::nullopt;
  if (inWord)
    words.push_back(current);
  return words;
}

bool IsFileCode(QChar code) {
  return QStringLiteral("fFuU").contains(code);
}

QString HomeFolder() {
  return QDir::homePath();
}

// An XDG variable's folders, or the rule's default when it is unset or empty.
QStringList XdgDirs(const char* variable, const QStringList& fallback) {
  QStringList dirs;
  for (const QString& dir :
       qEnvironmentVariable(variable).split(QLatin1Char(':'), Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(dir))  // the rules say relative entries are to be ignored
      dirs << dir;
  return dirs.isEmpty() ? fallback : dirs;
}

QString XdgHome(const char* variable, const QString& fallback) {
  const QString dir = qEnvironmentVariable(variable);
  return QDir::isAbsolutePath(dir) ? dir : fallback;
}

// A list value (MimeType=, mimeapps.list entries): ';'-separated, "\;" is a literal ';'.
QStringList SplitList(const QString& value) {
  QStringList items;
  QString item;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] == QLatin1Char('\\') && i + 1 < value.size() && value[i + 1] == QLatin1Char(';')) {
      item += QLatin1Char(';');
      ++i;
    } else if (value[i] == QLatin1Char(';')) {
      if (!item.trimmed().isEmpty())
        items << item.trimmed();
      item.clear();
    } else {
      item += value[i];
    }
  }
  if (!item.trimmed().isEmpty())
    items << item.trimmed();
  return items;
}

// The key=value pairs of one group of a desktop-entry style file; values as written.
QHash<QString, QHash<QString, QString>> ReadGroups(const QString& path) {
  QHash<QString, QHash<QString, QString>> groups;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return groups;
  QString group;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
      continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      group = line.mid(1, line.size() - 2);
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0 || group.isEmpty())
      continue;
    auto& entries = groups[group];
    const QString key = line.left(eq).trimmed();
    if (!entries.contains(key))  // the first of repeated keys counts
      entries.insert(key, line.mid(eq + 1).trimmed());
  }
  return groups;
}

// The user's language as desktop entries name their localized keys, most specific first.
QStringList LocaleKeys() {
  const QString name = QLocale().name();  // "de_DE"
  QStringList keys{name};
  const qsizetype underscore = name.indexOf(QLatin1Char('_'));
  if (underscore > 0)
    keys << name.left(underscore);
  return keys;
}

bool ProgramExists(const QString& program) {
  if (program.contains(QLatin1Char('/')))
    return QFileInfo(program).isExecutable();
  return !QStandardPaths::findExecutable(program).isEmpty();
}

std::optional<DesktopApplication> ReadEntry(const QString& path, const QString& id) {
  const auto groups = ReadGroups(path);
  const auto group = groups.find(QStringLiteral("Desktop Entry"));
  if (group == groups.end())
    return std::nullopt;
  const auto& keys = *group;
  const auto value = [&](const char* key) {
    return UnescapeDesktopValue(keys.value(QLatin1String(key)));
  };
  if (value("Type") != QLatin1String("Application") || value("Hidden") == QLatin1String("true"))
    return std::nullopt;
  const QString tryExec = value("TryExec");
  if (!tryExec.isEmpty() && !ProgramExists(tryExec))
    return std::nullopt;
  DesktopApplication app;
  app.id = id;
  app.file = path;
  app.exec = value("Exec");
  if (app.exec.isEmpty())
    return std::nullopt;
  app.name = value("Name");
  for (const QString& locale : LocaleKeys()) {
    const QString localized = keys.value(QStringLiteral("Name[%1]").arg(locale));
    if (!localized.isEmpty()) {
      app.name = UnescapeDesktopValue(localized);
      break;
    }
  }
  if (app.name.isEmpty())
    app.name = id;
  app.icon = value("Icon");
  app.workingDir = value("Path");
  app.terminal = value("Terminal") == QLatin1String("true");
  app.mimeTypes = SplitList(keys.value(QStringLiteral("MimeType")));
  return app;
}

}  // namespace

QString UnescapeDesktopValue(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const QChar next = value[++i];
    switch (next.unicode()) {
    case 's':
      out += QLatin1Char(' ');
      break;
    case 'n':
      out += QLatin1Char('\n');
      break;
    case 't':
      out += QLatin1Char('\t');
      break;
    case 'r':
      out += QLatin1Char('\r');
      break;
    case '\\':
      out += QLatin1Char('\\');
      break;
    default:  // not a string escape: left for the list and Exec rules to read
      out += QLatin1Char('\\');
      out += next;
    }
  }
  return out;
}

QStringList ExpandExec(const QString& exec, const ExecFields& fields) {
  const auto words = SplitExec(exec);
  if (!words)
    return {};
  // The program must be named outright: "%f" alone would run the document itself.
  if (words->isEmpty() ||
      QString(words->first().text).remove(QLatin1String("%%")).contains(QLatin1Char('%')))
    return {};
  QStringList args;
  bool fileGiven = false;
  for (const Word& word : *words) {
    const QString& text = word.text;
    if (text.size() == 2 && text[0] == QLatin1Char('%') && IsFileCode(text[1])) {
      const bool url = text[1].toLower() == QLatin1Char('u');
      args << (url ? fields.url : fields.file);
      fileGiven = true;
      continue;
    }
    if (text == QLatin1String("%i")) {
      if (!fields.icon.isEmpty())
        args << QStringLiteral("--icon") << fields.icon;
      continue;
    }
    QString expanded;
    bool hadCode = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i] != QLatin1Char('%') || i + 1 == text.size()) {
        expanded += text[i];
        continue;
      }
      const QChar code = text[++i];
      hadCode = true;
      if (code == QLatin1Char('%')) {
        expanded += QLatin1Char('%');
      } else if (IsFileCode(code)) {
        const QString& value = code.toLower() == QLatin1Char('u') ? fields.url : fields.file;
        // Inside a quoted command text (sh -c "viewer %f") a bare name could end the
        // command early; quoting it for the shell keeps a hostile name a mere name.
        expanded += word.quoted ? ShellQuoted(value) : value;
        fileGiven = true;
      } else if (code == QLatin1Char('c')) {
        expanded += fields.name;
      } else if (code == QLatin1Char('k')) {
        expanded += fields.entry;
      }
      // %i inside a word and the deprecated or unknown codes are dropped.
    }
    if (expanded.isEmpty() && hadCode && !word.quoted)
      continue;
    args << expanded;
  }
  if (!fileGiven && !fields.file.isEmpty())
    args << fields.file;
  if (args.isEmpty() || args.first().isEmpty())
    return {};
  return args;
}

QStringList LaunchCommand(const DesktopApplication& app, const QString& file, const QString& url) {
  ExecFields fields;
  fields.file = file;
  fields.url = url;
  fields.icon = app.icon;
  fields.name = app.name;
  fields.entry = app.file;
  QStringList command = ExpandExec(app.exec, fields);
  if (!command.isEmpty() && app.terminal) {
    // Debian's alternative for the terminal emulator; every choice of it accepts "-e".
    const QString terminal = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
    if (!terminal.isEmpty())
      command = QStringList{terminal, QStringLiteral("-e")} + command;
  }
  return command;
}

DesktopApplications::DesktopApplications() {
  const QString home = HomeFolder();
  configDirs_ << XdgHome("XDG_CONFIG_HOME", home + QLatin1String("/.config"))
              << XdgDirs("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
  dataDirs_ << XdgHome("XDG_DATA_HOME", home + QLatin1String("/.local/share"))
            << XdgDirs("XDG_DATA_DIRS",
                       {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
  for (const QString& desktop :
       qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
    desktops_ << desktop.toLower();
  Load();
}

DesktopApplications::DesktopApplications(QStringList configDirs, QStringList dataDirs,
                                         QStringList desktops)
    : configDirs_(std::move(configDirs)),
      dataDirs_(std::move(dataDirs)),
      desktops_(std::move(desktops)) {
  Load();
}

void DesktopApplications::Load() {
  QSet<QString> seen;
  for (const QString& dataDir : dataDirs_) {
    const QString root = dataDir + QLatin1String("/applications");
    QDirIterator it(root, {QStringLiteral("*.desktop")}, QDir::Files,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    QStringList files;
    while (it.hasNext())
      files << it.next();
    files.sort();  // a stable order for the entries of one folder
    for (const QString& path : files) {
      QString id = QDir(root).relativeFilePath(path);
      id.replace(QLatin1Char('/'), QLatin1Char('-'));
      // An entry of higher precedence hides its namesakes, even a hidden (deleted) one.
      if (seen.contains(id))
        continue;
      seen.insert(id);
      if (auto app = ReadEntry(path, id))
        apps_.push_back(std::move(*app));
    }
  }
  const auto readLists = [&](const QString& dir) {
    for (const QString& desktop : desktops_)
      ReadMimeAppsList(dir + QLatin1Char('/') + desktop + QLatin1String("-mimeapps.list"));
    ReadMimeAppsList(dir + QLatin1String("/mimeapps.list"));
  };
  for (const QString& dir : configDirs_)
    readLists(dir);
  for (const QString& dir : dataDirs_)
    readLists(dir + QLatin1String("/applications"));
}

void DesktopApplications::ReadMimeAppsList(const QString& file) {
  if (!QFileInfo::exists(file))
    return;
  const auto groups = ReadGroups(file);
  QHash<QString, Associations> list;
  const auto take = [&](const char* group, QStringList Associations::*field) {
    const auto entries = groups.value(QLatin1String(group));
    for (auto it = entries.begin(); it != entries.end(); ++it)
      list[it.key()].*field = SplitList(it.value());
  };
  take("Default Applications", &Associations::defaults);
  take("Added Associations", &Associations::added);
  take("Removed Associations", &Associations::removed);
  lists_.push_back(std::move(list));
}

const DesktopApplication* DesktopApplications::Find(const QString& id) const {
  for (const DesktopApplication& app : apps_)
    if (app.id == id)
      return &app;
  return nullptr;
}

QStringList DesktopApplications::Associated(const QString& type) const {
  QStringList ids;
  QSet<QString> removed;
  // A removal hides associations of lower precedence: later lists and the entries' own
  // MimeType lines.
  for (const auto& list : lists_) {
    const Associations assoc = list.value(type);
    for (const QString& id : assoc.added)
      if (!removed.contains(id) && !ids.contains(id) && Find(id))
        ids << id;
    for (const QString& id : assoc.removed)
      removed.insert(id);
  }
  for (const DesktopApplication& app : apps_)
    if (app.mimeTypes.contains(type) && !removed.contains(app.id) && !ids.contains(app.id))
      ids << app.id;
  return ids;
}

std::optional<DesktopApplication> DesktopApplications::DefaultFor(const QStringList& types) const {
  // A default chosen for a type's ancestor (text/plain for source code) beats a mere
  // association of the type itself: the user picked it.
  for (const QString& type : types)
    for (const auto& list : lists_)
      for (const QString& id : list.value(type).defaults)
        if (const DesktopApplication* app = Find(id))
          return *app;
  for (const QString& type : types) {
    const QStringList ids = Associated(type);
    if (!ids.isEmpty())
      return *Find(ids.first());
  }
  return std::nullopt;
}

QList<DesktopApplication> DesktopApplications::ForTypes(const QStringList& types) const {
  QList<DesktopApplication> apps;
  QSet<QString> listed;
  if (auto app = DefaultFor(types)) {
    listed.insert(app->id);
    apps << *app;
  }
  for (const QString& type : types)
    for (const QString& id : Associated(type))
      if (!listed.contains(id)) {
        listed.insert(id);
        apps << *Find(id);
      }
  return apps;
}

QStringList DesktopApplications::TypeChain(const QString& mimeType) {
  const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
  if (!type.isValid())
    return {mimeType};
  QStringList chain{type.name()};
  for (const QString& ancestor : type.allAncestors())
    if (!chain.contains(ancestor) && ancestor != QLatin1String("application/octet-stream"))
      chain << ancestor;
  return chain;
}
