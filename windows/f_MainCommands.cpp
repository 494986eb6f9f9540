// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands: menu bar, toolbar and context menu, their enabled state,
// and the commands that act on the focused file.
#include "windows/f_Main.h"

#include "BuildConfig.h"
#include "platform/MyShell.h"
#include "platform/TreeList.h"
#include "windows/f_Options.h"
#include "windows/f_SearchDialog.h"
#include "windows/f_Status.h"

#include <sys/stat.h>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// When an item is enabled. FileRow: a duplicate row has the focus; OpenRow: one outside
// every protected folder; ProtectedRow: one inside (the item shows only then); SharingTicked:
// a ticked file lies where storage can be shared (the tooltip says why not).
enum class When { Always, Rows, File, Group, Ticked, FileRow, OpenRow, ProtectedRow, SharingTicked };

// Tooltip for the SharingTicked items, set by OnIdle only when files are ticked but none lies on a
// file system that can share storage; it is translated when shown, not here.
const char* const NoSharing = QT_TRANSLATE_NOOP(
    "TMainForm",
    "Keine markierte Datei liegt auf einem Dateisystem, das Speicher zwischen Dateien teilen "
    "kann (etwa Btrfs oder XFS).");

// One row of a command table; createCommands turns each row into a QAction, and OnIdle later reads
// the row's When value back from the action to enable or hide it.
struct Command {
  const char* name;
  // The caption is passed through tr unchanged, so the padding spaces must match the translation
  // source exactly or the lookup fails.
  const char* caption;  // exact, trailing spaces included; "-" is a separator
  QKeySequence shortcut;
  // Connected to the action's triggered signal; separators carry nullptr, so nothing is connected
  // for them.
  void (TMainForm::*handler)();
  // Stored on the action as the int property "when", which is the only link OnIdle has back to
  // this row.
  When when;
  // The index into both ToolbarImageList (normal pictures) and ToolbarImageList1 (disabled
  // pictures); -1, the default for every menu row, means no icon.
  int picture = -1;  // toolbar picture
};

