/*
 * Adapts the runtime's date-time text conversions to the signatures the routine table binds,
 * passing strings on as views and the caller's settings unchanged. The zym:: qualifier matters
 * where a wrapper shares its name with the runtime function: unqualified, the call would also find
 * the wrapper itself.
 */
#include "zym/lib/datetime_text.h"

#include "zym/util/datetime.h"

namespace zym::lib {

UnicodeString DateTimeToStr(double dt, const FormatSettings& fs) { return zym::DateTimeToStr(dt, fs); }

double StrToDateTime(const UnicodeString& str, const FormatSettings& fs) {
  return zym::StrToDateTime(str.view(), fs);
}

// The result is read only after a successful parse, so it needs no initial value; on failure def
// comes back as given, without a range check.
double StrToDateTimeDef(const UnicodeString& str, double def, const FormatSettings& fs) {
  double result;
  return TryStrToDateTime(str.view(), result, fs) ? result : def;
}

UnicodeString DateToStr(double dt, const FormatSettings& fs) { return zym::DateToStr(dt, fs); }

double StrToDate(const UnicodeString& str, const FormatSettings& fs) {
  return zym::StrToDate(str.view(), fs);
}

double StrToDateDef(const UnicodeString& str, double def, const FormatSettings& fs) {
  double result;
  return TryStrToDate(str.view(), result, fs) ? result : def;
}

UnicodeString DateToISO8601(double dt, const FormatSettings& fs) { return zym::DateToISO8601(dt, fs); }

UnicodeString DateTimeToISO8601(double dt, const FormatSettings& fs) {
  return zym::DateTimeToISO8601(dt, fs);
}

UnicodeString TimeToStr(double dt, const FormatSettings& fs) { return zym::TimeToStr(dt, fs); }

double StrToTime(const UnicodeString& str, const FormatSettings& fs) {
  return zym::StrToTime(str.view(), fs);
}

double StrToTimeDef(const UnicodeString& str, double def, const FormatSettings& fs) {
  double result;
  return TryStrToTime(str.view(), result, fs) ? result : def;
}

UnicodeString FormatDateTime(const UnicodeString& frm, double dt, const FormatSettings& fs) {
  return zym::FormatDateTime(frm.view(), dt, fs);
}

}  // namespace zym::lib
