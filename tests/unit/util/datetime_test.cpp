// Date-time values: calendar arithmetic over the whole supported range,
// encoding and decoding with millisecond rounding, negative values, the
// calendar routines, FormatDateTime's specifiers, the text conversions and
// their failures, and the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "zym/util/datetime.h"
#include "zym/util/exceptions.h"

using namespace zym;

namespace {

// Checks date-time doubles whose whole part counts days from 1899-12-30 and whose fraction is the
// time of day, added away from zero for negative days. Small helpers build such values and print
// them back through the decoders, so that most tables compare readable text. The calendar is
// walked against a separate reference, while formatting and parsing run through shared table
// checkers that try both the returning and the throwing calls where a pair exists. Tests of
// yearless or two-digit dates pass a fixed year, except where the clock itself is under test.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The year the parse tests treat as the current one.
constexpr int kYear = 2026;

std::string Utf8(std::u16string_view s) { return Utf16ToUtf8(s); }

double D(int y, int m, int d) { return EncodeDate(y, m, d); }

// Goes through ComposeDateTime because a plain sum is wrong before day 0: day -2 at 18:00 is
// -2.75, while -2 + 0.75 would be -1.25, a moment on the following day.
double DT(int y, int m, int d, int h, int n, int s = 0, int ms = 0) {
  return ComposeDateTime(EncodeDate(y, m, d), EncodeTime(h, n, s, ms));
}

// The value's parts as "yyyy-mm-dd hh:nn:ss.zzz", built from the decoders.
std::string Parts(double dt) {
  DateTimeParts p;
  // The success flag is dropped here. A test that must know whether a value decodes calls
  // TryDecodeDateTime itself, as TimesRoundTripOnEveryDay does.
  TryDecodeDateTime(dt, p);
  auto pad = [](int v, size_t width) {
    std::string s = std::to_string(v);
    // The comparison comes first because the subtraction is unsigned: a number wider than its
    // field would wrap to a huge padding length.
    return std::string(s.size() < width ? width - s.size() : 0, '0') + s;
  };
  return pad(p.year, 4) + "-" + pad(p.month, 2) + "-" + pad(p.day, 2) + " " + pad(p.hour, 2) + ":" +
         pad(p.minute, 2) + ":" + pad(p.second, 2) + "." + pad(p.msec, 3);
}

// Passes when f throws EConvertError with exactly this message. An exception of another type is
// not caught here and ends the calling test.
template <typename F>
void ExpectConvertError(F&& f, std::u16string_view message) {
  try {
    f();
    // Records a failure without leaving the function, so the remaining rows of a table still run.
    ADD_FAILURE() << "no EConvertError, expected: " << Utf8(message);
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), UnicodeString(message));
  }
}

// Kept apart from IsLeapYear so that a mistake there cannot hide in the expected values. 1900
// fails the century test, while 2000 passes through the rule for 400.
bool ReferenceLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int ReferenceMonthLength(int64_t y, int m) {
  if (m == 2) return ReferenceLeap(y) ? 29 : 28;
  return (m == 4 || m == 6 || m == 9 || m == 11) ? 30 : 31;
}

// ---- calendar core ----

static_assert(DaysFromCivil(1970, 1, 1) == 0);
// Checked while compiling, like its neighbours. It ties the two day counts together: day 0 of a
// date-time lies kUnixDateDelta days before 1970-01-01.
static_assert(DaysFromCivil(1899, 12, 30) == -kUnixDateDelta);
// 10957 days lead to 2000-01-01, and January with 31 and a leap February with 29 add the other 60.
static_assert(DaysFromCivil(2000, 3, 1) == 11017);
// Day -1 must fall back into the previous year, which needs division that rounds down and not
// toward zero.
static_assert(CivilFromDays(-1).year == 1969 && CivilFromDays(-1).month == 12 && CivilFromDays(-1).day == 31);
// The core works for years that TryEncodeDate refuses. Year -400 is a multiple of 400, so it has a
// 29 February.
static_assert(CivilFromDays(DaysFromCivil(-400, 2, 29)).day == 29);

// Walks every day from 0001-01-01 to 9999-12-31 with an independent
// calendar and checks the encoder, the decoder, the week day and the day of
// the year against it.
TEST(DateTimeCalendar, EveryDayOfTheSupportedRange) {
  int64_t y = 1;
  int m = 1, d = 1;
  int weekDay = 2;  // 0001-01-01 is a Monday
  int dayOfYear = 1;
  int64_t checked = 0;
  for (int64_t day = kMinDateDay; day <= kMaxDateDay; ++day) {
    // A value no date can encode to, so a call that reports success without storing anything fails
    // the next check.
    double encoded = -1e300;
    // ASSERT stops at the first mismatch. Once the two calendars disagree, the days after it would
    // fail as well, and there are millions of them.
    ASSERT_TRUE(TryEncodeDate(y, m, d, encoded)) << y << "-" << m << "-" << d;
    ASSERT_EQ(encoded, double(day)) << y << "-" << m << "-" << d;
    int dy, dm, dd;
    // The time of day is put on away from zero, so the whole part still names the day: -5.75 is
    // day -5, but -5 + 0.75 would be -4.25 and decode as day -4.
    DecodeDate(double(day) + (day < 0 ? -0.75 : 0.75), dy, dm, dd);
    ASSERT_TRUE(dy == y && dm == m && dd == d) << "day " << day << ": " << dy << "-" << dm << "-" << dd;
    ASSERT_EQ(DayOfWeek(double(day)), weekDay) << "day " << day;
    ASSERT_EQ(DayOfYear(double(day)), dayOfYear) << "day " << day;
    ++checked;
    // Runs from 1 for Sunday to 7 for Saturday: 7 % 7 + 1 gives 1 again.
    weekDay = weekDay % 7 + 1;
    ++dayOfYear;
    // Moves the reference on by one day, carrying into month and year. The day of the year
    // restarts with the year and not with the month.
    if (++d > ReferenceMonthLength(y, m)) {
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
        dayOfYear = 1;
      }
    }
  }
  // Equals 2958465 + 693593 + 1, both end days included. It catches range constants that would
  // shorten the walk.
  EXPECT_EQ(checked, 3652059);
  // The reference stands one day past the end, which confirms that it and the day counter covered
  // the same span.
  EXPECT_TRUE(y == 10000 && m == 1 && d == 1);
}

TEST(DateTimeCalendar, LeapYearsAndMonthLengths) {
  struct Case {
    int64_t year;
    bool leap;
  };
  for (const Case& c : std::vector<Case>{{1900, false}, {2000, true}, {2024, true}, {2100, false},
                                         {2023, false}, {1600, true}, {4, true}, {1, false}, {9996, true}}) {
    EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
  }
  struct MonthCase {
    int64_t year, month;
    int days;
  };
  // Months 0 and 13 have 0 days and raise nothing, so a caller can use the result as an upper
  // bound for the day without checking the month first.
  for (const MonthCase& c : std::vector<MonthCase>{{2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29},
                                                   {2024, 4, 30}, {2024, 12, 31}, {2024, 0, 0}, {2024, 13, 0}}) {
    EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
  }
}

// ---- encoding and decoding ----

