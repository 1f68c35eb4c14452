// A system table with the base types and TObject, a host unit named "U"
// over it, and the text of the failure its generation raises.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "zym/exec/operator_registry.h"
#include "zym/front/host_unit.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"

namespace zym::hosttest {

struct THostWorld {
  Ref<TSystemSymbolTable> System = MakeRef<TSystemSymbolTable>();
  Ref<TOperators> Ops = MakeRef<TOperators>();
  Ref<TzymUnit> Unit = MakeRef<TzymUnit>();

  THostWorld() {
    System->TypInteger = Add(MakeRef<TBaseIntegerSymbol>());
    System->TypFloat = Add(MakeRef<TBaseFloatSymbol>());
    System->TypString = Add(MakeRef<TBaseStringSymbol>());
    System->TypBoolean = Add(MakeRef<TBaseBooleanSymbol>());
    System->TypVariant = Add(MakeRef<TBaseVariantSymbol>());
    Add(MakeRef<TClassSymbol>(u"TObject", nullptr));
    Unit->SetUnitName(UnicodeString(u"U"));
  }

  template <class T>
  T* Add(Ref<T> sym) {
    System->AddSymbol(sym.get());
    return sym.get();
  }

  Ref<TUnitSymbolTable> Build() { return Unit->BuildUnitTable(System.get(), nullptr, Ops.get()); }

  // The message generation fails with, or "no failure".
  std::string Failure() {
    try {
      Build();
    } catch (const Exception& e) {
      return e.Message().ToUtf8();
    }
    return "no failure";
  }

  TTypeSymbol* SystemType(const char16_t* name) { return static_cast<TTypeSymbol*>(System->LookupHere(name)); }
};

template <class T>
T* Find(TSymbolTable& table, const char16_t* name) {
  TSymbol* s = table.LookupHere(name);
  return s && s->IsOfClass(T::StaticClass()) ? static_cast<T*>(s) : nullptr;
}

}  // namespace zym::hosttest
