// SPDX-License-Identifier: GPL-3.0-or-later
// The search filter's options page.
#include "windows/SearchFilterPage.h"

#include "engine/MyFunctions.h"
#include "engine/MyStructs.h"
#include "platform/MyShell.h"
#include "platform/SearchStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Each list item keeps its entry's exact bytes under this role, apart from the shown text, which
// DisplayText may escape. Reading back and the duplicate check use these bytes, never the shown
// text.
constexpr int EntryRole = Qt::UserRole;  // the entry's bytes

// The record stores the index of the chosen item (SmallerUnit, LargerUnit), so the order of these
// four items is what the stored number means.
QComboBox* MakeUnits(const char* name, QWidget* parent) {
  auto* units = new QComboBox(parent);
  units->setObjectName(QString::fromLatin1(name));
  units->addItems({QCoreApplication::translate("SearchFilterPage", "Byte"),
                   QCoreApplication::translate("SearchFilterPage", "KB"),
                   QCoreApplication::translate("SearchFilterPage", "MB"),
                   QCoreApplication::translate("SearchFilterPage", "GB")});
  return units;
}

// Spin boxes run from 0 to SearchOptions::MaxNumber; a record value outside that range is clamped
// by the spin box when shown.
QSpinBox* MakeNumber(const char* name, QWidget* parent) {
  auto* number = new QSpinBox(parent);
  number->setObjectName(QString::fromLatin1(name));
  number->setRange(0, SearchOptions::MaxNumber);
  return number;
}

