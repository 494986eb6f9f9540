// SPDX-License-Identifier: GPL-3.0-or-later
// Options dialog.
#include "windows/f_Options.h"

#include "engine/MyStructs.h"
#include "engine/ProtectedFolders.h"
#include "windows/ColorSwatch.h"
#include "windows/HTMLHeader.h"
#include "windows/MySettings.h"
#include "windows/Options.h"
#include "windows/ProtectedFoldersModel.h"
#include "windows/SearchFilterPage.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLayout>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <unordered_set>

namespace {
// Places a label at (x, y) and sizes it to its text. The translucent background lets the group box
// or page behind it show through. FormPaint calls adjustSize again before it measures the label.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->move(x, y);
  label->adjustSize();
  return label;
}

// Makes a check box at a fixed place, ticked or not as given. FormPaint later widens it but keeps
// its position and height.
QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QString& text, QRect place,
                        bool ticked) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(place);
  box->setChecked(ticked);
  return box;
}

// Marked only: the translator exists when the dialog is made, not when this table is.
const char* const SummaryItems[] = {QT_TRANSLATE_NOOP("TOptionsForm", "Belegter Speicherplatz"),
                                    QT_TRANSLATE_NOOP("TOptionsForm", "Dauer"),
                                    QT_TRANSLATE_NOOP("TOptionsForm", "Duplikate"),
                                    QT_TRANSLATE_NOOP("TOptionsForm", "Durchsuchte Dateien"),
                                    QT_TRANSLATE_NOOP("TOptionsForm", "Erstellt am"),
                                    QT_TRANSLATE_NOOP("TOptionsForm", "Gefundene Dateien"),
                                    QT_TRANSLATE_NOOP("TOptionsForm", "Version")};
// The constructor makes one list row per entry of this table. ShowOptions and the itemChanged
// handler map row i to Summary[i], so the table must have exactly as many entries as the export
// options count.
static_assert(std::size(SummaryItems) == ExportOptions::SummaryItems);
}  // namespace

