// Leaf nodes for hand-built operator trees: constants of the test world's
// base types, a probe that logs every evaluation, and a stack-cell variable.
#pragma once

#include <string>

#include "zym/exec/op_exprs.h"
#include "support/test_world.h"

namespace zym::testing {

// A leaf with a fixed value that appends its id to a log on every
// evaluation, whichever typed operation is asked; with `raises` set it
// throws EScriptError instead.
class TProbeExpr final : public TTypedExpr {
 public:
  TProbeExpr(TTypeSymbol* type, Variant value, std::string* log = nullptr, char id = '?', bool raises = false)
      : value_(std::move(value)), log_(log), id_(id), raises_(raises) {
    SetExprType(type);
  }
  Variant Evaluate(TzymExecution&) const override { return Note(); }
  int64_t EvaluateInteger(TzymExecution&) const override { return Note().ToInt64(); }
  double EvaluateFloat(TzymExecution&) const override { return Note().ToDouble(); }
  bool EvaluateBoolean(TzymExecution&) const override { return Note().ToBoolean(); }
  void EvaluateString(TzymExecution&, UnicodeString& out) const override { out = Note().ToString(); }
  void EvaluateIntoVariant(TzymExecution&, Variant& out) const override { out = Note(); }

 private:
  const Variant& Note() const {
    if (log_) *log_ += id_;
    if (raises_) throw EScriptError(UnicodeString(u"probe raised"));
    return value_;
  }
  Variant value_;
  std::string* log_;
  char id_;
  bool raises_;
};

// A variable over one absolute stack cell.
class TStackCellExpr final : public TDataExpr {
 public:
  TStackCellExpr(TTypeSymbol* type, int32_t index) : index_(index) { SetExprType(type); }
  TDataPtr DataPointer(TzymExecution& exec) const override { return {&exec.Stack.Cell(index_), nullptr}; }
  int64_t EvaluateInteger(TzymExecution& exec) const override { return exec.Stack.Cell(index_).ToInt64(); }
  double EvaluateFloat(TzymExecution& exec) const override { return exec.Stack.Cell(index_).ToDouble(); }

 private:
  int32_t index_;
};

inline Ref<TTypedExpr> IntC(TTestWorld& w, int64_t v) {
  return CreateConstant(*w.Prog, w.Integer.get(), Variant::Int(v));
}
inline Ref<TTypedExpr> FloatC(TTestWorld& w, double v) {
  return CreateConstant(*w.Prog, w.Float.get(), Variant::Float(v));
}
inline Ref<TTypedExpr> StrC(TTestWorld& w, const char16_t* v) {
  return CreateConstant(*w.Prog, w.String.get(), Variant::Str(UnicodeString(v)));
}
inline Ref<TTypedExpr> BoolC(TTestWorld& w, bool v) {
  return CreateConstant(*w.Prog, w.Boolean.get(), Variant::Bool(v));
}
// A Variant-typed leaf (not a constant node) holding `v`.
inline Ref<TTypedExpr> VarLeaf(TTestWorld& w, Variant v) {
  return MakeRef<TProbeExpr>(w.VariantType.get(), std::move(v));
}

}  // namespace zym::testing
