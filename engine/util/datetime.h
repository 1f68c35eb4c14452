// Date-time values and the calendar, clock and text routines over them.
//
// A date-time is a double counting days since 1899-12-30; the fraction is
// the time of day (0.5 = noon). Negative values follow the Pascal runtime:
// the date is the truncated part and the time is the absolute value of the
// fraction, so -1.25 is 1899-12-29 06:00. The supported dates are
// 0001-01-01 .. 9999-12-31 (proleptic Gregorian).
//
// Every decode sees the value rounded to the nearest millisecond; a time that
// rounds up to 24:00 becomes 00:00 of the next calendar day (forward in time,
// also for negative values). The calendar routines work on that same day, so
// DayOfWeek always agrees with what FormatDateTime shows.
//
// These functions take every argument literally. The script routines that
// read a dt of 0 as "now" make that substitution before calling here, which
// keeps everything below except the clock a pure function of its arguments.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "zym/util/formatsettings.h"
#include "zym/util/ustring.h"

namespace zym {

// Day 0 of the scale, 1899-12-30, lies this many days before 1970-01-01.
inline constexpr int64_t kUnixDateDelta = 25569;
inline constexpr int64_t kMSecsPerDay = 86400000;
// Day numbers of 0001-01-01 and 9999-12-31.
inline constexpr int64_t kMinDateDay = -693593;
inline constexpr int64_t kMaxDateDay = 2958465;

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's
// days_from_civil). The year is shifted to start in March so the leap day
// ends it; 400-year eras of 146097 days make the count exact for any year.
constexpr int64_t DaysFromCivil(int64_t year, int month, int day) noexcept {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;                                  // [0, 399]
  const int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;  // [0, 365]
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;             // [0, 146096]
  return era * 146097 + doe - 719468;
}

struct CivilDate {
  int64_t year;
  int month;  // 1..12
  int day;    // 1..31
};

// The inverse of DaysFromCivil (Hinnant's civil_from_days).
constexpr CivilDate CivilFromDays(int64_t days) noexcept {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;                               // [0, 146096]
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);           // [0, 365]
  const int64_t mp = (5 * doy + 2) / 153;                                // [0, 11], March = 0
  const int day = int(doy - (153 * mp + 2) / 5 + 1);
  const int month = int(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2), month, day};
}

bool IsLeapYear(int64_t year) noexcept;
// 28..31; 0 for a month outside 1..12.
int DaysInMonth(int64_t year, int64_t month) noexcept;

// Encoders. The Try forms leave `result` alone on failure; the others raise
// EConvertError "Invalid argument to date encode" / "... time encode".
bool TryEncodeDate(int64_t year, int64_t month, int64_t day, double& result) noexcept;
double EncodeDate(int64_t year, int64_t month, int64_t day);
bool TryEncodeTime(int64_t hour, int64_t minute, int64_t second, int64_t msec,
                   double& result) noexcept;
double EncodeTime(int64_t hour, int64_t minute, int64_t second, int64_t msec);
// A whole-day date plus a time of day in [0, 1), in the sign convention above.
double ComposeDateTime(double date, double time) noexcept;

struct DateTimeParts {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, msec = 0;
};

// Splits dt at millisecond precision. Outside the supported dates (and for
// NaN or infinities) returns false with every part 0.
bool TryDecodeDateTime(double dt, DateTimeParts& parts) noexcept;
// Decoders as the runtime has them: parts of an unsupported value are all 0.
void DecodeDate(double dt, int& year, int& month, int& day) noexcept;
void DecodeTime(double dt, int& hour, int& minute, int& second, int& msec) noexcept;

// Calendar. A dt outside the supported dates raises EConvertError
// "Date-time value out of range"; results may lie one step beyond the range
// (FirstDayOfNextYear of 9999 is 10000-01-01).
int DayOfWeek(double dt);     // 1 = Sunday .. 7 = Saturday
int DayOfTheWeek(double dt);  // ISO: 1 = Monday .. 7 = Sunday
// Adds `months` (may be negative). A day beyond the end of the target month
// becomes its last day; the time of day is kept exactly. A target outside
// the supported years raises the date encoder's error.
double IncMonth(double dt, int64_t months);
double FirstDayOfYear(double dt);  // all at midnight
double FirstDayOfNextYear(double dt);
double FirstDayOfMonth(double dt);
double FirstDayOfNextMonth(double dt);
double FirstDayOfWeek(double dt);  // the Monday of dt's week
int DayOfYear(double dt);          // 1..366
int MonthOfYear(double dt);
int DayOfMonth(double dt);
// ISO 8601 week (1..53): the week of the Thursday of dt's week, counted from
// 1 January of that Thursday's year.
int WeekNumber(double dt);
// The ISO week-numbering year that WeekNumber counts in.
int YearOfWeek(double dt);

// Clock.
double Now();     // local date and time, to the millisecond
double Date();    // today (local) at midnight
double Time();    // the local time of day
double UTCNow();  // UTC date and time, to the millisecond