// Builds every widget at fixed pixel places and fills them from options_ with ShowOptions. Only
// then does it connect the change signals that write back into options_; connected earlier, the
// filling would fire them and write each value back.
TOptionsForm::TOptionsForm(QWidget* owner, TForms& forms, Options& options,
                           ProtectedFolders& protection)
    : TTntSubForm(owner), forms_(forms), options_(options), protection_(protection) {
  SetUpDialog(QStringLiteral("OptionsForm"), tr("Optionen"));
  // 412 is only the starting width: FormPaint widens the dialog with setFixedWidth when texts need
  // more. FormResize measures any shortfall in height against DesignedHeight.
  setFixedSize(412, DesignedHeight);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  PageControl->setGeometry(8, 8, 395, 400);

  ViewSheet = new QWidget;
  ViewSheet->setObjectName(QStringLiteral("ViewSheet"));
  PageControl->addTab(ViewSheet, tr("Ansicht"));
  ColorGroupBox = new QGroupBox(tr("Farben:"), ViewSheet);
  ColorGroupBox->setObjectName(QStringLiteral("ColorGroupBox"));
  ColorGroupBox->setGeometry(16, 16, 355, 124);
  // The specified colours, and on a dark palette colours of the same meaning that can be
  // read there: the palette's own text colour for duplicates.
  SProtected = new TColorSwatch(ColorGroupBox, QStringLiteral("SProtected"), options_.Denied,
                                {16, 24, 30, 20});
  SProtectedLabel = makeLabel(ColorGroupBox, "SProtectedLabel",
                              tr("Dateien, bei denen der Zugriff verweigert wurde"), 60, 28);
  SDuplicate = new TColorSwatch(ColorGroupBox, QStringLiteral("SDuplicate"), options_.Duplicate,
                                {16, 56, 30, 20});
  SDuplicateLabel = makeLabel(ColorGroupBox, "SDuplicateLabel",
                              tr("Dateien, die mehrfach vorhanden sind"), 60, 60);
  SGroup = new TColorSwatch(ColorGroupBox, QStringLiteral("SGroup"), options_.Group,
                            {16, 88, 30, 20});
  SGroupLabel = makeLabel(ColorGroupBox, "SGroupLabel",
                          tr("Gruppen, in denen Duplikate aufgelistet werden"), 60, 92);
  connect(SProtected, &TColorSwatch::Pressed, this, &TOptionsForm::SProtectedMouseDown);
  connect(SDuplicate, &TColorSwatch::Pressed, this, &TOptionsForm::SDuplicateMouseDown);
  connect(SGroup, &TColorSwatch::Pressed, this, &TOptionsForm::SGroupMouseDown);
  SaveSettings = makeCheckBox(ViewSheet, "SaveSettings", tr("Einstellungen dauerhaft speichern"),
                              {16, 155, 353, 20}, false);
  UseTrash =
      makeCheckBox(ViewSheet, "UseTrash", tr("Dateien in den Papierkorb verschieben statt löschen"),
                   {16, 180, 353, 20}, false);
  ProtectedDirsLabel =
      makeLabel(ViewSheet, "ProtectedDirsLabel", tr("Geschützte Verzeichnisse:"), 16, 212);
  ProtectedDirs = new QListView(ViewSheet);
  ProtectedDirs->setObjectName(QStringLiteral("ProtectedDirs"));
  ProtectedDirs->setGeometry(16, 232, 353, 88);
  ProtectedDirs->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ProtectedDirs->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ProtectedDirs->setUniformItemSizes(true);  // a long list is not measured row by row
  // The model is built on protection_ itself, so adding or removing a folder changes the shared
  // protected list. The handlers below follow the model's reset, removal and insertion signals.
  ProtectedDirsModel = new ProtectedFoldersModel(protection_, palette(), this);
  ProtectedDirs->setModel(ProtectedDirsModel);
  AddProtected = new QPushButton(tr("Hinzufügen..."), ViewSheet);
  AddProtected->setObjectName(QStringLiteral("AddProtected"));
  AddProtected->setGeometry(143, 328, 110, 25);
  connect(AddProtected, &QPushButton::clicked, this, &TOptionsForm::AddProtectedClick);
  RemoveProtected = new QPushButton(tr("Entfernen"), ViewSheet);
  RemoveProtected->setObjectName(QStringLiteral("RemoveProtected"));
  RemoveProtected->setGeometry(259, 328, 110, 25);
  connect(RemoveProtected, &QPushButton::clicked, this, &TOptionsForm::RemoveProtectedClick);
  // Remove is usable only while a row is selected. The same check also runs after a reset or a
  // removal, where rows vanish from under the selection.
  const auto selectionChanged = [this] {
    RemoveProtected->setEnabled(ProtectedDirs->selectionModel()->hasSelection());
  };
  connect(ProtectedDirs->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          selectionChanged);
  connect(ProtectedDirsModel, &QAbstractItemModel::modelReset, this, selectionChanged);
  connect(ProtectedDirsModel, &QAbstractItemModel::rowsRemoved, this, selectionChanged);
  // A folder just added shows.
  connect(ProtectedDirsModel, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int, int last) {
            // last is the last row inserted; scrolling to it shows the newest folder even at the
            // end of a long list.
            ProtectedDirs->scrollTo(ProtectedDirsModel->index(last));
          });
  // Nothing is selected yet, so Remove starts disabled.
  RemoveProtected->setEnabled(false);

  ExportSheet = new QWidget;
  ExportSheet->setObjectName(QStringLiteral("ExportSheet"));
  PageControl->addTab(ExportSheet, tr("Export"));
  ExportTitleLabel = makeLabel(ExportSheet, "ExportTitleLabel", tr("Titel:"), 16, 28);
  ExportTitle = new QLineEdit(ExportSheet);
  ExportTitle->setObjectName(QStringLiteral("ExportTitle"));
  ExportTitle->setGeometry(56, 24, 313, 21);
  ExportTitle->setMaxLength(255);
  ExporTTntLabel = makeLabel(ExportSheet, "ExporTTntLabel", tr("Zusammenfassung:"), 16, 68);
  ExportSummary = new QListWidget(ExportSheet);
  ExportSummary->setObjectName(QStringLiteral("ExportSummary"));
  ExportSummary->setGeometry(16, 96, 353, 93);
  ExportSummary->setFlow(QListView::TopToBottom);
  ExportSummary->setWrapping(true);
  ExportSummary->setResizeMode(QListView::Adjust);
  ExportSummary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ExportSummary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // One checkable row per summary entry, translated here because the translator now exists. Every
  // row starts unticked until ShowOptions sets it from the options; no handler is connected yet,
  // so nothing is written back.
  for (const char* text : SummaryItems) {
    auto* item = new QListWidgetItem(tr(text), ExportSummary);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  PMarkAll = PopupMenu->addAction(tr("Alle auswählen"), this, &TOptionsForm::PMarkAllClick);
  PMarkAll->setObjectName(QStringLiteral("PMarkAll"));
  PMarkNon = PopupMenu->addAction(tr("Alle abwählen"), this, &TOptionsForm::PMarkNonClick);
  PMarkNon->setObjectName(QStringLiteral("PMarkNon"));
  ExportSummary->setContextMenuPolicy(Qt::CustomContextMenu);
  // The request position is in viewport coordinates, so it is mapped through the viewport, not the
  // list widget, to place the menu under the pointer.
  connect(ExportSummary, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu->popup(ExportSummary->viewport()->mapToGlobal(at));
  });
  ExportProtected = makeCheckBox(ExportSheet, "ExportProtected",
                                 tr("Dateien auflisten, bei denen der Zugriff verweigert wurde"),
                                 {16, 208, 353, 20}, true);
  ExportW3C =
      makeCheckBox(ExportSheet, "ExportW3C", tr("W3C-Logo anzeigen"), {16, 232, 353, 20}, true);
  // The search page works on options_.Search. ShowOptions refreshes it through Show.
  SearchSheet = new SearchFilterPage(options_.Search);
  PageControl->addTab(SearchSheet, tr("Suche"));
  PageControl->setCurrentIndex(0);

  HTMLHeader = new QListWidget(this);
  HTMLHeader->setObjectName(QStringLiteral("HTMLHeader"));
  HTMLHeader->move(8, 416);
  HTMLHeader->addItems(DesignedHTMLHeader());
  HTMLHeader->hide();

  ButtonClose = new QPushButton(tr("Schließen"), this);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  ButtonClose->setGeometry(293, 415, 110, 25);
  connect(ButtonClose, &QPushButton::clicked, this, &TOptionsForm::CloseClick);

  ColorDialog = new QColorDialog(this);
  ColorDialog->setObjectName(QStringLiteral("ColorDialog"));

  ShowOptions();
  connect(SaveSettings, &QCheckBox::toggled, this, [this](bool on) { options_.SaveSettings = on; });
  connect(UseTrash, &QCheckBox::toggled, this, [this](bool on) { options_.UseTrash = on; });
  connect(ExportTitle, &QLineEdit::textChanged, this,
          [this](const QString& text) { options_.Export.Title = text; });
  connect(ExportProtected, &QCheckBox::toggled, this,
          [this](bool on) { options_.Export.Protected = on; });
  connect(ExportW3C, &QCheckBox::toggled, this, [this](bool on) { options_.Export.W3C = on; });
  // Row i is written to Summary[i]. A row beyond the vector's size is ignored rather than written
  // out of range.
  connect(ExportSummary, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int row = ExportSummary->row(item);
    if (row >= 0 && size_t(row) < options_.Export.Summary.size())
      options_.Export.Summary[size_t(row)] = item->checkState() == Qt::Checked;
  });
}

