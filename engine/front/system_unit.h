// The system unit: the table every program sees without a uses clause. It
// holds the base types, the root classes with their internal methods, the
// exception classes, the routines ExceptObject, Param, ParamStr and
// ParamCount, and the system operators. A configuration builds it once and
// every compilation shares it (it is static and sealed once filled).
#pragma once

#include "zym/exec/operator_registry.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"

namespace zym {

class TzymExecution;
class TScriptObj;
class TScriptObjInstance;
class TExceptionHooks;
struct TzymExceptionContext;

inline constexpr char16_t kClassTypeIsNil[] = u"ClassType is nil";
inline constexpr char16_t kObjectAlreadyDestroyed[] = u"Object already destroyed";

// The system table, with direct links to the types the engine refers to and
// the operator registry built over them.
class TSystemSymbols final : public TSystemSymbolTable {
  ZYM_CLASS(TSystemSymbols, TSystemSymbolTable)
 public:
  TSystemSymbols() = default;

  TDynamicArraySymbol* TypArrayOfString = nullptr;
  TOpenArraySymbol* TypArrayOfConst = nullptr;
  TInterfaceSymbol* TypInterface = nullptr;
  TClassSymbol* TypObject = nullptr;
  TClassSymbol* TypTObject = nullptr;
  TClassOfSymbol* TypClass = nullptr;
  TClassSymbol* TypException = nullptr;
  TClassSymbol* TypAssertionFailed = nullptr;
  TClassSymbol* TypEVarn = nullptr;
  TClassSymbol* TypCustomAttribute = nullptr;
  // The system operators (none until the table is built).
  Ref<TOperators> Operators;
};

/* Adds the system symbols to `table` in their fixed order: "Boolean",
   "Float", "Integer", "String", "array of string", "Variant", "Null",
   "Unassigned", "array of const", "IInterface", "Object", "TObject",
   "TClass", "Exception", "EAssertionFailed", "EVarn", "TCustomAttribute",
   "ExceptObject", "Param", "ParamStr", "ParamCount". The table is left
   unsealed, so its symbol list keeps that order. */
void FillSystemTable(TSystemSymbols& table);

// A new system table: filled, given its operators, sealed.
Ref<TSystemSymbols> BuildSystemTable();

// The operator registry of a system table built here, none otherwise.
TOperators* SystemOperatorsOf(TSystemSymbolTable* table) noexcept;
// The system table of the program `exec` runs, when it was built here.
TSystemSymbols* SystemSymbolsOf(TzymExecution& exec) noexcept;

// ---------------------------------------------------------------- exception objects

// A new instance of `cls` (Exception or a descendant) with its message set
// and an exception context holding the execution's call stack; EVarn also
// gets its exception class name.
Ref<TScriptObjInstance> NewExceptionObject(TzymExecution& exec, TClassSymbol* cls, const UnicodeString& message,
                                           const UnicodeString& exceptionClass = {});
// The "FMessage" field of an exception object (empty for anything else).
UnicodeString ExceptionMessageOf(const TScriptObj& obj);
// The exception context of an exception object, or none.
TzymExceptionContext* ExceptionContextOf(const TScriptObj& obj) noexcept;
// The call stack of an exception context, one location per line.
UnicodeString CallStackText(const TzymExceptionContext& context);

// What exception handling asks of the script objects, answered over the
// system unit's exception classes.
const TExceptionHooks& SystemExceptionHooks() noexcept;

// Installs the execution hooks the system unit answers (the assertion
// object); idempotent and thread-safe.
void InstallSystemRuntime();

}  // namespace zym
