#include "zym/symbols/operator_symbol.h"

#include "zym/symbols/func_symbols.h"
#include "zym/symbols/types.h"

namespace zym {

TOperatorSymbol::TOperatorSymbol(TTokenType token, TTypeSymbol* left, TTypeSymbol* right)
    : TSymbol(u"operator " + UnicodeString(TokenDisplayText(token)), nullptr),
      token_(token),
      left_(left),
      right_(right) {}

UnicodeString TOperatorSymbol::DisplayText() const {
  UnicodeString text = Name();
  text.Append(u" (");
  text.Append(SafeDisplayText(left_));
  text.Append(u", ");
  text.Append(SafeDisplayText(right_));
  text.Append(u") : ");
  text.Append(SafeDisplayText(SymType()));
  if (implRoutine_) {
    text.Append(u" uses ");
    text.Append(implRoutine_->Name());
  }
  return text;
}

}  // namespace zym