using M = TMainForm;
// Each name becomes the action's object name, which is how Item finds the action later.
const Command FileMenu[] = {
    {"MScan", QT_TRANSLATE_NOOP("TMainForm", "Suchen..."), QKeySequence(Qt::CTRL | Qt::Key_S),
     &M::ScanClick, When::Always},
    {"m1", "-", {}, nullptr, When::Always},
    {"MSaveResults",
     QT_TRANSLATE_NOOP("TMainForm", "Ergebnisse speichern..."),
     {},
     &M::SaveResultsClick,
     When::Rows},
    {"MOpenResults",
     QT_TRANSLATE_NOOP("TMainForm", "Ergebnisse öffnen..."),
     {},
     &M::OpenResultsClick,
     When::Always},
    {"m3", "-", {}, nullptr, When::Always},
    {"MOpen", QT_TRANSLATE_NOOP("TMainForm", "Öffnen"), QKeySequence(Qt::CTRL | Qt::Key_O),
     &M::FileOpenClick, When::File},
    {"MProperty", QT_TRANSLATE_NOOP("TMainForm", "Eigenschaften      "),
     QKeySequence(Qt::CTRL | Qt::Key_E), &M::FilePropertyClick, When::File},
    {"MDelete", QT_TRANSLATE_NOOP("TMainForm", "Löschen"), QKeySequence(Qt::Key_Delete),
     &M::FileDeleteClick, When::File},
    {"MReplaceLinks",
     QT_TRANSLATE_NOOP("TMainForm", "Durch harte Verknüpfungen ersetzen"),
     {},
     &M::ReplaceWithLinksClick,
     When::Ticked},
    {"MShareStorage",
     QT_TRANSLATE_NOOP("TMainForm", "Speicher gemeinsam nutzen (Reflink)"),
     {},
     &M::ShareStorageClick,
     When::SharingTicked},
    {"m2", "-", {}, nullptr, When::Always},
    {"MExit", QT_TRANSLATE_NOOP("TMainForm", "Beenden"), QKeySequence(Qt::ALT | Qt::Key_F4),
     &M::ExitClick, When::Always},
};
// The View menu is split over ViewMenu and ViewMenuEnd so that the Results submenu can be inserted
// between them.
const Command ViewMenu[] = {
    {"MOptions", QT_TRANSLATE_NOOP("TMainForm", "Optionen"), {}, &M::ShowOptions, When::Always},
    {"N4", "-", {}, nullptr, When::Always},
    {"MExport", QT_TRANSLATE_NOOP("TMainForm", "Exportieren..."), {}, &M::ExportClick, When::Rows},
};
const Command ResultMenu[] = {
    {"MFullCollapse",
     QT_TRANSLATE_NOOP("TMainForm", "Einklappen"),
     {},
     &M::FullCollapseClick,
     When::Rows},
    {"MFullExpand",
     QT_TRANSLATE_NOOP("TMainForm", "Ausklappen"),
     {},
     &M::FullExpandClick,
     When::Rows},
};
const Command ViewMenuEnd[] = {
    {"N5", "-", {}, nullptr, When::Always},
    {"MSummary",
     QT_TRANSLATE_NOOP("TMainForm", "Zusammenfassung"),
     {},
     &M::SummaryClick,
     When::Rows},
};
const Command HelpMenu[] = {
    {"MHomepage",
     QT_TRANSLATE_NOOP("TMainForm", "Tavinor-Homepage"),
     {},
     &M::HomepageClick,
     When::Always},
    {"N3", "-", {}, nullptr, When::Always},
    {"MVersion",
     QT_TRANSLATE_NOOP("TMainForm", "Über Tavinor..."),
     {},
     &M::VersionClick,
     When::Always},
};
// Toolbar rows are added with popup false, so their shortcuts, such as Shift+Delete, work anywhere
// in the window.
const Command Toolbar[] = {
    {"TFindButton",
     QT_TRANSLATE_NOOP("TMainForm", "Suchen..."),
     {},
     &M::ScanClick,
     When::Always,
     0},
    {"Sep1", "-", {}, nullptr, When::Always},
    {"TExportButton",
     QT_TRANSLATE_NOOP("TMainForm", "Exportieren"),
     {},
     &M::ExportClick,
     When::Rows,
     6},
    {"TOpenButton", QT_TRANSLATE_NOOP("TMainForm", "Öffnen"), {}, &M::FileOpenClick, When::File, 1},
    // Shift+Entf: the keyboard's way to the ticked files, as toolbars take no focus.
    {"TDeleteButton", QT_TRANSLATE_NOOP("TMainForm", "Löschen"),
     QKeySequence(Qt::SHIFT | Qt::Key_Delete), &M::DeleteSelectedClick, When::Rows, 2},
    {"TPropertyButton",
     QT_TRANSLATE_NOOP("TMainForm", "Eigenschaften"),
     {},
     &M::FilePropertyClick,
     When::File,
     3},
    {"Sep2", "-", {}, nullptr, When::Always},
    {"TVersionButton",
     QT_TRANSLATE_NOOP("TMainForm", "Version"),
     {},
     &M::VersionClick,
     When::Always,
     4},
    {"TExitButton", QT_TRANSLATE_NOOP("TMainForm", "Beenden"), {}, &M::ExitClick, When::Always, 5},
};
// The context menu is likewise split into Popup, MarkMenu and PopupEnd around the Markieren
// submenu; it repeats Ctrl+O, Ctrl+E and Delete from the File menu, and those keys are handled
// there.
const Command Popup[] = {
    {"POpenFolder", QT_TRANSLATE_NOOP("TMainForm", "Ordner öffnen             "),
     QKeySequence(Qt::Key_F2), &M::OpenFolderClick, When::File},
    {"n2", "-", {}, nullptr, When::Always},
    {"POpen", QT_TRANSLATE_NOOP("TMainForm", "Öffnen"), QKeySequence(Qt::CTRL | Qt::Key_O),
     &M::FileOpenClick, When::File},
    {"PProperty", QT_TRANSLATE_NOOP("TMainForm", "Eigenschaften"),
     QKeySequence(Qt::CTRL | Qt::Key_E), &M::FilePropertyClick, When::File},
    {"PDelete", QT_TRANSLATE_NOOP("TMainForm", "Löschen"), QKeySequence(Qt::Key_Delete),
     &M::FileDeleteClick, When::File},
    {"PReplaceLinks",
     QT_TRANSLATE_NOOP("TMainForm", "Durch harte Verknüpfungen ersetzen"),
     {},
     &M::ReplaceWithLinksClick,
     When::Ticked},
    {"PShareStorage",
     QT_TRANSLATE_NOOP("TMainForm", "Speicher gemeinsam nutzen (Reflink)"),
     {},
     &M::ShareStorageClick,
     When::SharingTicked},
    {"N6", "-", {}, nullptr, When::Always},
};
// Only F5 and F6 here, with F2 in Popup, are attached to the list itself, so they work while the
// list has the focus and the context menu is closed.
const Command MarkMenu[] = {
    {"PUnSelectGroup", QT_TRANSLATE_NOOP("TMainForm", "Gruppe setzen"), QKeySequence(Qt::Key_F5),
     &M::GroupSelectClick, When::Group},
    {"PSelectGroup", QT_TRANSLATE_NOOP("TMainForm", "Gruppe aufheben    "),
     QKeySequence(Qt::Key_F6), &M::GroupUnSelectClick, When::Group},
    {"N1", "-", {}, nullptr, When::Always},
    {"PUnSelectAll",
     QT_TRANSLATE_NOOP("TMainForm", "Alle aufheben"),
     {},
     &M::UnSelectAllClick,
     When::Always},
    {"PSelectAllButNotFirst",
     QT_TRANSLATE_NOOP("TMainForm", "Alle, außer 1.Element"),
     {},
     &M::SelectAllButNotFirst,
     When::Always},
    {"N7", "-", {}, nullptr, When::Always},
    {"PSelectInFolder",
     QT_TRANSLATE_NOOP("TMainForm", "Alle in diesem Verzeichnis"),
     {},
     &M::SelectInFolderClick,
     When::FileRow},
    {"PSelectOutsideFolder",
     QT_TRANSLATE_NOOP("TMainForm", "Alle, außer in diesem Verzeichnis"),
     {},
     &M::SelectOutsideFolderClick,
     When::FileRow},
    {"PSelectAllButNewest",
     QT_TRANSLATE_NOOP("TMainForm", "Alle, außer dem neuesten"),
     {},
     &M::SelectAllButNewestClick,
     When::Rows},
    {"PSelectAllButOldest",
     QT_TRANSLATE_NOOP("TMainForm", "Alle, außer dem ältesten"),
     {},
     &M::SelectAllButOldestClick,
     When::Rows},
};
const Command PopupEnd[] = {
    {"N8", "-", {}, nullptr, When::Always},
    {"PProtect",
     QT_TRANSLATE_NOOP("TMainForm", "Verzeichnis schützen"),
     {},
     &M::ProtectFolderClick,
     When::OpenRow},
    {"PUnprotect",
     QT_TRANSLATE_NOOP("TMainForm", "Schutz aufheben"),
     {},
     &M::UnprotectClick,
     When::ProtectedRow},
};

}  // namespace

