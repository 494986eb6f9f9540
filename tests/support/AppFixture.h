// SPDX-License-Identifier: GPL-3.0-or-later
// A test with the program's windows as a user has them after start-up: the main window
// shown, message boxes answered by a test desktop, and a temporary folder to search.
#pragma once

#include "FakeDesktop.h"
#include "QtPrint.h"
#include "TempTree.h"
#include "app/Application.h"
#include "platform/TreeList.h"
#include "windows/f_Main.h"

#include <gtest/gtest.h>

template <class TestDesktop = FakeDesktop>
class AppFixtureOf : public ::testing::Test {
protected:
  void SetUp() override {
    SetDesktop(&desktop);
    main = app.Forms().MainForm;
    scan = &main->ScanObject();
    list = main->ListView;
    main->show();
  }
  void TearDown() override { SetDesktop(nullptr); }

  // Runs a search over the folder and refreshes the commands as the idle handler would.
  void SearchFolder(const TempTree& folder) {
    scan->Roots = {QString::fromStdString(folder.Root())};
    scan->Execute();
    main->OnIdle();
  }

  TestDesktop desktop;
  TApplication app;
  TMainForm* main = nullptr;
  TScanObject* scan = nullptr;
  TreeList* list = nullptr;
  TempTree tree;
};

using AppFixture = AppFixtureOf<>;
