// SPDX-License-Identifier: GPL-3.0-or-later
// HMAC-SHA-256 over what a result claims, with the user's own key.
#include "platform/ResultSeal.h"

#include "platform/Registry.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <cstring>

namespace {

constexpr size_t KeyBytes = 32;

// The key, made on first use; empty when it can be neither read nor made.
QByteArray Key() {
  const std::string path = SealKeyPath();
  QByteArray key(KeyBytes, '\0');
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0) {
    struct stat st {};
    // The key is taken only from a regular file owned by the effective user, with no group or
    // other permission bits, that yields all 32 bytes; any other file gives an empty key and is
    // never replaced, because the creation below uses O_EXCL.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                    (st.st_mode & 077) == 0 && ::read(fd, key.data(), KeyBytes) == ssize_t(KeyBytes);
    ::close(fd);
    return ok ? key : QByteArray();
  }
  // This point is reached only when the open failed, for instance because no key file exists yet.
  if (::getrandom(key.data(), KeyBytes, 0) != ssize_t(KeyBytes))
    return {};
  QDir().mkpath(QFileInfo(QFile::decodeName(path.c_str())).absolutePath());
  // If another process made the file in the meantime, this open fails and the call gives an empty
  // key instead of overwriting it; a later call then reads that file.
  fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return {};
  const bool written = ::write(fd, key.constData(), KeyBytes) == ssize_t(KeyBytes) && ::fsync(fd) == 0;
  ::close(fd);
  // A partly written key is removed so that the next call makes a whole one.
  if (!written) {
    ::unlink(path.c_str());
    return {};
  }
  return key;
}

// The eight bytes are copied in the host's byte order, so a seal matches only on a machine with
// the same byte order.
void AddNumber(QMessageAuthenticationCode& mac, uint64_t value) {
  char bytes[8];
  std::memcpy(bytes, &value, 8);
  mac.addData(bytes, 8);
}

void AddBytes(QMessageAuthenticationCode& mac, std::string_view bytes) {
  // The length comes first so that field boundaries cannot shift: "ab" then "c" seals differently
  // from "a" then "bc".
  AddNumber(mac, bytes.size());
  mac.addData(bytes.data(), qsizetype(bytes.size()));
}

// The bit pattern is sealed, not the value, so 0.0 and -0.0 give different seals.
void AddReal(QMessageAuthenticationCode& mac, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  AddNumber(mac, bits);
}

// The order of the fields is part of the seal, so reordering them makes every stored seal fail.
// The result is the 32 raw bytes of the SHA-256 digest.
std::string Seal(const SavedResult& result, const QByteArray& key) {
  QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
  AddNumber(mac, result.Groups.size());
  for (const SavedGroup& g : result.Groups) {
    AddNumber(mac, uint64_t(g.Size));
    AddNumber(mac, g.Members.size());
    for (const SavedMember& m : g.Members) {
      const Fi& fi = m.Record;
      AddBytes(mac, fi.Dir.view());
      AddNumber(mac, fi.Dir.Device());
      AddNumber(mac, fi.Dir.Inode());
      AddBytes(mac, fi.Name.view());
      AddNumber(mac, fi.Inode);
      AddNumber(mac, uint64_t(fi.Size));
      AddReal(mac, fi.Created);
      AddReal(mac, fi.Modified);
      AddNumber(mac, uint64_t(fi.Changed));
    }
  }
  return mac.result().toStdString();
}

}  // namespace

std::string SealKeyPath() {
  return QFile::encodeName(QFileInfo(RegistryStore::UserFile()).absolutePath() +
                           QStringLiteral("/Tavinor-Ergebnisse.key"))
      .toStdString();
}

std::string SealOf(const SavedResult& result) {
  const QByteArray key = Key();
  return key.isEmpty() ? std::string() : Seal(result, key);
}

bool SealMatches(const SavedResult& result, std::string_view seal) {
  const QByteArray key = Key();
  // An empty key makes every seal fail.
  if (key.isEmpty() || seal.size() != 32)
    return false;
  const std::string expected = Seal(result, key);
  // Compared in full whatever differs, so that timing tells nothing of the seal.
  unsigned char difference = 0;
  // expected has 32 bytes, the same as seal after the size check, so the loop never reads past the
  // end of seal.
  for (size_t i = 0; i < expected.size(); ++i)
    difference |= static_cast<unsigned char>(expected[i] ^ seal[i]);
  return difference == 0;
}
