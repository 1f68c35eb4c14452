// The calendar routines of the date-time library: week days, ISO weeks
// checked against the C library's %V and %G, leap years, month arithmetic,
// encoding and decoding with their errors, first days, and the routines
// that read a dt of 0 as now.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <string>

#include "zym/lib/datetime_calendar.h"
#include "zym/lib/datetime_clock.h"
#include "zym/util/datetime.h"
#include "zym/util/exceptions.h"

using namespace zym;

namespace {

// A quiet NaN for the range-error cases. No date-time value corresponds to it, and its comparisons
// with numbers are false, so a range check written only as "too small or too large" would let it
// through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The result is a whole number of days counted from 1899-12-30, held in a double, so tests add a
// fraction for the time of day: D(2024, 5, 6) + 0.99 is late on that same day. A date that does
// not exist raises EConvertError, which the leap-year test relies on.
double D(int y, int m, int d) { return lib::EncodeDate(y, m, d); }

// Two outcomes fail here: f returning normally, and an EConvertError with another text. A
// different exception type is not caught and ends the calling test as a failure. ADD_FAILURE and
// EXPECT_EQ are non-fatal, so a table loop goes on to its next case.
template <typename F>
void ExpectConvertError(F&& f, std::u16string_view message, const char* what) {
  try {
    f();
    ADD_FAILURE() << what << ": no EConvertError";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), UnicodeString(message)) << what;
  }
}

TEST(DateTimeCalendar, WeekDaysAndWeeks) {
  // The two day numbers use different scales: dayOfWeek runs from Sunday = 1 to Saturday = 7,
  // dayOfTheWeek from Monday = 1 to Sunday = 7. yearOfWeek is the year that owns the ISO week,
  // which near New Year can differ from the calendar year, so week and yearOfWeek must be read as
  // a pair.
  struct Case {
    double dt;
    int64_t dayOfWeek, dayOfTheWeek, week, yearOfWeek;
  } cases[] = {
      {D(2024, 1, 1), 2, 1, 1, 2024},    // a Monday
      {D(2024, 1, 7), 1, 7, 1, 2024},    // a Sunday
      {D(2021, 1, 3), 1, 7, 53, 2020},   // still in 2020's week 53
      {D(2021, 1, 4), 2, 1, 1, 2021},
      {D(2018, 12, 31), 2, 1, 1, 2019},  // already in 2019's week 1
      {D(2020, 12, 31), 5, 4, 53, 2020},
      {D(2026, 12, 31), 5, 4, 53, 2026},
      {D(2027, 1, 1), 6, 5, 53, 2026},
      {D(2016, 1, 1), 6, 5, 53, 2015},
      {D(2008, 12, 29), 2, 1, 1, 2009},
      {D(2024, 5, 6) + 0.99, 2, 1, 19, 2024},  // the time of day does not matter
      {-1.25, 6, 5, 52, 1899},                 // 1899-12-29 06:00, a Friday
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lib::DayOfWeek(c.dt), c.dayOfWeek) << c.dt;
    EXPECT_EQ(lib::DayOfTheWeek(c.dt), c.dayOfTheWeek) << c.dt;
    EXPECT_EQ(lib::WeekNumber(c.dt), c.week) << c.dt;
    EXPECT_EQ(lib::YearOfWeek(c.dt), c.yearOfWeek) << c.dt;
  }
  // 0 is taken literally here: 1899-12-30 was a Saturday.
  EXPECT_EQ(lib::DayOfWeek(0), 7);
  EXPECT_EQ(lib::DayOfTheWeek(0), 6);
}

TEST(DateTimeCalendar, IsoWeeksAgreeWithTheCLibrary) {
  // Two centuries of consecutive days take in the leap year 2000 and the common year 2100. Whole
  // numbers of this size are exact in a double, so adding 1 does not drift. The checks inside are
  // ASSERTs, so the first mismatch stops the test instead of flooding the log.
  for (double day = D(1901, 1, 1); day <= D(2100, 12, 31); day += 1) {
    // Shifts the day count to start at 1970-01-01 and turns it into seconds: day 25569 gives 0,
    // day 25570 gives 86400. The result is midnight UTC, hence gmtime_r below; local time could
    // land on the neighbouring date.
    const std::time_t t = std::time_t(int64_t(day) - kUnixDateDelta) * 86400;
    std::tm tm{};
    ASSERT_NE(gmtime_r(&t, &tm), nullptr);
    // The longest text looks like "2024 01 1 1", 11 characters and the terminator. strftime
    // returns 0 when the text does not fit, which the next check would report.
    char text[16];
    ASSERT_GT(std::strftime(text, sizeof text, "%G %V %u %w", &tm), 0u);
    int isoYear, isoWeek, isoDay, weekDay;
    // %d reads the zero-padded week "08" as decimal 8; %i would take the leading zero for octal.
    ASSERT_EQ(std::sscanf(text, "%d %d %d %d", &isoYear, &isoWeek, &isoDay, &weekDay), 4);
    ASSERT_EQ(lib::WeekNumber(day), isoWeek) << text;
    ASSERT_EQ(lib::YearOfWeek(day), isoYear) << text;
    ASSERT_EQ(lib::DayOfTheWeek(day), isoDay) << text;
    // %w counts from Sunday = 0, the library from Sunday = 1. In the conversion checked next,
    // Sunday gives (1 + 5) % 7 + 1 = 7 and Monday gives (2 + 5) % 7 + 1 = 1.
    ASSERT_EQ(lib::DayOfWeek(day), weekDay + 1) << text;
    // The ISO day follows from the other numbering.
    ASSERT_EQ(lib::DayOfTheWeek(day), (lib::DayOfWeek(day) + 5) % 7 + 1);
  }
}

