// German reasons for failed file steps.
#include "platform/FileReasons.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool hasAttribute(const struct statx& sx, uint64_t attribute) {
  return (sx.stx_attributes_mask & attribute) && (sx.stx_attributes & attribute);
}

// The user the file system checks: the file-system user id, which setfsuid may have moved.
uid_t fileSystemUser() {
  const int current = ::setfsuid(uid_t(-1));
  return uid_t(current);
}

// The power to remove any file (CAP_FOWNER), as the file system sees this thread now.
bool ownsEveryFile() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  return ::syscall(SYS_capget, &header, data) == 0 &&
         (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32)));
}

QString notPermitted(int folder, const std::string& name) {
  struct statx file {}, dir {};
  const bool haveFile = ::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_UID, &file) == 0;
  const bool haveDir =
      ::statx(folder, "", AT_EMPTY_PATH, STATX_UID | STATX_MODE | STATX_TYPE, &dir) == 0;
  if (haveFile && hasAttribute(file, STATX_ATTR_IMMUTABLE))
    return QStringLiteral("die Datei ist unveränderlich");
  if (haveFile && hasAttribute(file, STATX_ATTR_APPEND))
    return QStringLiteral("an die Datei darf nur angehängt werden");
  if (haveDir && hasAttribute(dir, STATX_ATTR_IMMUTABLE))
    return QStringLiteral("das Verzeichnis ist unveränderlich");
  if (haveDir && hasAttribute(dir, STATX_ATTR_APPEND))
    return QStringLiteral("in das Verzeichnis darf nur hinzugefügt werden");
  if (haveFile && !StickyAllowsRemoving(folder, file.stx_uid))
    return QStringLiteral("in diesem Verzeichnis darf nur der Besitzer die Datei entfernen");
  return QStringLiteral("Vorgang nicht erlaubt");
}

}  // namespace

bool StickyAllowsRemoving(int folder, uid_t fileOwner) {
  struct stat dir {};
  if (::fstat(folder, &dir) != 0 || !(dir.st_mode & S_ISVTX))
    return true;
  const uid_t me = fileSystemUser();
  return dir.st_uid == me || fileOwner == me || ownsEveryFile();
}

QString ReasonFor(int error, int folder, const std::string& name) {
  switch (error) {
  case EPERM:
    return notPermitted(folder, name);
  case EACCES:
    return QStringLiteral("keine Schreibberechtigung für das Verzeichnis");
  case EROFS:
    return QStringLiteral("das Dateisystem ist schreibgeschützt");
  case ENOSPC:
  case EDQUOT:
    return QStringLiteral("kein Platz mehr auf dem Datenträger");
  case EMLINK:
    return QStringLiteral("zu viele harte Verknüpfungen auf die Kopie");
  case ENOENT:
    return QStringLiteral("die Datei fehlt");
  case EBUSY:
    return QStringLiteral("die Datei wird gerade verwendet");
  case EXDEV:
    return QStringLiteral("die Kopie liegt auf einem anderen Dateisystem");
  case ENAMETOOLONG:
    return QStringLiteral("der Name ist zu lang");
  case EIO:
    return QStringLiteral("Ein-/Ausgabefehler des Datenträgers");
  default: {
    const char* symbol = ::strerrorname_np(error);
    return QStringLiteral("Systemfehler %1").arg(symbol ? QString::fromLatin1(symbol)
                                                        : QString::number(error));
  }
  }
}
