// The date-time library's conversions to and from text. Every routine
// takes the regional settings it works with (the configuration's, normally
// DefaultFormatSettings: short date "yyyy-mm-dd", long time "hh:nn:ss");
// names of months and days are the English ones.
//
// Formatting a value outside 0001-01-01 .. 9999-12-31 (or NaN) raises
// EConvertError "Date-time value out of range"; parsing failures raise
// EConvertError "'<str>' is not a valid date" (", time", ", date and time").
#pragma once

#include "zym/util/formatsettings.h"
#include "zym/util/ustring.h"

namespace zym::lib {

// Short date and long time; the time is left out at midnight.
UnicodeString DateTimeToStr(double dt, const FormatSettings& fs);
double StrToDateTime(const UnicodeString& str, const FormatSettings& fs);
double StrToDateTimeDef(const UnicodeString& str, double def, const FormatSettings& fs);
UnicodeString DateToStr(double dt, const FormatSettings& fs);
double StrToDate(const UnicodeString& str, const FormatSettings& fs);
double StrToDateDef(const UnicodeString& str, double def, const FormatSettings& fs);
// "yyyy-mm-dd".
UnicodeString DateToISO8601(double dt, const FormatSettings& fs);
// "yyyy-mm-ddThh:nnZ": minutes without seconds, the value as given (it is
// not converted to UTC), the settings' time separator between hh and nn.
UnicodeString DateTimeToISO8601(double dt, const FormatSettings& fs);
UnicodeString TimeToStr(double dt, const FormatSettings& fs);
double StrToTime(const UnicodeString& str, const FormatSettings& fs);
double StrToTimeDef(const UnicodeString& str, double def, const FormatSettings& fs);
// The runtime's format language (util/datetime.h): yyyy mm dd hh nn ss zzz,
// names, am/pm, quoted text, "/" and ":" for the settings' separators.
UnicodeString FormatDateTime(const UnicodeString& frm, double dt, const FormatSettings& fs);

}  // namespace zym::lib
