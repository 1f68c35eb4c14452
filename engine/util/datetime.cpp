/*
 * Represents date-times as doubles: the whole part numbers the day, and the fraction is the time
 * of day, which runs forward from midnight even when the number is negative. Reading a value goes
 * through a split into day and rounded milliseconds, then into calendar fields that the formatter
 * walks a format string against. Parsing runs the other way: a scanner pulls numbers out of the
 * text, the settings decide which field each one is, and the encode functions validate them and
 * build the double. The Try functions report bad input by returning false, while their plain
 * counterparts raise a convert error. Week, month and year calculations work on whole day numbers,
 * so they need no floating-point care.
 */
#include "zym/util/datetime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "zym/util/exceptions.h"

namespace zym {

namespace {

constexpr std::u16string_view kInvalidDateEncode = u"Invalid argument to date encode";
constexpr std::u16string_view kInvalidTimeEncode = u"Invalid argument to time encode";
constexpr std::u16string_view kDateTimeOutOfRange = u"Date-time value out of range";
// Parse failures quote the text: "'<s>' is not a valid date".
constexpr std::u16string_view kNotValidHead = u"'";
constexpr std::u16string_view kNotValidDate = u"' is not a valid date";
constexpr std::u16string_view kNotValidTime = u"' is not a valid time";
constexpr std::u16string_view kNotValidDateTime = u"' is not a valid date and time";

// These are 64-bit so that products such as hour * kMSecsPerHour are computed in 64 bits even when
// the hour is an int.
constexpr int64_t kMSecsPerHour = 3600000;
constexpr int64_t kMSecsPerMinute = 60000;

// Months IncMonth may move: more than the whole supported range can never
// land on a valid year, and the bound keeps the month arithmetic in range.
constexpr int64_t kMaxMonthStep = 12 * 10000;

// Parsed numbers saturate here, far above any valid field, so overlong digit
// runs fail validation instead of overflowing.
constexpr int64_t kNumberCap = 1000000000;

// Rounds toward negative infinity, where plain / rounds toward zero. FloorDiv(-1, 1000) is -1, not
// 0; the clock and month arithmetic rely on this for values below zero.
int64_t FloorDiv(int64_t a, int64_t b) noexcept {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// For a positive b the result lies in 0 .. b - 1 even when a is negative: FloorMod(-1, 7) is 6.
int64_t FloorMod(int64_t a, int64_t b) noexcept { return a - FloorDiv(a, b) * b; }

// Shifts a day count based on 1970-01-01 to the numbering used by date-time values. It does not
// validate its arguments; TryEncodeDate does that for outside input.
constexpr int64_t DayNumber(int64_t year, int month, int day) noexcept {
  return DaysFromCivil(year, month, day) + kUnixDateDelta;
}

// Inverse of DayNumber: the same shift taken off again before the calendar conversion.
constexpr CivilDate CivilOfDay(int64_t dayNumber) noexcept {
  return CivilFromDays(dayNumber - kUnixDateDelta);
}

// A value cut into its calendar day and the millisecond of that day.
struct DayTime {
  // Negative for days before day 0; ms counts forward from midnight either way.
  int64_t day;
  int32_t ms;  // 0 .. kMSecsPerDay - 1
};

// Rounds to the nearest millisecond. A time that reaches 24:00 moves to the
// next calendar day, which is day + 1 for negative values too (their time
// still runs forward from midnight); at the last supported day it stays at
// 23:59:59.999 instead.
bool SplitDateTime(double dt, DayTime& out) noexcept {
  // Both bounds are exclusive and one day out, because the last day still has a time after it and
  // a negative first day carries its time as a more negative fraction. Written as a negated "in
  // range" test so that NaN, which fails every comparison, is rejected too.
  if (!(dt > double(kMinDateDay - 1) && dt < double(kMaxDateDay + 1))) return false;
  // Truncation, not floor: -1.25 is day -1 at 06:00, so the day is the whole part and the time is
  // the size of the fraction. As a result -0.25 and 0.25 both mean day 0 at 06:00.
  const double whole = std::trunc(dt);
  int64_t day = int64_t(whole);
  int64_t ms = std::llround(std::fabs(dt - whole) * double(kMSecsPerDay));
  // Rounding can produce a full day: 0.999999999999 gives 86400000 ms, which becomes day 1 at
  // 00:00. Without this step ms would break its range and the hour would come out as 24.
  if (ms >= kMSecsPerDay) {
    if (day < kMaxDateDay) {
      ++day;
      ms = 0;
    } else {
      ms = kMSecsPerDay - 1;
    }
  }
  out = {day, int32_t(ms)};
  return true;
}

// Kept out of line and marked cold so that the message building stays out of the callers' normal
// path.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseOutOfRange() {
  RaiseConvertError(UnicodeString(kDateTimeOutOfRange));
}

// Builds the whole message from the head, the caller's text and one of the tails above; the text
// is copied into the message, so the view need not outlive the call.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseNotValid(std::u16string_view s,
                                                          std::u16string_view tail) {
  UnicodeString msg(kNotValidHead);
  msg.Append(s);
  msg.Append(tail);
  RaiseConvertError(std::move(msg));
}

// Common entry for functions that raise instead of returning false; out-of-range values and NaN
// both end in the convert error.
DayTime CheckedSplit(double dt) {
  DayTime t;
  if (!SplitDateTime(dt, t)) RaiseOutOfRange();
  return t;
}

// The day after rounding, so a time within half a millisecond of midnight already counts as the
// next day, in agreement with the decoded and formatted fields.
int64_t CheckedDay(double dt) { return CheckedSplit(dt).day; }

// Needs ms in 0 .. kMSecsPerDay - 1, as SplitDateTime leaves it; that is what keeps the hour at or
// below 23. Example: 45296789 ms gives 12:34:56.789.
DateTimeParts PartsOf(DayTime t) noexcept {
  const CivilDate c = CivilOfDay(t.day);
  DateTimeParts p;
  p.year = int(c.year);
  p.month = c.month;
  p.day = c.day;
  p.hour = int(t.ms / kMSecsPerHour);
  p.minute = int(t.ms / kMSecsPerMinute % 60);
  p.second = int(t.ms / 1000 % 60);
  p.msec = int(t.ms % 1000);
  return p;
}

// Numbers the week from Sunday = 1 to Saturday = 7. Day 0 gives FloorMod(-1, 7) + 1 = 7; the
// floored remainder keeps days before it in range as well.
int WeekDayOfDay(int64_t day) noexcept { return int(FloorMod(day - 1, 7)) + 1; }  // day 0: Saturday

// Renumbers to Monday = 1 .. Sunday = 7: Sunday (1) becomes 6 % 7 + 1 = 7 and Monday (2) becomes 7
// % 7 + 1 = 1.
int IsoWeekDayOfDay(int64_t day) noexcept { return (WeekDayOfDay(day) + 5) % 7 + 1; }

// A week belongs to the year that holds its Thursday, so the count starts at 1 January of the
// Thursday's year. Friday 2021-01-01 has its Thursday on 2020-12-31, 365 days after 2020-01-01,
// and 365 / 7 + 1 makes it week 53.
int WeekNumberOfDay(int64_t day) noexcept {
  const int64_t thursday = day - IsoWeekDayOfDay(day) + 4;
  const int64_t jan1 = DayNumber(CivilOfDay(thursday).year, 1, 1);
  return int((thursday - jan1) / 7 + 1);
}

// ---- clock ----

// Broken-down local or UTC time of a POSIX time; false if the platform
// cannot convert it.
bool BrokenDownTime(std::time_t t, bool utc, std::tm& out) noexcept {
#if defined(_WIN32)
  // The Windows functions take the output first and return an error code; the POSIX ones take it
  // last and return a pointer. Both forms fill the caller's struct instead of a shared static
  // buffer.
  return (utc ? gmtime_s(&out, &t) : localtime_s(&out, &t)) == 0;
#else
  return (utc ? gmtime_r(&t, &out) : localtime_r(&t, &out)) != nullptr;
#endif
}

struct ClockReading {
  double date;  // whole days
  double time;  // fraction of the day
};

// Takes date and time from a single reading of the system clock, so the two halves cannot fall on
// different sides of midnight.
ClockReading ReadClock(bool utc) noexcept {
  using namespace std::chrono;
  const int64_t epochMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // Floored so that msPart stays in 0 .. 999 even if the clock stands before 1970.
  const int64_t secs = FloorDiv(epochMs, 1000);
  const int64_t msPart = epochMs - secs * 1000;
  std::tm tm{};
  if (!BrokenDownTime(std::time_t(secs), utc, tm)) {
    // No calendar from the platform: the UTC day count is still exact.
    const int64_t days = FloorDiv(epochMs, kMSecsPerDay);
    // A request for local time gets UTC on this path too.
    return {double(days + kUnixDateDelta), double(epochMs - days * kMSecsPerDay) / kMSecsPerDay};
  }
  // std::tm counts years from 1900 and months from 0.
  const int64_t day = DayNumber(int64_t(tm.tm_year) + 1900, tm.tm_mon + 1, tm.tm_mday);
  // Without the cap, 23:59:60 would reach a full day and the time would no longer be below 1.
  const int second = std::min(tm.tm_sec, 59);  // a leap second reads as :59
  const int64_t ms = tm.tm_hour * kMSecsPerHour + tm.tm_min * kMSecsPerMinute + second * 1000 + msPart;
  return {double(day), double(ms) / double(kMSecsPerDay)};
}

// kClockYear stands for "ask the clock"; any other value is used as given, which makes parsing
// independent of today's date.
int ResolveYear(int currentYear) {
  if (currentYear != kClockYear) return currentYear;
  return int(CivilOfDay(int64_t(Date())).year);
}

// ---- formatting ----

char16_t AsciiUpper(char16_t c) noexcept { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

// Folds ASCII letters only; other characters must match exactly. An empty prefix matches
// everything, so callers for whom that matters must check for it first.
bool StartsWithNoCase(std::u16string_view s, std::u16string_view prefix) noexcept {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (AsciiUpper(s[i]) != AsciiUpper(prefix[i])) return false;
  return true;
}

// Digits are produced lowest first into buf and then copied out backwards, with zeros added up to
// minDigits. v must not be negative, and minDigits must fit the 24 characters; the callers here
// ask for at most 4. The do loop makes 0 print as one digit.
void AppendNumber(UnicodeString& out, int64_t v, int minDigits) {
  char16_t buf[24];
  int n = 0;
  do {
    buf[n++] = char16_t(u'0' + v % 10);
    v /= 10;
  } while (v > 0);
  while (n < minDigits) buf[n++] = u'0';
  while (n > 0) out.Append(buf[--n]);
}

// kAmPm and kAP print a piece of the marker itself, kNames prints the configured AM and PM
// strings.
enum class AmPmKind { kNone, kAmPm, kAP, kNames };

struct AmPmMatch {
  AmPmKind kind;
  size_t length;
};

// The length tells the caller how much of the format to step over; kNone comes with 0, so a caller
// must advance on its own in that case.
AmPmMatch MatchAmPm(std::u16string_view rest) noexcept {
  if (StartsWithNoCase(rest, u"am/pm")) return {AmPmKind::kAmPm, 5};
  if (StartsWithNoCase(rest, u"a/p")) return {AmPmKind::kAP, 3};
  if (StartsWithNoCase(rest, u"ampm")) return {AmPmKind::kNames, 4};
  return {AmPmKind::kNone, 0};
}

// Index just past the quoted text that starts at f[i].
size_t SkipQuoted(std::u16string_view f, size_t i) noexcept {
  // The closing quote must be the same character as the opening one, so the other kind can appear
  // inside. An unclosed quote runs to the end of the format.
  const size_t end = f.find(f[i], i + 1);
  return end == std::u16string_view::npos ? f.size() : end + 1;
}

// An am/pm marker anywhere in the format (outside quotes) puts every hour of
// that format on the 12-hour clock, also hours written before the marker.
bool UsesTwelveHourClock(std::u16string_view f) noexcept {
  for (size_t i = 0; i < f.size();) {
    if (f[i] == u'"' || f[i] == u'\'') {
      i = SkipQuoted(f, i);
    } else if (MatchAmPm(f.substr(i)).kind != AmPmKind::kNone) {
      return true;
    } else {
      ++i;
    }
  }
  return false;
}

class DateTimeFormatter {
 public:
  // Keeps references to everything but the weekday, so settings, names, parts and output must
  // outlive the formatter. weekDay is 1 for Sunday to 7 for Saturday and indexes the day names
  // after subtracting 1.
  DateTimeFormatter(const FormatSettings& fs, const DateTimeNames& names, const DateTimeParts& p,
                    int weekDay, UnicodeString& out)
      : fs_(fs), names_(names), p_(p), weekDay_(weekDay), out_(out) {}

  // `nested` marks a format expanded from c, ddddd, dddddd, t or tt, where
  // those expand to nothing (a format naming itself cannot recurse);
  // `timeFormat` marks an expanded time format, where m is always minutes.
  void Run(std::u16string_view f, bool nested, bool timeFormat) {
    // Decided afresh for each format, so an expanded time format follows its own marker and not
    // one in the format around it.
    const bool twelveHour = UsesTwelveHourClock(f);
    char16_t last = 0;  // the previous specifier letter, or ' ' after spaces
    for (size_t i = 0; i < f.size();) {
      const char16_t c = f[i];
      const char16_t up = AsciiUpper(c);
      if (c == u'"' || c == u'\'') {
        const size_t close = f.find(c, i + 1);
        const size_t end = close == std::u16string_view::npos ? f.size() : close;
        out_.Append(f.substr(i + 1, end - i - 1));
        // For an unclosed quote end is f.size(), so i lands one past it; the loop test is i <
        // f.size() and still stops.
        i = end + 1;
        continue;
      }
      if (c == u'/') {
        out_.Append(fs_.DateSeparator);
        ++i;
        continue;
      }
      if (c == u':') {
        out_.Append(fs_.TimeSeparator);
        ++i;
        continue;
      }
      // Must come before the specifier test: an A that starts no marker is not a specifier and is
      // copied as ordinary text.
      if (up == u'A') {
        const AmPmMatch m = MatchAmPm(f.substr(i));
        if (m.kind != AmPmKind::kNone) {
          AppendAmPm(f.substr(i, m.length), m.kind);
          i += m.length;
          continue;
        }
      }
      if (!IsSpecifier(up)) {
        out_.Append(c);
        ++i;
        continue;
      }
      // A run of the same letter, in either case, is one specifier whose length selects the form.
      size_t count = 1;
      while (i + count < f.size() && AsciiUpper(f[i + count]) == up) ++count;
      // The count is capped before the cast to int; no form distinguishes more than six letters,
      // so the cap changes nothing in the output.
      Specifier(up, int(std::min<size_t>(count, 16)), last, nested, timeFormat, twelveHour);
      if (up == u' ') out_.Append(f.substr(i, count));
      // Quoted text, separators, literals and am/pm markers leave `last` alone. That is why mm in
      // "hh:mm" still sees H and prints minutes, while in "hh mm" the blank has replaced it and mm
      // prints the month.
      last = up;
      i += count;
    }
  }

 private:
  static bool IsSpecifier(char16_t up) noexcept {
    switch (up) {
      case u' ': case u'C': case u'D': case u'M': case u'Y': case u'H':
      case u'N': case u'S': case u'Z': case u'T':
        return true;
      default:
        return false;
    }
  }

  // c leaves the time out when it reads 00:00:00, whatever the milliseconds.
  bool HasTime() const noexcept { return (p_.hour | p_.minute | p_.second) != 0; }

  // The expansion runs with nested set, so recursion stops at one level.
  void Expand(const UnicodeString& f, bool nested, bool timeFormat) {
    if (!nested) Run(f.view(), true, timeFormat);
  }

  // The first two kinds copy from the marker as written, keeping its case: "AM/PM" gives "PM" and
  // "a/p" gives "p". Noon counts as PM and midnight as AM.
  void AppendAmPm(std::u16string_view marker, AmPmKind kind) {
    const bool pm = p_.hour >= 12;
    switch (kind) {
      case AmPmKind::kAmPm: out_.Append(marker.substr(pm ? 3 : 0, 2)); break;
      case AmPmKind::kAP: out_.Append(marker[pm ? 2 : 0]); break;
      case AmPmKind::kNames: out_.Append(pm ? names_.TimePMString : names_.TimeAMString); break;
      case AmPmKind::kNone: break;
    }
  }

  void Specifier(char16_t up, int count, char16_t last, bool nested, bool timeFormat,
                 bool twelveHour) {
    switch (up) {
      case u'C':
        if (nested) break;
        // Passing false is right here because the nested case has already left; Expand itself
        // marks the inner run as nested.
        Expand(fs_.ShortDateFormat, false, false);
        if (HasTime()) {
          out_.Append(u' ');
          Expand(fs_.LongTimeFormat, false, true);
        }
        break;
      case u'D':
        if (count <= 2) AppendNumber(out_, p_.day, count);
        else if (count == 3) out_.Append(names_.ShortDayNames[weekDay_ - 1]);
        else if (count == 4) out_.Append(names_.LongDayNames[weekDay_ - 1]);
        else Expand(count == 5 ? fs_.ShortDateFormat : names_.LongDateFormat, nested, false);
        break;
      case u'M':
        // Outside a time format, m means minutes only when the last remembered specifier was an
        // hour; otherwise it is the month.
        if (timeFormat || last == u'H') AppendNumber(out_, p_.minute, count >= 2 ? 2 : 1);
        else if (count <= 2) AppendNumber(out_, p_.month, count);
        else if (count == 3) out_.Append(names_.ShortMonthNames[p_.month - 1]);
        else out_.Append(names_.LongMonthNames[p_.month - 1]);
        break;
      case u'Y':
        // One or two letters give the last two digits, three or more the full year padded to four:
        // 2005 prints as 05 or 2005.
        if (count <= 2) AppendNumber(out_, p_.year % 100, 2);
        else AppendNumber(out_, p_.year, 4);
        break;
      case u'H': {
        int hour = p_.hour;
        // Hours 0 and 12 both read as 12, and 13 reads as 1.
        if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
        AppendNumber(out_, hour, count >= 2 ? 2 : 1);
        break;
      }
      case u'N': AppendNumber(out_, p_.minute, count >= 2 ? 2 : 1); break;
      case u'S': AppendNumber(out_, p_.second, count >= 2 ? 2 : 1); break;
      // A single z prints 7 ms as "7"; two or more pad to three digits, "007".
      case u'Z': AppendNumber(out_, p_.msec, count >= 2 ? 3 : 1); break;
      case u'T': Expand(count == 1 ? names_.ShortTimeFormat : fs_.LongTimeFormat, nested, true); break;
      default: break;  // ' ': the caller copies the run
    }
  }

  const FormatSettings& fs_;
  const DateTimeNames& names_;
  const DateTimeParts& p_;
  int weekDay_;
  UnicodeString& out_;
};

// ---- parsing ----

bool IsBlank(char16_t c) noexcept { return c == u' ' || c == u'\t'; }

// A cursor over text it does not own. Number, Char and Text skip blanks first; Char and Text put
// the position back when they find no match, so a caller can try one alternative after another.
class TextScanner {
 public:
  explicit TextScanner(std::u16string_view s) noexcept : s_(s) {}

  void SkipBlanks() noexcept {
    while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
  }
  bool AtEnd() noexcept {
    SkipBlanks();
    return pos_ == s_.size();
  }
  // ASCII digits after optional blanks; `digits` counts leading zeros too.
  bool Number(int64_t& value, int& digits) noexcept {
    SkipBlanks();
    value = 0;
    digits = 0;
    while (pos_ < s_.size() && s_[pos_] >= u'0' && s_[pos_] <= u'9') {
      // The largest intermediate value is ten times the cap plus 9, well inside 64 bits.
      value = std::min(value * 10 + (s_[pos_] - u'0'), kNumberCap);
      ++digits;
      ++pos_;
    }
    return digits > 0;
  }
  // The separator `c` after optional blanks (a blank separator is any run
  // of blanks); nothing is consumed when it is not there.
  bool Char(char16_t c) noexcept {
    const size_t start = pos_;
    SkipBlanks();
    // The blanks just skipped are themselves the separator, so success means that the position
    // moved.
    if (IsBlank(c)) return pos_ > start;
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    pos_ = start;
    return false;
  }
  // `text` after optional blanks, ASCII letters compared without case.
  bool Text(std::u16string_view text) noexcept {
    const size_t start = pos_;
    SkipBlanks();
    // An empty text is refused, since it would match everywhere; an empty AM string in the
    // settings would otherwise turn every time into a morning one.
    if (!text.empty() && StartsWithNoCase(s_.substr(pos_), text)) {
      pos_ += text.size();
      return true;
    }
    pos_ = start;
    return false;
  }

 private:
  std::u16string_view s_;
  size_t pos_ = 0;
};

// The order of day, month and year in a short date format, as the letters
// 'd', 'm' and 'y'; quoted text is skipped and missing fields follow in
// year, month, day order.
std::array<char, 3> DateOrder(std::u16string_view f) noexcept {
  std::array<char, 3> order{};
  size_t n = 0;
  auto add = [&](char field) {
    // Only the first appearance of a field counts, so "dd/mm/yyyy" yields d, m, y despite the
    // repeated letters.
    if (n < 3 && std::find(order.begin(), order.begin() + n, field) == order.begin() + n)
      order[n++] = field;
  };
  for (size_t i = 0; i < f.size();) {
    if (f[i] == u'"' || f[i] == u'\'') {
      i = SkipQuoted(f, i);
      continue;
    }
    switch (AsciiUpper(f[i])) {
      case u'D': add('d'); break;
      case u'M': add('m'); break;
      case u'Y': add('y'); break;
      default: break;
    }
    ++i;
  }
  // Fields already found are ignored by add, so these calls only fill gaps and the result always
  // holds all three letters.
  add('y');
  add('m');
  add('d');
  return order;
}

// Accepts two or three numbers and assigns them in the order of the short date format. On failure
// the scanner stays where it stopped, so a caller that wants to try something else must start with
// a new one.
bool ScanDate(TextScanner& sc, const FormatSettings& fs, const DateTimeNames& names,
              int currentYear, double& result) {
  int64_t n[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  if (!sc.Number(n[0], digits[0]) || !sc.Char(fs.DateSeparator) || !sc.Number(n[1], digits[1]))
    return false;
  int count = 2;
  if (sc.Char(fs.DateSeparator)) {
    if (!sc.Number(n[2], digits[2])) return false;
    count = 3;
  }
  int64_t year = 0, month = 0, day = 0;
  int yearDigits = 0;
  int k = 0;
  for (char field : DateOrder(fs.ShortDateFormat)) {
    // With two numbers the year is left out and the others keep their order: under "m/d/y", "3/15"
    // is month 3, day 15, and under "y/m/d" it means the same.
    if (field == 'y' && count == 2) continue;
    switch (field) {
      case 'y': year = n[k]; yearDigits = digits[k]; break;
      case 'm': month = n[k]; break;
      default: day = n[k]; break;
    }
    ++k;
  }
  if (count == 2) {
    year = ResolveYear(currentYear);
  } else if (yearDigits <= 2 && names.TwoDigitYearCenturyWindow > 0) {
    // Places the year in the 100 years that begin at start. With current year 2024 and a window of
    // 50, start is 1974: 80 becomes 1980, while 30 first becomes 1930, lies before start and moves
    // to 2030.
    const int64_t start = ResolveYear(currentYear) - names.TwoDigitYearCenturyWindow;
    year += FloorDiv(start, 100) * 100;
    if (year < start) year += 100;
  }
  return TryEncodeDate(year, month, day, result);
}

// An AM or PM text: the settings' strings, then the English ones.
bool ScanAmPm(TextScanner& sc, const DateTimeNames& names, int& baseHour) noexcept {
  if (sc.Text(names.TimeAMString.view()) || sc.Text(u"AM")) {
    baseHour = 0;
    return true;
  }
  if (sc.Text(names.TimePMString.view()) || sc.Text(u"PM")) {
    baseHour = 12;
    return true;
  }
  return false;
}

// The marker may stand before or after the time. Only the hour is required; minutes, seconds and
// the fraction may each be left out from the right, but a separator must be followed by a number.
bool ScanTime(TextScanner& sc, const FormatSettings& fs, const DateTimeNames& names,
              double& result) {
  int baseHour = -1;
  ScanAmPm(sc, names, baseHour);
  int64_t hour = 0, minute = 0, second = 0, msec = 0;
  int digits = 0;
  if (!sc.Number(hour, digits)) return false;
  if (sc.Char(fs.TimeSeparator)) {
    if (!sc.Number(minute, digits)) return false;
    if (sc.Char(fs.TimeSeparator)) {
      if (!sc.Number(second, digits)) return false;
      if (sc.Char(fs.DecimalSeparator)) {
        // A fraction of a second: ".5" is 500 ms.
        if (!sc.Number(msec, digits) || digits > 3) return false;
        // Scales by the digits written, leading zeros included: "5" becomes 500 and "05" becomes
        // 50.
        for (; digits < 3; ++digits) msec *= 10;
      }
    }
  }
  // Looked for at the end only if none stood in front; with two markers the second stays unread
  // and the callers' AtEnd check rejects the text.
  if (baseHour < 0) ScanAmPm(sc, names, baseHour);
  if (baseHour >= 0) {
    if (hour == 0 || hour > 12) return false;
    // 12 AM becomes 0 and 12 PM becomes 12, while 3 PM becomes 15.
    hour = hour % 12 + baseHour;
  }
  return TryEncodeTime(hour, minute, second, msec, result);
}

}  // namespace

// ---- calendar ----

bool IsLeapYear(int64_t year) noexcept {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int64_t year, int64_t month) noexcept {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The result 0 doubles as the "no such month" signal: TryEncodeDate needs no month test of its
  // own because no day fits into 0 days.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Writes result only on success. The fields are checked as 64-bit values before being narrowed to
// int, so a huge month or day cannot wrap into a valid one.
bool TryEncodeDate(int64_t year, int64_t month, int64_t day, double& result) noexcept {
  if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month)) return false;
  result = double(DayNumber(year, int(month), int(day)));
  return true;
}

double EncodeDate(int64_t year, int64_t month, int64_t day) {
  double result;
  if (!TryEncodeDate(year, month, day, result)) RaiseConvertError(UnicodeString(kInvalidDateEncode));
  return result;
}

// Accepts 00:00:00.000 to 23:59:59.999, so the result is at least 0 and below 1. Like
// TryEncodeDate, it leaves result alone on failure.
bool TryEncodeTime(int64_t hour, int64_t minute, int64_t second, int64_t msec,
                   double& result) noexcept {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      msec < 0 || msec > 999)
    return false;
  const int64_t ms = hour * kMSecsPerHour + minute * kMSecsPerMinute + second * 1000 + msec;
  result = double(ms) / double(kMSecsPerDay);
  return true;
}

