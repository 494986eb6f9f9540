// SPDX-License-Identifier: GPL-3.0-or-later
// Search dialog.
#include "windows/f_SearchDialog.h"

#include "engine/MountInfo.h"
#include "engine/MyScanObject.h"
#include "engine/RootFolder.h"
#include "platform/MyShell.h"
#include "platform/TreeList.h"
#include "windows/SearchFilterPage.h"
#include "windows/f_Main.h"
#include "windows/Options.h"
#include "windows/f_Options.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTextLayout>
#include <QTreeView>

namespace {

// Drive rows: 24 pixels high, a 5-pixel margin on the left, no focus rectangle.
class DriveRowDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width() + Margin, 24};
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, inner(option), index);
    QStyleOptionViewItem o = inner(option);
    initStyleOption(&o, index);
    PaintCheckBoxEdge(painter, o);
  }

protected:
  // The check box must be hit where it is drawn.
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    return QStyledItemDelegate::editorEvent(event, model, inner(option), index);
  }

private:
  static constexpr int Margin = 5;
  static QStyleOptionViewItem inner(const QStyleOptionViewItem& option) {
    QStyleOptionViewItem o(option);
    o.rect.adjust(Margin, 0, 0, 0);
    o.state &= ~QStyle::State_HasFocus;
    return o;
  }
};

QString DisplayNameOf(const MountEntry& m) {
  const QString point = QFile::decodeName(m.MountPoint.c_str());
  QString name = m.Label;
  if (name.isEmpty())
    name = point == QLatin1String("/") ? QCoreApplication::translate("TSearchForm", "Dateisystem")
                                       : point.mid(point.lastIndexOf(u'/') + 1);
  QString text = name + QStringLiteral(" (") + point + u')';
  if (m.Capacity > 0)
    text += QStringLiteral(" – ") + FormatSize(m.Capacity);
  return text;
}

}  // namespace