TEST(DateTimeEncode, ValidAndInvalidDates) {
  struct Valid {
    int64_t y, m, d;
    double value;
  };
  for (const Valid& c : std::vector<Valid>{{1899, 12, 30, 0}, {1970, 1, 1, 25569}, {1, 1, 1, -693593},
                                           {9999, 12, 31, 2958465}, {2024, 2, 29, 45351}, {1899, 12, 29, -1}}) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
  }
  struct Invalid {
    int64_t y, m, d;
  };
  // Covers both sides of each limit, and 29 February in a common year and in 2100. The INT64 rows
  // need the range check to come before any arithmetic, since signed overflow is undefined.
  for (const Invalid& c : std::vector<Invalid>{{0, 1, 1}, {10000, 1, 1}, {-5, 1, 1}, {2024, 0, 1}, {2024, 13, 1},
                                               {2024, 1, 0}, {2024, 1, 32}, {2023, 2, 29}, {2100, 2, 29},
                                               {2024, 4, 31}, {INT64_MAX, 1, 1}, {2024, INT64_MIN, 1},
                                               {2024, 1, INT64_MAX}}) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    // An arbitrary start value shows that a refused date leaves the output alone. The decoders
    // behave differently and clear theirs.
    double untouched = 123.5;
    EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, untouched));
    EXPECT_EQ(untouched, 123.5);
    ExpectConvertError([&] { EncodeDate(c.y, c.m, c.d); }, u"Invalid argument to date encode");
  }
}

TEST(DateTimeEncode, ValidAndInvalidTimes) {
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  EXPECT_EQ(EncodeTime(0, 0, 0, 0), 0.0);
  // Compared exactly: the last millisecond is 86399999 of 86400000. Adding separately rounded
  // fractions for hour, minute and second could miss this double.
  EXPECT_EQ(EncodeTime(23, 59, 59, 999), 86399999.0 / 86400000.0);
  struct Invalid {
    int64_t h, n, s, ms;
  };
  // Hour 24 and second 60 are refused, so neither an end-of-day 24:00 nor a leap second can be
  // encoded.
  for (const Invalid& c : std::vector<Invalid>{{24, 0, 0, 0}, {-1, 0, 0, 0}, {0, 60, 0, 0}, {0, -1, 0, 0},
                                               {0, 0, 60, 0}, {0, 0, 0, 1000}, {0, 0, 0, -1}, {INT64_MAX, 0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.h) + ":" + std::to_string(c.n) + ":" + std::to_string(c.s) + "." +
                 std::to_string(c.ms));
    double untouched = 7.0;
    EXPECT_FALSE(TryEncodeTime(c.h, c.n, c.s, c.ms, untouched));
    EXPECT_EQ(untouched, 7.0);
    ExpectConvertError([&] { EncodeTime(c.h, c.n, c.s, c.ms); }, u"Invalid argument to time encode");
  }
}

// Every second of the day with the milliseconds that sit next to a rounding
// boundary, on days spread over the range (far days have the coarsest
// fractions) and on both sides of day 0.
TEST(DateTimeDecode, TimesRoundTripOnEveryDay) {
  // Stops the loops after five failures. Without the limit, one rounding mistake could print
  // hundreds of thousands of lines.
  int failures = 0;
  // Near day 2958465 neighbouring doubles are about 0.04 ms apart, so the stored fraction is
  // seldom the exact millisecond. A decoder that truncated would often be one millisecond short,
  // and it has to round to the nearest.
  for (int64_t day : {kMinDateDay, int64_t(-1), int64_t(0), int64_t(45418), kMaxDateDay}) {
    // CivilFromDays counts from 1970, hence the shift by kUnixDateDelta. The expected date comes
    // from the core that the static assertions and the full walk cover.
    const CivilDate c = CivilFromDays(day - kUnixDateDelta);
    for (int sec = 0; sec < 86400 && failures < 5; ++sec) {
      for (int ms : {0, 1, 500, 999}) {
        // Splits the second of the day into fields: 3661 becomes 1 hour, 1 minute and 1 second.
        const double dt = ComposeDateTime(double(day), EncodeTime(sec / 3600, sec / 60 % 60, sec % 60, ms));
        DateTimeParts p;
        const bool ok = TryDecodeDateTime(dt, p);
        if (!ok || p.year != c.year || p.month != c.month || p.day != c.day || p.hour != sec / 3600 ||
            p.minute != sec / 60 % 60 || p.second != sec % 60 || p.msec != ms) {
          ADD_FAILURE() << "day " << day << " second " << sec << " ms " << ms << " decoded as " << Parts(dt);
          ++failures;
        }
      }
    }
  }
}

TEST(DateTimeDecode, RoundingAndNegativeValues) {
  struct Case {
    double dt;
    const char* parts;
  };
  // The base for the two rows around the rounding boundary: 0.4 ms more still rounds down to .999,
  // while 0.6 ms more rounds up to midnight of the next day.
  const double lastMs = EncodeTime(23, 59, 59, 999);
  for (const Case& c : std::vector<Case>{
           {-1.25, "1899-12-29 06:00:00.000"},
           {-1.0, "1899-12-29 00:00:00.000"},
           {-0.5, "1899-12-30 12:00:00.000"},
           {0.5, "1899-12-30 12:00:00.000"},
           {-693593.5, "0001-01-01 12:00:00.000"},
           {45000.9999999, "2023-03-15 23:59:59.991"},
           {45000 + lastMs + 0.4 / 86400000, "2023-03-15 23:59:59.999"},
           // Rounding up to 24:00 moves to the next calendar day, forward in
           // time also for negative values.
           {45000 + lastMs + 0.6 / 86400000, "2023-03-16 00:00:00.000"},
           {0.99999999999, "1899-12-31 00:00:00.000"},
           {-1.999999999, "1899-12-30 00:00:00.000"},
           {-0.99999999999, "1899-12-31 00:00:00.000"},
           // ...but not past the last supported day.
           {2958465.99999999, "9999-12-31 23:59:59.999"},
       }) {
    EXPECT_EQ(Parts(c.dt), c.parts) << c.dt;
  }
  // The calendar and the formatter see the same rounded day.
  EXPECT_EQ(DayOfWeek(0.99999999999), 1);
  // The whole part -1 is 29 December, and its fraction rounds up to 24:00. The day moves forward
  // to the 30th, a Saturday, and not to the 28th as rounding the number itself to -2 would
  // suggest.
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz ddd", -1.999999999), u"1899-12-30 00:00:00.000 Sat");
  EXPECT_EQ(ComposeDateTime(D(1899, 12, 29), EncodeTime(6, 0, 0, 0)), -1.25);
  EXPECT_EQ(ComposeDateTime(D(1899, 12, 30), EncodeTime(6, 0, 0, 0)), 0.25);
  // Day -2 with 0.75 of a day put on away from zero.
  EXPECT_EQ(DT(1899, 12, 28, 18, 0), -2.75);
}

TEST(DateTimeDecode, UnsupportedValues) {
  // The first and third values are one day outside the range at either end. NaN compares false
  // with everything, so a check written as "below minimum or above maximum" would let it through.
  for (double dt : {-693594.0, -693594.5, 2958466.0, 1e10, -1e300, kNaN, kInf, -kInf}) {
    SCOPED_TRACE(dt);
    DateTimeParts p;
    // Seeded so that the 0 expected below proves the failed decode cleared the field.
    p.year = 5;
    EXPECT_FALSE(TryDecodeDateTime(dt, p));
    EXPECT_EQ(p.year, 0);
    int y = 1, m = 1, d = 1, h = 1, n = 1, s = 1, ms = 1;
    DecodeDate(dt, y, m, d);
    DecodeTime(dt, h, n, s, ms);
    // DecodeDate and DecodeTime return no status. All fields at zero is their sign of failure, and
    // month 0 or day 0 cannot come from a real date.
    EXPECT_TRUE(y == 0 && m == 0 && d == 0 && h == 0 && n == 0 && s == 0 && ms == 0);
    // Calls that return a date or a text have no spare value to report failure with, so they
    // throw, all with the same message.
    ExpectConvertError([&] { DayOfWeek(dt); }, u"Date-time value out of range");
    ExpectConvertError([&] { WeekNumber(dt); }, u"Date-time value out of range");
    ExpectConvertError([&] { FirstDayOfMonth(dt); }, u"Date-time value out of range");
    ExpectConvertError([&] { IncMonth(dt, 1); }, u"Date-time value out of range");
    ExpectConvertError([&] { FormatDateTime(u"yyyy", dt); }, u"Date-time value out of range");
    ExpectConvertError([&] { DateTimeToStr(dt); }, u"Date-time value out of range");
  }
}

