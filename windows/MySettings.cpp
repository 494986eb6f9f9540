// SPDX-License-Identifier: GPL-3.0-or-later
// Settings persistence.
#include "windows/MySettings.h"

#include "engine/MyFunctions.h"
#include "engine/NodeCompare.h"
#include "engine/ProtectedFolders.h"
#include "platform/MyShell.h"
#include "platform/Registry.h"
#include "windows/Options.h"
#include "windows/WindowPlaces.h"

#include <QCoreApplication>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <unordered_set>

namespace {
const QString MainKey = QStringLiteral("\\Software\\Orv\\Tavinor");
const QString ExportKey = MainKey + QStringLiteral("\\Export");
const QString ColorsKey = MainKey + QStringLiteral("\\Colors");
const QString StatusKey = MainKey + QStringLiteral("\\Status");
const QString ToolbarsKey = MainKey + QStringLiteral("\\Toolbars");
// One value per protected folder, named by its number, in the list's order.
const QString ProtectedKey = MainKey + QStringLiteral("\\ProtectedFolders");
// The search filter, and its excluded folders one value each.
const QString SearchKey = MainKey + QStringLiteral("\\Search");
const QString ExcludedKey = SearchKey + QStringLiteral("\\ExcludedFolders");
// The path a damaged settings file was set aside under, in the file written in its place.
// Until the settings are saved again it says that they are the defaults and the protected
// folders those read from the damaged file, and every start says so.
const QString DamagedFileValue = QStringLiteral("DamagedFile");
// More would make the options page slow to fill; each is looked up once per search.
constexpr size_t MaxExcluded = 10000;
// Room kept for the settings of fixed size when a protected folder is added.
constexpr qint64 OtherSettings = qint64(64) << 10;
// The revision of our toolbar record; a record of another revision is not restored.
const QString ToolbarRevision = QStringLiteral("Qt6-1");

const QString Caption = QStringLiteral("Tavinor");

// Colours are kept as 0x00BBGGRR, red in the lowest byte.
int32_t ColorNumber(QColor c) {
  return c.red() | (c.green() << 8) | (c.blue() << 16);
}
QColor ColorOf(int32_t number) {
  return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

// A path is stored as text where it is text (UTF-8 without control characters), else as
// its bytes: either way it comes back exactly as it was.
bool IsPlainText(std::string_view bytes) {
  bool ascii = true;
  for (const unsigned char c : bytes) {
    if (c < 0x20 || c == 0x7F)
      return false;
    ascii = ascii && c < 0x80;
  }
  if (ascii)
    return true;
  const QByteArray raw = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
  return QString::fromUtf8(raw).toUtf8() == raw;
}

void WritePath(RegistryKey& key, const QString& name, const std::string& path) {
  if (IsPlainText(path))
    key.WriteString(name, QString::fromUtf8(path.data(), qsizetype(path.size())));
  else
    key.WriteBinary(name, QByteArray::fromStdString(path));
}

std::string ReadPath(const RegistryKey& key, const QString& name) {
  if (key.KindOf(name) == REG_BINARY)
    return key.ReadBinary(name).toStdString();
  return key.ReadString(name).toUtf8().toStdString();
}

// The bytes a path takes in the settings file, at most.
qint64 StoredSize(const std::string& path) {
  if (!IsPlainText(path))
    return 4 * qint64(path.size()) + 24;
  return qint64(path.size() + std::count(path.begin(), path.end(), '"') +
                std::count(path.begin(), path.end(), '\\')) +
         24;
}

// Reads one value: a value that cannot be read is left out and says why; the others are
// read all the same.
template <class F>
void ReadValue(QStringList& problems, F&& read) {
  try {
    read();
  } catch (const std::exception& e) {
    problems << QString::fromUtf8(e.what());
  }
}

// "310,85,120,140,140,450,": column widths by column index.
QString ColumnWidthsToText(const std::vector<int>& widths) {
  QString text;
  for (const int width : widths)
    text += QString::number(width) + u',';
  return text;
}

// The widths of such a text when it has one item per column of the result list, else none;
// -1 from an item on that is not a number, which problem then names.
std::vector<int> ColumnWidthsFromText(const QString& text, QString& problem) {
  QString lines = text;
  lines.replace(u',', u'\n');
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (lines.endsWith(u'\n'))
    lines.chop(1);
  const QStringList items = lines.isEmpty() ? QStringList() : lines.split(u'\n');
  if (items.size() != ResultColumnCount)
    return {};
  std::vector<int> widths(size_t(items.size()), -1);
  for (qsizetype c = 0; c < items.size(); ++c) {
    bool ok = false;
    const int width = items[c].trimmed().toInt(&ok, 10);
    if (!ok) {
      problem = QCoreApplication::translate("MySettings", "'%1' ist kein gültiger Integerwert.")
                    .arg(items[c]);
      break;
    }
    widths[size_t(c)] = std::max(width, 0);
  }
  return widths;
}

void ReadMainKey(const RegistryKey& key, Options& options, WindowPlaces& places,
                 QStringList& problems) {
  const auto has = [&](const char* name) { return key.ValueExists(QString::fromLatin1(name)); };
  const auto integer = [&](const char* name, std::optional<int>& value) {
    if (has(name))
      ReadValue(problems, [&] { value = key.ReadInteger(QString::fromLatin1(name)); });
  };
  if (has("SaveSettings"))
    ReadValue(problems,
              [&] { options.SaveSettings = key.ReadBool(QStringLiteral("SaveSettings")); });
  if (has("UseTrash"))
    ReadValue(problems, [&] { options.UseTrash = key.ReadBool(QStringLiteral("UseTrash")); });
  integer("Width", places.Width);
  integer("Height", places.Height);
  integer("Left", places.Left);
  integer("Top", places.Top);
  integer("WindowState", places.WindowState);
  if (has("GridPositions"))
    ReadValue(problems, [&] {
      QString problem;
      places.Columns = ColumnWidthsFromText(key.ReadString(QStringLiteral("GridPositions")), problem);
      if (!problem.isEmpty())
        throw std::runtime_error(problem.toStdString());
    });
  if (has("LastDir"))
    ReadValue(problems, [&] { places.LastDir = key.ReadString(QStringLiteral("LastDir")); });
  integer("SearchPage", places.SearchPage);
}

// The protected folders: one value each; files of an earlier version kept them in one
// text, one folder per line.
void ReadProtectedFolders(RegistryStore& store, ProtectedFolders& protection,
                          QStringList& problems) {
  std::vector<std::string> folders;
  if (const RegistryKey* list = store.OpenKey(ProtectedKey, false)) {
    for (const QString& name : list->ValueNames())
      ReadValue(problems, [&] { folders.push_back(ReadPath(*list, name)); });
  } else if (const RegistryKey* key = store.OpenKey(MainKey, false);
             key && key->ValueExists(QStringLiteral("ProtectedDirs"))) {
    ReadValue(problems, [&] {
      for (const QString& folder :
           key->ReadString(QStringLiteral("ProtectedDirs")).split(u'\n', Qt::SkipEmptyParts))
        folders.push_back(folder.toStdString());
    });
  } else {
    return;
  }
  protection.SetList(std::move(folders));
}

// A size of the search filter: a number the page can show, a unit it knows.
int ReadFilterNumber(const RegistryKey& key, const QString& name, int highest) {
  const int value = key.ReadInteger(name);
  if (value < 0 || value > highest)
    throw std::runtime_error(
        QCoreApplication::translate("MySettings",
                                    "Der Wert \"%1\" (%2) liegt nicht zwischen 0 und %3.")
            .arg(name, FormatCount(value), FormatCount(highest))
            .toStdString());
  return value;
}

void ReadSearchFilter(RegistryStore& store, SearchOptions& search, QStringList& problems) {
  if (const RegistryKey* key = store.OpenKey(SearchKey, false)) {
    const auto tick = [&](const char* name, bool& value) {
      if (key->ValueExists(QString::fromLatin1(name)))
        ReadValue(problems, [&] { value = key->ReadBool(QString::fromLatin1(name)); });
    };
    const auto number = [&](const char* name, int& value, int highest) {
      if (key->ValueExists(QString::fromLatin1(name)))
        ReadValue(problems,
                  [&] { value = ReadFilterNumber(*key, QString::fromLatin1(name), highest); });
    };
    tick("SkipSmaller", search.SkipSmaller);
    number("SmallerThan", search.SmallerThan, SearchOptions::MaxNumber);
    number("SmallerUnit", search.SmallerUnit, SearchOptions::MaxUnit);
    tick("SkipLarger", search.SkipLarger);
    number("LargerThan", search.LargerThan, SearchOptions::MaxNumber);
    number("LargerUnit", search.LargerUnit, SearchOptions::MaxUnit);
    tick("SkipEmpty", search.SkipEmpty);
    tick("SkipHidden", search.SkipHidden);
    tick("UseEarlierResults", search.UseEarlierResults);
    tick("GroupFolders", search.GroupFolders);
    if (key->ValueExists(QStringLiteral("FilePatterns")))
      ReadValue(problems, [&] {
        std::vector<std::string> patterns;
        size_t tooLong = 0, tooMany = 0;
        for (const QString& line : key->ReadString(QStringLiteral("FilePatterns")).split(u'\n')) {
          const std::string pattern = line.trimmed().toStdString();
          if (pattern.empty())
            continue;
          if (pattern.size() > SearchFilter::MaxPatternLength)
            ++tooLong;
          else if (patterns.size() == SearchFilter::MaxPatterns)
            ++tooMany;
          else
            patterns.push_back(pattern);
        }
        search.Patterns = std::move(patterns);
        if (tooLong > 0)
          problems << QCoreApplication::translate(
                          "MySettings",
                          "Dateien ausschließen: %1 Muster mit mehr als %2 Zeichen "
                          "wurden nicht übernommen.")
                          .arg(FormatCount(int64_t(tooLong)))
                          .arg(SearchFilter::MaxPatternLength);
        if (tooMany > 0)
          problems << QCoreApplication::translate(
                          "MySettings",
                          "Dateien ausschließen: Nur die ersten %1 Muster wurden "
                          "übernommen, %2 weitere nicht.")
                          .arg(FormatCount(int64_t(SearchFilter::MaxPatterns)),
                               FormatCount(int64_t(tooMany)));
      });
  }
  if (const RegistryKey* list = store.OpenKey(ExcludedKey, false)) {
    std::vector<std::string> entries;
    const QStringList names = list->ValueNames();
    for (const QString& name : names.mid(0, qsizetype(MaxExcluded)))
      ReadValue(problems, [&] { entries.push_back(ReadPath(*list, name)); });
    if (size_t(names.size()) > MaxExcluded)
      problems << QCoreApplication::translate(
                      "MySettings",
                      "Verzeichnisse ausschließen: Nur die ersten %1 Einträge wurden "
                      "übernommen, %2 weitere nicht.")
                      .arg(FormatCount(int64_t(MaxExcluded)),
                           FormatCount(int64_t(size_t(names.size()) - MaxExcluded)));
    // As the dialog adds them: no entry twice, none empty.
    std::vector<std::string> kept;
    std::unordered_set<std::string> seen;
    for (std::string& entry : entries)
      if (!entry.empty() && seen.insert(entry).second)
        kept.push_back(std::move(entry));
    search.Excluded = std::move(kept);
  }
}

void ReadExportKey(const RegistryKey& key, ExportOptions& report, QStringList& problems) {
  const auto tick = [&](const char* name, bool& value) {
    if (key.ValueExists(QString::fromLatin1(name)))
      ReadValue(problems, [&] { value = key.ReadBool(QString::fromLatin1(name)); });
  };
  if (key.ValueExists(QStringLiteral("Title")))
    ReadValue(problems, [&] { report.Title = key.ReadString(QStringLiteral("Title")); });
  tick("W3C", report.W3C);
  tick("Protected", report.Protected);
  if (key.ValueExists(QStringLiteral("Summary")))
    ReadValue(problems, [&] { report.SetSummary(key.ReadString(QStringLiteral("Summary"))); });
}

void ReadColorsKey(const RegistryKey& key, Options& options, QStringList& problems) {
  const std::pair<const char*, ListColour*> colours[] = {
      {"Protected", &options.Denied}, {"Duplicate", &options.Duplicate}, {"Group", &options.Group}};
  for (const auto& [name, colour] : colours) {
    if (key.ValueExists(QString::fromLatin1(name)))
      ReadValue(problems,
                [&] { colour->Chosen = ColorOf(key.ReadInteger(QString::fromLatin1(name))); });
  }
}

void ReadStatusKey(const RegistryKey& key, WindowPlaces& places, QStringList& problems) {
  if (key.ValueExists(QStringLiteral("Left")))
    ReadValue(problems, [&] { places.StatusLeft = key.ReadInteger(QStringLiteral("Left")); });
  if (key.ValueExists(QStringLiteral("Top")))
    ReadValue(problems, [&] { places.StatusTop = key.ReadInteger(QStringLiteral("Top")); });
}

// One subkey per toolbar, as text values. The menu bar cannot move; only whether it shows.
void LoadToolbars(RegistryStore& store, WindowPlaces& places) {
  try {
    if (const RegistryKey* key = store.OpenKey(ToolbarsKey + QStringLiteral("\\Standard"), false);
        key && key->ValueExists(QStringLiteral("Rev")) &&
        key->ReadString(QStringLiteral("Rev")) == ToolbarRevision) {
      if (key->ValueExists(QStringLiteral("DockedTo")))
        places.ToolbarDock = key->ReadString(QStringLiteral("DockedTo"));
      if (key->ValueExists(QStringLiteral("Visible")))
        places.ToolbarVisible = key->ReadString(QStringLiteral("Visible")) != QLatin1String("0");
    }
    if (const RegistryKey* key = store.OpenKey(ToolbarsKey + QStringLiteral("\\Menu"), false);
        key && key->ValueExists(QStringLiteral("Rev")) &&
        key->ReadString(QStringLiteral("Rev")) == ToolbarRevision &&
        key->ValueExists(QStringLiteral("Visible")))
      places.MenuVisible = key->ReadString(QStringLiteral("Visible")) != QLatin1String("0");
  } catch (const std::exception&) {
    // A toolbar record that cannot be read only costs the toolbar its place.
  }
}

void StoreToolbars(RegistryStore& store, const WindowPlaces& places) {
  const auto visible = [](const std::optional<bool>& shown) {
    return shown.value_or(true) ? QStringLiteral("1") : QStringLiteral("0");
  };
  if (RegistryKey* key = store.OpenKey(ToolbarsKey + QStringLiteral("\\Standard"), true)) {
    key->WriteString(QStringLiteral("Rev"), ToolbarRevision);
    key->WriteString(QStringLiteral("Visible"), visible(places.ToolbarVisible));
    if (places.ToolbarDock)
      key->WriteString(QStringLiteral("DockedTo"), *places.ToolbarDock);
  }
  if (RegistryKey* key = store.OpenKey(ToolbarsKey + QStringLiteral("\\Menu"), true)) {
    key->WriteString(QStringLiteral("Rev"), ToolbarRevision);
    key->WriteString(QStringLiteral("Visible"), visible(places.MenuVisible));
    key->WriteString(QStringLiteral("DockedTo"), QStringLiteral("Top"));
  }
}

// Marked only: translated where used, once a translator is installed.
const char* const ToEndWithoutSaving = QT_TRANSLATE_NOOP(
    "MySettings",
    "Um Tavinor ohne Speichern zu beenden, nehmen Sie in den Optionen (Seite \"Ansicht\") das "
    "Häkchen bei \"Einstellungen dauerhaft speichern\" heraus.");

QString DamagedHead(const RegistryStore& store) {
  return QCoreApplication::translate("MySettings",
                                     "Die gespeicherten Einstellungen in \"%1\" können nicht "
                                     "gelesen werden. %2 ")
      .arg(store.File(), store.Problem());
}

// The lines the store passed over, one per line, the first few of them.
QString SkippedHead(const RegistryStore& store) {
  constexpr qsizetype Shown = 10;
  QStringList lines = {QCoreApplication::translate(
                           "MySettings",
                           "Die gespeicherten Einstellungen in \"%1\" enthalten Zeilen, die nicht "
                           "gelesen werden können:")
                           .arg(store.File())};
  for (const RegistryStore::SkippedLine& skipped : store.Skipped()) {
    if (lines.size() > Shown)
      break;
    const QString line =
        QCoreApplication::translate("MySettings", "Zeile %1: %2 – %3").arg(skipped.Line);
    lines << line.arg(skipped.Text, skipped.Reason);
  }
  const qsizetype more = store.SkippedCount() - Shown;
  if (more > 0)
    lines << QCoreApplication::translate("MySettings", "Dazu %1 weitere Zeilen.")
                 .arg(FormatCount(more));
  return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// What became of the protected folders of a damaged file.
QString RescuedFolders(size_t count) {
  if (count == 0)
    return QCoreApplication::translate("MySettings",
                                       "Geschützte Verzeichnisse ließen sich aus ihr nicht lesen.");
  if (count == 1)
    return QCoreApplication::translate(
        "MySettings", "1 geschütztes Verzeichnis ließ sich aus ihr lesen und bleibt geschützt.");
  return QCoreApplication::translate(
             "MySettings",
             "%1 geschützte Verzeichnisse ließen sich aus ihr lesen und bleiben "
             "geschützt.")
      .arg(FormatCount(int64_t(count)));
}

const char* const UntilSaved = QT_TRANSLATE_NOOP(
    "MySettings",
    "Diese Meldung erscheint bei jedem Start, bis Tavinor die Einstellungen wieder speichert; "
    "dazu setzen Sie in den Optionen (Seite \"Ansicht\") das Häkchen bei \"Einstellungen "
    "dauerhaft speichern\".");

// At the end, keeps a file that cannot be read whole for the user instead of overwriting it;
// false when even that failed. head: what is wrong with the file. The message says what
// happened either way, and what follows: a fresh file (without the program's key when
// deleting), or nothing saved.
bool SetAsideAtTheEnd(RegistryStore& store, const QString& head, bool deleting) {
  const QString aside = store.SetAside();
  if (aside.isEmpty()) {
    MsgBox(
        head + (deleting
                    ? QCoreApplication::translate("MySettings", "Die Datei bleibt unverändert.")
                    : QCoreApplication::translate("MySettings",
                                                  "Die Datei bleibt unverändert; die Einstellungen "
                                                  "wurden nicht gespeichert.\r\n") +
                          QCoreApplication::translate("MySettings", ToEndWithoutSaving)),
        Caption, MB_OK | MB_ICONERROR);
    return false;
  }
  MsgBox(
      head +
          QCoreApplication::translate("MySettings", "Die Datei wurde als \"%1\" aufbewahrt; ")
              .arg(aside) +
          (deleting ? QCoreApplication::translate("MySettings",
                                                  "an ihrer Stelle steht eine neue Datei ohne die "
                                                  "Einstellungen von Tavinor.")
                    : QCoreApplication::translate("MySettings",
                                                  "die Einstellungen werden in einer neuen Datei "
                                                  "gespeichert.")),
      Caption, MB_OK | MB_ICONWARNING);
  return true;
}

// A file that cannot be read at start: its protected folders, as far as they can be read,
// are used, the file is set aside, and a file written in its place holds the folders and
// the name it was set aside under, so that every start says so until the settings are
// saved. When that file cannot be written, the damaged one goes back, to be read again.
void LoadDamaged(RegistryStore& store, ProtectedFolders& protection) {
  QString text = DamagedHead(store);
  store.Salvage(ProtectedKey);
  QString aside = store.SetAside();
  QString error;
  if (!aside.isEmpty()) {
    // Made even when no folder could be read: the list read is the one to use.
    store.OpenKey(ProtectedKey, true);
    store.OpenKey(MainKey, true)->WriteString(DamagedFileValue, aside);
    if (!store.Save(&error) && store.PutBack(aside))
      aside.clear();
  }
  QStringList problems;
  ReadProtectedFolders(store, protection, problems);
  text += aside.isEmpty()
              ? QCoreApplication::translate("MySettings", "Die Datei bleibt unverändert; ")
              : QCoreApplication::translate("MySettings", "Die Datei wurde als \"%1\" aufbewahrt; ")
                    .arg(aside);
  text +=
      QCoreApplication::translate("MySettings", "Tavinor verwendet die Standardeinstellungen. ") +
      RescuedFolders(protection.List().size());
  if (error.isEmpty() && !aside.isEmpty())
    text += u' ' + QCoreApplication::translate("MySettings", UntilSaved);
  if (!error.isEmpty())
    text += u' ' + error;
  if (!error.isEmpty() && !aside.isEmpty())
    text += QCoreApplication::translate(
        "MySettings", " Beim nächsten Start gelten die Standardeinstellungen ohne sie.");
  for (const QString& problem : problems)
    text += QStringLiteral("\r\n") + problem;
  MsgBox(text, Caption,
         MB_OK | (error.isEmpty() && !aside.isEmpty() ? MB_ICONWARNING : MB_ICONERROR));
}

// A file written in place of a damaged one and not saved over since: says so again.
void RemindOfDamaged(const RegistryKey& key, const ProtectedFolders& protection) {
  QString aside;
  try {
    aside = key.ReadString(DamagedFileValue);
  } catch (const std::exception&) {
    // Only the path is lost, not the reminder.
  }
  MsgBox(QCoreApplication::translate(
             "MySettings",
             "Die gespeicherten Einstellungen in \"%1\" konnten nicht gelesen werden "
             "und wurden als \"%2\" aufbewahrt; Tavinor verwendet die "
             "Standardeinstellungen. ")
                 .arg(RegistryStore::UserFile(), aside) +
             RescuedFolders(protection.List().size()) + u' ' +
             QCoreApplication::translate("MySettings", UntilSaved),
         Caption, MB_OK | MB_ICONWARNING);
}
}  // namespace

void LoadSettings(Options& options, WindowPlaces& places, ProtectedFolders& protection) {
  RegistryStore store(RegistryStore::UserFile());
  switch (store.Load()) {
  case RegistryStore::LoadResult::NoFile:
    return;
  case RegistryStore::LoadResult::Damaged:
    LoadDamaged(store, protection);
    return;
  case RegistryStore::LoadResult::Loaded:
    break;
  }
  // A line or a value that cannot be read is named, and a value keeps its default; every
  // other value is read.
  QStringList problems;
  if (store.SkippedCount() > 0)
    problems << SkippedHead(store).chopped(2);
  if (const RegistryKey* key = store.OpenKey(MainKey, false))
    ReadMainKey(*key, options, places, problems);
  if (const RegistryKey* key = store.OpenKey(ExportKey, false))
    ReadExportKey(*key, options.Export, problems);
  if (const RegistryKey* key = store.OpenKey(ColorsKey, false))
    ReadColorsKey(*key, options, problems);
  if (const RegistryKey* key = store.OpenKey(StatusKey, false))
    ReadStatusKey(*key, places, problems);
  ReadProtectedFolders(store, protection, problems);
  ReadSearchFilter(store, options.Search, problems);
  if (const RegistryKey* key = store.OpenKey(MainKey, false);
      key && key->ValueExists(DamagedFileValue))
    RemindOfDamaged(*key, protection);
  if (!problems.isEmpty())
    MsgBox(problems.join(QStringLiteral("\r\n")), Caption, MB_OK | MB_ICONERROR);
  LoadToolbars(store, places);
}

bool StoreSettings(const Options& options, const WindowPlaces& places,
                   const ProtectedFolders& protection) {
  RegistryStore store(RegistryStore::UserFile());
  // What the file holds beyond what is written now is kept, but never a file that cannot be
  // read whole: that one is set aside.
  switch (store.Load()) {
  case RegistryStore::LoadResult::NoFile:
    break;
  case RegistryStore::LoadResult::Damaged:
    if (!SetAsideAtTheEnd(store, DamagedHead(store), false))
      return false;
    break;
  case RegistryStore::LoadResult::Loaded:
    if (store.SkippedCount() > 0 && !SetAsideAtTheEnd(store, SkippedHead(store), false))
      return false;
    break;
  }
  try {
    if (RegistryKey* key = store.OpenKey(MainKey, true)) {
      const auto integer = [&](const char* name, const std::optional<int>& value) {
        if (value)
          key->WriteInteger(QString::fromLatin1(name), *value);
      };
      integer("Width", places.Width);
      integer("Height", places.Height);
      integer("Left", places.Left);
      integer("Top", places.Top);
      integer("WindowState", places.WindowState);
      if (places.Columns)
        key->WriteString(QStringLiteral("GridPositions"), ColumnWidthsToText(*places.Columns));
      key->WriteBool(QStringLiteral("SaveSettings"), options.SaveSettings);
      key->WriteBool(QStringLiteral("UseTrash"), options.UseTrash);
      key->DeleteValue(QStringLiteral("ProtectedDirs"));  // an earlier version's form
      key->DeleteValue(DamagedFileValue);  // saved: no longer a damaged file's defaults
      if (places.LastDir)
        key->WriteString(QStringLiteral("LastDir"), *places.LastDir);
      integer("SearchPage", places.SearchPage);
    }
    store.DeleteKey(ProtectedKey);
    if (RegistryKey* key = store.OpenKey(ProtectedKey, true)) {
      int number = 0;
      for (const std::string& folder : protection.List())
        WritePath(*key, QString::number(++number), folder);
    }
    if (RegistryKey* key = store.OpenKey(SearchKey, true)) {
      const SearchOptions& search = options.Search;
      key->WriteBool(QStringLiteral("SkipSmaller"), search.SkipSmaller);
      key->WriteInteger(QStringLiteral("SmallerThan"), search.SmallerThan);
      key->WriteInteger(QStringLiteral("SmallerUnit"), search.SmallerUnit);
      key->WriteBool(QStringLiteral("SkipLarger"), search.SkipLarger);
      key->WriteInteger(QStringLiteral("LargerThan"), search.LargerThan);
      key->WriteInteger(QStringLiteral("LargerUnit"), search.LargerUnit);
      key->WriteBool(QStringLiteral("SkipEmpty"), search.SkipEmpty);
      key->WriteBool(QStringLiteral("SkipHidden"), search.SkipHidden);
      key->WriteBool(QStringLiteral("UseEarlierResults"), search.UseEarlierResults);
      key->WriteBool(QStringLiteral("GroupFolders"), search.GroupFolders);
      QStringList patterns;
      for (const std::string& pattern : search.Patterns)
        patterns << QString::fromStdString(pattern);
      key->WriteString(QStringLiteral("FilePatterns"), patterns.join(u'\n'));
    }
    store.DeleteKey(ExcludedKey);
    if (RegistryKey* key = store.OpenKey(ExcludedKey, true)) {
      int number = 0;
      for (const std::string& entry : options.Search.Excluded)
        WritePath(*key, QString::number(++number), entry);
    }
    if (RegistryKey* key = store.OpenKey(ExportKey, true)) {
      key->WriteString(QStringLiteral("Title"), options.Export.Title);
      key->WriteBool(QStringLiteral("W3C"), options.Export.W3C);
      key->WriteBool(QStringLiteral("Protected"), options.Export.Protected);
      key->WriteString(QStringLiteral("Summary"), options.Export.SummaryText());
    }
    if (RegistryKey* key = store.OpenKey(ColorsKey, true)) {
      key->WriteInteger(QStringLiteral("Protected"), ColorNumber(options.Denied.Chosen));
      key->WriteInteger(QStringLiteral("Duplicate"), ColorNumber(options.Duplicate.Chosen));
      key->WriteInteger(QStringLiteral("Group"), ColorNumber(options.Group.Chosen));
    }
    if (RegistryKey* key = store.OpenKey(StatusKey, true)) {
      if (places.StatusLeft)
        key->WriteInteger(QStringLiteral("Left"), *places.StatusLeft);
      if (places.StatusTop)
        key->WriteInteger(QStringLiteral("Top"), *places.StatusTop);
    }
    StoreToolbars(store, places);
  } catch (const std::exception& e) {
    MsgBox(QString::fromUtf8(e.what()), Caption, MB_OK | MB_ICONERROR);
    return false;
  }
  QString error;
  if (!store.Save(&error)) {
    MsgBox(error + QStringLiteral("\r\n") +
               QCoreApplication::translate("MySettings", ToEndWithoutSaving),
           Caption, MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

bool SettingsFit(const Options& options, const ProtectedFolders& list, const std::string& another) {
  // The lists are what grows; the rest is of fixed size, title and colours included.
  qint64 size = OtherSettings + StoredSize(another);
  for (const std::string& folder : list.List())
    size += StoredSize(folder);
  for (const std::string& entry : options.Search.Excluded)
    size += StoredSize(entry);
  for (const std::string& pattern : options.Search.Patterns)
    size += StoredSize(pattern);
  return size <= RegistryStore::MaxFileSize;
}

bool ProtectFolder(const Options& options, ProtectedFolders& list, const std::string& folder) {
  if (!SettingsFit(options, list, folder)) {
    MsgBox(QCoreApplication::translate(
               "MySettings",
               "Das Verzeichnis \"%1\" kann nicht geschützt werden: Mit ihm wäre die "
               "Liste der geschützten Verzeichnisse zu lang, um sie zu speichern. "
               "Heben Sie zuerst den Schutz anderer Verzeichnisse auf.")
               .arg(DisplayText(folder)),
           QCoreApplication::translate("MySettings", "Verzeichnis schützen"), MB_ICONERROR);
    return false;
  }
  list.Add(folder);
  return true;
}

void DeleteSettings() {
  RegistryStore store(RegistryStore::UserFile());
  // A damaged file is the user's to keep; only a readable one is changed, and not while it
  // stands in for a damaged one, whose protected folders it keeps until they are saved.
  if (store.Load() != RegistryStore::LoadResult::Loaded)
    return;
  const RegistryKey* key = store.OpenKey(MainKey, false);
  if (!key || key->ValueExists(DamagedFileValue))
    return;
  if (store.SkippedCount() > 0 && !SetAsideAtTheEnd(store, SkippedHead(store), true))
    return;
  store.DeleteKey(MainKey);
  store.Save();
}
