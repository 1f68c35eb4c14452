// The engine's date-time values (days since 30 December 1899) as a host
// meets them: Now, EncodeDate, FormatDateTime and the other helpers the
// built-in routines use, so a host's times read like a script's.
#pragma once

#include "zym/util/datetime.h"
