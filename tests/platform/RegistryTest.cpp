// SPDX-License-Identifier: GPL-3.0-or-later
// The settings store: its .reg text both ways, damaged files, and saving that never leaves a
// half-written file behind.
#include "../support/FileSizeLimit.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/resource.h>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <thread>

// Readable failure messages for texts and load results.
static void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

// kNames is indexed by the enum's integer value, so its order must follow the declaration order of
// LoadResult: NoFile is 0, Loaded 1, Damaged 2.
static void PrintTo(RegistryStore::LoadResult result, std::ostream* out) {
  static const char* const kNames[] = {"NoFile", "Loaded", "Damaged"};
  *out << kNames[int(result)];
}

namespace {

using LoadResult = RegistryStore::LoadResult;

const QByteArray kHeader = "Windows Registry Editor Version 5.00\n\n";
const QByteArray kKeyLine = "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor]\n";

// Each test that touches files has a folder of its own.
class RegistryFiles : public ::testing::Test {
protected:
  // Joins a name onto this test's own temporary folder. A new fixture is made for each test, so no
  // test sees another's files.
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // Hidden and system entries are listed too, so a leftover temporary file from saving is caught
  // even if its name starts with a dot. "." and ".." are excluded, so an untouched folder gives an
  // empty list.
  QStringList Entries() const {
    return QDir(dir_.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }

  // Created with the fixture and removed, with its contents, when the test ends.
  QTemporaryDir dir_;
};

// Bytes with NULs in them, from a literal.
template <size_t N>
QByteArray Bytes(const char (&text)[N]) {
  // N counts the literal's terminating NUL, so N - 1 keeps every byte before it, including
  // embedded NULs. Bytes("a\0b") gives 3 bytes, where the const char* constructor alone would stop
  // after "a".
  return QByteArray(text, N - 1);
}

// The ASSERTs inside this void helper only return from the helper, not from the test. Truncate
// makes a shorter text fully replace a longer one from an earlier case.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that cannot be opened yields a marker text rather than empty bytes, so a missing file
// never compares equal to an expected empty content.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Each UTF-16 code unit becomes its low byte, then its high byte. Characters outside the BMP are
// already two QChars, so they come out as a surrogate pair. No byte order mark is added here.
QByteArray Utf16Le(const QString& text) {
  QByteArray bytes;
  for (const QChar c : text)
    bytes.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
  return bytes;
}

// The text as regedit writes it: UTF-16LE after a byte order mark, CR LF line ends.
QByteArray AsRegedit(const QByteArray& utf8) {
  // LF is turned into CR LF before encoding, so the input is expected to hold only LF; an existing
  // CR LF would become CR CR LF. For example, "A\n" becomes FF FE 41 00 0D 00 0A 00.
  return "\xff\xfe" + Utf16Le(QString::fromUtf8(utf8).replace(u'\n', QStringLiteral("\r\n")));
}

// Every value of a's keys is in b with the same kind and, where it can be read, the same
// content; names and their order agree.
void ExpectSameKeys(RegistryStore& a, RegistryStore& b, const QString& path) {
  // Each recursive call adds its own trace, so a failure reports the whole chain of key paths that
  // led to it.
  SCOPED_TRACE(path.toStdString());
  // Opening with false never creates a key, so a key missing from b gives nullptr instead of an
  // empty key made on the spot.
  const RegistryKey* ka = a.OpenKey(path, false);
  const RegistryKey* kb = b.OpenKey(path, false);
  ASSERT_NE(kb, nullptr);
  // QStringList equality also checks order, so names must come back in the order they were first
  // written.
  EXPECT_EQ(kb->ValueNames(), ka->ValueNames());
  EXPECT_EQ(kb->SubkeyNames(), ka->SubkeyNames());
  for (const QString& name : ka->ValueNames()) {
    const uint32_t kind = ka->KindOf(name);
    EXPECT_EQ(kb->KindOf(name), kind) << name.toStdString();
    // Only string and dword contents are compared here. Other kinds are compared by kind alone,
    // and their bytes are checked through ToText by the caller. ShortDword is skipped because
    // ReadInteger refuses a two-byte dword, as the kinds test shows for Short.
    if (kind == REG_SZ || kind == REG_EXPAND_SZ) {
      EXPECT_EQ(kb->ReadString(name), ka->ReadString(name)) << name.toStdString();
    } else if (kind == REG_DWORD && name != "ShortDword") {
      EXPECT_EQ(kb->ReadInteger(name), ka->ReadInteger(name)) << name.toStdString();
    }
  }
  // Recursion goes one level per subkey, which is fine for the shallow trees these tests build.
  for (const QString& sub : ka->SubkeyNames())
    ExpectSameKeys(a, b, path + u'\\' + sub);
}

// --- Text form ------------------------------------------------------------------------------

TEST(RegistryText, IsWhatRegeditWouldExport) {
  // An empty file name gives a store that lives only in memory; ToText still works without any
  // file.
  RegistryStore store{QString()};
  // Passing true creates every missing key along the path and returns the last one.
  RegistryKey* main = store.OpenKey("\\Software\\Orv\\Tavinor", true);
  // A bool is stored as a dword, 1 for true, as the expected text shows.
  main->WriteBool("SaveSettings", true);
  // 1025 is 0x401, so it is written as dword:00000401.
  main->WriteInteger("Width", 1025);
  // A negative integer is written as its 32-bit two's complement: -10 gives fffffff6.
  main->WriteInteger("Left", -10);
  main->WriteString("GridPositions", "310,85,120,140,140,450,");
  main->WriteString("LastDir", "/home/anna/Bilder");
  // This path differs only in ASCII case, so it reaches the same key. The section keeps the first
  // spelling and gains the subkey Export.
  RegistryKey* exp = store.OpenKey("\\software\\ORV\\tavinor\\Export", true);
  // The empty name is the key's default value, written as @.
  exp->WriteString("", "Größe");
  // A quote and a backslash are each escaped with a backslash inside the quoted form.
  exp->WriteString("Title", "Tavinor: Suchergebnisse \"neu\" C:\\x");
  // A newline cannot sit in a quoted line, so this string is written as hex(1): its UTF-16LE
  // characters followed by a two-byte terminator.
  exp->WriteString("Odd", "A\n");
  // A key with neither values nor subkeys still gets a section. Columns in the next test has a
  // subkey and gets none.
  store.OpenKey("\\Software\\Orv\\Empty", true);

  // Sections follow creation order and values follow write order. Every section, including the
  // last, is followed by a blank line.
  EXPECT_EQ(store.ToText().toStdString(),
            "Windows Registry Editor Version 5.00\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor]\n"
            "\"SaveSettings\"=dword:00000001\n"
            "\"Width\"=dword:00000401\n"
            "\"Left\"=dword:fffffff6\n"
            "\"GridPositions\"=\"310,85,120,140,140,450,\"\n"
            "\"LastDir\"=\"/home/anna/Bilder\"\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor\\Export]\n"
            "@=\"Größe\"\n"
            "\"Title\"=\"Tavinor: Suchergebnisse \\\"neu\\\" C:\\\\x\"\n"
            "\"Odd\"=hex(1):41,00,0a,00,00,00\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Orv\\Empty]\n"
            "\n");
}

TEST_F(RegistryFiles, SavedStoreLoadsWithEveryValueAndKind) {
  // The folder in this path does not exist yet, so Save must create it.
  RegistryStore store(Path("Orv/Tavinor.reg"));
  // Kinds the program never writes itself come in through the text form.
  QString problem;
  // FromText returns false and fills problem when the text cannot be read. This text brings in
  // kinds no write method makes, plus a hex(1) without a terminator and a hex(4) of only two
  // bytes.
  ASSERT_TRUE(store.FromText(kHeader +
                                 "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor\\Raw]\n"
                                 "\"Quad\"=hex(b):01,02,03,04,05,06,07,08\n"
                                 "\"Multi\"=hex(7):41,00,00,00,42,00,00,00,00,00\n"
                                 "\"Expand\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00\n"
                                 "\"Empty\"=hex:\n"
                                 "\"None\"=hex(0):ff\n"
                                 "\"Unterminated\"=hex(1):41,00\n"
                                 "\"ShortDword\"=hex(4):01,02\n"
                                 "\n",
                             &problem))
      << problem.toStdString();
  RegistryKey* main = store.OpenKey("\\Software\\Orv\\Tavinor", true);
  main->WriteString("", "Standardwert");
  main->WriteBool("SaveSettings", true);
  main->WriteInteger("Width", 1025);
  main->WriteInteger("Left", -10);
  // Both ends of the 32-bit range are written, to check they survive as dwords in both directions.
  main->WriteInteger("Lowest", INT32_MIN);
  main->WriteInteger("Highest", INT32_MAX);
  main->WriteInteger("Zero", 0);
  main->WriteString("Title", "Tavinor: Suchergebnisse \"neu\" C:\\x\\");
  main->WriteString("Umlauts", "Größe äöü ÄÖÜ ß € 😀");
  main->WriteString("Empty", "");
  // The newline, the CR LF and the NUL below all force a string into hex(1) form, which must load
  // back to the same text.
  main->WriteString("Newline", "erste\nzweite");
  main->WriteString("CrLf", "a\r\nb");
  // fromUtf8 on these three bytes keeps the NUL as a character of its own.
  main->WriteString("Nul", QString::fromUtf8(Bytes("a\0b")));
  // A long string with a trailing line break makes a long hex list, which has to come back
  // unchanged.
  main->WriteString("LongWithBreak", QString(300, u'x') + u'\n');
  // A value starting with ';' must stay a value and not be taken for a comment line.
  main->WriteString("Comment", "; kein Kommentar");
  store.OpenKey("\\Software\\Orv\\Tavinor\\Export", true)->WriteString("Title", "Export");
  // Columns has no values, so no section of its own.
  store.OpenKey("\\Software\\Orv\\Tavinor\\Columns\\Grid", true)->WriteInteger("Count", 7);
  store.OpenKey("\\Software\\Orv\\Empty", true);
  QString error;
  // Save returns false and fills error when it cannot write.
  ASSERT_TRUE(store.Save(&error)) << error.toStdString();
  // The file holds exactly the bytes of ToText, that is UTF-8 with LF line ends, not the UTF-16
  // form.
  EXPECT_EQ(ReadFile(store.File()), store.ToText());

  // A second store on the same file, so nothing is shared with the first but the file itself.
  RegistryStore loaded(store.File());
  ASSERT_EQ(loaded.Load(), LoadResult::Loaded) << loaded.Problem().toStdString();
  // The comparison starts at the root and walks the whole tree.
  ExpectSameKeys(store, loaded, "\\");
  // Value lookup ignores ASCII case, and INT32_MIN comes back exactly.
  EXPECT_EQ(loaded.OpenKey("\\Software\\Orv\\Tavinor", false)->ReadInteger("lowest"), INT32_MIN);
  // Unknown kinds keep their bytes, which only the text shows.
  EXPECT_EQ(loaded.ToText().toStdString(), store.ToText().toStdString());
  // Saving the loaded store again must reproduce the same bytes, so a load followed by a save
  // changes nothing.
  ASSERT_TRUE(loaded.Save(&error)) << error.toStdString();
  EXPECT_EQ(ReadFile(store.File()), store.ToText());
}

// --- Kinds ----------------------------------------------------------------------------------

TEST(RegistryKinds, ReadsGiveOnlyTheKindAskedFor) {
  RegistryStore store{QString()};
  QString problem;
  // The values give one of each kind the readers must tell apart, including a four-byte and a
  // two-byte hex(4).
  ASSERT_TRUE(
      store.FromText(kHeader + kKeyLine +
                         "\"Number\"=dword:ffffffd6\n"
                         "\"Text\"=\"42\"\n"
                         "\"Expand\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,2f,00,78,00,00,00\n"
                         "\"Quad\"=hex(b):2a,00,00,00,00,00,00,00\n"
                         "\"Binary\"=hex:2a,00,00,00\n"
                         "\"AsHex\"=hex(4):2a,00,00,00\n"
                         "\"Short\"=hex(4):2a,00\n",
                     &problem))
      << problem.toStdString();
  const RegistryKey* key = store.OpenKey("\\Software\\Orv\\Tavinor", false);
  ASSERT_NE(key, nullptr);

  // Selects which reader a case calls.
  enum class As { Integer, Bool, String };
  struct Case {
    const char* name;
    As as;
    const char* result;  // nullptr: the read throws
  };
  // ReadInteger accepts a dword written as dword: or as a four-byte hex(4). ReadBool reads a
  // dword, where -42 counts as true. ReadString reads REG_SZ and REG_EXPAND_SZ, the latter without
  // expanding %HOME%. Every other pairing, and any missing name, must throw.
  const Case cases[] = {
      {"Number", As::Integer, "-42"},     {"number", As::Integer, "-42"},
      {"AsHex", As::Integer, "42"},       {"Number", As::Bool, "true"},
      {"Number", As::String, nullptr},    {"Text", As::Integer, nullptr},
      {"Text", As::Bool, nullptr},        {"Text", As::String, "42"},
      {"Expand", As::String, "%HOME%/x"}, {"Expand", As::Integer, nullptr},
      {"Quad", As::Integer, nullptr},     {"Quad", As::String, nullptr},
      {"Binary", As::Integer, nullptr},   {"Short", As::Integer, nullptr},
      {"Missing", As::Integer, nullptr},  {"Missing", As::String, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " as " + std::to_string(int(c.as)));
    // A single lambda, so the expected-result case and the throwing case make exactly the same
    // call.
    const auto read = [&]() -> QString {
      switch (c.as) {
      case As::Integer:
        return QString::number(key->ReadInteger(c.name));
      case As::Bool:
        return key->ReadBool(c.name) ? "true" : "false";
      case As::String:
        return key->ReadString(c.name);
      }
      // Reached only for an As value outside the three named ones.
      return QString();
    };
    if (c.result) {
      EXPECT_EQ(read(), c.result);
      continue;
    }
    try {
      read();
      // Reached only when read() returned instead of throwing.
      ADD_FAILURE() << "no RegistryError";
    } catch (const RegistryError& e) {
      // The message quotes the name as it was asked for, so "number" and "Number" would give
      // different texts.
      const QString expected = QStringLiteral("Ungültiger Datentyp für '%1'.").arg(c.name);
      EXPECT_EQ(e.Message(), expected);
      // what() must carry the same message, as UTF-8.
      EXPECT_EQ(QString::fromUtf8(e.what()), expected);
    }
  }
  // An unknown kind keeps the number it was stored with; here 0xb.
  EXPECT_EQ(key->KindOf("Quad"), 0xbu);
  // A hex(4) value of four bytes counts as REG_DWORD.
  EXPECT_EQ(key->KindOf("AsHex"), REG_DWORD);
  // A missing value reports REG_NONE.
  EXPECT_EQ(key->KindOf("Missing"), REG_NONE);
}

// --- Reading damaged and odd files ----------------------------------------------------------

// Files that cannot be read as a whole: not text, no header, or cut off in their last line.
TEST_F(RegistryFiles, DamagedFileLoadsAsEmptyStoreAndNamesTheLine) {
  struct Case {
    const char* what;
    QByteArray text;
    int line;
  };
  const QByteArray top = kHeader + kKeyLine;  // values start on line 4
  const Case cases[] = {
      {"empty file", "", 1},
      {"other header", "Windows Registry Editor Version 4.00\n\n" + kKeyLine, 1},
      {"no header", kKeyLine + "\"A\"=dword:00000001\n", 1},
      {"invalid UTF-8", top + "\"A\"=\"\xff\"\n", 4},
      {"overlong UTF-8", top + "\"A\"=\"\xc0\xaf\"\n", 4},
      {"UTF-8 of a surrogate", top + "\"A\"=\"\xed\xa0\x80\"\n", 4},
      {"UTF-8 cut inside a character", top + "\"A\"=\"\xc3\"\n", 4},
      {"NUL byte", top + Bytes("\"A\"=\"a\0b\"\n"), 4},
      {"UTF-16 lone surrogate", AsRegedit(top + "\"A\"=\"") + Bytes("\x00\xd8") + Utf16Le("\"\r\n"),
       4},
      {"UTF-16 odd byte count", AsRegedit(top) + "A", 4},
      {"cut off in a string", top + "\"Title\"=\"Tavin", 4},
      {"cut off in a dword", top + "\"Width\"=dword:0000", 4},
      {"cut off in a continued hex list", top + "\"A\"=hex:41,\\\n  00", 5},
      {"cut off after a line that cannot be read", top + "\"A\"=dword:qq\n\"B\"=\"x", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Path("Tavinor.reg"), c.text);
    RegistryStore store(Path("Tavinor.reg"));
    // Written before Load, to show that a damaged load still throws away whatever the store held.
    store.OpenKey("\\Software\\Old", true)->WriteInteger("Width", 1);
    EXPECT_EQ(store.Load(), LoadResult::Damaged);
    EXPECT_FALSE(store.KeyExists("\\Software"));
    // The text must equal that of a brand-new empty store: nothing from the file is kept.
    EXPECT_EQ(store.ToText(), RegistryStore(QString()).ToText());
    // When the whole file is refused, no single line is counted as skipped.
    EXPECT_EQ(store.SkippedCount(), 0);
    // Problem starts with "Zeile N: ", naming the line at fault.
    EXPECT_TRUE(store.Problem().startsWith(QStringLiteral("Zeile %1: ").arg(c.line)))
        << store.Problem().toStdString();
  }
}

// The settings of the table below: values above and below the line, in its key and in the
// next, and five protected folders, one stored as bytes continued over two lines.
const QByteArray kMainSection = kKeyLine + "\"Width\"=dword:00000320\n\"Height\"=dword:00000258\n";
const QByteArray kOtherSections =
    "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor\\Export]\n"
    "\"Title\"=\"Geladen\"\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor\\ProtectedFolders]\n"
    "\"1\"=\"/home/anna/Fotos/\"\n"
    "\"2\"=\"/home/anna/Belege/\"\n"
    "\"3\"=\"/media/Sicherung/Fotos \\\"alt\\\"/\"\n"
    "\"4\"=\"/home/anna/C:\\\\Daten\\\\/\"\n"
    "\"5\"=hex:2f,68,6f,6d,65,2f,4d,fc,6c,6c,\\\n"
    "  65,72,2f\n";
// A key path without the hive prefix, as OpenKey takes it.
const QString kProtectedKey = "\\Software\\Orv\\Tavinor\\ProtectedFolders";

void ExpectFiveProtectedFolders(RegistryStore& store) {
  const RegistryKey* key = store.OpenKey(kProtectedKey, false);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->ValueNames(), QStringList({"1", "2", "3", "4", "5"}));
  EXPECT_EQ(key->ReadString("3"), "/media/Sicherung/Fotos \"alt\"/");
  EXPECT_EQ(key->ReadString("4"), "/home/anna/C:\\Daten\\/");
  // ReadBinary returns the stored bytes as they are, without any text decoding.
  EXPECT_EQ(key->ReadBinary("5"), "/home/M\xfcller/");
}

// A line that cannot be read costs only itself (and the lines its value is continued on):
// it is named with its number, its text and why, and everything else loads as it would
// without it.
TEST_F(RegistryFiles, ALineThatCannotBeReadIsPassedOverAndNamed) {
  // Where the bad line is placed in the file.
  enum class At { BeforeTheFirstKey, InTheKey, AtTheEnd };
  struct Case {
    const char* what;
    QByteArray line;
    At at;
    const char* reason;  // part of the reason given
  };
  // Each reason is only a fragment of the reason text. Multi-line cases report the line where the
  // value starts. "Not continued" means the next section follows; "past the end" means nothing
  // follows at all.
  const Case cases[] = {
      {"bad dword digits", "\"Width\"=dword:qq", At::InTheKey, "DWORD"},
      {"dword of 9 digits", "\"Left\"=dword:000000001", At::InTheKey, "DWORD"},
      {"dword without digits", "\"Left\"=dword:", At::InTheKey, "DWORD"},
      {"negative dword", "\"Left\"=dword:-1", At::InTheKey, "DWORD"},
      {"bad hex pairs", "\"x\"=hex:zz,1", At::InTheKey, "Hex-Bytes"},
      {"one-digit byte", "\"x\"=hex:1,00", At::InTheKey, "Hex-Bytes"},
      {"three-digit byte", "\"x\"=hex:410,00", At::InTheKey, "Hex-Bytes"},
      {"missing byte", "\"x\"=hex:41,,00", At::AtTheEnd, "Hex-Bytes"},
      {"bad byte on a continuation line", "\"x\"=hex:41,\\\n  zz", At::InTheKey, "Hex-Bytes"},
      {"hex list not continued before the next key", "\"x\"=hex:41,\\", At::InTheKey,
       "nicht fortgesetzt"},
      {"hex list continued past the end", "\"x\"=hex:41,00,\\", At::AtTheEnd, "Ende der Datei"},
      {"unknown kind", "\"x\"=qword:1", At::InTheKey, "Unbekannte Art"},
      {"bad kind number", "\"x\"=hex(x):00", At::InTheKey, "hex(...)"},
      {"hex without a colon", "\"x\"=hex 00", At::InTheKey, "\":\""},
      {"value deletion", "\"x\"=-", At::InTheKey, "Unbekannte Art"},
      {"value line outside any key", "\"Left\"=dword:00000001", At::BeforeTheFirstKey,
       "vor dem ersten Schlüssel"},
      {"unterminated string", "\"Title\"=\"Tavin", At::InTheKey, "nicht abgeschlossen"},
      {"unterminated name", "\"Tit", At::AtTheEnd, "nicht abgeschlossen"},
      {"unknown escape", "\"Dir\"=\"C:\\Temp\"", At::InTheKey, "Unbekanntes Zeichen"},
      {"text after the string", "\"x\"=\"a\"b", At::InTheKey, "noch etwas"},
      {"no equals sign", "\"x\" dword:00000001", At::InTheKey, "\"=\""},
      {"unquoted name", "x=dword:00000001", At::InTheKey, "weder"},
      {"stray line", "A B C", At::InTheKey, "weder"},
      {"lone CR", "\"x\"=\"a\rb\"", At::InTheKey, "Wagenrücklauf"},
      {"section of another hive", "[HKEY_LOCAL_MACHINE\\Software\\Orv]", At::InTheKey,
       "nicht unter"},
      {"hive name only as prefix", "[HKEY_CURRENT_USERS\\Software]", At::InTheKey, "nicht unter"},
      {"no closing bracket", "[HKEY_CURRENT_USER\\Software", At::InTheKey, "Klammer"},
      {"empty key name", "[HKEY_CURRENT_USER\\Software\\\\Orv]", At::AtTheEnd, "leeren"},
      {"key deletion", "[-HKEY_CURRENT_USER\\Software\\Orv]", At::InTheKey, "Löschen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The line end is added here, so the case texts omit their last newline.
    const QByteArray line = c.line + "\n";
    const QByteArray text = kHeader + (c.at == At::BeforeTheFirstKey ? line : "") + kMainSection +
                            (c.at == At::InTheKey ? line : "") + kOtherSections +
                            (c.at == At::AtTheEnd ? line : "");
    const int number = c.at == At::BeforeTheFirstKey ? 3 : c.at == At::InTheKey ? 6 : 16;
    WriteFile(Path("Tavinor.reg"), text);
    RegistryStore store(Path("Tavinor.reg"));
    ASSERT_EQ(store.Load(), LoadResult::Loaded) << store.Problem().toStdString();
    // Exactly one skip, even when a value's hex list took two lines.
    ASSERT_EQ(store.SkippedCount(), 1);
    ASSERT_EQ(store.Skipped().size(), 1u);
    const RegistryStore::SkippedLine& skipped = store.Skipped()[0];
    EXPECT_EQ(skipped.Line, number);
    // Only the first line of the value is kept as its text, trimmed of spaces.
    EXPECT_EQ(skipped.Text, QString::fromUtf8(c.line.split('\n')[0]).trimmed());
    EXPECT_TRUE(skipped.Reason.contains(QString::fromUtf8(c.reason)))
        << skipped.Reason.toStdString();
    // Every reason is a full sentence ending in a period.
    EXPECT_TRUE(skipped.Reason.endsWith(u'.')) << skipped.Reason.toStdString();

    // The same file without the bad line; the loaded store must match it exactly, so the bad line
    // cost nothing else.
    RegistryStore without{QString()};
    ASSERT_TRUE(without.FromText(kHeader + kMainSection + kOtherSections, nullptr));
    EXPECT_EQ(store.ToText().toStdString(), without.ToText().toStdString());
    // Checked separately, because in the AtTheEnd cases the bad line comes right after value 5's
    // continuation.
    ExpectFiveProtectedFolders(store);
  }
}

// Below a section line that cannot be read, the values have no key: each is passed over and
// named, and none lands in the key above.
TEST_F(RegistryFiles, ValuesBelowASectionLineThatCannotBeReadArePassedOverEach) {
  WriteFile(Path("Tavinor.reg"),
            kHeader + kKeyLine +
                "\"Width\"=dword:00000320\n"
                "\n"
                "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor\\ProtectedFolders\n"
                "\"1\"=\"/home/anna/Fotos/\"\n"
                "\"2\"=hex:2f,\\\n"
                "  61,2f\n"
                "; ein Kommentar\n"
                "\"3\"=\"/b/\"\n"
                "\n"
                "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor\\Export]\n"
                "\"Title\"=\"Geladen\"\n");
  RegistryStore store(Path("Tavinor.reg"));
  ASSERT_EQ(store.Load(), LoadResult::Loaded) << store.Problem().toStdString();
  // Collects the line numbers of all skipped lines, in order.
  std::vector<qsizetype> lines;
  for (const RegistryStore::SkippedLine& s : store.Skipped()) {
    lines.push_back(s.Line);
    if (s.Line != 6) {
      EXPECT_TRUE(s.Reason.contains("Zeile 6 ")) << s.Reason.toStdString();
    }
  }
  EXPECT_EQ(lines, (std::vector<qsizetype>{6, 7, 8, 11}));
  // Only the first line of the continued value is kept as its text.
  EXPECT_EQ(store.Skipped()[2].Text, "\"2\"=hex:2f,\\");
  // The values under the bad section did not slip into the key above it.
  EXPECT_EQ(store.OpenKey("\\Software\\Orv\\Tavinor", false)->ValueNames(), QStringList({"Width"}));
  EXPECT_FALSE(store.KeyExists(kProtectedKey));
  // Loading resumes normally at the next good section.
  EXPECT_EQ(store.OpenKey("\\Software\\Orv\\Tavinor\\Export", false)->ReadString("Title"),
            "Geladen");
}

// A hostile file of lines that cannot be read: all are counted, the first few kept, each
// kept text short.
TEST_F(RegistryFiles, LinesPassedOverAreCountedButFewAreKept) {
  QByteArray text = kHeader + kKeyLine + QByteArray(1 << 20, 'x') + "\n";
  for (int i = 0; i < 200000; ++i)
    text += "x\n";
  text += "\"Width\"=dword:00000320\n";
  WriteFile(Path("Tavinor.reg"), text);
  RegistryStore store(Path("Tavinor.reg"));
  ASSERT_EQ(store.Load(), LoadResult::Loaded) << store.Problem().toStdString();
  EXPECT_EQ(store.SkippedCount(), 200001);
  ASSERT_EQ(store.Skipped().size(), RegistryStore::MaxSkippedKept);
  // The first kept text is cut to MaxSkippedText characters.
  EXPECT_EQ(store.Skipped()[0].Text.size(), RegistryStore::MaxSkippedText);
  EXPECT_EQ(store.Skipped().back().Line, qsizetype(RegistryStore::MaxSkippedKept) + 3);
  // The value after all the skipped lines still loads: 0x320 is 800.
  EXPECT_EQ(store.OpenKey("\\Software\\Orv\\Tavinor", false)->ReadInteger("Width"), 800);
  // A load that follows starts afresh.
  WriteFile(Path("Tavinor.reg"), kHeader + kMainSection);
  // The same store loads a new file, and what it counted before is dropped.
  ASSERT_EQ(store.Load(), LoadResult::Loaded);
  EXPECT_EQ(store.SkippedCount(), 0);
  EXPECT_TRUE(store.Skipped().empty());
}

// From a file that cannot be read as a whole, the values of one key are taken wherever
// their lines can be read; a value never takes a line that is not its own.
TEST_F(RegistryFiles, SalvageKeepsTheValuesOfAKeyThatCanBeRead) {
  // A blank line is added, so the next part starts a separate section.
  const QByteArray main = kMainSection + "\n";
  const QByteArray others = kOtherSections + "\n";
  // Longer than MaxFileSize on its own, so any file holding it is too large.
  const QByteArray tooLong(RegistryStore::MaxFileSize + 10, 'x');
  struct Case {
    const char* what;
    QByteArray text;
  };
  // In every case the whole file is refused, while the five protected-folder lines stay readable.
  // A bad extra value 6 in that key is left out, not half-taken. mid(2) drops the second byte
  // order mark that AsRegedit adds. In the last case a later section spelled in other case
  // overwrites value 1.
  const Case cases[] = {
      {"NUL in another key",
       kHeader + main + Bytes("[HKEY_CURRENT_USER\\X]\n\"A\"=\"\0\"\n\n") + others},
      {"not UTF-8 in the key itself", kHeader + main + others + "\"6\"=\"/home/\xff/\"\n"},
      {"a continuation line that is not text",
       kHeader + main + others + "\"6\"=hex:2f,\\\n  \xff,00\n  61,2f\n"},
      {"cut off in the key", kHeader + main + others + "\"6\"=\"/home/anna/Unvollst"},
      {"cut off in a continued list", kHeader + main + others + "\"6\"=hex:2f,61,\\\n  62"},
      {"no header", main + others + "\"6\"=dword:q\n"},
      {"regedit's UTF-16 with a lone surrogate",
       AsRegedit(kHeader + main + "[HKEY_CURRENT_USER\\X]\n\"A\"=\"") + Bytes("\x00\xd8") +
           AsRegedit("\"\n\n" + others).mid(2)},
      {"UTF-16 cut off", AsRegedit(kHeader + main + others + "\"6\"=\"/ho")},
      {"too large",
       kHeader + main + "[HKEY_CURRENT_USER\\X]\n\"A\"=\"" + tooLong + "\"\n\n" + others},
      {"too large in a line of the key itself",
       kHeader + main + others + "\"6\"=\"" + tooLong + "\"\n"},
      {"the key in two sections, spelled otherwise",
       kHeader + main +
           "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor\\ProtectedFolders]\n\"1\"=\"/a/\"\n\n" +
           Bytes("[HKEY_CURRENT_USER\\X]\n\"A\"=\"\0\"\n\n") +
           QByteArray(others).replace("\\ProtectedFolders]", "\\protectedfolders]")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Path("Tavinor.reg"), c.text);
    RegistryStore store(Path("Tavinor.reg"));
    // Load refuses the file and empties the store; Salvage then takes one key's values from the
    // file directly.
    ASSERT_EQ(store.Load(), LoadResult::Damaged);
    // Salvage returns how many values it took.
    EXPECT_EQ(store.Salvage(kProtectedKey), 5);
    ExpectFiveProtectedFolders(store);
    // The parent keys are created only as the path to the salvaged key, with no values and no
    // other subkeys.
    EXPECT_EQ(store.OpenKey("\\Software\\Orv\\Tavinor", false)->ValueNames(), QStringList());
    EXPECT_EQ(store.OpenKey("\\Software\\Orv\\Tavinor", false)->SubkeyNames(),
              QStringList({"ProtectedFolders"}));
    // Nothing outside the asked-for key is taken.
    EXPECT_FALSE(store.KeyExists("\\X"));
  }
  // Nothing to keep: a file with no such key, and a file that is gone.
  WriteFile(Path("Tavinor.reg"), Bytes("\0\0\0"));
  RegistryStore store(Path("Tavinor.reg"));
  // Salvage needs no Load before it.
  EXPECT_EQ(store.Salvage(kProtectedKey), 0);
  EXPECT_FALSE(store.KeyExists("\\Software"));
  QFile::remove(Path("Tavinor.reg"));
  // A missing file also gives 0.
  EXPECT_EQ(store.Salvage(kProtectedKey), 0);
}

TEST_F(RegistryFiles, FileCutOffInsideALineIsDamaged) {
  RegistryStore store(Path("Tavinor.reg"));
  RegistryKey* key = store.OpenKey("\\Software\\Orv\\Tavinor", true);
  key->WriteInteger("Width", 1025);
  key->WriteString("Title", "Größe \"neu\"");
  // The newline makes this value a hex list spread over several lines, so cuts also fall inside
  // continued lists.
  key->WriteString("Lines", QString(30, u'x') + u'\n' + QString(30, u'y'));  // several lines
  store.OpenKey("\\Software\\Orv\\Tavinor\\Export", true)->WriteInteger("Left", -10);

  struct Form {
    const char* name;
    QByteArray bytes;
    int unit;  // bytes per character
  };
  for (const Form& form :
       {Form{"UTF-8", store.ToText(), 1}, Form{"UTF-16", AsRegedit(store.ToText()), 2}}) {
    SCOPED_TRACE(form.name);
    WriteFile(store.File(), form.bytes);
    // Confirms the whole text loads before any cut is tried.
    ASSERT_EQ(store.Load(), LoadResult::Loaded) << store.Problem().toStdString();
    // Every prefix, from one byte up to one byte short of the whole.
    for (qsizetype end = 1; end < form.bytes.size(); ++end) {
      // A cut right after a line end leaves whole lines; that is what atomic saving is for.
      const qsizetype last = end - form.unit;
      // For UTF-16, end must be even and byte end-2 must be 0A. Units start at even offsets after
      // the two-byte mark, so this picks exactly the cuts right after a whole LF unit. For UTF-8,
      // last is simply end-1.
      if (last >= 0 && end % form.unit == 0 && form.bytes[last] == '\n')
        continue;
      WriteFile(store.File(), form.bytes.left(end));
      RegistryStore cut(store.File());
      // Every other cut, including a UTF-16 cut at an odd byte count, must be refused as a whole
      // rather than loaded with fewer values.
      EXPECT_EQ(cut.Load(), LoadResult::Damaged) << "cut after byte " << end;
    }
  }
}

TEST_F(RegistryFiles, AcceptsWhatRegeditAndEditorsWrite) {
  // The main key with one dword and one string holding a non-ASCII letter.
  const QByteArray body = kKeyLine + "\"Width\"=dword:00000401\n\"LastDir\"=\"/tmp/ä\"\n";
  // The canonical text that ToText gives back for each variant below.
  const QByteArray expected = kHeader + body + "\n";
  // The hex(1) form of the LastDir string, used below in upper case.
  const QByteArray lastDirHex = "2f,00,74,00,6d,00,70,00,2f,00,e4,00,00,00";
  struct Case {
    const char* what;
    QByteArray text;
  };
  // Each variant must load to the same content: CR LF line ends, a UTF-8 mark, UTF-16, the
  // REGEDIT4 header, a missing blank line, comments and spaces around '=' and after the colon,
  // continued hex lists with a space and deeper indents, upper-case kinds and digits, a key split
  // over two sections in other case, and empty parent sections, which produce no output.
  const Case cases[] = {
      {"as written", expected},
      {"CR LF", QByteArray(expected).replace("\n", "\r\n")},
      {"byte order mark", "\xef\xbb\xbf" + expected},
      {"regedit's UTF-16", AsRegedit(expected)},
      {"REGEDIT4", "REGEDIT4\n\n" + body},
      {"no blank lines", "Windows Registry Editor Version 5.00\n" + body},
      {"comments, blank lines, spaces",
       kHeader + "; Einstellungen\n\n  " + kKeyLine.trimmed() + "  \n   ; noch einer\n" +
           "\"Width\" = dword: 00000401 \n\n\n\"LastDir\"=\"/tmp/ä\"\t\n"},
      {"hex lists continued",
       kHeader + kKeyLine + "\"Width\"=hex(4):01,04,\\\n  00,00\n" +
           "\"LastDir\"=hex(1):2f,00,74,00, 6d,00,70,00,\\\n  2f,00,e4,00,\\\n    00,00\n"},
      {"upper-case hex", kHeader + kKeyLine + "\"Width\"=DWORD:00000401\n\"LastDir\"=HEX(1):" +
                             lastDirHex.toUpper() + "\n"},
      {"one key in two sections, other case",
       kHeader + kKeyLine + "\"Width\"=dword:00000001\n\n" +
           "[hkey_current_user\\SOFTWARE\\orv\\TAVINOR]\n\"WIDTH\"=dword:00000401\n" +
           "\"LastDir\"=\"/tmp/ä\"\n"},
      {"sections of keys without values",
       kHeader + "[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Orv]\n\n" + body},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Path("Tavinor.reg"), c.text);
    RegistryStore store(Path("Tavinor.reg"));
    ASSERT_EQ(store.Load(), LoadResult::Loaded) << store.Problem().toStdString();
    // All variants must come out as the same canonical text.
    EXPECT_EQ(store.ToText().toStdString(), expected.toStdString());
  }
}

TEST_F(RegistryFiles, MissingFileLoadsEmptyAndCreatesNothing) {
  RegistryStore store(Path("Orv/Tavinor.reg"));
  // Written before Load, to show that loading a missing file empties the store.
  store.OpenKey("\\Software\\Orv", true)->WriteInteger("Width", 1);
  EXPECT_EQ(store.Load(), LoadResult::NoFile);
  EXPECT_FALSE(store.KeyExists("\\Software"));
  // Loading created no folder and no file.
  EXPECT_EQ(Entries(), QStringList());
}

TEST_F(RegistryFiles, SetAsideNeverReplacesAnEarlierFile) {
  const QString file = Path("Tavinor.reg");
  // Occupies the third name, so the numbering must skip it.
  WriteFile(file + ".damaged-3", "someone else's");
  // The expected names in order: plain, then -2, then -4, because -3 is taken.
  const QStringList aside = {file + ".damaged", file + ".damaged-2", file + ".damaged-4"};
  RegistryStore store(file);
  for (int i = 0; i < aside.size(); ++i) {
    WriteFile(file, "kaputt " + QByteArray::number(i));
    ASSERT_EQ(store.Load(), LoadResult::Damaged);
    // SetAside moves the file away and returns its new name.
    EXPECT_EQ(store.SetAside(), aside[i]);
    EXPECT_FALSE(QFileInfo::exists(file));
  }
  for (int i = 0; i < aside.size(); ++i)
    EXPECT_EQ(ReadFile(aside[i]), "kaputt " + QByteArray::number(i));
  // The file that was already there is never overwritten.
  EXPECT_EQ(ReadFile(file + ".damaged-3"), "someone else's");
  // With no file left to move, the result is an empty string.
  EXPECT_EQ(store.SetAside(), QString());
  // The name is free for a fresh file.
  ASSERT_TRUE(store.Save());
  // The freed name takes a new file that loads.
  EXPECT_EQ(store.Load(), LoadResult::Loaded);
}

TEST_F(RegistryFiles, AFileSetAsideGoesBackUnlessItsNameIsTaken) {
  const QString file = Path("Tavinor.reg");
  RegistryStore store(file);
  WriteFile(file, "kaputt");
  // SetAside works without a prior Load.
  const QString aside = store.SetAside();
  ASSERT_EQ(aside, file + ".damaged");
  // PutBack renames the file back only while the original name is free.
  EXPECT_TRUE(store.PutBack(aside));
  EXPECT_EQ(ReadFile(file), "kaputt");
  // Nothing stays behind under the set-aside name.
  EXPECT_EQ(Entries(), QStringList({"Tavinor.reg"}));
  ASSERT_EQ(store.SetAside(), aside);
  WriteFile(file, "neu");
  // With the name taken, PutBack returns false and leaves both files as they were.
  EXPECT_FALSE(store.PutBack(aside));
  EXPECT_EQ(ReadFile(file), "neu");
  EXPECT_EQ(ReadFile(aside), "kaputt");
}

// --- Keys -----------------------------------------------------------------------------------

TEST(RegistryKeys, NamesIgnoreAsciiCaseAndKeepTheirFirstSpelling) {
  RegistryStore store{QString()};
  RegistryKey* key = store.OpenKey("\\Software\\Orv\\Tavinor", true);
  // A path differing in ASCII case returns the same key object.
  EXPECT_EQ(store.OpenKey("\\SOFTWARE\\orv\\TaViNoR", true), key);
  key->WriteInteger("Width", 1);
  key->WriteString("Title", "a");
  // This overwrites Width's value but keeps the spelling "Width" and its place in the order.
  key->WriteInteger("WIDTH", 2);
  key->WriteInteger("ä", 3);
  key->WriteInteger("Ä", 4);  // only ASCII letters fold
  EXPECT_EQ(key->ValueNames(), QStringList({"Width", "Title", "ä", "Ä"}));
  // Reading with any ASCII case finds the value written last, 2.
  EXPECT_EQ(key->ReadInteger("width"), 2);
  // Deletion also ignores ASCII case.
  key->DeleteValue("TITLE");
  EXPECT_FALSE(key->ValueExists("Title"));
  EXPECT_EQ(key->KindOf("Title"), REG_NONE);
  // A key handed out earlier stays valid while others are made.
  for (int i = 0; i < 100; ++i)
    store.OpenKey(QStringLiteral("\\Software\\Orv\\K%1").arg(i), true)->WriteInteger("I", i);
  // The pointer still works after 100 more keys, so making keys never moves existing ones.
  EXPECT_EQ(key->ReadInteger("Width"), 2);
  // Title is gone, so ä now directly follows Width in the saved text.
  EXPECT_TRUE(store.ToText().contains(
      "[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor]\n\"Width\"=dword:00000002\n\"ä\"="));
}

TEST(RegistryKeys, NamesTheFileCannotHoldAreRefused) {
  RegistryStore store{QString()};
  // A line break in a key name would split the section line, so OpenKey gives nullptr.
  EXPECT_EQ(store.OpenKey("\\Software\\Line\nBreak", true), nullptr);
  // Not even the valid first part of the path was created.
  EXPECT_FALSE(store.KeyExists("\\Software"));
  RegistryKey* key = store.OpenKey("\\Software", true);
  // A CR or a NUL in a value name throws RegistryError, and nothing is stored, as the next checks
  // show.
  EXPECT_THROW(key->WriteString("a\rb", "x"), RegistryError);
  EXPECT_THROW(key->WriteInteger(QString::fromUtf8(Bytes("a\0b")), 1), RegistryError);
  EXPECT_EQ(key->ValueNames(), QStringList());
}

TEST(RegistryKeys, DeleteKeyTakesTheSubtreeAndLeavesTheParent) {
  RegistryStore store{QString()};
  store.OpenKey("\\Software\\Orv\\Tavinor\\Export\\Deep", true)->WriteInteger("A", 1);
  store.OpenKey("\\Software\\Orv\\Tavinor", true)->WriteInteger("Width", 1);
  store.OpenKey("\\Software\\Orv\\Other", true)->WriteInteger("B", 2);
  // Shares the prefix "Tavinor" and must survive, so deletion matches whole names only.
  store.OpenKey("\\Software\\Orv\\TavinorX", true);

  // Matching ignores ASCII case; true means something was deleted.
  EXPECT_TRUE(store.DeleteKey("\\SOFTWARE\\orv\\tavinor"));
  EXPECT_FALSE(store.KeyExists("\\Software\\Orv\\Tavinor"));
  EXPECT_FALSE(store.KeyExists("\\Software\\Orv\\Tavinor\\Export\\Deep"));
  ASSERT_TRUE(store.KeyExists("\\Software\\Orv"));
  // The remaining subkeys keep their creation order.
  EXPECT_EQ(store.OpenKey("\\Software\\Orv", false)->SubkeyNames(),
            QStringList({"Other", "TavinorX"}));
  EXPECT_EQ(store.OpenKey("\\Software\\Orv\\Other", false)->ReadInteger("B"), 2);
  // No section of the deleted key or of its subkeys is left in the text.
  EXPECT_FALSE(store.ToText().contains("Tavinor]"));
  // A second delete finds nothing and returns false, as does a path whose parent is missing.
  EXPECT_FALSE(store.DeleteKey("\\Software\\Orv\\Tavinor"));
  EXPECT_FALSE(store.DeleteKey("\\Software\\Missing\\Tavinor"));
  // Made again, the key starts empty.
  EXPECT_EQ(store.OpenKey("\\Software\\Orv\\Tavinor", true)->ValueNames(), QStringList());
  // The old subtree does not come back when the key is made again.
  EXPECT_FALSE(store.KeyExists("\\Software\\Orv\\Tavinor\\Export"));
}

// --- Saving ---------------------------------------------------------------------------------

TEST_F(RegistryFiles, SaveWhereTheFolderCannotBeMadeFails) {
  // A file sits where the store's folder would have to be.
  WriteFile(Path("Orv"), "a file, not a folder");
  RegistryStore store(Path("Orv/Tavinor.reg"));
  store.OpenKey("\\Software\\Orv", true)->WriteInteger("Width", 1);
  QString error;
  EXPECT_FALSE(store.Save(&error));
  // The error names the path that blocked the save.
  EXPECT_TRUE(error.contains(Path("Orv"))) << error.toStdString();
  // The system's reason, in German, as a sentence.
  EXPECT_TRUE(error.endsWith(": Ein Teil des Pfades ist kein Ordner.") ||
              error.endsWith(": An der Stelle des Ordners steht eine Datei."))
      << error.toStdString();
  // The blocking file stays as it was, and nothing else is created.
  EXPECT_EQ(ReadFile(Path("Orv")), "a file, not a folder");
  EXPECT_EQ(Entries(), QStringList({"Orv"}));
}

TEST_F(RegistryFiles, FailedSaveLeavesTheOldFileWhole) {
  RegistryStore store(Path("Tavinor.reg"));
  RegistryKey* key = store.OpenKey("\\Software\\Orv\\Tavinor", true);
  key->WriteInteger("Width", 1025);
  ASSERT_TRUE(store.Save());
  const QByteArray before = ReadFile(store.File());
  // About 300K characters, far beyond the 64 KiB limit set below.
  key->WriteString("Payload", QString(300 * 1024, u'x'));
  QString error;
  {
    // The limit holds only while this object lives, that is inside these braces.
    const FileSizeLimit limit(64 * 1024);
    EXPECT_FALSE(store.Save(&error));
  }
  EXPECT_TRUE(error.contains(store.File())) << error.toStdString();
  EXPECT_TRUE(error.endsWith(": Die Datei wäre zu groß.")) << error.toStdString();
  // The earlier file is unchanged, byte for byte.
  EXPECT_EQ(ReadFile(store.File()), before);
  EXPECT_EQ(Entries(), QStringList({"Tavinor.reg"}));  // no temporary file left over
}

// About 200 KB of text that names i; the same as StoreWriter's.
QString Payload(int i) {
  // The unit includes i, so each counter gives a different text. For i = 7 the unit has 10
  // characters, giving 204800 / 10 + 1 = 20481 repeats, or 204,810 characters.
  const QString unit = QStringLiteral("Zähler %1; ").arg(i);
  return unit.repeated(200 * 1024 / unit.size() + 1);
}

TEST_F(RegistryFiles, KilledWriterNeverLeavesADamagedFile) {
  const QString file = Path("Orv/Tavinor.reg");
  // A fixed seed, so the same delays repeat on every run.
  std::mt19937 random(20240517);
  std::uniform_int_distribution<int> delayMs(0, 60);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    QProcess writer;
    // STORE_WRITER gives the writer program's path; it is given the settings file as its only
    // argument.
    writer.start(QString::fromUtf8(STORE_WRITER), {file});
    ASSERT_TRUE(writer.waitForStarted()) << writer.errorString().toStdString();
    // One whole write first, so that from then on every kill has a file it could damage.
    if (round == 0) {
      // The first round waits up to 10 s for the writer's first output before killing it.
      ASSERT_TRUE(writer.waitForReadyRead(10000)) << writer.readAllStandardError().toStdString();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    // SIGKILL cannot be caught, so the writer gets no chance to clean up.
    ASSERT_EQ(kill(pid_t(writer.processId()), SIGKILL), 0);
    // Reaps the killed process before its file is read.
    writer.waitForFinished();

    RegistryStore store(file);
    // After every kill the file must load whole; neither Damaged nor NoFile is accepted.
    ASSERT_EQ(store.Load(), LoadResult::Loaded) << store.Problem().toStdString();
    const RegistryKey* key = store.OpenKey("\\Software\\Orv\\Tavinor", false);
    ASSERT_NE(key, nullptr);
    const int counter = key->ReadInteger("Counter");
    // The payload must belong to the same counter as the Counter value, so every value comes from
    // a single save.
    EXPECT_EQ(key->ReadString("Payload"), Payload(counter));
    for (int k = 0; k < 3; ++k) {
      const RegistryKey* window =
          store.OpenKey(QStringLiteral("\\Software\\Orv\\Tavinor\\Window%1").arg(k), false);
      ASSERT_NE(window, nullptr);
      // Each of the three window keys must carry the same counter as the main key.
      EXPECT_EQ(window->ReadInteger("Counter"), counter);
      EXPECT_EQ(window->ReadString("Lines"), QStringLiteral("%1\n%1").arg(counter));
    }
  }
}

}  // namespace

