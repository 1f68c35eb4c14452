// The expression node model: every statement, operand, operator, variable
// access, constant and call of a compiled script is a node, and running a
// script means asking the root block to execute itself.
//
// Nodes never change after compilation: every run-time operation is const
// and all per-run state lives in the execution. Each concrete node overrides
// the typed operation of its result type (EvaluateInteger for an Integer
// node, EvaluateFloat for a Float node, ...) so the common paths never build
// a Variant; the defaults here go through Evaluate and the variant
// conversions and are the slow path.
//
// Ownership: a parent holds one counted reference (Ref) to each child and
// uses it as a raw pointer while evaluating. Shared constants are the only
// nodes with several parents.
#pragma once

#include <cstdint>

#include "zym/exec/script_errors.h"
#include "zym/lexer/script_pos.h"
#include "zym/util/celldata.h"
#include "zym/util/refcount.h"
#include "zym/util/variant.h"

namespace zym {

class TzymExecution;
class TzymProgram;
class TTypeSymbol;
class TScriptObj;

// What a block, loop or call does after a statement.
enum TFlowStatus : uint8_t { fsNone = 0, fsExit = 1, fsBreak = 2, fsContinue = 3 };

class TExprBase : public TRefCountedObject {
  ZYM_CLASS(TExprBase, TRefCountedObject)
 public:
  // Generic traversal of the tree.
  virtual TExprBase* GetSubExpr(int32_t index) const;
  virtual int32_t SubExprTotal() const;

  virtual Variant Evaluate(TzymExecution& exec) const = 0;
  virtual int64_t EvaluateInteger(TzymExecution& exec) const;
  virtual bool EvaluateBoolean(TzymExecution& exec) const;
  virtual double EvaluateFloat(TzymExecution& exec) const;
  virtual void EvaluateString(TzymExecution& exec, UnicodeString& out) const;
  // Writes the value into a variant owned by the caller.
  virtual void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const;
  virtual void EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const;

  // Assignments to the node; only data nodes accept them.
  virtual void AssignVariant(TzymExecution& exec, const Variant& v) const;
  virtual void AssignInteger(TzymExecution& exec, int64_t v) const;
  virtual void AssignBoolean(TzymExecution& exec, bool v) const;
  virtual void AssignFloat(TzymExecution& exec, double v) const;
  virtual void AssignString(TzymExecution& exec, const UnicodeString& v) const;
  virtual void AssignObject(TzymExecution& exec, TScriptObj* v) const;

  virtual TScriptPos Position() const = 0;
  // The routine's full name (for a routine's program) and the position text.
  virtual UnicodeString DescribeLocation(const TzymProgram* prog) const;

  TExprBase* SubExpr(int32_t index) const { return GetSubExpr(index); }

  // The compiler's measure of the operator tree under this node (0: none
  // recorded), kept in the padding that follows the reference count.
  uint16_t TreeHeight() const noexcept { return treeHeight_; }
  void SetTreeHeight(uint16_t height) noexcept { treeHeight_ = height; }

 private:
  uint16_t treeHeight_ = 0;
};

class TProgramExpr : public TExprBase {
  ZYM_CLASS(TProgramExpr, TExprBase)
 public:
  virtual TTypeSymbol* ExprType() const;
  virtual TTypeSymbol* ExprBaseType() const;
  virtual bool HasConstantValue() const;
  // Folding: answers the node to keep (possibly this one). The caller
  // replaces its reference with the answer, which releases the old node.
  virtual Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec);
  virtual void Execute(TzymExecution& exec) const;

  // Run-time errors at this node's position, with the current call stack.
  // Gives `e` this node's position and the execution's call stack.
  void PrepareScriptError(TzymExecution& exec, EScriptError& e) const;
  template <class E>
  [[noreturn, gnu::cold, gnu::noinline]] void RaiseScriptError(TzymExecution& exec, E e) const {
    PrepareScriptError(exec, e);
    throw e;
  }
  [[noreturn, gnu::cold, gnu::noinline]] void RaiseScriptError(TzymExecution& exec, const UnicodeString& msg) const;
  // Raises the error of the exception being handled again as a positioned
  // script error that records the original class name.
  [[noreturn, gnu::cold, gnu::noinline]] void RaiseWrapped(TzymExecution& exec, const Exception& e) const;
  [[noreturn, gnu::cold, gnu::noinline]] void RaiseUpperExceeded(TzymExecution& exec, int64_t index) const;
  [[noreturn, gnu::cold, gnu::noinline]] void RaiseLowerExceeded(TzymExecution& exec, int64_t index) const;
  [[noreturn, gnu::cold, gnu::noinline]] void RaiseObjectNotInstantiated(TzymExecution& exec) const;
  [[noreturn, gnu::cold, gnu::noinline]] void RaiseObjectAlreadyDestroyed(TzymExecution& exec) const;

