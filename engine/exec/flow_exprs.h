// Statements that steer execution: statement lists, if, case and in, the
// loops, the jumps, and exception handling.
//
// Jumps never unwind the native stack: break, continue and exit only set the
// execution's FlowStatus, and every list and loop looks at it after each
// statement. Script exceptions are native exceptions (EScriptException)
// that carry the script object.
//
// StepHook runs before every statement of a stepping list, before every
// loop body, before the branch taken by if, case, except, on, else and
// finally, and before each test of a repeat condition, so a looping script
// can be stopped within one statement.
#pragma once

#include <cstdint>
#include <vector>

#include "zym/exec/execution.h"
#include "zym/exec/expr_base.h"
#include "zym/exec/flow_state.h"
#include "zym/exec/int_condition.h"
#include "zym/exec/static_int.h"
#include "zym/util/containers.h"

namespace zym {

class TSymbolTable;
class TStackAllocator;
class TClassSymbol;
class TDataSymbol;
class TzymCompileMessageList;

// ---------------------------------------------------------------- run state

// THandledExceptions, TExceptionHooks, TzymFlowState and TFlowStateHolder
// live in exec/flow_state.h, so that the executions can embed the state.

// The flow state of `exec`, or null when the execution keeps none.
TzymFlowState* FlowStateOf(TzymExecution& exec) noexcept;

// ExceptObject: the exception object being handled now, or nil.
TRefCountedObject* CurrentExceptObject(TzymExecution& exec) noexcept;

// ---------------------------------------------------------------- statement lists

// A statement list with a symbol table of its own (its local declarations).
// While it runs, its table is the execution's current table.
class TBlockExpr final : public TBlockExprBase {
  ZYM_CLASS(TBlockExpr, TBlockExprBase)
 public:
  // The table becomes a child of `parentTable` (the program's table).
  TBlockExpr(const TScriptPos& pos, TSymbolTable* parentTable, TStackAllocator* allocator = nullptr);
  ~TBlockExpr() override;
  void Execute(TzymExecution& exec) const override;
  // Drops null statements; a block without symbols becomes the shortest
  // form of its statements (a null statement, the single statement, or a
  // block without table).
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
  TSymbolTable* Table() const noexcept { return table_; }

 private:
  TSymbolTable* table_;  // owned (one reference)
};

// A statement list without a table, of any length.
class TBlockExprNoTable final : public TBlockExprBase {
  ZYM_CLASS(TBlockExprNoTable, TBlockExprBase)
 public:
  using TBlockExprBase::TBlockExprBase;
  void Execute(TzymExecution& exec) const override;
};

// Lists of exactly 2, 3 or 4 statements, run without a loop. Built by
// TBlockExpr::Simplify with the right number of statements.
class TBlockExprNoTable2 final : public TBlockExprBase {
  ZYM_CLASS(TBlockExprNoTable2, TBlockExprBase)
 public:
  using TBlockExprBase::TBlockExprBase;
  void Execute(TzymExecution& exec) const override;
};

class TBlockExprNoTable3 final : public TBlockExprBase {
  ZYM_CLASS(TBlockExprNoTable3, TBlockExprBase)
 public:
  using TBlockExprBase::TBlockExprBase;
  void Execute(TzymExecution& exec) const override;
};

class TBlockExprNoTable4 final : public TBlockExprBase {
  ZYM_CLASS(TBlockExprNoTable4, TBlockExprBase)
 public:
  using TBlockExprBase::TBlockExprBase;
  void Execute(TzymExecution& exec) const override;
};

// ---------------------------------------------------------------- if

class TIfThenExpr : public TNoResultPosExpr {
  ZYM_CLASS(TIfThenExpr, TNoResultPosExpr)
 public:
  TIfThenExpr(const TScriptPos& pos, Ref<TTypedExpr> cond, Ref<TProgramExpr> thenExpr);
  void Execute(TzymExecution& exec) const override;
  // A constant condition gives the then-statement or a null statement.
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override { return 2; }

  Ref<TTypedExpr> CondExpr;
  Ref<TProgramExpr> ThenExpr;

 protected:
  // CondExpr read in place, when Simplify found it of that shape.
  [[gnu::always_inline]] bool Condition(TzymExecution& exec) const {
    return fast_.Active() ? fast_.Evaluate(exec) : CondExpr->EvaluateBoolean(exec);
  }
  TIntCondition fast_;
};

class TIfThenElseExpr final : public TIfThenExpr {
  ZYM_CLASS(TIfThenElseExpr, TIfThenExpr)
 public:
  TIfThenElseExpr(const TScriptPos& pos, Ref<TTypedExpr> cond, Ref<TProgramExpr> thenExpr,
                  Ref<TProgramExpr> elseExpr);
  void Execute(TzymExecution& exec) const override;
  // A constant condition gives the statement of the taken branch.
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override { return 3; }

