// SPDX-License-Identifier: GPL-3.0-or-later
// Registry store: keys in memory and the file they live in; the file's text is RegText's.
#include "platform/Registry.h"

#include "platform/RegText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringView>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

using namespace RegText;

namespace {

// A function-local static, so the path chosen by SetUserFile is shared with UserFile and lives
// until the program ends; an empty string means no file was chosen.
QString& ChosenUserFile() {
  static QString file;
  return file;
}

// The system's reason for a failed call, in German and without a final full stop.
QString SystemReason(int error) {
  // Maps errno values to translated text. Anything not listed falls to the default case, which
  // shows the bare number.
  switch (error) {
  case EACCES:
  case EPERM:
    return QCoreApplication::translate("Registry", "Zugriff verweigert");
  case ENOSPC:
    return QCoreApplication::translate("Registry", "Auf dem Datenträger ist kein Platz mehr frei");
  case EDQUOT:
    return QCoreApplication::translate("Registry", "Der Speicherplatz des Benutzers ist erschöpft");
  case EROFS:
    return QCoreApplication::translate("Registry", "Das Dateisystem ist schreibgeschützt");
  case ENOTDIR:
    return QCoreApplication::translate("Registry", "Ein Teil des Pfades ist kein Ordner");
  case ENOENT:
    return QCoreApplication::translate("Registry", "Ein Ordner auf dem Pfad fehlt");
  case EISDIR:
    return QCoreApplication::translate("Registry", "An der Stelle der Datei steht ein Ordner");
  case EEXIST:
    return QCoreApplication::translate("Registry", "An der Stelle des Ordners steht eine Datei");
  case ENAMETOOLONG:
    return QCoreApplication::translate("Registry", "Der Pfad ist zu lang");
  case EFBIG:
    return QCoreApplication::translate("Registry", "Die Datei wäre zu groß");
  case EIO:
    return QCoreApplication::translate("Registry", "Ein Ein-/Ausgabefehler ist aufgetreten");
  // Load and Save set errno to 0 before the calls that can fail, so 0 here means the failing call
  // set no errno.
  case 0:
    return QCoreApplication::translate("Registry", "Unbekannter Fehler");
  default:
    return QCoreApplication::translate("Registry", "Systemfehler %1").arg(error);
  }
}

// The key under which a name is indexed: its ASCII letters folded, as SameName compares.
QString Folded(QStringView name) {
  // Copies the name and folds each UTF-16 unit, so "Breite" and "BREITE" get the same index key,
  // while non-ASCII letters such as "Ä" and "ä" stay distinct.
  QString folded = name.toString();
  for (QChar& c : folded)
    c = QChar(FoldAscii(c.unicode()));
  return folded;
}

QStringList PathNames(const QString& path) {
  // Empty parts are dropped, so "A\\\\B\\" gives ["A","B"], and both "" and "\\" give no names,
  // which stands for the root.
  return path.split(u'\\', Qt::SkipEmptyParts);
}

}  // namespace

// Keeps the QString as message_ and passes its UTF-8 form to std::runtime_error for what().
RegistryError::RegistryError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

// --- RegistryKey ----------------------------------------------------------------------------

RegistryKey::~RegistryKey() {
  // Tears the tree down with a work list instead of letting each key's subkeys_ destroy their
  // children. Each key is destroyed only after its children have been moved out, so a deeply
  // nested tree does not nest one destructor call per level.
  std::vector<std::unique_ptr<RegistryKey>> doomed = std::move(subkeys_);
  while (!doomed.empty()) {
    std::unique_ptr<RegistryKey> key = std::move(doomed.back());
    doomed.pop_back();
    for (auto& sub : key->subkeys_)
      doomed.push_back(std::move(sub));
    // Drops the moved-from null pointers before the key itself is destroyed at the end of the
    // iteration.
    key->subkeys_.clear();
  }
}

const RegistryKey::Value* RegistryKey::Find(const QString& name) const {
  // valueIndex_ maps a folded name to that value's position in values_, so a lookup ignores ASCII
  // case.
  const auto it = valueIndex_.find(Folded(name));
  return it == valueIndex_.end() ? nullptr : &values_[it->second];
}