// ---- calendar routines ----

TEST(DateTimeCalendar, EdgeCasesOfTheLibrary) {
  // The two numberings differ: DayOfWeek counts from Sunday as 1 and DayOfTheWeek from Monday as
  // 1. A Monday is therefore 2 in one and 1 in the other.
  EXPECT_EQ(DayOfWeek(D(2024, 1, 1)), 2);
  EXPECT_EQ(DayOfTheWeek(D(2024, 1, 1)), 1);
  // This Sunday closes the week that began on Monday 2020-12-28, so both its week number and its
  // week year belong to 2020. The two calls have to be used together.
  EXPECT_EQ(WeekNumber(D(2021, 1, 3)), 53);
  EXPECT_EQ(YearOfWeek(D(2021, 1, 3)), 2020);
  EXPECT_EQ(WeekNumber(D(2018, 12, 31)), 1);
  EXPECT_EQ(YearOfWeek(D(2018, 12, 31)), 2019);
  // Weeks start on Monday, so a Sunday goes back six days and not forward by one.
  EXPECT_EQ(FirstDayOfWeek(D(2024, 1, 7)), D(2024, 1, 1));
  EXPECT_EQ(FirstDayOfNextMonth(D(2023, 12, 15)), D(2024, 1, 1));
  // February has no 31st, so the day is cut to the last one of the target month.
  EXPECT_EQ(IncMonth(D(2024, 1, 31), 1), D(2024, 2, 29));
  EXPECT_EQ(DayOfYear(D(2024, 12, 31)), 366);
  // The text stops at minutes, and the 9 seconds are dropped. The plain sum is correct here
  // because the day is positive.
  EXPECT_EQ(DateTimeToISO8601(D(2024, 5, 6) + EncodeTime(7, 8, 9, 0)), u"2024-05-06T07:08Z");
  EXPECT_EQ(DayOfWeek(0), 7);  // 1899-12-30 was a Saturday
  EXPECT_EQ(DayOfTheWeek(0), 6);
}

TEST(DateTimeCalendar, WeekDays) {
  struct Case {
    double dt;
    int dayOfWeek, dayOfTheWeek;
  };
  // The time of day must not shift the weekday: one millisecond before midnight is still Monday.
  // The negative rows need a remainder that cannot go below zero, and -6.5 belongs to day -6, not
  // -7.
  for (const Case& c : std::vector<Case>{{D(2024, 5, 5), 1, 7},
                                         {DT(2024, 5, 6, 23, 59, 59, 999), 2, 1},
                                         {D(2024, 5, 8), 4, 3},
                                         {D(2024, 5, 11), 7, 6},
                                         {-1.25, 6, 5},   // 1899-12-29, a Friday
                                         {-6.5, 1, 7},    // 1899-12-24, a Sunday
                                         {-7, 7, 6},
                                         {double(kMinDateDay), 2, 1},
                                         {double(kMaxDateDay), 6, 5}}) {
    EXPECT_EQ(DayOfWeek(c.dt), c.dayOfWeek) << c.dt;
    EXPECT_EQ(DayOfTheWeek(c.dt), c.dayOfTheWeek) << c.dt;
  }
}

TEST(DateTimeCalendar, FirstDaysOfPeriods) {
  struct Case {
    double dt;
    double year, nextYear, month, nextMonth, week;
  };
  // In the last year the next period begins at 2958466. It is returned as a bound, although it
  // lies one day past the range and the other calls refuse it. For -1.25, a Friday, the week
  // starts on 25 December 1899.
  for (const Case& c : std::vector<Case>{
           {DT(2024, 5, 6, 15, 8), D(2024, 1, 1), D(2025, 1, 1), D(2024, 5, 1), D(2024, 6, 1), D(2024, 5, 6)},
           {D(2023, 12, 15), D(2023, 1, 1), D(2024, 1, 1), D(2023, 12, 1), D(2024, 1, 1), D(2023, 12, 11)},
           {DT(2024, 1, 7, 23, 0), D(2024, 1, 1), D(2025, 1, 1), D(2024, 1, 1), D(2024, 2, 1), D(2024, 1, 1)},
           {D(2024, 2, 29), D(2024, 1, 1), D(2025, 1, 1), D(2024, 2, 1), D(2024, 3, 1), D(2024, 2, 26)},
           {-1.25, D(1899, 1, 1), D(1900, 1, 1), D(1899, 12, 1), D(1900, 1, 1), D(1899, 12, 25)},
           {DT(9999, 12, 31, 12, 0), D(9999, 1, 1), 2958466, D(9999, 12, 1), 2958466, D(9999, 12, 27)},
       }) {
    SCOPED_TRACE(Parts(c.dt));
    EXPECT_EQ(FirstDayOfYear(c.dt), c.year);
    EXPECT_EQ(FirstDayOfNextYear(c.dt), c.nextYear);
    EXPECT_EQ(FirstDayOfMonth(c.dt), c.month);
    EXPECT_EQ(FirstDayOfNextMonth(c.dt), c.nextMonth);
    EXPECT_EQ(FirstDayOfWeek(c.dt), c.week);
  }
}

TEST(DateTimeCalendar, DayMonthAndYearParts) {
  struct Case {
    double dt;
    int dayOfYear, month, dayOfMonth;
  };
  // 1 March is day 31 + 29 + 1 = 61 in 2024 and 60 in 2023. Day 0 is 30 December of a common year,
  // the day before its 365th.
  for (const Case& c : std::vector<Case>{{D(2024, 12, 31), 366, 12, 31},
                                         {DT(2023, 12, 31, 18, 0), 365, 12, 31},
                                         {D(2024, 3, 1), 61, 3, 1},
                                         {D(2023, 3, 1), 60, 3, 1},
                                         {0, 364, 12, 30},
                                         {-1.25, 363, 12, 29},
                                         {double(kMinDateDay), 1, 1, 1}}) {
    SCOPED_TRACE(Parts(c.dt));
    EXPECT_EQ(DayOfYear(c.dt), c.dayOfYear);
    EXPECT_EQ(MonthOfYear(c.dt), c.month);
    EXPECT_EQ(DayOfMonth(c.dt), c.dayOfMonth);
  }
}

TEST(DateTimeCalendar, IsoWeeksOfKnownDates) {
  struct Case {
    double dt;
    int week, year;
  };
  // A week belongs to the year that holds its Thursday. 2026-01-01 is a Thursday and opens week 1;
  // 2027-01-01 is a Friday and still falls in week 53 of 2026. 2022-01-01, a Saturday, closes a
  // year of 52 weeks.
  for (const Case& c : std::vector<Case>{{D(2021, 1, 3), 53, 2020},  {D(2018, 12, 31), 1, 2019},
                                         {D(2020, 12, 31), 53, 2020}, {D(2021, 1, 4), 1, 2021},
                                         {D(2026, 1, 1), 1, 2026},    {D(2027, 1, 1), 53, 2026},
                                         {D(2010, 1, 3), 53, 2009},   {D(2008, 12, 29), 1, 2009},
                                         {D(2024, 12, 30), 1, 2025},  {D(2016, 1, 3), 53, 2015},
                                         {D(2022, 1, 1), 52, 2021},   {D(2019, 12, 30), 1, 2020},
                                         {DT(2024, 5, 6, 12, 0), 19, 2024}, {-1.25, 52, 1899},
                                         {double(kMinDateDay), 1, 1}, {double(kMaxDateDay), 52, 9999}}) {
    SCOPED_TRACE(Parts(c.dt));
    EXPECT_EQ(WeekNumber(c.dt), c.week);
    EXPECT_EQ(YearOfWeek(c.dt), c.year);
  }
}

