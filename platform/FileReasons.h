// Why a step on a found file failed, said in German for the failure lists.
#pragma once

#include <sys/types.h>

#include <QString>
#include <string>

// The reason for error (an errno value) from a step on the entry name in folder, without a
// final full stop. Where the system's answer is ambiguous (EPERM), the file and its folder
// are asked why: unchangeable, append-only, or a sticky folder of another owner.
QString ReasonFor(int error, int folder, const std::string& name);

// False where the folder's sticky bit keeps the user from removing a file of another
// owner (the folder is not the user's either, and the user has no power over files).
bool StickyAllowsRemoving(int folder, uid_t fileOwner);

// The entry is no longer the file the search found (another file, a link, a folder, or
// changed since).
inline QString NotTheFileFound() {
  return QStringLiteral("nicht mehr die gefundene Datei");
}
