// SPDX-License-Identifier: GPL-3.0-or-later
// Summary window.
#include "windows/f_Sum.h"

#include "engine/MyFunctions.h"
#include "engine/MyScanObject.h"
#include "windows/ShowFormLazy.h"

#include <QPlainTextEdit>
#include <QPushButton>

TSumForm::TSumForm(QWidget* owner) : TTntSubForm(owner) {
  SetUpDialog(QStringLiteral("SumForm"), tr("Zusammenfassung"));
  setFixedSize(382, 235);

  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setGeometry(16, 16, 349, 161);
  Memo->setReadOnly(true);
  // The colour of button faces makes the text read as a label rather than an input.
  QPalette palette = Memo->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  Memo->setPalette(palette);

  ButtonOK = new QPushButton(tr("OK"), this);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonOK->setGeometry(145, 194, 110, 25);
  ButtonOK->setAutoDefault(false);
  connect(ButtonOK, &QPushButton::clicked, this, &TSumForm::OKClick);
  setTabOrder(Memo, ButtonOK);
}

void TSumForm::Fill(const TScanObject& scan) {
  Memo->clear();
  Memo->appendPlainText(tr("Gefundene Dateien: ") + FormatCount(scan.FilesFound));
  Memo->appendPlainText(tr("Durchsuchte Dateien: ") + FormatCount(scan.ComparedCount));
  Memo->appendPlainText(tr("Duplikate: ") + FormatCount(scan.CountNodes(nkDuplicate)));
  Memo->appendPlainText(QString());
  Memo->appendPlainText(tr("Belegter Speicherplatz: ") + FormatSize(scan.SumSizes(nkDuplicate)));
  Memo->appendPlainText(tr("Dauer: ") + FormatDuration(int32_t(scan.ElapsedSeconds)));
  // All but one copy of each group, counted by storage as above.
  Memo->appendPlainText(tr("Noch freizugeben: ") + FormatSize(scan.FreeableSize()));
}

void TSumForm::OKClick() {
  close();
}
