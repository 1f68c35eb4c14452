// Nodes of the special functions the compiler compiles itself: assertions,
// the defined and declared tests, and the type reference that a bare type
// name stands for where any type is accepted. The arithmetic, ordinal and
// length nodes are the operator nodes of op_exprs.h, the assigned tests
// live with the object nodes (object_exprs.h) and the iterator nodes are
// magic call nodes (magic_call_exprs.h).
#pragma once

#include "zym/exec/data_exprs.h"
#include "zym/exec/magic_call_exprs.h"
#include "zym/exec/op_exprs.h"

namespace zym {

class TSymbolTable;
class TSortedStringList;

// Assert(condition[, message]): a false condition raises the script's
// assertion failure at the node's position, with " : " and the message's
// value appended when there is a message.
class TAssertExpr final : public TNoResultPosExpr {
  ZYM_CLASS(TAssertExpr, TNoResultPosExpr)
 public:
  // `message` may be none.
  TAssertExpr(const TScriptPos& pos, Ref<TTypedExpr> condition, Ref<TTypedExpr> message);
  void Execute(TzymExecution& exec) const override;
  // A constant true condition leaves an empty statement.
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override { return Message ? 2 : 1; }
  Ref<TTypedExpr> Condition, Message;
};

// Defined(x) outside a conditional directive: whether the value is not
// Unassigned (only a Variant can be; every other value is defined).
class TDefinedExpr final : public TUnaryOpBoolExpr {
  ZYM_CLASS(TDefinedExpr, TUnaryOpBoolExpr)
 public:
  using TUnaryOpBoolExpr::TUnaryOpBoolExpr;
  bool EvaluateBoolean(TzymExecution& exec) const override;
};

// Declared(name) outside a conditional directive: whether `name` (a
// String) names a symbol visible from the table the call was compiled in.
// "Unit.Name" looks the name up in that unit.
class TDeclaredExpr final : public TUnaryOpBoolExpr {
  ZYM_CLASS(TDeclaredExpr, TUnaryOpBoolExpr)
 public:
  // `table` belongs to the program that owns the node.
  TDeclaredExpr(TzymProgram& prog, Ref<TTypedExpr> name, TSymbolTable* table);
  bool EvaluateBoolean(TzymExecution& exec) const override;
  // Never folded: the table is read as the run finds it, so folding or
  // not gives the same answer.
  bool HasConstantValue() const override { return false; }

 private:
  TSymbolTable* table_;
};

// Whether a name is declared in `table` or, written "Unit.Name", in the
// unit of that name visible from it.
bool IsNameDeclared(TSymbolTable* table, std::u16string_view name);

// ConditionalDefined(name): whether the program's conditional symbols hold
// `name` (a String) at run time.
class TConditionalDefinedExpr final : public TUnaryOpBoolExpr {
  ZYM_CLASS(TConditionalDefinedExpr, TUnaryOpBoolExpr)
 public:
  // `defines` belongs to the program that owns the node.
  TConditionalDefinedExpr(TzymProgram& prog, Ref<TTypedExpr> name, TSortedStringList* defines);
  bool EvaluateBoolean(TzymExecution& exec) const override;
  // Never folded: the host may change the symbols between compile and run.
  bool HasConstantValue() const override { return false; }

 private:
  TSortedStringList* defines_;
};

// Length (and High) of a plain String variable, read in its cell: no copy
// of the string, so no count traffic.
class TStringVarLengthExpr final : public TUnaryOpIntExpr {
  ZYM_CLASS(TStringVarLengthExpr, TUnaryOpIntExpr)
 public:
  TStringVarLengthExpr(TzymProgram& prog, Ref<TStrVarExpr> var);
  int64_t EvaluateInteger(TzymExecution& exec) const override;

 private:
  const TStrVarExpr* var_;
};

// The length of a String (or of a Variant as a String): TStringVarLengthExpr
// for a plain String variable, else TStringLengthExpr.
Ref<TTypedExpr> CreateStringLength(TzymProgram& prog, Ref<TTypedExpr> str);

// Inc and Dec of a plain Integer variable of the current frame (or a
// global): the variable's cell changes in place, without the data node's
// addressing, and a constant step is read once when the node is built.
// The new value is the result.
class TIncIntVarFuncExpr final : public TMagicIteratorFuncExpr {
  ZYM_CLASS(TIncIntVarFuncExpr, TMagicIteratorFuncExpr)
 public:
  TIncIntVarFuncExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TIntVarExpr> var, Ref<TTypedExpr> step,
                 bool decrement);
  int64_t EvaluateInteger(TzymExecution& exec) const override;
  void Execute(TzymExecution& exec) const override { TIncIntVarFuncExpr::EvaluateInteger(exec); }

 private:
  const TIntVarExpr* var_;
  const TTypedExpr* step_;  // none when the step is the constant stepValue_
  int64_t stepValue_ = 0;
  bool decrement_;
};

// A bare type name read where any type is accepted (High(Integer)): it
// carries the type and has no value; the reader that asked for it takes
// the type and releases the node.
class TTypeReferenceExpr final : public TTypedExpr {
  ZYM_CLASS(TTypeReferenceExpr, TTypedExpr)
 public:
  TTypeReferenceExpr(const TScriptPos& pos, TTypeSymbol* type) : Pos(pos) { SetExprType(type); }
  // Evaluating a type is an internal assertion.
  Variant Evaluate(TzymExecution& exec) const override;
  TScriptPos Position() const override { return Pos; }
  TScriptPos Pos;
};

}  // namespace zym
