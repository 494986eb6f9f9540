// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry point of the engine's tests: QtCore only, as the engine itself.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  // The tests read the texts as written, in German, whatever the desktop speaks.
  qputenv("LANGUAGE", "de");
  QStandardPaths::setTestModeEnabled(true);
  QCoreApplication app(argc, argv);
  // A cache of its own: what one test's searches learn never shapes another's.
  QTemporaryDir cache;
  qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
