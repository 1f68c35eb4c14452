// The loops: counting for (with and without step), for-in over a string,
// while, repeat and the endless loop.
#include "zym/exec/execution.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/var_op_exprs.h"
#include "zym/util/format.h"

namespace zym {

namespace {

/* The flow status after a loop body, when it is not fsNone: break ends the
   loop and is consumed, continue is consumed and the loop goes on, exit
   ends the loop and stays for the routine call to consume. Answers whether
   the loop goes on. */
inline bool LoopGoesOn(TzymExecution& exec) noexcept {
  switch (exec.FlowStatus) {
    case fsBreak:
      exec.FlowStatus = fsNone;
      return false;
    case fsContinue:
      exec.FlowStatus = fsNone;
      return true;
    case fsExit:
      return false;
    default:
      return true;
  }
}

// Runs the body once with its step hook; answers whether the loop goes on.
inline bool RunBody(TzymExecution& exec, const TProgramExpr* body) {
  exec.StepHook(body);
  body->Execute(exec);
  return exec.FlowStatus == fsNone || LoopGoesOn(exec);
}

// The control variable in a data-stack cell: stack cells never move, so
// the cell is addressed directly for the whole loop.
struct TStackCounter {
  Variant* cell;
  int64_t Get() const { return cell->ToInt64(); }
  void Set(int64_t v) const noexcept { cell->SetInt(v); }
};

// A control variable whose cells may move: every access goes through the
// node.
struct TNodeCounter {
  const TDataExpr* var;
  TzymExecution* exec;
  int64_t Get() const { return var->EvaluateInteger(*exec); }
  void Set(int64_t v) const { var->AssignInteger(*exec, v); }
};

/* The counting loop proper, the variable already holding the start. The
   variable is read back after the body (the body may assign it), stepped
   and stored; the stepped value is then the one tested. A step that would
   leave the Integer range ends the loop: every value in range has been
   visited, and the variable keeps its last value. */
template <bool kUp, class Counter>
inline void CountLoop(TzymExecution& exec, const TProgramExpr* body, Counter var, int64_t last,
                      int64_t step) {
  int64_t i = var.Get();
  while (kUp ? i <= last : i >= last) {
    if (!RunBody(exec, body)) return;
    i = var.Get();
    if (kUp ? __builtin_add_overflow(i, step, &i) : __builtin_sub_overflow(i, step, &i)) return;
    var.Set(i);
  }
}

// Stores the start, evaluates the end (and the step, through `step`) and
// runs the loop on the fastest access the variable allows.
template <bool kUp, class StepFn>
inline void RunCounting(TzymExecution& exec, const TForExpr& loop, StepFn step) {
  if (const TForExpr::TStaticLoop* s = loop.Static()) {
    const int64_t start = s->From.Read(exec);
    TStackCounter counter{&(exec.Stack.*s->Frame)[s->Cell]};
    counter.Set(start);
    const int64_t last = s->To.Read(exec);
    CountLoop<kUp>(exec, loop.DoExpr.get(), counter, last, step());
    return;
  }
  const TDataExpr* var = loop.VarExpr.get();
  int64_t start = loop.FromExpr->EvaluateInteger(exec);
  TDataPtr at = var->DataPointer(exec);
  if (!at.owner) {
    TStackCounter counter{at.p};
    counter.Set(start);
    int64_t last = loop.ToExpr->EvaluateInteger(exec);
    CountLoop<kUp>(exec, loop.DoExpr.get(), counter, last, step());
  } else {
    TNodeCounter counter{var, &exec};
    counter.Set(start);
    int64_t last = loop.ToExpr->EvaluateInteger(exec);
    CountLoop<kUp>(exec, loop.DoExpr.get(), counter, last, step());
  }
}

constexpr int64_t UnitStep() noexcept { return 1; }

}  // namespace

// ---------------------------------------------------------------- for

TForExpr::TForExpr(const TScriptPos& pos, Ref<TDataExpr> var, Ref<TTypedExpr> from, Ref<TTypedExpr> to,
                   Ref<TProgramExpr> body)
    : TNoResultPosExpr(pos),
      DoExpr(std::move(body)),
      FromExpr(std::move(from)),
      ToExpr(std::move(to)),
      VarExpr(std::move(var)) {
  if (!VarExpr || !IsExactly<TIntVarExpr>(*VarExpr)) return;
  static_.From.Prepare(FromExpr.get());
  static_.To.Prepare(ToExpr.get());
  if (!static_.From.active || !static_.To.active) return;
  const auto& v = static_cast<const TIntVarExpr&>(*VarExpr);
  static_.Frame = v.Frame();
  static_.Cell = v.FrameOffset();
  static_.FromNode = FromExpr.get();
  static_.ToNode = ToExpr.get();
  static_.VarNode = VarExpr.get();
}

TExprBase* TForExpr::GetSubExpr(int32_t index) const {
  switch (index) {
    case 0:
      return VarExpr.get();
    case 1:
      return FromExpr.get();
    case 2:
      return ToExpr.get();
    case 3:
      return DoExpr.get();
    default:
      return nullptr;
  }
}

void TForUpwardExpr::Execute(TzymExecution& exec) const { RunCounting<true>(exec, *this, UnitStep); }

void TForDownwardExpr::Execute(TzymExecution& exec) const { RunCounting<false>(exec, *this, UnitStep); }

TForStepExpr::TForStepExpr(const TScriptPos& pos, Ref<TDataExpr> var, Ref<TTypedExpr> from,
                           Ref<TTypedExpr> to, Ref<TTypedExpr> step, Ref<TProgramExpr> body)
    : TForExpr(pos, std::move(var), std::move(from), std::move(to), std::move(body)),
      StepExpr(std::move(step)) {}

TExprBase* TForStepExpr::GetSubExpr(int32_t index) const {
  return index == 4 ? StepExpr.get() : TForExpr::GetSubExpr(index);
}

int64_t TForStepExpr::EvaluateStep(TzymExecution& exec) const {
  int64_t step = StepExpr->EvaluateInteger(exec);
  if (step <= 0) [[unlikely]]
    RaiseScriptError(exec, Format(kStepNotPositive, {step}));
  return step;
}

void TForUpwardStepExpr::Execute(TzymExecution& exec) const {
  RunCounting<true>(exec, *this, [&] { return EvaluateStep(exec); });
}

void TForDownwardStepExpr::Execute(TzymExecution& exec) const {
  RunCounting<false>(exec, *this, [&] { return EvaluateStep(exec); });
}

// ---------------------------------------------------------------- for-in over a string

namespace {

constexpr bool IsHighSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) noexcept { return c >= 0xDC00 && c <= 0xDFFF; }

// Calls visit(first unit index, unit count, code point) for each character
// of `s` until it answers false.
template <class Visit>
inline void WalkCharacters(const UnicodeString& s, Visit visit) {
  const char16_t* p = s.data();
  const int32_t n = s.Length();
  for (int32_t i = 0; i < n;) {
    const int32_t first = i;
    char32_t code = p[i++];
    if (IsLowSurrogate(char16_t(code))) continue;
    if (IsHighSurrogate(char16_t(code)) && i < n && IsLowSurrogate(p[i]))
      code = 0x10000 + ((code - 0xD800) << 10) + (p[i++] - 0xDC00);
    if (!visit(first, i - first, code)) return;
  }
}

}  // namespace

