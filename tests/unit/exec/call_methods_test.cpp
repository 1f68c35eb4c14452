// Method calls: Self binding, static and virtual dispatch, class methods,
// constructors, destructors, interface calls and the choice of the node.
#include "call_test_world.h"
#include "zym/exec/script_obj.h"
#include "zym/symbols/class_symbols.h"

namespace zym::testing {
namespace {

// A call world with a class TBase that has one Integer field, n, which object data holds at
// Data[0]. Derived stays null until a test calls Derive().
struct TMethodWorld : TCallWorld {
  TMethodWorld() {
    Base = Own(MakeRef<TClassSymbol>(u"TBase", nullptr));
    Base->AddField(MakeRef<TFieldSymbol>(u"n", Integer.get(), cvPublic).get());
  }
  // The subclass inherits the base's table as it is now: declare the
  // base's virtual methods first.
  TClassSymbol* Derive() {
    Derived = Own(MakeRef<TClassSymbol>(u"TDerived", nullptr));
    Derived->SetAncestor(Base);
    return Derived;
  }

  // A method of `owner` run by a callback that gets Self's cell; it is
  // added to its class.
  TMethodSymbol* Method(TCompositeTypeSymbol* owner, const char16_t* name, TRoutineKind kind, TTypeSymbol* result,
                        std::function<void(TzymExecution&, TFuncSymbol*, Variant& self)> body,
                        bool isClassMethod = false) {
    // The symbol is complete, with result type and executable, before it joins its class, so
    // nothing looks up a half-built method.
    auto m = MakeRef<TSourceMethodSymbol>(name, kind, owner, cvPublic, isClassMethod, int16_t(1));
    if (result) m->SetResultType(result);
    // The callback is copied into the executable, so a temporary lambda may be passed, but what it
    // captures by reference must live until the last call. Self's offset is read at call time from
    // the symbol being run. The cast holds because this executable is set on a method symbol only.
    auto x = MakeRef<TLambdaExecutable>([body](TzymExecution& e, TFuncSymbol* f) {
      auto* method = static_cast<TMethodSymbol*>(f);
      body(e, f, e.Stack.FrameBaseRef[method->SelfSymbol()->FrameOffset()]);
    });
    m->SetExecutable(x.get());
    // The class has to keep the method from here on: the local reference ends with this function
    // and the caller gets a plain pointer.
    owner->AddMethod(m.get());
    return m.get();
  }
  // A method answering `value` and recording the Self it saw.
  TMethodSymbol* Answer(TCompositeTypeSymbol* owner, const char16_t* name, int64_t value, bool isClassMethod = false) {
    return Method(
        owner, name, rkFunction, Integer.get(),
        [this, value](TzymExecution& e, TFuncSymbol* f, Variant& self) {
          // Self's frame cell does not outlast the call, so its value is copied into the world for
          // the test to inspect afterwards.
          SeenSelf = self;
          e.Stack.FrameBaseRef[f->Result()->FrameOffset()].SetInt(value);
        },
        isClassMethod);
  }
  // Makes the object directly, without a constructor call node, so no "Create" body of a test runs
  // for it.
  Ref<TScriptObjInstance> New(TClassSymbol* cls) { return TScriptObjInstance::Create(cls, nullptr); }
  // A global holding `obj`, as an object node.
  Ref<TDataExpr> Holding(TClassSymbol* cls, TScriptObj* obj, int32_t cell) {
    // The node's type is `cls` whatever the object's real class is: Holding(Base, derived object,
    // 0) is a TBase expression with a TDerived object in it, the case that tells virtual from
    // static dispatch. Reusing a cell number replaces the object that earlier nodes on that cell
    // will read.
    Cell(cell).SetObject(obj);
    return Global(cls, cell);
  }
  // A class reference is an Integer value here, so a literal can stand for one; the tests use
  // Int(0) as the nil class.
  Ref<TTypedExpr> ClassRef(TClassSymbol* cls) { return Int(ClassRefOf(cls)); }
  template <class T>
  Ref<T> Prepared(Ref<T> call) {
    // Initialize has to run once on a node before its first evaluation. Returning the same Ref<T>
    // keeps the concrete node type for the caller.
    call->Initialize(*Prog);
    return call;
  }

