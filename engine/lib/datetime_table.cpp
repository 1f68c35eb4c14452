/*
 * Binds the script-visible date-time routines to the C++ functions of the clock, text and calendar
 * units through one constant table. Each row pairs a script signature, written as text, with a
 * function pointer held in a variant, and DateTimeRoutines() exposes the rows as a read-only span.
 * The compiler checks the pointer against the variant's alternatives but not against the textual
 * parameter list, so the two must be kept in step by hand. A routine with a new C++ signature
 * needs a new alternative in TDateTimeImpl first.
 */
#include "zym/lib/datetime_table.h"

#include "zym/lib/datetime_calendar.h"
#include "zym/lib/datetime_clock.h"
#include "zym/lib/datetime_text.h"

namespace zym::lib {

namespace {

// Parameter slots are filled in name and type pairs: StrToDateTimeDef uses four of the ten and
// leaves six empty, while DecodeTime with its five parameters fills them all, so a longer list
// would not compile. The text routines omit their trailing FormatSettings from the list because a
// script does not pass it. DecodeDate and DecodeTime return nothing, hence the empty result type
// and a false Magic. DateToWeekNumber and WeekNumber share one class name and function, as do
// DateToYearOfWeek and YearOfWeek, so a class name is not a unique key.
const TDateTimeRoutine kDateTimeRoutines[] = {
    {u"Now", {}, u"Float", 0, true, u"TNowFunc", &Now},
    {u"Date", {}, u"Float", 0, true, u"TDateFunc", &Date},
    {u"Time", {}, u"Float", 0, true, u"TTimeFunc", &Time},
    {u"UTCDateTime", {}, u"Float", 0, true, u"TUTCDateTimeFunc", &UTCDateTime},
    {u"DateTimeToStr", {u"dt", u"Float"}, u"String", 0, true, u"TDateTimeToStrFunc", &DateTimeToStr},
    {u"StrToDateTime", {u"str", u"String"}, u"Float", 0, true, u"TStrToDateTimeFunc", &StrToDateTime},
    {u"StrToDateTimeDef", {u"str", u"String", u"def", u"Float"}, u"Float", 0, true,
     u"TStrToDateTimeDefFunc", &StrToDateTimeDef},
    {u"DateToStr", {u"dt", u"Float"}, u"String", 0, true, u"TDateToStrFunc", &DateToStr},
    {u"StrToDate", {u"str", u"String"}, u"Float", 0, true, u"TStrToDateFunc", &StrToDate},
    {u"StrToDateDef", {u"str", u"String", u"def", u"Float"}, u"Float", 0, true, u"TStrToDateDefFunc",
     &StrToDateDef},
    {u"DateToISO8601", {u"dt", u"Float"}, u"String", 0, true, u"TDateToISO8601Func", &DateToISO8601},
    {u"DateTimeToISO8601", {u"dt", u"Float"}, u"String", 0, true, u"TDateTimeToISO8601Func",
     &DateTimeToISO8601},
    {u"TimeToStr", {u"dt", u"Float"}, u"String", 0, true, u"TTimeToStrFunc", &TimeToStr},
    {u"StrToTime", {u"str", u"String"}, u"Float", 0, true, u"TStrToTimeFunc", &StrToTime},
    {u"StrToTimeDef", {u"str", u"String", u"def", u"Float"}, u"Float", 0, true, u"TStrToTimeDefFunc",
     &StrToTimeDef},
    {u"DayOfWeek", {u"dt", u"Float"}, u"Integer", 0, true, u"TDayOfWeekFunc", &DayOfWeek},
    {u"DayOfTheWeek", {u"dt", u"Float"}, u"Integer", 0, true, u"TDayOfTheWeekFunc", &DayOfTheWeek},
    {u"FormatDateTime", {u"frm", u"String", u"dt", u"Float"}, u"String", 0, true,
     u"TFormatDateTimeFunc", &FormatDateTime},
    {u"IsLeapYear", {u"year", u"Integer"}, u"Boolean", 0, true, u"TIsLeapYearFunc", &IsLeapYear},
    {u"IncMonth", {u"dt", u"Float", u"nb", u"Integer"}, u"Float", 0, true, u"TIncMonthFunc", &IncMonth},
    {u"DecodeDate", {u"dt", u"Float", u"@y", u"Integer", u"@m", u"Integer", u"@d", u"Integer"}, u"", 0,
     false, u"TDecodeDateFunc", &DecodeDate},
    {u"EncodeDate", {u"y", u"Integer", u"m", u"Integer", u"d", u"Integer"}, u"Float", 0, true,
     u"TEncodeDateFunc", &EncodeDate},
    {u"DecodeTime",
     {u"dt", u"Float", u"@h", u"Integer", u"@m", u"Integer", u"@s", u"Integer", u"@ms", u"Integer"},
     u"", 0, false, u"TDecodeTimeFunc", &DecodeTime},
    {u"EncodeTime", {u"h", u"Integer", u"m", u"Integer", u"s", u"Integer", u"ms", u"Integer"}, u"Float",
     0, true, u"TEncodeTimeFunc", &EncodeTime},
    {u"FirstDayOfYear", {u"dt", u"Float"}, u"Float", 0, true, u"TFirstDayOfYearFunc", &FirstDayOfYear},
    {u"FirstDayOfNextYear", {u"dt", u"Float"}, u"Float", 0, true, u"TFirstDayOfNextYearFunc",
     &FirstDayOfNextYear},
    {u"FirstDayOfMonth", {u"dt", u"Float"}, u"Float", 0, true, u"TFirstDayOfMonthFunc",
     &FirstDayOfMonth},
    {u"FirstDayOfNextMonth", {u"dt", u"Float"}, u"Float", 0, true, u"TFirstDayOfNextMonthFunc",
     &FirstDayOfNextMonth},
    {u"FirstDayOfWeek", {u"dt", u"Float"}, u"Float", 0, true, u"TFirstDayOfWeekFunc", &FirstDayOfWeek},
    {u"DayOfYear", {u"dt", u"Float"}, u"Integer", 0, true, u"TDayOfYearFunc", &DayOfYear},
    {u"MonthOfYear", {u"dt", u"Float"}, u"Integer", 0, true, u"TMonthOfYearFunc", &MonthOfYear},
    {u"DayOfMonth", {u"dt", u"Float"}, u"Integer", 0, true, u"TDayOfMonthFunc", &DayOfMonth},
    {u"DateToWeekNumber", {u"dt", u"Float"}, u"Integer", 0, true, u"TWeekNumberFunc", &WeekNumber},
    {u"WeekNumber", {u"dt", u"Float"}, u"Integer", 0, true, u"TWeekNumberFunc", &WeekNumber},
    {u"DateToYearOfWeek", {u"dt", u"Float"}, u"Integer", 0, true, u"TYearOfWeekFunc", &YearOfWeek},
    {u"YearOfWeek", {u"dt", u"Float"}, u"Integer", 0, true, u"TYearOfWeekFunc", &YearOfWeek},
};

}  // namespace

// The span takes its length from the array, so an added row is included without further change,
// and it stays valid because the array has static storage.
std::span<const TDateTimeRoutine> DateTimeRoutines() { return kDateTimeRoutines; }

}  // namespace zym::lib