// ISO week 1 is the week that holds 4 January; checks WeekNumber and
// YearOfWeek against that definition on every day of the range.
TEST(DateTimeCalendar, IsoWeeksMatchTheFourthOfJanuaryRule) {
  // Steps back from 4 January to the Monday of its week. For 2020 that day is a Saturday, five
  // days after Monday, which gives 2019-12-30.
  auto week1Monday = [](int64_t year) {
    const int64_t jan4 = DaysFromCivil(year, 1, 4) + kUnixDateDelta;
    // The remainder of a negative number is negative in C++, so 7 is added and the remainder taken
    // again. This keeps the offset within 0 to 6 for years before 1900.
    const int64_t sinceMonday = ((jan4 - 2) % 7 + 7) % 7;  // day 2, 1900-01-01, is a Monday
    return jan4 - sinceMonday;
  };
  int failures = 0;
  // Leaves out seven days at either end of the range. The first and last day themselves are rows
  // of IsoWeeksOfKnownDates.
  for (int64_t day = kMinDateDay + 7; day <= kMaxDateDay - 7 && failures < 5; ++day) {
    const int64_t year = CivilFromDays(day - kUnixDateDelta).year;
    int64_t isoYear = year;
    // The last days of December can already belong to the next year's week 1, as 2018-12-31 does,
    // and the first days of January can still belong to the old year, as 2021-01-03 does.
    if (day >= week1Monday(year + 1)) isoYear = year + 1;
    else if (day < week1Monday(year)) isoYear = year - 1;
    // Counts whole weeks since the Monday of week 1. 2021-01-03 is 370 days after 2019-12-30; 370
    // / 7 is 52, and one more makes week 53.
    const int64_t week = (day - week1Monday(isoYear)) / 7 + 1;
    if (WeekNumber(double(day)) != week || YearOfWeek(double(day)) != isoYear) {
      ADD_FAILURE() << Parts(double(day)) << ": " << WeekNumber(double(day)) << "/" << YearOfWeek(double(day))
                    << ", expected " << week << "/" << isoYear;
      ++failures;
    }
  }
}

TEST(DateTimeCalendar, IncMonth) {
  struct Case {
    double dt;
    int64_t months;
    double expected;
  };
  // The month moves first and the day is cut to fit afterwards: 31 January plus 25 months is
  // February 2026, so the 28th. The row of -24000 months goes back 2000 years to year 24, and 12 *
  // 7975 + 7 reaches December 9999.
  for (const Case& c : std::vector<Case>{
           {D(2024, 1, 31), 1, D(2024, 2, 29)},
           {D(2023, 1, 31), 1, D(2023, 2, 28)},
           {D(2024, 3, 31), -1, D(2024, 2, 29)},
           {D(2024, 3, 31), -13, D(2023, 2, 28)},
           {D(2024, 1, 31), 25, D(2026, 2, 28)},
           {D(2024, 12, 15), 1, D(2025, 1, 15)},
           {D(2024, 1, 15), -1, D(2023, 12, 15)},
           {D(2024, 5, 6), 0, D(2024, 5, 6)},
           {D(2024, 5, 6), -24000, D(24, 5, 6)},
           {D(2024, 5, 6), 12 * 7975 + 7, D(9999, 12, 6)},
           {D(2024, 1, 31) + 0.75, -11, 44985.75},  // 2023-02-28 18:00
           // Negative values keep their time of day across the sign change.
           {-1.25, 1, 30.25},   // 1899-12-29 06:00 -> 1900-01-29 06:00
           {-1.25, 0, -1.25},
           {31.25, -1, 0.25},   // 1900-01-30 06:00 -> 1899-12-30 06:00
           {0.5, -1, -30.5},    // 1899-12-30 12:00 -> 1899-11-30 12:00
           {2.25, -1, -29.25},  // 1900-01-01 06:00 -> 1899-12-01 06:00
       }) {
    EXPECT_EQ(IncMonth(c.dt, c.months), c.expected) << Parts(c.dt) << " + " << c.months;
  }
  const double t = EncodeTime(13, 14, 15, 16);
  EXPECT_EQ(Parts(IncMonth(D(2024, 1, 31) + t, 1)), "2024-02-29 13:14:15.016");
  // The date moves from day 1 to day -30, so the time changes from being added to being
  // subtracted. Carrying the fraction over with its old sign would give a different clock time.
  EXPECT_EQ(Parts(IncMonth(D(1899, 12, 31) + t, -1)), "1899-11-30 13:14:15.016");
  // The third field is a filler, since these calls throw. Month counts at the INT64 limits must be
  // refused without overflowing when added to the current month, and the error is the one
  // EncodeDate uses.
  for (const Case& c : std::vector<Case>{{D(1, 1, 15), -1, 0},
                                         {D(9999, 12, 15), 1, 0},
                                         {D(2024, 5, 6), 100000, 0},
                                         {D(2024, 5, 6), INT64_MAX, 0},
                                         {D(2024, 5, 6), INT64_MIN, 0}}) {
    ExpectConvertError([&] { IncMonth(c.dt, c.months); }, u"Invalid argument to date encode");
  }
}

// ---- FormatDateTime ----

struct FormatCase {
  const char16_t* format;
  double dt;
  const char16_t* expected;
};

void ExpectFormats(const std::vector<FormatCase>& cases, const FormatSettings& fs = DefaultFormatSettings(),
                   const DateTimeNames& names = DefaultDateTimeNames()) {
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(Utf8(c.format));
    try {
      EXPECT_EQ(FormatDateTime(c.format, c.dt, fs, names), UnicodeString(c.expected));
    } catch (const Exception& e) {
      ADD_FAILURE() << "raised: " << e.what();
    }
  }
}

// A moment whose month, day, hour, minute and second have one digit, so padded and unpadded
// specifiers print differently. May is the same in short and long form, which is why other rows
// use November and September for the names.
const double kSample = DT(2024, 5, 6, 7, 8, 9, 45);

