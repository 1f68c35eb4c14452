// Routine values: a routine used as a value, and calls through such values.
//
// A routine value is a counted TFuncPointer in an interface cell; it holds a
// ready call node for its routine (for a method, bound to the object or the
// class reference it was taken from). A call through a value (TFuncPtrExpr)
// keeps its own arguments and push plan: the step kinds come from the
// routine type, whose parameters have the same modes as any routine the
// value can hold, and the offsets and the frame size come from the routine
// actually called, at each call. Nothing is borrowed from the value's node,
// so a call through the same value from inside itself is safe.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "zym/exec/call_exprs.h"

namespace zym {

// The frames the value of a nested routine reads its enclosing routines'
// variables from: for each nesting level from 1 up to that of the routine
// it is nested in (`Level`), the base of the frame that routine's
// activation saw at that level when the value was taken. That activation
// leaves `Mark` in its frame cell `MarkIndex`; the cell holds it for as long as that activation runs, and
// the frames below it stay active for at least as long. `MarkIndex` is -1
// for a value taken when that activation had already returned.
struct TClosureFrames {
  Ref<TRefCountedObject> Mark;
  int32_t MarkIndex = 0;
  int16_t Level = 0;
  std::vector<int32_t> Bases;  // Bases[k - 1]: the frame of level k

  bool MakerActive(const TStackMixIn& stack) const noexcept;
};

class IFuncPointer : public TRefCountedObject {
  ZYM_CLASS(IFuncPointer, TRefCountedObject)
 public:
  // Null unless the value is of a routine nested in another routine.
  const TClosureFrames* Frames() const noexcept { return frames_.get(); }

  // The call node the value runs (its arguments are never used).
  virtual TFuncExprBase* FuncExpr() const noexcept = 0;
  // The same node class and routine; for method calls also the same
  // object or class reference.
  virtual bool SameRoutineAs(const IFuncPointer* other) const = 0;

 protected:
  std::unique_ptr<TClosureFrames> frames_;
};

class TFuncPointer final : public IFuncPointer {
  ZYM_CLASS(TFuncPointer, IFuncPointer)
 public:
  explicit TFuncPointer(Ref<TFuncExprBase> call) : call_(std::move(call)) {}
  TFuncPointer(Ref<TFuncExprBase> call, std::unique_ptr<TClosureFrames> frames) : call_(std::move(call)) {
    frames_ = std::move(frames);
  }
  TFuncExprBase* FuncExpr() const noexcept override { return call_.get(); }
  bool SameRoutineAs(const IFuncPointer* other) const override;

 private:
  Ref<TFuncExprBase> call_;
};

// The routine value in a cell; null for an empty one.
inline IFuncPointer* FuncPointerInCell(const Variant& cell) noexcept {
  return cell.vt == varUnknown ? static_cast<IFuncPointer*>(cell.u.obj) : nullptr;
}

// A routine used as a value. `reference` is the call node the compiler
// built for the name, without arguments: a plain call, a magic call, a
// method call whose base gives the object or class reference to bind, or a
// call through another routine value (whose current value is answered).
//
// A routine nested in another one (an anonymous routine made inside a
// routine, or a nested routine taken as a value) reads the variables of
// the routines around it. Such a value remembers the frames of the
// activation of its enclosing routine that took it (TClosureFrames), so
// that it reads that activation's variables wherever it is called from;
// once that activation has returned, a read of them raises "Enclosing
// routine's frame is no longer active". `markOffset` is a cell of the
// enclosing routine's frame kept for the activation's mark; -1 for a
// routine that is not nested in another one.
class TFuncRefExpr : public TDataExpr {
  ZYM_CLASS(TFuncRefExpr, TDataExpr)
 public:
  TFuncRefExpr(TzymProgram& prog, Ref<TFuncExprBase> reference, int32_t markOffset = -1);