TSearchForm::TSearchForm(QWidget* owner, TForms& forms, TScanObject& scan)
    : TTntSubForm(owner), forms_(forms), scan_(scan) {
  SetUpDialog(QStringLiteral("SearchForm"), tr("Suchen..."));
  // The client area that an outer size of 588 x 529 leaves inside a sizeable frame.
  resize(572, 490);
  setMinimumSize(550, 450);

  DescriptionLabel = new QLabel(tr("Wählen Sie hier die Laufwerke oder Verzeichnisse aus, die Sie "
                                   "durchsuchen möchten und bestätigen Sie anschließend mit 'OK'."),
                                this);
  DescriptionLabel->setObjectName(QStringLiteral("DescriptionLabel"));
  DescriptionLabel->setGeometry(16, 12, 425, 40);
  DescriptionLabel->setWordWrap(true);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  PageControl->setGeometry(12, 60, 541, 357);
  SheetOne = new QWidget;
  SheetOne->setObjectName(QStringLiteral("SheetOne"));
  SheetTwo = new QWidget;
  SheetTwo->setObjectName(QStringLiteral("SheetTwo"));
  PageControl->addTab(SheetOne, tr("Laufwerke"));
  PageControl->addTab(SheetTwo, tr("Verzeichnisse"));
  PageControl->setCurrentIndex(0);
  // The pages' contents follow the pages, which follow the tab control only once it
  // is laid out, possibly after FormResize has run.
  SheetOne->installEventFilter(this);
  SheetTwo->installEventFilter(this);

  driveTree_.OnFreeNode = [this](PNode node) { DriveViewFreeNode(node); };
  DriveView = new TreeList(driveTree_, {tr("Bezeichnung")}, SheetOne);
  DriveView->setObjectName(QStringLiteral("DriveView"));
  DriveView->setGeometry(8, 8, 513, 313);
  DriveView->setHeaderHidden(true);
  DriveView->header()->setStretchLastSection(false);
  DriveView->setColumnWidth(0, 280);
  DriveView->setRootIsDecorated(false);
  DriveView->setItemDelegate(new DriveRowDelegate(DriveView));
  DriveView->Model().SetCallbacks(this);
  DriveView->setContextMenuPolicy(Qt::CustomContextMenu);

  folderModel_ = new QFileSystemModel(this);
  // Hidden folders too: a search of their parent covers them anyway, and a stored
  // folder inside one must still be found when the dialog picks it again.
  folderModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
  folderModel_->setRootPath(QStringLiteral("/"));
  FolderTreeView = new QTreeView(SheetTwo);
  FolderTreeView->setObjectName(QStringLiteral("FolderTreeView"));
  FolderTreeView->setGeometry(8, 8, 513, 313);
  FolderTreeView->setModel(folderModel_);
  for (int c = 1; c < folderModel_->columnCount(); ++c)
    FolderTreeView->hideColumn(c);
  FolderTreeView->setHeaderHidden(true);
  FolderTreeView->setSelectionMode(QAbstractItemView::SingleSelection);
  FolderTreeView->viewport()->setCursor(Qt::ArrowCursor);
  FolderTreeView->expand(folderModel_->index(QStringLiteral("/")));
  // Folders are listed in the background: keep the picked one in view as they arrive.
  connect(folderModel_, &QFileSystemModel::directoryLoaded, this,
          [this] { FolderTreeView->scrollTo(FolderTreeView->currentIndex()); });

  FilterLine = new QLabel(this);
  FilterLine->setObjectName(QStringLiteral("FilterLine"));
  FilterLine->setTextFormat(Qt::PlainText);
  FilterLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FilterLine->hide();

  ButtonOK = new QPushButton(tr("OK"), this);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonOK->setGeometry(318, 442, 110, 25);
  ButtonCancel = new QPushButton(tr("Abbrechen"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setGeometry(438, 442, 110, 25);
  // Enter must not start a search that may run for hours.
  for (QPushButton* b : {ButtonOK, ButtonCancel}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  connect(ButtonOK, &QPushButton::clicked, this, &TSearchForm::FindClick);
  connect(ButtonCancel, &QPushButton::clicked, this, &TSearchForm::CloseClick);

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  PSelectHDD = PopupMenu->addAction(tr("Festplatten auswählen"));
  PSelectHDD->setObjectName(QStringLiteral("PSelectHDD"));
  PSelectAll = PopupMenu->addAction(tr("Alles auswählen"));
  PSelectAll->setObjectName(QStringLiteral("PSelectAll"));
  PopupMenu->addSeparator();
  PUnSelectAll = PopupMenu->addAction(tr("Nichts auswählen"));
  PUnSelectAll->setObjectName(QStringLiteral("PUnSelectAll"));
  connect(PSelectHDD, &QAction::triggered, this, &TSearchForm::PSelectHDDClick);
  connect(PSelectAll, &QAction::triggered, this, &TSearchForm::PSelectAllClick);
  connect(PUnSelectAll, &QAction::triggered, this, &TSearchForm::PUnSelectAllClick);
  connect(DriveView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu->popup(DriveView->viewport()->mapToGlobal(at)); });

  FormResize();
}

TSearchForm::~TSearchForm() {
  scan_.FinishSaving();  // it writes into store_
  // The list shows the tree: it must go before the tree does.
  delete DriveView;
  DriveView = nullptr;
}

void TSearchForm::FormCreate() {
  // Qt paints every widget double-buffered already; the drive icons are the shell's.
  DriveView->Model().SetImages(&SystemImageList());
  // A filter set in the options while this dialog is open shows at once.
  if (forms_.OptionsForm)
    connect(forms_.OptionsForm->SearchSheet, &SearchFilterPage::SummaryChanged, this,
            &TSearchForm::ShowFilter);
}

void TSearchForm::showEvent(QShowEvent* event) {
  TTntSubForm::showEvent(event);
  // A spontaneous show is a restore from the taskbar, not an opening of the dialog.
  if (event->spontaneous())
    return;
  FormShow();
}

void TSearchForm::hideEvent(QHideEvent* event) {
  if (!event->spontaneous())
    chosenFolder_ = FolderToKeep();
  TTntSubForm::hideEvent(event);
}

void TSearchForm::FormShow() {
  // The folder picked last, itself, or none when it is gone: never a neighbour.
  if (!chosenFolder_.isEmpty() &&
      !LeadsOntoMountThatMayHang(QFile::encodeName(chosenFolder_).toStdString(),
                                 MountInfo::OfThisProcess())) {
    QItemSelectionModel* selection = FolderTreeView->selectionModel();
    if (QFileInfo(chosenFolder_).isDir()) {
      const QModelIndex index = folderModel_->index(chosenFolder_);
      selection->setCurrentIndex(index,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      FolderTreeView->scrollTo(index);
    } else {
      selection->clear();
    }
  }
  ShowFilter();
  driveTree_.ClearTree();
  for (const MountEntry& m : Mounts.Drives()) {
    const PNode node = driveTree_.AppendChild();
    driveTree_.SetCheckType(node, ctCheckBox);
    std::string root = m.MountPoint;
    if (root.back() != '/')
      root += '/';
    drives_[node] = DI{DisplayNameOf(m), std::move(root), m.DriveType};
    if (m.MayHang)
      mayHang_.insert(node);
  }
}

void TSearchForm::resizeEvent(QResizeEvent* event) {
  TTntSubForm::resizeEvent(event);
  FormResize();
}

bool TSearchForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == PageControl->currentWidget())
    fitPages();
  return TTntSubForm::eventFilter(watched, event);
}

void TSearchForm::FormResize() {
  const QSize client = size();
  PageControl->resize(client.width() - 2 * PageControl->x(), client.height() - 125);
  fitPages();
  ButtonCancel->move(client.width() - ButtonCancel->width() - PageControl->x() + 1,
                     PageControl->y() + PageControl->height() + 8);
  ButtonOK->move(ButtonCancel->x() - ButtonOK->width() - 5, ButtonCancel->y());
  ShowFilter();
}

namespace {
// text broken into as many lines of width as height holds, the last one cut short with
// "…" where the text goes on.
QString FitLines(const QString& text, const QFont& font, int width, int height) {
  const QFontMetrics metrics(font);
  QTextLayout layout(text, font);
  layout.beginLayout();
  QStringList lines;
  int y = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    const bool last = y + 2 * metrics.lineSpacing() > height;
    if (last && line.textStart() + line.textLength() < text.size()) {
      lines << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
    y += metrics.lineSpacing();
  }
  layout.endLayout();
  return lines.join(u'\n');
}
}  // namespace

void TSearchForm::ShowFilter() {
  const QString summary =
      forms_.OptionsForm ? forms_.OptionsForm->SearchSheet->Summary->text() : QString();
  FilterLine->setVisible(!summary.isEmpty());
  if (summary.isEmpty())
    return;
  // Left of the buttons, down to the dialog's bottom; the whole line in its tooltip.
  const int top = ButtonOK->y();
  FilterLine->setGeometry(PageControl->x() + 4, top, ButtonOK->x() - PageControl->x() - 14,
                          height() - top - 4);
  const QString line = tr("Filter aktiv: ") + summary;
  FilterLine->setText(FitLines(line, FilterLine->font(), FilterLine->width(), FilterLine->height()));
  FilterLine->setToolTip(line);
}

void TSearchForm::fitPages() {
  // Both pages have one size, but only the shown one is kept up to date by the tab control.
  const QWidget* page = PageControl->currentWidget() ? PageControl->currentWidget() : SheetOne;
  DriveView->resize(page->width() - 2 * DriveView->x(), page->height() - 2 * DriveView->y());
  DriveView->setColumnWidth(0, DriveView->width() - 35);
  FolderTreeView->resize(DriveView->size());
}

QString TSearchForm::DriveViewGetText(PNode Node, int Column) {
  const auto it = drives_.find(Node);
  return Column == 0 && it != drives_.end() ? it->second.DisplayName : QString();
}

int TSearchForm::DriveViewGetImageIndex(PNode Node, int Column) {
  const auto it = drives_.find(Node);
  if (Column != 0 || it == drives_.end())
    return -1;
  // The icon lookup reads the path's attributes, which could hang on a dead server; every
  // root is a folder, and "/" shows the same folder icon at no risk.
  return SystemIconIndex(mayHang_.count(Node) ? std::string("/") : it->second.Root);
}

void TSearchForm::DriveViewFreeNode(PNode Node) {
  drives_.erase(Node);
  mayHang_.erase(Node);
}

void TSearchForm::PSelectHDDClick() {
  for (PNode n = driveTree_.FirstNode(); n != NoNode; n = driveTree_.NextNode(n)) {
    const uint32_t type = drives_[n].DriveType;
    if (type == DRIVE_FIXED || type == DRIVE_REMOTE)
      driveTree_.SetCheckState(n, csCheckedNormal);
  }
  DriveView->Repaint();
}

void TSearchForm::SelectDrives(bool Select) {
  for (PNode n = driveTree_.FirstNode(); n != NoNode; n = driveTree_.NextNode(n))
    driveTree_.SetCheckState(n, Select ? csCheckedNormal : csUncheckedNormal);
  DriveView->Repaint();
}

void TSearchForm::PSelectAllClick() {
  SelectDrives(true);
}

void TSearchForm::PUnSelectAllClick() {
  SelectDrives(false);
}

QString TSearchForm::SelectedFolder() const {
  for (const QModelIndex& i : FolderTreeView->selectionModel()->selectedIndexes())
    if (i.column() == 0)
      return folderModel_->filePath(i);
  return {};
}

QString TSearchForm::FolderToKeep() const {
  const QString picked = SelectedFolder();
  return picked.isEmpty() ? keptFolder_ : picked;
}

void TSearchForm::SelectFolder(const QString& path) {
  QItemSelectionModel* selection = FolderTreeView->selectionModel();
  keptFolder_.clear();
  if (path.isEmpty()) {
    selection->clear();
    return;
  }
  QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(path));
  chosenFolder_.clear();
  // Asking a mount whose server does not answer would block the window for good, also
  // where a link leads there.
  if (LeadsOntoMountThatMayHang(QFile::encodeName(folder).toStdString(),
                                MountInfo::OfThisProcess())) {
    keptFolder_ = folder;
    selection->clear();
    return;
  }
  // The folder tree opens one level after the other, and past a few hundred levels it
  // takes minutes: a deeper folder is picked at its ancestor at the deepest level shown.
  // Longer paths than the system takes whole cannot be shown at all.
  constexpr qsizetype DeepestLevel = 200, LongestPath = 4095;
  const QStringList levels = folder.split(u'/', Qt::SkipEmptyParts);
  if (levels.size() > DeepestLevel || folder.size() > LongestPath) {
    folder.clear();
    for (const QString& level : levels.first(std::min(levels.size(), DeepestLevel))) {
      if (folder.size() + 1 + level.size() > LongestPath)
        break;
      folder += u'/' + level;
    }
    if (folder.isEmpty())
      folder = QStringLiteral("/");
  }
  while (folder != QLatin1String("/") && !QFileInfo(folder).isDir()) {
    const qsizetype slash = folder.lastIndexOf(u'/');
    folder = slash <= 0 ? QStringLiteral("/") : folder.left(slash);
  }
  const QModelIndex index = folderModel_->index(folder);
  selection->setCurrentIndex(index,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  FolderTreeView->scrollTo(index);
}

void TSearchForm::FindClick() {
  QStringList roots;
  if (PageControl->currentIndex() != 0) {
    roots.append(SelectedFolder());
  } else {
    for (PNode n = driveTree_.FirstNode(); n != NoNode; n = driveTree_.NextNode(n))
      if (driveTree_.GetCheckState(n) == csCheckedNormal)
        roots.append(PathText(drives_[n].Root));
  }
  close();
  SearchFolders(roots);
}

void TSearchForm::SearchGivenFolders(const QStringList& folders) {
  if (folders.isEmpty() || !scan_.Stopped)
    return;
  PageControl->setCurrentIndex(1);
  SelectFolder(folders.constFirst());
  SearchFolders(folders);
}

void TSearchForm::SearchFolders(const QStringList& folders) {
  TScanObject& scan = scan_;
  if (!scan.Stopped)
    return;
  scan.Roots = folders;
  const SearchOptions& options = forms_.Settings->Search;
  scan.Filter = options.Filter();
  scan.GroupFolders = options.GroupFolders;
  scan.Memory =
      options.UseEarlierResults ? &store_ : nullptr;
  scan.Execute();
}

void TSearchForm::CloseClick() {
  close();
}
