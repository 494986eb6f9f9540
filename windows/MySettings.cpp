// Settings persistence.
#include "windows/MySettings.h"

#include "platform/MyShell.h"
#include "platform/Registry.h"
#include "platform/TreeList.h"
#include "windows/ColorSwatch.h"
#include "windows/f_Main.h"
#include "windows/f_Options.h"
#include "windows/f_SearchDialog.h"
#include "windows/f_Status.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <climits>
#include <stdexcept>

namespace {
const QString MainKey = QStringLiteral("\\Software\\Orv\\Tavinor");
const QString ExportKey = MainKey + QStringLiteral("\\Export");
const QString ColorsKey = MainKey + QStringLiteral("\\Colors");
const QString StatusKey = MainKey + QStringLiteral("\\Status");
const QString ToolbarsKey = MainKey + QStringLiteral("\\Toolbars");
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

// Places are those of the window's inside, not of the frame around it: the frame is the
// window manager's, unknown until the window is on screen, so a frame position stored in
// one run would land shifted by the frame in the next.
void MoveInsideTo(QWidget& window, int left, int top) {
  window.setGeometry(QRect(QPoint(left, top), window.size()));
}

void ReadMainKey(const RegistryKey& key, TForms& forms) {
  TMainForm& main = *forms.MainForm;
  if (key.ValueExists(QStringLiteral("SaveSettings")))
    forms.OptionsForm->SaveSettings->setChecked(key.ReadBool(QStringLiteral("SaveSettings")));
  if (key.ValueExists(QStringLiteral("UseTrash")))
    forms.OptionsForm->UseTrash->setChecked(key.ReadBool(QStringLiteral("UseTrash")));
  if (key.ValueExists(QStringLiteral("ProtectedDirs"))) {
    std::vector<std::string> folders;
    for (const QString& folder :
         key.ReadString(QStringLiteral("ProtectedDirs")).split(u'\n', Qt::SkipEmptyParts))
      folders.push_back(folder.toStdString());
    main.Protection().SetList(std::move(folders));
  }
  // A stored size larger than the screen is no size a window had: it would only cost
  // memory (a window of 32,767 x 32,767 pixels takes gigabytes).
  const QSize room = main.screen() ? main.screen()->availableSize() : QSize(INT_MAX, INT_MAX);
  if (key.ValueExists(QStringLiteral("Width")))
    main.resize(std::min(key.ReadInteger(QStringLiteral("Width")), room.width()), main.height());
  if (key.ValueExists(QStringLiteral("Height")))
    main.resize(main.width(), std::min(key.ReadInteger(QStringLiteral("Height")), room.height()));
  if (key.ValueExists(QStringLiteral("Left")))
    MoveInsideTo(main, key.ReadInteger(QStringLiteral("Left")), main.geometry().y());
  if (key.ValueExists(QStringLiteral("Top")))
    MoveInsideTo(main, main.geometry().x(), key.ReadInteger(QStringLiteral("Top")));
  if (key.ValueExists(QStringLiteral("WindowState")))
    main.SetWindowState(key.ReadInteger(QStringLiteral("WindowState")));
  if (key.ValueExists(QStringLiteral("GridPositions")))
    ColumnWidthsFromText(forms, key.ReadString(QStringLiteral("GridPositions")));
  if (key.ValueExists(QStringLiteral("LastDir")))
    forms.SearchForm->SelectFolder(key.ReadString(QStringLiteral("LastDir")));
  if (key.ValueExists(QStringLiteral("SearchPage"))) {
    // A page number that does not exist leaves the pages as they are.
    const int page = key.ReadInteger(QStringLiteral("SearchPage"));
    if (page >= 0 && page < forms.SearchForm->PageControl->count())
      forms.SearchForm->PageControl->setCurrentIndex(page);
  }
}

void ReadExportKey(const RegistryKey& key, TForms& forms) {
  TOptionsForm& o = *forms.OptionsForm;
  if (key.ValueExists(QStringLiteral("Title")))
    o.ExportTitle->setText(key.ReadString(QStringLiteral("Title")));
  if (key.ValueExists(QStringLiteral("W3C")))
    o.ExportW3C->setChecked(key.ReadBool(QStringLiteral("W3C")));
  if (key.ValueExists(QStringLiteral("Protected")))
    o.ExportProtected->setChecked(key.ReadBool(QStringLiteral("Protected")));
  if (key.ValueExists(QStringLiteral("Summary")))
    SummaryFlagsFromText(forms, key.ReadString(QStringLiteral("Summary")));
}

void ReadColorsKey(const RegistryKey& key, TForms& forms) {
  TOptionsForm& o = *forms.OptionsForm;
  const std::pair<const char*, TColorSwatch*> swatches[] = {
      {"Protected", o.SProtected}, {"Duplicate", o.SDuplicate}, {"Group", o.SGroup}};
  for (const auto& [name, swatch] : swatches) {
    if (key.ValueExists(QString::fromLatin1(name)))
      swatch->SetFill(ColorOf(key.ReadInteger(QString::fromLatin1(name))));
  }
}

void ReadStatusKey(const RegistryKey& key, TForms& forms) {
  TStatusForm& status = *forms.StatusForm;
  if (key.ValueExists(QStringLiteral("Left")))
    MoveInsideTo(status, key.ReadInteger(QStringLiteral("Left")), status.geometry().y());
  if (key.ValueExists(QStringLiteral("Top")))
    MoveInsideTo(status, status.geometry().x(), key.ReadInteger(QStringLiteral("Top")));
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

const QString ToEndWithoutSaving = QStringLiteral(
    "Um Tavinor ohne Speichern zu beenden, nehmen Sie in den Optionen (Seite \"Ansicht\") das "
    "Häkchen bei \"Einstellungen dauerhaft speichern\" heraus.");

// Keeps an unreadable file for the user instead of overwriting it; false when even that
// failed. The message says what happened either way, and what follows: at start-up the
// defaults, at the end a fresh file, or nothing saved.
bool SetAsideDamaged(RegistryStore& store, bool closing) {
  const QString aside = store.SetAside();
  const QString head =
      QStringLiteral("Die gespeicherten Einstellungen in \"%1\" können nicht gelesen werden. %2 ")
          .arg(store.File(), store.Problem());
  if (aside.isEmpty()) {
    MsgBox(head + (closing ? QStringLiteral("Die Datei bleibt unverändert; die Einstellungen "
                                            "wurden nicht gespeichert.\r\n") +
                                 ToEndWithoutSaving
                           : QStringLiteral("Die Datei bleibt unverändert; Tavinor verwendet die "
                                            "Standardeinstellungen.")),
           Caption, MB_OK | MB_ICONERROR);
    return false;
  }
  MsgBox(head + QStringLiteral("Die Datei wurde als \"%1\" aufbewahrt; ").arg(aside) +
             (closing ? QStringLiteral("die Einstellungen werden in einer neuen Datei "
                                       "gespeichert.")
                      : QStringLiteral("Tavinor verwendet die Standardeinstellungen.")),
         Caption, MB_OK | MB_ICONWARNING);
  return true;
}
}  // namespace

void LoadSettings(TForms& forms) {
  RegistryStore store(RegistryStore::UserFile());
  switch (store.Load()) {
  case RegistryStore::LoadResult::NoFile:
    return;
  case RegistryStore::LoadResult::Damaged:
    SetAsideDamaged(store, false);
    return;
  case RegistryStore::LoadResult::Loaded:
    break;
  }
  try {
    const std::pair<const QString&, void (*)(const RegistryKey&, TForms&)> keys[] = {
        {MainKey, ReadMainKey},
        {ExportKey, ReadExportKey},
        {ColorsKey, ReadColorsKey},
        {StatusKey, ReadStatusKey}};
    for (const auto& [path, read] : keys) {
      if (const RegistryKey* key = store.OpenKey(path, false))
        read(*key, forms);
    }
  } catch (const std::exception& e) {
    // What was applied stays; the values after the bad one keep their defaults.
    MsgBox(QString::fromUtf8(e.what()), Caption, MB_OK | MB_ICONERROR);
    return;
  }
  LoadToolbars(store, *forms.MainForm);
}

bool StoreSettings(TForms& forms) {
  TMainForm& main = *forms.MainForm;
  TOptionsForm& o = *forms.OptionsForm;
  RegistryStore store(RegistryStore::UserFile());
  if (store.Load() == RegistryStore::LoadResult::Damaged && !SetAsideDamaged(store, true))
    return false;
  try {
    if (RegistryKey* key = store.OpenKey(MainKey, true)) {
      const int state = main.GetWindowState();
      // The bounds to keep are the normal ones, also of a maximised window.
      const QRect bounds = state == 1 ? main.normalGeometry() : main.geometry();
      if (state == 1)
        main.showNormal();
      key->WriteInteger(QStringLiteral("Width"), bounds.width());
      key->WriteInteger(QStringLiteral("Height"), bounds.height());
      key->WriteInteger(QStringLiteral("Left"), bounds.x());
      key->WriteInteger(QStringLiteral("Top"), bounds.y());
      key->WriteInteger(QStringLiteral("WindowState"), state);
      key->WriteString(QStringLiteral("GridPositions"), ColumnWidthsToText(forms));
      key->WriteBool(QStringLiteral("SaveSettings"), o.SaveSettings->isChecked());
      key->WriteBool(QStringLiteral("UseTrash"), o.UseTrash->isChecked());
      QStringList protectedDirs;
      for (const std::string& folder : main.Protection().List())
        protectedDirs << QString::fromStdString(folder);
      key->WriteString(QStringLiteral("ProtectedDirs"), protectedDirs.join(u'\n'));
      key->WriteString(QStringLiteral("LastDir"), forms.SearchForm->SelectedFolder());
      key->WriteInteger(QStringLiteral("SearchPage"),
                        forms.SearchForm->PageControl->currentIndex());
    }
    if (RegistryKey* key = store.OpenKey(ExportKey, true)) {
      key->WriteString(QStringLiteral("Title"), o.ExportTitle->text());
      key->WriteBool(QStringLiteral("W3C"), o.ExportW3C->isChecked());
      key->WriteBool(QStringLiteral("Protected"), o.ExportProtected->isChecked());
      key->WriteString(QStringLiteral("Summary"), SummaryFlagsToText(forms));
    }
    if (RegistryKey* key = store.OpenKey(ColorsKey, true)) {
      key->WriteInteger(QStringLiteral("Protected"), ColorNumber(o.SProtected->Fill()));
      key->WriteInteger(QStringLiteral("Duplicate"), ColorNumber(o.SDuplicate->Fill()));
      key->WriteInteger(QStringLiteral("Group"), ColorNumber(o.SGroup->Fill()));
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
    MsgBox(error + QStringLiteral("\r\n") + ToEndWithoutSaving, Caption, MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

void DeleteSettings(TForms&) {
  RegistryStore store(RegistryStore::UserFile());
  // A damaged file is the user's to keep; only a readable one is changed.
  if (store.Load() == RegistryStore::LoadResult::Loaded && store.DeleteKey(MainKey))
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
          QStringLiteral("'%1' ist kein gültiger Integerwert.").arg(items[c]).toStdString());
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
