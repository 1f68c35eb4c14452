#include "symbols/operator_symbol.h"

namespace zym {

TOperatorSymbol::TOperatorSymbol(TTokenType token, TTypeSymbol* left, TTypeSymbol* right)
    : TSymbol(u"operator " + UnicodeString(TokenDisplayText(token)), nullptr),
      token_(token),
      left_(left),
      right_(right) {}

}  // namespace zym
