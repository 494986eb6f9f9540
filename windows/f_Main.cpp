// SPDX-License-Identifier: GPL-3.0-or-later
// Main window set-up, painting and closing.
#include "windows/f_Main.h"

#include "engine/NodeCompare.h"
#include "platform/MyShell.h"
#include "platform/ProcessPriority.h"
#include "platform/TreeList.h"
#include "platform/WindowHints.h"
#include "windows/MySettings.h"
#include "windows/Options.h"
#include "windows/ResultListView.h"
#include "windows/f_Options.h"
#include "windows/f_SearchDialog.h"
#include "windows/f_Status.h"
#include "windows/f_Sum.h"
#include "windows/f_Version.h"
#include "windows/WindowPlaces.h"

#include <sys/stat.h>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {
const QColor Fuchsia(255, 0, 255);
}

// The pictures live in this static library: the linker keeps them only when named. Not in
// a namespace, as the resource's own function is not.
static void InitPictures() {
  Q_INIT_RESOURCE(tavinor);
}

TMainForm::TMainForm(TForms& forms) : forms_(forms), tree_(ResultColumnCount) {
  InitPictures();  // the first window: every later one finds its pictures
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("Tavinor"));
  setMinimumSize(500, 400);
  resize(1025, 572);
  setAcceptDrops(true);

  Menu = new QMenuBar(this);
  Menu->setObjectName(QStringLiteral("Menu"));
  setMenuBar(Menu);
  Standard = new QToolBar(tr("Standard"), this);
  Standard->setObjectName(QStringLiteral("Standard"));
  Standard->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // Docked on any side, never floating: the settings keep the side it is docked to.
  Standard->setFloatable(false);
  // Nothing offers to show a hidden toolbar again, so it cannot be hidden.
  Standard->setContextMenuPolicy(Qt::PreventContextMenu);
  addToolBar(Qt::TopToolBarArea, Standard);

  ListView = new TreeList(
      tree_,
      {tr("Name"), tr("Größe"), tr("Typ"), tr("Erstellt"), tr("Geändert"), tr("Verzeichnis")},
      this);
  ListView->setObjectName(QStringLiteral("ListView"));
  const int widths[ResultColumnCount] = {310, 85, 120, 140, 140, 450};
  for (int c = 0; c < ResultColumnCount; ++c)
    ListView->header()->resizeSection(c, widths[c]);
  ListView->header()->setStretchLastSection(false);
  ListView->SetRowHeight(24);
  setCentralWidget(ListView);

  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("StatusBar"));
  setStatusBar(bar);
  for (QLabel** panel : {&StatusPanel0, &StatusPanel1}) {
    *panel = new QLabel(bar);
    (*panel)->setFixedWidth(150);
    (*panel)->setAlignment(Qt::AlignCenter);
    bar->addWidget(*panel);
  }
  StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
  StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
  TickedPanel = new QLabel(bar);
  TickedPanel->setObjectName(QStringLiteral("TickedPanel"));
  TickedPanel->setIndent(12);
  TickedPanel->hide();  // until something is ticked: the last panel has its room
  bar->addWidget(TickedPanel);
  OutcomePanel = new QLabel(bar);
  OutcomePanel->setObjectName(QStringLiteral("OutcomePanel"));
  // A long text is cut, never widens the window; its tooltip has it whole.
  OutcomePanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  OutcomePanel->setIndent(12);
  bar->addWidget(OutcomePanel, 1);

  FormCreate();
}

TMainForm::~TMainForm() {
  // The list shows the tree: it must go before the tree does.
  delete ListView;
  ListView = nullptr;
  // FormDestroy: the engine goes with the window; the tree it worked on is ours.
  scanObject_.reset();
}

void TMainForm::FormCreate() {
  scanObject_ = std::make_unique<TScanObject>();
  scanObject_->SetTree(&tree_);
  scanObject_->Protected = &protected_;
  connect(&protected_, &ProtectedFolders::Changed, this, &TMainForm::ProtectionChanged);
  connect(&protected_, &ProtectedFolders::Added, this, [this](const std::string& folder) {
    scanObject_->FolderProtected(folder);
    ListView->Repaint();
  });
  connect(&protected_, &ProtectedFolders::Removed, this, [this](const std::string& folder) {
    scanObject_->FolderUnprotected(folder);
    ListView->Repaint();
  });
  LowerProcessPriority();
  listHandlers_ = std::make_unique<TResultListView>(tree_, *ListView, *scanObject_, forms_);
  listHandlers_->FileOpenClick = [this] { FileOpenClick(); };
  connect(ListView, &TreeList::HeaderClicked, this,
          [this](int column) { listHandlers_->ListViewHeaderClick(column); });
  connect(ListView, &TreeList::DoubleClicked, this, [this] { listHandlers_->ListViewDblClick(); });
  connect(ListView, &TreeList::KeyTyped, this,
          [this](int key) { listHandlers_->ListViewKeyPress(key); });
  ListView->Model().SetCallbacks(listHandlers_.get());
  ListView->Model().SetImages(&SystemImageList());
  ListView->Model().SetHeaderImages(&HeaderImageList);
  tree_.OnInitNode = [this](PNode n) { listHandlers_->ListViewInitNode(n); };
  LoadBitmapList(&ToolbarImageList, QStringLiteral("Toolbar"), Fuchsia);
  LoadBitmapList(&ToolbarImageList1, QStringLiteral("Toolbar1"), Fuchsia);
  LoadBitmapList(&HeaderImageList, QStringLiteral("Arrows"), Fuchsia);
  createCommands();
  SetApplicationIdleProc();
  Center();
}

