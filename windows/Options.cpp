// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/Options.h"

#include <QCoreApplication>
#include <QPalette>
#include <algorithm>

// Dark when the base (background) colour is less light than the text colour.
bool IsDarkPalette(const QPalette& palette) {
  return palette.color(QPalette::Base).lightnessF() < palette.color(QPalette::Text).lightnessF();
}

// Only the default colour is replaced, and only under a dark palette: by OnDark, or by the
// palette's text colour when OnDark is invalid, so Duplicate's black becomes the dark palette's
// text colour.
QColor ListColour::InUse(const QPalette& palette) const {
  if (Chosen != Default || !IsDarkPalette(palette))
    return Chosen;
  return OnDark.isValid() ? OnDark : palette.color(QPalette::Text);
}

// The unit is clamped to 0..3 and each step shifts by ten bits, so Bytes(4, 3) is 4 << 30 =
// 4294967296; the 64-bit result holds even MaxNumber gigabytes.
int64_t SearchOptions::Bytes(int n, int unit) {
  return int64_t(n) << (10 * std::clamp(unit, 0, MaxUnit));
}

// A size limit is set only when its box is ticked; otherwise the filter keeps what SearchFilter
// itself starts with.
SearchFilter SearchOptions::Filter() const {
  SearchFilter filter;
  if (SkipSmaller)
    filter.SmallerThan = Bytes(SmallerThan, SmallerUnit);
  if (SkipLarger)
    filter.LargerThan = Bytes(LargerThan, LargerUnit);
  filter.SkipEmpty = SkipEmpty;
  filter.SkipHidden = SkipHidden;
  filter.ExcludedFolders = Excluded;
  filter.FilePatterns = Patterns;
  return filter;
}

QString ExportOptions::DefaultTitle() {
  // The dialog's context: the text was the dialog's before it was a setting of its own.
  return QCoreApplication::translate("TOptionsForm", "Tavinor: Suchergebnisse");
}

QString ExportOptions::SummaryText() const {
  QString text;
  for (const bool ticked : Summary)
    text += ticked ? u'1' : u'0';
  return text;
}

// A text of the wrong length changes nothing, and every character but '0' leaves its item alone,
// so "1101111" unticks item 2 only.
void ExportOptions::SetSummary(const QString& text) {
  if (text.size() != qsizetype(Summary.size()))
    return;
  for (qsizetype k = 0; k < text.size(); ++k) {
    if (text[k] == u'0')
      Summary[size_t(k)] = false;
  }
}
