// Statements that write to storage: plain, block and constant assignments,
// compound assignments (+=, -=, *=, /=), the in-place forms that Simplify
// substitutes for x := x + n, x := x - n and s := s + t, swaps and data
// initialisation.
//
// A compound assignment reads the target's current value first, then
// evaluates the value, then writes the target; integer arithmetic wraps in
// 64 bits and the target is always the left operand.
#pragma once

#include "zym/exec/constants.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/operator_registry.h"

namespace zym {

class TAssignExpr : public TNoResultPosExpr {
  ZYM_CLASS(TAssignExpr, TNoResultPosExpr)
 public:
  TAssignExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target, Ref<TTypedExpr> value);
  static Ref<TNoResultPosExpr> Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                      Ref<TTypedExpr> value);

  void Execute(TzymExecution& exec) const override;
  // x := constant becomes a constant store of the value's kind; on an
  // Integer variable x := x + n and x := x - n become in-place updates, on a
  // String variable s := s + t an in-place append.
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override { return 2; }

  // Fixed once the node is made: Execute stores into an Integer or Float
  // variable's cell itself, and into an Integer or Float field, element or
  // by-reference parameter reached through a direct cell path.
  Ref<TDataExpr> Target;
  Ref<TTypedExpr> Value;  // may be empty in the constant stores

 private:
  enum : uint8_t {
    tkOther, tkIntVar, tkFloatVar,
    tkIntFrame, tkIntFrameStep, tkIntRef, tkIntRefStep,
    tkFloatFrame, tkFloatFrameStep, tkFloatRef, tkFloatRefStep,
    tkIntObject, tkFloatObject,
  };
  static uint8_t TargetKind(const TDataExpr* target, const TTypedExpr* value, TCellPath& path);
  [[gnu::noinline]] void StoreThroughPath(TzymExecution& exec) const;
  template <TCellPath::TRoot R, bool Step>
  [[gnu::always_inline]] void StoreInt(TzymExecution& exec) const {
    const int64_t v = Value->EvaluateInteger(exec);
    PathPtr<R, Step>(path_, exec).p->SetInt(v);
  }
  template <TCellPath::TRoot R, bool Step>
  [[gnu::always_inline]] void StoreFloat(TzymExecution& exec) const {
    const double v = Value->EvaluateFloat(exec);
    PathPtr<R, Step>(path_, exec).p->SetDouble(v);
  }
  TCellPath path_;
  // The value when it is a variable of the target variable's kind, read in
  // place while it is still the value (held, so its address stays its own).
  Ref<TTypedExpr> source_;
  uint8_t targetKind_;
};

// Copies the value's cells (records, static arrays).
class TAssignDataExpr : public TAssignExpr {
  ZYM_CLASS(TAssignDataExpr, TAssignExpr)
 public:
  // The value must be a data node.
  TAssignDataExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target, Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
  const int32_t Size;  // cells of the target's type
};

// Stores an array constant, evaluated into a fresh block, into a static
// array target.
class TAssignArrayConstantExpr final : public TAssignDataExpr {
  ZYM_CLASS(TAssignArrayConstantExpr, TAssignDataExpr)
 public:
  // The value must be a TArrayConstantExpr.
  TAssignArrayConstantExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                           Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
};

// Stores the cells of a constant (a record or array default).
class TAssignConstDataToVarExpr final : public TAssignDataExpr {
  ZYM_CLASS(TAssignConstDataToVarExpr, TAssignDataExpr)
 public:
  // The value must be a TConstExpr.
  TAssignConstDataToVarExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                            Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
};

// Base of the stores of a value known when compiling.
class TAssignConstExpr : public TAssignExpr {
  ZYM_CLASS(TAssignConstExpr, TAssignExpr)
 public:
  using TAssignExpr::TAssignExpr;
};

class TAssignConstToIntegerVarExpr final : public TAssignConstExpr {
  ZYM_CLASS(TAssignConstToIntegerVarExpr, TAssignConstExpr)
 public:
  TAssignConstToIntegerVarExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                               Ref<TTypedExpr> value, int64_t constant);
  void Execute(TzymExecution& exec) const override { Target->AssignInteger(exec, Constant); }
  const int64_t Constant;
};

class TAssignConstToFloatVarExpr final : public TAssignConstExpr {
  ZYM_CLASS(TAssignConstToFloatVarExpr, TAssignConstExpr)
 public:
  TAssignConstToFloatVarExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                             Ref<TTypedExpr> value, double constant);
  void Execute(TzymExecution& exec) const override { Target->AssignFloat(exec, Constant); }
  const double Constant;
};

