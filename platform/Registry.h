// SPDX-License-Identifier: GPL-3.0-or-later
// The per-user store that stands in for the Windows registry: typed values under keys, kept
// in one text file in the form of a registry export, so that a user can read and edit it and
// regedit could import it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

// Value kinds, with the registry's numbers (they appear in the file as hex(N)).
enum RegKind : uint32_t {
  REG_NONE = 0,
  REG_SZ = 1,
  REG_EXPAND_SZ = 2,
  REG_BINARY = 3,
  REG_DWORD = 4
};

// A read of a value whose kind is not the one asked for, or a write under a name the file
// cannot hold; what() and Message() are the text shown to the user, in the program's language.
class RegistryError : public std::runtime_error {
public:
  explicit RegistryError(const QString& message);
  QString Message() const { return message_; }

private:
  QString message_;
};

// One key: named values in the order they were first written, and subkeys in the order they
// were created. Every value is kept as the registry's bytes (strings as UTF-16LE with their
// terminating NUL), so a kind the program does not know survives unchanged.
class RegistryKey {
public:
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  // Takes its subkeys down without recursing: a file may nest keys a million deep.
  ~RegistryKey();

  bool ValueExists(const QString& name) const;
  uint32_t KindOf(const QString& name) const;  // REG_NONE when missing
  // A REG_DWORD of four bytes only (a 32-bit signed number, stored as its two's complement);
  // any other kind or size, and a missing value, throws RegistryError.
  int32_t ReadInteger(const QString& name) const;
  bool ReadBool(const QString& name) const;  // ReadInteger(name) != 0
  // REG_SZ or REG_EXPAND_SZ, never expanded; any other kind, and a missing value, throws.
  QString ReadString(const QString& name) const;
  // REG_BINARY only; any other kind, and a missing value, throws.
  QByteArray ReadBinary(const QString& name) const;
  // The empty name is the key's default value. A name with CR, LF or NUL throws RegistryError.
  void WriteInteger(const QString& name, int32_t value);        // REG_DWORD
  void WriteBool(const QString& name, bool value);              // REG_DWORD 0/1
  void WriteString(const QString& name, const QString& value);  // REG_SZ
  void WriteBinary(const QString& name, const QByteArray& value);  // REG_BINARY
  void DeleteValue(const QString& name);
  QStringList ValueNames() const;
  QStringList SubkeyNames() const;

private:
  friend class RegistryStore;

  struct Value {
    QString Name;
    uint32_t Kind;
    QByteArray Data;
  };

  explicit RegistryKey(QString name) : name_(std::move(name)) {}
  const Value* Find(const QString& name) const;
  void Put(const QString& name, uint32_t kind, QByteArray data);
  RegistryKey* Subkey(QStringView name) const;
  // The subkey of that name; created when missing and create is set, unless the name is one
  // the file cannot hold.
  RegistryKey* Child(const QString& name, bool create);
  // This key's section (when it needs one) and its values; path is the key's full name.
  void AppendSection(const QByteArray& path, bool isRoot, QByteArray* out) const;
  void reindexSubkeys();

  QString name_;
  std::vector<Value> values_;
  std::vector<std::unique_ptr<RegistryKey>> subkeys_;
  // Positions by folded name: a key may hold a million values or subkeys.
  std::unordered_map<QString, size_t> valueIndex_;
  std::unordered_map<QString, size_t> subkeyIndex_;
};

// The user's keys, read from and written to one file. Paths are given as the Windows
// program wrote them, relative to HKEY_CURRENT_USER with a leading backslash:
// "\\Software\\Orv\\Tavinor\\Export". Key and value names compare without regard to ASCII case
// and keep the case they were first written in.
class RegistryStore {
public:
  explicit RegistryStore(QString file);

  // The user's settings file: <QStandardPaths::GenericConfigLocation>/Orv/Tavinor.reg, unless
  // SetUserFile() named another (tests do, so that they never touch the real one).
  static QString UserFile();
  static void SetUserFile(const QString& file);  // empty restores the default
  const QString& File() const { return file_; }

  enum class LoadResult { NoFile, Loaded, Damaged };
  // Replaces the keys in memory by the file's; every RegistryKey pointer handed out before is
  // gone. A line that cannot be read is passed over (see Skipped()) and the rest is loaded.
  // A file that cannot be read as a whole (not text, not starting with the header, its last
  // line cut off) or one too large to be settings (over MaxFileSize) leaves the store empty
  // and gives Damaged; Problem() then says where ("Zeile N: ...") and what, in the program's
  // language, as a sentence.
  static constexpr qint64 MaxFileSize = qint64(16) << 20;
  LoadResult Load();
  QString Problem() const { return problem_; }

  // A line that the last Load or FromText passed over: its number (from 1), its text
  // trimmed and cut to MaxSkippedText characters (of a value continued over several lines,
  // the first), and why, in the program's language, as a sentence. A value under a section
  // line that cannot be read is passed over too: its key is unknown.
  struct SkippedLine {
    qsizetype Line;
    QString Text;
    QString Reason;
  };
  static constexpr size_t MaxSkippedKept = 100;
  static constexpr qsizetype MaxSkippedText = 200;
  // The first MaxSkippedKept lines passed over (a hostile file may have millions), and how
  // many there were.
  const std::vector<SkippedLine>& Skipped() const { return skipped_; }
  qsizetype SkippedCount() const { return skippedCount_; }

  // After Load gave Damaged: reads the file once more, a line at a time so that a file of
  // any size takes little memory, and keeps the values of the key at path (not its
  // subkeys) that can be read; the store holds nothing else. A line that is not text or is
  // longer than MaxFileSize, and a last line cut off, is passed over, and so is a value
  // continued over such a line. How many values it keeps.
  int Salvage(const QString& path);
  // Renames a damaged file aside so nothing the user had is lost: "<file>.damaged", or
  // "<file>.damaged-2", "-3" ... when that name is taken. The new path, empty on failure.
  QString SetAside();
  // Renames the file set aside as aside back to the store's file, unless a file has taken
  // that name meanwhile.
  bool PutBack(const QString& aside);
  // Writes all keys atomically: a temporary file beside the target, flushed to disk, renamed
  // over it; the old file stays whole when anything fails. Creates the folder if needed.
  // Never writes a file that Load would refuse as too large. False with a reason for the user,
  // the system's included, in *error on failure.
  bool Save(QString* error = nullptr) const;

  bool KeyExists(const QString& path) const;
  // The key, or nullptr when it does not exist and create is false, or when a name on the
  // path has CR, LF or NUL. Creating makes the missing keys on the way. The pointer stays
  // valid until the key or the store is deleted or the store is loaded again.
  RegistryKey* OpenKey(const QString& path, bool create);
  // Deletes the key with all its subkeys; false when it did not exist. The root stays.
  bool DeleteKey(const QString& path);
  // The whole store in the file's text form, and the parser of that form. Lines that cannot
  // be read are passed over as Load passes them; a text that cannot be read as a whole
  // leaves the store empty, with the reason in *problem.
  QByteArray ToText() const;
  bool FromText(const QByteArray& text, QString* problem);

private:
  QString file_;
  QString problem_;
  std::vector<SkippedLine> skipped_;
  qsizetype skippedCount_ = 0;
  std::unique_ptr<RegistryKey> root_;  // HKEY_CURRENT_USER
};
