#include "zym/front/internal_functions.h"

#include "zym/exec/execution.h"
#include "zym/exec/script_obj.h"
#include "zym/front/program_info.h"
#include "zym/symbols/symbol_table.h"

namespace zym {

// ---------------------------------------------------------------- TInternalFunction

void TInternalFunction::Install(TSymbolTable& table, TFuncSymbol* func, uint8_t flags,
                                const UnicodeString& resultTypeName, const TParamArray& params) {
  if (!resultTypeName.IsEmpty()) {
    func->SetKind(rkFunction);
    func->SetResultType(LookupTypeOrRaise(table, resultTypeName));
  }
  func->GenerateParams(table, params);
  func->Params()->AppendParent(&table);
  Attach(func);
  func->SetStateless((flags & iffStateless) != 0);
  func->SetOverloaded((flags & iffOverloaded) != 0);
  table.AddSymbol(func);
}

void TInternalFunction::Generate(TSymbolTable& table, uint8_t flags, const UnicodeString& resultTypeName,
                                 const TParamArray& params, const UnicodeString& name) {
  auto func = MakeRef<TFuncSymbol>(name, rkProcedure, int16_t(1));
  Install(table, func.get(), flags, resultTypeName, params);
}

void TInternalFunction::Invoke(TzymExecution& exec, TFuncSymbol* func) {
  TCallInfoLease lease(exec, func);
  Perform(lease.Info());
}

// ---------------------------------------------------------------- magic functions

void TInternalMagicFunction::Generate(TSymbolTable& table, uint8_t flags, const UnicodeString& resultTypeName,
                                      const TParamArray& params, const UnicodeString& name) {
  auto func = MakeRef<TMagicFuncSymbol>(name, rkProcedure, int16_t(1));
  func->SetInternalFunction(this);
  Install(table, func.get(), flags, resultTypeName, params);
}

void TInternalMagicFunction::Perform(TProgramInfo&) { ZYM_ASSERT(false, "zymFunctions"); }

TInternalMagicFunction* MagicFunctionOf(const TFuncSymbol* func) noexcept {
  if (!func || !func->IsOfClass(TMagicFuncSymbol::StaticClass())) return nullptr;
  TRefCountedObject* f = static_cast<const TMagicFuncSymbol*>(func)->InternalFunction();
  return f && f->Class().InheritsFrom(TInternalMagicFunction::StaticClass()) ? static_cast<TInternalMagicFunction*>(f)
                                                                             : nullptr;
}

// ---------------------------------------------------------------- methods

TMethodSymbol* TInternalMethod::Generate(TSymbolTable& table, TClassSymbol* cls, TMethodKind kind,
                                         TMethodAttributes attributes, UnicodeString name, const TParamArray& params,
                                         std::u16string_view resultTypeName, TzymVisibility visibility) {
  Ref<TMethodSymbol> method =
      TMethodSymbol::Generate(table, kind, cls, resultTypeName, params, std::move(name), attributes, visibility);
  // After the class's members, names resolve in the table the class is
  // declared in, as for a routine.
  method->Params()->AppendParent(&table);
  Attach(method.get());
  cls->AddMethod(method.get());
  return method.get();
}

void TInternalMethod::Invoke(TzymExecution& exec, TFuncSymbol* func) {
  TCallInfoLease lease(exec, func);
  TProgramInfo& info = lease.Info();
  TScriptObj* self = nullptr;
  ZYM_ASSERT(func->IsOfClass(TMethodSymbol::StaticClass()), "zymFunctions");
  if (TDataSymbol* selfSym = static_cast<TMethodSymbol*>(func)->SelfSymbol()) {
    const Variant& cell = *info.DataSymbolCells(selfSym).Cells();
    if (cell.vt == varUnknown && cell.u.obj) self = static_cast<TScriptObj*>(cell.u.obj);
  }
  if (!self) {
    void* none = nullptr;
    Perform(info, none);
    return;
  }
  // The Self cell holds the object for the whole call.
  info.CallSelf = self;
  void* const before = self->ExternalObject();
  void* host = before;
  try {
    Perform(info, host);
  } catch (...) {
    if (host != before) self->SetExternalObject(host);
    throw;
  }
  if (host != before) self->SetExternalObject(host);
}

// ---------------------------------------------------------------- anonymous functions

void TAnonymousFunction::Invoke(TzymExecution& exec, TFuncSymbol* func) {
  TCallInfoLease lease(exec, func);
  Perform(lease.Info());
}

}  // namespace zym