TEST(DateTimeCalendar, LeapYears) {
  // The years hit each branch of the Gregorian rule: 2023 is not divisible by 4, 2024 is, 1900 is
  // divisible by 100 but not by 400, and 2000 is divisible by 400. Years 1 and 4 show that the
  // rule is also applied to dates before that calendar was introduced.
  struct Case {
    int64_t year;
    bool leap;
  } cases[] = {{2024, true}, {2023, false}, {2000, true}, {1900, false}, {2100, false},
               {2400, true}, {4, true},     {1, false},   {1600, true},  {1700, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(lib::IsLeapYear(c.year), c.leap) << c.year;
    // The day number of 31 December is the length of the year, so the date arithmetic has to agree
    // with IsLeapYear.
    EXPECT_EQ(lib::DayOfYear(D(int(c.year), 12, 31)), c.leap ? 366 : 365) << c.year;
  }
  // The encoder must follow the same rule: 29 February is refused in 2023 and 1900 and accepted in
  // 2000.
  ExpectConvertError([] { D(2023, 2, 29); }, u"Invalid argument to date encode", "2023-02-29");
  ExpectConvertError([] { D(1900, 2, 29); }, u"Invalid argument to date encode", "1900-02-29");
  EXPECT_NO_THROW(D(2000, 2, 29));
}

TEST(DateTimeCalendar, IncMonth) {
  const double noon = 0.5;
  // When the target month is shorter, the day drops to that month's last day, so 31 January plus 1
  // gives 29 February in 2024 and 28 February in 2023. Years carry in both directions: 17 months
  // back from May 2024 is December 2022. The time of day is kept, as the noon row shows.
  struct Case {
    double dt;
    int64_t nb;
    double expected;
  } cases[] = {
      {D(2024, 1, 31), 1, D(2024, 2, 29)},
      {D(2023, 1, 31), 1, D(2023, 2, 28)},
      {D(2024, 3, 31), -1, D(2024, 2, 29)},
      {D(2024, 5, 31), 1, D(2024, 6, 30)},
      {D(2024, 1, 15) + noon, 12, D(2025, 1, 15) + noon},
      {D(2024, 5, 10), -17, D(2022, 12, 10)},
      {D(2024, 12, 10), 1, D(2025, 1, 10)},
      {D(2024, 2, 29), 0, D(2024, 2, 29)},
      {D(2024, 2, 29), -48, D(2020, 2, 29)},
      {D(2024, 2, 29), -12, D(2023, 2, 28)},
  };
  for (const Case& c : cases) EXPECT_EQ(lib::IncMonth(c.dt, c.nb), c.expected) << c.dt << " + " << c.nb;
  // D(9999, 12, 1) is itself valid; the error comes from stepping into January 10000.
  ExpectConvertError([] { lib::IncMonth(D(9999, 12, 1), 1); }, u"Invalid argument to date encode",
                     "past 9999");
  // A step of this size must end in the ordinary encode error and not wrap around into a year that
  // looks valid.
  ExpectConvertError([] { lib::IncMonth(D(2000, 1, 1), std::numeric_limits<int64_t>::min()); },
                     u"Invalid argument to date encode", "huge step");
  // A NaN fails while the start date is being taken apart, so the message is the range error and
  // not the encode error.
  ExpectConvertError([] { lib::IncMonth(kNaN, 1); }, u"Date-time value out of range", "NaN");
}

TEST(DateTimeCalendar, EncodeAndDecode) {
  EXPECT_EQ(D(1899, 12, 30), 0.0);
  // The first encodable day, and below it the last one, fix the limits of the calendar: years 1 to
  // 9999, or day numbers -693593 to 2958465.
  EXPECT_EQ(D(1, 1, 1), -693593.0);
  EXPECT_EQ(D(9999, 12, 31), 2958465.0);
  EXPECT_EQ(lib::EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(lib::EncodeTime(6, 0, 0, 0), 0.25);

  int64_t y, m, d, h, n, s, ms;
  lib::DecodeDate(D(2024, 2, 29) + lib::EncodeTime(23, 59, 59, 999), y, m, d);
  // Packing the parts into one decimal number checks all three at once: 2024 * 10000 + 2 * 100 +
  // 29 = 20240229.
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
  // The sum cannot hold 10 milliseconds exactly, so decoding has to round to the nearest
  // millisecond; cutting off could give 9.
  lib::DecodeTime(D(2024, 2, 29) + lib::EncodeTime(7, 8, 9, 10), h, n, s, ms);
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 70809010);
  // A time that rounds up to 24:00 belongs to the next day.
  lib::DecodeDate(D(2024, 2, 29) + 0.9999999999, y, m, d);
  // The value lies about 8.6 microseconds before midnight, less than half a millisecond, so it
  // rounds to 24:00. Both decoders must round alike, or the date and the time would be a day
  // apart.
  lib::DecodeTime(D(2024, 2, 29) + 0.9999999999, h, n, s, ms);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240301);
  EXPECT_EQ(h + n + s + ms, 0);
  // Before day 0 the time of day still counts forward from midnight.
  lib::DecodeDate(-1.25, y, m, d);
  // The whole part, -1, is 1899-12-29 and the size of the fraction, 0.25, is 06:00. Taking the
  // floor instead would give 1899-12-28 18:00.
  lib::DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(h, 6);

  // Each call is wrapped in a function so that it throws inside ExpectConvertError and not while
  // the table is built. The message separates the groups: bad parts raise the encode errors, while
  // a NaN or a day number beyond the calendar, such as 1e7, raises the range error.
  struct Bad {
    const char* what;
    std::function<void()> call;
    std::u16string_view message;
  } bad[] = {
      {"EncodeDate(2024, 13, 1)", [] { lib::EncodeDate(2024, 13, 1); }, u"Invalid argument to date encode"},
      {"EncodeDate(2024, 0, 1)", [] { lib::EncodeDate(2024, 0, 1); }, u"Invalid argument to date encode"},
      {"EncodeDate(2024, 4, 31)", [] { lib::EncodeDate(2024, 4, 31); }, u"Invalid argument to date encode"},
      {"EncodeDate(0, 1, 1)", [] { lib::EncodeDate(0, 1, 1); }, u"Invalid argument to date encode"},
      {"EncodeDate(10000, 1, 1)", [] { lib::EncodeDate(10000, 1, 1); }, u"Invalid argument to date encode"},
      {"EncodeTime(24, 0, 0, 0)", [] { lib::EncodeTime(24, 0, 0, 0); }, u"Invalid argument to time encode"},
      {"EncodeTime(0, 60, 0, 0)", [] { lib::EncodeTime(0, 60, 0, 0); }, u"Invalid argument to time encode"},
      {"EncodeTime(0, 0, 0, 1000)", [] { lib::EncodeTime(0, 0, 0, 1000); }, u"Invalid argument to time encode"},
      {"EncodeTime(-1, 0, 0, 0)", [] { lib::EncodeTime(-1, 0, 0, 0); }, u"Invalid argument to time encode"},
      {"DecodeDate(NaN)", [] { int64_t a, b, c; lib::DecodeDate(kNaN, a, b, c); }, u"Date-time value out of range"},
      {"DecodeDate(1e7)", [] { int64_t a, b, c; lib::DecodeDate(1e7, a, b, c); }, u"Date-time value out of range"},
      {"DecodeTime(-1e7)", [] { int64_t a, b, c, e; lib::DecodeTime(-1e7, a, b, c, e); }, u"Date-time value out of range"},
      {"DayOfWeek(1e7)", [] { lib::DayOfWeek(1e7); }, u"Date-time value out of range"},
      {"WeekNumber(NaN)", [] { lib::WeekNumber(kNaN); }, u"Date-time value out of range"},
  };
  for (const Bad& b : bad) ExpectConvertError(b.call, b.message, b.what);
}