// Must run before OnIdle has anything to do: it creates every QAction that OnIdle walks and the
// PopupMenu that the list's right click opens.
void TMainForm::createCommands() {
  // Shortcuts that also stand on the menu bar are shown in the context menu but handled
  // once, by the menu bar; F2, F5 and F6 reach the context menu's items through the list.
  auto add = [this](QWidget* target, const Command* items, size_t count, bool popup) {
    for (size_t i = 0; i < count; ++i) {
      const Command& c = items[i];
      // A caption of exactly "-" marks a separator, whatever its name.
      const bool separator = QLatin1String(c.caption) == QLatin1String("-");
      // A separator with a text is drawn as a section title by some styles.
      auto* action = new QAction(separator ? QString() : tr(c.caption), this);
      action->setObjectName(QString::fromLatin1(c.name));
      action->setSeparator(separator);
      // A tool button drops a trailing "..." from a caption it derives from the text.
      if (qobject_cast<QToolBar*>(target))
        action->setIconText(action->text());
      if (!c.shortcut.isEmpty()) {
        action->setShortcut(c.shortcut);
        // Shown in the list's menu too, whatever the desktop's theme prefers: the keys are
        // learnt from the menus.
        action->setShortcutVisibleInContextMenu(true);
        // For context-menu rows, any key other than F2, F5 or F6 counts as owned by the menu bar;
        // for example Delete on PDelete is true here, so only MDelete reacts to it.
        const bool sharedWithMenuBar = popup && c.shortcut != QKeySequence(Qt::Key_F2) &&
                                       c.shortcut != QKeySequence(Qt::Key_F5) &&
                                       c.shortcut != QKeySequence(Qt::Key_F6);
        // A window shortcut fires wherever the focus is in the window; a widget shortcut fires
        // only while the widget holding the action has the focus, which for F2, F5 and F6 is the
        // list.
        action->setShortcutContext(popup ? Qt::WidgetShortcut : Qt::WindowShortcut);
        if (popup && !sharedWithMenuBar)
          ListView->addAction(action);
      }
      if (c.handler)
        connect(action, &QAction::triggered, this, c.handler);
      // The menus' own menuActions never get this property, so OnIdle skips them and they stay
      // enabled.
      action->setProperty("when", int(c.when));
      // Every available size of the picture is added, normal and disabled apart, so Qt can pick
      // the pixmap that fits the icon size and state.
      if (c.picture >= 0) {
        QIcon icon;
        for (const QPixmap& p : ToolbarImageList.Sizes(c.picture))
          icon.addPixmap(p, QIcon::Normal);
        for (const QPixmap& p : ToolbarImageList1.Sizes(c.picture))
          icon.addPixmap(p, QIcon::Disabled);
        action->setIcon(icon);
      }
      // Items appear in table order, because each one is appended to the target.
      target->addAction(action);
    }
  };
  // The name is given to both the menu and its menuAction, so Item can find the submenu's entry as
  // a QAction.
  auto menu = [this](const char* name, const char* caption) {
    auto* m = new QMenu(tr(caption), this);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
  };
// The number of elements in a command table, computed at compile time.
#define COUNT(a) (sizeof(a) / sizeof((a)[0]))
  // The menu bar's entries open with Alt and their underlined letter, as on every desktop.
  QMenu* file = menu("MFile", QT_TRANSLATE_NOOP("TMainForm", "  &Datei  "));
  add(file, FileMenu, COUNT(FileMenu), false);
  QMenu* view = menu("MView", QT_TRANSLATE_NOOP("TMainForm", "  &Ansicht  "));
  add(view, ViewMenu, COUNT(ViewMenu), false);
  QMenu* results = menu("MResult_Item", QT_TRANSLATE_NOOP("TMainForm", "Ergebnisse"));
  add(results, ResultMenu, COUNT(ResultMenu), false);
  view->addMenu(results);
  add(view, ViewMenuEnd, COUNT(ViewMenuEnd), false);
  QMenu* help = menu("MHelp", QT_TRANSLATE_NOOP("TMainForm", "  &Hilfe  "));
  add(help, HelpMenu, COUNT(HelpMenu), false);
  for (QMenu* m : {file, view, help})
    Menu->addMenu(m);
  file->setToolTipsVisible(true);  // why an item is disabled

  add(Standard, Toolbar, COUNT(Toolbar), false);
  Standard->setIconSize(QSize(16, 16));
  // Measured only after every toolbar action is added, because the tool buttons exist only from
  // then on.
  int widest = 0;
  for (QToolButton* b : Standard->findChildren<QToolButton*>())
    widest = std::max(widest, b->sizeHint().width());
  for (QToolButton* b : Standard->findChildren<QToolButton*>())
    b->setFixedWidth(widest);  // every button as wide as the widest

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  // Lets the Reflink item's tooltip show why it is disabled.
  PopupMenu->setToolTipsVisible(true);
  add(PopupMenu, Popup, COUNT(Popup), true);
  QMenu* mark = menu("PSelect", QT_TRANSLATE_NOOP("TMainForm", "Markieren"));
  add(mark, MarkMenu, COUNT(MarkMenu), true);
  PopupMenu->addMenu(mark);
  add(PopupMenu, PopupEnd, COUNT(PopupEnd), true);
  // The items that depend on the row are right for the row the click chose.
  connect(PopupMenu, &QMenu::aboutToShow, this, &TMainForm::OnIdle);
#undef COUNT
  // Opens the menu at the click; the position is mapped from the list's viewport to screen
  // coordinates.
  ListView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu->popup(ListView->viewport()->mapToGlobal(at)); });

  // Keys of a Linux desktop: F10 opens the menu bar; Escape closes the progress window of a
  // search that has ended, which the keyboard reaches no other way than through the window
  // manager.
  connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this,
          [this] { Menu->setActiveAction(Menu->actions().value(0)); });
  // Ignored while no status window exists, while it is hidden, or while its search is still
  // running.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [this] {
    if (forms_.StatusForm && forms_.StatusForm->isVisible() && !forms_.StatusForm->Running())
      forms_.StatusForm->CloseClick();
  });
}

