// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a desktop program on a file, the file's name handed over byte for byte.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

// Arguments are taken as PathBytes gives them, so that PathText keeps every name.
// Starts a program in a session of its own, not waited for; false when it cannot be
// started (not found, not executable, working folder missing).
bool StartProgram(const QStringList& command, const QString& workingDir = QString());
