// Shared pieces of the object-runtime tests: classes and interfaces owned
// by the fixture's table, an object list bound to the test execution,
// object and class-reference leaves, a counter of freed instances and a
// stand-in for the destructor calls the call nodes install.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "data_fixture.h"
#include "zym/exec/dynarray.h"
#include "zym/exec/object_access_exprs.h"
#include "zym/exec/script_obj.h"
#include "zym/symbols/class_symbols.h"

namespace zym::testing {

// Answers a fixed object through EvaluateObject (not a data node, so the
// nodes above it hold what it gives).
class TObjLeaf final : public TTypedExpr {
 public:
  TObjLeaf(TTypeSymbol* type, Ref<TScriptObj> obj) : obj_(std::move(obj)) { SetExprType(type); }
  Variant Evaluate(TzymExecution&) const override { return Variant::Obj(obj_.get()); }
  void EvaluateObject(TzymExecution&, Ref<TScriptObj>& out) const override { out = obj_; }
  void Set(Ref<TScriptObj> obj) { obj_ = std::move(obj); }

 private:
  Ref<TScriptObj> obj_;
};

// Makes a new object at each evaluation, held by nothing but the caller
// (like a function result).
class TMakeObjLeaf final : public TTypedExpr {
 public:
  TMakeObjLeaf(TTypeSymbol* type, std::function<Ref<TScriptObj>()> make) : make_(std::move(make)) {
    SetExprType(type);
  }
  Variant Evaluate(TzymExecution&) const override { return Variant::Obj(make_().get()); }
  void EvaluateObject(TzymExecution&, Ref<TScriptObj>& out) const override { out = make_(); }

 private:
  std::function<Ref<TScriptObj>()> make_;
};

// Installs a destructor runner for the fixture's lifetime; `OnDestroy` is
// what the "Destroy" method does.
struct TDestructorStandIn {
  TDestructorStandIn() : saved(DestructorRunner()) {
    current = this;
    SetDestructorRunner(&Run);
  }
  ~TDestructorStandIn() {
    SetDestructorRunner(saved);
    current = nullptr;
  }
  static void Run(TzymExecution& exec, TScriptObjInstance& obj, TMethodSymbol* destroy) {
    TDestructorStandIn* self = current;
    ++self->calls;
    self->destroyedDuring.push_back(obj.Destroyed());
    self->methods.push_back(destroy);
    if (self->OnDestroy) self->OnDestroy(exec, obj);
  }

  static inline TDestructorStandIn* current = nullptr;
  TDestructorRunner saved;
  int calls = 0;
  std::vector<bool> destroyedDuring;
  std::vector<TMethodSymbol*> methods;
  std::function<void(TzymExecution&, TScriptObjInstance&)> OnDestroy;
};

struct TObjectFixture : TDataFixture {
  TObjectFixture() { Exec->Stack.Reserve(kGlobals); }
  // The globals go first: objects they hold report their free to this
  // fixture.
  ~TObjectFixture() {
    for (int32_t i = 0; i < kGlobals; ++i) Cell(i).Clear();
    Objects.ReleaseAll();
  }

  TClassSymbol* Class(const char16_t* name, TClassSymbol* parent = nullptr) {
    auto* c = Own(MakeRef<TClassSymbol>(name, nullptr));
    if (parent) c->SetAncestor(parent);
    return c;
  }
  TFieldSymbol* AddField(TClassSymbol* c, const char16_t* name, TTypeSymbol* type) {
    auto f = MakeRef<TFieldSymbol>(name, type, cvPublic);
    c->AddField(f.get());
    return f.get();
  }
  TInterfaceSymbol* Interface(const char16_t* name, TInterfaceSymbol* parent = nullptr) {
    auto* i = Own(MakeRef<TInterfaceSymbol>(name, nullptr));
    if (parent) i->SetAncestor(parent);
    return i;
  }
  TMethodSymbol* Method(TCompositeTypeSymbol* owner, const char16_t* name, TRoutineKind kind = rkProcedure,
                        TzymVisibility vis = cvPublic, std::vector<TTypeSymbol*> params = {}) {
    auto m = MakeRef<TSourceMethodSymbol>(name, kind, owner, vis, false, int16_t(1));
    char16_t p = u'a';
    for (TTypeSymbol* t : params) m->AddParam(MakeRef<TParamSymbol>(UnicodeString(1, p++), t).get());
    owner->AddMethod(m.get());
    return m.get();
  }
  // The public parameterless destructor the automatic destruction calls.
  TMethodSymbol* Destroy(TClassSymbol* c) { return Method(c, u"Destroy", rkDestructor); }
  TDynamicArraySymbol* Dynamic(TTypeSymbol* element) {
    return Own(MakeRef<TDynamicArraySymbol>(u"", element, Integer.get()));
  }

  // A listed instance that counts its free in `Freed` (through the class's
  // destroy event, which runs when the object is freed or marked
  // destroyed, whichever comes first).
  Ref<TScriptObjInstance> New(TClassSymbol* c) { return TScriptObjInstance::Create(c, &Objects); }
  void CountFrees(TClassSymbol* c) {
    c->SetOnObjectDestroy([this](void*) { ++Freed; });
  }

  // Leaves.
  Ref<TTypedExpr> ObjLeaf(TTypeSymbol* type, Ref<TScriptObj> obj) {
    return MakeRef<TObjLeaf>(type, std::move(obj));
  }
  // A class-reference value naming `c`, typed with its class-of type.
  Ref<TTypedExpr> ClassRef(TClassSymbol* c) {
    return MakeRef<TLit>(c ? static_cast<TTypeSymbol*>(c->MetaSymbol()) : Integer.get(),
                         Variant::Int(ClassRefOf(c)));
  }
  Ref<TTypedExpr> ClassRefOfType(TTypeSymbol* type, TClassSymbol* c) {
    return MakeRef<TLit>(type, Variant::Int(ClassRefOf(c)));
  }
  // A node standing for a type name (the right operand of is, implements).
  Ref<TTypedExpr> TypeRef(TTypeSymbol* type) { return MakeRef<TLit>(type, Variant::Int(0)); }
  // A global variable of `type` at `offset`, holding its default.
  Ref<TVarExpr> GlobalVar(TTypeSymbol* type, int32_t offset) {
    auto v = TVarExpr::Create(Var(type, offset));
    Init(*v);
    return v;
  }

  TScriptObjList Objects{Exec.get()};
  int Freed = 0;
};

}  // namespace zym::testing
