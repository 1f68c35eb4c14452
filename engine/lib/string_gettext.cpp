/*
 * Passes a text to the execution's translator, or back unchanged without one.
 */
#include "zym/lib/string_gettext.h"

#include "zym/exec/execution.h"

namespace zym::lib {

UnicodeString GetText(TzymExecution* exec, const UnicodeString& str) {
  return exec ? exec->TranslateText(str) : str;
}

}  // namespace zym::lib