// Copies options_ into the widgets. On calls after the constructor, setChecked and setText fire
// the connected handlers, which write the same values back.
void TOptionsForm::ShowOptions() {
  SaveSettings->setChecked(options_.SaveSettings);
  UseTrash->setChecked(options_.UseTrash);
  ExportTitle->setText(options_.Export.Title);
  ExportProtected->setChecked(options_.Export.Protected);
  ExportW3C->setChecked(options_.Export.W3C);
  // A copy, because each setCheckState fires itemChanged, whose handler writes into
  // options_.Export.Summary while this loop reads it.
  const std::vector<bool> ticks = options_.Export.Summary;
  // Stops at the shorter of the list and the vector. A stored vector of another length ticks only
  // the rows both have, and the remaining rows keep their state.
  for (int i = 0; i < ExportSummary->count() && size_t(i) < ticks.size(); ++i)
    ExportSummary->item(i)->setCheckState(ticks[size_t(i)] ? Qt::Checked : Qt::Unchecked);
  for (TColorSwatch* swatch : {SProtected, SDuplicate, SGroup})
    swatch->update();
  SearchSheet->Show();
}

void TOptionsForm::FormCreate() {
  FormResize();
}

void TOptionsForm::resizeEvent(QResizeEvent* event) {
  TTntSubForm::resizeEvent(event);
  FormResize();
}

