// SPDX-License-Identifier: GPL-3.0-or-later
// The program choice, properties and failure list windows.
#include "windows/ShellDialogs.h"

#include "engine/MyFunctions.h"
#include "engine/MyStructs.h"
#include "platform/MyShell.h"
#include "platform/ProgramStart.h"
#include "windows/FailureDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMimeDatabase>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

namespace {

// An empty name gives the theme's executable icon, and an absolute path is loaded as a file. Any
// other name is looked up in the icon theme, with the same fallback.
QIcon ApplicationIcon(const QString& icon) {
  const QIcon fallback = QIcon::fromTheme(QStringLiteral("application-x-executable"));
  if (icon.isEmpty())
    return fallback;
  if (QDir::isAbsolutePath(icon))
    return QIcon(icon);
  return QIcon::fromTheme(icon, fallback);
}

// Checks for a desktop entry field code for files or URLs in the Exec line. Only applications with
// one are added by the show-all list.
bool TakesFiles(const DesktopApplication& app) {
  for (const char* code : {"%f", "%F", "%u", "%U"})
    if (app.exec.contains(QLatin1String(code)))
      return true;
  return false;
}

// An executable's path as an Exec value: quoted, with the characters that the quoting
// rules reserve escaped.
QString QuotedForExec(const QString& program) {
  // Each double quote, backquote, dollar sign and backslash gets a backslash before it, and the
  // whole path is wrapped in quotes. /opt/my "app" becomes "/opt/my \"app\"".
  QString quoted;
  for (const QChar c : program) {
    if (QStringLiteral("\"`$\\").contains(c))
      quoted += QLatin1Char('\\');
    quoted += c;
  }
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Takes seconds and nanoseconds as statx reports them and shows them in local time.
QString StampText(int64_t sec, int64_t nsec) {
  return FormatStamp(FileTimeToLocalDateTime(FileTime{sec, nsec}));
}

// A uid with no passwd entry is shown as its number.
QString UserName(uid_t uid) {
  if (const passwd* user = ::getpwuid(uid))
    return QString::fromLocal8Bit(user->pw_name);
  return QString::number(uid);
}

// A gid with no group entry is shown as its number.
QString GroupName(gid_t gid) {
  if (const group* g = ::getgrgid(gid))
    return QString::fromLocal8Bit(g->gr_name);
  return QString::number(gid);
}

}  // namespace

// Both lists are taken by value, and own_ starts empty. Show-all starts ticked when no program
// handles the type. Fill is also called directly, because ticking an already unticked box emits no
// toggled.
OpenWithDialog::OpenWithDialog(const std::string& path, QList<DesktopApplication> forType,
                               QList<DesktopApplication> all, QWidget* parent)
    : QDialog(parent), path_(path), forType_(std::move(forType)), all_(std::move(all)) {
  setWindowTitle(tr("Öffnen mit"));
  auto* layout = new QVBoxLayout(this);
  auto* label =
      new QLabel(tr("Wählen Sie das Programm, mit dem die Datei \"%1\" geöffnet werden soll:")
                     .arg(FileNameOf(path)));
  label->setWordWrap(true);
  layout->addWidget(label);
  list_ = new QListWidget;
  list_->setIconSize(QSize(16, 16));
  layout->addWidget(list_);
  auto* row = new QHBoxLayout;
  showAll_ = new QCheckBox(tr("Alle Programme anzeigen"));
  row->addWidget(showAll_);
  row->addStretch();
  auto* other = new QPushButton(tr("Anderes Programm..."));
  row->addWidget(other);
  layout->addLayout(row);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons_->button(QDialogButtonBox::Ok)->setText(tr("OK"));
  buttons_->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
  layout->addWidget(buttons_);

  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  // OK is enabled only while some row is current.
  connect(list_, &QListWidget::currentRowChanged, this,
          [this](int row) { buttons_->button(QDialogButtonBox::Ok)->setEnabled(row >= 0); });
  connect(showAll_, &QCheckBox::toggled, this, &OpenWithDialog::Fill);
  connect(other, &QPushButton::clicked, this, &OpenWithDialog::ChooseOtherProgram);
  // Without a program for the type the whole list is the useful one.
  showAll_->setChecked(forType_.isEmpty());
  Fill();
  resize(420, 380);
}

// Rebuilds the list in this order: own programs, the type's programs, then, when all are shown,
// every other program that is not listed by id and takes files, sorted by name with locale rules.
// The former selection is found again by desktop file plus Exec. Otherwise the first row is
// current, or no row when the list is empty.
void OpenWithDialog::Fill() {
  const DesktopApplication* before = Selected();
  const QString keep = before ? before->file + before->exec : QString();
  shown_ = own_ + forType_;
  if (showAll_->isChecked()) {
    QList<DesktopApplication> rest;
    for (const DesktopApplication& app : all_) {
      const bool listed = std::any_of(shown_.begin(), shown_.end(),
                                      [&](const DesktopApplication& a) { return a.id == app.id; });
      if (!listed && TakesFiles(app))
        rest << app;
    }
    std::sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) {
      return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    shown_ += rest;
  }
  list_->clear();
  int current = shown_.isEmpty() ? -1 : 0;
  for (int i = 0; i < shown_.size(); ++i) {
    list_->addItem(new QListWidgetItem(ApplicationIcon(shown_[i].icon), shown_[i].name));
    if (!keep.isEmpty() && shown_[i].file + shown_[i].exec == keep)
      current = i;
  }
  list_->setCurrentRow(current);
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(current >= 0);
}

// The chosen file must be executable; otherwise an error box appears and nothing is added.
void OpenWithDialog::ChooseOtherProgram() {
  const QString program =
      QFileDialog::getOpenFileName(this, tr("Programm auswählen"), QStringLiteral("/usr/bin"));
  if (program.isEmpty())
    return;
  if (!QFileInfo(program).isExecutable()) {
    MsgBox(tr("\"%1\" ist kein ausführbares Programm.").arg(program), tr("Öffnen mit"),
           MB_ICONERROR);
    return;
  }
  AddProgram(program);
}

// The added program takes its file name as its name and the quoted path plus %f as its Exec. It
// goes to the front of own_, and after Fill it becomes the current row. Each add prepends again,
// repeats included.
void OpenWithDialog::AddProgram(const QString& executable) {
  DesktopApplication app;
  app.name = QFileInfo(executable).fileName();
  app.exec = QuotedForExec(executable) + QLatin1String(" %f");
  own_.prepend(app);
  Fill();
  list_->setCurrentRow(0);
}

// Gives null when no row is current or the row is beyond shown_.
const DesktopApplication* OpenWithDialog::Selected() const {
  const int row = list_ ? list_->currentRow() : -1;
  return row >= 0 && row < shown_.size() ? &shown_[row] : nullptr;
}

// Gives an empty list when nothing is selected. Otherwise LaunchCommand builds the command from
// the program, passing the file both as a path text and as a file URL.
QStringList OpenWithDialog::Command() const {
  const DesktopApplication* app = Selected();
  return app ? LaunchCommand(*app, PathText(path_), FileUrlOf(path_))
             : QStringList();
}

QString OpenWithDialog::WorkingDir() const {
  const DesktopApplication* app = Selected();
  return app ? app->workingDir : QString();
}

// Bit 0400 >> i tests owner r, w, x, then group, then other, so 0755 gives rwxr-xr-x. The special
// bits replace an execute column: 04755 gives rwsr-xr-x, 04644 gives rwSr--r--, and 01777 gives
// rwxrwxrwt. Subtracting 32 makes the ASCII letter upper case.
QString PermissionText(unsigned mode) {
  QString text = QStringLiteral("---------");
  const char letters[] = "rwx";
  for (int i = 0; i < 9; ++i)
    if (mode & (0400u >> i))
      text[i] = QLatin1Char(letters[i % 3]);
  // The special bits share the execute column: lower case when execution is allowed too.
  const auto special = [&](unsigned bit, int column, char letter) {
    if (mode & bit)
      text[column] = QLatin1Char(text[column] == QLatin1Char('x') ? letter : char(letter - 32));
  };
  special(S_ISUID, 2, 's');
  special(S_ISGID, 5, 's');
  special(S_ISVTX, 8, 't');
  return text;
}

// A path with a slash at 0 keeps "/" as its folder, so "/a" shows "/", and a path without a slash
// shows an empty folder. A field's row is added in call order, so the form lists the fields as
// added below.
PropertiesDialog::PropertiesDialog(const std::string& path, QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Eigenschaften"));
  setMinimumWidth(400);
  auto* layout = new QVBoxLayout(this);
  form_ = new QFormLayout;
  layout->addLayout(form_);
  const QString name = FileNameOf(path);
  const size_t slash = path.rfind('/');
  const QString folder = slash == std::string::npos
                             ? QString()
                             : DisplayText(std::string_view(path).substr(0, slash == 0 ? 1 : slash));
  // The untranslated labels are the fields' keys (see Field); AddField shows them translated.
  const auto add = [this](const char* label, const QString& text) {
    AddField(QString::fromUtf8(label), text);
  };
  add(QT_TRANSLATE_NOOP("PropertiesDialog", "Name"), name);
  add(QT_TRANSLATE_NOOP("PropertiesDialog", "Ordner"), folder);
  // The MIME type is taken from the file's name and content; its description is shown with the
  // type name in brackets when there is one.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QFile::decodeName(path.c_str()));
  add(QT_TRANSLATE_NOOP("PropertiesDialog", "Typ"),
      type.comment().isEmpty() ? type.name()
                               : QStringLiteral("%1 (%2)").arg(type.comment(), type.name()));

  struct statx st {};
  // A relative path is resolved against the working directory, and a final symbolic link is
  // followed.
  const bool known = ::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) == 0;
  const QString unknown = tr("unbekannt");
  if (known) {
    const auto size = int64_t(st.stx_size);
    // Beyond a kilobyte the rounded size hides the exact count that duplicates share.
    add(QT_TRANSLATE_NOOP("PropertiesDialog", "Größe"),
        size < 1024 ? FormatSize(size)
                    : tr("%1 (%2 Bytes)").arg(FormatSize(size), FormatCount(size)));
    // Not every file system records the birth time.
    add(QT_TRANSLATE_NOOP("PropertiesDialog", "Erstellt"),
        (st.stx_mask & STATX_BTIME) ? StampText(st.stx_btime.tv_sec, st.stx_btime.tv_nsec)
                                    : unknown);
    add(QT_TRANSLATE_NOOP("PropertiesDialog", "Geändert"),
        StampText(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec));
    add(QT_TRANSLATE_NOOP("PropertiesDialog", "Letzter Zugriff"),
        StampText(st.stx_atime.tv_sec, st.stx_atime.tv_nsec));
    add(QT_TRANSLATE_NOOP("PropertiesDialog", "Besitzer"),
        tr("%1 (Gruppe %2)").arg(UserName(st.stx_uid), GroupName(st.stx_gid)));
    add(QT_TRANSLATE_NOOP("PropertiesDialog", "Berechtigungen"),
        PermissionText(st.stx_mode & 07777));
  } else {
    // When statx fails, these five fields read "unbekannt". The last access field is not added in
    // this case, so Field gives an empty text for it.
    for (const char* label : {QT_TRANSLATE_NOOP("PropertiesDialog", "Größe"),
                              QT_TRANSLATE_NOOP("PropertiesDialog", "Erstellt"),
                              QT_TRANSLATE_NOOP("PropertiesDialog", "Geändert"),
                              QT_TRANSLATE_NOOP("PropertiesDialog", "Besitzer"),
                              QT_TRANSLATE_NOOP("PropertiesDialog", "Berechtigungen")})
      add(label, unknown);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  buttons->button(QDialogButtonBox::Close)->setText(tr("Schließen"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// Fields are keyed by the untranslated label. A second field with the same label replaces the
// key's entry, while both rows stay in the form.
void PropertiesDialog::AddField(const QString& label, const QString& text) {
  auto* value = new QLabel(text);
  value->setTextFormat(Qt::PlainText);  // a name with tags in it is a name
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Only names and folders grow long enough to need more than one line.
  value->setWordWrap(label == QLatin1String("Name") || label == QLatin1String("Ordner"));
  fields_.insert(label, value);
  // The label is translated in the PropertiesDialog context, where the QT_TRANSLATE_NOOP marks
  // registered it.
  form_->addRow(tr(label.toUtf8().constData()) + QLatin1Char(':'), value);
}

// An unknown label gives an empty text.
QString PropertiesDialog::Field(const QString& label) const {
  const QLabel* value = fields_.value(label);
  return value ? value->text() : QString();
}

// Runs the dialog modally. Cancel gives a default Choice; accepting gives the selected program's
// command and working folder.
OwnShellWindows::Choice ShellDialogs::ChooseProgram(const std::string& path,
                                                    const QList<DesktopApplication>& forType,
                                                    const QList<DesktopApplication>& all) {
  OpenWithDialog dialog(path, forType, all, QApplication::activeWindow());
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);  // as message boxes are
  if (dialog.exec() != QDialog::Accepted)
    return {};
  return {dialog.Command(), dialog.WorkingDir()};
}

void ShellDialogs::ShowFailures(const FailureReport& report) {
  FailureDialog dialog(report, QApplication::activeWindow());
  dialog.exec();
}

// Not modal, and the dialog deletes itself when closed, so this returns at once and several
// property windows can be open side by side.
void ShellDialogs::ShowProperties(const std::string& path) {
  auto* dialog = new PropertiesDialog(path, QApplication::activeWindow());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
}