// Names and formats FormatSettings does not carry, with English defaults.
// Day arrays start with Sunday.
struct DateTimeNames {
  std::array<UnicodeString, 12> ShortMonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  std::array<UnicodeString, 12> LongMonthNames{
      u"January", u"February", u"March",     u"April",   u"May",      u"June",
      u"July",    u"August",   u"September", u"October", u"November", u"December"};
  std::array<UnicodeString, 7> ShortDayNames{u"Sun", u"Mon", u"Tue", u"Wed",
                                             u"Thu", u"Fri", u"Sat"};
  std::array<UnicodeString, 7> LongDayNames{u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                            u"Thursday", u"Friday", u"Saturday"};
  UnicodeString LongDateFormat = UnicodeString(u"dd\" \"mmmm\" \"yyyy");
  UnicodeString ShortTimeFormat = UnicodeString(u"hh:nn");
  UnicodeString TimeAMString = UnicodeString(u"AM");
  UnicodeString TimePMString = UnicodeString(u"PM");
  // A year written with one or two digits is placed in the 100 years that
  // start this many years before the current year; 0 keeps it as written.
  int TwoDigitYearCenturyWindow = 50;
};

const DateTimeNames& DefaultDateTimeNames();

// The runtime's date-time format language:
//   c                short date, then " " and long time unless it is 00:00:00
//                    (milliseconds are not looked at)
//   d dd             day; ddd dddd short and long day name;
//   ddddd dddddd     short and long date format
//   m mm             month; mmm mmmm short and long month name; right after
//                    h or hh (separators and quoted text between are fine, a
//                    space or another specifier is not) any run of m is the
//                    minute, one or two digits
//   y yy             two-digit year; yyy and longer four digits
//   h hh n nn s ss   hour, minute, second; z one to three digits, zz.. three
//   t tt             short and long time format (where m always is minutes)
//   am/pm a/p ampm   12-hour clock for every h of the format; am/pm and a/p
//                    are written in the case of the format, ampm uses
//                    TimeAMString / TimePMString
//   /  :             the settings' date and time separators
//   "..."  '...'     literal text (an unterminated quote runs to the end)
// Any other character is copied. An empty format means "c". The formats
// that c, ddddd, dddddd, t and tt expand are read one level deep only.
// Raises EConvertError for a dt outside the supported dates.
UnicodeString FormatDateTime(std::u16string_view format, double dt,
                             const FormatSettings& fs = DefaultFormatSettings(),
                             const DateTimeNames& names = DefaultDateTimeNames());
UnicodeString DateToStr(double dt, const FormatSettings& fs = DefaultFormatSettings(),
                        const DateTimeNames& names = DefaultDateTimeNames());
UnicodeString TimeToStr(double dt, const FormatSettings& fs = DefaultFormatSettings(),
                        const DateTimeNames& names = DefaultDateTimeNames());
// Short date and long time; the time is left out when it is 00:00:00.
UnicodeString DateTimeToStr(double dt, const FormatSettings& fs = DefaultFormatSettings(),
                            const DateTimeNames& names = DefaultDateTimeNames());
// "yyyy-mm-dd".
UnicodeString DateToISO8601(double dt, const FormatSettings& fs = DefaultFormatSettings());
// "yyyy-mm-ddThh:nnZ": minutes, no seconds, the value as given (no UTC
// conversion) and the settings' time separator between hours and minutes.
UnicodeString DateTimeToISO8601(double dt, const FormatSettings& fs = DefaultFormatSettings());

// Parsing. A date is two or three numbers joined by the settings' date
// separator, in the order of ShortDateFormat's d, m and y; with two the year
// is the current one. A year of one or two digits goes through the century
// window. A time is h[:n[:s[.z]]] with the time separator and the decimal
// separator (one to three digits of fraction of a second), optionally with
// an AM or PM text before or after. A date-time is a date, a time, or a date,
// blanks and a time. Blanks around numbers and separators are allowed.
//
// `currentYear` completes year-less dates and anchors the window; the
// default, kClockYear, reads the local clock when needed.
inline constexpr int kClockYear = 0;
bool TryStrToDate(std::u16string_view s, double& result,
                  const FormatSettings& fs = DefaultFormatSettings(),
                  const DateTimeNames& names = DefaultDateTimeNames(),
                  int currentYear = kClockYear);
bool TryStrToTime(std::u16string_view s, double& result,
                  const FormatSettings& fs = DefaultFormatSettings(),
                  const DateTimeNames& names = DefaultDateTimeNames());
bool TryStrToDateTime(std::u16string_view s, double& result,
                      const FormatSettings& fs = DefaultFormatSettings(),
                      const DateTimeNames& names = DefaultDateTimeNames(),
                      int currentYear = kClockYear);
// As the Try forms; raise EConvertError "'<s>' is not a valid date",
// "... valid time" and "... valid date and time".
double StrToDate(std::u16string_view s, const FormatSettings& fs = DefaultFormatSettings(),
                 const DateTimeNames& names = DefaultDateTimeNames(),
                 int currentYear = kClockYear);
double StrToTime(std::u16string_view s, const FormatSettings& fs = DefaultFormatSettings(),
                 const DateTimeNames& names = DefaultDateTimeNames());
double StrToDateTime(std::u16string_view s, const FormatSettings& fs = DefaultFormatSettings(),
                     const DateTimeNames& names = DefaultDateTimeNames(),
                     int currentYear = kClockYear);

}  // namespace zym
