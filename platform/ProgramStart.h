// Starting a desktop program on a file, the file's name handed over byte for byte.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

// A path as a program argument: UTF-8 as it is, and each byte that is not UTF-8 as the
// lone surrogate U+DC80 + byte, which no valid name decodes to and StartProgram turns
// back into that byte. A plain QString would lose such bytes.
QString ArgumentText(std::string_view path);
// The bytes a program receives for an argument.
std::string ArgumentBytes(const QString& argument);
// Starts a program in a session of its own, not waited for; false when it cannot be
// started (not found, not executable, working folder missing).
bool StartProgram(const QStringList& command, const QString& workingDir = QString());