void TMainForm::Center() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen)
    return;
  // Centred in the screen's free area, and no larger than it: on a small or scaled screen
  // the designed size would reach past the screen's edges.
  KeepOnScreen(this);
  const QRect room = screen->availableGeometry();
  const QSize w = frameGeometry().size();
  // Integer division truncates toward zero, as the placement rule asks.
  move(room.x() + (room.width() - w.width()) / 2, room.y() + (room.height() - w.height()) / 2);
}

void TMainForm::SetApplicationIdleProc() {
  // The event loop is idle when it is about to wait for the next event.
  if (auto* dispatcher = QAbstractEventDispatcher::instance())
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TMainForm::OnIdle,
            Qt::UniqueConnection);
  OnIdle();
}

void TMainForm::StatusbarClear() {
  for (QLabel* panel : {StatusPanel0, StatusPanel1, TickedPanel, OutcomePanel})
    panel->clear();
}

void TMainForm::StatusbarFill() {
  StatusPanel0->setText(FormatCount(scanObject_->CountNodes(nkDuplicate)) + tr("  Duplikate"));
  StatusPanel1->setText(FormatSize(scanObject_->SumSizes(nkDuplicate)));
  StatusbarTicked();
}

void TMainForm::StatusbarTicked() {
  const TScanObject::TickedFiles ticked = scanObject_->Ticked();
  const QString text = ticked.files == 0 ? QString() : TickedText(ticked);
  if (TickedPanel->text() != text) {
    TickedPanel->setText(text);
    TickedPanel->setVisible(!text.isEmpty());
  }
}

QString TMainForm::TickedText(const TScanObject::TickedFiles& ticked) {
  return tr("Markiert: %1, %2").arg(FilesText(ticked.files), FormatSize(ticked.bytes));
}

void TMainForm::StatusbarTell(const QString& text) {
  OutcomePanel->setText(text);
  OutcomePanel->setToolTip(text);
}

void TMainForm::SearchEnded() {
  StatusbarFill();
  if (scanObject_->Incomplete)
    StatusbarTell(tr("Suche abgebrochen - Ergebnis unvollständig"));
  else if (tree_.FirstNode() == NoNode)
    StatusbarTell(tr("Keine gleichen Dateien gefunden."));
  else
    StatusbarTell(QString());
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
  // Stored places and sizes, and those of another screen, fit this one; once the
  // desktop has put its frame around the window, with the frame.
  if (!event->spontaneous()) {
    KeepOnScreen(this);
    WhenOnScreen(this, [this] { KeepOnScreen(this); });
  }
}

void TMainForm::FormShow() {
  // A main window without the program around it (a test, a benchmark) has no options to
  // read the settings into, and leaves the user's settings alone.
  if (!forms_.Settings)
    return;
  WindowPlaces places;
  LoadSettings(*forms_.Settings, places, protected_);
  if (forms_.OptionsForm)
    forms_.OptionsForm->ShowOptions();
  ApplyPlaces(places);
}

void TMainForm::paintEvent(QPaintEvent* event) {
  FormPaint();
  QMainWindow::paintEvent(event);
}

void TMainForm::FormPaint() {
  if (!forms_.OptionsForm)
    return;
  const QFont f = forms_.OptionsForm->font();
  if (font() != f)
    setFont(f);
  if (ListView->font() != f)
    ListView->setFont(f);
  if (ListView->header()->font() != f)
    ListView->header()->setFont(f);
}

namespace {

QStringList DroppedFolders(const QMimeData* data) {
  QStringList folders;
  if (!data || !data->hasUrls())
    return folders;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile())
      continue;
    // The address's own bytes: a name that is not UTF-8 survives only in them.
    const QByteArray path =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    struct stat st {};
    if (::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
      folders << PathText(path.toStdString());
  }
  return folders;
}

}  // namespace

namespace {
// Folders can be taken only where the source lets them be copied.
bool TakeAsCopy(QDropEvent* event) {
  if (!(event->possibleActions() & Qt::CopyAction))
    return false;
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}
}  // namespace

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFolders(event->mimeData()).isEmpty())
    TakeAsCopy(event);
}

void TMainForm::dragMoveEvent(QDragMoveEvent* event) {
  // Each move answers the source anew; the folders were looked at on entering.
  if (event->isAccepted())
    TakeAsCopy(event);
}

void TMainForm::dropEvent(QDropEvent* event) {
  const QStringList folders = DroppedFolders(event->mimeData());
  if (folders.isEmpty() || !TakeAsCopy(event))
    return;
  // After the drop has ended: the file manager waits for its answer.
  QTimer::singleShot(0, this, [this, folders] { forms_.SearchForm->SearchGivenFolders(folders); });
}

void TMainForm::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  if (!FormClose()) {
    // The settings could not be kept: the user was told and decides what to do.
    event->ignore();
    return;
  }
  event->accept();
  QCoreApplication::quit();
}

bool TMainForm::FormCloseQuery() {
  if (forms_.StatusForm)
    forms_.StatusForm->StopClick();
  return scanObject_->Stopped;
}

bool TMainForm::FormClose() {
  if (!forms_.Settings)
    return true;
  if (forms_.Settings->SaveSettings)
    return StoreSettings(*forms_.Settings, Places(), protected_);
  DeleteSettings();
  return true;
}