TForInStrExpr::TForInStrExpr(const TScriptPos& pos, Ref<TDataExpr> var, Ref<TTypedExpr> str,
                             Ref<TProgramExpr> body)
    : TNoResultPosExpr(pos), DoExpr(std::move(body)), InExpr(std::move(str)), VarExpr(std::move(var)) {}

TExprBase* TForInStrExpr::GetSubExpr(int32_t index) const {
  switch (index) {
    case 0:
      return VarExpr.get();
    case 1:
      return InExpr.get();
    case 2:
      return DoExpr.get();
    default:
      return nullptr;
  }
}

void TForCharCodeInStrExpr::Execute(TzymExecution& exec) const {
  UnicodeString s;  // our own reference: the body may change the source
  InExpr->EvaluateString(exec, s);
  WalkCharacters(s, [&](int32_t, int32_t, char32_t code) {
    VarExpr->AssignInteger(exec, int64_t(code));
    return RunBody(exec, DoExpr.get());
  });
}

void TForCharInStrExpr::Execute(TzymExecution& exec) const {
  UnicodeString s;
  InExpr->EvaluateString(exec, s);
  WalkCharacters(s, [&](int32_t first, int32_t units, char32_t) {
    VarExpr->AssignString(exec, UnicodeString(s.data() + first, units));
    return RunBody(exec, DoExpr.get());
  });
}

// ---------------------------------------------------------------- while, repeat, endless

TLoopExpr::TLoopExpr(const TScriptPos& pos, Ref<TTypedExpr> cond, Ref<TProgramExpr> body)
    : TNoResultPosExpr(pos), CondExpr(std::move(cond)), LoopExpr(std::move(body)) {}

TExprBase* TLoopExpr::GetSubExpr(int32_t index) const {
  return index == 0 ? static_cast<TExprBase*>(CondExpr.get()) : LoopExpr.get();
}

void TLoopExpr::Execute(TzymExecution& exec) const {
  const TProgramExpr* body = LoopExpr.get();
  while (RunBody(exec, body)) {
  }
}

void TWhileExpr::Execute(TzymExecution& exec) const {
  const TTypedExpr* cond = CondExpr.get();
  const TProgramExpr* body = LoopExpr.get();
  if (fast_.Active()) {
    while (fast_.Evaluate(exec))
      if (!RunBody(exec, body)) return;
    return;
  }
  while (cond->EvaluateBoolean(exec))
    if (!RunBody(exec, body)) return;
}

Ref<TProgramExpr> TWhileExpr::Simplify(TzymProgram& prog, TzymExecution& exec) {
  if (!CondExpr->HasConstantValue()) {
    SpecialiseCondition(prog, exec, CondExpr);
    fast_.Prepare(CondExpr.get());
    return Ref<TProgramExpr>(this);
  }
  if (CondExpr->EvaluateBoolean(exec)) return MakeRef<TLoopExpr>(Pos, CondExpr, LoopExpr);
  return MakeRef<TNullExpr>(Pos);
}

void TRepeatExpr::Execute(TzymExecution& exec) const {
  const TTypedExpr* cond = CondExpr.get();
  const TProgramExpr* body = LoopExpr.get();
  for (;;) {
    if (!RunBody(exec, body)) return;
    exec.StepHook(this);
    if (fast_.Active() ? fast_.Evaluate(exec) : cond->EvaluateBoolean(exec)) return;
  }
}

Ref<TProgramExpr> TRepeatExpr::Simplify(TzymProgram& prog, TzymExecution& exec) {
  if (!CondExpr->HasConstantValue()) {
    SpecialiseCondition(prog, exec, CondExpr);
    fast_.Prepare(CondExpr.get());
    return Ref<TProgramExpr>(this);
  }
  if (CondExpr->EvaluateBoolean(exec)) return Ref<TProgramExpr>(this);
  return MakeRef<TLoopExpr>(Pos, CondExpr, LoopExpr);
}

}  // namespace zym
