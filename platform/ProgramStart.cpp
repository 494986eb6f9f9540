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

constexpr char16_t EscapedByte = 0xDC00;  // + the byte, 0x80-0xFF

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

void WriteError(int fd) {
  const int error = errno;
  [[maybe_unused]] const ssize_t n = ::write(fd, &error, sizeof error);
}

}  // namespace

QString ArgumentText(std::string_view path) {
  QString text;
  text.reserve(qsizetype(path.size()));
  for (size_t i = 0; i < path.size();) {
    size_t length;
    const char32_t c = Utf8At(path, i, length);
    if (length == 0) {
      text += QChar(char16_t(EscapedByte + static_cast<unsigned char>(path[i])));
      ++i;
    } else {
      text += QString::fromUcs4(&c, 1);
      i += length;
    }
  }
  return text;
}

std::string ArgumentBytes(const QString& argument) {
  std::string bytes;
  bytes.reserve(size_t(argument.size()));
  for (qsizetype i = 0; i < argument.size(); ++i) {
    const char16_t unit = argument[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < argument.size() &&
        argument[i + 1].isLowSurrogate()) {
      AppendUtf8(bytes, QChar::surrogateToUcs4(unit, argument[i + 1].unicode()));
      ++i;
    } else if (unit >= EscapedByte + 0x80 && unit <= EscapedByte + 0xFF) {
      bytes += char(unit - EscapedByte);
    } else {
      AppendUtf8(bytes, QChar::isSurrogate(unit) ? char32_t(0xFFFD) : char32_t(unit));
    }
  }
  return bytes;
}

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
  std::vector<std::string> args{ArgumentBytes(program)};
  for (qsizetype i = 1; i < command.size(); ++i)
    args.push_back(ArgumentBytes(command[i]));
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string dir = ArgumentBytes(workingDir);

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