  TFuncExprBase* Reference() const noexcept { return ref_.get(); }
  Variant Evaluate(TzymExecution& exec) const override;
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override;
  // A routine value has no cells of its own.
  TDataPtr DataPointer(TzymExecution& exec) const override;
  bool CanWrite() const override { return false; }
  TScriptPos Position() const override { return ref_->Position(); }
  TExprBase* GetSubExpr(int32_t) const override { return ref_.get(); }
  int32_t SubExprTotal() const override { return 1; }

 private:
  // A value that remembers the current frames of the levels it reads.
  void EvaluateClosure(TzymExecution& exec, Variant& out) const;

  Ref<TFuncExprBase> ref_;
  // The one value of a plain or magic routine, shared by every evaluation.
  Ref<TFuncPointer> shared_;
  int32_t markOffset_;
  int16_t enclosingLevel_ = 0;  // of the routine the referenced one is nested in
  int16_t takerLevel_ = 0;      // of the program the value is taken in
};

// The cell of the enclosing routine's frame that values of `routine` taken
// in `taker` keep their activation mark in (newly reserved); -1 when
// `routine` is not nested in another routine.
int32_t ReserveClosureMark(TzymProgram& taker, const TFuncSymbol& routine);

// An anonymous routine used as a value.
class TAnonymousFuncRefExpr final : public TFuncRefExpr {
  ZYM_CLASS(TAnonymousFuncRefExpr, TFuncRefExpr)
 public:
  using TFuncRefExpr::TFuncRefExpr;
};

// A call through a routine value; an empty value raises "Function pointer
// is nil". A magic target is evaluated over this node's arguments.
class TFuncPtrExpr final : public TFuncExpr {
  ZYM_CLASS(TFuncPtrExpr, TFuncExpr)
 public:
  static constexpr const char16_t* kFunctionPointerIsNil = u"Function pointer is nil";

  // `routineType`: the routine type of the value.
  TFuncPtrExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TTypedExpr> value, TFuncSymbol* routineType);
  ~TFuncPtrExpr() override;

  TTypedExpr* ValueExpr() const noexcept { return value_.get(); }
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override { return ArgCount() + 1; }

  Variant Evaluate(TzymExecution& exec) const override;
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override;
  int64_t EvaluateInteger(TzymExecution& exec) const override;
  double EvaluateFloat(TzymExecution& exec) const override;
  bool EvaluateBoolean(TzymExecution& exec) const override;
  void EvaluateString(TzymExecution& exec, UnicodeString& out) const override;
  void EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const override;
  void Execute(TzymExecution& exec) const override;
  TDataPtr DataPointer(TzymExecution& exec) const override;
  // The value is known only when the call runs, whatever the arguments.
  Ref<TProgramExpr> Simplify(TzymProgram&, TzymExecution&) override { return Ref<TProgramExpr>(this); }

 private:
  // Holds the value for the call (the callee may overwrite the variable it
  // came from) and answers it; an empty value raises.
  IFuncPointer* Target(TzymExecution& exec, Variant& holder) const;
  // Runs a frame target; answers the result cell.
  Variant* CallFrame(TzymExecution& exec, TCallFrame& frame, const TFuncExpr& target) const;
  // Calls the routine the value holds and answers its result: a magic
  // routine through `magic`(routine node, arguments), any other on a frame
  // whose result cell (null when there is none) `fromCell` reads before the
  // frame ends. Each typed evaluation is one instance.
  template <class Magic, class FromCell>
  auto CallTarget(TzymExecution& exec, Magic&& magic, FromCell&& fromCell) const;

  // The node this call stands as on the call stack when it runs `routine`:
  // at this call's position, naming `routine` (not the routine type) in
  // run-time messages and traces. Made on first use and kept with this
  // node; several executions may look them up at once.
  struct TSite;
  const TExprBase* SiteFor(TFuncSymbol* routine) const;
  [[gnu::cold, gnu::noinline]] const TExprBase* NewSite(TFuncSymbol* routine) const;

  Ref<TTypedExpr> value_;
  mutable std::atomic<TSite*> sites_{nullptr};
};

}  // namespace zym
