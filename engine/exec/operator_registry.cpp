/*
 * Keeps one list of operators per token and stores each symbol's operand types beside it, so a
 * search compares types without asking the symbol. The registration calls all end in Append, which
 * files the entry and counts it; they differ in which node factory is set and in who holds the
 * symbol's reference.
 */
#include "zym/exec/operator_registry.h"

#include "zym/symbols/types.h"

namespace zym {

TOperators::~TOperators() {
  for (auto& list : lists_)
    for (TRegisteredOperator& r : list)
      if (r.Owned) r.Symbol->Release();
}

void TOperators::Append(TTokenType token, TOperatorSymbol* symbol, bool owned) {
  lists_[token].push_back({symbol, symbol->LeftType(), symbol->RightType(), owned});
  ++count_;
}

TOperatorSymbol* TOperators::RegisterOperator(TTokenType token, TBinaryFactory factory, TTypeSymbol* left,
                                              TTypeSymbol* right) {
  auto symbol = MakeRef<TOperatorSymbol>(token, left, right);
  symbol->SetBinaryNodeClass(factory);
  Append(token, symbol.get(), true);
  // Detach gives up the Ref without releasing it, so its count passes to the entry just filed.
  return symbol.Detach();  // the registry's reference
}

TOperatorSymbol* TOperators::RegisterAssignOperator(TTokenType token, TAssignFactory factory, TTypeSymbol* left,
                                                    TTypeSymbol* right) {
  auto symbol = MakeRef<TOperatorSymbol>(token, left, right);
  symbol->SetAssignNodeClass(factory);
  Append(token, symbol.get(), true);
  return symbol.Detach();  // the registry's reference
}

void TOperators::RegisterOperator(TOperatorSymbol* symbol) { Append(symbol->Token(), symbol, false); }

bool TOperators::ForEachRegistered(TTokenType token, TTypeSymbol* left, TTypeSymbol* right,
                                   TOperatorCallback callback) const {
  for (const TRegisteredOperator& r : lists_[token]) {
    // Identical pointers skip the fuller type test.
    if (left != r.LeftType && !IsSameType(left, r.LeftType)) continue;
    if (right != r.RightType && !IsSameType(right, r.RightType)) continue;
    if (callback(r.Symbol)) return true;
  }
  return false;
}

}  // namespace zym