double EncodeTime(int64_t hour, int64_t minute, int64_t second, int64_t msec) {
  double result;
  if (!TryEncodeTime(hour, minute, second, msec, result))
    RaiseConvertError(UnicodeString(kInvalidTimeEncode));
  return result;
}

// Takes a whole date and a time of 0 up to 1. For a negative date the time is subtracted, matching
// the split: day -1 at 06:00 is -1.25, whereas adding would give -0.75, which reads as day 0 at
// 18:00.
double ComposeDateTime(double date, double time) noexcept {
  return date < 0 ? date - time : date + time;
}

bool TryDecodeDateTime(double dt, DateTimeParts& parts) noexcept {
  DayTime t;
  if (!SplitDateTime(dt, t)) {
    // Clears the parts on failure, so callers that ignore the return value, as DecodeDate and
    // DecodeTime do, still hand out defined values.
    parts = DateTimeParts();
    return false;
  }
  parts = PartsOf(t);
  return true;
}

void DecodeDate(double dt, int& year, int& month, int& day) noexcept {
  DateTimeParts p;
  TryDecodeDateTime(dt, p);
  year = p.year;
  month = p.month;
  day = p.day;
}

// Uses the same rounding as DecodeDate, so calling both for one value gives a date and time that
// belong together.
void DecodeTime(double dt, int& hour, int& minute, int& second, int& msec) noexcept {
  DateTimeParts p;
  TryDecodeDateTime(dt, p);
  hour = p.hour;
  minute = p.minute;
  second = p.second;
  msec = p.msec;
}

