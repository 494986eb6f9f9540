// The safe deletion of one found file.
#include "results/Deletion.h"

#include <unistd.h>

#include <string>

bool DeleteFoundFile(const Fi& file, FolderHandles& folders) {
  const std::string name(file.Name.view());
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return false;
  FolderState state = FolderState::Same;
  const int folder = folders.Get(file, state);
  struct stat st {};
  if (folder < 0 || !StatIn(folder, file, st) || !IsAsRecorded(st, file))
    return false;
  // Checking and deleting through one folder descriptor keeps both on the same folder.
  // What remains is the moment between them: another entry put under the same name then
  // is removed instead, but only that name; unlinkat never follows a link and refuses a
  // folder (flags 0), so nothing outside this folder and no folder can be lost.
  return ::unlinkat(folder, name.c_str(), 0) == 0;
}
