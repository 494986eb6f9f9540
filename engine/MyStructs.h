// SPDX-License-Identifier: GPL-3.0-or-later
// The record and kind of every result-tree node, and the array of node references.
#pragma once

#include "engine/MyFunctions.h"
#include "engine/SharedBytes.h"
#include "engine/SharedFolder.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A node of a tree list: an index into its node store, never a pointer, so that a
// stale reference can be recognised. 0 is "no node".
using PNode = uint32_t;
constexpr PNode NoNode = 0;

// What a node is; one byte per node, held by the tree beside the record.
using NodeKind = uint8_t;
constexpr NodeKind nkPlain = 0;
constexpr NodeKind nkDenied = 1;
constexpr NodeKind nkCandidate = 2;
constexpr NodeKind nkDuplicate = 3;
constexpr NodeKind nkGroup = 4;
constexpr NodeKind nkDeniedGroup = 5;
// A group of folders that are copies, and one of those folders.
constexpr NodeKind nkFolderGroup = 6;
constexpr NodeKind nkFolderCopy = 7;
constexpr NodeKind nkConsumed = 255;

enum CheckType : uint8_t { ctNone, ctCheckBox };
enum CheckState : uint8_t {
  csUncheckedNormal,
  csUncheckedPressed,
  csCheckedNormal,
  csCheckedPressed
};

// Node references, valid only while their nodes exist.
using PNodeArray = std::vector<PNode>;

// A file or folder by its identity: the device it is on and its inode.
struct FileId {
  uint64_t device = 0, inode = 0;
  bool operator==(const FileId& o) const { return device == o.device && inode == o.inode; }
};
struct FileIdHash {
  size_t operator()(const FileId& id) const {
    return std::hash<uint64_t>()(id.inode * 31 + id.device);
  }
};

// The record of every result-tree node. Name and Dir keep the file system's own bytes,
// which every file-system call uses; the display text is decoded from them. Copies
// share the immutable bytes, so each copy behaves as an independent value.
struct Fi {
  SharedBytes Name;  // file name without folder
  SharedFolder Dir;  // folder, ending with '/', with its identity; empty in headers
  int64_t Size = 0;  // bytes; the common size in group headers, -1 for unreadable files
  TDateTime Created = 0;
  TDateTime Modified = 0;
  // The file as the walk saw it, on its folder's device, so that it is read or deleted
  // only while it is still that file. 0 in headers.
  uint64_t Inode = 0;
  // Its status-change time in nanoseconds, as the comparison found it when it first opened
  // the file (the walk's until then). No program can set it back, so a file whose contents
  // changed under a restored modification time still shows as changed.
  int64_t Changed = 0;

  // The extension of a file's name; rows that are no file show none (see TypeText).
  std::string_view Ext() const;
  std::string Path() const;
};
// A list of a million files holds a million of these: every byte counts a megabyte.
static_assert(sizeof(Fi) == 72);

// The extension of a name: from its last dot to the end, dot included; empty without a dot.
std::string_view ExtensionOf(std::string_view name);
inline std::string_view Fi::Ext() const {
  return ExtensionOf(Name.view());
}

// Text for the user from file-system bytes, complete and unambiguous: UTF-8 as it is;
// where the bytes are not all printable UTF-8, control and direction characters show as
// escapes (\n, \t, \u202E ...), bytes that are not UTF-8 as \xE9, and a backslash as \\.
QString DisplayText(std::string_view bytes);
// The code point of the UTF-8 sequence at i and its length; length 0 where the bytes there
// are no valid sequence (overlong, a surrogate, beyond U+10FFFF, cut off).
char32_t Utf8At(std::string_view s, size_t i, size_t& length);
// The bytes need escapes to be shown.
bool NeedsEscapes(std::string_view bytes);
// The bytes in hexadecimal, "6C 69 0A", for a name that needs escapes.
QString ByteList(std::string_view bytes);

// A path in a QString with nothing lost: UTF-8 as it is, and each byte that is not UTF-8 as
// the lone surrogate U+DC80 + byte, which no valid name decodes to. QFile::decodeName
// would turn such bytes into U+FFFD. PathBytes gives the bytes back.
QString PathText(std::string_view path);
std::string PathBytes(const QString& text);
