// Constant nodes, the program's list of shared constants, and the entry
// point of constant folding.
//
// Equal constants of the base types are shared: the main program keeps one
// node per (class, type, value) and every use refers to it. The typed
// constants answer their typed operations from a member, so a literal in
// an expression costs one virtual call and no Variant.
#pragma once

#include "zym/exec/expr_base.h"

namespace zym {

class TConstExpr : public TDataExpr {
  ZYM_CLASS(TConstExpr, TDataExpr)
 public:
  // A one-cell constant holding `value` (a larger type gets its cells
  // sized and left empty; such constants come from CreateConstantFromData).
  TConstExpr(TzymProgram& prog, TTypeSymbol* type, const Variant& value);
  // A constant of several cells: a copy of `data`.
  TConstExpr(TTypeSymbol* type, TData data);

  TDataPtr DataPointer(TzymExecution& exec) const override;
  bool HasConstantValue() const override;
  bool CanWrite() const override;
  Variant Evaluate(TzymExecution& exec) const override;
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override;

  TData Data;  // the constant's own cells
};

// A constant that may be shared through the program's list; typed Variant
// when it holds a folded Variant expression.
class TUnifiedConstExpr : public TConstExpr {
  ZYM_CLASS(TUnifiedConstExpr, TConstExpr)
 public:
  using TConstExpr::TConstExpr;
  static Ref<TUnifiedConstExpr> Create(TzymProgram& prog, TTypeSymbol* type, const Variant& value);
};

// Builds a node of one shared-constant class (the "virtual constructor").
using TConstFactory = Ref<TUnifiedConstExpr> (*)(TzymProgram& prog, TTypeSymbol* type, const Variant& value);

// The typed constants keep their first cell equal to Value (converted to
// the class's kind), so a read through the data protocol sees the same
// value as the typed operation. Without a type each uses the program's
// base type of its kind.

class TConstIntExpr final : public TUnifiedConstExpr {
  ZYM_CLASS(TConstIntExpr, TUnifiedConstExpr)
 public:
  TConstIntExpr(TzymProgram& prog, TTypeSymbol* type, const Variant& value);
  static Ref<TUnifiedConstExpr> Create(TzymProgram& prog, TTypeSymbol* type, const Variant& value);
  int64_t EvaluateInteger(TzymExecution&) const override { return Value; }
  double EvaluateFloat(TzymExecution&) const override { return double(Value); }
  const int64_t Value;
};

class TConstFloatExpr final : public TUnifiedConstExpr {
  ZYM_CLASS(TConstFloatExpr, TUnifiedConstExpr)
 public:
  TConstFloatExpr(TzymProgram& prog, TTypeSymbol* type, const Variant& value);
  static Ref<TUnifiedConstExpr> Create(TzymProgram& prog, TTypeSymbol* type, const Variant& value);
  double EvaluateFloat(TzymExecution&) const override { return Value; }
  const double Value;
};

class TConstStringExpr final : public TUnifiedConstExpr {
  ZYM_CLASS(TConstStringExpr, TUnifiedConstExpr)
 public:
  // The string is interned through the unifier, so copies of it never touch
  // a reference count.
  TConstStringExpr(TzymProgram& prog, TTypeSymbol* type, const Variant& value);
  static Ref<TUnifiedConstExpr> Create(TzymProgram& prog, TTypeSymbol* type, const Variant& value);
  void EvaluateString(TzymExecution&, UnicodeString& out) const override { out = Value; }
  const UnicodeString Value;
};

// As an Integer a Boolean is 1 or 0 (Ord), unlike a Boolean variant, which
// is -1 as a number; every Boolean node answers the same way, so folding a
// Boolean expression never changes its numeric value.
class TConstBooleanExpr final : public TUnifiedConstExpr {
  ZYM_CLASS(TConstBooleanExpr, TUnifiedConstExpr)
 public:
  TConstBooleanExpr(TzymProgram& prog, TTypeSymbol* type, const Variant& value);
  static Ref<TUnifiedConstExpr> Create(TzymProgram& prog, TTypeSymbol* type, const Variant& value);
  bool EvaluateBoolean(TzymExecution&) const override { return Value; }
  int64_t EvaluateInteger(TzymExecution&) const override { return Value ? 1 : 0; }
  double EvaluateFloat(TzymExecution&) const override { return Value ? 1.0 : 0.0; }
  const bool Value;
};

// The main program's shared constants, in a hash set. Two nodes are the same
// constant when they have the same class, the same type symbol, the same
// variant kind and equal values (Booleans by truth, integers by value,
// strings ordinally, other kinds by the variant value comparison). Values
// that compare with nothing, such as NaN, are never equal and never kept;
// 0.0 and -0.0 are different constants so that a negative zero keeps its
// sign. Created seeded with '', -1, 0, 1, 2 and 0.0 of the base types.
class TUnifiedConstList : public TRefCountedObject {
  ZYM_CLASS(TUnifiedConstList, TRefCountedObject)
 public:
  explicit TUnifiedConstList(TzymProgram& prog);
  ~TUnifiedConstList() override;
  // The shared node equal to `node`, or null.
  TUnifiedConstExpr* Find(const TUnifiedConstExpr& node) const;
  // The kept node of that class and type whose first cell equals `cell`.
  TUnifiedConstExpr* Find(const ClassInfo& cls, const TTypeSymbol* type, const Variant& cell) const;
  // Keeps `node`, which no kept node equals (a node that equals nothing,
  // not even itself, is not kept).
  void Insert(Ref<TUnifiedConstExpr> node);
  int32_t Count() const;

 private:
  struct Impl;
  void ReleaseAll();
  Impl* impl_;
};

// Builds a constant through `factory` and answers the shared equal node of
// the main program's list (inserting the new one when there is none). The
// list is made on first use.
Ref<TUnifiedConstExpr> UnifiedConstant(TConstFactory factory, TzymProgram& prog, TTypeSymbol* type,
                                       const Variant& value);
// The constant node for a value of `type`: shared for the base types (and
// types whose own type is Integer), a new empty array for a dynamic array
// type, plain otherwise.
Ref<TTypedExpr> CreateConstant(TzymProgram& prog, TTypeSymbol* type, const Variant& value);
// The constant node for `type`'s cells of `data` from `index`.
Ref<TTypedExpr> CreateConstantFromData(TzymProgram& prog, TTypeSymbol* type, const TData& data, int32_t index);

// Folding entry point for the compiler: answers the node to keep in place of
// `expr` (the caller replaces its reference with it). With `enabled` false
// (the compiler's optimisation switch is off, or an error was reported) the
// node is kept as it is. Any error raised while folding becomes an
// ECompileException at `pos`, and the caller still holds the unfolded node.
Ref<TTypedExpr> SimplifyTyped(const Ref<TTypedExpr>& expr, TzymProgram& prog, TzymExecution& exec,
                              const TScriptPos& pos, bool enabled);

}  // namespace zym
