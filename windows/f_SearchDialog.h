// SPDX-License-Identifier: GPL-3.0-or-later
// The search dialog: drives or a folder to search; "OK" runs the search.
#pragma once

#include "engine/ResultTree.h"
#include "platform/DriveList.h"
#include "platform/ResultTreeModel.h"
#include "platform/SearchStore.h"
#include "windows/Forms.h"
#include "windows/TntSubForms.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

class QAction;
class QFileSystemModel;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeView;
class TreeList;

// The record of one drive row.
struct DI {
  QString DisplayName;
  std::string Root;  // the mount point, ending with '/'
  uint32_t DriveType = 0;
};

class TScanObject;

class TSearchForm : public TTntSubForm, private TreeListCallbacks {
  Q_OBJECT
public:
  TSearchForm(QWidget* owner, TForms& forms, TScanObject& scan);
  ~TSearchForm() override;

  // Ticks (true) or unticks (false) every drive row.
  void SelectDrives(bool Select);
  // Full path of the folder picked on the folder page; empty when none is.
  QString SelectedFolder() const;
  // Picks the deepest existing folder of path; an empty path picks none. A folder on a
  // mount that may hang is not looked at: nothing is picked, but the folder is kept.
  void SelectFolder(const QString& path);
  // The folder to remember for the next run: the one picked, else one that was kept.
  QString FolderToKeep() const;

  void FindClick();
  // Searches the folders as if they were chosen here and OK pressed; nothing while a
  // search runs.
  void SearchFolders(const QStringList& folders);
  // The same for folders given outside the dialog (the command line, a drop): the dialog
  // then shows the first on its folder page, as if it had been picked there.
  void SearchGivenFolders(const QStringList& folders);
  void CloseClick();
  void PSelectHDDClick();
  void PSelectAllClick();
  void PUnSelectAllClick();

  QString DriveViewGetText(PNode Node, int Column);
  int DriveViewGetImageIndex(PNode Node, int Column);
  void DriveViewFreeNode(PNode Node);

  // Where the drive list comes from: the running system unless replaced.
  DriveList Mounts;

  QLabel* DescriptionLabel = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* SheetOne = nullptr;
  TreeList* DriveView = nullptr;
  QWidget* SheetTwo = nullptr;
  QTreeView* FolderTreeView = nullptr;
  // "Filter aktiv: " and the options' summary of the search filter; hidden while no
  // filter is set.
  QLabel* FilterLine = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QMenu* PopupMenu = nullptr;
  QAction* PSelectHDD = nullptr;
  QAction* PSelectAll = nullptr;
  QAction* PUnSelectAll = nullptr;

protected:
  void FormCreate() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FormShow();
  void FormResize();
  void ShowFilter();
  void fitPages();

  QString GetText(PNode node, int column) override { return DriveViewGetText(node, column); }
  int GetImageIndex(PNode node, int column) override {
    return DriveViewGetImageIndex(node, column);
  }

  TForms& forms_;
  TScanObject& scan_;
  // What searches learned; the engine may still be writing it after a search.
  SearchStore store_;
  // Declared before the tree: the records must outlive every release of a row.
  std::unordered_map<PNode, DI> drives_;
  // Rows whose root must not be touched (MountEntry::MayHang).
  std::unordered_set<PNode> mayHang_;
  // A folder given to SelectFolder on a mount that may hang, until another is picked.
  QString keptFolder_;
  // The folder picked when the dialog was last closed: the folder list may move its pick
  // to a neighbour when the folder goes meanwhile, so it is picked again on showing.
  QString chosenFolder_;
  ResultTree driveTree_{1};
  QFileSystemModel* folderModel_ = nullptr;
};
