// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the program's language: which one the desktop's settings pick, and that the
// English texts are built into the program.
#include "app/ProgramLanguage.h"
#include "engine/MyFunctions.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

namespace {

TEST(ProgramLanguage, FollowsTheFirstLanguageTheProgramSpeaks) {
  const struct {
    QStringList desktop;
    Language language;
  } cases[] = {
      {{"de-DE", "de"}, Language::German},
      {{"de-AT"}, Language::German},
      {{"de_CH.UTF-8"}, Language::German},
      {{"en-US", "en"}, Language::English},
      {{"en-GB", "de-DE"}, Language::English},
      {{"fr-FR", "de-DE"}, Language::German},  // LANGUAGE=fr:de
      {{"fr-FR"}, Language::English},
      {{"dev"}, Language::English},  // not a German dialect
      {{"C"}, Language::English},
      {{}, Language::English},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LanguageFor(c.desktop), c.language) << c.desktop.join(u':').toStdString();
}

TEST(ProgramLanguage, EnglishIsBuiltInAndGermanIsAsWritten) {
  const char* const source = "Ein leeres Argument ist kein Verzeichnis.";
  const ProgramTexts english(Language::English);
  EXPECT_EQ(english.Text("CommandLine", source), "An empty argument is not a folder.");
  const ProgramTexts german(Language::German);
  EXPECT_EQ(german.Text("CommandLine", source), QString::fromUtf8(source));
}

TEST(ProgramLanguage, InstalledEnglishAnswersTrAndFormatsFiguresItsWay) {
  {
    ProgramTexts english(Language::English);
    english.Install();
    EXPECT_EQ(QCoreApplication::translate("TMainForm", "Durch harte Verknüpfungen ersetzen"),
              "Replace with hard links");
    EXPECT_EQ(FormatSize(12), "12 bytes");
    EXPECT_EQ(FormatCount(1234567).size(), 9) << FormatCount(1234567).toStdString();
  }
  // Gone with it: German texts and figures as before.
  EXPECT_EQ(QCoreApplication::translate("TMainForm", "Durch harte Verknüpfungen ersetzen"),
            "Durch harte Verknüpfungen ersetzen");
  EXPECT_EQ(FormatSize(12), "12 Byte");
  EXPECT_EQ(FormatCount(1234567), "1.234.567");
}

}  // namespace
