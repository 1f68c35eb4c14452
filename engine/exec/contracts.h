// Contract checks of a routine body: the require conditions tested on entry
// and the ensure conditions tested on exit. A failed condition raises the
// script's assertion failure at the condition, naming the routine.
//
// Methods follow the override chain: an overriding method is checked
// against the preconditions of the method it finally overrides, and its
// postconditions together with those of every method it overrides.
#pragma once

#include <vector>

#include "zym/exec/expr_base.h"

namespace zym {

class TzymExecution;
class TzymProcedure;
class TFuncSymbol;
class TMethodSymbol;
class TConditionSymbol;

// One condition: a Boolean test and the String message shown when it fails.
struct TSourceCondition {
  TScriptPos Pos;
  Ref<TTypedExpr> Test;
  Ref<TTypedExpr> Message;  // may be none
};

class TSourceConditions {
 public:
  explicit TSourceConditions(TzymProcedure& body) noexcept : body_(&body) {}
  TSourceConditions(const TSourceConditions&) = delete;
  TSourceConditions& operator=(const TSourceConditions&) = delete;
  virtual ~TSourceConditions();

  // Raises the failure of a condition of `routine`.
  [[noreturn]] virtual void ConditionFailed(TzymExecution& exec, TFuncSymbol* routine, const TTypedExpr* message,
                                            const TScriptPos& pos) = 0;
  // Tests the conditions in declaration order; the first that is false fails.
  virtual void Evaluate(TzymExecution& exec);

  void Add(TSourceCondition condition) { items_.push_back(std::move(condition)); }
  int32_t Count() const noexcept { return int32_t(items_.size()); }
  const TSourceCondition& Items(int32_t i) const { return items_.at(size_t(i)); }
  TzymProcedure& Body() const noexcept { return *body_; }

 protected:
  // Tests the condition symbols of class `kind` in `method`'s condition
  // table, in table order; the first that is false fails naming `method`.
  void EvaluateSymbols(TzymExecution& exec, TMethodSymbol* method, const ClassInfo& kind);

 private:
  TzymProcedure* body_;  // owns this list
  std::vector<TSourceCondition> items_;
};

class TSourcePreConditions : public TSourceConditions {
 public:
  static constexpr const char16_t* kPreConditionFailed = u"Pre-condition failed in %s%s, %s";
  using TSourceConditions::TSourceConditions;
  [[noreturn]] void ConditionFailed(TzymExecution& exec, TFuncSymbol* routine, const TTypedExpr* message,
                                    const TScriptPos& pos) override;
};

class TSourcePostConditions : public TSourceConditions {
 public:
  static constexpr const char16_t* kPostConditionFailed = u"Post-condition failed in %s%s, %s";
  using TSourceConditions::TSourceConditions;
  [[noreturn]] void ConditionFailed(TzymExecution& exec, TFuncSymbol* routine, const TTypedExpr* message,
                                    const TScriptPos& pos) override;
};

// Entry checks of a method: an overriding method is checked against the
// preconditions of the root of its override chain only.
class TSourceMethodPreConditions : public TSourcePreConditions {
 public:
  using TSourcePreConditions::TSourcePreConditions;
  void Evaluate(TzymExecution& exec) override;
};

// Exit checks of a method: its own conditions, then, when it overrides, the
// postconditions of itself and of every method up its override chain.
class TSourceMethodPostConditions : public TSourcePostConditions {
 public:
  using TSourcePostConditions::TSourcePostConditions;
  void Evaluate(TzymExecution& exec) override;
};

}  // namespace zym
