// SPDX-License-Identifier: GPL-3.0-or-later
// Text forms of sizes, counts, durations and time stamps; UTC file times to local time.
#include "engine/MyFunctions.h"

#include <QDate>
#include <QLocale>

#include <cmath>
#include <ctime>

namespace {

// GCC's 128-bit integer; __extension__ keeps -Wpedantic quiet.
__extension__ using Int128 = __int128;

constexpr int64_t kMsPerDay = 86400000;

struct FigureStyle {
  QString countSeparator = QStringLiteral(".");
  QString byteUnit = QStringLiteral("Byte");
};

FigureStyle& Style() {
  static FigureStyle style;
  return style;
}

// Day 0 of TDateTime.
const QDate& EpochDate() {
  static const QDate epoch(1899, 12, 30);
  return epoch;
}

// Rounding to a fixed number of decimals happens on the four-decimal value, half away
// from zero; the value is never negative here.
QString FixedDecimals(Int128 scaled, int decimals, const QString& point) {
  const int64_t divisor = decimals == 2 ? 100 : 10;
  const int64_t unit = decimals == 2 ? 100 : 1000;
  Int128 rounded = scaled / divisor;
  if (scaled % divisor >= divisor / 2)
    ++rounded;
  const auto whole = static_cast<qint64>(rounded / unit);
  const auto frac = static_cast<int>(rounded % unit);
  return QString::number(whole) + point + QStringLiteral("%1").arg(frac, decimals, 10, QChar('0'));
}

}  // namespace

QString TimeSeparator() {
  // Asked for every time stamp shown; the locale's formats are costly to look up.
  thread_local QLocale cachedFor = QLocale::c();
  thread_local QString separator;
  const QLocale locale;
  if (!separator.isEmpty() && locale == cachedFor)
    return separator;
  const QString format = locale.timeFormat(QLocale::ShortFormat);
  qsizetype i = 0;
  while (i < format.size() && format[i] != u'h' && format[i] != u'H')
    ++i;
  while (i < format.size() && (format[i] == u'h' || format[i] == u'H'))
    ++i;
  separator = QStringLiteral(":");
  for (; i < format.size(); ++i) {
    if (!format[i].isLetter()) {
      separator = QString(format[i]);
      break;
    }
  }
  cachedFor = locale;
  return separator;
}

QString FormatSize(int64_t size) {
  static const char* const kUnits[] = {nullptr, "KB", "MB", "GB", "TB"};
  if (size < 0)
    return QString();

  // 128 bits keep size * 10000 exact for every int64. Sizes beyond the range where it would
  // fit 64 bits stay in TB (e.g. "8388608,000 TB") rather than inventing a sixth unit.
  Int128 scaled = static_cast<Int128>(size) * 10000;
  int steps = 0;
  while (scaled >= 10240000 && steps < 4) {
    Int128 q = scaled / 1024;
    const Int128 r = scaled % 1024;
    if (r > 512 || (r == 512 && (q & 1)))
      ++q;
    scaled = q;
    ++steps;
  }

  QString number;
  if (steps == 0)
    number = QString::number(size);
  else
    number = FixedDecimals(scaled, steps == 4 ? 3 : 2, QLocale().decimalPoint());
  return number + u' ' + (steps == 0 ? Style().byteUnit : QLatin1String(kUnits[steps]));
}

void SetFigureStyle(const QString& countSeparator, const QString& byteUnit) {
  Style() = FigureStyle{countSeparator, byteUnit};
}

QString FormatCount(int64_t count) {
  // Magnitude in unsigned so that INT64_MIN has one too.
  uint64_t magnitude = count < 0 ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
  const QString digits = QString::number(magnitude);
  const QString& separator = Style().countSeparator;
  QString out;
  out.reserve(digits.size() + digits.size() / 3 + 1);
  if (count < 0)
    out += u'-';
  for (qsizetype i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0)
      out += separator;
    out += digits[i];
  }
  return out;
}

QString FormatDuration(int32_t seconds) {
  if (seconds < 0)
    return QString();
  return QString::asprintf("%02d:%02d:%02d", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

QString FormatStamp(TDateTime stamp) {
  // Beyond about 2.7 million years the millisecond count would leave int64.
  if (!std::isfinite(stamp) || std::fabs(stamp) > 1e9)
    return QString();

  // Rounding to the millisecond first absorbs the binary error of the fraction, so a whole
  // second stored a hair too low still shows as itself; then the fraction is dropped.
  const int64_t totalMs = std::llround(stamp * static_cast<double>(kMsPerDay));
  int64_t days = totalMs / kMsPerDay;
  int64_t msOfDay = totalMs % kMsPerDay;
  if (msOfDay < 0) {
    msOfDay += kMsPerDay;
    --days;
  }
  const QDate date = EpochDate().addDays(days);
  const int secOfDay = static_cast<int>(msOfDay / 1000);
  const QString sep = TimeSeparator();
  if (date.year() < 0 || date.year() > 9999)
    return QString::asprintf("%02d.%02d.%04d, ", date.day(), date.month(), date.year()) +
           QString::asprintf("%02d", secOfDay / 3600) + sep +
           QString::asprintf("%02d", secOfDay % 3600 / 60) + sep +
           QString::asprintf("%02d", secOfDay % 60);
  // Digit by digit: a report writes millions of stamps.
  QString text;
  text.reserve(20 + 2 * sep.size());
  const auto digits = [&text](int value, int count) {
    char16_t buffer[4];
    for (int i = count - 1; i >= 0; --i, value /= 10)
      buffer[i] = char16_t(u'0' + value % 10);
    text.append(reinterpret_cast<const QChar*>(buffer), count);
  };
  digits(date.day(), 2);
  text += u'.';
  digits(date.month(), 2);
  text += u'.';
  digits(date.year(), 4);
  text += QLatin1String(", ");
  digits(secOfDay / 3600, 2);
  text += sep;
  digits(secOfDay % 3600 / 60, 2);
  text += sep;
  digits(secOfDay % 60, 2);
  return text;
}

TDateTime FileTimeToLocalDateTime(FileTime time) {
  int64_t sec = time.sec;
  int64_t nsec = time.nsec;
  sec += nsec / 1000000000;
  nsec %= 1000000000;
  if (nsec < 0) {
    nsec += 1000000000;
    --sec;
  }

  const time_t t = static_cast<time_t>(sec);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr)
    return 0;

  const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  if (!date.isValid())
    return 0;
  const int64_t msOfDay =
      ((local.tm_hour * 3600LL + local.tm_min * 60 + local.tm_sec) * 1000) + nsec / 1000000;
  // Days before 1899 are negative with the time of day still added, as FormatStamp reads them.
  return static_cast<double>(EpochDate().daysTo(date)) +
         static_cast<double>(msOfDay) / static_cast<double>(kMsPerDay);
}
