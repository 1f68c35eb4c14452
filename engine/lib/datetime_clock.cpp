/*
 * Forwards clock reads to the runtime functions and substitutes the current local time for a zero
 * date-time.
 */
#include "zym/lib/datetime_clock.h"

#include "zym/util/datetime.h"

namespace zym::lib {

double Now() { return zym::Now(); }
double Date() { return zym::Date(); }
double Time() { return zym::Time(); }
double UTCDateTime() { return zym::UTCNow(); }

double NowIfZero(double dt) { return dt == 0.0 ? zym::Now() : dt; }

}  // namespace zym::lib