void RegistryKey::Put(const QString& name, uint32_t kind, QByteArray data) {
  // An unholdable name is refused with RegistryError before anything changes.
  if (!Holdable(name))
    throw RegistryError(
        QCoreApplication::translate("Registry", "Ungültiger Name für einen Wert: '%1'.").arg(name));
  // Inserts only for a new name. For a known name, the stored spelling and position stay and only
  // kind and data are replaced. For example, Put("BREITE") over a stored "Breite" keeps the name
  // "Breite".
  const auto [it, added] = valueIndex_.try_emplace(Folded(name), values_.size());
  if (!added) {
    values_[it->second].Kind = kind;
    values_[it->second].Data = std::move(data);
    return;
  }
  values_.push_back({name, kind, std::move(data)});
}

RegistryKey* RegistryKey::Subkey(QStringView name) const {
  const auto it = subkeyIndex_.find(Folded(name));
  return it == subkeyIndex_.end() ? nullptr : subkeys_[it->second].get();
}

RegistryKey* RegistryKey::Child(const QString& name, bool create) {
  if (RegistryKey* key = Subkey(name))
    return key;
  // An existing key is returned whatever create says. A new one is refused with nullptr rather
  // than an exception when its name cannot stand in the file.
  if (!create || !Holdable(name))
    return nullptr;
  // The index is taken before push_back, so it equals the position the new key gets.
  subkeyIndex_.emplace(Folded(name), subkeys_.size());
  subkeys_.push_back(std::unique_ptr<RegistryKey>(new RegistryKey(name)));
  return subkeys_.back().get();
}

void RegistryKey::reindexSubkeys() {
  // Rebuilt from scratch because erasing a subkey moves every later one down by one position.
  subkeyIndex_.clear();
  for (size_t i = 0; i < subkeys_.size(); ++i)
    subkeyIndex_.emplace(Folded(subkeys_[i]->name_), i);
}

bool RegistryKey::ValueExists(const QString& name) const {
  return Find(name) != nullptr;
}

uint32_t RegistryKey::KindOf(const QString& name) const {
  const Value* v = Find(name);
  // A missing value also gives REG_NONE, so only ValueExists tells it apart from a value stored
  // with that kind.
  return v ? v->Kind : REG_NONE;
}

int32_t RegistryKey::ReadInteger(const QString& name) const {
  const Value* v = Find(name);
  // Only a dword of exactly four bytes is read. The unsigned value is cast to int32_t, so the
  // bytes FF FF FF FF come back as -1.
  if (!v || v->Kind != REG_DWORD || v->Data.size() != 4)
    throw RegistryError(
        QCoreApplication::translate("Registry", "Ungültiger Datentyp für '%1'.").arg(name));
  return int32_t(DwordOf(v->Data));
}

bool RegistryKey::ReadBool(const QString& name) const {
  // Any nonzero dword counts as true, and a value that is not a dword throws as in ReadInteger.
  return ReadInteger(name) != 0;
}

QString RegistryKey::ReadString(const QString& name) const {
  const Value* v = Find(name);
  // Both string kinds are accepted, and the text is returned as stored, with nothing expanded.
  if (!v || (v->Kind != REG_SZ && v->Kind != REG_EXPAND_SZ))
    throw RegistryError(
        QCoreApplication::translate("Registry", "Ungültiger Datentyp für '%1'.").arg(name));
  return StringOf(v->Data);
}

QByteArray RegistryKey::ReadBinary(const QString& name) const {
  const Value* v = Find(name);
  if (!v || v->Kind != REG_BINARY)
    throw RegistryError(
        QCoreApplication::translate("Registry", "Ungültiger Datentyp für '%1'.").arg(name));
  return v->Data;
}

void RegistryKey::WriteBinary(const QString& name, const QByteArray& value) {
  // Put replaces the kind as well, so a name that held a string now holds binary data.
  Put(name, REG_BINARY, value);
}

