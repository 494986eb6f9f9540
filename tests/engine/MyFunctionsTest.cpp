// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the text forms of sizes, counts, durations and stamps and of the local-time conversion.
#include "engine/MyFunctions.h"
#include "engine/MyStructs.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFileInfo>
#include <QLocale>
#include <QString>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>

namespace {

// Switches the default locale for one test and puts the previous one back.
class LocaleGuard {
public:
  explicit LocaleGuard(const QLocale& locale) : saved_(QLocale()) { QLocale::setDefault(locale); }
  ~LocaleGuard() { QLocale::setDefault(saved_); }
  LocaleGuard(const LocaleGuard&) = delete;
  LocaleGuard& operator=(const LocaleGuard&) = delete;

private:
  QLocale saved_;
};

// Switches the process time zone for one test and puts the previous one back.
class TimeZoneGuard {
public:
  explicit TimeZoneGuard(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")) {
    if (had_)
      saved_ = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
  }
  ~TimeZoneGuard() {
    if (had_)
      qputenv("TZ", saved_);
    else
      qunsetenv("TZ");
    tzset();
  }
  TimeZoneGuard(const TimeZoneGuard&) = delete;
  TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

private:
  bool had_;
  QByteArray saved_;
};

// German time with its summer rule; the POSIX form serves where the zone database is missing.
const char* BerlinZone() {
  return QFileInfo::exists("/usr/share/zoneinfo/Europe/Berlin") ? "Europe/Berlin"
                                                                : "CET-1CEST,M3.5.0,M10.5.0/3";
}

constexpr double kSecond = 1.0 / 86400;
// Well below a millisecond (1.16e-8 days), well above the double resolution near 45000 days.
constexpr double kTolerance = 1e-9;

// Day numbers counted from 30.12.1899.
constexpr double kDay2019_01_15 = 43480;
constexpr double kDay2019_03_27 = 43551;
constexpr double kDay2019_03_31 = 43555;
constexpr double kDay2019_07_01 = 43647;

double At(double day, int h, int m, int s) {
  return day + (h * 3600 + m * 60 + s) * kSecond;
}

struct SizeCase {
  int64_t size;
  const char* text;
};

TEST(FormatSize, GermanTable) {
  LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  const SizeCase cases[] = {
      {0, "0 Byte"},
      {1, "1 Byte"},
      {1023, "1023 Byte"},
      {1024, "1,00 KB"},
      {1025, "1,00 KB"},
      {1536, "1,50 KB"},
      {10 * 1024 - 1, "10,00 KB"},
      {(1 << 20) - 6, "1023,99 KB"},
      {(1 << 20) - 5, "1024,00 KB"},
      {(1 << 20) - 1, "1024,00 KB"},
      {1 << 20, "1,00 MB"},
      {10 << 20, "10,00 MB"},
      {int64_t{1} << 30, "1,00 GB"},
      {int64_t{1} << 40, "1,000 TB"},
      {kMax / 10000, "838,861 TB"},
      // 790.125 KB exactly: the half goes away from zero, unlike printf's rounding.
      {809088, "790,13 KB"},
      // The fourth decimal is rounded, not cut, when dividing by 1024.
      {1015127, "991,34 KB"},
      {469735785, "447,98 MB"},
      {703037775691, "654,76 GB"},
      {516911731327232, "470,129 TB"},
      // An exact half in the division goes to the even neighbour (229.9994, not 229.9995).
      {252887069640156, "229,999 TB"},
      // Beyond the range where size * 10000 fits 64 bits the text stays in TB.
      {kMax / 10000 + 1, "838,861 TB"},
      {kMax, "8388608,000 TB"},
      {-1, ""},
      {std::numeric_limits<int64_t>::min(), ""},
  };
  for (const SizeCase& c : cases)
    EXPECT_EQ(FormatSize(c.size), QString::fromUtf8(c.text)) << "size " << c.size;
}

TEST(FormatSize, DecimalPointFollowsDefaultLocale) {
  {
    LocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FormatSize(1024), "1.00 KB");
    EXPECT_EQ(FormatSize(int64_t{1} << 40), "1.000 TB");
    // No thousands separator even where the locale has one.
    EXPECT_EQ(FormatSize(1023), "1023 Byte");
    EXPECT_EQ(FormatSize((1 << 20) - 1), "1024.00 KB");
  }
  {
    LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatSize(1024), "1,00 KB");
  }
}