// Sunday is 1 here, while DayOfTheWeek below starts with Monday as 1.
int DayOfWeek(double dt) { return WeekDayOfDay(CheckedDay(dt)); }

int DayOfTheWeek(double dt) { return IsoWeekDayOfDay(CheckedDay(dt)); }

double IncMonth(double dt, int64_t months) {
  // The date comes from the truncated value and the fraction is put back
  // unchanged, so the time of day survives bit for bit.
  if (!(dt > double(kMinDateDay - 1) && dt < double(kMaxDateDay + 1))) RaiseOutOfRange();
  // Must come before the sum below, which could overflow with an unbounded step.
  if (months > kMaxMonthStep || months < -kMaxMonthStep)
    RaiseConvertError(UnicodeString(kInvalidDateEncode));
  const double whole = std::trunc(dt);
  const double time = std::fabs(dt - whole);
  const CivilDate c = CivilOfDay(int64_t(whole));
  // Counts months from year 0 with January as 0. One month back from January 2024 is 24288 - 1 =
  // 24287, which splits into year 2023 and month 11 + 1 = December.
  const int64_t total = c.year * 12 + (c.month - 1) + months;
  const int64_t year = FloorDiv(total, 12);
  const int64_t month = FloorMod(total, 12) + 1;
  // A day the target month lacks is pulled back to its last day: 2024-01-31 plus one month is
  // 2024-02-29. A year outside 1 .. 9999 raises in EncodeDate.
  const double date = EncodeDate(year, month, std::min<int64_t>(c.day, DaysInMonth(year, month)));
  return ComposeDateTime(date, time);
}

