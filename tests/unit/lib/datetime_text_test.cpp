// The date-time library's text conversions with the default regional
// settings and with changed ones: the ISO 8601 forms, round trips through
// the parsers, the parse errors and the Def forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "zym/lib/datetime_calendar.h"
#include "zym/lib/datetime_text.h"
#include "zym/util/datetime.h"
#include "zym/util/exceptions.h"
#include "zym/util/formatsettings.h"

using namespace zym;

namespace {

const FormatSettings& Default() { return DefaultFormatSettings(); }

// Day-first dates with slashes and a dot between hours and minutes.
FormatSettings Dotted() {
  // Each separator differs from the default "-", ":" and ".", so a routine that ignores its
  // settings argument shows up. The decimal comma also keeps fractions apart from the dot between
  // hours and minutes, as in "07.08.09,5".
  FormatSettings fs;
  fs.DateSeparator = u'/';
  fs.TimeSeparator = u'.';
  fs.DecimalSeparator = u',';
  fs.ShortDateFormat = UnicodeString(u"dd/mm/yyyy");
  fs.LongTimeFormat = UnicodeString(u"hh:nn:ss");
  return fs;
}

// Plain addition is right only from 1899-12-30 on or for midnight. Earlier dates with a time of
// day need ComposeDateTime, as in the round-trip test.
double DT(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return lib::EncodeDate(y, mo, d) + lib::EncodeTime(h, mi, s, ms);
}

UnicodeString U(const char16_t* s) { return UnicodeString(s); }

TEST(DateTimeText, DefaultSettingsFormat) {
  const double dt = DT(2024, 5, 6, 7, 8, 9, 10);
  // The ISO form stops at the minute and appends "Z" without shifting the hour: 07:08:09 becomes
  // "07:08Z".
  EXPECT_EQ(lib::DateTimeToISO8601(dt, Default()), u"2024-05-06T07:08Z");
  EXPECT_EQ(lib::DateToISO8601(dt, Default()), u"2024-05-06");
  EXPECT_EQ(lib::DateTimeToStr(dt, Default()), u"2024-05-06 07:08:09");
  EXPECT_EQ(lib::DateTimeToStr(DT(2024, 5, 6), Default()), u"2024-05-06");  // midnight: no time
  EXPECT_EQ(lib::DateToStr(dt, Default()), u"2024-05-06");
  EXPECT_EQ(lib::TimeToStr(dt, Default()), u"07:08:09");
  // Unlike DateTimeToStr, TimeToStr writes midnight out.
  EXPECT_EQ(lib::TimeToStr(DT(2024, 5, 6), Default()), u"00:00:00");
  // Here 0 is the date 1899-12-30 and does not stand for the current day.
  EXPECT_EQ(lib::DateToStr(0, Default()), u"1899-12-30");
  EXPECT_EQ(lib::DateTimeToISO8601(DT(1, 1, 1), Default()), u"0001-01-01T00:00Z");
  // Seconds are cut off, not rounded. Rounding 23:59:59.999 up would leave the last day of the
  // calendar.
  EXPECT_EQ(lib::DateTimeToISO8601(DT(9999, 12, 31, 23, 59, 59, 999), Default()), u"9999-12-31T23:59Z");
}

TEST(DateTimeText, FormatDateTimeSpecifiers) {
  const double dt = DT(2024, 5, 6, 17, 8, 9, 45);
  // A single letter prints without padding and a doubled one with two digits, so hour 17 and
  // minute 8 give "17:8" or "17:08". With am/pm the hour switches to the 12-hour clock, 17
  // becoming 05. Quoted text is copied unchanged, and an empty format falls back to the date and
  // time form.
  struct Case {
    const char16_t* format;
    const char16_t* expected;
  } cases[] = {
      {u"yyyy-mm-dd hh:nn:ss.zzz", u"2024-05-06 17:08:09.045"},
      {u"yy/m/d", u"24-5-6"},  // "/" is the date separator
      {u"h:n:s", u"17:8:9"},
      {u"dddd d mmmm", u"Monday 6 May"},
      {u"ddd mmm", u"Mon May"},
      {u"hh:nn am/pm", u"05:08 pm"},
      {u"\"day\" d 'of' m", u"day 6 of 5"},
      {u"hh:mm", u"17:08"},  // m right after h is the minute
      {u"", u"2024-05-06 17:08:09"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lib::FormatDateTime(U(c.format), dt, Default()), c.expected) << Utf16ToUtf8(c.format);
  // "/" and ":" in a format are placeholders for the separators of the settings, so ":" comes out
  // as a dot here.
  EXPECT_EQ(lib::FormatDateTime(U(u"yyyy/mm/dd hh:nn"), dt, Dotted()), u"2024/05/06 17.08");
}

TEST(DateTimeText, ChangedSettings) {
  const FormatSettings fs = Dotted();
  const double dt = DT(2024, 5, 6, 7, 8, 9);
  EXPECT_EQ(lib::DateToStr(dt, fs), u"06/05/2024");
  EXPECT_EQ(lib::DateTimeToStr(dt, fs), u"06/05/2024 07.08.09");
  EXPECT_EQ(lib::DateTimeToISO8601(dt, fs), u"2024-05-06T07.08Z");  // the settings' time separator
  // The ISO date keeps its hyphens although the date separator of these settings is "/".
  EXPECT_EQ(lib::DateToISO8601(dt, fs), u"2024-05-06");
  EXPECT_EQ(lib::StrToDate(U(u"06/05/2024"), fs), DT(2024, 5, 6));
  EXPECT_EQ(lib::StrToDateTime(U(u"06/05/2024 07.08.09"), fs), dt);
  // The digits after the decimal separator are a fraction of a second, so ",5" means 500
  // milliseconds and not 5.
  EXPECT_EQ(lib::StrToTime(U(u"07.08.09,5"), fs), lib::EncodeTime(7, 8, 9, 500));
  // A text in the default layout does not fit day-first settings, so the caller's default comes
  // back.
  EXPECT_EQ(lib::StrToDateDef(U(u"2024-05-06"), -1, fs), -1);
}

TEST(DateTimeText, ParsingWithDefaultSettings) {
  // The parsers share one signature, which lets a row name the one to use. Blanks around the parts
  // and missing leading zeros are accepted, and missing seconds count as 0. A time alone given to
  // StrToDateTime yields just the day fraction, that is, a time on day 0.
  struct Case {
    const char16_t* text;
    double (*parse)(const UnicodeString&, const FormatSettings&);
    double expected;
  } cases[] = {
      {u"2024-05-06", lib::StrToDate, DT(2024, 5, 6)},
      {u" 2024 - 5 - 6 ", lib::StrToDate, DT(2024, 5, 6)},
      {u"2024-02-29", lib::StrToDate, DT(2024, 2, 29)},
      {u"0001-01-01", lib::StrToDate, DT(1, 1, 1)},
      {u"07:08:09", lib::StrToTime, lib::EncodeTime(7, 8, 9, 0)},
      {u"7:08", lib::StrToTime, lib::EncodeTime(7, 8, 0, 0)},
      {u"07:08:09.250", lib::StrToTime, lib::EncodeTime(7, 8, 9, 250)},
      {u"5:08 PM", lib::StrToTime, lib::EncodeTime(17, 8, 0, 0)},
      {u"2024-05-06 07:08:09", lib::StrToDateTime, DT(2024, 5, 6, 7, 8, 9)},
      {u"2024-05-06", lib::StrToDateTime, DT(2024, 5, 6)},
      {u"07:08", lib::StrToDateTime, lib::EncodeTime(7, 8, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.parse(U(c.text), Default()), c.expected) << Utf16ToUtf8(c.text);
}

TEST(DateTimeText, ParseErrorsAndDefaults) {
  // Each text goes through the raising parser and its Def partner, which must agree on what is
  // invalid. The rows fail for different reasons: a part out of range, a wrong separator, an empty
  // text, or leftover characters after a valid date. The message quotes the input and names the
  // kind of value expected.
  struct Case {
    const char16_t* text;
    double (*parse)(const UnicodeString&, const FormatSettings&);
    double (*parseDef)(const UnicodeString&, double, const FormatSettings&);
    const char16_t* message;
  } cases[] = {
      {u"2024-13-01", lib::StrToDate, lib::StrToDateDef, u"'2024-13-01' is not a valid date"},
      {u"2023-02-29", lib::StrToDate, lib::StrToDateDef, u"'2023-02-29' is not a valid date"},
      {u"06/05/2024", lib::StrToDate, lib::StrToDateDef, u"'06/05/2024' is not a valid date"},
      {u"", lib::StrToDate, lib::StrToDateDef, u"'' is not a valid date"},
      {u"2024-05-06 x", lib::StrToDate, lib::StrToDateDef, u"'2024-05-06 x' is not a valid date"},
      {u"25:00", lib::StrToTime, lib::StrToTimeDef, u"'25:00' is not a valid time"},
      {u"12:60", lib::StrToTime, lib::StrToTimeDef, u"'12:60' is not a valid time"},
      {u"noon", lib::StrToTime, lib::StrToTimeDef, u"'noon' is not a valid time"},
      {u"x", lib::StrToDateTime, lib::StrToDateTimeDef, u"'x' is not a valid date and time"},
      {u"2024-05-06 25:00", lib::StrToDateTime, lib::StrToDateTimeDef,
       u"'2024-05-06 25:00' is not a valid date and time"},
  };
  for (const Case& c : cases) {
    try {
      c.parse(U(c.text), Default());
      ADD_FAILURE() << Utf16ToUtf8(c.text) << " parsed";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // 42.5 is none of the values these texts could suggest, so getting it back shows that the
    // default was used.
    EXPECT_EQ(c.parseDef(U(c.text), 42.5, Default()), 42.5) << Utf16ToUtf8(c.text);
  }
  // For valid text the default must be ignored.
  EXPECT_EQ(lib::StrToDateDef(U(u"2024-05-06"), 42.5, Default()), DT(2024, 5, 6));
  EXPECT_EQ(lib::StrToTimeDef(U(u"12:00"), 42.5, Default()), 0.5);
  EXPECT_EQ(lib::StrToDateTimeDef(U(u"2024-05-06 12:00"), 42.5, Default()), DT(2024, 5, 6) + 0.5);
}

TEST(DateTimeText, RoundTripsAtSecondPrecision) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 gen(11);
  // Days stop at 28 so that any drawn year and month form a valid date.
  std::uniform_int_distribution<int> year(1, 9999), month(1, 12), day(1, 28), hour(0, 23), sixty(0, 59);
  for (const FormatSettings& fs : {Default(), Dotted()}) {
    for (int i = 0; i < 2000; ++i) {
      const double date = lib::EncodeDate(year(gen), month(gen), day(gen));
      // The milliseconds are 0 because both time formats end at the seconds; a finer time could
      // not survive the trip through text.
      const double time = lib::EncodeTime(hour(gen), sixty(gen), sixty(gen), 0);
      // Before 1899-12-30 the time is subtracted from the (negative) date.
      const double dt = ComposeDateTime(date, time);
      // The comparison is exact: the parser has to rebuild the very same double from the printed
      // fields. For early dates it must also subtract the time, so 1899-12-29 06:00 comes back as
      // -1.25 and not -0.75.
      ASSERT_EQ(lib::StrToDateTime(lib::DateTimeToStr(dt, fs), fs), dt) << dt;
      ASSERT_EQ(lib::StrToDate(lib::DateToStr(dt, fs), fs), date) << dt;
      ASSERT_EQ(lib::StrToTime(lib::TimeToStr(dt, fs), fs), time) << dt;
    }
  }
}

TEST(DateTimeText, ValuesOutsideTheCalendarRaise) {
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        1e7, -1e7};
  for (double dt : bad) {
    // These formatters share one signature, so one loop can run them all. Even TimeToStr, which
    // prints no date, has to refuse a value whose day is outside the calendar.
    for (auto fn : {lib::DateTimeToStr, lib::DateToStr, lib::TimeToStr, lib::DateToISO8601,
                    lib::DateTimeToISO8601}) {
      try {
        fn(dt, Default());
        ADD_FAILURE() << dt << " formatted";
      } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Date-time value out of range");
      }
    }
  }
}

}  // namespace