// Widens the dialog by the amount the widest text overruns the designed right edge of 371 (group
// box at 16 plus its width 355). Example: a colour label 320 wide at x 60 needs 16 + 60 + 320 + 12
// = 408. That gives extra 37, so the group box becomes 392, the wide rows 390, the pages 432 and
// the dialog 449.
void TOptionsForm::FormPaint() {
  // The places are designed for a small font; a larger desktop font widens the dialog
  // until every text fits, rather than cutting texts off.
  int need = 0;
  for (QLabel* label : {SProtectedLabel, SDuplicateLabel, SGroupLabel}) {
    label->adjustSize();
    need = std::max(need, ColorGroupBox->x() + label->x() + label->width() + 12);
  }
  for (QCheckBox* box : {SaveSettings, UseTrash, ExportProtected, ExportW3C})
    need = std::max(need, box->x() + box->sizeHint().width());
  // The search page lays itself out within its margins.
  const QMargins margins = SearchSheet->layout()->contentsMargins();
  // The search page is measured through its UseEarlierResults check box, with the page layout's
  // margins on both sides.
  need = std::max(need, margins.left() + SearchSheet->UseEarlierResults->sizeHint().width() +
                            margins.right() - 16);
  // Never negative, so the dialog only grows beyond its design and never shrinks below it.
  const int extra = std::max(0, need - 371);
  ColorGroupBox->resize(355 + extra, ColorGroupBox->height());
  for (QWidget* w : std::initializer_list<QWidget*>{SaveSettings, UseTrash, ProtectedDirs,
                                                    ExportSummary, ExportProtected, ExportW3C})
    w->resize(353 + extra, w->height());
  // geometry().right() is the last pixel column, hence the +1. Remove's right edge lines up with
  // the protected list's, and Add sits 6 pixels to its left.
  RemoveProtected->move(ProtectedDirs->geometry().right() + 1 - RemoveProtected->width(),
                        RemoveProtected->y());
  AddProtected->move(RemoveProtected->x() - 6 - AddProtected->width(), AddProtected->y());
  ExportTitle->resize(313 + extra, ExportTitle->height());
  PageControl->resize(395 + extra, PageControl->height());
  // Set only when the width differs, so repeated calls with the same extra do not resize the
  // dialog again.
  if (width() != 412 + extra)
    setFixedWidth(412 + extra);
  // Two columns of rows 20 pixels high, filled top to bottom.
  const int column = (ExportSummary->viewport()->width()) / 2;
  // Half the viewport's width per cell gives two columns. Top-to-bottom flow with wrapping fills
  // the first column before the second. The grid is set only when it changes, so each call does
  // not lay the list out again.
  if (ExportSummary->gridSize() != QSize(column, 20))
    ExportSummary->setGridSize(QSize(column, 20));
}

// Example: on a screen that leaves the dialog 40 pixels short, less is 40. The pages become 360
// high, the protected list 48, and Close moves to y 375. The list never gets lower than 24, which
// it reaches once less exceeds 64.
void TOptionsForm::FormResize() {
  // The dialog is lower than designed only where the screen is: the pages and the list
  // of protected folders give up the height, and "Schließen" stays at the bottom.
  const int less = std::max(0, DesignedHeight - height());
  PageControl->resize(PageControl->width(), 400 - less);
  ProtectedDirs->resize(ProtectedDirs->width(), std::max(88 - less, 24));
  // bottom() is the last pixel row. In the design the list spans 232 to 319, so the buttons land
  // at 319 + 9 = 328, their designed place; a lower list pulls them up by the same amount.
  const int buttons = ProtectedDirs->geometry().bottom() + 9;
  AddProtected->move(AddProtected->x(), buttons);
  RemoveProtected->move(RemoveProtected->x(), buttons);
  // Close keeps a right margin equal to the page control's left offset, so it follows the dialog
  // when FormPaint widens it.
  ButtonClose->move(width() - ButtonClose->width() - PageControl->x(), 415 - less);
}