double FirstDayOfYear(double dt) {
  return double(DayNumber(CivilOfDay(CheckedDay(dt)).year, 1, 1));
}

double FirstDayOfNextYear(double dt) {
  return double(DayNumber(CivilOfDay(CheckedDay(dt)).year + 1, 1, 1));
}

double FirstDayOfMonth(double dt) {
  const CivilDate c = CivilOfDay(CheckedDay(dt));
  return double(DayNumber(c.year, c.month, 1));
}

double FirstDayOfNextMonth(double dt) {
  const CivilDate c = CivilOfDay(CheckedDay(dt));
  return c.month == 12 ? double(DayNumber(c.year + 1, 1, 1)) : double(DayNumber(c.year, c.month + 1, 1));
}

// Goes back to Monday: a Sunday moves 6 days, a Monday stays.
double FirstDayOfWeek(double dt) {
  const int64_t day = CheckedDay(dt);
  return double(day - (IsoWeekDayOfDay(day) - 1));
}

int DayOfYear(double dt) {
  const int64_t day = CheckedDay(dt);
  return int(day - DayNumber(CivilOfDay(day).year, 1, 1) + 1);
}

int MonthOfYear(double dt) { return CivilOfDay(CheckedDay(dt)).month; }

int DayOfMonth(double dt) { return CivilOfDay(CheckedDay(dt)).day; }

