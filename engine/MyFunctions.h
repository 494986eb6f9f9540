// SPDX-License-Identifier: GPL-3.0-or-later
// Text forms of sizes, counts, durations and time stamps, and the conversion of
// file-system times into local time. Every figure the program shows goes through here.
#pragma once

#include <QString>
#include <cstdint>

// A local date and time: whole days since 30 December 1899 plus the fraction of the
// day (0.5 is noon).
using TDateTime = double;

// A file-system time stamp as Linux reports it: UTC seconds and nanoseconds since 1970.
struct FileTime {
  int64_t sec = 0;
  int64_t nsec = 0;
};

// "0 Byte", "1,50 KB", "1,000 TB" ...; empty for a negative size. The decimal
// separator is that of the default QLocale.
QString FormatSize(int64_t size);

// Digits grouped in threes: 1234567 gives "1.234.567" with the German texts whatever the
// locale, or the locale's grouping (e.g. "1,234,567") with the English ones.
QString FormatCount(int64_t count);

// How figures read in the program's language: the separator FormatCount puts between
// groups of three digits ("." unless set) and FormatSize's word for bytes ("Byte" unless
// set). Set when the program picks its language, before any thread formats a figure.
void SetFigureStyle(const QString& countSeparator, const QString& byteUnit);

// "hh:mm:ss" with at least two digits each, hours not capped; empty when negative.
QString FormatDuration(int32_t seconds);

// The time separator of the default QLocale (":" in most).
QString TimeSeparator();

// "dd.mm.yyyy, hh:mm:ss"; the colons are the locale's time separator, fractions of
// a second are dropped.
QString FormatStamp(TDateTime stamp);

// The local date-time of a UTC file time, with the time-zone offset in force at the
// stamp's own date.
TDateTime FileTimeToLocalDateTime(FileTime time);