TEST(FormatCount, GroupsByPointUnderAnyLocale) {
  const struct {
    int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1.000"},
      {1000000, "1.000.000"},
      {12345, "12.345"},
      {123456, "123.456"},
      {std::numeric_limits<int64_t>::max(), "9.223.372.036.854.775.807"},
      // No caller passes a negative count; the sign must not be grouped like a digit.
      {-999, "-999"},
      {-1000, "-1.000"},
      {std::numeric_limits<int64_t>::min(), "-9.223.372.036.854.775.808"},
  };
  for (const QLocale& locale :
       {QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France)}) {
    LocaleGuard guard(locale);
    for (const auto& c : cases)
      EXPECT_EQ(FormatCount(c.value), c.text) << locale.name().toStdString() << " " << c.value;
  }
}

TEST(FormatDuration, Table) {
  const struct {
    int32_t seconds;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},
      {59, "00:00:59"},
      {60, "00:01:00"},
      {65, "00:01:05"},
      {3661, "01:01:01"},
      {24 * 3600 - 1, "23:59:59"},
      {24 * 3600, "24:00:00"},
      {100 * 3600, "100:00:00"},
      {std::numeric_limits<int32_t>::max(), "596523:14:07"},
      {-1, ""},
      {std::numeric_limits<int32_t>::min(), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatDuration(c.seconds), c.text) << "seconds " << c.seconds;
}

