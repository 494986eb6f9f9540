// SPDX-License-Identifier: GPL-3.0-or-later
// The .reg text on its own: every kind of value written as a line reads back as the same
// name, kind and bytes, and lines that are no value say why.
#include "platform/RegText.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

RegText::Value Read(const QByteArray& text, bool* ok, QString* error, qsizetype* last) {
  const QStringList lines = QString::fromUtf8(text).split(u'\n');
  qsizetype at = 0;
  RegText::Value value;
  *ok = RegText::ParseValue(lines, lines.size(), &at, &value, error);
  *last = at;
  return value;
}

TEST(RegText, EveryValueReadsBackAsWritten) {
  QByteArray big;
  for (int i = 0; i < 300; ++i)
    big.append(char(i * 7));
  struct Case {
    const char* what;
    QString name;
    uint32_t kind;
    QByteArray data;
    const char* line;  // the line as regedit writes it; nullptr where it runs over lines
  };
  const Case cases[] = {
      {"string", "Pfad", REG_SZ, RegText::StringData("C:\\Daten \"neu\""),
       "\"Pfad\"=\"C:\\\\Daten \\\"neu\\\"\"\n"},
      {"unnamed value", "", REG_SZ, RegText::StringData("x"), "@=\"x\"\n"},
      {"dword", "Breite", REG_DWORD, RegText::DwordData(0x1f4), "\"Breite\"=dword:000001f4\n"},
      {"binary", "Bits", REG_BINARY, QByteArray("\x00\xff\x10", 3), "\"Bits\"=hex:00,ff,10\n"},
      {"empty binary", "Leer", REG_BINARY, QByteArray(), "\"Leer\"=hex:\n"},
      {"string with a line break: hex(1)", "Zeilen", REG_SZ, RegText::StringData("a\nb"),
       "\"Zeilen\"=hex(1):61,00,0a,00,62,00,00,00\n"},
      {"string without its NUL: hex(1)", "Kurz", REG_SZ, QByteArray("a\0", 2),
       "\"Kurz\"=hex(1):61,00\n"},
      {"a kind the program does not know", "Viele", 7, QByteArray("a\0\0\0", 4),
       "\"Viele\"=hex(7):61,00,00,00\n"},
      {"a long list over many lines", "Gross", REG_BINARY, big, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray out;
    RegText::AppendValue(c.name, c.kind, c.data, &out);
    if (c.line)
      EXPECT_EQ(out, QByteArray(c.line));
    else
      EXPECT_GT(out.count('\n'), 5);
    bool ok = false;
    QString error;
    qsizetype last = -1;
    const RegText::Value back = Read(out, &ok, &error, &last);
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(back.Name, c.name);
    EXPECT_EQ(back.Kind, c.kind);
    EXPECT_EQ(back.Data, c.data);
    EXPECT_EQ(last, out.count('\n') - 1) << "the value ends on its own last line";
  }
}

TEST(RegText, LinesThatAreNoValueSayWhy) {
  const char* bad[] = {
      "\"offen=\"x\"",             // the name's quote never closes
      "\"a\"=\"b\\x\"",           // an escape regedit does not write
      "\"a\"=dword:123456789",    // more than eight digits
      "\"a\"=dword:zz",           // no hex digits
      "\"a\"=hex:0g",             // a byte that is no hex
      "\"a\"=hex(wort):00",       // a kind that is no number
      "\"a\"=was",                // no form at all
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    bool ok = true;
    QString error;
    qsizetype last = -1;
    Read(QByteArray(line) + "\n", &ok, &error, &last);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(RegText, SectionsNameKeysBelowTheUsersRootOnly) {
  QList<QStringView> names;
  QString error;
  EXPECT_TRUE(RegText::ParseSection(u"[HKEY_CURRENT_USER\\Software\\Orv\\Tavinor]", &names, &error));
  ASSERT_EQ(names.size(), 3);
  EXPECT_EQ(names[2], u"Tavinor");
  EXPECT_TRUE(RegText::ParseSection(u"[hkey_current_user]", &names, &error)) << "any case";
  EXPECT_TRUE(names.isEmpty());
  for (const char16_t* line : {u"[HKEY_LOCAL_MACHINE\\Software]", u"[HKEY_CURRENT_USER\\Software",
                               u"[HKEY_CURRENT_USER\\\\Leer]"}) {
    EXPECT_FALSE(RegText::ParseSection(line, &names, &error)) << QString::fromUtf16(line).toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
}

}  // namespace
