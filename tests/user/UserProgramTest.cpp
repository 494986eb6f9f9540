// SPDX-License-Identifier: GPL-3.0-or-later
// The program itself, started as a user starts it: every one of its threads runs at the
// idle priority, also those that Qt starts before the first window exists.
#include "../support/XInput.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>

namespace {

// The nice value of every thread of a process, from /proc.
QList<int> ThreadNiceness(qint64 pid) {
  QList<int> values;
  const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
  for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat(tasks + '/' + tid + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
      continue;
    // The fields after the command's closing parenthesis; the nice value is the 17th.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    values << fields.value(16).toInt();
  }
  return values;
}

TEST(UserProgram, EveryThreadRunsAtTheIdlePriority) {
  QTemporaryDir home;
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", home.path());
  program.setProcessEnvironment(env);
  program.start(TAVINOR_PROGRAM, {});
  ASSERT_TRUE(program.waitForStarted());
  // Qt's threads (the X connection's reader, D-Bus, the folder model's gatherer) come up
  // while the windows are made, which is done once the main window is on the screen.
  XInput x;
  const auto shown = [&] {
    for (unsigned long window : x.ClientsOf(program.processId()))
      if (x.Viewable(window))
        return true;
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!shown() && std::chrono::steady_clock::now() < deadline)
    QThread::msleep(20);
  ASSERT_TRUE(shown()) << "the program showed no window";
  const QList<int> nice = ThreadNiceness(program.processId());
  program.kill();
  program.waitForFinished();
  ASSERT_GE(nice.size(), 3);
  EXPECT_EQ(nice, QList<int>(nice.size(), 19));
}

}  // namespace
