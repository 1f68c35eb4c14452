#include "zym/exec/funcptr_exprs.h"

#include <algorithm>

#include "zym/exec/dynarray.h"
#include "zym/exec/magic_call_exprs.h"
#include "zym/exec/program.h"
#include "zym/exec/script_obj.h"

namespace zym {

namespace {

// The object, class reference or interface a method value is bound to.
class TBoundValueExpr final : public TTypedExpr {
  ZYM_CLASS(TBoundValueExpr, TTypedExpr)
 public:
  TBoundValueExpr(TTypeSymbol* type, Variant value) : value_(std::move(value)) { SetExprType(type); }
  const Variant& Value() const noexcept { return value_; }
  Variant Evaluate(TzymExecution&) const override { return value_; }
  void EvaluateIntoVariant(TzymExecution&, Variant& out) const override { out = value_; }
  int64_t EvaluateInteger(TzymExecution&) const override { return value_.ToInt64(); }
  void EvaluateObject(TzymExecution&, Ref<TScriptObj>& out) const override {
    out = Ref<TScriptObj>(static_cast<TScriptObj*>(value_.ToInterface()));
  }
  bool HasConstantValue() const override { return true; }

 private:
  Variant value_;
};

bool IsMethodNode(const TExprBase* e) { return e->Class().InheritsFrom(TMethodExpr::StaticClass()); }

// Dynamic arrays find routine values by the routine they denote: every
// evaluation of a method value, and each node naming a routine, makes a
// value of its own.
bool SameRoutineValue(TRefCountedObject* value, TRefCountedObject* other) {
  if (value == other) return true;
  if (!value || !other || !value->Class().InheritsFrom(IFuncPointer::StaticClass()) ||
      !other->Class().InheritsFrom(IFuncPointer::StaticClass()))
    return false;
  return static_cast<IFuncPointer*>(value)->SameRoutineAs(static_cast<IFuncPointer*>(other));
}

[[maybe_unused]] const bool gSameRoutineInstalled = (SetSameRoutineTest(&SameRoutineValue), true);

}  // namespace

bool TFuncPointer::SameRoutineAs(const IFuncPointer* other) const {
  if (!other) return false;
  const TFuncExprBase* a = call_.get();
  const TFuncExprBase* b = other->FuncExpr();
  if (&a->Class() != &b->Class() || a->TargetRoutine() != b->TargetRoutine()) return false;
  if (!IsMethodNode(a)) return true;
  const TTypedExpr* ba = static_cast<const TMethodExpr*>(a)->BaseNode();
  const TTypedExpr* bb = static_cast<const TMethodExpr*>(b)->BaseNode();
  if (!IsExactly<TBoundValueExpr>(*ba) || !IsExactly<TBoundValueExpr>(*bb)) return ba == bb;
  return SameCell(static_cast<const TBoundValueExpr*>(ba)->Value(), static_cast<const TBoundValueExpr*>(bb)->Value());
}

// ---------------------------------------------------------------- closure frames

namespace {

// What a frame read of an enclosing routine meets once that routine has
// returned: a base beyond any stack, which the read refuses.
constexpr int32_t kInactiveFrameBase = INT32_MAX;

// The object an activation leaves in its frame for the routine values it
// makes; only its identity matters.
class TFrameMark final : public TRefCountedObject {
  ZYM_CLASS(TFrameMark, TRefCountedObject)
};

}  // namespace

bool TClosureFrames::MakerActive(const TStackMixIn& stack) const noexcept {
  if (uint32_t(MarkIndex) >= uint32_t(stack.TopIndex)) return false;
  const Variant& cell = stack.Cells[MarkIndex];
  return cell.vt == varUnknown && cell.u.obj == Mark.get();
}

// ---------------------------------------------------------------- TFuncRefExpr

TFuncRefExpr::TFuncRefExpr(TzymProgram& prog, Ref<TFuncExprBase> reference, int32_t markOffset)
    : ref_(std::move(reference)), markOffset_(markOffset) {
  if (markOffset_ >= 0) {
    enclosingLevel_ = int16_t(ref_->TargetRoutine()->NestLevel() - 1);
    takerLevel_ = prog.NestingLevel();
    ZYM_ASSERT(enclosingLevel_ >= 1 && takerLevel_ >= enclosingLevel_, "zymExprs");
  }
  SetExprType(ref_->TargetRoutine());
  // A call through a value needs the target's body and result layout.
  if (ref_->Class().InheritsFrom(TFuncExpr::StaticClass()) && !IsExactly<TFuncPtrExpr>(*ref_))
    static_cast<TFuncExpr*>(ref_.get())->PrepareTarget();
  if (!IsExactly<TFuncPtrExpr>(*ref_) && !IsMethodNode(ref_.get())) shared_ = MakeRef<TFuncPointer>(ref_);
}

// Values of plain and magic routines share the reference node; a method
// value gets a node of its own bound to the base's current value.
void TFuncRefExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  if (markOffset_ >= 0) {
    EvaluateClosure(exec, out);
    return;
  }
  if (IsExactly<TFuncPtrExpr>(*ref_)) {
    static_cast<const TFuncPtrExpr*>(ref_.get())->ValueExpr()->EvaluateIntoVariant(exec, out);
    return;
  }
  if (shared_) {
    out.SetObject(shared_.get());
    return;
  }
  const auto* method = static_cast<const TMethodExpr*>(ref_.get());
  Variant bound;
  method->BaseNode()->EvaluateIntoVariant(exec, bound);
  Ref<TMethodExpr> call = method->Rebind(MakeRef<TBoundValueExpr>(method->BaseNode()->ExprType(), std::move(bound)));
  // Binding fails only when the value is called (a nil or destroyed
  // object, a nil interface): the node has no place of its own, so the
  // error stands at that call (TFuncPtrExpr::CallFrame).
  call->Pos = NullPos;
  auto value = MakeRef<TFuncPointer>(std::move(call));
  out.SetObject(value.get());
}

