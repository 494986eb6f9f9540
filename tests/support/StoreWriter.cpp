// SPDX-License-Identifier: GPL-3.0-or-later
// Saves a settings store over and over, each time with other values, until it is killed: the
// store test kills it at random moments and checks that the file is whole every time.
// Usage: store_writer FILE. Prints one line once the first save is done.
#include "platform/Registry.h"

#include <QString>

#include <cstdio>

namespace {

// About 200 KB of text that names i; the store test builds the same to compare.
QString Payload(int i) {
  const QString unit = QStringLiteral("Zähler %1; ").arg(i);
  return unit.repeated(200 * 1024 / unit.size() + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Aufruf: store_writer DATEI\n");
    return 2;
  }
  RegistryStore store(QString::fromLocal8Bit(argv[1]));
  for (int i = 0;; ++i) {
    RegistryKey* key = store.OpenKey(QStringLiteral("\\Software\\Orv\\Tavinor"), true);
    key->WriteInteger(QStringLiteral("Counter"), i);
    key->WriteString(QStringLiteral("Payload"), Payload(i));
    // Subkeys and a string with a line break put sections and a hex list behind the payload.
    for (int k = 0; k < 3; ++k) {
      RegistryKey* window =
          store.OpenKey(QStringLiteral("\\Software\\Orv\\Tavinor\\Window%1").arg(k), true);
      window->WriteInteger(QStringLiteral("Counter"), i);
      window->WriteString(QStringLiteral("Lines"), QStringLiteral("%1\n%1").arg(i));
    }
    QString error;
    if (!store.Save(&error)) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      return 1;
    }
    if (i == 0) {
      std::puts("saved");
      std::fflush(stdout);
    }
  }
}
