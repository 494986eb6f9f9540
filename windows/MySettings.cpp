// Settings persistence.
#include "windows/MySettings.h"

#include "engine/MyFunctions.h"
#include "engine/ProtectedFolders.h"
#include "platform/MyShell.h"
#include "platform/Registry.h"
#include "platform/TreeList.h"
#include "windows/ColorSwatch.h"
#include "windows/SearchFilterPage.h"
#include "windows/f_Main.h"
#include "windows/f_Options.h"
#include "windows/f_SearchDialog.h"
#include "windows/f_Status.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <algorithm>
#include <climits>
#include <stdexcept>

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
// Room kept for the other settings when a protected folder is added.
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

// Places are those of the window's inside, not of the frame around it: the frame is the
// window manager's, unknown until the window is on screen, so a frame position stored in
// one run would land shifted by the frame in the next.
void MoveInsideTo(QWidget& window, int left, int top) {
  window.setGeometry(QRect(QPoint(left, top), window.size()));
}

void ReadMainKey(const RegistryKey& key, TForms& forms, QStringList& problems) {
  TMainForm& main = *forms.MainForm;
  const auto has = [&](const char* name) { return key.ValueExists(QString::fromLatin1(name)); };
  if (has("SaveSettings"))
    ReadValue(problems, [&] {
      forms.OptionsForm->SaveSettings->setChecked(key.ReadBool(QStringLiteral("SaveSettings")));
    });
  if (has("UseTrash"))
    ReadValue(problems, [&] {
      forms.OptionsForm->UseTrash->setChecked(key.ReadBool(QStringLiteral("UseTrash")));
    });
  // A stored size larger than the screen is no size a window had: it would only cost
  // memory (a window of 32,767 x 32,767 pixels takes gigabytes).
  const QSize room = main.screen() ? main.screen()->availableSize() : QSize(INT_MAX, INT_MAX);
  if (has("Width"))
    ReadValue(problems, [&] {
      main.resize(std::min(key.ReadInteger(QStringLiteral("Width")), room.width()), main.height());
    });
  if (has("Height"))
    ReadValue(problems, [&] {
      main.resize(main.width(), std::min(key.ReadInteger(QStringLiteral("Height")), room.height()));
    });
  if (has("Left"))
    ReadValue(problems, [&] {
      MoveInsideTo(main, key.ReadInteger(QStringLiteral("Left")), main.geometry().y());
    });
  if (has("Top"))
    ReadValue(problems, [&] {
      MoveInsideTo(main, main.geometry().x(), key.ReadInteger(QStringLiteral("Top")));
    });
  if (has("WindowState"))
    ReadValue(problems,
              [&] { main.SetWindowState(key.ReadInteger(QStringLiteral("WindowState"))); });
  if (has("GridPositions"))
    ReadValue(problems, [&] {
      ColumnWidthsFromText(forms, key.ReadString(QStringLiteral("GridPositions")));
    });
  if (has("LastDir"))
    ReadValue(problems,
              [&] { forms.SearchForm->SelectFolder(key.ReadString(QStringLiteral("LastDir"))); });
  if (has("SearchPage"))
    ReadValue(problems, [&] {
      // A page number that does not exist leaves the pages as they are.
      const int page = key.ReadInteger(QStringLiteral("SearchPage"));
      if (page >= 0 && page < forms.SearchForm->PageControl->count())
        forms.SearchForm->PageControl->setCurrentIndex(page);
    });
}

