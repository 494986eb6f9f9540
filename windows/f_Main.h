// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the result list between the toolbars and the status bar, the single
// search engine, and the close sequence that stops a search and keeps or drops settings.
#pragma once

#include "engine/MyScanObject.h"
#include "engine/ProtectedFolders.h"
#include "engine/ResultTree.h"
#include "platform/ImageList.h"
#include "windows/Forms.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QFileDialog;
class QLabel;
class QMenu;
class QMenuBar;
class QToolBar;
class TreeList;
class TResultListView;
class TSumForm;
class TVersionForm;
struct WindowPlaces;

class TMainForm : public QMainWindow {
  Q_OBJECT
public:
  explicit TMainForm(TForms& forms);
  ~TMainForm() override;

  // Places the window in the middle of the primary screen.
  void Center();
  // Installs OnIdle as the application's idle handler and runs it once.
  void SetApplicationIdleProc();
  // Refreshes the enabled state of the commands from the result list.
  void OnIdle();
  void StatusbarClear();
  // The specified figures of the duplicate rows, and the ticked files.
  void StatusbarFill();
  // The ticked files' panel, when the ticks changed.
  void StatusbarTicked();
  // What the last command or search came to, in the last panel.
  void StatusbarTell(const QString& text);
  // A search or a saved result is shown: the figures, and whether the list is complete.
  void SearchEnded();
  // As the settings store them.
  static constexpr int WindowNormal = 0, WindowMaximised = 1, WindowMinimised = 2;
  int GetWindowState() const;
  // Normal at once; maximised and minimised once the window is on screen. Others: nothing.
  void SetWindowState(int State);
  // Puts this window, the list's columns, the search dialog's folder and page, the progress
  // window and the bars where places says, where it says anything.
  void ApplyPlaces(const WindowPlaces& places);
  // Where they are now; a maximised window is made normal to learn its normal bounds.
  WindowPlaces Places();

  // Commands (menu bar, toolbar, context menu).
  void ScanClick();
  void ShowOptions();
  void VersionClick();
  void HomepageClick();
  void ExitClick();
  void FullExpandClick();
  void FullCollapseClick();
  void FileOpenClick();
  void FilePropertyClick();
  void OpenFolderClick();
  void FileDeleteClick();
  void DeleteSelectedClick();
  // Replaces every ticked file by a hard link to an unchanged copy in its group.
  void ReplaceWithLinksClick();
  void ShareStorageClick();
  void GroupSelectClick();
  void GroupUnSelectClick();
  void SelectAllButNotFirst();
  void UnSelectAllClick();
  // Tick duplicates in the focused row's folder (not below it) / outside it, in groups
  // that have a member there; all but the newest / the oldest of each group.
  void SelectInFolderClick();
  void SelectOutsideFolderClick();
  void SelectAllButNewestClick();
  void SelectAllButOldestClick();
  // Protects the focused row's folder and all below it; lifts the protection that holds
  // the focused row.
  void ProtectFolderClick();
  void UnprotectClick();
  void SummaryClick();
  void ExportClick();
  // Saves the list's duplicate groups to a file chosen in a dialog, or opens such a file.
  void SaveResultsClick();
  void OpenResultsClick();
  // Writes the duplicate groups, their ticks and the search's figures to path; a message
  // says why when that fails.
  bool SaveResults(const std::string& path);
  // Shows the result saved in path once its files are proven unchanged, and says how many
  // were not and left. A file that is no such result gets a message, and the list stays as
  // it is; so does it when the program is closed while the files are looked at.
  void OpenResults(const std::string& path);

  TScanObject& ScanObject() { return *scanObject_; }
  // The folders whose files are never ticked or deleted: a setting.
  ProtectedFolders& Protection() { return protected_; }
  ResultTree& Tree() { return tree_; }

  TreeList* ListView = nullptr;
  QMenuBar* Menu = nullptr;
  QToolBar* Standard = nullptr;
  QMenu* PopupMenu = nullptr;
  // A command item by its name (MOpen, TDeleteButton, PSelectGroup ...).
  QAction* Item(const QString& name) const;
  // "Markiert: 12 Dateien, 30,00 MB".
  static QString TickedText(const TScanObject::TickedFiles& ticked);
  QLabel* StatusPanel0 = nullptr;
  QLabel* StatusPanel1 = nullptr;
  QLabel* TickedPanel = nullptr;
  QLabel* OutcomePanel = nullptr;
  ImageList ToolbarImageList;
  ImageList ToolbarImageList1;
  ImageList HeaderImageList;
  // Created on first use, destroyed with this window.
  QFileDialog* SaveDialog = nullptr;
  QFileDialog* ResultsDialog = nullptr;
  std::unique_ptr<TSumForm> SumForm;
  std::unique_ptr<TVersionForm> VersionForm;

protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Folders dropped from a file manager are searched; files are ignored. The drop is
  // taken as a copy, never as a move: the folder is only read, and a file manager that
  // honours a move could take it as gone.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  void createCommands();
  // The focused row's path when it is a file row (not a duplicate-group header).
  bool focusedPath(std::string& path, PNode& node) const;
  // Ticks or unticks every member of the selected duplicate group.
  void SetGroupCheckState(CheckState State);
  // Sets the ticks of the groups that choose touches: its picks ticked, the other members
  // unticked, never a group's last member that stays; see the definition.
  void TickInGroups(const std::function<std::optional<PNodeArray>(const PNodeArray&)>& choose);
  void SelectByFolder(bool inside);
  void SelectAllButByAge(bool newest);
  // After one question, runs a command on every ticked folder copy and file, group by group,
  // through one plan: what it did is unticked, what it refused is listed with the reason.
  // The rows stay.
  void forEachTicked(const struct TickedCommand& command);
  // The rows take the protected folders' new list.
  void ProtectionChanged();
  void FormCreate();
  void FormShow();
  void FormPaint();
  bool FormCloseQuery();
  // Stores or deletes the settings; false when they could not be stored.
  bool FormClose();

  TForms& forms_;
  ResultTree tree_;
  ProtectedFolders protected_;
  std::unique_ptr<TScanObject> scanObject_;
  std::unique_ptr<TResultListView> listHandlers_;
  bool shown_ = false;
  // The last report's name, proposed by the next export.
  QString exportName_;
  // The dialog for saving (true) or opening results, in the folder of the last one.
  QFileDialog* resultsDialog(bool save);
  // The result saved or opened last, proposed by the next dialog.
  QString resultsName_;
};
