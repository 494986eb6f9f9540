// SPDX-License-Identifier: GPL-3.0-or-later
// The options dialog: shows the program's options and changes them as the user edits;
// other windows read the options themselves, not this dialog's controls.
#pragma once

#include "windows/Forms.h"
#include "windows/TntSubForms.h"

#include <QColor>
#include <QDir>

class ProtectedFolders;
struct Options;
class QAction;
class QCheckBox;
class QColorDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QListView;
class TColorSwatch;

class TOptionsForm : public TTntSubForm {
  Q_OBJECT
public:
  // options: shown, and changed with every edit, for as long as the dialog lives.
  TOptionsForm(QWidget* owner, TForms& forms, Options& options, ProtectedFolders& protection);

  // Shows the options again, after they were changed elsewhere (read from the settings).
  void ShowOptions();

  void CloseClick();
  void PMarkAllClick();
  void PMarkNonClick();
  void SProtectedMouseDown();
  void SDuplicateMouseDown();
  void SGroupMouseDown();
  void AddProtectedClick();
  void RemoveProtectedClick();

  QTabWidget* PageControl = nullptr;
  QWidget* ViewSheet = nullptr;
  QGroupBox* ColorGroupBox = nullptr;
  // Text colours of the result list: unreadable files, duplicates, group headers.
  TColorSwatch* SProtected = nullptr;
  TColorSwatch* SDuplicate = nullptr;
  TColorSwatch* SGroup = nullptr;
  QLabel* SProtectedLabel = nullptr;
  QLabel* SDuplicateLabel = nullptr;
  QLabel* SGroupLabel = nullptr;
  // "Einstellungen dauerhaft speichern": store the settings at the end of a run.
  QCheckBox* SaveSettings = nullptr;
  // Delete commands move files to the desktop's trash instead of deleting them for good.
  QCheckBox* UseTrash = nullptr;
  // The protected folders (a setting of the main window), shown here to be added and
  // removed.
  QLabel* ProtectedDirsLabel = nullptr;
  QListView* ProtectedDirs = nullptr;
  class ProtectedFoldersModel* ProtectedDirsModel = nullptr;
  QPushButton* AddProtected = nullptr;
  QPushButton* RemoveProtected = nullptr;
  QWidget* ExportSheet = nullptr;
  QLabel* ExportTitleLabel = nullptr;
  QLineEdit* ExportTitle = nullptr;
  QLabel* ExporTTntLabel = nullptr;
  // Item i ticked: the report's summary lists value i, labelled with the item's text.
  QListWidget* ExportSummary = nullptr;
  QCheckBox* ExportProtected = nullptr;
  QCheckBox* ExportW3C = nullptr;
  // "Suche": what a search leaves out.
  class SearchFilterPage* SearchSheet = nullptr;
  // Never shown: the report's head lines as its items.
  QListWidget* HTMLHeader = nullptr;
  QPushButton* ButtonClose = nullptr;
  QColorDialog* ColorDialog = nullptr;
  QMenu* PopupMenu = nullptr;
  QAction* PMarkAll = nullptr;
  QAction* PMarkNon = nullptr;

signals:
  // A swatch took a new colour: the result list paints with it.
  void ColoursChanged();

protected:
  void FormCreate() override;
  void FormPaint() override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  static constexpr int DesignedHeight = 450;
  void FormResize();
  void SelectSummary(bool Select);
  void ChooseColor(TColorSwatch* swatch);

  TForms& forms_;
  Options& options_;
  ProtectedFolders& protection_;
  // "Hinzufügen..." opens where the folder added last lies.
  QString lastProtected_ = QDir::homePath();
  // The chooser opens with what it returned last, not with the swatch's colour.
  QColor lastChosen_ = Qt::black;
};
