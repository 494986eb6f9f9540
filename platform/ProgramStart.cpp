// SPDX-License-Identifier: GPL-3.0-or-later
// Programs started without QProcess, whose arguments pass through the locale's codec.
#include "platform/ProgramStart.h"

#include "engine/MyStructs.h"

#include <QStandardPaths>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <vector>

extern char** environ;

namespace {

void WriteError(int fd) {
  const int error = errno;
  [[maybe_unused]] const ssize_t n = ::write(fd, &error, sizeof error);
}

}  // namespace

bool StartProgram(const QStringList& command, const QString& workingDir) {
  if (command.isEmpty() || command.first().isEmpty())
    return false;
  QString program = command.first();
  if (!program.contains(QLatin1Char('/')))
    program = QStandardPaths::findExecutable(program);
  if (program.isEmpty())
    return false;
  // Everything the child needs is made here: between fork and exec only calls that are
  // safe in a copy of a threaded process may run.
  std::vector<std::string> args{PathBytes(program)};
  for (qsizetype i = 1; i < command.size(); ++i)
    args.push_back(PathBytes(command[i]));
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string dir = PathBytes(workingDir);

  int report[2];  // the exec's errno; closed unread when the exec succeeds
  if (::pipe2(report, O_CLOEXEC) != 0)
    return false;
  const pid_t child = ::fork();
  if (child == 0) {
    // Forked twice, so that the program is nobody's child here and nothing waits for it.
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      if (dir.empty() || ::chdir(dir.c_str()) == 0)
        ::execve(argv[0], argv.data(), environ);
      WriteError(report[1]);
      ::_exit(127);
    }
    if (grandchild < 0)
      WriteError(report[1]);
    ::_exit(0);
  }
  ::close(report[1]);
  bool started = false;
  if (child > 0) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    started = n == 0;
  }
  ::close(report[0]);
  return started;
}
