// Language extensions and their aggregator. An extension may add system
// symbols and take part in reading; nothing in the engine adds one, so an
// engine's aggregator stays empty and every compilation runs without the
// extension hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zym {

class TSystemSymbolTable;
class TTypeSymbol;
class TzymCompiler;

// The four hook slots a compilation takes from the extensions; empty slots
// mean "no extension".
struct TzymExtensionHooks {
  // Makes the system unit's "Variant" type; none means the base Variant.
  std::function<TTypeSymbol*(TSystemSymbolTable& table)> CreateBaseVariantSymbol;
  // Adds the extensions' symbols to the system table.
  std::function<void(TSystemSymbolTable& table)> CreateSystemSymbols;
  // Reads one statement the compiler does not know; answers whether it did.
  std::function<bool(TzymCompiler& compiler)> ReadInstr;
  // Reads one compiler switch the compiler does not know; answers whether it did.
  std::function<bool(TzymCompiler& compiler)> ReadInstrSwitch;
};

class TzymLanguageExtension {
 public:
  virtual ~TzymLanguageExtension() = default;
  virtual TTypeSymbol* CreateBaseVariantSymbol(TSystemSymbolTable&) { return nullptr; }
  virtual void CreateSystemSymbols(TSystemSymbolTable&) {}
  virtual bool ReadInstr(TzymCompiler&) { return false; }
  virtual bool ReadInstrSwitch(TzymCompiler&) { return false; }
  // Whether the symbols this extension adds may be shared by every later
  // compilation (a system table built once).
  virtual bool StaticSymbols() const { return true; }
};

// The ordered extensions of an engine, owned.
class TzymLanguageExtensionAggregator {
 public:
  int32_t Count() const noexcept { return int32_t(extensions_.size()); }
  void Add(std::unique_ptr<TzymLanguageExtension> extension) { extensions_.push_back(std::move(extension)); }
  void Clear() noexcept { extensions_.clear(); }

  // The hooks that ask the extensions in order; the first that answers
  // (a type, a read) wins.
  TzymExtensionHooks Hooks();
  // True when every extension's symbols are static.
  bool StaticSymbols() const;

 private:
  std::vector<std::unique_ptr<TzymLanguageExtension>> extensions_;
};

}  // namespace zym