void RegistryKey::WriteInteger(const QString& name, int32_t value) {
  // A negative value is stored as its two's complement, for example -1 as FF FF FF FF, which
  // ReadInteger turns back into -1.
  Put(name, REG_DWORD, DwordData(uint32_t(value)));
}

void RegistryKey::WriteBool(const QString& name, bool value) {
  // Stored as a dword of 1 or 0, so ReadInteger can read it as well.
  WriteInteger(name, value ? 1 : 0);
}

void RegistryKey::WriteString(const QString& name, const QString& value) {
  // Always stored as REG_SZ, even where the name held REG_EXPAND_SZ before.
  Put(name, REG_SZ, StringData(value));
}

void RegistryKey::DeleteValue(const QString& name) {
  // Removes every value whose name matches without regard to ASCII case. When nothing matched, the
  // index is still right and is left alone.
  if (std::erase_if(values_, [&](const Value& v) { return SameName(v.Name, name); }) == 0)
    return;
  // The values after the erased one have moved down, so every index entry is rebuilt.
  valueIndex_.clear();
  for (size_t i = 0; i < values_.size(); ++i)
    valueIndex_.emplace(Folded(values_[i].Name), i);
}

QStringList RegistryKey::ValueNames() const {
  // Names come in insertion order, which is also the order AppendSection writes them in.
  QStringList names;
  for (const Value& v : values_)
    names << v.Name;
  return names;
}

QStringList RegistryKey::SubkeyNames() const {
  QStringList names;
  for (const auto& key : subkeys_)
    names << key->name_;
  return names;
}

void RegistryKey::AppendSection(const QByteArray& path, bool isRoot, QByteArray* out) const {
  // A key with subkeys but no values needs no section: reading its subkeys' sections makes
  // it. An empty key needs one, or it would be lost.
  if (values_.empty() && (!subkeys_.empty() || isRoot))
    return;
  // The path is written as given, as UTF-8 with backslashes between names.
  out->append('[').append(path).append("]\n");
  for (const Value& v : values_)
    AppendValue(v.Name, v.Kind, v.Data, out);
  out->append('\n');
}

// --- RegistryStore --------------------------------------------------------------------------

RegistryStore::RegistryStore(QString file)
    : file_(std::move(file)), root_(new RegistryKey(QString())) {}

// Returns the file given to SetUserFile, or, when none was given or it was empty, a fixed name
// under the generic config location.
QString RegistryStore::UserFile() {
  if (!ChosenUserFile().isEmpty())
    return ChosenUserFile();
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Orv/Tavinor.reg");
}

void RegistryStore::SetUserFile(const QString& file) {
  ChosenUserFile() = file;
}

// The state is reset first, so every return, NoFile included, leaves an empty tree and no skipped
// lines.
RegistryStore::LoadResult RegistryStore::Load() {
  problem_.clear();
  root_.reset(new RegistryKey(QString()));
  skipped_.clear();
  skippedCount_ = 0;
  QFile in(file_);
  if (!in.exists())
    return LoadResult::NoFile;
  // The size is checked before anything is read, so an oversized file is never loaded into memory.
  if (in.size() > MaxFileSize) {
    problem_ = QCoreApplication::translate("Registry",
                                           "Die Datei ist größer als 16 MB und kann damit keine "
                                           "Einstellungen von Tavinor enthalten.");
    return LoadResult::Damaged;
  }
  errno = 0;
  const bool opened = in.open(QIODevice::ReadOnly);
  const QByteArray bytes = opened ? in.readAll() : QByteArray();
  // in.error() also catches a failed readAll after a successful open.
  if (!opened || in.error() != QFileDevice::NoError) {
    const int reason = errno;
    problem_ = QCoreApplication::translate("Registry", "Die Datei kann nicht gelesen werden: %1.")
                   .arg(SystemReason(reason));
    return LoadResult::Damaged;
  }
  return FromText(bytes, &problem_) ? LoadResult::Loaded : LoadResult::Damaged;
}