// Searches all children recursively by object name and returns the first match, or nullptr when
// nothing has that name.
QAction* TMainForm::Item(const QString& name) const {
  return findChild<QAction*>(name);
}

// Computes the row facts once, then sets every tagged action from them; it returns early while the
// list or the scan object is missing, for instance before setup has finished.
void TMainForm::OnIdle() {
  if (!ListView || !scanObject_)
    return;
  StatusbarTicked();
  // Rows are present as soon as the tree has a first node; File and Group then depend on the first
  // selected row, while FileRow and the protection items depend on the focused row.
  const bool rows = tree_.FirstNode() != NoNode;
  bool group = false, file = false;
  const PNode selected = rows ? ListView->FirstSelected() : NoNode;
  if (selected != NoNode) {
    group = tree_.GetNodeKind(selected) == nkGroup || tree_.GetNodeKind(selected) == nkFolderGroup;
    // File is true only while the selected row's path still exists on disk, so a file deleted
    // elsewhere disables Open, Properties and Delete.
    file = FileExistsW(tree_.NodeData(selected)->Path());
  }
  const PNode focused = rows ? ListView->FocusedNode() : NoNode;
  const bool fileRow = tree_.GetNodeKind(focused) == nkDuplicate;
  // A focused row counts as protected when ProtectedBy names a folder for it; OpenRow and
  // ProtectedRow then exclude each other, so on a duplicate row exactly one of Protect and
  // Unprotect is enabled.
  const bool protectedRow = fileRow && !scanObject_->ProtectedBy(focused).empty();
  for (QAction* action : findChildren<QAction*>()) {
    const QVariant when = action->property("when");
    if (!when.isValid())
      continue;
    bool enabled = true;
    switch (When(when.toInt())) {
    case When::Rows:
      enabled = rows;
      break;
    case When::File:
      enabled = file;
      break;
    case When::Group:
      enabled = group;
      break;
    case When::Ticked:
      enabled = tree_.CheckedCount() > 0;
      break;
    case When::SharingTicked: {
      const bool ticked = tree_.CheckedCount() > 0;
      enabled = ticked && scanObject_->TickedOnSharingFileSystem();
      const QString why = ticked && !enabled ? tr(NoSharing) : QString();
      // Without a reason the tooltip is reset to empty, which makes it show the text again;
      // comparing against the text first avoids rewriting an unchanged tooltip every time.
      if (action->toolTip() != (why.isEmpty() ? action->text() : why))
        action->setToolTip(why);  // empty: the text again
      break;
    }
    case When::FileRow:
      enabled = fileRow;
      break;
    case When::OpenRow:
      enabled = fileRow && !protectedRow;
      break;
    case When::ProtectedRow:
      enabled = protectedRow;
      // Unprotect is both disabled and hidden off a protected row, so the menu shows it only when
      // it applies.
      if (action->isVisible() != enabled)
        action->setVisible(enabled);
      break;
    case When::Always:
      break;
    }
    // Only actions whose state actually changes are written, since this runs again each time the
    // context menu opens.
    if (action->isEnabled() != enabled)
      action->setEnabled(enabled);
  }
}