TEST(DateTimeFormat, Specifiers) {
  // Base for the rows on when c shows a time. It is left out when the time to the second is
  // 00:00:00, so 999 ms past midnight prints the date alone, and one full second brings the time
  // back.
  const double midnight = D(2024, 5, 6);
  // A run longer than the longest known specifier acts like that specifier: ddddddd prints as
  // dddddd and zzzz as zzz. An empty format means the same as c.
  ExpectFormats({
      {u"c", kSample, u"2024-05-06 07:08:09"},
      {u"cc", kSample, u"2024-05-06 07:08:09"},
      {u"c", midnight, u"2024-05-06"},
      {u"c", midnight + EncodeTime(0, 0, 0, 999), u"2024-05-06"},
      {u"c", midnight + EncodeTime(0, 0, 1, 0), u"2024-05-06 00:00:01"},
      {u"", kSample, u"2024-05-06 07:08:09"},
      {u"d dd ddd dddd", kSample, u"6 06 Mon Monday"},
      {u"ddddd", kSample, u"2024-05-06"},
      {u"dddddd", kSample, u"06 May 2024"},
      {u"ddddddd", kSample, u"06 May 2024"},
      {u"m mm mmm mmmm", kSample, u"5 05 May May"},
      {u"mmmmm", D(2024, 11, 1), u"November"},
      {u"mmm dddd", D(2024, 9, 4), u"Sep Wednesday"},
      {u"y yy yyy yyyy yyyyy", kSample, u"24 24 2024 2024 2024"},
      {u"yy yyyy", D(5, 1, 1), u"05 0005"},
      {u"h hh n nn s ss z zz zzz zzzz", kSample, u"7 07 8 08 9 09 45 045 045 045"},
      {u"hhh nnn sss", kSample, u"07 08 09"},
      {u"t|tt|ttt", kSample, u"07:08|07:08:09|07:08:09"},
      {u"D DD DDD DDDD M MM MMM MMMM YY YYYY H HH N NN S SS Z ZZZ T TT C", kSample,
       u"6 06 Mon Monday 5 05 May May 24 2024 7 07 8 08 9 09 45 045 07:08 07:08:09 2024-05-06 07:08:09"},
      {u"yyyy/mm/dd hh:nn", kSample, u"2024-05-06 07:08"},
      {u"dd/mm", kSample, u"06-05"},
      {u"hh:nn:ss", EncodeTime(9, 5, 7, 999), u"09:05:07"},
      {u"c", -1.25, u"1899-12-29 06:00:00"},
      {u"c", 0, u"1899-12-30"},
      {u"c", double(kMinDateDay), u"0001-01-01"},
      {u"dddd", -1.25, u"Friday"},
  });
}

TEST(DateTimeFormat, LiteralsAndOtherCharacters) {
  // Either kind of quote starts literal text and the other kind may appear inside it. A doubled
  // quote closes and reopens the text and adds no quote character, and an unclosed one runs to the
  // end. In x/y:z the slash and colon stand for the configured separators, giving x-24:45.
  ExpectFormats({
      {u"\"yyyy\" 'mm' dd", kSample, u"yyyy mm 06"},
      {u"\"unterminated", kSample, u"unterminated"},
      {u"'un", kSample, u"un"},
      {u"\"a\"\"b\"", kSample, u"ab"},
      {u"'a''b'", kSample, u"ab"},
      {u"\"it's\"", kSample, u"it's"},
      {u"'say \"x\"'", kSample, u"say \"x\""},
      {u"''\"\"", kSample, u""},
      // Characters that are no specifier are copied as written.
      {u"x/y:z", kSample, u"x-24:45"},
      {u"[b-q-w-k] 1%! \u00e9", kSample, u"[b-q-w-k] 1%! \u00e9"},
      {u"yyyy'T'hh", kSample, u"2024T07"},
  });
}

// m and mm right after h or hh are minutes; separators and quoted text may
// sit between them, a space or another specifier may not.
TEST(DateTimeFormat, MinutesAfterHours) {
  // Whether m is a minute depends on what came before it. In h:ss:m the seconds end the link to
  // the hour, so m prints the month 5. A run of three after h still counts as minutes, printed as
  // 08, while a space before mmmm gives the month name.
  ExpectFormats({
      {u"hh:mm", kSample, u"07:08"},
      {u"h:m", kSample, u"7:8"},
      {u"h-m h/m h.m h,m h;m h_m h::m", kSample, u"7-8 7-8 7.8 7,8 7;8 7_8 7::8"},
      {u"hm hhmm", kSample, u"78 0708"},
      {u"h\"x\"m h' 'm h''m", kSample, u"7x8 7 8 78"},
      {u"hxm", kSample, u"7x8"},
      {u"hmmm h:mmm", kSample, u"708 7:08"},
      {u"hh mm", kSample, u"07 05"},
      {u"h: m", kSample, u"7: 5"},
      {u"h :m", kSample, u"7 :5"},
      {u"h \"x\" m", kSample, u"7 x 5"},
      {u"hdm", kSample, u"765"},
      {u"h:ss:m h:nn:m", kSample, u"7:09:5 7:08:5"},
      {u"mm:ss nn:mm", kSample, u"05:09 08:05"},
      {u"h mmmm", kSample, u"7 May"},
  });
}

TEST(DateTimeFormat, TwelveHourClock) {
  auto at = [](int h, int n) { return D(2024, 5, 6) + EncodeTime(h, n, 0, 0); };
  // With a marker, hour 0 prints as 12 and hour 13 as 1. am/pm and a/p copy the half that applies,
  // in the letter case written in the format, while ampm takes its text from the names and ignores
  // the case of the format.
  ExpectFormats({
      {u"hh:nn am/pm", at(7, 8), u"07:08 am"},
      {u"hh:nn AM/PM", at(7, 8), u"07:08 AM"},
      {u"hh:nn Am/pM", at(7, 8), u"07:08 Am"},
      {u"aM/Pm", at(15, 0), u"Pm"},
      {u"h a/p|h A/P", at(7, 8), u"7 a|7 A"},
      {u"a/P", at(15, 0), u"P"},
      {u"h ampm|h AMPM|AmPm", at(15, 8), u"3 PM|3 PM|PM"},
      {u"hh:nn am/pm", at(0, 8), u"12:08 am"},
      {u"h am/pm", at(12, 0), u"12 pm"},
      {u"hh:nn am/pm", at(13, 8), u"01:08 pm"},
      {u"hh:nn am/pm", at(23, 8), u"11:08 pm"},
      // The marker applies to every hour of its format, before it too, but
      // not inside quotes and not to expanded formats.
      {u"am/pm hh", at(23, 8), u"pm 11"},
      {u"hh am/pm hh", at(23, 8), u"11 pm 11"},
      {u"a/p h|ampm h", at(15, 8), u"p 3|PM 3"},
      {u"\"am/pm\" h", at(15, 8), u"am/pm 15"},
      {u"tt am/pm", at(15, 0), u"15:00:00 pm"},
      {u"am/pmam/pm", at(16, 48), u"pmpm"},
      {u"a/px", at(0, 0), u"ax"},
  });
  DateTimeNames names;
  // These two texts replace AM and PM where the format says ampm. They end in a full stop, which
  // has to come out as plain text.
  names.TimeAMString = u"vorm.";
  names.TimePMString = u"nachm.";
  ExpectFormats({{u"h ampm", at(9, 0), u"9 vorm."}, {u"h ampm", at(21, 0), u"9 nachm."}},
                DefaultFormatSettings(), names);
}

