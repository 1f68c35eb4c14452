// What the call layer gives the rest of the runtime: the called routine of
// a call node for run-time messages, the runner of script destructors for
// the object runtime, and the reading of lazy parameters.
#include <mutex>

#include "zym/exec/call_exprs.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/program.h"
#include "zym/exec/script_obj.h"
#include "zym/symbols/class_symbols.h"

namespace zym {

namespace {

// The object whose destructor runs, as the base of the destructor call.
// The object is kept alive by the one releasing it for the whole call.
class TDestroyedObjectExpr final : public TTypedExpr {
  ZYM_CLASS(TDestroyedObjectExpr, TTypedExpr)
 public:
  explicit TDestroyedObjectExpr(TScriptObjInstance* obj) : obj_(obj) { SetExprType(obj->ClassSymbol()); }
  Variant Evaluate(TzymExecution&) const override { return Variant::Obj(obj_); }
  void EvaluateObject(TzymExecution&, Ref<TScriptObj>& out) const override { out = Ref<TScriptObj>(obj_); }

 private:
  TScriptObjInstance* obj_;
};

// Runs `destroy` on `obj` through a destructor call node made for it. The
// node dies when the call returns, so a failure inside must not leave it
// behind as the execution's failure point.
void RunScriptDestructor(TzymExecution& exec, TScriptObjInstance& obj, TMethodSymbol* destroy) {
  const int16_t level = exec.ActiveProgram ? exec.ActiveProgram->NestingLevel() : 0;
  auto self = MakeRef<TDestroyedObjectExpr>(&obj);
  Ref<TFuncExpr> call;
  if (destroy->IsVirtual() && destroy->VirtualSlot() >= 0)
    call = MakeRef<TDestructorVirtualExpr>(level, NullPos, destroy, self);
  else
    call = MakeRef<TDestructorStaticExpr>(level, NullPos, destroy, self);
  call->Prepare();
  const bool hadFailurePoint = exec.FailurePoint() != nullptr;
  try {
    call->Execute(exec);
  } catch (...) {
    if (!hadFailurePoint) exec.ForgetFailurePoint();
    throw;
  }
}

TSymbol* CalledRoutineHook(const TExprBase* expr) { return CalledRoutineOf(expr); }

}  // namespace

void InstallCallRuntime() noexcept {
  // A function-local static is initialised once, thread-safely, on first
  // use, which needs no order among the static initialisers of the engine.
  static const bool installed = [] {
    RuntimeHooks().CalledRoutine = CalledRoutineHook;
    SetDestructorRunner(RunScriptDestructor);
    return true;
  }();
  (void)installed;
}

namespace {

// Also at start-up, for objects made before any call node exists (host
// code). This is safe in any order of initialisation: the hooks are a
// function-local static and the destructor runner a constant-initialised
// atomic. Any program that builds calls links this file through the call
// nodes' constructors.
[[maybe_unused]] const bool gInstalledAtStartup = (InstallCallRuntime(), true);

}  // namespace

TSymbol* CalledRoutineOf(const TExprBase* expr) {
  if (!expr || !expr->Class().InheritsFrom(TFuncExprBase::StaticClass())) return nullptr;
  return static_cast<const TFuncExprBase*>(expr)->TargetRoutine();
}

void RaiseBodilessCall(TzymExecution& exec, TFuncSymbol* routine) {
  // The compiler reports every other routine without implementation.
  if (!routine->IsOfClass(TMethodSymbol::StaticClass()) || !static_cast<TMethodSymbol*>(routine)->IsAbstract())
    AssertionFailure(u"zymExprs");
  EScriptError e(UnicodeString(u"Trying to call an abstract method"));
  e.ScriptCallStack = exec.CaptureCallStack();
  // The call has been entered: it is the innermost entry.
  if (!e.ScriptCallStack.empty() && e.ScriptCallStack.front().Expr) e.Pos = e.ScriptCallStack.front().Expr->Position();
  throw e;
}

TScriptObjList* ObjectListOf(TzymExecution& exec) {
  auto resolve = RuntimeHooks().ObjectList;
  return resolve ? resolve(exec) : nullptr;
}

// ---------------------------------------------------------------- TLazyParamExpr

TLazyParamExpr::TLazyParamExpr(TDataSymbol* param, int16_t currentLevel, const TScriptPos& pos)
    : offset_(param->FrameOffset()), level_(param->NestLevel()), parent_(param->NestLevel() != currentLevel),
      pos_(pos) {
  SetExprType(param->SymType());
}

// The caller's frame becomes current while the argument runs, and is left
// again however the argument ends.
template <class F>
decltype(auto) TLazyParamExpr::InCallerFrame(TzymExecution& exec, F&& f) const {
  const Variant& cell =
      parent_ ? cells::ParentFrameCell(*this, exec, level_, offset_) : exec.Stack.FrameBaseRef[offset_];
  ZYM_ASSERT(cell.vt == vkLazy, "zymExprs");
  const auto* arg = static_cast<const TTypedExpr*>(cell.u.lazy);
  const int32_t callerBase = cell.aux;
  struct TRestore {
    TStackMixIn& s;
    int32_t base;
    ~TRestore() {
      s.FrameBase = base;
      s.FrameBaseRef = s.Cells + base;
    }
  } restore{exec.Stack, exec.Stack.FrameBase};
  exec.Stack.FrameBase = callerBase;
  exec.Stack.FrameBaseRef = exec.Stack.Cells + callerBase;
  return f(*arg);
}

Variant TLazyParamExpr::Evaluate(TzymExecution& exec) const {
  return InCallerFrame(exec, [&](const TTypedExpr& a) { return a.Evaluate(exec); });
}
void TLazyParamExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  InCallerFrame(exec, [&](const TTypedExpr& a) { a.EvaluateIntoVariant(exec, out); });
}
int64_t TLazyParamExpr::EvaluateInteger(TzymExecution& exec) const {
  return InCallerFrame(exec, [&](const TTypedExpr& a) { return a.EvaluateInteger(exec); });
}
double TLazyParamExpr::EvaluateFloat(TzymExecution& exec) const {
  return InCallerFrame(exec, [&](const TTypedExpr& a) { return a.EvaluateFloat(exec); });
}
bool TLazyParamExpr::EvaluateBoolean(TzymExecution& exec) const {
  return InCallerFrame(exec, [&](const TTypedExpr& a) { return a.EvaluateBoolean(exec); });
}
void TLazyParamExpr::EvaluateString(TzymExecution& exec, UnicodeString& out) const {
  InCallerFrame(exec, [&](const TTypedExpr& a) { a.EvaluateString(exec, out); });
}
void TLazyParamExpr::EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const {
  InCallerFrame(exec, [&](const TTypedExpr& a) { a.EvaluateObject(exec, out); });
}

}  // namespace zym
