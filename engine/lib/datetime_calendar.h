// The calendar routines of the date-time library: week days, leap years,
// month arithmetic, encoding and decoding, first days and ISO 8601 weeks.
//
// A dt outside 0001-01-01 .. 9999-12-31 (or NaN) raises EConvertError
// "Date-time value out of range"; invalid parts given to the encoders raise
// EConvertError "Invalid argument to date encode" / "... time encode".
// The routines marked "0 = now" read a dt of 0 as the current date and time;
// the others take 0 literally (1899-12-30, a Saturday).
#pragma once

#include <cstdint>

namespace zym::lib {

int64_t DayOfWeek(double dt);     // 1 = Sunday .. 7 = Saturday
int64_t DayOfTheWeek(double dt);  // ISO: 1 = Monday .. 7 = Sunday
bool IsLeapYear(int64_t year);    // Gregorian rule
// Adds nb months (negative allowed); a day beyond the end of the target
// month becomes its last day; the time of day is kept.
double IncMonth(double dt, int64_t nb);
void DecodeDate(double dt, int64_t& y, int64_t& m, int64_t& d);
double EncodeDate(int64_t y, int64_t m, int64_t d);
void DecodeTime(double dt, int64_t& h, int64_t& m, int64_t& s, int64_t& ms);
double EncodeTime(int64_t h, int64_t m, int64_t s, int64_t ms);
// At midnight; 0 = now.
double FirstDayOfYear(double dt);
double FirstDayOfNextYear(double dt);
double FirstDayOfMonth(double dt);
double FirstDayOfNextMonth(double dt);  // December goes to January of the next year
double FirstDayOfWeek(double dt);       // the Monday of dt's week
// 0 = now.
int64_t DayOfYear(double dt);  // 1 .. 366
int64_t MonthOfYear(double dt);
int64_t DayOfMonth(double dt);
// ISO 8601 week (1 .. 53): the week of the Thursday of dt's week. 0 = now.
int64_t WeekNumber(double dt);
// The ISO week-numbering year WeekNumber counts in. 0 = now.
int64_t YearOfWeek(double dt);

}  // namespace zym::lib
