// raise, try ... except with its on handlers, and try ... finally.
//
// An exception caught by a handler is represented to the script by an
// object on the execution's stack of handled exceptions: the script's own
// object for an EScriptException, a new EVarn object for a failure of the
// engine or the host, nil for a stack overflow. A stop (EScriptStopped) is
// never caught, and native objects that are not std::exceptions pass
// through untouched.
#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "zym/exec/execution.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/script_obj.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/symbol.h"
#include "zym/util/format.h"

namespace zym {

namespace {

TzymFlowState& RequireFlowState(TzymExecution& exec) {
  TzymFlowState* state = FlowStateOf(exec);
  ZYM_ASSERT(state != nullptr, "zymExprs");
  return *state;
}

const TExceptionHooks& RequireHooks(const TzymFlowState& state) {
  ZYM_ASSERT(state.Hooks != nullptr, "zymExprs");
  return *state.Hooks;
}

// The readable class name of a native exception that is no engine exception.
UnicodeString NativeClassName(const std::exception& e) {
  const char* raw = typeid(e).name();
  int status = 0;
  char* readable = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  UnicodeString name = UnicodeString::FromUtf8(status == 0 && readable ? readable : raw);
  std::free(readable);
  return name;
}

// The script object that stands for the native exception `e`.
Ref<TRefCountedObject> ExceptionObjectFor(TzymExecution& exec, const TzymFlowState& state,
                                          const std::exception& e) {
  const auto* engine = dynamic_cast<const Exception*>(&e);
  if (!engine)
    return RequireHooks(state).NewHostException(exec, NativeClassName(e), ExceptionText(e));
  if (engine->InheritsFrom(EScriptException::kClassInfo))
    return static_cast<const EScriptException*>(engine)->ExceptObj;
  if (engine->InheritsFrom(EScriptStackOverflow::kClassInfo)) return nullptr;
  const TExceptionHooks& hooks = RequireHooks(state);
  if (!engine->InheritsFrom(EScriptError::kClassInfo))
    return hooks.NewHostException(exec, engine->ClassName(), engine->Message());
  // A run-time error of the engine: its message, the routine of the
  // outermost call and its position.
  const auto& error = static_cast<const EScriptError&>(*engine);
  UnicodeString text = error.Message();
  if (!error.ScriptCallStack.empty()) {
    text += u" in ";
    text += hooks.CalledRoutineName(error.ScriptCallStack.back());
  }
  if (error.Pos.IsSet()) text += error.Pos.LocationText();
  return hooks.NewHostException(exec, engine->ClassName(), text);
}

/* The state of a handler or finally part run because of an exception: its
   object is on the handled-exceptions stack for as long as the part runs,
   however the part is left. Entering fails when the stack already holds
   more than MaxExceptionDepth objects. */
class THandlerScope {
 public:
  THandlerScope(TzymExecution& exec, const std::exception& e) : state_(RequireFlowState(exec)) {
    int32_t depth = state_.HandledExceptions.Count();
    if (depth > exec.Stack.Params.MaxExceptionDepth) [[unlikely]]
      throw EScriptExceptionOverflow(Format(TExceptionExpr::kMaxExceptionDepthExceeded, {depth}));
    state_.HandledExceptions.Push(ExceptionObjectFor(exec, state_, e), std::current_exception());
  }
  THandlerScope(const THandlerScope&) = delete;
  THandlerScope& operator=(const THandlerScope&) = delete;
  ~THandlerScope() { state_.HandledExceptions.Pop(); }

  TRefCountedObject* Object() const noexcept { return state_.HandledExceptions.Top(); }
  const TzymFlowState& State() const noexcept { return state_; }