int WeekNumber(double dt) { return WeekNumberOfDay(CheckedDay(dt)); }

// The year that WeekNumber counts in, which can differ from the calendar year around New Year.
// 2021-01-01 lies in week 53 and gives 2020; Monday 2024-12-30 lies in week 1 and gives 2025.
int YearOfWeek(double dt) {
  const int64_t day = CheckedDay(dt);
  const CivilDate c = CivilOfDay(day);
  const int week = WeekNumberOfDay(day);
  if (c.month == 1 && c.day < 4 && week != 1) return int(c.year - 1);
  if (c.month == 12 && c.day > 28 && week == 1) return int(c.year + 1);
  return int(c.year);
}

// ---- clock ----

double Now() {
  const ClockReading r = ReadClock(false);
  return r.date + r.time;
}

// Each call reads the clock anew, so Date() + Time() may straddle midnight; Now() takes both from
// one reading.
double Date() { return ReadClock(false).date; }

double Time() { return ReadClock(false).time; }

double UTCNow() {
  const ClockReading r = ReadClock(true);
  return r.date + r.time;
}

// ---- text ----

const DateTimeNames& DefaultDateTimeNames() {
  // Built on first use and then shared by all callers; the language makes this first
  // initialization thread-safe.
  static const DateTimeNames names;
  return names;
}