// Minimised is checked first, because a window minimised from the maximised state can carry both
// flags and must report minimised.
int TMainForm::GetWindowState() const {
  if (isMinimized())
    return WindowMinimised;
  return isMaximized() ? WindowMaximised : WindowNormal;
}

void TMainForm::SetWindowState(int State) {
  switch (State) {
  case WindowNormal:
    showNormal();
    break;
  case WindowMaximised:
    // Runs once control returns to the event loop, after the current call chain has finished.
    QTimer::singleShot(0, this, [this] { showMaximized(); });
    break;
  case WindowMinimised:
    QTimer::singleShot(0, this, [this] { showMinimized(); });
    break;
  // Unknown values leave the window as it is.
  default:
    break;
  }
}

namespace {
// Shows a window without blocking, or brings it to the front when it is open already.
void ShowAtFront(QWidget* window) {
  // A form that does not exist is ignored rather than shown.
  if (!window)
    return;
  window->show();
  window->raise();
  window->activateWindow();
}
}  // namespace

void TMainForm::ScanClick() {
  ShowAtFront(forms_.SearchForm);
}

void TMainForm::ShowOptions() {
  ShowAtFront(forms_.OptionsForm);
}

void TMainForm::HomepageClick() {
  // A result at or below ShellOpenFailedAtMost counts as failure, and the address is then shown so
  // it can be typed by hand.
  if (ShellOpen(TAVINOR_HOMEPAGE) <= ShellOpenFailedAtMost)
    MsgBox(tr("Die Tavinor-Homepage konnte nicht geöffnet werden, weil kein "
              "Webbrowser zur Verfügung steht. Die Adresse lautet:\r\n\r\n%1")
               .arg(QStringLiteral(TAVINOR_HOMEPAGE)),
           tr("Tavinor-Homepage"), MB_ICONWARNING);
}