  Ref<TProgramExpr> ElseExpr;
};

// ---------------------------------------------------------------- case and in

// One label of a case (or one element of an in list) with the statement it
// selects. The labels of one group share their statement; the first owns it.
class TCaseCondition : public TRefCountedObject {
  ZYM_CLASS(TCaseCondition, TRefCountedObject)
 public:
  explicit TCaseCondition(const TScriptPos& pos) : Pos(pos) {}
  // Whether `value` matches the label; labels are evaluated at every test.
  virtual bool Matches(TzymExecution& exec, const Variant& value) const = 0;
  // Reports a label that cannot be compared with a value of `valueType`
  // (a compile error that does not stop compilation); answers whether it fits.
  virtual bool TypeCheck(TzymCompileMessageList& msgs, TTypeSymbol* valueType) const = 0;
  virtual bool HasConstantValue() const = 0;

  void SetStatement(Ref<TProgramExpr> stmt, bool owns) {
    TrueExpr = std::move(stmt);
    OwnsTrueExpr = owns;
  }

  bool OwnsTrueExpr = false;
  Ref<TProgramExpr> TrueExpr;
  TScriptPos Pos;

  static constexpr const char16_t* kIncompatibleTypes = u"Incompatible types: \"%s\" and \"%s\"";
  static constexpr const char16_t* kRangeIncompatible =
      u"Range start and range stop are of incompatible types: \"%s\" and \"%s\"";
};

// A single value: matches when equal under the variant comparison (numbers
// by value, so Integer 3 matches Float 3.0; strings by their characters).
class TCompareCaseCondition final : public TCaseCondition {
  ZYM_CLASS(TCompareCaseCondition, TCaseCondition)
 public:
  TCompareCaseCondition(const TScriptPos& pos, Ref<TTypedExpr> value);
  bool Matches(TzymExecution& exec, const Variant& value) const override;
  bool TypeCheck(TzymCompileMessageList& msgs, TTypeSymbol* valueType) const override;
  bool HasConstantValue() const override;

  Ref<TTypedExpr> CompareExpr;
};

// low..high, both included.
class TRangeCaseCondition final : public TCaseCondition {
  ZYM_CLASS(TRangeCaseCondition, TCaseCondition)
 public:
  TRangeCaseCondition(const TScriptPos& pos, Ref<TTypedExpr> low, Ref<TTypedExpr> high);
  bool Matches(TzymExecution& exec, const Variant& value) const override;
  bool TypeCheck(TzymCompileMessageList& msgs, TTypeSymbol* valueType) const override;
  bool HasConstantValue() const override;

  Ref<TTypedExpr> FromExpr, ToExpr;
};

// The labels of a case or an in list, in source order. Each holds one
// reference.
class TCaseConditions {
 public:
  TCaseConditions() = default;
  TCaseConditions(TCaseConditions&&) = default;
  ~TCaseConditions() { list_.ReleaseAll(); }
  void Add(Ref<TCaseCondition> cond) { list_.Add(cond.Detach()); }
  int32_t Count() const noexcept { return list_.Count(); }
  TCaseCondition* operator[](int32_t i) const { return list_[i]; }
  TCaseCondition* const* begin() const noexcept { return list_.begin(); }
  TCaseCondition* const* end() const noexcept { return list_.end(); }
  // The first label matching `value`, or null.
  TCaseCondition* FirstMatch(TzymExecution& exec, const Variant& value) const;

 private:
  TCompactList<TCaseCondition*> list_;
};

class TCaseExpr final : public TNoResultPosExpr {
  ZYM_CLASS(TCaseExpr, TNoResultPosExpr)
 public:
  TCaseExpr(const TScriptPos& pos, Ref<TTypedExpr> value);
  // Evaluates the value once; the first matching label runs its statement,
  // else the else-statement (if any) runs.
  void Execute(TzymExecution& exec) const override;
  void AddCondition(Ref<TCaseCondition> cond) { CaseConditions.Add(std::move(cond)); }
  // The value, each statement once, then the else-statement.
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override;

