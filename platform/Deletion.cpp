// Removing and replacing found files.
#include "platform/Deletion.h"

#include "platform/Trash.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

bool refuse(QString* reason, const QString& why) {
  if (reason)
    *reason = why;
  return false;
}

bool plainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// The descriptor of the file's folder, if the file there is still the recorded one.
int checkedFolder(const Fi& file, FolderHandles& folders) {
  FolderState state = FolderState::Same;
  const int folder = folders.Get(file, state);
  struct stat st {};
  return folder >= 0 && StatIn(folder, file, st) && IsAsRecorded(st, file) ? folder : -1;
}

const QString NotTheFileFound = QStringLiteral("nicht mehr die gefundene Datei");

}  // namespace

bool RemoveFoundFile(const Fi& file, FolderHandles& folders, Removal how, QString* reason) {
  const std::string name(file.Name.view());
  if (!plainName(name))
    return refuse(reason, NotTheFileFound);
  const int folder = checkedFolder(file, folders);
  if (folder < 0)
    return refuse(reason, NotTheFileFound);
  if (how == Removal::Trash) {
    // The trash takes the file by its path, right after the check of that path.
    std::string why;
    return MoveToTrash(file.Path(), &why) || refuse(reason, QString::fromStdString(why));
  }
  // Checking and deleting through one folder descriptor keeps both on the same folder.
  // What remains is the moment between them: another entry put under the same name then
  // is removed instead, but only that name; unlinkat never follows a link and refuses a
  // folder (flags 0), so nothing outside this folder and no folder can be lost.
  return ::unlinkat(folder, name.c_str(), 0) == 0 || refuse(reason, QString());
}

bool ReplaceByLink(const Fi& file, const Fi& kept, FolderHandles& folders, QString* reason) {
  const std::string name(file.Name.view()), keptName(kept.Name.view());
  if (!plainName(name) || !plainName(keptName))
    return refuse(reason, NotTheFileFound);
  if (file.Dir.Device() != kept.Dir.Device())
    return refuse(reason, QStringLiteral("die Kopie liegt auf einem anderen Dateisystem"));
  if (file.Inode == kept.Inode)
    return checkedFolder(file, folders) >= 0 || refuse(reason, NotTheFileFound);  // linked
  const int keptFolder = checkedFolder(kept, folders);
  if (keptFolder < 0)
    return refuse(reason, QStringLiteral("die Kopie hat sich verändert"));
  // The kept folder's descriptor may be replaced by the next Get: hold one of its own.
  const Descriptor from(::openat(keptFolder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  const int folder = checkedFolder(file, folders);
  if (from.Get() < 0 || folder < 0)
    return refuse(reason, NotTheFileFound);
  std::string temporary;
  for (int n = 0; n < 100 && temporary.empty(); ++n) {
    const std::string candidate =
        ".tavinor-link-" + std::to_string(::getpid()) + "-" + std::to_string(n);
    if (::linkat(from.Get(), keptName.c_str(), folder, candidate.c_str(), 0) == 0)
      temporary = candidate;
    else if (errno == EXDEV)
      return refuse(reason, QStringLiteral("die Kopie liegt auf einem anderen Dateisystem"));
    else if (errno != EEXIST)
      return refuse(reason, QString());
  }
  if (temporary.empty())
    return refuse(reason, QString());
  // Checked once more right before it is replaced: a file changed meanwhile stays.
  struct stat st {};
  if (!StatIn(folder, file, st) || !IsAsRecorded(st, file)) {
    ::unlinkat(folder, temporary.c_str(), 0);
    return refuse(reason, NotTheFileFound);
  }
  if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
    ::unlinkat(folder, temporary.c_str(), 0);
    return refuse(reason, QString());
  }
  return true;
}