  TClassSymbol* Base;
  TClassSymbol* Derived = nullptr;
  // Written only by methods made with Answer. An override with an executable of its own leaves the
  // value of an earlier call in place.
  Variant SeenSelf;
};

TEST(CallMethods, StaticAndVirtualDispatch) {
  TMethodWorld w;
  TMethodSymbol* who = w.Answer(w.Base, u"Who", 1);
  who->SetIsVirtual(true);
  w.Derive();
  // Not made with Answer, which adds the method to its class at once: the link to the overridden
  // method is set before AddMethod.
  auto over = MakeRef<TSourceMethodSymbol>(u"Who", rkFunction, w.Derived, cvPublic, false, int16_t(1));
  over->SetResultType(w.Integer.get());
  over->SetOverride(who);
  over->SetExecutable(MakeRef<TLambdaExecutable>([](TzymExecution& e, TFuncSymbol* f) {
                        e.Stack.FrameBaseRef[f->Result()->FrameOffset()].SetInt(2);
                      }).get());
  w.Derived->AddMethod(over.get());

  auto base = w.New(w.Base);
  auto derived = w.New(w.Derived);
  struct Case {
    TScriptObj* obj;
    bool isVirtual;
    int64_t expected;
  };
  // All three nodes have the static type TBase. The derived object gives 2 when the entry comes
  // from its class, and 1 when the node is bound to `who` itself.
  for (const Case& c : {Case{base.get(), true, 1}, Case{derived.get(), true, 2}, Case{derived.get(), false, 1}}) {
    Ref<TFuncExpr> call;
    if (c.isVirtual)
      call = w.Prepared(MakeRef<TMethodVirtualExpr>(*w.Prog, NullPos, who, w.Holding(w.Base, c.obj, 0)));
    else
      call = w.Prepared(MakeRef<TMethodStaticExpr>(*w.Prog, NullPos, who, w.Holding(w.Base, c.obj, 0)));
    EXPECT_EQ(call->EvaluateInteger(*w.Exec), c.expected);
  }
  // Self was the object for the call's length.
  auto call = w.Prepared(MakeRef<TMethodStaticExpr>(*w.Prog, NullPos, who, w.Holding(w.Base, base.get(), 0)));
  // The last round of the loop left the derived object in SeenSelf, so a new call on the base
  // object must run before the check.
  call->EvaluateInteger(*w.Exec);
  EXPECT_EQ(w.SeenSelf.AsObject(), base.get());
}

// A virtual call on nil raises; a static one runs with a nil Self. A
// destroyed object is refused by both.
TEST(CallMethods, NilAndDestroyedObjects) {
  TMethodWorld w;
  TMethodSymbol* who = w.Answer(w.Base, u"Who", 5);
  who->SetIsVirtual(true);
  auto onNil = [&](bool isVirtual) {
    w.Cell(1).Clear();
    auto base = w.Global(w.Base, 1);
    Ref<TFuncExpr> call = isVirtual ? Ref<TFuncExpr>(MakeRef<TMethodVirtualExpr>(*w.Prog, NullPos, who, base))
                                    : Ref<TFuncExpr>(MakeRef<TMethodStaticExpr>(*w.Prog, NullPos, who, base));
    call->Initialize(*w.Prog);
    // The result is the exception's text, or empty when nothing was raised. The comparison with 5
    // takes place only if the call returns, since a raise leaves the inner lambda first; that is
    // why the virtual case does not fail on it.
    return TCallWorld::MessageOf([&] { EXPECT_EQ(call->EvaluateInteger(*w.Exec), 5); });
  };
  // Taken once, before any call: each refused call below has to bring the execution back to this
  // same state.
  TExecSnapshot before = TExecSnapshot::Of(*w.Exec);
  EXPECT_EQ(onNil(true), u"Object not instantiated");
  before.ExpectSame(*w.Exec);
  EXPECT_EQ(onNil(false), u"");
  EXPECT_TRUE(w.SeenSelf.ToInterface() == nullptr);

  auto obj = w.New(w.Base);
  // Only the flag is set; `obj` still holds the instance. The refusal therefore comes from the
  // destroyed mark and not from a nil reference.
  obj->SetDestroyed(true);
  for (bool isVirtual : {false, true}) {
    auto base = w.Holding(w.Base, obj.get(), 2);
    Ref<TFuncExpr> call = isVirtual ? Ref<TFuncExpr>(MakeRef<TMethodVirtualExpr>(*w.Prog, NullPos, who, base))
                                    : Ref<TFuncExpr>(MakeRef<TMethodStaticExpr>(*w.Prog, NullPos, who, base));
    call->Initialize(*w.Prog);
    EXPECT_EQ(TCallWorld::MessageOf([&] { call->EvaluateInteger(*w.Exec); }), u"Object already destroyed");
    before.ExpectSame(*w.Exec);
  }
}

// Class methods get a class reference as Self: the base's value, or the
// class of the object; the virtual form runs that class's entry.
TEST(CallMethods, ClassMethods) {
  TMethodWorld w;
  TMethodSymbol* kind = w.Answer(w.Base, u"Kind", 10, true);
  kind->SetIsVirtual(true);
  w.Derive();
  auto over = MakeRef<TSourceMethodSymbol>(u"Kind", rkFunction, w.Derived, cvPublic, true, int16_t(1));
  over->SetResultType(w.Integer.get());
  over->SetOverride(kind);
  over->SetExecutable(MakeRef<TLambdaExecutable>([](TzymExecution& e, TFuncSymbol* f) {
                        e.Stack.FrameBaseRef[f->Result()->FrameOffset()].SetInt(20);
                      }).get());
  w.Derived->AddMethod(over.get());

  // The last argument says what the base expression is: true for a class reference, false for an
  // object whose class is to be taken.
  auto onRef = w.Prepared(MakeRef<TClassMethodVirtualExpr>(*w.Prog, NullPos, kind, w.ClassRef(w.Derived), true));
  EXPECT_EQ(onRef->EvaluateInteger(*w.Exec), 20);
  auto statically = w.Prepared(MakeRef<TClassMethodStaticExpr>(*w.Prog, NullPos, kind, w.ClassRef(w.Derived), true));
  EXPECT_EQ(statically->EvaluateInteger(*w.Exec), 10);
  // Static binding picks the routine, not Self: TBase's body ran and answered 10, yet it received
  // the reference to TDerived that the call was made on.
  EXPECT_EQ(w.SeenSelf.AsInt(), ClassRefOf(w.Derived));

  auto obj = w.New(w.Derived);
  auto onObj =
      w.Prepared(MakeRef<TClassMethodStaticExpr>(*w.Prog, NullPos, kind, w.Holding(w.Base, obj.get(), 3), false));
  EXPECT_EQ(onObj->EvaluateInteger(*w.Exec), 10);
  // The node is declared as TBase, so this value can only come from the object's actual class.
  EXPECT_EQ(w.SeenSelf.AsInt(), ClassRefOf(w.Derived));

  auto onNil = w.Prepared(MakeRef<TClassMethodVirtualExpr>(*w.Prog, NullPos, kind, w.Int(0), true));
  EXPECT_EQ(TCallWorld::MessageOf([&] { onNil->EvaluateInteger(*w.Exec); }), u"ClassType is nil");
}

// Constructors make an object of the class reference's class, listed in
// the execution, with the pending host object (static form only); the
// virtual form refuses abstract classes and runs the class's own entry.
TEST(CallMethods, Constructors) {
  TMethodWorld w;
  TScriptObjList objects(w.Exec.get());
  // Put back at the end of the test, because the hooks do not belong to the world and the
  // replacement leads to a list that is local to this test.
  auto savedHook = RuntimeHooks().ObjectList;
  // The hook's lambda captures nothing, so it reaches the local list through this static pointer.
  static TScriptObjList* sObjects = nullptr;
  sObjects = &objects;
  RuntimeHooks().ObjectList = [](TzymExecution&) { return sObjects; };

  std::vector<const char16_t*> ran;
  TMethodSymbol* create = w.Method(w.Base, u"Create", rkConstructor, nullptr,
                                   [&](TzymExecution&, TFuncSymbol*, Variant& self) {
                                     ran.push_back(u"base");
                                     // Writing the field in the body needs a Self that is already
                                     // allocated with its data; the 7 is read back from the
                                     // finished object.
                                     static_cast<TScriptObj*>(self.AsObject())->Data[0].SetInt(7);
                                   });
  create->SetIsVirtual(true);
  w.Derive();
  auto over = MakeRef<TSourceMethodSymbol>(u"Create", rkConstructor, w.Derived, cvPublic, false, int16_t(1));
  over->SetOverride(create);
  over->SetExecutable(MakeRef<TLambdaExecutable>([&](TzymExecution&, TFuncSymbol*) { ran.push_back(u"derived"); }).get());
  w.Derived->AddMethod(over.get());

  int host = 0;
  w.Exec->PendingExternalObject = &host;
  // Class and routine are chosen separately: the reference makes a TDerived, while the static form
  // runs TBase's "Create". `ran` gets "base" here and "derived" from the virtual call further
  // down.
  auto stat = w.Prepared(MakeRef<TConstructorStaticExpr>(*w.Prog, NullPos, create, w.ClassRef(w.Derived)));
  Ref<TScriptObj> made;
  stat->EvaluateObject(*w.Exec, made);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->ClassSymbol(), w.Derived);
  EXPECT_EQ(made->Data[0].AsInt(), 7);
  EXPECT_EQ(made->ExternalObject(), &host);
  EXPECT_EQ(w.Exec->PendingExternalObject, nullptr);  // handed to one object only
  EXPECT_EQ(objects.Count(), 1);
  // The object is also in `objects` at this point, so a count of 1 means that the list holds no
  // counted reference.
  EXPECT_EQ(made->RefCount(), 1);  // the result is the only reference

