// SPDX-License-Identifier: GPL-3.0-or-later
// The base of the secondary windows: the order of its set-up steps, the desktop's font,
// and Escape.
#include "windows/TntSubForms.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Records the order in which the base calls its two hooks, and carries a label with its own bold
// font and a line edit so the base's font and margin handling can be observed.
class LayoutForm : public TTntSubForm {
public:
  explicit LayoutForm(QWidget* owner) : TTntSubForm(owner) {
    bold = new QLabel(QStringLiteral("fett"), this);
    // A distinct family and size make it visible whether the desktop font replaced them, while the
    // bold flag must survive.
    QFont f(QStringLiteral("Courier"), 23);
    f.setBold(true);
    bold->setFont(f);
    edit = new QLineEdit(this);
  }
  std::vector<std::string> calls;
  QLabel* bold;
  QLineEdit* edit;

protected:
  void FormCreate() override { calls.push_back("create"); }
  void FormPaint() override { calls.push_back("paint"); }
};

TEST(SubForm, PaintStepRunsBeforeCreateAndAppliesTheDesktopFont) {
  LayoutForm* form = TTntSubForm::Make<LayoutForm>(nullptr);
  // Make runs FormPaint before FormCreate.
  EXPECT_EQ(form->calls, (std::vector<std::string>{"paint", "create"}));
  const QFont ui = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  EXPECT_EQ(form->font().family(), ui.family());
  EXPECT_EQ(form->bold->font().family(), ui.family());
  EXPECT_EQ(form->bold->font().pointSizeF(), ui.pointSizeF());
  EXPECT_TRUE(form->bold->font().bold());
  // The line edit is given a positive left text margin.
  EXPECT_GT(form->edit->textMargins().left(), 0);
  delete form;
}

TEST(SubForm, EscapeHidesTheWindowWhereverTheFocusIs) {
  LayoutForm* form = TTntSubForm::Make<LayoutForm>(nullptr);
  form->show();
  QApplication::setActiveWindow(form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  form->edit->setFocus();
  // The key goes to the focused edit rather than to the form, so Escape must hide the window even
  // when a child has focus.
  QTest::keyClick(form->edit, Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
  delete form;
}

}  // namespace