  TCaseConditions CaseConditions;
  Ref<TProgramExpr> ElseExpr;  // may be null
  Ref<TTypedExpr> ValueExpr;
};

// left in [labels]: the left operand is evaluated once and tested against
// the labels in order.
class TInOpExpr final : public TTypedExpr {
  ZYM_CLASS(TInOpExpr, TTypedExpr)
 public:
  TInOpExpr(TzymProgram& prog, Ref<TTypedExpr> left);
  void AddCondition(Ref<TCaseCondition> cond) { CaseConditions.Add(std::move(cond)); }
  bool EvaluateBoolean(TzymExecution& exec) const override;
  Variant Evaluate(TzymExecution& exec) const override;
  int64_t EvaluateInteger(TzymExecution& exec) const override;
  bool HasConstantValue() const override;
  // An enumeration operand within 0..31 with constant labels becomes a mask
  // test.
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
  TExprBase* GetSubExpr(int32_t) const override { return Left.get(); }
  int32_t SubExprTotal() const override { return 1; }

  Ref<TTypedExpr> Left;
  TCaseConditions CaseConditions;
};

// The mask form of in (TBitwiseInOpExpr) lives with the operator nodes.

// ---------------------------------------------------------------- loops

// Counting loops over an Integer variable. The end and the step are
// evaluated once into native locals; the variable is read back from its
// cell at every test, so an assignment in the body changes the iteration.
// A loop finished by its test leaves the variable at end + 1 (downward:
// end - 1); when that is beyond the Integer range the loop still ends and
// the variable keeps its last value.
class TForExpr : public TNoResultPosExpr {
  ZYM_CLASS(TForExpr, TNoResultPosExpr)
 public:
  TForExpr(const TScriptPos& pos, Ref<TDataExpr> var, Ref<TTypedExpr> from, Ref<TTypedExpr> to,
           Ref<TProgramExpr> body);
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override { return 4; }

  Ref<TProgramExpr> DoExpr;
  Ref<TTypedExpr> FromExpr, ToExpr;
  Ref<TDataExpr> VarExpr;

  // The bounds and the control variable read in place, when both bounds
  // are constants or Integer variables plus or minus a constant and the
  // variable is an Integer variable. Taken from the nodes the loop was
  // built with; a loop whose nodes were replaced since goes through them.
  struct TStaticLoop {
    TStaticInt From, To;
    Variant* TStackMixIn::*Frame = nullptr;  // the control variable's frame; null: not in place
    int32_t Cell = 0;
    const TTypedExpr* FromNode = nullptr;  // the nodes of the shapes above
    const TTypedExpr* ToNode = nullptr;
    const TDataExpr* VarNode = nullptr;
  };
  // The shapes, when they still describe the loop's nodes; else null.
  const TStaticLoop* Static() const noexcept {
    return static_.Frame && static_.FromNode == FromExpr.get() && static_.ToNode == ToExpr.get() &&
                   static_.VarNode == VarExpr.get()
               ? &static_
               : nullptr;
  }

 private:
  TStaticLoop static_;
};

class TForUpwardExpr final : public TForExpr {
  ZYM_CLASS(TForUpwardExpr, TForExpr)
 public:
  using TForExpr::TForExpr;
  void Execute(TzymExecution& exec) const override;
};

class TForDownwardExpr final : public TForExpr {
  ZYM_CLASS(TForDownwardExpr, TForExpr)
 public:
  using TForExpr::TForExpr;
  void Execute(TzymExecution& exec) const override;
};

class TForStepExpr : public TForExpr {
  ZYM_CLASS(TForStepExpr, TForExpr)
 public:
  TForStepExpr(const TScriptPos& pos, Ref<TDataExpr> var, Ref<TTypedExpr> from, Ref<TTypedExpr> to,
               Ref<TTypedExpr> step, Ref<TProgramExpr> body);
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override { return 5; }

  Ref<TTypedExpr> StepExpr;

  static constexpr const char16_t* kStepNotPositive = u"FOR loop STEP should be strictly positive: %d";

 protected:
  // Evaluates the step; 0 or less is a run-time error at the loop.
  int64_t EvaluateStep(TzymExecution& exec) const;
};

class TForUpwardStepExpr final : public TForStepExpr {
  ZYM_CLASS(TForUpwardStepExpr, TForStepExpr)
 public:
  using TForStepExpr::TForStepExpr;
  void Execute(TzymExecution& exec) const override;
};

class TForDownwardStepExpr final : public TForStepExpr {
  ZYM_CLASS(TForDownwardStepExpr, TForStepExpr)
 public:
  using TForStepExpr::TForStepExpr;
  void Execute(TzymExecution& exec) const override;
};

// for v in s: walks the UTF-16 code units of the string, evaluated once. A
// high surrogate and the low surrogate after it are one visit; a low
// surrogate on its own is never visited; a high surrogate without its low
// half is visited alone.
class TForInStrExpr : public TNoResultPosExpr {
  ZYM_CLASS(TForInStrExpr, TNoResultPosExpr)
 public:
  TForInStrExpr(const TScriptPos& pos, Ref<TDataExpr> var, Ref<TTypedExpr> str, Ref<TProgramExpr> body);
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override { return 3; }

