// Constant nodes and the program's list of shared constants.
//
// Equal constants of the base types are shared: the main program keeps one
// node per (class, type, value) and every use refers to it. The typed
// constants answer their typed operations from a member, so a literal in
// an expression costs one virtual call and no Variant.
#pragma once

#include "exec/expr_base.h"

namespace zym {

class TConstExpr : public TDataExpr {
  ZYM_CLASS(TConstExpr, TDataExpr)
 public:
  // A one-cell constant holding `value` (the type's size must be 1).
  TConstExpr(TzymProgram& prog, TTypeSymbol* type, const Variant& value);
  // A constant of several cells: a copy of `data`.
  TConstExpr(TTypeSymbol* type, TData data);

  TDataPtr DataPointer(TzymExecution& exec) const override;
  bool HasConstantValue() const override;
  bool CanWrite() const override;
  Variant Evaluate(TzymExecution& exec) const override;

  TData Data;  // the constant's own cells
};

class TUnifiedConstExpr : public TConstExpr {
  ZYM_CLASS(TUnifiedConstExpr, TConstExpr)
 public:
  using TConstExpr::TConstExpr;
};

// Builds a node of one shared-constant class (the "virtual constructor").
using TConstFactory = Ref<TUnifiedConstExpr> (*)(TzymProgram& prog, TTypeSymbol* type, const Variant& value);

class TConstIntExpr final : public TUnifiedConstExpr {
  ZYM_CLASS(TConstIntExpr, TUnifiedConstExpr)
 public:
  // Without a type, the program's Integer type.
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
  // The string is interned through the unifier.
  TConstStringExpr(TzymProgram& prog, TTypeSymbol* type, const Variant& value);
  static Ref<TUnifiedConstExpr> Create(TzymProgram& prog, TTypeSymbol* type, const Variant& value);
  void EvaluateString(TzymExecution&, UnicodeString& out) const override { out = Value; }
  const UnicodeString Value;
};

class TConstBooleanExpr final : public TUnifiedConstExpr {
  ZYM_CLASS(TConstBooleanExpr, TUnifiedConstExpr)
 public:
  TConstBooleanExpr(TzymProgram& prog, TTypeSymbol* type, const Variant& value);
  static Ref<TUnifiedConstExpr> Create(TzymProgram& prog, TTypeSymbol* type, const Variant& value);
  bool EvaluateBoolean(TzymExecution&) const override { return Value; }
  int64_t EvaluateInteger(TzymExecution&) const override { return Value ? 1 : 0; }
  const bool Value;
};

// The main program's shared constants. Two nodes are the same constant when
// they have the same class, the same type symbol, the same variant kind and
// equal values (values that do not compare, such as NaN, are never equal).
// Created seeded with '', -1, 0, 1, 2 and 0.0 of the base types.
class TUnifiedConstList : public TRefCountedObject {
  ZYM_CLASS(TUnifiedConstList, TRefCountedObject)
 public:
  explicit TUnifiedConstList(TzymProgram& prog);
  ~TUnifiedConstList() override;
  // The shared node equal to `node`, or null.
  TUnifiedConstExpr* Find(const TUnifiedConstExpr& node) const;
  void Insert(Ref<TUnifiedConstExpr> node);
  int32_t Count() const;

 private:
  struct Impl;
  Impl* impl_;
};

// Builds a constant through `factory` and answers the shared equal node of
// the main program's list (inserting the new one when there is none).
Ref<TUnifiedConstExpr> UnifiedConstant(TConstFactory factory, TzymProgram& prog, TTypeSymbol* type,
                                       const Variant& value);
// The constant node for a value of `type`: shared for the base types (and
// types whose own type is Integer), plain otherwise.
Ref<TTypedExpr> CreateConstant(TzymProgram& prog, TTypeSymbol* type, const Variant& value);
// The constant node for `type`'s cells of `data` from `index`.
Ref<TTypedExpr> CreateConstantFromData(TzymProgram& prog, TTypeSymbol* type, const TData& data, int32_t index);

}  // namespace zym
