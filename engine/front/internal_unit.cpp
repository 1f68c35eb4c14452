/*
 * Keeps the registry of built-in routines and turns it into symbol tables. Registrations append to
 * lists under one lock; a table request replays the symbol hooks and then the entries into a
 * static table, which is sealed, cached and wrapped in a new linked view for each call.
 * Registering, reading the entries and building a table first run the loader, before taking the
 * lock, because the loader registers through the same methods and they take the lock themselves.
 */
#include "zym/front/internal_unit.h"

#include <exception>

#include "zym/exec/expr_base.h"
#include "zym/front/internal_functions.h"
#include "zym/front/internal_libraries.h"
#include "zym/front/program_info.h"
#include "zym/front/system_unit.h"
#include "zym/symbols/symbol_table.h"
#include "zym/util/exceptions.h"
#include "zym/util/format.h"

namespace zym {

namespace {

// The unit whose loader runs on this thread: registrations made by the
// loader itself must not wait for the loader.
thread_local const TInternalUnit* tLoadingUnit = nullptr;

// The interpreter hooks the built-in routines rely on come first.
void LoadBuiltinLibraries(TInternalUnit& unit) {
  InstallProgramInfo();
  InstallSystemRuntime();
#define ZYM_CALL_INTERNAL_LIBRARY(Name) Name(unit);
  ZYM_INTERNAL_LIBRARIES(ZYM_CALL_INTERNAL_LIBRARY)
#undef ZYM_CALL_INTERNAL_LIBRARY
  (void)unit;
}

}  // namespace

TInternalUnit::~TInternalUnit() { DropCache(); }

UnicodeString TInternalUnit::NameOfUnit() { return UnicodeString(u"Internal"); }

std::vector<UnicodeString> TInternalUnit::RequiredUnits() { return {}; }

TzymUnitFlags TInternalUnit::UnitFlags() { return ufImplicitUse; }

void TInternalUnit::EnsureLoaded() {
  // The loader's own registrations come back here while call_once is still running, and entering
  // the same flag again from that thread would deadlock. The marker is per thread, so other
  // threads do not see it and wait in call_once.
  if (!loader_ || tLoadingUnit == this) return;
  std::call_once(loaded_, [this] {
    // Restored afterwards instead of cleared, so that when one unit's loader sets off another's,
    // the outer unit still counts as loading once the inner one is done.
    const TInternalUnit* saved = tLoadingUnit;
    tLoadingUnit = this;
    try {
      loader_(*this);
    } catch (...) {
      // call_once leaves its flag unset when the loader throws, so a later caller runs the loader
      // again and must not find a stale marker.
      tLoadingUnit = saved;
      throw;
    }
    tLoadingUnit = saved;
  });
}

// ---------------------------------------------------------------- registration

void TInternalUnit::RegisterRoutine(TInternalFunctionClass cls, std::u16string_view name,
                                    std::span<const std::u16string_view> params, std::u16string_view resultTypeName,
                                    uint8_t flags) {
  ZYM_ASSERT(cls.Create != nullptr, "zymFunctions");
  TRegisteredInternalFunction entry;
  entry.ImplClass = cls;
  entry.RoutineName = UnicodeString(name);
  entry.ParamList = ParseInternalParams(params, entry.RoutineName);
  entry.ResultTypeName = UnicodeString(resultTypeName);
  entry.Flags = flags;
  EnsureLoaded();
  std::lock_guard<TFixedCriticalSection> guard(lock_);
  entries_.push_back(std::move(entry));
  // A table built before this entry existed would lack it.
  DropCache();
}

void TInternalUnit::RegisterSymbolsHook(TSymbolsRegistrationProc proc) {
  EnsureLoaded();
  std::lock_guard<TFixedCriticalSection> guard(lock_);
  symbolHooks_.push_back(proc);
  DropCache();
}

void TInternalUnit::RegisterOperatorsHook(TOperatorsRegistrationProc proc) {
  EnsureLoaded();
  std::lock_guard<TFixedCriticalSection> guard(lock_);
  // The cache stays: these hooks run on each new view, not on the static table, so the next
  // BuildUnitTable picks the addition up anyway.
  operatorHooks_.push_back(proc);
}

void TInternalUnit::RegisterAbsHandler(TAbsHandler handler) {
  EnsureLoaded();
  std::lock_guard<TFixedCriticalSection> guard(lock_);
  absHandlers_.push_back(handler);
}

std::vector<TRegisteredInternalFunction> TInternalUnit::Entries() {
  EnsureLoaded();
  std::lock_guard<TFixedCriticalSection> guard(lock_);
  return entries_;
}

int32_t TInternalUnit::EntryCount() {
  EnsureLoaded();
  std::lock_guard<TFixedCriticalSection> guard(lock_);
  return int32_t(entries_.size());
}

Ref<TTypedExpr> TInternalUnit::CompileAbs(Ref<TTypedExpr> argument) {
  std::vector<TAbsHandler> handlers;
  {
    EnsureLoaded();
    std::lock_guard<TFixedCriticalSection> guard(lock_);
    // The handlers run from a copy, after the lock is released, so one that calls back into the
    // unit does not find it held.
    handlers = absHandlers_;
  }
  for (TAbsHandler handler : handlers)
    if (Ref<TTypedExpr> node = handler(argument)) return node;
  return {};
}

TStaticSymbolTable* TInternalUnit::CachedTable() {
  std::lock_guard<TFixedCriticalSection> guard(lock_);
  // The pointer is borrowed: once the unit drops its cache, only a linked view or another
  // reference keeps the table alive.
  return cached_;
}

int32_t TInternalUnit::TablesBuilt() {
  std::lock_guard<TFixedCriticalSection> guard(lock_);
  return tablesBuilt_;
}

void TInternalUnit::DropCache() noexcept {
  // The members are cleared before the release, so nothing the release sets off can reach the old
  // table through them.
  TStaticSymbolTable* old = cached_;
  cached_ = nullptr;
  cachedFor_ = nullptr;
  // Linked views still in use keep their own reference.
  if (old) old->Release();
}

// ---------------------------------------------------------------- tables

Ref<TUnitSymbolTable> TInternalUnit::BuildUnitTable(TSystemSymbolTable* systemTable,
                                                    TUnitMainSymbolList* unitMainSymbols, TOperators* operators) {
  EnsureLoaded();
  std::lock_guard<TFixedCriticalSection> guard(lock_);
  // One system table is served at a time: requests for A, B and A again build three static tables,
  // while A, A and B build two.
  if (cachedFor_ != systemTable) DropCache();
  if (!cached_) {
    auto table = MakeRef<TStaticSymbolTable>(systemTable);
    AddInternalFunctions(systemTable, unitMainSymbols, table.get());
    // Sorted and frozen now, so that compilations on several threads only
    // ever read it.
    table->Seal();
    // The reference moves from the local Ref to the cache, and DropCache gives it back. When
    // filling the table raises, this line is not reached, the partial table goes with its Ref and
    // the next call starts afresh.
    cached_ = table.Detach();
    cachedFor_ = systemTable;
    ++tablesBuilt_;
  }
  Ref<TUnitSymbolTable> view = MakeRef<TLinkedSymbolTable>(cached_);
  for (TOperatorsRegistrationProc proc : operatorHooks_) proc(systemTable, view.get(), operators);
  return view;
}

void TInternalUnit::AddInternalFunctions(TSystemSymbolTable* systemTable, TUnitMainSymbolList* unitMainSymbols,
                                         TSymbolTable* table) {
  // The hooks come first so that a type they add can be found when an entry's parameter and result
  // types are looked up in this table.
  for (TSymbolsRegistrationProc proc : symbolHooks_) proc(systemTable, unitMainSymbols, table);
  for (const TRegisteredInternalFunction& entry : entries_) {
    UnicodeString failure;
    try {
      entry.ImplClass.Create(*table, entry.Flags, entry.ResultTypeName, entry.ParamList, entry.RoutineName);
      continue;
    } catch (const Exception& e) {
      failure = e.Message();
    } catch (const std::exception& e) {
      failure = ExceptionText(e);
    }
    // Reached only when Create failed, as success continues the loop. Adding the routine's name
    // lets a bad type name be traced to its registration; the first failure ends the build.
    throw Exception(Format(kAddInternalFunctionsFailed, {entry.RoutineName, failure}));
  }
}

// ---------------------------------------------------------------- the process's unit

TInternalUnit& InternalUnit() {
  // Never freed: registrations from any thread and the static table must
  // outlive every engine.
  static TInternalUnit* unit = new TInternalUnit(&LoadBuiltinLibraries);
  return *unit;
}

void EnsureInternalRegistrations() { InternalUnit().EnsureLoaded(); }

}  // namespace zym
