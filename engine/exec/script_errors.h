// Run-time exception classes of the interpreter.
#pragma once

#include <vector>

#include "zym/lexer/script_pos.h"
#include "zym/util/exceptions.h"
#include "zym/util/refcount.h"

namespace zym {

class TExprBase;
class TzymProgram;
class TScriptObj;

// A call site: the call expression and the program that contains it. The
// execution holds its program, so both stay alive while an error travels.
struct TzymExprLocation {
  const TExprBase* Expr = nullptr;
  const TzymProgram* Prog = nullptr;
};
using TzymExprLocationArray = std::vector<TzymExprLocation>;

// A run-time error raised by a node, with its position and call stack.
class EScriptError : public Exception {
  ZYM_CLASS(EScriptError, Exception)
 public:
  using Exception::Exception;
  TScriptPos Pos;
  TzymExprLocationArray ScriptCallStack;
  // Class name of the exception this one wraps (empty when none).
  UnicodeString RawClassName;
};
ZYM_DECLARE_EXCEPTION(EScriptStopped, EScriptError);
ZYM_DECLARE_EXCEPTION(EScriptOutOfBounds, EScriptError);
ZYM_DECLARE_EXCEPTION(EClassCast, EScriptError);

// An exception raised by the script itself, carrying its script object.
class EScriptException : public Exception {
  ZYM_CLASS(EScriptException, Exception)
 public:
  using Exception::Exception;
  Ref<TRefCountedObject> ExceptObj;  // the script exception object
  TScriptPos Pos;
  TzymExprLocationArray ScriptCallStack;
};
ZYM_DECLARE_EXCEPTION(EScriptAssertionFailed, EScriptException);

// The data stack is exhausted.
ZYM_DECLARE_EXCEPTION(EScriptStackException, Exception);
// The recursion limit was reached.
ZYM_DECLARE_EXCEPTION(EScriptStackOverflow, EScriptStackException);
// Too many exceptions are being handled at once.
ZYM_DECLARE_EXCEPTION(EScriptExceptionOverflow, EScriptStackException);

// A call of an external routine that nothing implements.
ZYM_DECLARE_EXCEPTION(EzymExternalFuncHandler, Exception);

}  // namespace zym
