// A resource string read: its text as the running execution translates it
// (through the run's localizer, when one is set).
#pragma once

#include "zym/exec/execution.h"
#include "zym/exec/expr_base.h"
#include "zym/symbols/symbol.h"

namespace zym {

class TResourceStringExpr final : public TTypedExpr {
  ZYM_CLASS(TResourceStringExpr, TTypedExpr)
 public:
  TResourceStringExpr(const TScriptPos& pos, TResourceStringSymbol* sym, TTypeSymbol* stringType)
      : pos_(pos), sym_(sym) {
    SetExprType(stringType);
  }
  void EvaluateString(TzymExecution& exec, UnicodeString& out) const override { out = exec.TranslateSymbol(*sym_); }
  Variant Evaluate(TzymExecution& exec) const override { return Variant::Str(exec.TranslateSymbol(*sym_)); }
  void EvaluateIntoVariant(TzymExecution& exec, Variant& out) const override {
    out.SetString(exec.TranslateSymbol(*sym_));
  }
  TScriptPos Position() const override { return pos_; }
  TResourceStringSymbol* Symbol() const noexcept { return sym_; }

 private:
  TScriptPos pos_;
  TResourceStringSymbol* sym_;  // owned by the program's tables
};

}  // namespace zym