UnicodeString FormatDateTime(std::u16string_view format, double dt, const FormatSettings& fs,
                             const DateTimeNames& names) {
  // The fields and the weekday come from the same rounded split, so the day name matches the
  // printed date even when rounding moves the value past midnight.
  const DayTime t = CheckedSplit(dt);
  const DateTimeParts p = PartsOf(t);
  UnicodeString out;
  DateTimeFormatter f(fs, names, p, WeekDayOfDay(t.day), out);
  f.Run(format.empty() ? std::u16string_view(u"c") : format, false, false);
  return out;
}

UnicodeString DateToStr(double dt, const FormatSettings& fs, const DateTimeNames& names) {
  return FormatDateTime(u"ddddd", dt, fs, names);
}

UnicodeString TimeToStr(double dt, const FormatSettings& fs, const DateTimeNames& names) {
  return FormatDateTime(u"tt", dt, fs, names);
}

UnicodeString DateTimeToStr(double dt, const FormatSettings& fs, const DateTimeNames& names) {
  return FormatDateTime(u"c", dt, fs, names);
}

UnicodeString DateToISO8601(double dt, const FormatSettings& fs) {
  // The dashes are neither specifiers nor separators and are copied literally; mm follows a year
  // here, so it means the month.
  return FormatDateTime(u"yyyy-mm-dd", dt, fs);
}

