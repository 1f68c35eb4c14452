// The localisation hook `_`: a text translated by the localizer of the
// running program, or the text itself when there is none.
#pragma once

#include "zym/util/ustring.h"

namespace zym {
class TzymExecution;
}

namespace zym::lib {

// The execution's translation (TzymExecution::TranslateText, which asks the
// localizer the execution took from its program). A null execution (no run,
// as when nothing is executing) leaves the text unchanged.
UnicodeString GetText(TzymExecution* exec, const UnicodeString& str);

}  // namespace zym::lib
