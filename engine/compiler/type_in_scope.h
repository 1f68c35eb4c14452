// Makes a type visible in a table while its members are read, so that they
// can name it; it leaves again however reading ends.
#pragma once

#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"

namespace zym {

class TTypeInScope {
 public:
  TTypeInScope(TSymbolTable* table, TTypeSymbol* type, bool add) : table_(add ? table : nullptr), type_(type) {
    if (table_) table_->AddSymbol(type_);
  }
  ~TTypeInScope() {
    if (table_) table_->RemoveSymbol(type_);
  }
  TTypeInScope(const TTypeInScope&) = delete;
  TTypeInScope& operator=(const TTypeInScope&) = delete;

 private:
  TSymbolTable* table_;
  TTypeSymbol* type_;
};

}  // namespace zym
