// SPDX-License-Identifier: GPL-3.0-or-later
// The language the program speaks: German where the desktop asks for German, English
// everywhere else. The texts are written in German; English comes from a translation.
#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>

enum class Language { German, English };

// The first of the desktop's languages that the program speaks (LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG, in the order QLocale::uiLanguages gives them); English when it
// speaks none of them.
Language LanguageFor(const QStringList& uiLanguages);
Language DesktopLanguage();

// The texts of one language, the program's own and Qt's (dialog buttons, the file chooser).
// They answer before Qt starts (the command line) and, once installed, every tr().
class ProgramTexts {
public:
  explicit ProgramTexts(Language language);
  ~ProgramTexts();
  ProgramTexts(const ProgramTexts&) = delete;
  ProgramTexts& operator=(const ProgramTexts&) = delete;

  Language Chosen() const { return language_; }
  // The text of a QT_TRANSLATE_NOOP in this language; the German source when untranslated.
  QString Text(const char* context, const char* source) const;
  // Into the running application; counts take this language's grouping from now on.
  void Install();

private:
  Language language_;
  QTranslator program_;
  QTranslator qt_;
  bool installed_ = false;
};
