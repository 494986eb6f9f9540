// The safe deletion of one found file.
#include "results/Deletion.h"

#include "engine/NodeCompare.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// Closes a descriptor on every way out.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0)
      ::close(fd);
  }
};

}  // namespace

bool DeleteFoundFile(const Fi& file) {
  const std::string_view name = file.Name.view();
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
    return false;
  std::string dir(file.Dir.view());
  if (dir.empty())
    return false;
  // A trailing slash would make the kernel follow a link in the folder's own place.
  while (dir.size() > 1 && dir.back() == '/')
    dir.pop_back();
  // The walk never enters a linked folder below its root, so a link there means the
  // folder was swapped after the search. O_PATH: deleting needs no right to list it.
  const Descriptor folder{::open(dir.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
  if (folder.fd < 0)
    return false;
  const std::string entry(name);
  struct stat st {};
  if (::fstatat(folder.fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
    return false;
  if (int64_t(st.st_size) != file.Size ||
      CompareTimes(FileTimeToLocalDateTime(FileTime{st.st_mtim.tv_sec, st.st_mtim.tv_nsec}),
                   file.Modified) != 0)
    return false;
  // Checking and deleting through one folder descriptor keeps both on the same folder.
  // What remains is the moment between them: another entry put under the same name then
  // is removed instead, but only that name; unlinkat never follows a link and refuses a
  // folder (flags 0), so nothing outside this folder and no folder can be lost.
  return ::unlinkat(folder.fd, entry.c_str(), 0) == 0;
}
