// SPDX-License-Identifier: GPL-3.0-or-later
// Loads and saves settings files of many values: N values in one key (4,000,000 by
// default, about 100 MB, which is refused as too large to be settings) and, beside it,
// the largest file still taken (just under 16 MB). Prints each load's time and result.
// First, before anything else takes memory, the protected folders are read from such a
// file refused as too large, after its N values.
#include "PeakMemory.h"
#include "platform/Registry.h"

#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// A file of the given number of values, or as many as fit under limit bytes.
QByteArray Values(long count, qint64 limit) {
  QByteArray text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Viele]\n";
  for (long i = 0; i < count; ++i) {
    const QByteArray line = "\"Wert" + QByteArray::number(qlonglong(i)) + "\"=dword:00000001\n";
    if (text.size() + line.size() + 1 > limit)
      break;
    text += line;
  }
  return text + "\n";
}

void Measure(const char* what, const QByteArray& text, const QString& file) {
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
    std::exit(2);
  out.close();
  RegistryStore store(file);
  const auto t0 = std::chrono::steady_clock::now();
  const auto result = store.Load();
  const double load = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const auto t1 = std::chrono::steady_clock::now();
  const bool saved = result == RegistryStore::LoadResult::Loaded && store.Save();
  const double save = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
  std::printf("%s: bytes %lld %s load_seconds %.2f save_seconds %.2f peak_mb %ld\n", what,
              static_cast<long long>(text.size()),
              result == RegistryStore::LoadResult::Loaded ? "loaded" : "refused", load,
              saved ? save : 0.0, peakMb());
  QFile::remove(file);
}

// The file is written a line at a time, so that the peak memory is the reading's.
void MeasureSalvage(long count, const QString& file) {
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly))
    std::exit(2);
  out.write("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Viele]\n");
  for (long i = 0; i < count; ++i)
    out.write("\"Wert" + QByteArray::number(qlonglong(i)) + "\"=dword:00000001\n");
  out.write("\n[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor\\ProtectedFolders]\n");
  for (int i = 1; i <= 5; ++i)
    out.write("\"" + QByteArray::number(i) + "\"=\"/home/anna/Ordner " + QByteArray::number(i) +
              "/\"\n");
  const qint64 size = out.size();
  out.close();
  RegistryStore store(file);
  const auto result = store.Load();
  const auto t0 = std::chrono::steady_clock::now();
  const int kept = store.Salvage(QStringLiteral("\\Software\\Orv\\Tavinor\\ProtectedFolders"));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("salvage: bytes %lld %s folders %d salvage_seconds %.2f peak_mb %ld\n",
              static_cast<long long>(size),
              result == RegistryStore::LoadResult::Loaded ? "loaded" : "refused", kept, seconds,
              peakMb());
  QFile::remove(file);
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 4000000;
  const QString file = QStringLiteral("/tmp/settings-bench.reg");
  MeasureSalvage(count, file);
  Measure("all values", Values(count, INT64_MAX), file);
  Measure("largest taken", Values(count, RegistryStore::MaxFileSize), file);
  return 0;
}
