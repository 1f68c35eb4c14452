// The clock routines of the date-time library and the "0 means now" rule
// of the calendar routines.
#pragma once

namespace zym::lib {

double Now();          // local date and time, to the millisecond
double Date();         // today at midnight
double Time();         // the time of day, fraction only
double UTCDateTime();  // UTC date and time, to the millisecond

// dt itself, or Now when dt is 0: the calendar routines that ask about "this
// day" (FirstDayOfYear, DayOfYear, WeekNumber, ...) read a 0 argument so.
double NowIfZero(double dt);

}  // namespace zym::lib