TEST(DateTimeFormat, ExpandedFormatsAndSettings) {
  const double dt = DT(2024, 5, 6, 15, 8, 9, 45);
  {
    FormatSettings fs;
    fs.LongTimeFormat = u"mm:ss";  // m is a minute inside a time format
    // The same letters give two results under one setting: 08 when they come from the time format
    // behind tt, and 05 when they stand in the outer format.
    ExpectFormats({{u"tt", dt, u"08:09"}, {u"mm", dt, u"05"}}, fs);
    fs.LongTimeFormat = u"h mm";
    ExpectFormats({{u"tt", dt, u"15 08"}}, fs);
    fs.LongTimeFormat = u"hh:nn:ss am/pm";
    // A marker inside the expanded format switches that format to the 12-hour clock. In the other
    // direction it has no effect: in TwelveHourClock, tt am/pm keeps 15.
    ExpectFormats({{u"tt", dt, u"03:08:09 pm"}, {u"c", dt, u"2024-05-06 03:08:09 pm"}}, fs);
    // Expanded formats are read one level deep.
    fs.LongTimeFormat = u"tt";
    // A time format that refers to itself expands to nothing, so it cannot recurse without end.
    ExpectFormats({{u"tt", dt, u""}}, fs);
    fs.LongTimeFormat = u"hh:nn:ss";
    fs.ShortDateFormat = u"ddddd";
    // The date half of c is empty for the same reason, but the space between date and time is
    // still written.
    ExpectFormats({{u"c", dt, u" 15:08:09"}, {u"ddddd", dt, u""}}, fs);
  }
  {
    DateTimeNames names;
    // h:mm works in a date format as well, so mm is 05 at the start and 08 after the hour.
    names.LongDateFormat = u"mm/dd yy h:mm";
    names.ShortTimeFormat = u"h.nn";
    ExpectFormats({{u"dddddd", dt, u"05-06 24 15:08"}, {u"t", dt, u"15.08"}}, DefaultFormatSettings(), names);
  }
  {
    FormatSettings fs;
    // A slash in a format stands for this character and a colon for the time separator. A hyphen
    // is plain text, which is why yyyy-mm-dd below keeps its hyphens.
    fs.DateSeparator = u'/';
    fs.TimeSeparator = u'.';
    fs.ShortDateFormat = u"dd/mm/yyyy";
    fs.LongTimeFormat = u"hh:nn:ss";
    DateTimeNames names;
    // The name arrays start at 0, so May is index 4. The days start with Sunday, which puts Monday
    // at 1, one less than DayOfWeek returns.
    names.LongMonthNames[4] = u"Mai";
    names.LongDayNames[1] = u"Montag";
    ExpectFormats({{u"dddd d. mmmm yyyy hh:nn", kSample, u"Montag 6. Mai 2024 07.08"},
                   {u"c", kSample, u"06/05/2024 07.08.09"},
                   {u"yyyy-mm-dd", kSample, u"2024-05-06"}},
                  fs, names);
    EXPECT_EQ(DateToISO8601(kSample, fs), u"2024-05-06");
    EXPECT_EQ(DateTimeToISO8601(kSample, fs), u"2024-05-06T07.08Z");
  }
}

TEST(DateTimeFormat, StandardTexts) {
  struct Case {
    double dt;
    const char16_t *date, *time, *dateTime, *iso;
  };
  // Text drops what it does not show and never rounds it up: 59.999 seconds prints as 59, and the
  // last row, 0.864 seconds before midnight, stays on 9999-12-31. TimeToStr writes 00:00:00 at
  // midnight, where DateTimeToStr leaves the time out.
  for (const Case& c : std::vector<Case>{
           {kSample, u"2024-05-06", u"07:08:09", u"2024-05-06 07:08:09", u"2024-05-06T07:08Z"},
           {D(2024, 5, 6), u"2024-05-06", u"00:00:00", u"2024-05-06", u"2024-05-06T00:00Z"},
           {DT(2024, 5, 6, 7, 8, 59, 999), u"2024-05-06", u"07:08:59", u"2024-05-06 07:08:59", u"2024-05-06T07:08Z"},
           {0, u"1899-12-30", u"00:00:00", u"1899-12-30", u"1899-12-30T00:00Z"},
           {0.5, u"1899-12-30", u"12:00:00", u"1899-12-30 12:00:00", u"1899-12-30T12:00Z"},
           {-1, u"1899-12-29", u"00:00:00", u"1899-12-29", u"1899-12-29T00:00Z"},
           {-1.5, u"1899-12-29", u"12:00:00", u"1899-12-29 12:00:00", u"1899-12-29T12:00Z"},
           {-1.25, u"1899-12-29", u"06:00:00", u"1899-12-29 06:00:00", u"1899-12-29T06:00Z"},
           {2958465.99999, u"9999-12-31", u"23:59:59", u"9999-12-31 23:59:59", u"9999-12-31T23:59Z"},
       }) {
    SCOPED_TRACE(Parts(c.dt));
    EXPECT_EQ(DateToStr(c.dt), c.date);
    EXPECT_EQ(TimeToStr(c.dt), c.time);
    EXPECT_EQ(DateTimeToStr(c.dt), c.dateTime);
    EXPECT_EQ(DateToISO8601(c.dt), c.date);
    EXPECT_EQ(DateTimeToISO8601(c.dt), c.iso);
  }
}

// ---- parsing ----

struct ParseCase {
  const char16_t* text;
  const char* parts;  // nullptr: the text is refused
};

void ExpectDates(const std::vector<ParseCase>& cases, const FormatSettings& fs = DefaultFormatSettings(),
                 const DateTimeNames& names = DefaultDateTimeNames(), int year = kYear) {
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    // The start value is a valid date that no row expects. It exposes a success that stored
    // nothing, and a refusal that wrote to the output.
    double v = -7;
    const bool ok = TryStrToDate(c.text, v, fs, names, year);
    if (c.parts) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(Parts(v), c.parts);
      // The throwing call must give the same double as the one that returns a flag, and fail on
      // the same texts.
      EXPECT_EQ(StrToDate(c.text, fs, names, year), v);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(v, -7);
      // The message quotes the text as it was passed, blanks included.
      ExpectConvertError([&] { StrToDate(c.text, fs, names, year); },
                         u"'" + UnicodeString(c.text) + u"' is not a valid date");
    }
  }
}

void ExpectTimes(const std::vector<ParseCase>& cases, const FormatSettings& fs = DefaultFormatSettings(),
                 const DateTimeNames& names = DefaultDateTimeNames()) {
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    double v = -7;
    const bool ok = TryStrToTime(c.text, v, fs, names);
    if (c.parts) {
      EXPECT_TRUE(ok);
      // A bare time has day 0 as its date, so the expected parts begin with 1899-12-30.
      EXPECT_EQ(Parts(v), c.parts);
      EXPECT_EQ(StrToTime(c.text, fs, names), v);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(v, -7);
      ExpectConvertError([&] { StrToTime(c.text, fs, names); },
                         u"'" + UnicodeString(c.text) + u"' is not a valid time");
    }
  }
}

TEST(DateTimeParse, Dates) {
  // The number of digits decides how a year is read: 24 is moved into the window as 2024, while
  // 024 is the year 24. Without a year the current one must make a real date, so 2-29 fails in
  // 2026. Nothing is skipped over or guessed: a missing part, a doubled separator, a sign or a
  // full-width digit refuses the text.
  ExpectDates({
      {u"2024-05-06", "2024-05-06 00:00:00.000"},
      {u"2024-5-6", "2024-05-06 00:00:00.000"},
      {u" 2024-05-06 ", "2024-05-06 00:00:00.000"},
      {u"2024 -05- 06\t", "2024-05-06 00:00:00.000"},
      {u"2024-0005-06", "2024-05-06 00:00:00.000"},
      {u"00000002024-05-06", "2024-05-06 00:00:00.000"},
      {u"1899-12-29", "1899-12-29 00:00:00.000"},
      {u"0001-01-01", "0001-01-01 00:00:00.000"},
      {u"9999-12-31", "9999-12-31 00:00:00.000"},
      {u"2024-02-29", "2024-02-29 00:00:00.000"},
      // Years of one or two digits land in 1976..2075 (window 50, year 2026).
      {u"24-05-06", "2024-05-06 00:00:00.000"},
      {u"75-05-06", "2075-05-06 00:00:00.000"},
      {u"76-05-06", "1976-05-06 00:00:00.000"},
      {u"99-1-1", "1999-01-01 00:00:00.000"},
      {u"00-1-1", "2000-01-01 00:00:00.000"},
      {u"1-1-1", "2001-01-01 00:00:00.000"},
      // Three digits or more are taken as written.
      {u"024-05-06", "0024-05-06 00:00:00.000"},
      {u"100-1-1", "0100-01-01 00:00:00.000"},
      // Without a year: the current one.
      {u"05-06", "2026-05-06 00:00:00.000"},
      {u"2-29", nullptr},
      {u"10000-1-1", nullptr},
      {u"0000-01-01", nullptr},
      {u"99999999999999999999-1-1", nullptr},
      {u"2024-02-30", nullptr},
      {u"2023-02-29", nullptr},
      {u"2024-13-01", nullptr},
      {u"2024-00-01", nullptr},
      {u"6", nullptr},
      {u"", nullptr},
      {u"  ", nullptr},
      {u"abc", nullptr},
      {u"2024/05/06", nullptr},
      {u"2024.05.06", nullptr},
      {u"2024 05 06", nullptr},
      {u"2024-05-06-07", nullptr},
      {u"2024-05-", nullptr},
      {u"-05-06", nullptr},
      {u"2024--05-06", nullptr},
      {u"+2024-05-06", nullptr},
      {u"2024-05-06x", nullptr},
      {u"2024-05-06 12:00", nullptr},
      {u"\uff12\uff10\uff12\uff14-05-06", nullptr},
  });
}