void TOptionsForm::showEvent(QShowEvent* event) {
  // Runs before the base showEvent, so the list is current when the dialog appears.
  ProtectedDirsModel->LookAgain();  // a folder may have come or gone meanwhile
  TTntSubForm::showEvent(event);
}

void TOptionsForm::AddProtectedClick() {
  // A dialog of its own each time: a completion list that its file view opens late goes
  // with it, instead of staying over this page.
  QFileDialog dialog(this, tr("Verzeichnis schützen"), lastProtected_);
  dialog.setObjectName(QStringLiteral("FolderDialog"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // Above this dialog, which stays on top.
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  // The folder itself, not a symbolic link to it.
  const QString chosen = dialog.selectedFiles().constFirst();
  // canonicalFilePath is empty when the path cannot be resolved, for instance when it no longer
  // exists; the chosen path is then used as given.
  const QString real = QFileInfo(chosen).canonicalFilePath();
  // The chosen folder's parent becomes the next folder dialog's starting place.
  lastProtected_ = QFileInfo(real.isEmpty() ? chosen : real).path();
  // The path is handed over as bytes in the file system's encoding, the form the protected list
  // stores.
  ProtectFolder(options_, protection_, QFile::encodeName(real.isEmpty() ? chosen : real).toStdString());
}

// One selected folder is removed on its own. For several, every name is read from the selection
// before any change, because removing one would shift the row numbers of the others.
void TOptionsForm::RemoveProtectedClick() {
  const QModelIndexList selected = ProtectedDirs->selectionModel()->selectedRows();
  if (selected.size() == 1) {
    const std::string folder = ProtectedDirsModel->FolderAt(selected.front().row());
    protection_.Remove(folder);
    return;
  }
  // Many at once: the list is set once, not changed once per folder.
  std::unordered_set<std::string> gone;
  for (const QModelIndex& index : selected)
    gone.insert(ProtectedDirsModel->FolderAt(index.row()));
  std::vector<std::string> rest;
  // Keeps the list's order. Folders match only by exact byte string.
  for (const std::string& folder : protection_.List())
    if (!gone.count(folder))
      rest.push_back(folder);
  protection_.SetList(std::move(rest));
}

void TOptionsForm::CloseClick() {
  close();
}

// Each setCheckState fires itemChanged, so options_.Export.Summary follows through the
// constructor's handler.
void TOptionsForm::SelectSummary(bool Select) {
  for (int i = 0; i < ExportSummary->count(); ++i)
    ExportSummary->item(i)->setCheckState(Select ? Qt::Checked : Qt::Unchecked);
}

void TOptionsForm::PMarkAllClick() {
  SelectSummary(true);
}

void TOptionsForm::PMarkNonClick() {
  SelectSummary(false);
}

void TOptionsForm::SProtectedMouseDown() {
  ChooseColor(SProtected);
}

void TOptionsForm::SDuplicateMouseDown() {
  ChooseColor(SDuplicate);
}

void TOptionsForm::SGroupMouseDown() {
  ChooseColor(SGroup);
}

void TOptionsForm::ChooseColor(TColorSwatch* swatch) {
  // The dialog starts from the last colour chosen here, not from the swatch's own colour.
  // Cancelling changes neither the swatch nor lastChosen_.
  ColorDialog->setCurrentColor(lastChosen_);
  if (ColorDialog->exec() != QDialog::Accepted)
    return;
  lastChosen_ = ColorDialog->selectedColor();
  swatch->SetFill(lastChosen_);
  // Emitted only after a colour was accepted and the swatch holds it.
  emit ColoursChanged();
}