TEST(DateTimeCalendar, FirstDaysAndParts) {
  // The double fields are first days, given as whole day numbers, so the 0.3 of the first row has
  // to vanish from the results. The week begins on the Monday on or before dt and may lie in an
  // earlier month: Friday 2024-03-01 belongs to the week of 2024-02-26. That day is number 31 + 29
  // + 1 = 61 of its year.
  struct Case {
    double dt;
    double year, nextYear, month, nextMonth, week;
    int64_t dayOfYear, monthOfYear, dayOfMonth;
  } cases[] = {
      {D(2024, 1, 7) + 0.3, D(2024, 1, 1), D(2025, 1, 1), D(2024, 1, 1), D(2024, 2, 1), D(2024, 1, 1), 7, 1, 7},
      {D(2023, 12, 15), D(2023, 1, 1), D(2024, 1, 1), D(2023, 12, 1), D(2024, 1, 1), D(2023, 12, 11), 349, 12, 15},
      {D(2024, 12, 31), D(2024, 1, 1), D(2025, 1, 1), D(2024, 12, 1), D(2025, 1, 1), D(2024, 12, 30), 366, 12, 31},
      {D(2024, 3, 1), D(2024, 1, 1), D(2025, 1, 1), D(2024, 3, 1), D(2024, 4, 1), D(2024, 2, 26), 61, 3, 1},
      {D(2024, 1, 1), D(2024, 1, 1), D(2025, 1, 1), D(2024, 1, 1), D(2024, 2, 1), D(2024, 1, 1), 1, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lib::FirstDayOfYear(c.dt), c.year) << c.dt;
    EXPECT_EQ(lib::FirstDayOfNextYear(c.dt), c.nextYear) << c.dt;
    EXPECT_EQ(lib::FirstDayOfMonth(c.dt), c.month) << c.dt;
    EXPECT_EQ(lib::FirstDayOfNextMonth(c.dt), c.nextMonth) << c.dt;
    EXPECT_EQ(lib::FirstDayOfWeek(c.dt), c.week) << c.dt;
    EXPECT_EQ(lib::DayOfYear(c.dt), c.dayOfYear) << c.dt;
    EXPECT_EQ(lib::MonthOfYear(c.dt), c.monthOfYear) << c.dt;
    EXPECT_EQ(lib::DayOfMonth(c.dt), c.dayOfMonth) << c.dt;
  }
}