TEST(DateTimeParse, CenturyWindowAndCurrentYear) {
  // The window starts at the current year less 50, which is 1950 for the year 2000. So 50 stays at
  // 1950 and 49, which would fall before it, moves on to 2049.
  ExpectDates({{u"49-1-1", "2049-01-01 00:00:00.000"},
               {u"50-1-1", "1950-01-01 00:00:00.000"},
               {u"5-6", "2000-05-06 00:00:00.000"}},
              DefaultFormatSettings(), DefaultDateTimeNames(), 2000);
  DateTimeNames names;
  // A window of 0 turns the expansion off. 24 is then the year 24, and 0 is refused because no
  // year 0 can be encoded.
  names.TwoDigitYearCenturyWindow = 0;
  ExpectDates({{u"24-05-06", "0024-05-06 00:00:00.000"}, {u"0-1-1", nullptr}}, DefaultFormatSettings(), names);
  // Window 10 in 2026: 2016 .. 2115.
  names.TwoDigitYearCenturyWindow = 10;
  // 15 would give 2015, before the start of the window, so it becomes 2115.
  ExpectDates({{u"16-1-1", "2016-01-01 00:00:00.000"}, {u"15-1-1", "2115-01-01 00:00:00.000"},
               {u"99-1-1", "2099-01-01 00:00:00.000"}},
              DefaultFormatSettings(), names);
  // The clock supplies the year when none is passed.
  double v = 0;
  ASSERT_TRUE(TryStrToDate(u"1-1", v));
  int y, m, d;
  DecodeDate(v, y, m, d);
  // Date() counts from 1899-12-30 and CivilFromDays from 1970-01-01, hence the subtraction.
  EXPECT_EQ(y, CivilFromDays(int64_t(Date()) - kUnixDateDelta).year);
  EXPECT_TRUE(m == 1 && d == 1);
}

TEST(DateTimeParse, DateOrderComesFromTheShortDateFormat) {
  FormatSettings fs;
  fs.DateSeparator = u'/';
  fs.ShortDateFormat = u"dd/mm/yyyy";
  // The order of d, m and y in the format fixes what each number means. 12/31/1999 is refused as
  // month 31 and not swapped into something that fits, and a hyphen does not pass for the slash.
  // Two numbers fill day and month in that same order.
  ExpectDates({{u"06/05/2024", "2024-05-06 00:00:00.000"},
               {u"6/5", "2026-05-06 00:00:00.000"},
               {u"6/5/24", "2024-05-06 00:00:00.000"},
               {u"31/12/1999", "1999-12-31 00:00:00.000"},
               {u"12/31/1999", nullptr},
               {u"2024-05-06", nullptr}},
              fs);
  // The length of each field in the format does not bind the input: yy accepts 2024 and m accepts
  // 12.
  fs.ShortDateFormat = u"m/d/yy";
  ExpectDates({{u"5/6/2024", "2024-05-06 00:00:00.000"}, {u"5/6", "2026-05-06 00:00:00.000"},
               {u"12/31/99", "1999-12-31 00:00:00.000"}},
              fs);
  // Letters inside quotes are not fields.
  fs.DateSeparator = u'.';
  // Read as fields, the D and y of the quoted word would put the day and then the year ahead of
  // the month.
  fs.ShortDateFormat = u"'Day' dd.mm.yyyy";
  ExpectDates({{u"06.05.2024", "2024-05-06 00:00:00.000"}}, fs);
  // A blank separator is any run of blanks.
  fs.DateSeparator = u' ';
  fs.ShortDateFormat = u"dd mm yyyy";
  ExpectDates({{u"06 05 2024", "2024-05-06 00:00:00.000"},
               {u" 6  5\t2024 ", "2024-05-06 00:00:00.000"},
               {u"06-05-2024", nullptr}},
              fs);
}

TEST(DateTimeParse, Times) {
  // A fraction follows seconds and has one to three digits, read by place: .5 is 500 ms and .05 is
  // 50 ms. With a marker the hour must be 1 to 12, where 12 AM is 0 and 12 PM stays 12. The marker
  // may stand before or after the time but not both, and a single letter is not enough.
  ExpectTimes({
      {u"07:08:09", "1899-12-30 07:08:09.000"},
      {u"7:8:9", "1899-12-30 07:08:09.000"},
      {u"07:08", "1899-12-30 07:08:00.000"},
      {u"07", "1899-12-30 07:00:00.000"},
      {u" 07 : 08 ", "1899-12-30 07:08:00.000"},
      // Digits after the decimal separator are a fraction of a second.
      {u"7:08:09.5", "1899-12-30 07:08:09.500"},
      {u"7:08:09.05", "1899-12-30 07:08:09.050"},
      {u"7:08:09.123", "1899-12-30 07:08:09.123"},
      {u"23:59:59.999", "1899-12-30 23:59:59.999"},
      {u"7:08 PM", "1899-12-30 19:08:00.000"},
      {u"7:08 pm", "1899-12-30 19:08:00.000"},
      {u"7:08PM", "1899-12-30 19:08:00.000"},
      {u"11:30:15 pm", "1899-12-30 23:30:15.000"},
      {u"12:00 AM", "1899-12-30 00:00:00.000"},
      {u"12:00 PM", "1899-12-30 12:00:00.000"},
      {u"7 AM", "1899-12-30 07:00:00.000"},
      {u"AM 7:08", "1899-12-30 07:08:00.000"},
      {u"pm 7:08", "1899-12-30 19:08:00.000"},
      {u"7:08:09.1234", nullptr},
      {u"7:08:09,123", nullptr},
      {u"24:00:00", nullptr},
      {u"12:60", nullptr},
      {u"12:00:60", nullptr},
      {u"13:00 PM", nullptr},
      {u"0:00 AM", nullptr},
      {u"7:08 A", nullptr},
      {u"7:08 P", nullptr},
      {u"7:08 xM", nullptr},
      {u"AM 7:08 PM", nullptr},
      {u"PM", nullptr},
      {u"", nullptr},
      {u"7::8", nullptr},
      {u"7:", nullptr},
      {u":8", nullptr},
      {u"-1:00", nullptr},
      {u"7.08", nullptr},
      {u"07:08:09:10", nullptr},
      {u"1:2:3.", nullptr},
      {u"1:2:3.x", nullptr},
      {u"1:2.5", nullptr},
      {u"1.5", nullptr},
      {u"99999999999999999999", nullptr},
  });
}