Variant TFuncRefExpr::Evaluate(TzymExecution& exec) const {
  Variant out;
  EvaluateIntoVariant(exec, out);
  return out;
}

TDataPtr TFuncRefExpr::DataPointer(TzymExecution&) const { AssertionFailure(u"zymExprs"); }

int32_t ReserveClosureMark(TzymProgram& taker, const TFuncSymbol& routine) {
  const int32_t level = routine.NestLevel() - 1;
  if (level < 1) return -1;
  TzymProgram* enclosing = &taker;
  while (enclosing && enclosing->NestingLevel() > level) enclosing = enclosing->Parent;
  if (!enclosing || enclosing->NestingLevel() != level) return -1;
  return enclosing->ReserveFrameCells(1);
}

void TFuncRefExpr::EvaluateClosure(TzymExecution& exec, Variant& out) const {
  TStackMixIn& stack = exec.Stack;
  // The enclosing routine's activation: the current frame, or the one the
  // taking routine, nested in it, reads at that level.
  const int32_t enclosingBase =
      takerLevel_ == enclosingLevel_ ? stack.FrameBase : stack.SavedFrameBase(enclosingLevel_);
  auto frames = std::make_unique<TClosureFrames>();
  frames->Level = enclosingLevel_;
  const int64_t markIndex = int64_t(enclosingBase) + markOffset_;
  if (uint64_t(markIndex) >= uint64_t(stack.TopIndex)) {
    // Taken by a routine that itself runs after the enclosing activation
    // returned: the value has no active frames, and never will.
    frames->MarkIndex = -1;
    frames->Bases.assign(size_t(enclosingLevel_), kInactiveFrameBase);
    auto value = MakeRef<TFuncPointer>(ref_, std::move(frames));
    out.SetObject(value.get());
    return;
  }
  frames->MarkIndex = int32_t(markIndex);
  Variant& markCell = stack.Cells[frames->MarkIndex];
  if (markCell.vt != varUnknown || !markCell.u.obj) markCell.SetObject(MakeRef<TFrameMark>().get());
  frames->Mark = Ref<TRefCountedObject>(markCell.u.obj);
  // The frames of the levels below were saved when that activation (or a
  // routine inside it) was called.
  frames->Bases.resize(size_t(enclosingLevel_));
  for (int32_t k = 1; k < enclosingLevel_; ++k) frames->Bases[size_t(k) - 1] = stack.SavedFrameBase(k);
  frames->Bases[size_t(enclosingLevel_) - 1] = enclosingBase;
  auto value = MakeRef<TFuncPointer>(ref_, std::move(frames));
  out.SetObject(value.get());
}

