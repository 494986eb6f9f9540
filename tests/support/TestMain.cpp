// SPDX-License-Identifier: GPL-3.0-or-later
// Test entry point: a QApplication on the offscreen platform, settings and cache in test
// mode.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/Registry.h"

int main(int argc, char** argv) {
  // Offscreen unless a person asked for a real display (screenshots under Xvfb).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // The tests read the texts as written, in German, whatever the desktop speaks; those that
  // ask for the desktop's language are run with one set for them.
  if (qEnvironmentVariableIsEmpty("TAVINOR_TEST_DESKTOP_LANGUAGE"))
    qputenv("LANGUAGE", "de");
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  // Every test process has a settings file of its own, never the user's.
  QTemporaryDir settings;
  RegistryStore::SetUserFile(settings.filePath(QStringLiteral("Orv/Tavinor.reg")));
  // And a cache of its own: what one test's searches learn never shapes another's.
  qputenv("XDG_CACHE_HOME", QFile::encodeName(settings.filePath(QStringLiteral("cache"))));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