void TMainForm::ExitClick() {
  close();
}

void TMainForm::FullExpandClick() {
  ListView->FullExpand();
}

void TMainForm::FullCollapseClick() {
  ListView->FullCollapse();
}

// Returns false when nothing has the focus, when the row has no folder (such as a header), or when
// the path is empty; node is written even then.
bool TMainForm::focusedPath(std::string& path, PNode& node) const {
  node = ListView->FocusedNode();
  if (node == NoNode || tree_.NodeData(node)->Dir.empty())
    return false;
  path = tree_.NodeData(node)->Path();
  return !path.empty();
}

// Unlike Properties, this does not check that the file still exists before opening it.
void TMainForm::FileOpenClick() {
  std::string path;
  PNode node;
  if (focusedPath(path, node))
    OpenFile(path);
}

void TMainForm::FilePropertyClick() {
  std::string path;
  PNode node;
  if (!focusedPath(path, node))
    return;
  // A vanished file is reported by its name alone, not by its full path.
  if (FileExistsW(path))
    ShowProperties(path);
  else
    MsgBox(tr("Die Datei \"%1\" konnte nicht gefunden werden.")
               .arg(DisplayText(tree_.NodeData(node)->Name.view())),
           tr("Eigenschaften"), MB_ICONERROR);
}

void TMainForm::OpenFolderClick() {
  const PNode node = ListView->FocusedNode();
  if (node == NoNode || tree_.NodeData(node)->Dir.empty())
    return;
  const std::string dir(tree_.NodeData(node)->Dir.view());
  struct stat st {};
  // Opens the folder only if stat succeeds and finds a directory; otherwise nothing happens and no
  // message is shown.
  if (!dir.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    ShellOpen(dir);
}
