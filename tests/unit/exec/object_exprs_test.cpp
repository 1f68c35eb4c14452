// is, as, implements, identity comparisons, the class of an object and the
// Assigned tests, with their cast errors.
#include <gtest/gtest.h>

#include "zym/exec/object_exprs.h"
#include "object_fixture.h"

namespace zym::testing {
namespace {

// Fails the test when any of its values is asked for.
class TPoison final : public TTypedExpr {
 public:
  explicit TPoison(TTypeSymbol* type) { SetExprType(type); }
  // ADD_FAILURE records the failure without stopping, and the empty Variant lets the calling node
  // finish. The integer and object reads below come through here, so they report in the same way.
  Variant Evaluate(TzymExecution&) const override {
    ADD_FAILURE() << "evaluated";
    return Variant();
  }
  int64_t EvaluateInteger(TzymExecution& e) const override { return Evaluate(e).ToInt64(); }
  void EvaluateObject(TzymExecution& e, Ref<TScriptObj>&) const override { Evaluate(e); }
};

// Base <- Derived; Impl implements IBar (which extends IFoo); Sub derives
// from Impl; Other is unrelated.
struct ObjectOps : ::testing::Test, TObjectFixture {
  // The member initialisers have already run, so iFoo, impl and the others exist here. iBar has to
  // wait for this body because iFoo must own F before anything is derived from it.
  ObjectOps() {
    // An interface counts its ancestors' methods when it is derived.
    Method(iFoo, u"F");
    iBar = Interface(u"IBar", iFoo);
    Method(iBar, u"G");
    // impl declares both F and G, the methods the two interfaces ask for, before either interface
    // is added to it.
    Method(impl, u"F");
    Method(impl, u"G");
    EXPECT_TRUE(impl->AddInterface(iBar, cvPrivate));
    // iFoo is added in its own right although iBar extends it, so the row "declared parent
    // interface" below tests a declared interface, not one reached through iBar.
    EXPECT_TRUE(impl->AddInterface(iFoo, cvPrivate));
  }

  template <class T, class... A>
  Ref<T> Node(A&&... args) {
    // The program goes in as the first constructor argument, so tests list only what follows it.
    auto n = MakeRef<T>(*Prog, std::forward<A>(args)...);
    return n;
  }
  Ref<TScriptObj> Obj(TClassSymbol* c) { return New(c); }
  Ref<TTypedExpr> Nil(TTypeSymbol* type) { return ObjLeaf(type, nullptr); }
  // The object a typed object node yields.
  static Ref<TScriptObj> ObjectOf(const TTypedExpr& n, TzymExecution& e) {
    // The caller gets an owning reference, so an object made during the evaluation stays alive
    // while the test looks at it.
    Ref<TScriptObj> out;
    n.EvaluateObject(e, out);
    return out;
  }
  // The cast error a node raises: its message and line.
  template <class F>
  std::pair<UnicodeString, int32_t> CastError(F&& f) {
    try {
      f();
    } catch (const EClassCast& e) {
      return {e.Message(), e.Pos.Line};
    }
    return {};
  }

