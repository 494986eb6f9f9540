// The main window: the result list between the toolbars and the status bar, the single
// search engine, and the close sequence that stops a search and keeps or drops settings.
#pragma once

#include "app/Forms.h"
#include "engine/MyScanObject.h"
#include "engine/ResultTree.h"
#include "platform/ImageList.h"

#include <QMainWindow>
#include <memory>

class QLabel;
class QMenuBar;
class QToolBar;
class TreeList;
class TResultListView;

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
  void StatusbarFill();

  TScanObject& ScanObject() { return *scanObject_; }
  ResultTree& Tree() { return tree_; }

  TreeList* ListView = nullptr;
  QMenuBar* Menu = nullptr;
  QToolBar* Standard = nullptr;
  QLabel* StatusPanel0 = nullptr;
  QLabel* StatusPanel1 = nullptr;
  ImageList ShellImageList;
  ImageList ToolbarImageList;
  ImageList ToolbarImageList1;
  ImageList HeaderImageList;

protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void FormCreate();
  void FormShow();
  void FormPaint();
  bool FormCloseQuery();
  void FormClose();

  TForms& forms_;
  ResultTree tree_;
  std::unique_ptr<TScanObject> scanObject_;
  std::unique_ptr<TResultListView> listHandlers_;
  bool shown_ = false;
};