QString RegistryStore::SetAside() {
  // QFile::rename never replaces an existing file, so a name taken meanwhile is safe too.
  for (int n = 1; n <= 1000; ++n) {
    const QString aside = n == 1 ? file_ + QStringLiteral(".damaged")
                                 : QStringLiteral("%1.damaged-%2").arg(file_).arg(n);
    const QFileInfo info(aside);
    // exists() reports a dangling symbolic link as missing, so isSymLink keeps such a name from
    // counting as free.
    if (info.exists() || info.isSymLink())
      continue;
    return QFile::rename(file_, aside) ? aside : QString();
  }
  return QString();
}

// Fails when a file is back at file_, for example after a Save made since SetAside.
bool RegistryStore::PutBack(const QString& aside) {
  // QFile::rename never replaces an existing file.
  return QFile::rename(aside, file_);
}

bool RegistryStore::Save(QString* error) const {
  // Stores the reason only when the caller passed a place for it.
  const auto fail = [error](const QString& why) {
    if (error)
      *error = why;
    return false;
  };
  const QString folder = QFileInfo(file_).absolutePath();
  std::error_code ec;
  // Succeeds without error when the folder is already there.
  std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), ec);
  if (ec) {
    return fail(
        QCoreApplication::translate("Registry", "Der Ordner \"%1\" kann nicht angelegt werden: %2.")
            .arg(folder, SystemReason(ec.value())));
  }
  // The whole text is built and measured before the file is opened, so a text that is too large
  // leaves the old file as it was.
  const QByteArray text = ToText();
  if (text.size() > MaxFileSize)
    return fail(
        QCoreApplication::translate("Registry",
                                    "Die Einstellungen wären größer als 16 MB und werden nicht "
                                    "gespeichert, weil Tavinor eine so große Datei nicht wieder "
                                    "lesen würde."));
  // QSaveFile writes to a temporary file and puts it in place of file_ only on commit().
  QSaveFile out(file_);
  errno = 0;
  // The system's reason, taken at once: Qt's own text for it is English.
  const auto failed = [&] {
    const int reason = errno;
    return fail(QCoreApplication::translate(
                    "Registry", "Die Einstellungen können nicht in \"%1\" gespeichert werden: %2.")
                    .arg(file_, SystemReason(reason)));
  };
  if (!out.open(QIODevice::WriteOnly))
    return failed();
  // A write can take fewer bytes without an error (a full disk, a size limit), and
  // QSaveFile would commit the short file; the next write gives the reason. Leaving without
  // commit() drops the temporary file.
  for (qsizetype done = 0; done < text.size();) {
    // Continues from where the last write stopped. For 1000 bytes of which a write takes 600, the
    // next call writes the remaining 400 from offset 600.
    const qint64 n = out.write(text.constData() + done, text.size() - done);
    if (n <= 0)
      return failed();
    done += n;
  }
  // commit() forgets the reason of a failed flush, so flush first.
  if (!out.flush() || !out.commit())
    return failed();
  return true;
}

// An empty path names the root, which always exists.
bool RegistryStore::KeyExists(const QString& path) const {
  const RegistryKey* key = root_.get();
  for (const QString& name : PathNames(path)) {
    key = key->Subkey(name);
    if (!key)
      return false;
  }
  return true;
}

// An empty path returns the root. Without create, a missing key on the way gives nullptr.
RegistryKey* RegistryStore::OpenKey(const QString& path, bool create) {
  const QStringList names = PathNames(path);
  // Refused before anything is made, so a bad name leaves no keys behind on the way to it.
  if (create && !std::all_of(names.begin(), names.end(), Holdable))
    return nullptr;
  RegistryKey* key = root_.get();
  for (const QString& name : names) {
    key = key->Child(name, create);
    if (!key)
      return nullptr;
  }
  return key;
}

// An empty path is refused, so the root can never be deleted. Deleting a key removes its whole
// subtree with it.
bool RegistryStore::DeleteKey(const QString& path) {
  QStringList names = PathNames(path);
  if (names.isEmpty())
    return false;
  const QString last = names.takeLast();
  // Opened without create, so a missing parent makes no keys and gives false.
  RegistryKey* parent = OpenKey(names.join(u'\\'), false);
  if (!parent || std::erase_if(parent->subkeys_,
                               [&](const auto& key) { return SameName(key->name_, last); }) == 0)
    return false;
  parent->reindexSubkeys();
  return true;
}