  static constexpr const char16_t* kCannotAssign = u"Cannot assign to %s";
  static constexpr const char16_t* kUpperBoundExceeded = u"Upper bound exceeded! Index %d";
  static constexpr const char16_t* kLowerBoundExceeded = u"Lower bound exceeded! Index %d";
  static constexpr const char16_t* kObjectNotInstantiated = u"Object not instantiated";
  static constexpr const char16_t* kObjectAlreadyDestroyed = u"Object already destroyed";
  static constexpr const char16_t* kVariantCastFailed = u"Couldn't cast variant from \"%s\" to \"%s\" (%s)";
};

// A node with a result type.
class TTypedExpr : public TProgramExpr {
  ZYM_CLASS(TTypedExpr, TProgramExpr)
 public:
  TTypeSymbol* ExprType() const override { return exprType_; }
  TTypeSymbol* ExprBaseType() const override;
  TScriptPos Position() const override { return NullPos; }
  void SetExprType(TTypeSymbol* t) noexcept { exprType_ = t; }
  // Present, typed, and its type equal to `t` through aliases.
  bool IsOfType(TTypeSymbol* t) const;
  [[noreturn, gnu::cold, gnu::noinline]] void RaiseInterfaceIsNil(TzymExecution& exec) const;
  static constexpr const char16_t* kInterfaceIsNil = u"Interface is nil";

 protected:
  TTypeSymbol* exprType_ = nullptr;  // owned by a symbol table of the program
};

// A statement.
class TNoResultExpr : public TProgramExpr {
  ZYM_CLASS(TNoResultExpr, TProgramExpr)
 public:
  // Runs Execute; a statement yields no value.
  Variant Evaluate(TzymExecution& exec) const override;
  void Execute(TzymExecution& exec) const override;
  TScriptPos Position() const override { return NullPos; }
  // Break, continue, exit and raise nodes.
  virtual bool IsFlowJump() const;
};

class TNoResultPosExpr : public TNoResultExpr {
  ZYM_CLASS(TNoResultPosExpr, TNoResultExpr)
 public:
  explicit TNoResultPosExpr(const TScriptPos& pos) : Pos(pos) {}
  TScriptPos Position() const override { return Pos; }
  TScriptPos Pos;
};

// Does nothing; the body of an empty main program.
class TNullExpr final : public TNoResultPosExpr {
  ZYM_CLASS(TNullExpr, TNoResultPosExpr)
 public:
  using TNoResultPosExpr::TNoResultPosExpr;
  void Execute(TzymExecution&) const override {}
};

// A value-producing node used as a statement.
class TNoResultWrapperExpr : public TNoResultExpr {
  ZYM_CLASS(TNoResultWrapperExpr, TNoResultExpr)
 public:
  explicit TNoResultWrapperExpr(Ref<TProgramExpr> expr) : Expr(std::move(expr)) {}
  void Execute(TzymExecution& exec) const override { Expr->Execute(exec); }
  bool HasConstantValue() const override { return Expr->HasConstantValue(); }
  TScriptPos Position() const override { return Expr->Position(); }
  TExprBase* GetSubExpr(int32_t) const override { return Expr.get(); }
  int32_t SubExprTotal() const override { return 1; }
  Ref<TProgramExpr> Expr;
};

// Statement lists. The statements are held as counted references and run as
// raw pointers.
class TBlockExprBase : public TNoResultPosExpr {
  ZYM_CLASS(TBlockExprBase, TNoResultPosExpr)
 public:
  using TNoResultPosExpr::TNoResultPosExpr;
  ~TBlockExprBase() override;
  void AddStatement(Ref<TProgramExpr> stmt);
  // Takes the statement at `index` out (the caller gets its reference).
  Ref<TProgramExpr> ExtractStatement(int32_t index);
  void RemoveStatement(int32_t index) { ExtractStatement(index).reset(); }
  TProgramExpr* Statement(int32_t index) const { return statements_[index]; }
  int32_t Count() const noexcept { return count_; }
  TProgramExpr* const* Statements() const noexcept { return statements_; }
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override { return count_; }