// ---------------------------------------------------------------- TFuncPtrExpr

namespace {

// For the call of a routine value that remembers its frames: the saved
// bases of the levels it reads are those frames for the duration of the
// call (or, once the enclosing activation has returned, a base that every
// read refuses), and the call itself saves no base, since nothing called
// reads the caller's frame through it.
class TClosureScope {
 public:
  TClosureScope(TzymExecution& exec, const TClosureFrames& frames) : stack_(exec.Stack) {
    const bool active = frames.MakerActive(stack_);
    for (int32_t k = 1; k <= frames.Level; ++k) {
      stack_.PushSavedBase(k, active ? frames.Bases[size_t(k) - 1] : kInactiveFrameBase);
      pushed_ = k;
    }
  }
  TClosureScope(const TClosureScope&) = delete;
  TClosureScope& operator=(const TClosureScope&) = delete;
  ~TClosureScope() {
    for (int32_t k = pushed_; k >= 1; --k) stack_.PopSavedBase(k);
  }
  // The level the call's frame saves its base at: none.
  int16_t CallerLevel() const noexcept { return int16_t(stack_.Params.DeepestLevel); }

 private:
  TStackMixIn& stack_;
  int32_t pushed_ = 0;
};

}  // namespace

// ---------------------------------------------------------------- call sites

namespace {

// A call through a routine value as the call stack sees it: the call's
// position and the routine the value held.
class TRoutineValueCallSite final : public TFuncExprBase {
  ZYM_CLASS(TRoutineValueCallSite, TFuncExprBase)
 public:
  using TFuncExprBase::TFuncExprBase;
  Variant Evaluate(TzymExecution&) const override { AssertionFailure(u"zymExprs"); }
  TDataPtr DataPointer(TzymExecution&) const override { AssertionFailure(u"zymExprs"); }
};

}  // namespace

struct TFuncPtrExpr::TSite {
  TFuncSymbol* Routine;
  Ref<TRoutineValueCallSite> Node;
  TSite* Next;
};

// The newest site comes first: a call through values of one routine finds
// it at once. Sites are only ever added, so a reader needs no lock.
[[gnu::always_inline]] inline const TExprBase* TFuncPtrExpr::SiteFor(TFuncSymbol* routine) const {
  TSite* s = sites_.load(std::memory_order_acquire);
  if (s && s->Routine == routine) [[likely]]
    return s->Node.get();
  return NewSite(routine);
}

const TExprBase* TFuncPtrExpr::NewSite(TFuncSymbol* routine) const {
  TSite* head = sites_.load(std::memory_order_acquire);
  for (TSite* s = head; s; s = s->Next)
    if (s->Routine == routine) return s->Node.get();
  auto* site = new TSite{routine, MakeRef<TRoutineValueCallSite>(callerLevel_, Pos, routine), head};
  while (!sites_.compare_exchange_weak(site->Next, site, std::memory_order_acq_rel, std::memory_order_acquire)) {
    // Another execution added sites meanwhile; it may have added this one.
    for (TSite* s = site->Next; s; s = s->Next) {
      if (s->Routine == routine) {
        delete site;
        return s->Node.get();
      }
    }
  }
  return site->Node.get();
}