// The protected folders: one value each; files of an earlier version kept them in one
// text, one folder per line.
void ReadProtectedFolders(RegistryStore& store, TForms& forms, QStringList& problems) {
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
  forms.MainForm->Protection().SetList(std::move(folders));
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

void ReadSearchFilter(RegistryStore& store, TForms& forms, QStringList& problems) {
  SearchFilterPage& page = *forms.OptionsForm->SearchSheet;
  if (const RegistryKey* key = store.OpenKey(SearchKey, false)) {
    const auto tick = [&](const char* name, QCheckBox* box) {
      if (key->ValueExists(QString::fromLatin1(name)))
        ReadValue(problems, [&] { box->setChecked(key->ReadBool(QString::fromLatin1(name))); });
    };
    const auto number = [&](const char* name, auto* control, int highest, auto set) {
      if (key->ValueExists(QString::fromLatin1(name)))
        ReadValue(problems, [&] {
          (control->*set)(ReadFilterNumber(*key, QString::fromLatin1(name), highest));
        });
    };
    tick("SkipSmaller", page.SkipSmaller);
    number("SmallerThan", page.SmallerThan, page.SmallerThan->maximum(), &QSpinBox::setValue);
    number("SmallerUnit", page.SmallerUnit, 3, &QComboBox::setCurrentIndex);
    tick("SkipLarger", page.SkipLarger);
    number("LargerThan", page.LargerThan, page.LargerThan->maximum(), &QSpinBox::setValue);
    number("LargerUnit", page.LargerUnit, 3, &QComboBox::setCurrentIndex);
    tick("SkipEmpty", page.SkipEmpty);
    tick("SkipHidden", page.SkipHidden);
    tick("UseEarlierResults", page.UseEarlierResults);
    tick("GroupFolders", page.GroupFolders);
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
        page.SetPatterns(patterns);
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
    page.SetExcluded(entries);
  }
}

void ReadExportKey(const RegistryKey& key, TForms& forms, QStringList& problems) {
  TOptionsForm& o = *forms.OptionsForm;
  if (key.ValueExists(QStringLiteral("Title")))
    ReadValue(problems, [&] { o.ExportTitle->setText(key.ReadString(QStringLiteral("Title"))); });
  if (key.ValueExists(QStringLiteral("W3C")))
    ReadValue(problems, [&] { o.ExportW3C->setChecked(key.ReadBool(QStringLiteral("W3C"))); });
  if (key.ValueExists(QStringLiteral("Protected")))
    ReadValue(problems,
              [&] { o.ExportProtected->setChecked(key.ReadBool(QStringLiteral("Protected"))); });
  if (key.ValueExists(QStringLiteral("Summary")))
    ReadValue(problems,
              [&] { SummaryFlagsFromText(forms, key.ReadString(QStringLiteral("Summary"))); });
}

void ReadColorsKey(const RegistryKey& key, TForms& forms, QStringList& problems) {
  TOptionsForm& o = *forms.OptionsForm;
  const std::pair<const char*, TColorSwatch*> swatches[] = {
      {"Protected", o.SProtected}, {"Duplicate", o.SDuplicate}, {"Group", o.SGroup}};
  for (const auto& [name, swatch] : swatches) {
    if (key.ValueExists(QString::fromLatin1(name)))
      ReadValue(problems,
                [&] { swatch->SetFill(ColorOf(key.ReadInteger(QString::fromLatin1(name)))); });
  }
}

void ReadStatusKey(const RegistryKey& key, TForms& forms, QStringList& problems) {
  TStatusForm& status = *forms.StatusForm;
  if (key.ValueExists(QStringLiteral("Left")))
    ReadValue(problems, [&] {
      MoveInsideTo(status, key.ReadInteger(QStringLiteral("Left")), status.geometry().y());
    });
  if (key.ValueExists(QStringLiteral("Top")))
    ReadValue(problems, [&] {
      MoveInsideTo(status, status.geometry().x(), key.ReadInteger(QStringLiteral("Top")));
    });
}

const std::pair<const char*, Qt::ToolBarArea> DockNames[] = {{"Top", Qt::TopToolBarArea},
                                                             {"Bottom", Qt::BottomToolBarArea},
                                                             {"Left", Qt::LeftToolBarArea},
                                                             {"Right", Qt::RightToolBarArea}};

// One subkey per toolbar, as text values. The menu bar cannot move; only whether it shows.
void LoadToolbars(RegistryStore& store, TMainForm& main) {
  try {
    if (const RegistryKey* key = store.OpenKey(ToolbarsKey + QStringLiteral("\\Standard"), false);
        key && key->ValueExists(QStringLiteral("Rev")) &&
        key->ReadString(QStringLiteral("Rev")) == ToolbarRevision) {
      if (key->ValueExists(QStringLiteral("DockedTo"))) {
        const QString dock = key->ReadString(QStringLiteral("DockedTo"));
        for (const auto& [name, area] : DockNames) {
          if (dock == QLatin1String(name) && main.toolBarArea(main.Standard) != area)
            main.addToolBar(area, main.Standard);
        }
      }
      if (key->ValueExists(QStringLiteral("Visible")))
        main.Standard->setVisible(key->ReadString(QStringLiteral("Visible")) != QLatin1String("0"));
    }
    if (const RegistryKey* key = store.OpenKey(ToolbarsKey + QStringLiteral("\\Menu"), false);
        key && key->ValueExists(QStringLiteral("Rev")) &&
        key->ReadString(QStringLiteral("Rev")) == ToolbarRevision &&
        key->ValueExists(QStringLiteral("Visible")))
      main.Menu->setVisible(key->ReadString(QStringLiteral("Visible")) != QLatin1String("0"));
  } catch (const std::exception&) {
    // A toolbar record that cannot be read only costs the toolbar its place.
  }
}

void StoreToolbars(RegistryStore& store, TMainForm& main) {
  const auto visible = [](const QWidget* w) {
    return w->isVisibleTo(w->parentWidget()) ? QStringLiteral("1") : QStringLiteral("0");
  };
  if (RegistryKey* key = store.OpenKey(ToolbarsKey + QStringLiteral("\\Standard"), true)) {
    key->WriteString(QStringLiteral("Rev"), ToolbarRevision);
    key->WriteString(QStringLiteral("Visible"), visible(main.Standard));
    for (const auto& [name, area] : DockNames) {
      if (main.toolBarArea(main.Standard) == area)
        key->WriteString(QStringLiteral("DockedTo"), QString::fromLatin1(name));
    }
  }
  if (RegistryKey* key = store.OpenKey(ToolbarsKey + QStringLiteral("\\Menu"), true)) {
    key->WriteString(QStringLiteral("Rev"), ToolbarRevision);
    key->WriteString(QStringLiteral("Visible"), visible(main.Menu));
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
void LoadDamaged(RegistryStore& store, TForms& forms) {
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
  ReadProtectedFolders(store, forms, problems);
  text += aside.isEmpty()
              ? QCoreApplication::translate("MySettings", "Die Datei bleibt unverändert; ")
              : QCoreApplication::translate("MySettings", "Die Datei wurde als \"%1\" aufbewahrt; ")
                    .arg(aside);
  text +=
      QCoreApplication::translate("MySettings", "Tavinor verwendet die Standardeinstellungen. ") +
      RescuedFolders(forms.MainForm->Protection().List().size());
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
void RemindOfDamaged(const RegistryKey& key, TForms& forms) {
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
             RescuedFolders(forms.MainForm->Protection().List().size()) + u' ' +
             QCoreApplication::translate("MySettings", UntilSaved),
         Caption, MB_OK | MB_ICONWARNING);
}
}  // namespace

void LoadSettings(TForms& forms) {
  RegistryStore store(RegistryStore::UserFile());
  switch (store.Load()) {
  case RegistryStore::LoadResult::NoFile:
    return;
  case RegistryStore::LoadResult::Damaged:
    LoadDamaged(store, forms);
    return;
  case RegistryStore::LoadResult::Loaded:
    break;
  }
  // A line or a value that cannot be read is named, and a value keeps its default; every
  // other value is read.
  QStringList problems;
  if (store.SkippedCount() > 0)
    problems << SkippedHead(store).chopped(2);
  const std::pair<const QString&, void (*)(const RegistryKey&, TForms&, QStringList&)> keys[] = {
      {MainKey, ReadMainKey},
      {ExportKey, ReadExportKey},
      {ColorsKey, ReadColorsKey},
      {StatusKey, ReadStatusKey}};
  for (const auto& [path, read] : keys) {
    if (const RegistryKey* key = store.OpenKey(path, false))
      read(*key, forms, problems);
  }
  ReadProtectedFolders(store, forms, problems);
  ReadSearchFilter(store, forms, problems);
  if (const RegistryKey* key = store.OpenKey(MainKey, false);
      key && key->ValueExists(DamagedFileValue))
    RemindOfDamaged(*key, forms);
  if (!problems.isEmpty())
    MsgBox(problems.join(QStringLiteral("\r\n")), Caption, MB_OK | MB_ICONERROR);
  LoadToolbars(store, *forms.MainForm);
}

bool StoreSettings(TForms& forms) {
  TMainForm& main = *forms.MainForm;
  TOptionsForm& o = *forms.OptionsForm;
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
      const int state = main.GetWindowState();
      // The bounds to keep are the normal ones, also of a maximised window.
      const QRect bounds =
          state == TMainForm::WindowMaximised ? main.normalGeometry() : main.geometry();
      if (state == TMainForm::WindowMaximised)
        main.showNormal();
      key->WriteInteger(QStringLiteral("Width"), bounds.width());
      key->WriteInteger(QStringLiteral("Height"), bounds.height());
      key->WriteInteger(QStringLiteral("Left"), bounds.x());
      key->WriteInteger(QStringLiteral("Top"), bounds.y());
      key->WriteInteger(QStringLiteral("WindowState"), state);
      key->WriteString(QStringLiteral("GridPositions"), ColumnWidthsToText(forms));
      key->WriteBool(QStringLiteral("SaveSettings"), o.SaveSettings->isChecked());
      key->WriteBool(QStringLiteral("UseTrash"), o.UseTrash->isChecked());
      key->DeleteValue(QStringLiteral("ProtectedDirs"));  // an earlier version's form
      key->DeleteValue(DamagedFileValue);  // saved: no longer a damaged file's defaults
      key->WriteString(QStringLiteral("LastDir"), forms.SearchForm->FolderToKeep());
      key->WriteInteger(QStringLiteral("SearchPage"),
                        forms.SearchForm->PageControl->currentIndex());
    }
    store.DeleteKey(ProtectedKey);
    if (RegistryKey* key = store.OpenKey(ProtectedKey, true)) {
      int number = 0;
      for (const std::string& folder : main.Protection().List())
        WritePath(*key, QString::number(++number), folder);
    }
    if (RegistryKey* key = store.OpenKey(SearchKey, true)) {
      const SearchFilterPage& page = *o.SearchSheet;
      key->WriteBool(QStringLiteral("SkipSmaller"), page.SkipSmaller->isChecked());
      key->WriteInteger(QStringLiteral("SmallerThan"), page.SmallerThan->value());
      key->WriteInteger(QStringLiteral("SmallerUnit"), page.SmallerUnit->currentIndex());
      key->WriteBool(QStringLiteral("SkipLarger"), page.SkipLarger->isChecked());
      key->WriteInteger(QStringLiteral("LargerThan"), page.LargerThan->value());
      key->WriteInteger(QStringLiteral("LargerUnit"), page.LargerUnit->currentIndex());
      key->WriteBool(QStringLiteral("SkipEmpty"), page.SkipEmpty->isChecked());
      key->WriteBool(QStringLiteral("SkipHidden"), page.SkipHidden->isChecked());
      key->WriteBool(QStringLiteral("UseEarlierResults"), page.UseEarlierResults->isChecked());
      key->WriteBool(QStringLiteral("GroupFolders"), page.GroupFolders->isChecked());
      QStringList patterns;
      for (const std::string& pattern : page.Patterns())
        patterns << QString::fromStdString(pattern);
      key->WriteString(QStringLiteral("FilePatterns"), patterns.join(u'\n'));
    }
    store.DeleteKey(ExcludedKey);
    if (RegistryKey* key = store.OpenKey(ExcludedKey, true)) {
      int number = 0;
      for (const std::string& entry : o.SearchSheet->Excluded())
        WritePath(*key, QString::number(++number), entry);
    }
    if (RegistryKey* key = store.OpenKey(ExportKey, true)) {
      key->WriteString(QStringLiteral("Title"), o.ExportTitle->text());
      key->WriteBool(QStringLiteral("W3C"), o.ExportW3C->isChecked());
      key->WriteBool(QStringLiteral("Protected"), o.ExportProtected->isChecked());
      key->WriteString(QStringLiteral("Summary"), SummaryFlagsToText(forms));
    }
    if (RegistryKey* key = store.OpenKey(ColorsKey, true)) {
      key->WriteInteger(QStringLiteral("Protected"), ColorNumber(o.SProtected->StoredFill()));
      key->WriteInteger(QStringLiteral("Duplicate"), ColorNumber(o.SDuplicate->StoredFill()));
      key->WriteInteger(QStringLiteral("Group"), ColorNumber(o.SGroup->StoredFill()));
    }
    if (RegistryKey* key = store.OpenKey(StatusKey, true)) {
      key->WriteInteger(QStringLiteral("Left"), forms.StatusForm->geometry().x());
      key->WriteInteger(QStringLiteral("Top"), forms.StatusForm->geometry().y());
    }
    StoreToolbars(store, main);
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

bool ProtectedFoldersFit(const ProtectedFolders& list, const std::string& another) {
  qint64 size = OtherSettings + StoredSize(another);
  for (const std::string& folder : list.List())
    size += StoredSize(folder);
  return size <= RegistryStore::MaxFileSize;
}

bool ProtectFolder(ProtectedFolders& list, const std::string& folder) {
  if (!ProtectedFoldersFit(list, folder)) {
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

void DeleteSettings(TForms&) {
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

QString ColumnWidthsToText(TForms& forms) {
  const QHeaderView* header = forms.MainForm->ListView->header();
  QString text;
  for (int c = 0; c < header->count(); ++c)
    text += QString::number(header->sectionSize(c)) + u',';
  return text;
}

void ColumnWidthsFromText(TForms& forms, const QString& text) {
  QString lines = text;
  lines.replace(u',', u'\n');
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (lines.endsWith(u'\n'))
    lines.chop(1);
  const QStringList items = lines.isEmpty() ? QStringList() : lines.split(u'\n');
  QHeaderView* header = forms.MainForm->ListView->header();
  if (items.size() != header->count())
    return;
  for (int c = 0; c < items.size(); ++c) {
    bool ok = false;
    const int width = items[c].trimmed().toInt(&ok, 10);
    if (!ok)
      throw std::runtime_error(
          QCoreApplication::translate("MySettings", "'%1' ist kein gültiger Integerwert.")
              .arg(items[c])
              .toStdString());
    header->resizeSection(c, std::max(width, 0));
  }
}

QString SummaryFlagsToText(TForms& forms) {
  const QListWidget* list = forms.OptionsForm->ExportSummary;
  QString text;
  for (int i = 0; i < list->count(); ++i)
    text += list->item(i)->checkState() == Qt::Checked ? u'1' : u'0';
  return text;
}

void SummaryFlagsFromText(TForms& forms, const QString& text) {
  QListWidget* list = forms.OptionsForm->ExportSummary;
  if (text.size() != list->count())
    return;
  for (int k = 0; k < text.size(); ++k) {
    if (text[k] == u'0')
      list->item(k)->setCheckState(Qt::Unchecked);
  }
}