UnicodeString DateTimeToISO8601(double dt, const FormatSettings& fs) {
  UnicodeString s = FormatDateTime(u"yyyy-mm-dd", dt, fs);
  // Appended separately because a t inside a format would expand to a time format.
  s.Append(u'T');
  s.Append(FormatDateTime(u"hh:nn", dt, fs));
  s.Append(u'Z');
  return s;
}

// The whole text must be consumed apart from trailing blanks, and result is written only on
// success.
bool TryStrToDate(std::u16string_view s, double& result, const FormatSettings& fs,
                  const DateTimeNames& names, int currentYear) {
  TextScanner sc(s);
  double date;
  if (!ScanDate(sc, fs, names, currentYear, date) || !sc.AtEnd()) return false;
  result = date;
  return true;
}

bool TryStrToTime(std::u16string_view s, double& result, const FormatSettings& fs,
                  const DateTimeNames& names) {
  TextScanner sc(s);
  double time;
  if (!ScanTime(sc, fs, names, time) || !sc.AtEnd()) return false;
  result = time;
  return true;
}

// Tries a date, then a date followed by a time, then a time alone. The last attempt starts over
// from s, since the failed date scan may have used up part of the text.
bool TryStrToDateTime(std::u16string_view s, double& result, const FormatSettings& fs,
                      const DateTimeNames& names, int currentYear) {
  TextScanner sc(s);
  double date, time;
  if (ScanDate(sc, fs, names, currentYear, date)) {
    if (sc.AtEnd()) {
      result = date;
      return true;
    }
    if (ScanTime(sc, fs, names, time) && sc.AtEnd()) {
      result = ComposeDateTime(date, time);
      return true;
    }
  }
  return TryStrToTime(s, result, fs, names);
}

double StrToDate(std::u16string_view s, const FormatSettings& fs, const DateTimeNames& names,
                 int currentYear) {
  double result;
  if (!TryStrToDate(s, result, fs, names, currentYear)) RaiseNotValid(s, kNotValidDate);
  return result;
}

double StrToTime(std::u16string_view s, const FormatSettings& fs, const DateTimeNames& names) {
  double result;
  if (!TryStrToTime(s, result, fs, names)) RaiseNotValid(s, kNotValidTime);
  return result;
}

double StrToDateTime(std::u16string_view s, const FormatSettings& fs, const DateTimeNames& names,
                     int currentYear) {
  double result;
  if (!TryStrToDateTime(s, result, fs, names, currentYear)) RaiseNotValid(s, kNotValidDateTime);
  return result;
}

}  // namespace zym
