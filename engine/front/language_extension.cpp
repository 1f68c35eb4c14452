/*
 * Joins an ordered list of extensions into the function slots that a compilation calls; each slot
 * walks the list anew on every call.
 */
#include "zym/front/language_extension.h"

namespace zym {

TzymExtensionHooks TzymLanguageExtensionAggregator::Hooks() {
  TzymExtensionHooks hooks;
  // The slots capture the aggregator itself, so it must outlive them, and extensions added later
  // are asked too. With an empty list this one answers null.
  hooks.CreateBaseVariantSymbol = [this](TSystemSymbolTable& table) -> TTypeSymbol* {
    for (auto& e : extensions_)
      if (TTypeSymbol* t = e->CreateBaseVariantSymbol(table)) return t;
    return nullptr;
  };
  hooks.CreateSystemSymbols = [this](TSystemSymbolTable& table) {
    for (auto& e : extensions_) e->CreateSystemSymbols(table);
  };
  hooks.ReadInstr = [this](TzymCompiler& compiler) {
    for (auto& e : extensions_)
      if (e->ReadInstr(compiler)) return true;
    return false;
  };
  hooks.ReadInstrSwitch = [this](TzymCompiler& compiler) {
    for (auto& e : extensions_)
      if (e->ReadInstrSwitch(compiler)) return true;
    return false;
  };
  return hooks;
}

bool TzymLanguageExtensionAggregator::StaticSymbols() const {
  for (const auto& e : extensions_)
    if (!e->StaticSymbols()) return false;
  return true;
}

}  // namespace zym