class TAssignConstToBoolVarExpr final : public TAssignConstExpr {
  ZYM_CLASS(TAssignConstToBoolVarExpr, TAssignConstExpr)
 public:
  TAssignConstToBoolVarExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                            Ref<TTypedExpr> value, bool constant);
  void Execute(TzymExecution& exec) const override { Target->AssignBoolean(exec, Constant); }
  const bool Constant;
};

class TAssignConstToStringVarExpr final : public TAssignConstExpr {
  ZYM_CLASS(TAssignConstToStringVarExpr, TAssignConstExpr)
 public:
  TAssignConstToStringVarExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                              Ref<TTypedExpr> value, UnicodeString constant);
  void Execute(TzymExecution& exec) const override { Target->AssignString(exec, Constant); }
  const UnicodeString Constant;
};

// x := nil for an object or routine variable.
class TAssignNilToVarExpr : public TAssignConstExpr {
  ZYM_CLASS(TAssignNilToVarExpr, TAssignConstExpr)
 public:
  using TAssignConstExpr::TAssignConstExpr;
  void Execute(TzymExecution& exec) const override { Target->AssignObject(exec, nullptr); }
};

// x := nil for a class-reference variable: the reference 0.
class TAssignNilClassToVarExpr final : public TAssignNilToVarExpr {
  ZYM_CLASS(TAssignNilClassToVarExpr, TAssignNilToVarExpr)
 public:
  using TAssignNilToVarExpr::TAssignNilToVarExpr;
  void Execute(TzymExecution& exec) const override { Target->AssignInteger(exec, 0); }
};

// ---------------------------------------------------------------- compound assignments

class TOpAssignExpr : public TAssignExpr {
  ZYM_CLASS(TOpAssignExpr, TAssignExpr)
 public:
  using TAssignExpr::TAssignExpr;
};

// The variant forms: the variant library's arithmetic.
class TPlusAssignExpr : public TOpAssignExpr {
  ZYM_CLASS(TPlusAssignExpr, TOpAssignExpr)
 public:
  using TOpAssignExpr::TOpAssignExpr;
  static Ref<TNoResultPosExpr> Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                      Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
};

class TMinusAssignExpr : public TOpAssignExpr {
  ZYM_CLASS(TMinusAssignExpr, TOpAssignExpr)
 public:
  using TOpAssignExpr::TOpAssignExpr;
  static Ref<TNoResultPosExpr> Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                      Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
};

class TMultAssignExpr : public TOpAssignExpr {
  ZYM_CLASS(TMultAssignExpr, TOpAssignExpr)
 public:
  using TOpAssignExpr::TOpAssignExpr;
  static Ref<TNoResultPosExpr> Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                      Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
};

// On an Integer variable it becomes TIncIntVarExpr.
class TPlusAssignIntExpr final : public TPlusAssignExpr {
  ZYM_CLASS(TPlusAssignIntExpr, TPlusAssignExpr)
 public:
  using TPlusAssignExpr::TPlusAssignExpr;
  static Ref<TNoResultPosExpr> Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                      Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
};

class TPlusAssignFloatExpr final : public TPlusAssignExpr {
  ZYM_CLASS(TPlusAssignFloatExpr, TPlusAssignExpr)
 public:
  using TPlusAssignExpr::TPlusAssignExpr;
  static Ref<TNoResultPosExpr> Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                      Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
};

// On a String variable it becomes TAppendStringVarExpr.
class TPlusAssignStrExpr final : public TPlusAssignExpr {
  ZYM_CLASS(TPlusAssignStrExpr, TPlusAssignExpr)
 public:
  using TPlusAssignExpr::TPlusAssignExpr;
  static Ref<TNoResultPosExpr> Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                      Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
};

// On an Integer variable it becomes TDecIntVarExpr.
class TMinusAssignIntExpr final : public TMinusAssignExpr {
  ZYM_CLASS(TMinusAssignIntExpr, TMinusAssignExpr)
 public:
  using TMinusAssignExpr::TMinusAssignExpr;
  static Ref<TNoResultPosExpr> Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                      Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
  Ref<TProgramExpr> Simplify(TzymProgram& prog, TzymExecution& exec) override;
};

class TMinusAssignFloatExpr final : public TMinusAssignExpr {
  ZYM_CLASS(TMinusAssignFloatExpr, TMinusAssignExpr)
 public:
  using TMinusAssignExpr::TMinusAssignExpr;
  static Ref<TNoResultPosExpr> Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                      Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
};