  auto virt = w.Prepared(MakeRef<TConstructorVirtualExpr>(*w.Prog, NullPos, create, w.ClassRef(w.Derived)));
  Variant v = virt->Evaluate(*w.Exec);
  ASSERT_NE(v.ToInterface(), nullptr);
  EXPECT_EQ(static_cast<TScriptObj*>(v.ToInterface())->ClassSymbol(), w.Derived);
  EXPECT_EQ(ran, (std::vector<const char16_t*>{u"base", u"derived"}));
  EXPECT_EQ(objects.Count(), 2);

  // The flag is set after `virt` was prepared and has run once, so the refusal comes from a check
  // made at the call, not when the node was built.
  w.Derived->IncludeFlag(cfDeclaredAbstract);
  TExecSnapshot before = TExecSnapshot::Of(*w.Exec);
  EXPECT_EQ(TCallWorld::MessageOf([&] { virt->Evaluate(*w.Exec); }),
            u"Trying to create an instance of an abstract class");
  before.ExpectSame(*w.Exec);
  auto onZero = w.Prepared(MakeRef<TConstructorStaticExpr>(*w.Prog, NullPos, create, w.Int(0)));
  EXPECT_EQ(TCallWorld::MessageOf([&] { onZero->Execute(*w.Exec); }), u"ClassType is nil");