  TScriptPos at{nullptr, 7, 3};
  // Members are initialised in declaration order, so an ancestor must stand before the classes
  // that name it: base before derived, impl before sub.
  TClassSymbol* base = Class(u"TBase");
  TClassSymbol* derived = Class(u"TDerived", base);
  TInterfaceSymbol* iFoo = Interface(u"IFoo");
  TInterfaceSymbol* iBar = nullptr;
  TInterfaceSymbol* iBaz = Interface(u"IBaz");
  TClassSymbol* impl = Class(u"TImpl");
  TClassSymbol* sub = Class(u"TSub", impl);
  TClassSymbol* other = Class(u"TOther");
};

TEST_F(ObjectOps, IsTestsTheClassAndItsAncestorsWithoutEvaluatingTheRightOperand) {
  struct Case {
    const char* what;
    TClassSymbol* objClass;  // none: nil
    TClassSymbol* target;
    bool expected;
  } cases[] = {
      {"nil", nullptr, base, false},
      {"same class", base, base, true},
      {"subclass is base", derived, base, true},
      {"base is subclass", base, derived, false},
      {"unrelated", other, base, false},
  };
  for (const Case& c : cases) {
    auto obj = c.objClass ? Obj(c.objClass) : nullptr;
    // The target class is carried by the type of the right operand, so the poisoned node still
    // tells the operator what to test against while its value must stay unread.
    auto viaLeaf = Node<TIsOpExpr>(ObjLeaf(base, obj), MakeRef<TPoison>(c.target->MetaSymbol()));
    EXPECT_EQ(viaLeaf->EvaluateBoolean(*Exec), c.expected) << c.what;
    // GlobalVar resets the cell to its default, so the object has to be stored after this call.
    auto var = GlobalVar(base, 0);
    Cell(0).SetObject(obj.get());
    auto viaVar = Node<TIsOpExpr>(var, MakeRef<TPoison>(c.target->MetaSymbol()));
    EXPECT_EQ(viaVar->EvaluateBoolean(*Exec), c.expected) << c.what;
    EXPECT_EQ(viaVar->Evaluate(*Exec).ToBoolean(), c.expected) << c.what;
  }
}

TEST_F(ObjectOps, ImplementsAsksTheClassAndItsAncestors) {
  struct Case {
    const char* what;
    TClassSymbol* cls;
    TInterfaceSymbol* intf;
    bool expected;
  } cases[] = {
      {"nil", nullptr, iFoo, false},
      {"declared", impl, iBar, true},
      {"declared parent interface", impl, iFoo, true},
      {"through the ancestor", sub, iBar, true},
      {"not implemented", impl, iBaz, false},
      {"no interfaces", other, iFoo, false},
  };
  for (const Case& c : cases) {
    auto obj = c.cls ? Obj(c.cls) : nullptr;
    // The leaf is typed TImpl in every row, even for a TOther object or nil, so the answer has to
    // come from the object's own class.
    auto onObject = Node<TImplementsIntfOpExpr>(ObjLeaf(impl, obj), MakeRef<TPoison>(c.intf));
    EXPECT_EQ(onObject->EvaluateBoolean(*Exec), c.expected) << c.what;
    // The same question is put to a class reference, with no instance involved. In the nil row the
    // reference names no class, and the answer is false as for a nil object.
    auto onClass = Node<TClassImplementsIntfOpExpr>(ClassRefOfType(Integer.get(), c.cls), MakeRef<TPoison>(c.intf));
    EXPECT_EQ(onClass->EvaluateBoolean(*Exec), c.expected) << c.what;
  }
}

TEST_F(ObjectOps, ObjectAsClassKeepsTheReferenceOrRaisesAtTheNodesPosition) {
  auto d = Obj(derived);
  // The cast changes the static type to TBase but hands on the same object. The three ways of
  // reading the node are checked separately because each is a call of its own.
  auto up = Node<TObjAsClassExpr>(at, ObjLeaf(derived, d), base);
  EXPECT_EQ(ObjectOf(*up, *Exec), d);
  EXPECT_EQ(up->Evaluate(*Exec).AsObject(), d.get());
  Variant v;
  up->EvaluateIntoVariant(*Exec, v);
  EXPECT_EQ(v.AsObject(), d.get());
  EXPECT_EQ(up->ExprType(), base);
  // Nil passes even a downcast: there is no instance whose class could be refused.
  EXPECT_EQ(ObjectOf(*Node<TObjAsClassExpr>(at, Nil(base), derived), *Exec), nullptr);

  auto down = Node<TObjAsClassExpr>(at, ObjLeaf(base, Obj(base)), derived);
  auto [msg, line] = CastError([&] { ObjectOf(*down, *Exec); });
  EXPECT_EQ(msg, u"Can't cast instance of type \"TBase\" to class \"TDerived\"");
  EXPECT_EQ(line, 7);
  // The leaf claims TBase while the object is a TOther, so the static types agree and only the
  // class found at run time can refuse the cast.
  auto sideways = Node<TObjAsClassExpr>(at, ObjLeaf(base, Obj(other)), base);
  EXPECT_EQ(CastError([&] { ObjectOf(*sideways, *Exec); }).first,
            u"Can't cast instance of type \"TOther\" to class \"TBase\"");
}

TEST_F(ObjectOps, ObjectAsInterfaceMakesANewValueEachTime) {
  // TSub declares no interface itself; the cast has to find IBar through its ancestor TImpl.
  auto obj = Obj(sub);
  auto cast = Node<TObjAsIntfExpr>(at, ObjLeaf(sub, obj), iBar);
  Ref<TScriptObj> first = ObjectOf(*cast, *Exec);
  ASSERT_TRUE(first);
  ASSERT_TRUE(IsExactly<TScriptInterface>(*first));
  auto& value = static_cast<TScriptInterface&>(*first);
  EXPECT_EQ(value.Instance, obj);
  EXPECT_EQ(value.InterfaceType, iBar);
  // Two entries for IBar: F, inherited from IFoo, and its own G.
  EXPECT_EQ(value.Implementations.size(), 2u);
  EXPECT_EQ(value.ClassSymbol(), nullptr);
  EXPECT_EQ(value.Objects(), nullptr);  // interface values are never listed
  // The first value is still held here, so the second cannot reuse its address and the inequality
  // below really means two values.
  Ref<TScriptObj> second = ObjectOf(*cast, *Exec);
  EXPECT_NE(first, second);

  // Two casts of one object compare unequal; a value equals itself.
  auto a = GlobalVar(iBar, 0);
  auto b = GlobalVar(iBar, 1);
  Cell(0).SetObject(first.get());
  Cell(1).SetObject(second.get());
  EXPECT_FALSE(Node<TIntfCmpExpr>(a, b)->EvaluateBoolean(*Exec));
  EXPECT_TRUE(Node<TIntfCmpExpr>(a, a)->EvaluateBoolean(*Exec));
  EXPECT_FALSE(Node<TIntfCmpExpr>(a, Nil(iBar))->EvaluateBoolean(*Exec));
  EXPECT_TRUE(Node<TIntfCmpExpr>(Nil(iBar), Nil(iBar))->EvaluateBoolean(*Exec));

  EXPECT_EQ(ObjectOf(*Node<TObjAsIntfExpr>(at, Nil(sub), iBar), *Exec), nullptr);
  auto refused = Node<TObjAsIntfExpr>(at, ObjLeaf(base, Obj(base)), iFoo);
  auto [msg, line] = CastError([&] { ObjectOf(*refused, *Exec); });
  EXPECT_EQ(msg, u"Class \"TBase\" does not implement interface \"IFoo\"");
  EXPECT_EQ(line, 7);
}

TEST_F(ObjectOps, InterfaceCastsGoThroughTheInstanceBehindTheValue) {
  auto obj = Obj(impl);
  Ref<TScriptObj> bar = ObjectOf(*Node<TObjAsIntfExpr>(at, ObjLeaf(impl, obj), iBar), *Exec);

  // The new value refers to the TImpl instance itself and does not wrap the IBar value it was cast
  // from.
  Ref<TScriptObj> foo = ObjectOf(*Node<TIntfAsIntfExpr>(at, ObjLeaf(iBar, bar), iFoo), *Exec);
  ASSERT_TRUE(foo);
  EXPECT_NE(foo, bar);
  EXPECT_EQ(static_cast<TScriptInterface&>(*foo).Instance, obj);
  EXPECT_EQ(static_cast<TScriptInterface&>(*foo).InterfaceType, iFoo);
  EXPECT_EQ(ObjectOf(*Node<TIntfAsClassExpr>(at, ObjLeaf(iFoo, foo), impl), *Exec), obj);
  EXPECT_EQ(ObjectOf(*Node<TIntfAsIntfExpr>(at, Nil(iBar), iFoo), *Exec), nullptr);
  EXPECT_EQ(ObjectOf(*Node<TIntfAsClassExpr>(at, Nil(iBar), impl), *Exec), nullptr);

  // The messages name TImpl, the class of the instance behind the value, and not IBar, the
  // interface being cast. TSub is refused because the instance is of its ancestor class, not of
  // TSub.
  struct Case {
    Ref<TTypedExpr> node;
    const char16_t* message;
  } cases[] = {
      {Node<TIntfAsIntfExpr>(at, ObjLeaf(iBar, bar), iBaz),
       u"Can't cast interface of \"TImpl\" to interface \"IBaz\""},
      {Node<TIntfAsClassExpr>(at, ObjLeaf(iBar, bar), sub), u"Can't cast interface of \"TImpl\" to class \"TSub\""},
      {Node<TIntfAsClassExpr>(at, ObjLeaf(iBar, bar), other),
       u"Can't cast interface of \"TImpl\" to class \"TOther\""},
  };
  for (const Case& c : cases) {
    auto [msg, line] = CastError([&] { ObjectOf(*c.node, *Exec); });
    EXPECT_EQ(msg, c.message);
    EXPECT_EQ(line, 7);
  }
}

TEST_F(ObjectOps, ClassReferenceCastsAndTheClassOfAnObject) {
  TTypeSymbol* baseMeta = base->MetaSymbol();
  TTypeSymbol* derivedMeta = derived->MetaSymbol();
  auto up = Node<TClassAsClassExpr>(at, ClassRef(derived), baseMeta);
  EXPECT_EQ(up->EvaluateInteger(*Exec), ClassRefOf(derived));
  EXPECT_EQ(up->Evaluate(*Exec).ToInt64(), ClassRefOf(derived));
  // A reference that names no class comes through the cast as 0 instead of raising.
  EXPECT_EQ(Node<TClassAsClassExpr>(at, ClassRefOfType(baseMeta, nullptr), derivedMeta)->EvaluateInteger(*Exec), 0);
  auto down = Node<TClassAsClassExpr>(at, ClassRef(base), derivedMeta);
  auto [msg, line] = CastError([&] { down->EvaluateInteger(*Exec); });
  EXPECT_EQ(msg, u"Can't cast \"TBase\" to class \"" + TypeNameText(derivedMeta) + u"\"");
  EXPECT_EQ(line, 7);

  // The operand is typed TBase but holds a TDerived: the value names the object's actual class,
  // while the node's type stays the class-of type it was given.
  auto classOf = Node<TObjToClassTypeExpr>(ObjLeaf(base, Obj(derived)), baseMeta);
  EXPECT_EQ(classOf->EvaluateInteger(*Exec), ClassRefOf(derived));
  EXPECT_EQ(classOf->ExprType(), baseMeta);
  EXPECT_EQ(Node<TObjToClassTypeExpr>(Nil(base), baseMeta)->EvaluateInteger(*Exec), 0);
}

TEST_F(ObjectOps, ObjectComparisonsAreByIdentity) {
  auto x = Obj(base);
  auto y = Obj(base);
  // Plain pointers suffice in the table because x and y own the objects until the test ends.
  struct Case {
    const char* what;
    TScriptObj* left;
    TScriptObj* right;
    bool same;
  } cases[] = {
      {"same object", x.get(), x.get(), true},
      {"two objects", x.get(), y.get(), false},
      {"object and nil", x.get(), nullptr, false},
      {"nil and nil", nullptr, nullptr, true},
  };
  auto l = GlobalVar(base, 0);
  auto r = GlobalVar(base, 1);
  for (const Case& c : cases) {
    Cell(0).SetObject(c.left);
    Cell(1).SetObject(c.right);
    // Variables read in place, and evaluated operands.
    auto leafL = ObjLeaf(base, Ref<TScriptObj>(c.left));
    auto leafR = ObjLeaf(base, Ref<TScriptObj>(c.right));
    // Three pairings are run: both variables, both leaves, and a variable with a leaf. The
    // variables are converted to Ref<TTypedExpr> so that the pairs in the list share one type.
    for (auto [a, b] : {std::pair{Ref<TTypedExpr>(l), Ref<TTypedExpr>(r)}, std::pair{leafL, leafR},
                        std::pair{Ref<TTypedExpr>(l), leafR}}) {
      EXPECT_EQ(Node<TObjCmpEqualExpr>(a, b)->EvaluateBoolean(*Exec), c.same) << c.what;
      EXPECT_EQ(Node<TObjCmpNotEqualExpr>(a, b)->EvaluateBoolean(*Exec), !c.same) << c.what;
    }
  }
}

// Evaluating the right operand rebinds the left variable: the left value
// read first is the one compared, and it stays alive until the comparison
// although the variable dropped it (else a new object at its address would
// compare equal).
TEST_F(ObjectOps, TheLeftVariableIsReadBeforeTheRightOperand) {
  CountFrees(base);
  auto var = GlobalVar(base, 0);
  // The cell is now the sole owner of this object, so clearing it in the callback would free the
  // object unless the comparison holds it.
  Cell(0).SetObject(Obj(base).get());
  // The old object goes before the new one is made, so that the new one
  // may take its memory.
  auto rebind = MakeRef<TMakeObjLeaf>(base, [&] {
    Cell(0).Clear();
    Ref<TScriptObj> fresh = Obj(base);
    Cell(0).SetObject(fresh.get());
    return fresh;
  });
  // The first object is compared with the fresh one and let go afterwards, giving Freed 1. The
  // variable now holds the fresh object, so the next comparison replaces that one in turn and
  // Freed becomes 2.
  EXPECT_FALSE(Node<TObjCmpEqualExpr>(var, rebind)->EvaluateBoolean(*Exec));
  EXPECT_EQ(Freed, 1);
  EXPECT_TRUE(Node<TObjCmpNotEqualExpr>(var, rebind)->EvaluateBoolean(*Exec));
  EXPECT_EQ(Freed, 2);
}

TEST_F(ObjectOps, AssignedTestsEachKindOfReference) {
  auto obj = Obj(base);
  // A bare object is enough as a routine value here, as the node is asked just whether there is
  // one. The rows below set it against a null object and a Variant that was never assigned.
  auto routineValue = MakeRef<TScriptObj>();
  struct Case {
    const char* what;
    Ref<TTypedExpr> node;
    bool expected;
  } cases[] = {
      {"object", Node<TAssignedInstanceExpr>(ObjLeaf(base, obj)), true},
      {"nil object", Node<TAssignedInstanceExpr>(Nil(base)), false},
      {"nil interface", Node<TAssignedInstanceExpr>(Nil(iFoo)), false},
      {"class reference", Node<TAssignedMetaClassExpr>(ClassRef(base)), true},
      {"class reference 0", Node<TAssignedMetaClassExpr>(ClassRefOfType(base->MetaSymbol(), nullptr)), false},
      {"routine value", Node<TAssignedFuncPtrExpr>(MakeRef<TLit>(VariantType.get(), Variant::Obj(routineValue.get()))),
       true},
      {"empty routine value", Node<TAssignedFuncPtrExpr>(MakeRef<TLit>(VariantType.get(), Variant::Obj(nullptr))),
       false},
      {"unassigned routine value", Node<TAssignedFuncPtrExpr>(MakeRef<TLit>(VariantType.get(), Variant())), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.node->EvaluateBoolean(*Exec), c.expected) << c.what;
    // The integer read must agree with the Boolean one, as exactly 1 or 0.
    EXPECT_EQ(c.node->EvaluateInteger(*Exec), c.expected ? 1 : 0) << c.what;
  }
  auto var = GlobalVar(base, 2);
  // The variable still holds its default, nil. The same cell is then filled, so the two results
  // differ by the stored reference alone.
  EXPECT_FALSE(Node<TAssignedInstanceExpr>(var)->EvaluateBoolean(*Exec));
  Cell(2).SetObject(obj.get());
  EXPECT_TRUE(Node<TAssignedInstanceExpr>(var)->EvaluateBoolean(*Exec));
}

}  // namespace
}  // namespace zym::testing
