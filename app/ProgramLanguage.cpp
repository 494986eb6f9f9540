// SPDX-License-Identifier: GPL-3.0-or-later
// The program's language.
#include "app/ProgramLanguage.h"

#include "engine/MyFunctions.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace {

const char* const ByteUnit = QT_TRANSLATE_NOOP("MyFunctions", "Byte");

}  // namespace

Language LanguageFor(const QStringList& uiLanguages) {
  for (const QString& tag : uiLanguages) {
    // "de", "de-AT", "de_CH.UTF-8": the language is what comes before region and code set.
    const QString language = tag.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
    if (language == u"de")
      return Language::German;
    if (language == u"en")
      return Language::English;
  }
  return Language::English;
}

Language DesktopLanguage() {
  return LanguageFor(QLocale::system().uiLanguages());
}

ProgramTexts::ProgramTexts(Language language) : language_(language) {
  // A translation that does not load leaves its translator empty, and the texts as written.
  if (language == Language::English) {
    // Built into the program; Qt's own texts are English already.
    static_cast<void>(program_.load(QStringLiteral(":/i18n/tavinor_en.qm")));
  } else {
    static_cast<void>(qt_.load(QLocale(QLocale::German, QLocale::Germany),
                               QStringLiteral("qtbase"), QStringLiteral("_"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
  }
}

ProgramTexts::~ProgramTexts() {
  if (!installed_)
    return;
  QCoreApplication::removeTranslator(&program_);
  QCoreApplication::removeTranslator(&qt_);
  SetFigureStyle(QStringLiteral("."), QStringLiteral("Byte"));
}

QString ProgramTexts::Text(const char* context, const char* source) const {
  const QString text = program_.translate(context, source);
  return text.isEmpty() ? QString::fromUtf8(source) : text;
}

void ProgramTexts::Install() {
  if (!program_.isEmpty())
    QCoreApplication::installTranslator(&program_);
  if (!qt_.isEmpty())
    QCoreApplication::installTranslator(&qt_);
  installed_ = true;
  // German texts group counts by "." whatever the locale; English ones as the locale does.
  if (language_ == Language::English)
    SetFigureStyle(QLocale().groupSeparator(), Text("MyFunctions", ByteUnit));
}