TEST(DateTimeCalendar, ZeroMeansNow) {
  using F = std::function<double(double)>;
  // The integer routines are wrapped to return double so that one table and one loop serve them
  // all; their results are small enough to convert exactly. DayOfWeek and DayOfTheWeek are absent
  // because they read 0 as 1899-12-30.
  struct Case {
    const char* name;
    F fn;
  } cases[] = {
      {"FirstDayOfYear", lib::FirstDayOfYear},
      {"FirstDayOfNextYear", lib::FirstDayOfNextYear},
      {"FirstDayOfMonth", lib::FirstDayOfMonth},
      {"FirstDayOfNextMonth", lib::FirstDayOfNextMonth},
      {"FirstDayOfWeek", lib::FirstDayOfWeek},
      {"DayOfYear", [](double dt) { return double(lib::DayOfYear(dt)); }},
      {"MonthOfYear", [](double dt) { return double(lib::MonthOfYear(dt)); }},
      {"DayOfMonth", [](double dt) { return double(lib::DayOfMonth(dt)); }},
      {"WeekNumber", [](double dt) { return double(lib::WeekNumber(dt)); }},
      {"YearOfWeek", [](double dt) { return double(lib::YearOfWeek(dt)); }},
  };
  for (const Case& c : cases) {
    // The clock may pass midnight between the readings: either side is right.
    const double before = c.fn(lib::Now());
    // A literal reading of 0 would show here, for example as 1899-01-01 from FirstDayOfYear.
    const double atZero = c.fn(0);
    const double after = c.fn(lib::Now());
    EXPECT_TRUE(atZero == before || atZero == after) << c.name;
  }
}

TEST(DateTimeCalendar, Clock) {
  // The date is read before the moment, so now >= date holds even when midnight passes in between.
  const double date = lib::Date();
  const double now = lib::Now();
  const double time = lib::Time();
  EXPECT_EQ(date, std::trunc(date));
  EXPECT_GE(now, date);
  // The extra 1e-6 of a day, about 0.09 seconds, allows for midnight falling between the two
  // readings.
  EXPECT_LT(now, date + 1.0 + 1e-6);
  EXPECT_GE(time, 0.0);
  EXPECT_LT(time, 1.0);
  EXPECT_GT(date, D(2020, 1, 1));
  // UTC differs from local time by a whole time-zone offset of at most 14 hours.
  EXPECT_LE(std::fabs(lib::UTCDateTime() - lib::Now()), 14.0 / 24 + 1e-3);
  EXPECT_EQ(lib::NowIfZero(D(2024, 1, 1)), D(2024, 1, 1));
  // The argument 0 is replaced by a clock reading taken after now, so it cannot be smaller unless
  // the clock is set back during the test.
  EXPECT_GE(lib::NowIfZero(0.0), now);
}

}  // namespace
