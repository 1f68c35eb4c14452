// Run-time exception classes of the interpreter that carry no position.
#pragma once

#include "util/exceptions.h"

namespace zym {

// The data stack is exhausted.
ZYM_DECLARE_EXCEPTION(EScriptStackException, Exception);
// The recursion limit was reached.
ZYM_DECLARE_EXCEPTION(EScriptStackOverflow, EScriptStackException);
// Too many exceptions are being handled at once.
ZYM_DECLARE_EXCEPTION(EScriptExceptionOverflow, EScriptStackException);

}  // namespace zym
