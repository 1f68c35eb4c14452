// Shared fixtures of the symbol tests: base types owned by one table, and
// the internal-assertion check.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "symbols/symbol_table.h"
#include "symbols/types.h"
#include "util/exceptions.h"

namespace zym::test {

// Runs `f`, which must raise the internal assertion with `text`.
template <class F>
void ExpectAssertion(F&& f, const char16_t* text = u"Assertion failure (zymSymbols)") {
  try {
    f();
    ADD_FAILURE() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), text);
  }
}

// The base types and a few composed ones, owned by one table as the system
// unit would own them.
struct Types {
  Ref<TSymbolTable> owner = MakeRef<TSymbolTable>();
  TBaseIntegerSymbol* integer = Add(MakeRef<TBaseIntegerSymbol>());
  TBaseFloatSymbol* floatT = Add(MakeRef<TBaseFloatSymbol>());
  TBaseStringSymbol* string = Add(MakeRef<TBaseStringSymbol>());
  TBaseBooleanSymbol* boolean = Add(MakeRef<TBaseBooleanSymbol>());
  TBaseVariantSymbol* variant = Add(MakeRef<TBaseVariantSymbol>());
  TNilSymbol* nil = Add(MakeRef<TNilSymbol>());

  template <class T>
  T* Add(Ref<T> sym) {
    owner->AddSymbol(sym.get());
    return sym.get();
  }
  TEnumerationSymbol* Enum(const char16_t* name, std::vector<std::pair<const char16_t*, int64_t>> elements,
                           bool isExplicit = true) {
    auto* e = Add(MakeRef<TEnumerationSymbol>(name, integer, enumClassic));
    for (auto& [n, v] : elements) e->AddElement(MakeRef<TElementSymbol>(n, e, v, isExplicit).get());
    return e;
  }
  TRecordSymbol* Record(const char16_t* name, std::vector<std::pair<const char16_t*, TTypeSymbol*>> fields) {
    auto* r = Add(MakeRef<TRecordSymbol>(name, nullptr));
    for (auto& [n, t] : fields) r->AddField(MakeRef<TFieldSymbol>(n, t, cvPublic).get());
    return r;
  }
  TStaticArraySymbol* Static(TTypeSymbol* element, int32_t low, int32_t high) {
    return Add(MakeRef<TStaticArraySymbol>(u"", element, integer, low, high));
  }
  TDynamicArraySymbol* Dynamic(TTypeSymbol* element) {
    return Add(MakeRef<TDynamicArraySymbol>(u"", element, integer));
  }
  TAliasSymbol* Alias(const char16_t* name, TTypeSymbol* t) { return Add(MakeRef<TAliasSymbol>(name, t)); }
};

}  // namespace zym::test
