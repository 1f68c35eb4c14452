// Shared fixtures of the symbol tests: base types owned by one table, and
// the internal-assertion check.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/util/exceptions.h"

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

// Types plus classes, interfaces and methods.
struct World : Types {
  TClassSymbol* Class(const char16_t* name, TClassSymbol* parent = nullptr) {
    auto* c = Add(MakeRef<TClassSymbol>(name, nullptr));
    if (parent) c->SetAncestor(parent);
    return c;
  }
  TInterfaceSymbol* Interface(const char16_t* name, TInterfaceSymbol* parent = nullptr) {
    auto* i = Add(MakeRef<TInterfaceSymbol>(name, nullptr));
    if (parent) i->SetAncestor(parent);
    return i;
  }
  // A method of `owner` with by-value parameters a, b, ... of the given
  // types; not yet added to the owner.
  static Ref<TSourceMethodSymbol> NewMethod(TCompositeTypeSymbol* owner, const char16_t* name,
                                            TRoutineKind kind = rkProcedure, TzymVisibility vis = cvPublic,
                                            TTypeSymbol* result = nullptr, std::vector<TTypeSymbol*> params = {},
                                            bool isClassMethod = false) {
    auto m = MakeRef<TSourceMethodSymbol>(name, kind, owner, vis, isClassMethod, int16_t(1));
    char16_t p = u'a';
    for (TTypeSymbol* t : params) m->AddParam(MakeRef<TParamSymbol>(UnicodeString(1, p++), t).get());
    if (result) m->SetResultType(result);
    return m;
  }
  // Adds the method to its owner and answers it.
  static TMethodSymbol* Declare(const Ref<TSourceMethodSymbol>& m) {
    m->OwnerType()->AddMethod(m.get());
    return m.get();
  }
  static TMethodSymbol* Virtual(TClassSymbol* c, const char16_t* name, bool isAbstract = false) {
    auto m = NewMethod(c, name);
    m->SetIsVirtual(true);
    m->SetIsAbstract(isAbstract);
    return Declare(m);
  }
  static TMethodSymbol* Override(TClassSymbol* c, TMethodSymbol* parentMethod) {
    auto m = NewMethod(c, parentMethod->Name().c_str());
    m->SetOverride(parentMethod);
    return Declare(m);
  }
};

}  // namespace zym::test