TFuncPtrExpr::TFuncPtrExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TTypedExpr> value, TFuncSymbol* routineType)
    : TFuncExpr(prog, pos, routineType), value_(std::move(value)) {}

TFuncPtrExpr::~TFuncPtrExpr() {
  for (TSite* s = sites_.load(std::memory_order_acquire); s;) {
    TSite* next = s->Next;
    delete s;
    s = next;
  }
}

TExprBase* TFuncPtrExpr::GetSubExpr(int32_t index) const {
  if (index == 0) return value_.get();
  return TFuncExpr::GetSubExpr(index - 1);
}

IFuncPointer* TFuncPtrExpr::Target(TzymExecution& exec, Variant& holder) const {
  value_->EvaluateIntoVariant(exec, holder);
  IFuncPointer* fp = FuncPointerInCell(holder);
  if (!fp) [[unlikely]]
    RaiseScriptError(exec, UnicodeString(kFunctionPointerIsNil));
  return fp;
}

Variant* TFuncPtrExpr::CallFrame(TzymExecution& exec, TCallFrame& frame, const TFuncExpr& target) const {
  TFuncSymbol* routine = target.TargetRoutine();
  Variant* base = frame.Reserve(plan_.TempCells, routine->ParamAllocator().NextOffset);
  try {
    target.RunCallWith(exec, frame, base, plan_, routine);
  } catch (EScriptError& e) {
    // Raised before the call was entered (this call is not on the error's
    // call stack) by the value's own node, which has no place: binding
    // Self. An error inside the routine keeps its own.
    if (!e.Pos.IsSet()) {
      const TExprBase* site = SiteFor(routine);
      if (std::none_of(e.ScriptCallStack.begin(), e.ScriptCallStack.end(),
                       [site](const TzymExprLocation& l) { return l.Expr == site; }))
        e.Pos = Pos;
    }
    throw;
  }
  return base;
}

namespace {

// The result cell of a frame call of `target` (a constructor's is Self).
Variant* ResultCell(const TFuncExpr& target, Variant* base) {
  if (target.Class().InheritsFrom(TConstructorStaticExpr::StaticClass()))
    return base + static_cast<const TMethodExpr&>(target).SelfOffset();
  TResultSymbol* result = target.TargetRoutine()->Result();
  return result ? base + result->FrameOffset() : nullptr;
}

bool IsMagic(const TFuncExprBase* e) { return e->Class().InheritsFrom(TMagicFuncExpr::StaticClass()); }

// An internal routine's failure stands at its node, which for a value is
// where the value was made: it is moved to the call through the value
// (`here`). An argument's failure keeps its own place.
template <class F>
decltype(auto) AtCall(const TMagicFuncExpr& target, const TScriptPos& here, F&& f) {
  try {
    return f();
  } catch (EScriptError& e) {
    if (e.Pos.SameAs(target.Position())) e.Pos = here;
    throw;
  }
}

}  // namespace

template <class Magic, class FromCell>
auto TFuncPtrExpr::CallTarget(TzymExecution& exec, Magic&& magic, FromCell&& fromCell) const {
  Variant holder;
  IFuncPointer* fp = Target(exec, holder);
  TFuncExprBase* t = fp->FuncExpr();
  if (IsMagic(t)) {
    const auto& m = *static_cast<const TMagicFuncExpr*>(t);
    return AtCall(m, Pos, [&]() -> decltype(auto) { return magic(m, TCallArgs(exec, args_.data(), ArgCount())); });
  }
  const auto& target = *static_cast<const TFuncExpr*>(t);
  if (const TClosureFrames* frames = fp->Frames()) [[unlikely]] {
    TClosureScope closure(exec, *frames);
    TCallFrame frame(exec, SiteFor(target.TargetRoutine()), closure.CallerLevel());
    Variant* base = CallFrame(exec, frame, target);
    return fromCell(ResultCell(target, base));
  }
  TCallFrame frame(exec, SiteFor(target.TargetRoutine()), callerLevel_);
  Variant* base = CallFrame(exec, frame, target);
  return fromCell(ResultCell(target, base));
}

void TFuncPtrExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  CallTarget(
      exec, [&out](const TMagicFuncExpr& m, const TCallArgs& args) { m.EvaluateWith(args, out); },
      [&](Variant* result) {
        if (!result) {
          out.Clear();
          return;
        }
        if (resultIndex_ >= 0 && resultSize_ > 1) StoreResultCells(exec, result);
        out = std::move(*result);
      });
}

Variant TFuncPtrExpr::Evaluate(TzymExecution& exec) const {
  Variant out;
  EvaluateIntoVariant(exec, out);
  return out;
}

int64_t TFuncPtrExpr::EvaluateInteger(TzymExecution& exec) const {
  return CallTarget(
      exec, [](const TMagicFuncExpr& m, const TCallArgs& args) { return m.IntegerWith(args); },
      [](Variant* result) { return result ? result->ToInt64() : int64_t(0); });
}

double TFuncPtrExpr::EvaluateFloat(TzymExecution& exec) const {
  return CallTarget(
      exec, [](const TMagicFuncExpr& m, const TCallArgs& args) { return m.FloatWith(args); },
      [](Variant* result) { return result ? result->ToDouble() : 0.0; });
}

bool TFuncPtrExpr::EvaluateBoolean(TzymExecution& exec) const {
  return CallTarget(
      exec, [](const TMagicFuncExpr& m, const TCallArgs& args) { return m.BooleanWith(args); },
      [](Variant* result) { return result ? result->ToBoolean() : false; });
}

void TFuncPtrExpr::EvaluateString(TzymExecution& exec, UnicodeString& out) const {
  CallTarget(
      exec, [&out](const TMagicFuncExpr& m, const TCallArgs& args) { m.StringWith(args, out); },
      [&out](Variant* result) { out = result ? result->ToString() : UnicodeString(); });
}

void TFuncPtrExpr::EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const {
  Variant v;
  EvaluateIntoVariant(exec, v);
  out = Ref<TScriptObj>(static_cast<TScriptObj*>(v.ToInterface()));
}

void TFuncPtrExpr::Execute(TzymExecution& exec) const {
  Variant holder;
  IFuncPointer* fp = Target(exec, holder);
  TFuncExprBase* t = fp->FuncExpr();
  if (IsMagic(t)) {
    const auto& m = *static_cast<const TMagicFuncExpr*>(t);
    AtCall(m, Pos, [&] { m.ExecuteWith(TCallArgs(exec, args_.data(), ArgCount())); });
    return;
  }
  const auto& target = *static_cast<const TFuncExpr*>(t);
  auto run = [&](TCallFrame& frame) {
    Variant* base = CallFrame(exec, frame, target);
    if (resultIndex_ >= 0 && resultSize_ > 1) {
      if (Variant* result = ResultCell(target, base)) StoreResultCells(exec, result);
    }
  };
  if (const TClosureFrames* frames = fp->Frames()) [[unlikely]] {
    TClosureScope closure(exec, *frames);
    TCallFrame frame(exec, SiteFor(target.TargetRoutine()), closure.CallerLevel());
    run(frame);
    return;
  }
  TCallFrame frame(exec, SiteFor(target.TargetRoutine()), callerLevel_);
  run(frame);
}

TDataPtr TFuncPtrExpr::DataPointer(TzymExecution& exec) const {
  ZYM_ASSERT(resultIndex_ >= 0 && resultSize_ > 1, "zymExprs");
  Execute(exec);
  return {exec.Stack.FrameBaseRef + resultIndex_, nullptr};
}

}  // namespace zym