 protected:
  TProgramExpr** statements_ = nullptr;  // each holds one reference
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

// Runs its statements in order, without the step hook or a flow test
// (unit initialisation and finalisation code).
class TBlockRawExpr : public TBlockExprBase {
  ZYM_CLASS(TBlockRawExpr, TBlockExprBase)
 public:
  using TBlockExprBase::TBlockExprBase;
  void Execute(TzymExecution& exec) const override;
};

class TBlockInitExpr final : public TBlockRawExpr {
  ZYM_CLASS(TBlockInitExpr, TBlockRawExpr)
 public:
  using TBlockRawExpr::TBlockRawExpr;
};

class TBlockFinalExpr final : public TBlockRawExpr {
  ZYM_CLASS(TBlockFinalExpr, TBlockRawExpr)
 public:
  using TBlockRawExpr::TBlockRawExpr;
};

class TUnaryOpExpr : public TTypedExpr {
  ZYM_CLASS(TUnaryOpExpr, TTypedExpr)
 public:
  TUnaryOpExpr(TzymProgram& prog, Ref<TTypedExpr> operand);
  bool HasConstantValue() const override;
  TExprBase* GetSubExpr(int32_t) const override { return Operand.get(); }
  int32_t SubExprTotal() const override { return 1; }
  Ref<TTypedExpr> Operand;
};

class TBinaryOpExpr : public TTypedExpr {
  ZYM_CLASS(TBinaryOpExpr, TTypedExpr)
 public:
  TBinaryOpExpr(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right);
  bool HasConstantValue() const override;
  TExprBase* GetSubExpr(int32_t index) const override { return index == 0 ? Left.get() : Right.get(); }
  int32_t SubExprTotal() const override { return 2; }
  TScriptPos Position() const override { return Pos; }
  // The operator of an in-place operand form, which reports the class of
  // its base: '+', '-', '*', '/', 'd' (div), 'm' (mod), or a comparison
  // '=', '#' (<>), '<', 'l' (<=), '>', 'g' (>=); 0 for every other node.
  virtual char16_t FusedOperator() const { return 0; }
  Ref<TTypedExpr> Left, Right;
  TScriptPos Pos;  // the operator's position
};

// Builds a registered operator node (the registry stores these).
using TUnaryFactory = Ref<TUnaryOpExpr> (*)(TzymProgram& prog, Ref<TTypedExpr> operand);
using TBinaryFactory = Ref<TBinaryOpExpr> (*)(TzymProgram& prog, Ref<TTypedExpr> left, Ref<TTypedExpr> right);

class TDataExpr;
// Builds a registered (compound) assignment statement: target, value.
using TAssignFactory = Ref<TNoResultPosExpr> (*)(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                                 Ref<TTypedExpr> value);

// A node that denotes a run of cells: a variable, a field, an element, a
// constant. Rule for every data node: evaluate children first, take the
// address last and use it at once, because a child can resize the block
// that holds the cells (stack cells never move).
class TDataExpr : public TTypedExpr {
  ZYM_CLASS(TDataExpr, TTypedExpr)
 public:
  // Address of the node's first cell.
  virtual TDataPtr DataPointer(TzymExecution& exec) const = 0;
  virtual void CopyFromData(TzymExecution& exec, const Variant* src) const;
  virtual void CopyFromDataExpr(TzymExecution& exec, const TDataExpr& src) const;
  virtual void AssignFromExpr(TzymExecution& exec, const TTypedExpr& src) const;
  virtual bool CanWrite() const;

  Variant Evaluate(TzymExecution& exec) const override;
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override;
  void AssignVariant(TzymExecution& exec, const Variant& v) const override;
  // Cells of the node's type.
  int32_t DataSize() const;
};

class TPosDataExpr : public TDataExpr {
  ZYM_CLASS(TPosDataExpr, TDataExpr)
 public:
  explicit TPosDataExpr(const TScriptPos& pos) : Pos(pos) {}
  TScriptPos Position() const override { return Pos; }
  TScriptPos Pos;
};

}  // namespace zym