QByteArray RegistryStore::ToText() const {
  QByteArray out = QByteArray(Header) + "\n\n";
  // Keys in the order of a walk from the root, with one path that grows and shrinks: a
  // path made anew for every key would cost the square of the nesting.
  struct Step {
    const RegistryKey* key;
    qsizetype pathEnd;
    size_t next = 0;
  };
  // Each Step keeps the path's length at its key. The root's pathEnd is 17 ("HKEY_CURRENT_USER"),
  // child "A" makes the path 19 long, and a sibling "B" first cuts it back to 17.
  QByteArray path = QString::fromUtf16(Root).toUtf8();
  std::vector<Step> steps{{root_.get(), path.size()}};
  // With isRoot true, a root without values gets no section even when it has no subkeys.
  root_->AppendSection(path, true, &out);
  while (!steps.empty()) {
    Step& step = steps.back();
    if (step.next == step.key->subkeys_.size()) {
      steps.pop_back();
      continue;
    }
    const RegistryKey* sub = step.key->subkeys_[step.next++].get();
    // Cuts off the previous sibling's name, which may still be on the path.
    path.truncate(step.pathEnd);
    path.append('\\').append(sub->name_.toUtf8());
    sub->AppendSection(path, false, &out);
    // A parent's section is written before its subkeys' sections, depth first.
    steps.push_back({sub, path.size()});
  }
  return out;
}

bool RegistryStore::FromText(const QByteArray& bytes, QString* problem) {
  // Reset here and again in fail, so a failed read leaves an empty tree instead of half a file.
  root_.reset(new RegistryKey(QString()));
  skipped_.clear();
  skippedCount_ = 0;
  const auto fail = [&](qsizetype line, const QString& what) {
    root_.reset(new RegistryKey(QString()));
    skipped_.clear();
    skippedCount_ = 0;
    if (problem)
      *problem = QCoreApplication::translate("Registry", "Zeile %1: %2").arg(line).arg(what);
    return false;
  };

  QString text;
  qsizetype badLine = 0;
  if (!DecodeFile(bytes, &text, &badLine)) {
    return fail(badLine,
                QCoreApplication::translate("Registry",
                                            "Die Datei ist keine Textdatei (ungültiges UTF-8, "
                                            "UTF-16 oder ein Nullzeichen)."));
  }
  // Every line the program writes ends with a line end; a last line without one is a file
  // that was cut off while it was written, and what followed the cut is gone.
  QStringList lines = text.split(u'\n');
  const qsizetype complete = lines.size() - 1;
  const bool cutOff = !lines.last().isEmpty();
  for (QString& line : lines) {
    // Takes one CR off the end of each line, so CRLF line ends read like LF.
    if (line.endsWith(u'\r'))
      line.chop(1);
  }
  if (lines[0] != QLatin1String(Header) && lines[0] != QLatin1String(OldHeader)) {
    return fail(1, QCoreApplication::translate("Registry", "Die Datei beginnt nicht mit \"%1\".")
                       .arg(QLatin1String(Header)));
  }
  if (cutOff)
    return fail(complete + 1, CutOffProblem());

  const auto skip = [&](qsizetype index, const QString& why) {
    // Only the first MaxSkippedKept lines are kept, with one-based numbers and text cut to
    // MaxSkippedText characters, but skippedCount_ counts them all.
    if (skipped_.size() < MaxSkippedKept) {
      skipped_.push_back(
          {index + 1, QStringView(lines[index]).trimmed().left(MaxSkippedText).toString(), why});
    }
    ++skippedCount_;
  };
  RegistryKey* key = nullptr;
  qsizetype badSection = 0;  // the line of the section that could not be read, 0 for none
  // Starts after the header and stops before the last piece, which is empty here.
  for (qsizetype i = 1; i < complete; ++i) {
    // A CR still in the line after the chop stands inside it, not at its end.
    if (lines[i].contains(u'\r')) {
      skip(i, QCoreApplication::translate("Registry",
                                          "Ein Wagenrücklauf (CR) steht mitten in der Zeile."));
      continue;
    }
    const QStringView line = QStringView(lines[i]).trimmed();
    if (line.isEmpty() || line.startsWith(u';'))
      continue;
    if (line.startsWith(u'[')) {
      QList<QStringView> names;
      QString why;
      if (!ParseSection(line, &names, &why)) {
        // Clearing key keeps the values below a bad section out of the key before it; they are
        // skipped, with a pointer to the bad line.
        key = nullptr;
        badSection = i + 1;
        skip(i, why);
        continue;
      }
      // Missing keys on the section's path are made here; an empty list of names stands for the
      // root.
      key = root_.get();
      for (const QStringView name : names)
        key = key->Child(name.toString(), true);
      badSection = 0;
      continue;
    }
    if (line.startsWith(u'"') || line.startsWith(u'@')) {
      // ParseValue moves i to the value's last line, so the first line is kept for the report.
      const qsizetype first = i;
      RegText::Value value;
      QString why;
      // Parsed even without a key, so i still passes over the continuation lines of a value that
      // is skipped.
      const bool parsed = ParseValue(lines, complete, &i, &value, &why);
      if (!key && badSection > 0) {
        skip(first, QCoreApplication::translate(
                        "Registry",
                        "Die Zeile %1 darüber, die den Schlüssel nennt, kann nicht "
                        "gelesen werden.")
                        .arg(badSection));
      } else if (!key) {
        skip(first, QCoreApplication::translate("Registry", "Wert vor dem ersten Schlüssel."));
      } else if (!parsed) {
        skip(first, why);
      } else {
        // Put with a name met before, in any case, replaces the earlier data.
        key->Put(value.Name, value.Kind, std::move(value.Data));
      }
      continue;
    }
    skip(i, QCoreApplication::translate("Registry",
                                        "Die Zeile ist weder Schlüssel, Wert noch Kommentar."));
  }
  // Skipped lines do not fail the read; they are left in skipped_ and skippedCount_.
  return true;
}

