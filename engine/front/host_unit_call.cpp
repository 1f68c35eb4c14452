// Running host routines: the handler call with a borrowed program info, and
// the two routines of an external variable.
#include "zym/exec/execution.h"
#include "zym/exec/script_obj.h"
#include "zym/front/host_unit.h"
#include "zym/front/host_unit_callable.h"
#include "zym/symbols/class_symbols.h"

// The program info the handlers see is the info layer's object behind the
// execution's base view; the conversion needs its full declaration.
#include "zym/front/program_info.h"

namespace zym {

namespace {

// Runs `call` with the execution's program info bound to `func`; the info
// goes back to the execution also when `call` raises.
template <class F>
void WithInfo(TzymExecution& exec, TFuncSymbol* func, F&& call) {
  std::unique_ptr<TzymProgramInfoBase> info = exec.BorrowCallInfo(func);
  ZYM_ASSERT(info, "zymComp");
  struct TGiveBack {
    TzymExecution& exec;
    std::unique_ptr<TzymProgramInfoBase>& info;
    ~TGiveBack() { exec.ReturnCallInfo(std::move(info)); }
  } giveBack{exec, info};
  call(static_cast<TProgramInfo&>(*info));
}

// A method called on nil: its Self cell holds no object.
bool SelfIsNil(TzymExecution& exec, TFuncSymbol* func) {
  if (!func->IsOfClass(TMethodSymbol::StaticClass())) return false;
  auto* method = static_cast<TMethodSymbol*>(func);
  if (method->Kind() == rkConstructor || method->IsClassMethod()) return false;
  TDataSymbol* self = method->SelfSymbol();
  if (!self || !self->IsOfClass(TSelfSymbol::StaticClass())) return false;
  const Variant& cell = exec.Stack.LocalCell(self->FrameOffset());
  return !(cell.IsInterface() && cell.AsObject());
}

// The object a method runs on (held by its Self cell for the call), or none.
TScriptObj* SelfObject(TzymExecution& exec, TFuncSymbol* func) {
  if (!func->IsOfClass(TMethodSymbol::StaticClass())) return nullptr;
  TDataSymbol* self = static_cast<TMethodSymbol*>(func)->SelfSymbol();
  if (!self || !self->IsOfClass(TSelfSymbol::StaticClass())) return nullptr;
  const Variant& cell = exec.Stack.LocalCell(self->FrameOffset());
  return cell.vt == varUnknown ? static_cast<TScriptObj*>(cell.u.obj) : nullptr;
}

}  // namespace

void TzymHostCallable::PrepareCall(void* callNode) {
  if (onInitExpr_) onInitExpr_(callNode);
}

void TzymHostCallable::Invoke(TzymExecution& exec, TFuncSymbol* func) {
  if (checksSelf_ && SelfIsNil(exec, func)) throw Exception(kObjectNotInstantiated);
  if (!onEval_) return;
  // A method's handler reads the fields of its object by name.
  WithInfo(exec, func, [&](TProgramInfo& info) {
    info.CallSelf = SelfObject(exec, func);
    onEval_(info);
  });
}

void TzymGlobalReader::Invoke(TzymExecution& exec, TFuncSymbol* func) {
  TzymGlobalState& s = *state_;
  if (s.OnInstantiate && s.InstantiatedFor != &exec) {
    Variant made;
    WithInfo(exec, func, [&](TProgramInfo& info) { s.OnInstantiate(info, made); });
    s.Value = std::move(made);
    s.InstantiatedFor = &exec;
  }
  if (s.OnRead) {
    Variant value = s.Value;
    WithInfo(exec, func, [&](TProgramInfo& info) { s.OnRead(info, value); });
    exec.Stack.LocalCell(func->Result()->FrameOffset()) = std::move(value);
    return;
  }
  exec.Stack.LocalCell(func->Result()->FrameOffset()) = s.Value;
}

void TzymGlobalWriter::Invoke(TzymExecution& exec, TFuncSymbol* func) {
  TzymGlobalState& s = *state_;
  const Variant& value = exec.Stack.LocalCell(func->Param(0)->FrameOffset());
  if (s.OnWrite) WithInfo(exec, func, [&](TProgramInfo& info) { s.OnWrite(info, value); });
  // Kept also after a write handler, for a read without a read handler.
  s.Value = value;
}

}  // namespace zym
