// Compiled programs: the main program and the body of each routine. A
// program owns its symbol tables and expression trees; executions run it.
#pragma once

#include "exec/constants.h"
#include "util/refcount.h"
#include "util/ustring.h"

namespace zym {

class TTypeSymbol;

class TzymProgram : public TRefCountedObject {
  ZYM_CLASS(TzymProgram, TRefCountedObject)
 public:
  // Full name of the routine whose body this program is; empty for the
  // main program.
  virtual UnicodeString RoutineFullName() const { return {}; }

  TzymProgram* Parent = nullptr;  // the enclosing program
  TzymProgram* Root = this;       // the main program

  // Base types of the system unit, cached when the program is created.
  TTypeSymbol* TypBoolean = nullptr;
  TTypeSymbol* TypFloat = nullptr;
  TTypeSymbol* TypInteger = nullptr;
  TTypeSymbol* TypString = nullptr;
  TTypeSymbol* TypVariant = nullptr;
  TTypeSymbol* TypNil = nullptr;
  TTypeSymbol* TypObject = nullptr;
  TTypeSymbol* TypTObject = nullptr;
  TTypeSymbol* TypException = nullptr;
  TTypeSymbol* TypInterface = nullptr;

  // The main program's shared constants (set on the root).
  Ref<TUnifiedConstList> UnifiedConstants;
};

}  // namespace zym