// Reads the file line by line and keeps only the sections of the key at path, compared without
// regard to ASCII case. It returns the number of values that key ends with, and 0 when the file
// cannot be opened.
int RegistryStore::Salvage(const QString& path) {
  root_.reset(new RegistryKey(QString()));
  skipped_.clear();
  skippedCount_ = 0;
  QFile in(file_);
  if (!in.open(QIODevice::ReadOnly))
    return 0;
  // The key's sections, with no line of another key, become a small file of their own that
  // FromText reads as it reads any file.
  const QStringList wanted = PathNames(path);
  QByteArray sections = QByteArray(Header) + "\n\n";
  bool inside = false;
  LineReader reader(in);
  QString line;
  // Collecting stops once the text has grown past MaxFileSize.
  while (reader.Next(&line) && sections.size() <= MaxFileSize) {
    const QStringView trimmed = QStringView(line).trimmed();
    if (trimmed.startsWith(u'[')) {
      QList<QStringView> names;
      QString why;
      // Recomputed on each section line, so the section of another key, or one that cannot be
      // read, ends collecting, and a later section of the wanted key starts it again.
      inside = ParseSection(trimmed, &names, &why) && names.size() == wanted.size() &&
               std::equal(names.begin(), names.end(), wanted.begin(),
                          [](QStringView a, const QString& b) { return SameName(a, b); });
    }
    // Lines before the first section are never taken, because inside starts false.
    if (inside)
      sections.append(line.toUtf8()).append('\n');
  }
  // Every line kept ends in '\n', so FromText never sees a cut-off file. Skipped lines are then
  // cleared and are not reported.
  FromText(sections, nullptr);
  skipped_.clear();
  skippedCount_ = 0;
  // Opened without create, so a key that was not found gives 0.
  const RegistryKey* key = OpenKey(path, false);
  return key ? int(key->values_.size()) : 0;
}