  Ref<TProgramExpr> DoExpr;
  Ref<TTypedExpr> InExpr;
  Ref<TDataExpr> VarExpr;
};

// The Integer variable takes each code point.
class TForCharCodeInStrExpr final : public TForInStrExpr {
  ZYM_CLASS(TForCharCodeInStrExpr, TForInStrExpr)
 public:
  using TForInStrExpr::TForInStrExpr;
  void Execute(TzymExecution& exec) const override;
};

// The String variable takes each character (one unit, or the two of a pair).
class TForCharInStrExpr final : public TForInStrExpr {
  ZYM_CLASS(TForCharInStrExpr, TForInStrExpr)
 public:
  using TForInStrExpr::TForInStrExpr;
  void Execute(TzymExecution& exec) const override;
};

// The endless loop; also the base of while and repeat, whose condition it
// holds.
class TLoopExpr : public TNoResultPosExpr {
  ZYM_CLASS(TLoopExpr, TNoResultPosExpr)
 public:
  TLoopExpr(const TScriptPos& pos, Ref<TTypedExpr> cond, Ref<TProgramExpr> body);
  // Only break, exit, an exception or a stop ends it.
  void Execute(TzymExecution& exec) const override;
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override { return 2; }

  Ref<TTypedExpr> CondExpr;  // not evaluated by the endless loop; may be null
  Ref<TProgramExpr> LoopExpr;

 protected:
  // CondExpr read in place, when Simplify found it of that shape.
  [[gnu::always_inline]] bool Condition(TzymExecution& exec) const {
    return fast_.Active() ? fast_.Evaluate(exec) : CondExpr->EvaluateBoolean(exec);
  }
  TIntCondition fast_;
};

class TWhileExpr final : public TLoopExpr {
  ZYM_CLASS(TWhileExpr, TLoopExpr)
 public:
  using TLoopExpr::TLoopExpr;
  void Execute(TzymExecution& exec) const override;
  // Constant true gives the endless loop, false a null statement.
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
};

class TRepeatExpr final : public TLoopExpr {
  ZYM_CLASS(TRepeatExpr, TLoopExpr)
 public:
  using TLoopExpr::TLoopExpr;
  // The step hook also runs, with this node, before each condition test.
  void Execute(TzymExecution& exec) const override;
  // Constant false gives the endless loop; constant true keeps the node.
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
};

// ---------------------------------------------------------------- jumps

class TFlowControlExpr : public TNoResultPosExpr {
  ZYM_CLASS(TFlowControlExpr, TNoResultPosExpr)
 public:
  using TNoResultPosExpr::TNoResultPosExpr;
  bool IsFlowJump() const override { return true; }
};

class TBreakExpr final : public TFlowControlExpr {
  ZYM_CLASS(TBreakExpr, TFlowControlExpr)
 public:
  using TFlowControlExpr::TFlowControlExpr;
  void Execute(TzymExecution& exec) const override { exec.FlowStatus = fsBreak; }
};

class TContinueExpr final : public TFlowControlExpr {
  ZYM_CLASS(TContinueExpr, TFlowControlExpr)
 public:
  using TFlowControlExpr::TFlowControlExpr;
  void Execute(TzymExecution& exec) const override { exec.FlowStatus = fsContinue; }
};

class TExitExpr : public TFlowControlExpr {
  ZYM_CLASS(TExitExpr, TFlowControlExpr)
 public:
  using TFlowControlExpr::TFlowControlExpr;
  void Execute(TzymExecution& exec) const override { exec.FlowStatus = fsExit; }
};

// exit(value): runs the assignment of the result, then leaves.
class TExitValueExpr final : public TExitExpr {
  ZYM_CLASS(TExitValueExpr, TExitExpr)
 public:
  TExitValueExpr(const TScriptPos& pos, Ref<TProgramExpr> assignResult);
  void Execute(TzymExecution& exec) const override;
  TExprBase* GetSubExpr(int32_t) const override { return AssignExpr.get(); }
  int32_t SubExprTotal() const override { return 1; }

