#include "zym/lib/datetime_calendar.h"

#include "zym/lib/datetime_clock.h"
#include "zym/util/datetime.h"
#include "zym/util/exceptions.h"

namespace zym::lib {

namespace {

// The decoders of the runtime answer all-zero parts for a value they cannot
// split; a script would read that as a date, so it is an error here, the
// same one the other calendar routines raise.
DateTimeParts CheckedParts(double dt) {
  DateTimeParts p;
  if (!TryDecodeDateTime(dt, p)) RaiseConvertError(UnicodeString(u"Date-time value out of range"));
  return p;
}

}  // namespace

int64_t DayOfWeek(double dt) { return zym::DayOfWeek(dt); }

int64_t DayOfTheWeek(double dt) { return zym::DayOfTheWeek(dt); }

bool IsLeapYear(int64_t year) { return zym::IsLeapYear(year); }

double IncMonth(double dt, int64_t nb) { return zym::IncMonth(dt, nb); }

void DecodeDate(double dt, int64_t& y, int64_t& m, int64_t& d) {
  const DateTimeParts p = CheckedParts(dt);
  y = p.year;
  m = p.month;
  d = p.day;
}

double EncodeDate(int64_t y, int64_t m, int64_t d) { return zym::EncodeDate(y, m, d); }

void DecodeTime(double dt, int64_t& h, int64_t& m, int64_t& s, int64_t& ms) {
  const DateTimeParts p = CheckedParts(dt);
  h = p.hour;
  m = p.minute;
  s = p.second;
  ms = p.msec;
}

double EncodeTime(int64_t h, int64_t m, int64_t s, int64_t ms) { return zym::EncodeTime(h, m, s, ms); }

double FirstDayOfYear(double dt) { return zym::FirstDayOfYear(NowIfZero(dt)); }

double FirstDayOfNextYear(double dt) { return zym::FirstDayOfNextYear(NowIfZero(dt)); }

double FirstDayOfMonth(double dt) { return zym::FirstDayOfMonth(NowIfZero(dt)); }

double FirstDayOfNextMonth(double dt) { return zym::FirstDayOfNextMonth(NowIfZero(dt)); }

double FirstDayOfWeek(double dt) { return zym::FirstDayOfWeek(NowIfZero(dt)); }

int64_t DayOfYear(double dt) { return zym::DayOfYear(NowIfZero(dt)); }

int64_t MonthOfYear(double dt) { return zym::MonthOfYear(NowIfZero(dt)); }

int64_t DayOfMonth(double dt) { return zym::DayOfMonth(NowIfZero(dt)); }

int64_t WeekNumber(double dt) { return zym::WeekNumber(NowIfZero(dt)); }

int64_t YearOfWeek(double dt) { return zym::YearOfWeek(NowIfZero(dt)); }

}  // namespace zym::lib
