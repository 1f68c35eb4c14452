// The attributes a script puts in front of its type declarations: for each,
// where it is written, the constructor call that makes it, and the symbol
// it is attached to. The main program keeps the attached ones.
#pragma once

#include <vector>

#include "zym/exec/expr_base.h"
#include "zym/lexer/script_pos.h"

namespace zym {

class TSymbol;

struct TzymSymbolAttribute {
  TScriptPos Pos;
  Ref<TTypedExpr> Constructor;  // a constructor call of the attribute's class
  TSymbol* Symbol = nullptr;    // owned by the program's tables
};

class TzymSymbolAttributes {
 public:
  void Add(TzymSymbolAttribute a) { items_.push_back(std::move(a)); }
  int32_t Count() const noexcept { return int32_t(items_.size()); }
  const TzymSymbolAttribute& Item(int32_t i) const { return items_[size_t(i)]; }

 private:
  std::vector<TzymSymbolAttribute> items_;
};

}  // namespace zym