TEST(FormatStamp, GermanTable) {
  LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
  const double exact1410 = At(kDay2019_03_27, 14, 5, 10);
  const struct {
    double stamp;
    const char* text;
  } cases[] = {
      {At(kDay2019_03_27, 14, 5, 9), "27.03.2019, 14:05:09"},
      {At(kDay2019_03_27, 14, 5, 9) + 0.999 * kSecond, "27.03.2019, 14:05:09"},
      // A whole second stored a hair too low is still that second.
      {std::nextafter(exact1410, 0.0), "27.03.2019, 14:05:10"},
      {std::nextafter(exact1410 - 0.001 * kSecond, 0.0), "27.03.2019, 14:05:09"},
      {std::nextafter(kDay2019_03_27 + 1, 0.0), "28.03.2019, 00:00:00"},
      {kDay2019_03_27 + 1 - 0.001 * kSecond, "27.03.2019, 23:59:59"},
      {0.0, "30.12.1899, 00:00:00"},
      {0.5, "30.12.1899, 12:00:00"},
      {At(2958465, 23, 59, 59), "31.12.9999, 23:59:59"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatStamp(c.stamp), c.text) << "stamp " << c.stamp;
}

TEST(FormatStamp, TimeSeparatorFollowsDefaultLocale) {
  const double stamp = At(kDay2019_03_27, 14, 5, 9);
  const struct {
    QLocale locale;
    const char* text;
  } cases[] = {
      {QLocale(QLocale::Finnish, QLocale::Finland), "27.03.2019, 14.05.09"},
      // A 12-hour locale still gets 24-hour digits, only its separator is taken.
      {QLocale(QLocale::English, QLocale::UnitedStates), "27.03.2019, 14:05:09"},
      {QLocale::c(), "27.03.2019, 14:05:09"},
      // "AP h:mm": the separator follows the hour, the blank before it is not one.
      {QLocale(QLocale::Korean, QLocale::SouthKorea), "27.03.2019, 14:05:09"},
  };
  for (const auto& c : cases) {
    LocaleGuard guard(c.locale);
    EXPECT_EQ(FormatStamp(stamp), c.text) << c.locale.name().toStdString();
  }
}

TEST(FormatStamp, OddValuesDoNotCrash) {
  LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_FALSE(FormatStamp(-1.5).isEmpty());
  EXPECT_FALSE(FormatStamp(-700000.25).isEmpty());
  // Whatever these give, they must give it without undefined behaviour.
  FormatStamp(std::nan(""));
  FormatStamp(std::numeric_limits<double>::infinity());
  FormatStamp(-std::numeric_limits<double>::infinity());
  FormatStamp(1e300);
  FormatStamp(-1e300);
}

struct ZoneCase {
  int64_t utcSec;
  double local;
};

TEST(FileTimeToLocalDateTime, UsesOffsetOfTheStampsOwnDate) {
  TimeZoneGuard berlin(BerlinZone());
  const ZoneCase cases[] = {
      {1561982400, At(kDay2019_07_01, 14, 0, 0)},  // 2019-07-01 12:00 UTC, summer time
      {1547553600, At(kDay2019_01_15, 13, 0, 0)},  // 2019-01-15 12:00 UTC, winter time
      // Around the switch to summer time at 01:00 UTC on 31.03.2019.
      {1553993999, At(kDay2019_03_31, 1, 59, 59)},
      {1553994000, At(kDay2019_03_31, 3, 0, 0)},
  };
  for (const ZoneCase& c : cases)
    EXPECT_NEAR(FileTimeToLocalDateTime({c.utcSec, 0}), c.local, kTolerance) << c.utcSec;

  LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(FormatStamp(FileTimeToLocalDateTime({1561982400, 0})), "01.07.2019, 14:00:00");
  EXPECT_EQ(FormatStamp(FileTimeToLocalDateTime({1547553600, 0})), "15.01.2019, 13:00:00");
}

TEST(FileTimeToLocalDateTime, KeepsMillisecondsAndDropsTheRest) {
  TimeZoneGuard utc("UTC");
  const ZoneCase cases[] = {
      {0, 25569},
      {1561982400, At(kDay2019_07_01, 12, 0, 0)},
  };
  for (const ZoneCase& c : cases) {
    EXPECT_NEAR(FileTimeToLocalDateTime({c.utcSec, 123999999}), c.local + 0.123 * kSecond,
                kTolerance)
        << c.utcSec;
  }
  LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(FormatStamp(FileTimeToLocalDateTime({1561982409, 999999999})), "01.07.2019, 12:00:09");
}

TEST(FileTimeToLocalDateTime, EarlyStampsReadBackThroughFormatStamp) {
  TimeZoneGuard utc("UTC");
  LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
  // -3804068370 is 15.06.1849 10:20:30 UTC, before day 0 of TDateTime.
  EXPECT_EQ(FormatStamp(FileTimeToLocalDateTime({-3804068370, 0})), "15.06.1849, 10:20:30");
  EXPECT_EQ(FormatStamp(FileTimeToLocalDateTime({-1, 500000000})), "31.12.1969, 23:59:59");
}

TEST(FileTimeToLocalDateTime, UnconvertibleStampGivesZero) {
  TimeZoneGuard utc("UTC");
  EXPECT_EQ(FileTimeToLocalDateTime({std::numeric_limits<int64_t>::max(), 0}), 0.0);
  EXPECT_EQ(FileTimeToLocalDateTime({std::numeric_limits<int64_t>::min(), 0}), 0.0);
}

// Names as shown: complete and unambiguous, whatever bytes they are.
TEST(DisplayText, Table) {
  const std::pair<std::string, QString> cases[] = {
      {"Brief.txt", "Brief.txt"},
      {"Grüße.txt", "Grüße.txt"},
      {"C:\\Daten", "C:\\Daten"},  // a plain name keeps its backslash
      {"line\nbreak.txt", "line\\nbreak.txt"},
      {"tab\there\r", "tab\\there\\r"},
      {"M\xFCller", "M\\xFCller"},
      {"a\\b\xFF", "a\\\\b\\xFF"},  // escaped: the backslash doubled
      {"bell\x07", "bell\\x07"},
      {"rechnung\u202Efdp.exe", "rechnung\\u202Efdp.exe"},
      {"c1\u0085", "c1\\u0085"},
      {"overlong\xC0\xAF", "overlong\\xC0\\xAF"},
      {"surrogate\xED\xA0\x80", "surrogate\\xED\\xA0\\x80"},
      {"cut\xE2\x82", "cut\\xE2\\x82"},
      {"euro\xE2\x82\xAC", "euro€"},
  };
  for (const auto& [bytes, shown] : cases) {
    EXPECT_EQ(DisplayText(bytes), shown) << bytes;
    EXPECT_EQ(NeedsEscapes(bytes), shown != QString::fromUtf8(bytes.data(), qsizetype(bytes.size())))
        << bytes;
  }
  EXPECT_EQ(ByteList("l\n\xE9"), "6C 0A E9");
}

}  // namespace