 private:
  TzymFlowState& state_;
};

void RunStepped(TzymExecution& exec, const TProgramExpr* stmt) {
  exec.StepHook(stmt);
  stmt->Execute(exec);
}

}  // namespace

TRefCountedObject* CurrentExceptObject(TzymExecution& exec) noexcept {
  TzymFlowState* state = FlowStateOf(exec);
  return state ? state->HandledExceptions.Top() : nullptr;
}

// ---------------------------------------------------------------- raise

TRaiseExpr::TRaiseExpr(const TScriptPos& pos, Ref<TTypedExpr> exceptionObj)
    : TRaiseBaseExpr(pos), ExceptionExpr(std::move(exceptionObj)) {}

void TRaiseExpr::Execute(TzymExecution& exec) const {
  Ref<TScriptObj> obj;
  ExceptionExpr->EvaluateObject(exec, obj);
  if (!obj) RaiseObjectNotInstantiated(exec);
  UnicodeString message = RequireHooks(RequireFlowState(exec)).MessageOf(exec, *obj);
  EScriptException e(message.IsEmpty() ? UnicodeString(kUserDefinedExceptionNoMessage)
                                       : Format(kUserDefinedException, {message}));
  e.Pos = Pos;
  e.ScriptCallStack = exec.CaptureCallStack();
  e.ExceptObj = Ref<TRefCountedObject>(std::move(obj));
  throw e;
}

// The exception being handled goes on as it was caught, also from inside a
// try block of the handler, which must see that exception and not a
// re-raise of its own. Outside any handler there is nothing to re-raise.
void TReraiseExpr::Execute(TzymExecution& exec) const {
  if (TzymFlowState* state = FlowStateOf(exec))
    if (std::exception_ptr caught = state->HandledExceptions.TopError()) std::rethrow_exception(caught);
  throw EReraise(UnicodeString());
}

// ---------------------------------------------------------------- try

TExceptionExpr::TExceptionExpr(const TScriptPos& pos, Ref<TProgramExpr> tryExpr,
                               Ref<TProgramExpr> handlerExpr)
    : TNoResultPosExpr(pos), TryExpr(std::move(tryExpr)), HandlerExpr(std::move(handlerExpr)) {}

TExprBase* TExceptionExpr::GetSubExpr(int32_t index) const {
  return index == 0 ? TryExpr.get() : index == 1 ? HandlerExpr.get() : nullptr;
}

TExceptDoExpr::TExceptDoExpr(const TScriptPos& pos, Ref<TDataSymbol> exceptionVar, Ref<TProgramExpr> handler)
    : TNoResultPosExpr(pos), DoBlockExpr(std::move(handler)), var_(exceptionVar.Detach()) {}

TExceptDoExpr::~TExceptDoExpr() { ReleaseRef(var_); }

TTypeSymbol* TExceptDoExpr::HandledClass() const noexcept { return var_->SymType(); }

bool TExceptDoExpr::Handles(TClassSymbol* cls) const {
  TTypeSymbol* handled = HandledClass();
  return cls && handled && handled->CompatibleWith(cls);
}

TExceptExpr::~TExceptExpr() { doExprs_.ReleaseAll(); }

TExprBase* TExceptExpr::GetSubExpr(int32_t index) const {
  if (index < 2) return TExceptionExpr::GetSubExpr(index);
  if (index - 2 < doExprs_.Count()) return doExprs_[index - 2];
  return index - 2 == doExprs_.Count() ? ElseExpr.get() : nullptr;
}

void TExceptExpr::Execute(TzymExecution& exec) const {
  exec.StepHook(TryExpr.get());
  try {
    TryExpr->Execute(exec);
  } catch (const EScriptStopped&) {
    throw;
  } catch (const std::exception& e) {
    Handle(exec, e);
  }
  exec.ForgetFailurePoint();
}

void TExceptExpr::Handle(TzymExecution& exec, const std::exception& e) const {
  std::exception_ptr caught = std::current_exception();
  THandlerScope scope(exec, e);
  // The caught failure is over: a handler that raises names its own
  // failure point. When the caught exception goes on unchanged, its own
  // failure point goes with it.
  const TExprBase* caughtAt = exec.FailurePoint();
  exec.ForgetFailurePoint();
  auto goOnUnchanged = [&]() {
    exec.ForgetFailurePoint();
    exec.NoteFailurePoint(caughtAt);
    std::rethrow_exception(caught);
  };
  try {
    if (doExprs_.IsEmpty()) {
      if (HandlerExpr) RunStepped(exec, HandlerExpr.get());
      return;
    }
    // The first handler whose class is the object's class or an ancestor
    // of it. A stack overflow has no object and matches none.
    TExceptDoExpr* chosen = nullptr;
    if (TRefCountedObject* obj = scope.Object()) {
      TClassSymbol* cls = RequireHooks(scope.State()).ClassOf(*obj);
      for (TExceptDoExpr* handler : doExprs_) {
        if (handler->Handles(cls)) {
          chosen = handler;
          break;
        }
      }
    }
    if (chosen) {
      // The variable holds the object while its handler runs.
      struct TVarBinding {
        Variant& cell;
        ~TVarBinding() { cell.SetObject(nullptr); }
      } binding{exec.Stack.LocalCell(chosen->ExceptionVar()->FrameOffset())};
      binding.cell.SetObject(scope.Object());
      RunStepped(exec, chosen);
    } else if (ElseExpr) {
      RunStepped(exec, ElseExpr.get());
    } else {
      goOnUnchanged();
    }
  } catch (const EReraise&) {
    goOnUnchanged();
  } catch (...) {
    // raise; rethrows the caught exception object itself.
    if (std::current_exception() == caught) goOnUnchanged();
    throw;
  }
}

void TFinallyExpr::Execute(TzymExecution& exec) const {
  exec.StepHook(TryExpr.get());
  try {
    TryExpr->Execute(exec);
  } catch (const EScriptStopped&) {
    throw;
  } catch (const std::exception& e) {
    TFlowStatus saved = exec.FlowStatus;
    exec.FlowStatus = fsNone;
    {
      THandlerScope scope(exec, e);
      RunFinally(exec);
    }
    exec.FlowStatus = saved;
    throw;
  } catch (...) {
    TFlowStatus saved = exec.FlowStatus;
    exec.FlowStatus = fsNone;
    RunFinally(exec);
    exec.FlowStatus = saved;
    throw;
  }
  // A jump of the protected part waits until the finally part has run.
  TFlowStatus saved = exec.FlowStatus;
  exec.FlowStatus = fsNone;
  RunFinally(exec);
  exec.FlowStatus = saved;
}

void TFinallyExpr::RunFinally(TzymExecution& exec) const {
  if (HandlerExpr) RunStepped(exec, HandlerExpr.get());
}

}  // namespace zym