QCheckBox* MakeCheckBox(const char* name, const QString& text, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QPushButton* MakeButton(const char* name, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

// Builds the page from top to bottom and fills it from the record with Show. Only after that are
// the change signals tied to Edited, so the first fill writes nothing back. lastFolder_ starts at
// the home folder.
SearchFilterPage::SearchFilterPage(SearchOptions& options, QWidget* parent)
    : QWidget(parent), options_(options), lastFolder_(QDir::homePath()) {
  setObjectName(QStringLiteral("SearchSheet"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 8);
  layout->setSpacing(5);
  // Each size row holds, from left to right, its check box, number, unit box and a trailing label,
  // followed by a stretch. The rows are added to the page's layout in call order.
  const auto sizeRow = [&](QCheckBox* box, QSpinBox* number, QComboBox* units) {
    auto* row = new QHBoxLayout;
    row->addWidget(box);
    row->addWidget(number);
    row->addWidget(units);
    row->addWidget(new QLabel(tr("überspringen"), this));
    row->addStretch();
    layout->addLayout(row);
  };
  SkipSmaller = MakeCheckBox("SkipSmaller", tr("Dateien kleiner als"), this);
  SmallerThan = MakeNumber("SmallerThan", this);
  SmallerUnit = MakeUnits("SmallerUnit", this);
  sizeRow(SkipSmaller, SmallerThan, SmallerUnit);
  SkipLarger = MakeCheckBox("SkipLarger", tr("Dateien größer als"), this);
  LargerThan = MakeNumber("LargerThan", this);
  LargerUnit = MakeUnits("LargerUnit", this);
  sizeRow(SkipLarger, LargerThan, LargerUnit);
  SkipEmpty = MakeCheckBox("SkipEmpty", tr("Leere Dateien überspringen"), this);
  layout->addWidget(SkipEmpty);
  SkipHidden =
      MakeCheckBox("SkipHidden", tr("Versteckte Dateien und Verzeichnisse überspringen"), this);
  layout->addWidget(SkipHidden);

  layout->addWidget(new QLabel(tr("Verzeichnisse ausschließen:"), this));
  ExcludedFolders = new QListWidget(this);
  ExcludedFolders->setObjectName(QStringLiteral("ExcludedFolders"));
  ExcludedFolders->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ExcludedFolders->setUniformItemSizes(true);
  // The folder list and the pattern field both take stretch 1, so they share any extra height
  // equally.
  layout->addWidget(ExcludedFolders, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  AddExcludedName = MakeButton("AddExcludedName", tr("Name..."), this);
  AddExcludedFolder = MakeButton("AddExcludedFolder", tr("Hinzufügen..."), this);
  RemoveExcluded = MakeButton("RemoveExcluded", tr("Entfernen"), this);
  // Remove starts disabled and from then on follows the selection: it is enabled while at least
  // one item is selected.
  RemoveExcluded->setEnabled(false);
  for (QPushButton* button : {AddExcludedName, AddExcludedFolder, RemoveExcluded})
    buttons->addWidget(button);
  layout->addLayout(buttons);

  layout->addWidget(new QLabel(tr("Dateien ausschließen:"), this));
  FilePatterns = new QPlainTextEdit(this);
  FilePatterns->setObjectName(QStringLiteral("FilePatterns"));
  FilePatterns->setPlaceholderText(QStringLiteral("*.tmp"));
  FilePatterns->setLineWrapMode(QPlainTextEdit::NoWrap);
  // No pattern holds a tab: Tab leads on to the next control, as in every other field.
  FilePatterns->setTabChangesFocus(true);
  layout->addWidget(FilePatterns, 1);

  Summary = new QLabel(this);
  Summary->setObjectName(QStringLiteral("FilterSummary"));
  Summary->setWordWrap(true);
  Summary->setTextFormat(Qt::PlainText);
  layout->addWidget(Summary);

  GroupFolders = MakeCheckBox("GroupFolders", tr("Gleiche Verzeichnisse zusammenfassen"), this);
  layout->addWidget(GroupFolders);
  UseEarlierResults = MakeCheckBox(
      "UseEarlierResults", tr("Frühere Ergebnisse nutzen (nur Geändertes neu vergleichen)"), this);
  ClearSearchData = MakeButton("ClearSearchData", tr("Gespeicherte Suchdaten löschen"), this);
  layout->addWidget(UseEarlierResults);
  auto* forget = new QHBoxLayout;
  forget->addStretch();
  forget->addWidget(ClearSearchData);
  layout->addLayout(forget);
  connect(ClearSearchData, &QPushButton::clicked, this, &SearchFilterPage::ClearSearchDataClick);

  connect(AddExcludedFolder, &QPushButton::clicked, this, &SearchFilterPage::AddFolderClick);
  connect(AddExcludedName, &QPushButton::clicked, this, &SearchFilterPage::AddNameClick);
  connect(RemoveExcluded, &QPushButton::clicked, this, &SearchFilterPage::RemoveClick);
  connect(ExcludedFolders, &QListWidget::itemSelectionChanged, this,
          [this] { RemoveExcluded->setEnabled(!ExcludedFolders->selectedItems().isEmpty()); });
  // Runs before the change signals below are connected. Every later Show relies on showing_
  // instead.
  Show();
  for (QCheckBox* box :
       {SkipSmaller, SkipLarger, SkipEmpty, SkipHidden, GroupFolders, UseEarlierResults})
    connect(box, &QCheckBox::toggled, this, &SearchFilterPage::Edited);
  for (QSpinBox* number : {SmallerThan, LargerThan})
    connect(number, &QSpinBox::valueChanged, this, &SearchFilterPage::Edited);
  for (QComboBox* units : {SmallerUnit, LargerUnit})
    connect(units, &QComboBox::currentIndexChanged, this, &SearchFilterPage::Edited);
  connect(FilePatterns, &QPlainTextEdit::textChanged, this, &SearchFilterPage::Edited);
}

// showing_ is set while the controls are filled, so that Edited, fired by their change signals,
// leaves the record alone. UpdateSummary runs after the flag is cleared, so it describes the
// record as shown.
void SearchFilterPage::Show() {
  showing_ = true;
  SkipSmaller->setChecked(options_.SkipSmaller);
  SmallerThan->setValue(options_.SmallerThan);
  SmallerUnit->setCurrentIndex(options_.SmallerUnit);
  SkipLarger->setChecked(options_.SkipLarger);
  LargerThan->setValue(options_.LargerThan);
  LargerUnit->setCurrentIndex(options_.LargerUnit);
  SkipEmpty->setChecked(options_.SkipEmpty);
  SkipHidden->setChecked(options_.SkipHidden);
  GroupFolders->setChecked(options_.GroupFolders);
  UseEarlierResults->setChecked(options_.UseEarlierResults);
  ExcludedFolders->clear();
  for (const std::string& entry : options_.Excluded) {
    auto* item = new QListWidgetItem(DisplayText(entry), ExcludedFolders);
    item->setData(EntryRole, QByteArray::fromStdString(entry));
  }
  QStringList lines;
  for (const std::string& pattern : options_.Patterns)
    lines << QString::fromStdString(pattern);
  // The pattern text is replaced only when the joined lines differ. Otherwise setPlainText would
  // move the cursor to the start and drop the field's undo history even when nothing changed.
  if (FilePatterns->toPlainText() != lines.join(u'\n'))
    FilePatterns->setPlainText(lines.join(u'\n'));
  showing_ = false;
  UpdateSummary();
}

// Any single change reads every control back into the record, so the record matches what the page
// shows. The excluded list and the patterns are rebuilt in full each time.
void SearchFilterPage::Edited() {
  if (showing_)
    return;
  options_.SkipSmaller = SkipSmaller->isChecked();
  options_.SmallerThan = SmallerThan->value();
  options_.SmallerUnit = SmallerUnit->currentIndex();
  options_.SkipLarger = SkipLarger->isChecked();
  options_.LargerThan = LargerThan->value();
  options_.LargerUnit = LargerUnit->currentIndex();
  options_.SkipEmpty = SkipEmpty->isChecked();
  options_.SkipHidden = SkipHidden->isChecked();
  options_.GroupFolders = GroupFolders->isChecked();
  options_.UseEarlierResults = UseEarlierResults->isChecked();
  options_.Excluded = Excluded();
  options_.Patterns = Patterns();
  UpdateSummary();
}

// Clears the stored data through a fresh SearchStore. Both success and failure are reported in a
// message box, and a failure names the store's path.
void SearchFilterPage::ClearSearchDataClick() {
  SearchStore store;
  if (store.Clear())
    MsgBox(tr("Die gespeicherten Suchdaten wurden gelöscht."), QStringLiteral("Tavinor"),
           MB_OK | MB_ICONINFORMATION);
  else
    MsgBox(tr("Die gespeicherten Suchdaten \"%1\" konnten nicht gelöscht werden.")
               .arg(PathText(store.Path())),
           QStringLiteral("Tavinor"), MB_OK | MB_ICONERROR);
}

// Reads the bytes stored under EntryRole, so an entry whose shown text carries escapes comes back
// unchanged.
std::vector<std::string> SearchFilterPage::Excluded() const {
  std::vector<std::string> entries;
  for (int i = 0; i < ExcludedFolders->count(); ++i)
    entries.push_back(ExcludedFolders->item(i)->data(EntryRole).toByteArray().toStdString());
  return entries;
}

// An empty entry, or one already listed byte for byte, is ignored without calling Edited. A new
// entry is appended at the end, scrolled into view and written into the record. Adding "/tmp/"
// twice leaves one item.
void SearchFilterPage::AddExcluded(const std::string& entry) {
  if (entry.empty())
    return;
  const QByteArray bytes = QByteArray::fromStdString(entry);
  for (int i = 0; i < ExcludedFolders->count(); ++i)
    if (ExcludedFolders->item(i)->data(EntryRole).toByteArray() == bytes)
      return;
  auto* item = new QListWidgetItem(DisplayText(entry), ExcludedFolders);
  item->setData(EntryRole, bytes);
  ExcludedFolders->scrollToItem(item);
  Edited();
}

// Splits on newlines and trims each line. "  *.tmp \n\n*.bak" gives the two patterns "*.tmp" and
// "*.bak", and blank lines drop out. Each pattern is stored as UTF-8.
std::vector<std::string> SearchFilterPage::Patterns() const {
  std::vector<std::string> patterns;
  for (const QString& line : FilePatterns->toPlainText().split(u'\n')) {
    const QString pattern = line.trimmed();
    if (!pattern.isEmpty())
      patterns.push_back(pattern.toStdString());
  }
  return patterns;
}

// The dialog opens in lastFolder_. The chosen path is resolved to its canonical form when that
// exists, and otherwise kept as chosen. lastFolder_ then becomes its parent folder.
void SearchFilterPage::AddFolderClick() {
  QFileDialog dialog(this, tr("Verzeichnis ausschließen"), lastFolder_);
  dialog.setObjectName(QStringLiteral("FolderDialog"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);  // above the options, which stay on top
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  const QString chosen = dialog.selectedFiles().constFirst();
  const QString real = QFileInfo(chosen).canonicalFilePath();
  const QString folder = real.isEmpty() ? chosen : real;
  lastFolder_ = QFileInfo(folder).path();
  // Encoded with the file name encoding and given a trailing '/'. "/home/u/build" becomes
  // "/home/u/build/", which with its '/' counts as a folder rather than a name.
  std::string entry = QFile::encodeName(folder).toStdString();
  if (entry.back() != '/')
    entry += '/';
  AddExcluded(entry);
}

// The name is trimmed, and an empty one is dropped without a word. One with '/', or "." or "..",
// is refused with a warning that gives the reason. Any other name goes to AddExcluded as UTF-8,
// where a duplicate is ignored.
void SearchFilterPage::AddNameClick() {
  QInputDialog dialog(this);
  dialog.setObjectName(QStringLiteral("NameDialog"));
  dialog.setWindowTitle(tr("Verzeichnisse ausschließen"));
  dialog.setLabelText(
      tr("Name der Verzeichnisse, die überall übersprungen werden (zum Beispiel .git):"));
  dialog.setOkButtonText(tr("OK"));
  dialog.setCancelButtonText(tr("Abbrechen"));
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
  if (dialog.exec() != QDialog::Accepted)
    return;
  const QString name = dialog.textValue().trimmed();
  if (name.isEmpty())
    return;
  // A name with a '/' would be taken for a folder; "." and ".." name no folder.
  QString refused;
  if (name.contains(u'/'))
    refused = tr("Ein Name darf keinen Schrägstrich \"/\" enthalten. Ein einzelnes Verzeichnis "
                 "schließen Sie mit \"Hinzufügen...\" aus.");
  else if (name == QLatin1String(".") || name == QLatin1String(".."))
    refused = tr("\"%1\" ist kein Verzeichnisname, sondern steht für ein Verzeichnis selbst.")
                  .arg(name);
  if (!refused.isEmpty()) {
    // "\r\n" puts the refused name and the reason on separate lines of the message.
    MsgBox(tr("\"%1\" wurde nicht hinzugefügt.").arg(name) + QStringLiteral("\r\n") + refused,
           tr("Verzeichnisse ausschließen"), MB_OK | MB_ICONWARNING);
    return;
  }
  AddExcluded(name.toStdString());
}

// Deleting a list item removes it from the list. The shorter list is then written into the record,
// and an empty selection just rewrites the record unchanged.
void SearchFilterPage::RemoveClick() {
  qDeleteAll(ExcludedFolders->selectedItems());
  Edited();
}

// Reads the derived SearchFilter rather than the raw controls. A SmallerThan of 0 or a negative
// LargerThan adds no part. The texts show the controls' own numbers and units, not the byte
// counts.
void SearchFilterPage::UpdateSummary() {
  const SearchFilter filter = options_.Filter();
  QStringList parts;
  if (filter.SmallerThan > 0)
    parts << tr("Dateien unter %1 %2").arg(SmallerThan->value()).arg(SmallerUnit->currentText());
  if (filter.LargerThan >= 0)
    parts << tr("Dateien über %1 %2").arg(LargerThan->value()).arg(LargerUnit->currentText());
  if (filter.SkipEmpty)
    parts << tr("leere Dateien");
  if (filter.SkipHidden)
    parts << tr("versteckte Dateien und Verzeichnisse");
  if (const size_t n = filter.ExcludedFolders.size(); n > 0)
    parts << (n == 1 ? tr("1 Verzeichnis") : tr("%1 Verzeichnisse").arg(FormatCount(int64_t(n))));
  // If MaxPatterns were 3, five patterns would read as the first 3 counting and the other 2 not.
  if (const size_t n = filter.FilePatterns.size(); n > SearchFilter::MaxPatterns)
    parts << tr("die ersten %1 Dateimuster (die übrigen %2 zählen nicht)")
                 .arg(FormatCount(int64_t(SearchFilter::MaxPatterns)),
                      FormatCount(int64_t(n - SearchFilter::MaxPatterns)));
  else if (n > 0)
    parts << (n == 1 ? tr("1 Dateimuster") : tr("%1 Dateimuster").arg(FormatCount(int64_t(n))));
  // Kept are the files of at least SmallerThan and at most LargerThan bytes, not empty
  // where SkipEmpty: a pair the wrong way round, or "over 0 bytes" with empty files,
  // leaves none, and the search could find nothing. That is said instead of the list.
  const int64_t least = std::max<int64_t>(filter.SmallerThan, filter.SkipEmpty ? 1 : 0);
  QString summary;
  if (filter.LargerThan >= 0 && least > filter.LargerThan)
    summary = tr("Keine Dateigröße bleibt übrig: %1 und Dateien über %2 %3 werden "
                 "übersprungen, also jede Datei.")
                  .arg(filter.SmallerThan > filter.LargerThan
                           ? tr("Dateien unter %1 %2")
                                 .arg(SmallerThan->value())
                                 .arg(SmallerUnit->currentText())
                           : tr("Leere Dateien"))
                  .arg(LargerThan->value())
                  .arg(LargerUnit->currentText());
  else if (!parts.isEmpty())
    summary = tr("Übersprungen werden: ") + parts.join(QStringLiteral(", ")) + u'.';
  // The signal is emitted only when the text changes, so edits that leave the description the same
  // send nothing.
  if (Summary->text() == summary)
    return;
  Summary->setText(summary);
  emit SummaryChanged();
}
