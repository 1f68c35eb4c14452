// The operator registry: for each binary operator token, the operand-type
// pairs the engine (or a script) knows, in registration order, with the
// node class each builds. The expression reader asks it for a binary
// operator after the script's own operator symbols.
#pragma once

#include <cstdint>
#include <vector>

#include "zym/exec/expr_base.h"
#include "zym/lexer/tokens.h"
#include "zym/symbols/operator_symbol.h"
#include "zym/symbols/symbol_table.h"

namespace zym {

struct TRegisteredOperator {
  TOperatorSymbol* Symbol;
  TTypeSymbol* LeftType;
  TTypeSymbol* RightType;
  bool Owned;  // the registry made the symbol and holds its reference
};

class TOperators : public TRefCountedObject {
  ZYM_CLASS(TOperators, TRefCountedObject)
 public:
  TOperators() = default;
  ~TOperators() override;

  // Appends an operator that builds its node with `factory`; answers the
  // registry's new symbol.
  TOperatorSymbol* RegisterOperator(TTokenType token, TBinaryFactory factory, TTypeSymbol* left, TTypeSymbol* right);
  // Appends a compound assignment (left: the target type, right: the value
  // type) that builds its statement with `factory`.
  TOperatorSymbol* RegisterAssignOperator(TTokenType token, TAssignFactory factory, TTypeSymbol* left,
                                          TTypeSymbol* right);
  // Appends an operator declared by a script; the script's tables own it.
  void RegisterOperator(TOperatorSymbol* symbol);

  // Calls back, in registration order, for each operator of `token` whose
  // operand types are `left` and `right` (each the same symbol or equal
  // through the type-equality test, so enumerations pass as Integer) until
  // the callback answers true; answers whether it did.
  bool ForEachRegistered(TTokenType token, TTypeSymbol* left, TTypeSymbol* right, TOperatorCallback callback) const;

  const std::vector<TRegisteredOperator>& Registered(TTokenType token) const noexcept { return lists_[token]; }
  int32_t Count() const noexcept { return count_; }

 private:
  void Append(TTokenType token, TOperatorSymbol* symbol, bool owned);

  std::vector<TRegisteredOperator> lists_[kTokenTypeCount];
  int32_t count_ = 0;
};

// The system unit's types the engine's operators are registered over.
struct TSystemOperatorTypes {
  TTypeSymbol* Integer = nullptr;
  TTypeSymbol* Float = nullptr;
  TTypeSymbol* Boolean = nullptr;
  TTypeSymbol* String = nullptr;
  TTypeSymbol* Variant = nullptr;
  TTypeSymbol* ClassRef = nullptr;  // the meta-class type TClass
};

// The statement builders of the compound assignments, one per class. The
// data-access layer fills this; a row whose builder is missing is not
// registered.
struct TAssignFactories {
  TAssignFactory PlusAssignInt = nullptr;
  TAssignFactory PlusAssignFloat = nullptr;
  TAssignFactory PlusAssignStr = nullptr;
  TAssignFactory PlusAssign = nullptr;
  TAssignFactory MinusAssignInt = nullptr;
  TAssignFactory MinusAssignFloat = nullptr;
  TAssignFactory MinusAssign = nullptr;
  TAssignFactory MultAssignInt = nullptr;
  TAssignFactory MultAssignFloat = nullptr;
  TAssignFactory MultAssign = nullptr;
  TAssignFactory DivideAssign = nullptr;
};

// The engine's own operators: the full system table, registered in its
// fixed order.
class TSystemOperators final : public TOperators {
  ZYM_CLASS(TSystemOperators, TOperators)
 public:
  explicit TSystemOperators(const TSystemOperatorTypes& types, const TAssignFactories* assign = nullptr);
};

}  // namespace zym