  Ref<TProgramExpr> AssignExpr;
};

// ---------------------------------------------------------------- exceptions

class TRaiseBaseExpr : public TNoResultPosExpr {
  ZYM_CLASS(TRaiseBaseExpr, TNoResultPosExpr)
 public:
  using TNoResultPosExpr::TNoResultPosExpr;
};

// raise obj: an EScriptException carrying the object.
class TRaiseExpr final : public TRaiseBaseExpr {
  ZYM_CLASS(TRaiseExpr, TRaiseBaseExpr)
 public:
  TRaiseExpr(const TScriptPos& pos, Ref<TTypedExpr> exceptionObj);
  [[noreturn]] void Execute(TzymExecution& exec) const override;
  bool IsFlowJump() const override { return true; }
  TExprBase* GetSubExpr(int32_t) const override { return ExceptionExpr.get(); }
  int32_t SubExprTotal() const override { return 1; }

  Ref<TTypedExpr> ExceptionExpr;

  static constexpr const char16_t* kUserDefinedException = u"User defined exception: %s";
  static constexpr const char16_t* kUserDefinedExceptionNoMessage = u"User defined exception";
};

// raise; inside an except part: the caught exception goes on unchanged.
class TReraiseExpr final : public TRaiseBaseExpr {
  ZYM_CLASS(TReraiseExpr, TRaiseBaseExpr)
 public:
  using TRaiseBaseExpr::TRaiseBaseExpr;
  [[noreturn]] void Execute(TzymExecution& exec) const override;
};

// try ... except / try ... finally.
class TExceptionExpr : public TNoResultPosExpr {
  ZYM_CLASS(TExceptionExpr, TNoResultPosExpr)
 public:
  TExceptionExpr(const TScriptPos& pos, Ref<TProgramExpr> tryExpr, Ref<TProgramExpr> handlerExpr);
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override { return 2; }

  Ref<TProgramExpr> TryExpr;
  Ref<TProgramExpr> HandlerExpr;  // the except or finally part; may be null

  static constexpr const char16_t* kMaxExceptionDepthExceeded =
      u"Maximal exception depth exceeded (%d nested exceptions)";
};

// on E: EClass do handler. The variable is a local of the handler's
// program; its type is the class handled.
class TExceptDoExpr final : public TNoResultPosExpr {
  ZYM_CLASS(TExceptDoExpr, TNoResultPosExpr)
 public:
  TExceptDoExpr(const TScriptPos& pos, Ref<TDataSymbol> exceptionVar, Ref<TProgramExpr> handler);
  ~TExceptDoExpr() override;
  void Execute(TzymExecution& exec) const override { DoBlockExpr->Execute(exec); }
  TExprBase* GetSubExpr(int32_t) const override { return DoBlockExpr.get(); }
  int32_t SubExprTotal() const override { return 1; }
  TDataSymbol* ExceptionVar() const noexcept { return var_; }
  // The class the handler accepts, with its descendants.
  TTypeSymbol* HandledClass() const noexcept;
  // Whether the handler takes an object of class `cls`.
  bool Handles(TClassSymbol* cls) const;

  Ref<TProgramExpr> DoBlockExpr;

 private:
  TDataSymbol* var_;  // one reference
};

class TExceptExpr final : public TExceptionExpr {
  ZYM_CLASS(TExceptExpr, TExceptionExpr)
 public:
  using TExceptionExpr::TExceptionExpr;
  ~TExceptExpr() override;
  void Execute(TzymExecution& exec) const override;
  void AddDoExpr(Ref<TExceptDoExpr> handler) { doExprs_.Add(handler.Detach()); }
  int32_t DoExprCount() const noexcept { return doExprs_.Count(); }
  TExceptDoExpr* DoExpr(int32_t i) const { return doExprs_[i]; }
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override { return 3 + doExprs_.Count(); }

  Ref<TProgramExpr> ElseExpr;  // may be null

 private:
  // Runs the handler for the exception being caught (called inside the
  // catch block).
  void Handle(TzymExecution& exec, const std::exception& e) const;

  TCompactList<TExceptDoExpr*> doExprs_;
};

// The finally part runs after the protected part however it ended, except
// after a stop; a jump of the protected part takes effect after it.
class TFinallyExpr final : public TExceptionExpr {
  ZYM_CLASS(TFinallyExpr, TExceptionExpr)
 public:
  using TExceptionExpr::TExceptionExpr;
  void Execute(TzymExecution& exec) const override;

 private:
  void RunFinally(TzymExecution& exec) const;
};

}  // namespace zym
