// The operator symbol as the symbol tables see it: a token and the two
// operand types. The operator registry builds on it with the result type
// and what the operator calls or builds.
#pragma once

#include "lexer/tokens.h"
#include "symbols/symbol.h"

namespace zym {

class TOperatorSymbol : public TSymbol {
  ZYM_CLASS(TOperatorSymbol, TSymbol)
 public:
  // Named "operator " + the token's text.
  TOperatorSymbol(TTokenType token, TTypeSymbol* left, TTypeSymbol* right);

  TTokenType Token() const noexcept { return token_; }
  TTypeSymbol* LeftType() const noexcept { return left_; }
  TTypeSymbol* RightType() const noexcept { return right_; }

 private:
  TTokenType token_;
  TTypeSymbol* left_;
  TTypeSymbol* right_;
};

}  // namespace zym
