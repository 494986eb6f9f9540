// SPDX-License-Identifier: GPL-3.0-or-later
// The failure list.
#include "windows/FailureDialog.h"

#include "engine/MyFunctions.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QHash>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

FailureDialog::FailureDialog(const FailureReport& report, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FailureDialog"));
  setWindowTitle(report.caption);
  // Above the progress window, which stays on top, as message boxes are.
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(this);
  // Sized by the style's message-box metric so the icon matches that of a standard message box.
  const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(side, side));
  icon->setAlignment(Qt::AlignTop);
  top->addWidget(icon);
  auto* texts = new QVBoxLayout;
  // The outcome line shows only when the report has one; the head is always shown, trimmed and
  // wrapped.
  if (!report.outcome.isEmpty()) {
    auto* outcome = new QLabel(report.outcome, this);
    outcome->setObjectName(QStringLiteral("Outcome"));
    texts->addWidget(outcome);
  }
  auto* head = new QLabel(report.head.trimmed(), this);
  head->setObjectName(QStringLiteral("Head"));
  head->setWordWrap(true);
  texts->addWidget(head);
  top->addLayout(texts, 1);
  layout->addLayout(top);

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("FailureList"));
  list_->setHeaderLabels({tr("Name"), tr("Verzeichnis")});
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The reasons in the order they first came up, each with its files.
  QHash<QString, size_t> indexOf;
  QStringList reasons;
  std::vector<std::vector<const FailureReport::Line*>> byReason;
  for (const FailureReport::Line& line : report.lines) {
    // Lines without a reason are gathered under one translated text, so no reason is empty after
    // this.
    const QString reason = line.reason.isEmpty() ? tr("Kein Grund bekannt") : line.reason;
    if (!indexOf.contains(reason)) {
      indexOf.insert(reason, byReason.size());
      reasons << reason;
      byReason.emplace_back();
    }
    // Keeps pointers into report.lines, which are used only while this constructor runs.
    byReason[indexOf.value(reason)].push_back(&line);
  }
  for (int r = 0; r < reasons.size(); ++r) {
    const auto& lines = byReason[size_t(r)];
    auto* group = new QTreeWidgetItem(list_);
    // Reasons are worded to follow a name in brackets: as a heading they begin in capitals.
    QString heading = reasons[r];
    // Safe to index because empty reasons were replaced above; "access denied" with three files
    // becomes "Access denied (3)".
    heading[0] = heading[0].toUpper();
    group->setText(0, heading + QStringLiteral(" (") + FormatCount(int64_t(lines.size())) + u')');
    group->setFirstColumnSpanned(true);
    for (const FailureReport::Line* line : lines) {
      // With no slash lastIndexOf gives -1, so the name is the whole path and the folder column
      // stays empty; "/a/b.txt" gives "b.txt" and "/a/".
      const qsizetype slash = line->path.lastIndexOf(u'/');
      auto* item = new QTreeWidgetItem(group);
      item->setText(0, line->path.mid(slash + 1));
      item->setText(1, line->path.left(slash + 1));
      item->setToolTip(0, line->path);
    }
    group->setExpanded(true);
  }
  list_->header()->resizeSection(0, 260);
  layout->addWidget(list_, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  QPushButton* copy = buttons->addButton(tr("Liste kopieren"), QDialogButtonBox::ActionRole);
  copy->setObjectName(QStringLiteral("CopyList"));
  // Not auto-default, so Enter does not copy the list when this button has the focus.
  copy->setAutoDefault(false);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OK"));
  // The plain text is built once, when the dialog is made, and captured; each click puts that same
  // text on the clipboard.
  connect(copy, &QPushButton::clicked, this,
          [text = report.PlainText()] { QApplication::clipboard()->setText(text); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);

  // As large as a long list wants, never larger than the screen has room for.
  QSize size(720, 460);
  // Without a parent the primary screen is used; with no screen at all the size stays 720 by 460.
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  if (screen)
    size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
  resize(size);
}
