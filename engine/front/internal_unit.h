// The internal unit "Internal": the process-wide registry of built-in
// routines, offered to every compilation as an implicitly used unit.
//
// The built-in libraries register their routines once per process, before
// any compilation (EnsureInternalRegistrations). At compile time the unit
// turns every entry, in registration order, into a routine symbol bound to
// an instance of the entry's implementing class. The symbols go into one
// static table per system table, built once under the unit's lock; each
// compilation gets its own linked view of it.
#pragma once

#include <initializer_list>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "zym/compiler/unit.h"
#include "zym/front/internal_registry.h"
#include "zym/util/critical_section.h"

namespace zym {

class TStaticSymbolTable;
class TSymbolTable;
class TTypedExpr;

inline constexpr char16_t kAddInternalFunctionsFailed[] = u"AddInternalFunctions failed on %s\r\n%s";

// Adds further symbols (a type, say) to the internal unit's table.
using TSymbolsRegistrationProc = void (*)(TSystemSymbolTable* systemTable, TUnitMainSymbolList* unitMainSymbols,
                                          TSymbolTable* table);
// Adds operators over the internal unit's table.
using TOperatorsRegistrationProc = void (*)(TSystemSymbolTable* systemTable, TSymbolTable* table,
                                            TOperators* operators);
// Compiles a call of Abs for an argument no built-in overload takes; answers
// the node, or none when the handler does not take the argument.
using TAbsHandler = Ref<TTypedExpr> (*)(Ref<TTypedExpr>& argument);

class TInternalUnit final : public IzymUnit {
  ZYM_CLASS(TInternalUnit, IzymUnit)
 public:
  // A unit with its own registry. `loader`, when given, registers the
  // libraries: it runs once, before the first table is built, the first
  // entry is read or the first registration from outside it is made.
  explicit TInternalUnit(void (*loader)(TInternalUnit& unit) = nullptr) noexcept : loader_(loader) {}

  UnicodeString NameOfUnit() override;
  Ref<TUnitSymbolTable> BuildUnitTable(TSystemSymbolTable* systemTable, TUnitMainSymbolList* unitMainSymbols,
                                       TOperators* operators) override;
  std::vector<UnicodeString> RequiredUnits() override;
  TzymUnitFlags UnitFlags() override;

  // ---- registration. Each parses the parameter list first, so a list
  // that cannot be read (EGenerationError) registers nothing.
  void RegisterRoutine(TInternalFunctionClass cls, std::u16string_view name,
                       std::span<const std::u16string_view> params, std::u16string_view resultTypeName,
                       uint8_t flags);
  void RegisterRoutine(TInternalFunctionClass cls, std::u16string_view name,
                       std::initializer_list<std::u16string_view> params, std::u16string_view resultTypeName,
                       uint8_t flags) {
    RegisterRoutine(cls, name, Span(params), resultTypeName, flags);
  }
  void RegisterProcedure(TInternalFunctionClass cls, std::u16string_view name,
                         std::initializer_list<std::u16string_view> params) {
    RegisterRoutine(cls, name, Span(params), u"", 0);
  }
  void RegisterIntegerRoutine(TInternalFunctionClass cls, std::u16string_view name,
                              std::initializer_list<std::u16string_view> params, uint8_t flags) {
    RegisterRoutine(cls, name, Span(params), u"Integer", flags);
  }
  void RegisterBooleanRoutine(TInternalFunctionClass cls, std::u16string_view name,
                              std::initializer_list<std::u16string_view> params, uint8_t flags) {
    RegisterRoutine(cls, name, Span(params), u"Boolean", flags);
  }
  void RegisterFloatRoutine(TInternalFunctionClass cls, std::u16string_view name,
                            std::initializer_list<std::u16string_view> params, uint8_t flags) {
    RegisterRoutine(cls, name, Span(params), u"Float", flags);
  }
  void RegisterStringRoutine(TInternalFunctionClass cls, std::u16string_view name,
                             std::initializer_list<std::u16string_view> params, uint8_t flags) {
    RegisterRoutine(cls, name, Span(params), u"String", flags);
  }
  void RegisterSymbolsHook(TSymbolsRegistrationProc proc);
  void RegisterOperatorsHook(TOperatorsRegistrationProc proc);
  void RegisterAbsHandler(TAbsHandler handler);

  // A copy of the entries, in registration order.
  std::vector<TRegisteredInternalFunction> Entries();
  int32_t EntryCount();
  // Asks each Abs handler in turn; with none taking it, the argument is
  // released and the answer is none.
  Ref<TTypedExpr> CompileAbs(Ref<TTypedExpr> argument);

  // Always true: one static table per system table, shared through linked
  // views.
  static constexpr bool StaticSymbols = true;
  // The cached static table (none before the first build), for tests and
  // diagnostics.
  TStaticSymbolTable* CachedTable();
  // How many static tables this unit has built.
  int32_t TablesBuilt();

  // Runs the loader unless it ran (or is running on this thread).
  void EnsureLoaded();

 protected:
  ~TInternalUnit() override;

 private:
  static std::span<const std::u16string_view> Span(std::initializer_list<std::u16string_view> l) noexcept {
    return {l.begin(), l.size()};
  }
  // Fills `table`: the symbol hooks, then every entry in order; called under
  // the lock.
  void AddInternalFunctions(TSystemSymbolTable* systemTable, TUnitMainSymbolList* unitMainSymbols,
                            TSymbolTable* table);
  // Forgets the cached table; called under the lock.
  void DropCache() noexcept;

  void (*loader_)(TInternalUnit& unit);
  std::once_flag loaded_;
  TFixedCriticalSection lock_;
  std::vector<TRegisteredInternalFunction> entries_;
  std::vector<TSymbolsRegistrationProc> symbolHooks_;
  std::vector<TOperatorsRegistrationProc> operatorHooks_;
  std::vector<TAbsHandler> absHandlers_;
  TStaticSymbolTable* cached_ = nullptr;  // one reference held
  TSystemSymbolTable* cachedFor_ = nullptr;
  int32_t tablesBuilt_ = 0;
};

// The one internal unit of the process, created on first use and kept for
// the life of the process. Its loader registers the built-in libraries.
TInternalUnit& InternalUnit();

/* The registration entry point of the process: installs the interpreter's
   program-info factory and registers every built-in library into
   InternalUnit(), exactly once whichever thread asks first (the others
   wait until it is done). Called by the engine before its first
   compilation; every later call returns at once. */
void EnsureInternalRegistrations();

}  // namespace zym