TEST(DateTimeParse, TimesWithOtherSettings) {
  FormatSettings fs;
  fs.TimeSeparator = u'.';
  fs.DecimalSeparator = u',';
  DateTimeNames names;
  names.TimeAMString = u"vorm.";
  names.TimePMString = u"nachm.";
  // The configured markers match in any letter case, and plain PM still works beside them. The
  // full stop at the end of each marker must be taken as part of it and not as a time separator.
  ExpectTimes({{u"7.08.09,5", "1899-12-30 07:08:09.500"},
               {u"7.08 nachm.", "1899-12-30 19:08:00.000"},
               {u"7.08 NACHM.", "1899-12-30 19:08:00.000"},
               {u"7.08 PM", "1899-12-30 19:08:00.000"},
               {u"vorm. 12.30", "1899-12-30 00:30:00.000"},
               {u"7:08", nullptr},
               {u"7.08.09.5", nullptr}},
              fs, names);
}

TEST(DateTimeParse, DateTimes) {
  struct Case {
    const char16_t* text;
    const char* parts;
  };
  // Blanks separate date and time. A date alone means midnight and a time alone means day 0, while
  // the letter T is not accepted between them. If either half is invalid, the whole text is
  // refused.
  for (const Case& c : std::vector<Case>{
           {u"2024-05-06 07:08:09", "2024-05-06 07:08:09.000"},
           {u"2024-05-06", "2024-05-06 00:00:00.000"},
           {u"2024-05-06  07:08", "2024-05-06 07:08:00.000"},
           {u" 2024-05-06 7:08 ", "2024-05-06 07:08:00.000"},
           {u"2024-05-06 07:08 PM", "2024-05-06 19:08:00.000"},
           {u"2024-05-06 07:08:09.250", "2024-05-06 07:08:09.250"},
           {u"05-06 07:08", "2026-05-06 07:08:00.000"},
           {u"1-1-1 23:59:59.999", "2001-01-01 23:59:59.999"},
           {u"07:08", "1899-12-30 07:08:00.000"},
           {u"7 PM", "1899-12-30 19:00:00.000"},
           {u"2024-05-06T07:08", nullptr},
           {u"2024-05-06 x", nullptr},
           {u"2024-02-30 07:08", nullptr},
           {u"2024-05-06 25:00", nullptr},
           {u"2024-05-06 07:08 09", nullptr},
           {u"", nullptr},
       }) {
    SCOPED_TRACE(Utf8(c.text));
    double v = -7;
    const bool ok = TryStrToDateTime(c.text, v, DefaultFormatSettings(), DefaultDateTimeNames(), kYear);
    if (c.parts) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(Parts(v), c.parts);
    } else {
      EXPECT_FALSE(ok);
      // The error names the whole text and speaks of a date and time, even when just one half was
      // wrong.
      ExpectConvertError([&] { StrToDateTime(c.text, DefaultFormatSettings(), DefaultDateTimeNames(), kYear); },
                         u"'" + UnicodeString(c.text) + u"' is not a valid date and time");
    }
  }
  // Negative values: the time is added away from zero.
  EXPECT_EQ(StrToDateTime(u"1899-12-29 06:00"), -1.25);
  // The same clock time as the line above with the opposite sign of fraction, since 30 December is
  // day 0.
  EXPECT_EQ(StrToDateTime(u"1899-12-30 06:00"), 0.25);
  EXPECT_EQ(StrToDateTime(u"1899-12-28 18:00"), -2.75);
}

// Text written by the formatters reads back as the same moment.
TEST(DateTimeParse, RoundTripsThroughText) {
  const FormatSettings& fs = DefaultFormatSettings();
  int failures = 0;
  // Samples about 3660 days across the range. The step shares no factor with 7 or 12, so weekdays
  // and positions within the year vary.
  for (int64_t day = kMinDateDay; day <= kMaxDateDay && failures < 5; day += 997) {
    // Derives a time from the day number, so the times are spread out and a failure repeats on the
    // next run. For days before 0 the remainder is negative, and the next line removes the sign.
    const int64_t ms = (day * 7919) % kMSecsPerDay;
    const int64_t msAbs = ms < 0 ? -ms : ms;
    const double time = EncodeTime(msAbs / 3600000, msAbs / 60000 % 60, msAbs / 1000 % 60, msAbs % 1000);
    const double dt = ComposeDateTime(double(day), time);
    const double date = StrToDate(DateToStr(dt));
    const double back = StrToDateTime(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", dt, fs));
    const double seconds = StrToDateTime(DateTimeToStr(dt));
    // Moments are compared as text because the doubles may differ in their last bits.
    // DateTimeToStr drops the milliseconds, so that comparison uses the first 19 characters, up to
    // the seconds.
    if (date != double(day) || Parts(back) != Parts(dt) || Parts(seconds).substr(0, 19) != Parts(dt).substr(0, 19)) {
      ADD_FAILURE() << Parts(dt) << ": " << Parts(date) << " / " << Parts(back) << " / " << Parts(seconds);
      ++failures;
    }
  }
}

// ---- clock ----

double EpochMsToDateTime(int64_t ms) { return double(ms) / double(kMSecsPerDay) + double(kUnixDateDelta); }

int64_t EpochMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

TEST(DateTimeClock, UtcNowFollowsTheSystemClock) {
  // Slack for the bracket below: the clock readings are cut to whole milliseconds, and the
  // conversion to days rounds as well.
  const double oneMs = 1.0 / double(kMSecsPerDay);
  // Reads the clock before and after UTCNow, so the result must lie between two known moments
  // however slowly the test runs.
  const double before = EpochMsToDateTime(EpochMs());
  const double utc = UTCNow();
  const double after = EpochMsToDateTime(EpochMs());
  EXPECT_GE(utc, before - oneMs);
  EXPECT_LE(utc, after + oneMs);
}

TEST(DateTimeClock, DateAndTimeSplitNow) {
  // Date, Now and Time read the clock separately, so they can fall on both sides of midnight.
  // Another attempt moves past it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const double d1 = Date();
    const double now = Now();
    const double t = Time();
    const double d2 = Date();
    if (d1 != d2) continue;  // crossed midnight
    // Date carries no fraction and matches the whole part of Now, as long as both calls fell on
    // the same day.
    EXPECT_EQ(d1, std::trunc(d1));
    EXPECT_EQ(std::trunc(now), d1);
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 1.0);
    // Allows two seconds between the calls to Now and Time, written as a fraction of a day.
    EXPECT_NEAR(t, now - d1, 2.0 / 86400);
    return;
  }
  // Reached when all three attempts saw the date change, since a completed attempt returns above.
  ADD_FAILURE() << "the date kept changing";
}

#if !defined(_WIN32)
// Now is local time: under a zone 5:30 ahead of UTC it runs 5:30 ahead of UTCNow.
TEST(DateTimeClock, NowIsLocalTime) {
  const char* old = std::getenv("TZ");
  // Copied before setenv runs, because the pointer from getenv may no longer be valid once the
  // variable is changed.
  const std::string saved = old ? old : "";
  // POSIX counts these offsets westward, so -05:30 means 5:30 ahead of UTC. The angle brackets
  // allow a sign and digits in the zone's name.
  setenv("TZ", "<+0530>-05:30", 1);
  // Makes the C library read the changed variable. It is called again after the restore, so later
  // tests in this process get the original zone back.
  tzset();
  const double offset = Now() - UTCNow();
  // A variable that was not set before is removed and not set to empty text, since the two can
  // mean different zones. The restore comes before the check, so a failure cannot leave the zone
  // changed.
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  // 5.5 hours are about 0.22917 of a day. The two seconds of tolerance cover the gap between the
  // two clock readings.
  EXPECT_NEAR(offset, 5.5 / 24, 2.0 / 86400);
}
#endif

}  // namespace
