// Shared pieces of the data-node tests: a world with an owning table for
// the symbols a test declares, a global area, literal nodes and a helper
// for the run-time error texts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "zym/exec/assign_exprs.h"
#include "zym/exec/data_exprs.h"
#include "support/test_world.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_table.h"

namespace zym::testing {

// A literal of a base type, answering its typed operation without a variant.
// `evaluations` counts the calls of Evaluate (the variant path).
class TLit final : public TTypedExpr {
 public:
  TLit(TTypeSymbol* type, Variant v, int* evaluations = nullptr) : v_(std::move(v)), evaluations_(evaluations) {
    SetExprType(type);
  }
  Variant Evaluate(TzymExecution&) const override {
    if (evaluations_) ++*evaluations_;
    return v_;
  }
  int64_t EvaluateInteger(TzymExecution&) const override { return v_.ToInt64(); }
  double EvaluateFloat(TzymExecution&) const override { return v_.ToDouble(); }
  bool EvaluateBoolean(TzymExecution&) const override { return v_.ToBoolean(); }
  void EvaluateString(TzymExecution&, UnicodeString& out) const override { out = v_.ToString(); }
  bool HasConstantValue() const override { return true; }

 private:
  Variant v_;
  int* evaluations_;
};

// Appends `tag` to a log each time its value is read.
class TLoggedInt final : public TTypedExpr {
 public:
  TLoggedInt(TTypeSymbol* type, int64_t v, std::string* log, char tag) : v_(v), log_(log), tag_(tag) {
    SetExprType(type);
  }
  Variant Evaluate(TzymExecution& e) const override { return Variant::Int(EvaluateInteger(e)); }
  int64_t EvaluateInteger(TzymExecution&) const override {
    *log_ += tag_;
    return v_;
  }

 private:
  int64_t v_;
  std::string* log_;
  char tag_;
};

struct TDataFixture : TTestWorld {
  static constexpr int32_t kGlobals = 64;

  explicit TDataFixture(const TStackParameters& params = DefaultParams()) : TTestWorld(params) {
    Exec->Stack.Reserve(kGlobals);
  }
  static TStackParameters DefaultParams() {
    TStackParameters p;
    p.DeepestLevel = 3;
    return p;
  }

  template <class T>
  T* Own(Ref<T> sym) {
    owner->AddSymbol(sym.get());
    return sym.get();
  }
  TDataSymbol* Var(TTypeSymbol* type, int32_t offset, int16_t level = 0) {
    auto* s = Own(MakeRef<TDataSymbol>(u"v", type));
    s->SetFrameOffset(offset);
    s->SetNestLevel(level);
    return s;
  }
  TRecordSymbol* Record(std::vector<std::pair<const char16_t*, TTypeSymbol*>> fields) {
    auto* r = Own(MakeRef<TRecordSymbol>(u"TRec", nullptr));
    for (auto& [n, t] : fields) r->AddField(MakeRef<TFieldSymbol>(n, t, cvPublic).get());
    return r;
  }
  TFieldSymbol* Field(TRecordSymbol* r, const char16_t* name) {
    return static_cast<TFieldSymbol*>(r->Members()->LookupHere(name));
  }
  TStaticArraySymbol* Static(TTypeSymbol* element, int32_t low, int32_t high, TTypeSymbol* index = nullptr) {
    return Own(MakeRef<TStaticArraySymbol>(u"", element, index ? index : Integer.get(), low, high));
  }

  // Literals.
  Ref<TTypedExpr> Int(int64_t v, int* evaluations = nullptr) {
    return MakeRef<TLit>(Integer.get(), Variant::Int(v), evaluations);
  }
  Ref<TTypedExpr> Flt(double v, int* evaluations = nullptr) {
    return MakeRef<TLit>(Float.get(), Variant::Float(v), evaluations);
  }
  Ref<TTypedExpr> Str(const char16_t* v) { return MakeRef<TLit>(String.get(), Variant::Str(UnicodeString(v))); }
  Ref<TTypedExpr> Bool(bool v) { return MakeRef<TLit>(Boolean.get(), Variant::Bool(v)); }

  // Writes the type's default into the node's cells.
  void Init(TDataExpr& node) { node.ExprType()->FillDefault(node.DataPointer(*Exec)); }
  Variant& Cell(int32_t index) { return Exec->Stack.Cells[index]; }

  // The message of the script error `f` raises (empty when none).
  template <class F>
  UnicodeString ErrorOf(F&& f) {
    try {
      f();
    } catch (const EScriptError& e) {
      return e.Message();
    }
    return UnicodeString();
  }

  Ref<TSymbolTable> owner = MakeRef<TSymbolTable>();
};

// Runs `f`, which must raise an internal assertion of `unit`.
template <class F>
void ExpectAssertion(F&& f, const char16_t* unit) {
  try {
    f();
    ADD_FAILURE() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), UnicodeString(u"Assertion failure (") + unit + u")");
  }
}

}  // namespace zym::testing
