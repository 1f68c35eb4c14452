// Generation of the value items: external variables, constants, instances
// and operators.
#include "zym/exec/operator_registry.h"
#include "zym/front/host_unit.h"
#include "zym/front/host_unit_callable.h"
#include "zym/symbols/operator_symbol.h"
#include "zym/symbols/symbol_table.h"
#include "zym/util/format.h"

namespace zym {

namespace {

Variant DefaultValueOf(TTypeSymbol* type) {
  TData cells(type->Size() > 0 ? type->Size() : 1);
  type->FillDefault(TDataPtr{&cells[0], cells.Block()});
  return cells[0];
}

// An external variable of `type` whose routines run on `state`; without a
// writer it is read-only.
Ref<TExternalVarSymbol> NewExternalVar(TSymbolTable& table, const UnicodeString& name, TTypeSymbol* type,
                                       TzymGlobalState* state, bool writable) {
  auto var = MakeRef<TExternalVarSymbol>(name, type);
  auto read = MakeRef<TFuncSymbol>(name, rkFunction, int16_t(1));
  read->SetResultType(type);
  read->Params()->AppendParent(&table);
  read->SetExecutable(MakeRef<TzymGlobalReader>(state).get());
  var->SetReadFunc(read.get());
  if (writable) {
    auto write = MakeRef<TFuncSymbol>(name, rkProcedure, int16_t(1));
    write->AddParam(MakeRef<TParamSymbol>(u"Value", type).get());
    write->Params()->AppendParent(&table);
    write->SetExecutable(MakeRef<TzymGlobalWriter>(state).get());
    var->SetWriteFunc(write.get());
  }
  return var;
}

}  // namespace

// ---------------------------------------------------------------- external variables

TSymbol* TzymGlobal::EmitSymbol(TSymbolTable& table) {
  BeginEmit(table);
  TTypeSymbol* type = ResolveType(table, dataType_.view());
  // A variable lives in one cell that its routines read and write whole.
  TTypeSymbol* base = type->WithoutAlias();
  if (base->IsOfClass(TArraySymbol::StaticClass()))
    throw EHandledGenerationError(Format(kGlobalOfArrayType, {Name(), Unit()->UnitName()}));
  if (base->IsOfClass(TRecordSymbol::StaticClass()))
    throw EHandledGenerationError(Format(kGlobalOfRecordType, {Name(), Unit()->UnitName()}));
  auto state = MakeRef<TzymGlobalState>();
  state->OnRead = onRead_;
  state->OnWrite = onWrite_;
  state->Value = DefaultValueOf(type);
  Ref<TExternalVarSymbol> var = NewExternalVar(table, Name(), type, state.get(), true);
  table.AddSymbol(var.get());
  return var.get();
}

// ---------------------------------------------------------------- constants

namespace {

// The value in the representation of the type's base (a text "3" for an
// Integer constant is the integer 3); a value that does not convert raises.
Variant ConvertedValue(const Variant& v, TTypeSymbol* type) {
  TTypeSymbol* base = type->BaseTypeOf();
  if (!base) return v;
  if (base->IsOfClass(TBaseIntegerSymbol::StaticClass())) return Variant::Int(v.ToInt64());
  if (base->IsOfClass(TBaseFloatSymbol::StaticClass())) return Variant::Float(v.ToDouble());
  if (base->IsOfClass(TBaseStringSymbol::StaticClass())) return Variant::Str(v.ToString());
  if (base->IsOfClass(TBaseBooleanSymbol::StaticClass())) return Variant::Bool(v.ToBoolean());
  return v;
}

}  // namespace

TSymbol* TzymConstant::EmitSymbol(TSymbolTable& table) {
  BeginEmit(table);
  TTypeSymbol* type = ResolveType(table, dataType_.view());
  auto sym = MakeRef<TConstSymbol>(Name(), type, ConvertedValue(value_, type));
  table.AddSymbol(sym.get());
  return sym.get();
}

// ---------------------------------------------------------------- instances

// A read-only variable whose value the host supplies on the first read of a
// run (OnInstantiate); the class's script objects come from the host.
TSymbol* TzymInstance::EmitSymbol(TSymbolTable& table) {
  BeginEmit(table);
  TTypeSymbol* type = ResolveType(table, dataType_.view());
  if (autoInstantiate_ && !type->WithoutAlias()->IsOfClass(TClassSymbol::StaticClass()))
    throw EGenerationError(Format(kAutoInstantiateNeedsClass, {dataType_}));
  auto state = MakeRef<TzymGlobalState>();
  state->OnInstantiate = onInstantiate_;
  state->Value = DefaultValueOf(type);
  Ref<TExternalVarSymbol> var = NewExternalVar(table, Name(), type, state.get(), false);
  if (onInitSymbol_) onInitSymbol_(*var);
  table.AddSymbol(var.get());
  return var.get();
}

// ---------------------------------------------------------------- operators

TSymbol* TzymOperator::EmitSymbol(TSymbolTable& table) {
  // Operators are found by token and operand types, never by name.
  MarkInProgress();
  const UnicodeString what = UnicodeString(TokenDisplayText(token_));
  if (params_.size() != 2) throw EGenerationError(Format(kIncorrectOperatorOverload, {what}));
  TTypeSymbol* left = ResolveType(table, params_[0].view());
  TTypeSymbol* right = ResolveType(table, params_[1].view());
  TTypeSymbol* result = resultType_.IsEmpty() ? nullptr : ResolveType(table, resultType_.view());
  TSymbol* uses = uses_.IsEmpty() ? nullptr : table.Lookup(uses_.view());
  if (!uses || !uses->IsOfClass(TFuncSymbol::StaticClass()))
    throw EGenerationError(Format(kUsesAccessNotFound, {uses_}));
  auto* routine = static_cast<TFuncSymbol*>(uses);

  auto op = MakeRef<TOperatorSymbol>(token_, left, right);
  op->SetSymType(result);
  op->SetImplRoutine(routine);
  // The routine must take the two operands and answer the result.
  if (!result || routine->ParamTotal() != 2 || !IsSameType(routine->ParamTypeAt(0), left) ||
      !IsSameType(routine->ParamTypeAt(1), right) || !IsSameType(routine->SymType(), result) ||
      table.HasTwinOperatorHere(op.get()))
    throw EGenerationError(Format(kIncorrectOperatorOverload, {op->DisplayText()}));
  table.AddSymbol(op.get());
  return op.get();
}

}  // namespace zym