namespace {

// Files far beyond anything the program writes, as a damaged or hostile file may be: each
// loads, writes back and goes again without recursing per level or searching per value.
TEST_F(RegistryFiles, HugeNestingAndManyValuesLoadAndSaveWhole) {
  // Same bytes as kHeader.
  const QByteArray head = "Windows Registry Editor Version 5.00\n\n";
  struct Case {
    const char* what;
    QByteArray text;
    QString key;  // a key the store must then hold
    QString value;
  };
  // One section line with 200,000 levels; loading it must not recurse once per level.
  QByteArray nested = head + "[HKEY_CURRENT_USER";
  QString deepest;
  // The same path without the hive, for OpenKey afterwards.
  for (int level = 0; level < 200000; ++level) {
    nested += "\\k";
    deepest += "\\k";
  }
  nested += "]\n\"Tief\"=dword:00000001\n\n";
  // 200,000 distinct values in one key; loading must not search the key once per value.
  QByteArray wide = head + "[HKEY_CURRENT_USER\\Breit]\n";
  for (int i = 0; i < 200000; ++i)
    wide += "\"Wert" + QByteArray::number(i) + "\"=dword:00000001\n";
  wide += "\n";
  // 100,000 sibling keys, each with one value.
  QByteArray keys = head;
  for (int i = 0; i < 100000; ++i)
    keys += "[HKEY_CURRENT_USER\\Viele\\k" + QByteArray::number(i) + "]\n\"x\"=\"y\"\n\n";
  const Case cases[] = {
      {"200,000 nested keys", nested, deepest, "Tief"},
      {"200,000 values in one key", wide, "\\Breit", "Wert199999"},
      {"100,000 keys side by side", keys, "\\Viele\\k99999", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Path("Tavinor.reg"), c.text);
    {
      // Scoped so this store is gone before the second one reads its saved file.
      RegistryStore store(Path("Tavinor.reg"));
      ASSERT_EQ(store.Load(), RegistryStore::LoadResult::Loaded) << store.Problem().toStdString();
      // Saving writes the same size of tree back out.
      ASSERT_TRUE(store.Save());
    }
    RegistryStore again(Path("Tavinor.reg"));
    ASSERT_EQ(again.Load(), RegistryStore::LoadResult::Loaded);
    const RegistryKey* key = again.OpenKey(c.key, false);
    ASSERT_NE(key, nullptr);
    // The deepest or last item of each case must be there after a full save and reload.
    EXPECT_TRUE(key->ValueExists(c.value));
  }
}

// A settings file of exactly the largest size is read; one byte more is too large.
TEST_F(RegistryFiles, AFileTooLargeToBeSettingsIsDamaged) {
  for (const qint64 size : {RegistryStore::MaxFileSize, RegistryStore::MaxFileSize + 1}) {
    SCOPED_TRACE(size);
    // The header and one key line, filled below to exactly size bytes.
    QByteArray text = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n";
    const QByteArray line = "\"Wert\"=\"" + QByteArray(1000, 'x') + "\"\n";
    const QByteArray last = "\"Rest\"=\"\"\n";
    // Adds 1,000-character values while one more still leaves room for the final line.
    while (text.size() + line.size() + last.size() < size)
      text += line;
    // last is 10 bytes, so the padding is size - text.size() - 10 and the final line is 10 bytes
    // plus that padding, making the text exactly size long.
    text += "\"Rest\"=\"" + QByteArray(size - text.size() - last.size(), 'x') + "\"\n";
    // Guards the arithmetic above.
    ASSERT_EQ(text.size(), size);
    WriteFile(Path("Tavinor.reg"), text);
    RegistryStore store(Path("Tavinor.reg"));
    if (size == RegistryStore::MaxFileSize) {
      EXPECT_EQ(store.Load(), RegistryStore::LoadResult::Loaded) << store.Problem().toStdString();
      continue;
    }
    EXPECT_EQ(store.Load(), RegistryStore::LoadResult::Damaged);
    // The message gives the limit and why a larger file cannot be the program's settings.
    EXPECT_EQ(store.Problem(),
              "Die Datei ist größer als 16 MB und kann damit keine "
              "Einstellungen von Tavinor enthalten.");
  }
}

// The store never writes a file that it would refuse to read.
TEST_F(RegistryFiles, AStoreTooLargeToBeReadIsNotWritten) {
  RegistryStore store(Path("Tavinor.reg"));
  RegistryKey* key = store.OpenKey("\\Software\\Orv\\Tavinor", true);
  ASSERT_NE(key, nullptr);
  // One mebi-character string; 17 of them exceed the limit in the error text, whatever the
  // encoding.
  const QString big(1 << 20, u'x');
  for (int i = 0; i < 17; ++i)
    key->WriteString(QString::number(i), big);
  QString error;
  EXPECT_FALSE(store.Save(&error));
  // The error explains that such a file would not be read again.
  EXPECT_EQ(error, "Die Einstellungen wären größer als 16 MB und werden nicht gespeichert, weil "
                   "Tavinor eine so große Datei nicht wieder lesen würde.");
  // Nothing at all is written, not even a partial file.
  EXPECT_FALSE(QFileInfo::exists(Path("Tavinor.reg")));
}

}  // namespace