  // Inside a constructor, a constructor on Self returns that object.
  auto obj = w.New(w.Base);
  auto onObj = w.Prepared(MakeRef<TConstructorStaticObjExpr>(*w.Prog, NullPos, create, w.Holding(w.Base, obj.get(), 4)));
  // The same pointer comes back, so this form runs the body on the given object and allocates
  // none.
  EXPECT_EQ(onObj->Evaluate(*w.Exec).ToInterface(), obj.get());
  RuntimeHooks().ObjectList = savedHook;
  // `v` and `made` are the test's own references to listed objects; both are dropped while the
  // list still exists, ahead of ReleaseAll.
  v.Clear();
  made.reset();
  objects.ReleaseAll();
}

// A destructor call marks the object destroyed after the body; the
// automatic destructor runs "Destroy" through the call layer once.
TEST(CallMethods, DestructorsMarkTheObjectDestroyed) {
  TMethodWorld w;
  int runs = 0;
  // Starts as true so that the later expectation of false can only hold if the body ran and stored
  // what it saw.
  bool destroyedInside = true;
  TMethodSymbol* destroy = w.Method(w.Base, u"Destroy", rkDestructor, nullptr,
                                    [&](TzymExecution&, TFuncSymbol*, Variant& self) {
                                      ++runs;
                                      destroyedInside = static_cast<TScriptObj*>(self.AsObject())->Destroyed();
                                    });
  destroy->SetIsVirtual(true);
  // TDerived declares no "Destroy", so the virtual call finds the entry inherited from TBase. This
  // works because the method was added and made virtual before Derive().
  auto obj = w.New(w.Derive());
  auto call = w.Prepared(MakeRef<TDestructorVirtualExpr>(*w.Prog, NullPos, destroy, w.Holding(w.Base, obj.get(), 5)));
  call->Execute(*w.Exec);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(destroyedInside);
  EXPECT_TRUE(obj->Destroyed());

  auto other = w.New(w.Base);
  RunAutoDestructor(*w.Exec, *other);
  // One run came from the explicit call on `obj`, the second from the automatic destructor of
  // `other`.
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(other->Destroyed());
  EXPECT_EQ(w.Exec->ActiveCallCount(), 0);
  EXPECT_EQ(w.Exec->FailurePoint(), nullptr);
}

// A failing automatic destructor becomes a message without leaving its
// (released) call node behind as the failure point.
TEST(CallMethods, FailingAutomaticDestructorLeavesNoFailurePoint) {
  TMethodWorld w;
  w.Method(w.Base, u"Destroy", rkDestructor, nullptr,
           [](TzymExecution&, TFuncSymbol*, Variant&) { throw EConvertError(UnicodeString(u"cannot")); });
  auto obj = w.New(w.Base);
  TExecSnapshot before = TExecSnapshot::Of(*w.Exec);
  // Called without a catch around it: the exception of the body must not get out of
  // RunAutoDestructor, only its message is left in the execution.
  RunAutoDestructor(*w.Exec, *obj);
  before.ExpectSame(*w.Exec);
  EXPECT_EQ(w.Exec->FailurePoint(), nullptr);
  ASSERT_EQ(w.Exec->Msgs().Count(), 1);
  EXPECT_EQ(w.Exec->Msgs().GetMsg(0)->Text(), u"cannot");
}

// Through an interface value Self is the implementing object and the
// routine the implementation at the method's slot.
TEST(CallMethods, InterfaceCalls) {
  TMethodWorld w;
  auto* intf = w.Own(MakeRef<TInterfaceSymbol>(u"IWho", nullptr));
  // The interface's method has no executable; it serves to name the slot, and the code that runs
  // is found through the interface value.
  auto im = MakeRef<TSourceMethodSymbol>(u"Who", rkFunction, intf, cvPublic, false, int16_t(1));
  im->SetResultType(w.Integer.get());
  intf->AddMethod(im.get());
  TMethodSymbol* impl = w.Answer(w.Base, u"Who", 33);
  auto obj = w.New(w.Base);
  // The array is indexed by slot: "Who" is the interface's only method, so its implementation is
  // the single element.
  auto value = MakeRef<TScriptInterface>(intf, Ref<TScriptObj>(obj.get()), TMethodSymbolArray{impl});
  w.Cell(6).SetObject(value.get());
  auto call = w.Prepared(MakeRef<TMethodInterfaceExpr>(*w.Prog, NullPos, im.get(), w.Global(intf, 6)));
  EXPECT_EQ(call->EvaluateInteger(*w.Exec), 33);
  EXPECT_EQ(w.SeenSelf.AsObject(), obj.get());
  // The node was prepared and run while the cell held a value, so nil is detected on each call.
  w.Cell(6).Clear();
  EXPECT_EQ(TCallWorld::MessageOf([&] { call->EvaluateInteger(*w.Exec); }), u"Interface is nil");
}

// CreateMethodCall: the node class for each owner and kind, and the
// compile-time faults it reports.
TEST(CallMethods, CreateMethodCallPicksTheNode) {
  TMethodWorld w;
  TzymCompileMessageList msgs;
  // With a list attached, CreateMethodCall's faults can be read as messages. `msgs` is declared
  // after the world and destroyed before it, so the program's pointer is cleared at the end.
  w.Prog->CompileMsgs = &msgs;
  TMethodSymbol* plain = w.Answer(w.Base, u"Plain", 1);
  TMethodSymbol* virt = w.Answer(w.Base, u"Virt", 1);
  virt->SetIsVirtual(true);
  TMethodSymbol* cls = w.Answer(w.Base, u"Cls", 1, true);
  TMethodSymbol* ctor = w.Method(w.Base, u"Create", rkConstructor, nullptr, [](auto&, auto*, auto&) {});
  ctor->SetIsVirtual(true);
  TMethodSymbol* dtor = w.Method(w.Base, u"Destroy", rkDestructor, nullptr, [](auto&, auto*, auto&) {});
  // A new node for each row. Cell 7 is never filled, which is fine because the calls are only
  // built here, not run.
  auto obj = [&] { return w.Global(w.Base, 7); };
  struct Case {
    TMethodSymbol* method;
    bool classRef;
    bool forceStatic;
    const ClassInfo& expected;
    const char16_t* message;
  };
  // A fault does not prevent a node: the rows with a message still name the class that is
  // returned. forceStatic turns a virtual method into the static form, and `dtor` gets the static
  // node because it was not made virtual.
  const Case cases[] = {
      {plain, false, false, TMethodStaticExpr::StaticClass(), nullptr},
      {virt, false, false, TMethodVirtualExpr::StaticClass(), nullptr},
      {virt, false, true, TMethodStaticExpr::StaticClass(), nullptr},
      {plain, true, false, TMethodStaticExpr::StaticClass(), u"Class method or constructor expected"},
      {cls, true, false, TClassMethodStaticExpr::StaticClass(), nullptr},
      {ctor, true, false, TConstructorVirtualExpr::StaticClass(), nullptr},
      {ctor, true, true, TConstructorStaticExpr::StaticClass(), nullptr},
      {ctor, false, false, TConstructorVirtualObjExpr::StaticClass(),
       u"Constructor invoked on instance outside of constructor"},
      {dtor, false, false, TDestructorStaticExpr::StaticClass(), nullptr},
      {dtor, true, false, TDestructorStaticExpr::StaticClass(), u"Destructor can only be invoked on instance"},
  };
  for (const Case& c : cases) {
    // Messages add up over the rows, so the new one sits at index `before`. The fourth row is the
    // first to report: `before` is 0, the count becomes 1 and message 0 is compared. Three rows
    // report in all.
    const int32_t before = msgs.Count();
    Ref<TFuncExpr> node = CreateMethodCall(*w.Prog, c.method, c.classRef ? w.ClassRef(w.Base) : Ref<TTypedExpr>(obj()),
                                           c.forceStatic, NullPos, c.classRef);
    EXPECT_EQ(&node->Class(), &c.expected) << c.method->Name().ToUtf8();
    if (c.message) {
      ASSERT_EQ(msgs.Count(), before + 1) << c.method->Name().ToUtf8();
      EXPECT_EQ(msgs.GetMsg(before)->Text(), c.message);
    } else {
      EXPECT_EQ(msgs.Count(), before) << c.method->Name().ToUtf8();
    }
  }
  // A constant class reference naming an abstract class.
  w.Base->IncludeFlag(cfDeclaredAbstract);
  // A constant node lets the class be read while the call is built. The same reference then gives
  // two different texts, one for a constructor and one for another class method.
  auto abstractRef = MakeRef<TConstExpr>(*w.Prog, w.Integer.get(), Variant::Int(ClassRefOf(w.Base)));
  CreateMethodCall(*w.Prog, ctor, abstractRef, false, NullPos, true);
  EXPECT_EQ(msgs.GetMsg(msgs.Count() - 1)->Text(), u"Trying to create an instance of an abstract class");
  CreateMethodCall(*w.Prog, cls, abstractRef, false, NullPos, true);
  EXPECT_EQ(msgs.GetMsg(msgs.Count() - 1)->Text(), u"Trying to use an abstract class!");
  w.Prog->CompileMsgs = nullptr;
}

// A record method passes the record value as Self, by reference.
TEST(CallMethods, RecordMethodGetsTheRecordAsSelf) {
  TMethodWorld w;
  auto* rec = w.Record({{u"x", w.Integer.get()}});
  auto bump = MakeRef<TSourceMethodSymbol>(u"Bump", rkProcedure, rec, cvPublic, false, int16_t(1));
  bump->SetExecutable(MakeRef<TLambdaExecutable>([](TzymExecution& e, TFuncSymbol* f) {
                        // Here Self is parameter 0 and its cell holds a reference, so it must be
                        // resolved to reach the record's own first cell, the field x.
                        TDataPtr self = cells::RefTarget(e.Stack.FrameBaseRef[f->Param(0)->FrameOffset()]);
                        self.p->SetInt(self.p->AsInt() + 1);
                      }).get());
  rec->AddMethod(bump.get());
  auto g = w.Global(rec, 8);
  w.Init(*g);
  Ref<TFuncExpr> call = CreateMethodCall(*w.Prog, bump.get(), g, false, NullPos, false);
  EXPECT_TRUE(IsExactly<TRecordMethodExpr>(*call));
  call->Initialize(*w.Prog);
  call->Execute(*w.Exec);
  // The second run on the same node continues from the first: x goes from 0 to 1 to 2. Had Self
  // been a copy, cell 8 would have stayed 0.
  call->Execute(*w.Exec);
  EXPECT_EQ(w.Cell(8).AsInt(), 2);
}

}  // namespace
}  // namespace zym::testing