class TMultAssignIntExpr final : public TMultAssignExpr {
  ZYM_CLASS(TMultAssignIntExpr, TMultAssignExpr)
 public:
  using TMultAssignExpr::TMultAssignExpr;
  static Ref<TNoResultPosExpr> Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                      Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
};

class TMultAssignFloatExpr final : public TMultAssignExpr {
  ZYM_CLASS(TMultAssignFloatExpr, TMultAssignExpr)
 public:
  using TMultAssignExpr::TMultAssignExpr;
  static Ref<TNoResultPosExpr> Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                      Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
};

// Double quotient target / value, also for Integer operands.
class TDivideAssignExpr final : public TOpAssignExpr {
  ZYM_CLASS(TDivideAssignExpr, TOpAssignExpr)
 public:
  using TOpAssignExpr::TOpAssignExpr;
  static Ref<TNoResultPosExpr> Create(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                                      Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
};

// The compound-assignment classes, for the operator registry (the struct
// is the registry's own).
const TAssignFactories& AssignFactories() noexcept;

// ---------------------------------------------------------------- in-place updates

// x := x + n / x += n on an Integer variable.
class TIncIntVarExpr final : public TAssignExpr {
  ZYM_CLASS(TIncIntVarExpr, TAssignExpr)
 public:
  // The target must be a TIntVarExpr.
  TIncIntVarExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target, Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
};

// x := x - n / x -= n on an Integer variable.
class TDecIntVarExpr final : public TAssignExpr {
  ZYM_CLASS(TDecIntVarExpr, TAssignExpr)
 public:
  // The target must be a TIntVarExpr.
  TDecIntVarExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target, Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
};

// s := s + t / s += t on a String variable: the text is appended to the
// cell's string, in place when the cell holds it alone.
class TAppendStringVarExpr final : public TAssignExpr {
  ZYM_CLASS(TAppendStringVarExpr, TAssignExpr)
 public:
  // The target must be a TStrVarExpr.
  TAppendStringVarExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target, Ref<TTypedExpr> value);
  void Execute(TzymExecution& exec) const override;
};

// s := s + 'literal'.
class TAppendConstStringVarExpr final : public TAssignExpr {
  ZYM_CLASS(TAppendConstStringVarExpr, TAssignExpr)
 public:
  // The target must be a TStrVarExpr.
  TAppendConstStringVarExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TDataExpr> target,
                            Ref<TTypedExpr> value, UnicodeString text);
  void Execute(TzymExecution& exec) const override;
  const UnicodeString Text;
};

// s := s + t1 + ... + tn on a String variable: a concatenation chain whose
// leftmost operand is the target becomes an append of t1 + ... + tn, so the
// target's text is not copied. Null when the value has another shape.
Ref<TNoResultPosExpr> MakeStringAppend(TzymProgram& prog, const TScriptPos& pos, const Ref<TDataExpr>& target,
                                       const Ref<TTypedExpr>& value);

// Appends `text` to a string cell in place; a cell holding anything else
// is replaced by the variant sum of its value and the text.
void AppendToStringCell(Variant& cell, const UnicodeString& text);

// ---------------------------------------------------------------- swaps and initialisation

// Exchanges the values of two data nodes of the same type.
class TSwapExpr final : public TNoResultPosExpr {
  ZYM_CLASS(TSwapExpr, TNoResultPosExpr)
 public:
  TSwapExpr(const TScriptPos& pos, Ref<TDataExpr> a, Ref<TDataExpr> b);
  void Execute(TzymExecution& exec) const override;
  TExprBase* GetSubExpr(int32_t index) const override;
  int32_t SubExprTotal() const override { return 2; }
  Ref<TDataExpr> A, B;
};

// Writes the default value of the node's type into its cells. Up to
// kMaxImage cells of defaults that hold no counted payload (numbers, empty
// strings, nil) are made once, as an image the node copies.
class TInitDataExpr final : public TNoResultPosExpr {
  ZYM_CLASS(TInitDataExpr, TNoResultPosExpr)
 public:
  TInitDataExpr(const TScriptPos& pos, Ref<TDataExpr> expr);
  void Execute(TzymExecution& exec) const override;
  TExprBase* GetSubExpr(int32_t) const override { return Expr.get(); }
  int32_t SubExprTotal() const override { return 1; }
  bool HasImage() const noexcept { return image_.Length() > 0; }
  Ref<TDataExpr> Expr;

  static constexpr int32_t kMaxImage = 1024;

 private:
  TData image_;
};

}  // namespace zym
