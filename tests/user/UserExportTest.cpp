// Exporting a report on a real display (run under Xvfb): the toolbar button opens the save
// dialog proposing "Report.html", the typed name gets its extension, and the report lands
// as UTF-16 with a byte-order mark. With TAVINOR_SCREENSHOTS=folder the dialog is saved.
#include "../support/FakeDesktop.h"
#include "../support/ModalAnswer.h"
#include "../support/Screenshot.h"
#include "../support/TempTree.h"
#include "UserRun.h"
#include "app/Application.h"
#include "app/f_Main.h"
#include "engine/f_Status.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

TEST(UserExport, ToolbarButtonSavesTheReport) {
  TempTree tree;
  for (const char* name : {"a/Bericht.pdf", "b/Bericht.pdf"})
    tree.File(name, std::string(70000, 'b'));
  FakeDesktop desktop;
  desktop.answer = IDNO;
  SetDesktop(&desktop);
  TApplication app;
  TMainForm* main = app.Forms().MainForm;
  main->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  SearchFolder(app, tree);

  QString proposed;
  const QString typed = QString::fromStdString(tree.Root()) + "Ergebnis";
  WhenModalOpens<QFileDialog>(main, [&](QFileDialog* dialog) {
    proposed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    Shot(dialog, "export-dialog.png");
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
    QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
  });
  main->Item(QStringLiteral("TExportButton"))->trigger();
  EXPECT_EQ(proposed, "Report.html");
  QFile report(typed + ".html");
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  EXPECT_TRUE(report.readAll().startsWith(QByteArray("\xFF\xFE<\0!\0D\0", 8)));
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].text, "Soll die exportierte Datei nun angezeigt werden?");
  SetDesktop(nullptr);
}

}  // namespace
