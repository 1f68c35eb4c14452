// Classes, interfaces, methods, properties and helpers: virtual-method
// tables, abstractness, constructors, interface resolution, Self
// parameters, host-described methods, completeness and texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "zym/lexer/messages.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/unit_symbols.h"
#include "unit/symbols/fixtures.h"

using namespace zym;
using namespace zym::test;

namespace {

using Methods = std::vector<TMethodSymbol*>;

// ---------------------------------------------------------------- virtual-method tables

TEST(ClassSymbols, OverrideCopiesTheSharedTable) {
  // Virtual methods take their slots in order of declaration, so B, the second one, gets slot 1.
  // The table lists the methods by slot.
  World w;
  TClassSymbol* base = w.Class(u"TBase");
  TMethodSymbol* a = World::Virtual(base, u"A");
  TMethodSymbol* b = World::Virtual(base, u"B");
  TMethodSymbol* c = World::Virtual(base, u"C");
  EXPECT_EQ(base->VirtualMethodTable(), (Methods{a, b, c}));
  EXPECT_EQ(b->VirtualSlot(), 1);

  TClassSymbol* derived = w.Class(u"TDerived", base);
  // Until it changes something, a descendant uses its parent's table itself. The override must
  // first give TDerived a copy and then replace slot 1 there; writing into the shared table would
  // redirect calls on TBase objects too, which the check of base's table below would show.
  EXPECT_TRUE(derived->SharesVirtualMethodTable(base));
  TMethodSymbol* b2 = World::Override(derived, b);
  EXPECT_FALSE(derived->SharesVirtualMethodTable(base));
  EXPECT_EQ(derived->VirtualMethodTable(), (Methods{a, b2, c}));
  EXPECT_EQ(base->VirtualMethodTable(), (Methods{a, b, c}));
  // An override takes over the slot of the method it replaces. A call through slot 1 therefore
  // reaches b2 in TDerived and b in TBase.
  EXPECT_EQ(b2->VirtualSlot(), 1);
  EXPECT_EQ(b2->InheritedMethod(), b);
  EXPECT_TRUE(b2->IsOverride());
  EXPECT_TRUE(b2->IsVirtual());

  // A new virtual method of a grandchild grows only the grandchild's table.
  TClassSymbol* grand = w.Class(u"TGrand", derived);
  // Sharing is with the direct parent, so TGrand starts from the table that already has b2 in slot
  // 1.
  EXPECT_TRUE(grand->SharesVirtualMethodTable(derived));
  TMethodSymbol* d = World::Virtual(grand, u"D");
  // Slots 0 to 2 are taken by inherited methods, so the new one gets 3.
  EXPECT_EQ(d->VirtualSlot(), 3);
  EXPECT_EQ(grand->VirtualMethodTable(), (Methods{a, b2, c, d}));
  EXPECT_EQ(derived->VirtualMethodTable().size(), 3u);
  EXPECT_EQ(grand->VirtualSlotMethod(1), b2);

  // Clearing the virtual bit keeps the slot.
  d->SetIsVirtual(false);
  // A slot is given once. Setting the bit again must find the old slot 3 and not append a second
  // entry, so the table stays at four.
  EXPECT_FALSE(d->IsVirtual());
  EXPECT_EQ(d->VirtualSlot(), 3);
  d->SetIsVirtual(true);
  EXPECT_EQ(grand->VirtualMethodTable().size(), 4u);
  // With four entries the valid slots are 0 to 3. The calls try the first index past each end,
  // which must assert rather than read outside the table.
  ExpectAssertion([&] { grand->VirtualSlotMethod(4); });
  ExpectAssertion([&] { grand->VirtualSlotMethod(-1); });
}

TEST(ClassSymbols, Abstractness) {
  // A class is abstract as long as an abstract method, its own or inherited, has no override.
  // TConcrete thus changes its answer when Run is overridden, without any flag being touched.
  World w;
  TClassSymbol* one = w.Class(u"TOne");
  TMethodSymbol* only = World::Virtual(one, u"Run", true);
  EXPECT_TRUE(one->IsAbstract());

  TClassSymbol* concrete = w.Class(u"TConcrete", one);
  EXPECT_TRUE(concrete->IsAbstract());  // inherited until overridden
  World::Override(concrete, only);
  EXPECT_FALSE(concrete->IsAbstract());

  // Two abstract methods are needed here: overriding X leaves Y open, so THalf must stay abstract.
  // Z has a body and does not count.
  TClassSymbol* two = w.Class(u"TTwo");
  TMethodSymbol* x = World::Virtual(two, u"X", true);
  World::Virtual(two, u"Y", true);
  World::Virtual(two, u"Z");
  TClassSymbol* half = w.Class(u"THalf", two);
  World::Override(half, x);
  EXPECT_TRUE(half->IsAbstract());

  // Other methods change nothing; the directive makes a class abstract too.
  TClassSymbol* plain = w.Class(u"TPlain");
  World::Declare(World::NewMethod(plain, u"P"));
  EXPECT_FALSE(plain->IsAbstract());
  // TPlain has no abstract method at all, so from here on the flag alone makes the answer true.
  plain->IncludeFlag(cfDeclaredAbstract);
  EXPECT_TRUE(plain->IsAbstract());

  // Static classes stay static in descendants.
  TClassSymbol* util = w.Class(u"TUtil");
  util->SetIsStatic(true);
  EXPECT_TRUE(w.Class(u"TMoreUtil", util)->IsStatic());
  EXPECT_FALSE(concrete->IsStatic());
}

TEST(ClassSymbols, FindStandardConstructor) {
  // The argument is the lowest visibility the caller may use. Among the constructors it admits,
  // one marked as default wins; otherwise the last one named Create is taken. The search goes on
  // into the ancestors, where private constructors are out of reach whatever the argument says.
  World w;
  TClassSymbol* base = w.Class(u"TBase");
  TMethodSymbol* privateCreate = World::Declare(World::NewMethod(base, u"Create", rkConstructor, cvPrivate));
  TClassSymbol* prot = w.Class(u"TProt");
  TMethodSymbol* protCreate = World::Declare(World::NewMethod(prot, u"Create", rkConstructor, cvProtected));

  TClassSymbol* c = w.Class(u"TWithDefault");
  World::Declare(World::NewMethod(c, u"Create", rkConstructor));
  auto made = World::NewMethod(c, u"Make", rkConstructor);
  made->SetIsDefault(true);
  World::Declare(made);
  TClassSymbol* several = w.Class(u"TSeveral");
  World::Declare(World::NewMethod(several, u"Create", rkConstructor));
  // A procedure named Create stands between the two constructors, so the search has to look at the
  // kind of a method and not only at its name.
  World::Declare(World::NewMethod(several, u"Create", rkProcedure));
  // The capitals show that names are compared without regard to case, and the Integer parameter
  // that a standard constructor may take arguments. Being declared after the other Create, this
  // one is the expected result.
  TMethodSymbol* lastCreate = World::Declare(World::NewMethod(several, u"CREATE", rkConstructor, cvPublic, nullptr, {w.integer}));
  World::Declare(World::NewMethod(several, u"Build", rkConstructor));

  struct Case {
    const char* what;
    TClassSymbol* cls;
    TzymVisibility least;
    TMethodSymbol* expected;
  } cases[] = {
      {"default beats Create", c, cvPublic, made.get()},
      {"last of several Create", several, cvPublic, lastCreate},
      {"own private Create from inside", base, cvPrivate, privateCreate},
      {"own private Create from outside", base, cvPublic, nullptr},
      {"parent's private Create", w.Class(u"TChild", base), cvPrivate, nullptr},
      {"parent's protected Create", w.Class(u"TChild2", prot), cvPrivate, protCreate},
      {"parent's protected Create from outside", w.Class(u"TChild3", prot), cvPublic, nullptr},
  };
  // The child classes in the table declare nothing themselves, so whatever they return comes from
  // the parent. With cvPrivate, TChild still gets null for a private Create while TChild2 gets the
  // protected one.
  for (const Case& k : cases) EXPECT_EQ(k.cls->FindStandardConstructor(k.least), k.expected) << k.what;
  // A type without any constructor answers null rather than asserting.
  EXPECT_EQ(w.Add(MakeRef<TRecordSymbol>(u"R", nullptr))->FindStandardConstructor(cvMagic), nullptr);
}

// ---------------------------------------------------------------- interfaces

TEST(ClassSymbols, AddInterfaceResolvesEveryMethod) {
  // An interface numbers its methods on from those of its parent: G has slot 1 in IFoo, and H, the
  // first method of IBar, gets slot 2. MethodCount includes the inherited ones, so IBar has 3.
  World w;
  TInterfaceSymbol* iFoo = w.Interface(u"IFoo");
  TMethodSymbol* iF = World::Declare(World::NewMethod(iFoo, u"F", rkFunction, cvPublic, w.integer));
  TMethodSymbol* iG = World::Declare(World::NewMethod(iFoo, u"G", rkProcedure, cvPublic, nullptr, {w.string}));
  TInterfaceSymbol* iBar = w.Interface(u"IBar", iFoo);
  TMethodSymbol* iH = World::Declare(World::NewMethod(iBar, u"H"));
  EXPECT_EQ(iFoo->MethodCount(), 2);
  EXPECT_EQ(iBar->MethodCount(), 3);
  EXPECT_EQ(iH->VirtualSlot(), 2);
  EXPECT_EQ(iG->VirtualSlot(), 1);

  TClassSymbol* impl = w.Class(u"TImpl");
  // Matches F of the interface although it is written in lower case and is private, because
  // AddInterface is called with cvPrivate below.
  TMethodSymbol* f = World::Declare(World::NewMethod(impl, u"f", rkFunction, cvPrivate, w.integer));
  World::Declare(World::NewMethod(impl, u"G", rkProcedure, cvPublic, nullptr, {w.integer}));  // wrong parameter
  // The second G is the one that fits. Matching compares parameters as well as names, so the G
  // with an Integer parameter declared before it has to be passed over.
  TMethodSymbol* g = World::Declare(World::NewMethod(impl, u"G", rkProcedure, cvPublic, nullptr, {w.string}));
  TMethodSymbol* h = World::Declare(World::NewMethod(impl, u"H"));

  // On success AddInterface leaves this null; on failure it receives the interface method that has
  // no implementation.
  TMethodSymbol* missing = nullptr;
  ASSERT_TRUE(impl->AddInterface(iBar, cvPrivate, &missing));
  EXPECT_EQ(missing, nullptr);
  TResolvedInterface resolved;
  ASSERT_TRUE(impl->ResolveInterface(iBar, &resolved));
  EXPECT_EQ(resolved.InterfaceSymbol, iBar);
  // The implementations are ordered by interface slot, with the inherited F and G before H, so a
  // call by slot number finds its method at the same index.
  EXPECT_EQ(resolved.Implementations, (Methods{f, g, h}));
  EXPECT_TRUE(f->IsInterfaced());
  // Implementing IBar does not make the class implement its parent IFoo. An interface has to be
  // added itself to count.
  EXPECT_FALSE(impl->ImplementsInterface(iFoo));
  // Adding it again keeps the existing record.
  EXPECT_TRUE(impl->AddInterface(iBar, cvPrivate));
  EXPECT_EQ(impl->Interfaces()->Count(), 1);

  // Looking from outside the class, its private F does not count.
  TClassSymbol* other = w.Class(u"TOther");
  World::Declare(World::NewMethod(other, u"F", rkFunction, cvPrivate, w.integer));
  // TOther has no G either, yet F is the one reported, because it comes first in the interface.
  EXPECT_FALSE(other->AddInterface(iFoo, cvPublic, &missing));
  EXPECT_EQ(missing, iF);
  // A failed attempt leaves nothing behind: not even an empty interface table is created.
  EXPECT_EQ(other->Interfaces(), nullptr);
}

TEST(ClassSymbols, AncestorsAreSearchedForPublicMethodsOnly) {
  // The visibility argument applies to the class's own methods. For methods found in an ancestor
  // only public ones count, even when cvPrivate is passed.
  World w;
  TInterfaceSymbol* iFoo = w.Interface(u"IFoo");
  TMethodSymbol* iF = World::Declare(World::NewMethod(iFoo, u"F"));
  TClassSymbol* protBase = w.Class(u"TProtBase");
  World::Declare(World::NewMethod(protBase, u"F", rkProcedure, cvProtected));
  TClassSymbol* pubBase = w.Class(u"TPubBase");
  TMethodSymbol* pubF = World::Declare(World::NewMethod(pubBase, u"F"));

  // TFails inherits an F with the right name and signature, but it is protected, so the interface
  // method counts as missing.
  TClassSymbol* fails = w.Class(u"TFails", protBase);
  TMethodSymbol* missing = nullptr;
  EXPECT_FALSE(fails->AddInterface(iFoo, cvPrivate, &missing));
  EXPECT_EQ(missing, iF);
  TClassSymbol* works = w.Class(u"TWorks", pubBase);
  ASSERT_TRUE(works->AddInterface(iFoo, cvPrivate));
  TResolvedInterface r;
  ASSERT_TRUE(works->ResolveInterface(iFoo, &r));
  EXPECT_EQ(r.Implementations, Methods{pubF});
}

TEST(ClassSymbols, RefreshInterfaceSlotsFollowsOverrides) {
  // An interface record stores the implementing methods as they were when the interface was added.
  // After an override in a descendant that list is out of date for the descendant, and
  // RefreshInterfaceSlots gives it a corrected one.
  World w;
  TInterfaceSymbol* iFoo = w.Interface(u"IFoo");
  World::Declare(World::NewMethod(iFoo, u"F"));
  World::Declare(World::NewMethod(iFoo, u"G"));
  TClassSymbol* base = w.Class(u"TBase");
  TMethodSymbol* f = World::Virtual(base, u"F");
  // A method without a virtual slot cannot be overridden, so its entry stays the same in every
  // list below.
  TMethodSymbol* g = World::Declare(World::NewMethod(base, u"G"));  // not virtual
  ASSERT_TRUE(base->AddInterface(iFoo, cvPrivate));

  TClassSymbol* derived = w.Class(u"TDerived", base);
  TMethodSymbol* f2 = World::Override(derived, f);
  // Runs after the override is declared, because the new entry for F is taken from what TDerived
  // now has in that virtual slot.
  derived->RefreshInterfaceSlots();
  TResolvedInterface r;
  ASSERT_TRUE(derived->ResolveInterface(iFoo, &r));
  EXPECT_EQ(r.Implementations, (Methods{f2, g}));
  // Asks the base again, since the refresh has to work on a copy. Had it written into the base's
  // record, TBase objects would call f2, which belongs to a descendant.
  ASSERT_TRUE(base->ResolveInterface(iFoo, &r));
  EXPECT_EQ(r.Implementations, (Methods{f, g}));

  // A sibling that overrides nothing needs no copy of its own and resolves
  // through its parent.
  TClassSymbol* sibling = w.Class(u"TSibling", base);
  sibling->RefreshInterfaceSlots();
  EXPECT_EQ(sibling->Interfaces(), nullptr);
  ASSERT_TRUE(sibling->ResolveInterface(iFoo, &r));
  EXPECT_EQ(r.Implementations, (Methods{f, g}));
  // A grandchild below the override resolves to the override (through the
  // copy refreshed from the base's record).
  TClassSymbol* grand = w.Class(u"TGrand", derived);
  grand->RefreshInterfaceSlots();
  ASSERT_TRUE(grand->ResolveInterface(iFoo, &r));
  EXPECT_EQ(r.Implementations, (Methods{f2, g}));
  EXPECT_TRUE(grand->ImplementsInterface(iFoo));
  EXPECT_FALSE(grand->ImplementsInterface(w.Interface(u"IOther")));
}

// ---------------------------------------------------------------- Self and class members

TEST(ClassSymbols, SelfParameters) {
  // Self depends on what owns the method. In classes and interfaces it is an implicit parameter
  // kept apart from the declared ones; in records it is a declared parameter, passed by reference;
  // static methods and class methods of records have none.
  World w;
  TClassSymbol* cls = w.Class(u"TC");
  auto instance = World::NewMethod(cls, u"M", rkProcedure, cvPublic, nullptr, {w.integer});
  ASSERT_NE(instance->SelfSymbol(), nullptr);
  EXPECT_TRUE(IsExactly<TSelfSymbol>(*instance->SelfSymbol()));
  EXPECT_EQ(instance->SelfSymbol()->SymType(), cls);
  EXPECT_EQ(instance->ImplicitParams()->LookupHere(u"Self"), instance->SelfSymbol());
  // The implicit Self takes the first parameter cell at -1, so the declared parameter moves to -2.
  // ParamTotal counts declared parameters only and stays 1.
  EXPECT_EQ(instance->SelfSymbol()->FrameOffset(), -1);
  EXPECT_EQ(instance->Param(0)->FrameOffset(), -2);
  EXPECT_EQ(instance->ParamTotal(), 1);
  // Lookup goes on from the declared parameters into the parent tables and finds Self there,
  // without regard to case. LookupHere above asks one table alone.
  EXPECT_EQ(instance->Params()->Lookup(u"self"), instance->SelfSymbol());
  // Members are in scope of the body.
  World::Declare(instance);
  auto field = MakeRef<TFieldSymbol>(u"FValue", w.integer, cvPrivate);
  // The field is added after the method was made and declared, and the body still finds it. The
  // scope is thus linked to the live member table and holds no copy of it.
  cls->AddField(field.get());
  EXPECT_EQ(instance->Params()->Lookup(u"FValue"), field.get());

  // A class method is called without an instance, so its Self has the type "class of TC". Making
  // the method static takes Self away again and leaves the implicit table empty.
  auto classMethod = World::NewMethod(cls, u"K", rkProcedure, cvPublic, nullptr, {}, true);
  EXPECT_EQ(classMethod->SelfSymbol()->SymType(), cls->MetaSymbol());
  classMethod->SetIsStatic();
  EXPECT_TRUE(classMethod->IsStatic());
  EXPECT_EQ(classMethod->SelfSymbol(), nullptr);
  EXPECT_EQ(classMethod->ImplicitParams()->SymbolTotal(), 0);

  // A record method receives the record as its first declared parameter, so the total is 2 for one
  // Integer argument. It is a var parameter, which lets the method change the caller's record.
  TRecordSymbol* rec = w.Record(u"TR", {{u"x", w.integer}});
  auto recMethod = World::NewMethod(rec, u"M", rkProcedure, cvPublic, nullptr, {w.integer});
  ASSERT_EQ(recMethod->ParamTotal(), 2);
  EXPECT_EQ(recMethod->Param(0), recMethod->SelfSymbol());
  EXPECT_TRUE(IsExactly<TVarParamSymbol>(*recMethod->Param(0)));
  EXPECT_EQ(recMethod->Param(0)->FrameOffset(), -1);
  // A class method of a record has no Self from the start, but it becomes static only when it is
  // declared. Both states are checked for that reason.
  auto recClassMethod = World::NewMethod(rec, u"K", rkProcedure, cvPublic, nullptr, {}, true);
  EXPECT_EQ(recClassMethod->SelfSymbol(), nullptr);
  EXPECT_FALSE(recClassMethod->IsStatic());
  World::Declare(recClassMethod);
  EXPECT_TRUE(recClassMethod->IsStatic());

  TInterfaceSymbol* intf = w.Interface(u"IX");
  auto intfMethod = World::NewMethod(intf, u"M");
  EXPECT_TRUE(IsExactly<TSelfSymbol>(*intfMethod->SelfSymbol()));
  EXPECT_EQ(intfMethod->SelfSymbol()->SymType(), intf);
  // Interfaces admit no class methods. Asking for one is a programming error and asserts.
  ExpectAssertion([&] { World::NewMethod(intf, u"K", rkProcedure, cvPublic, nullptr, {}, true); });

  // Methods of external classes are external routines.
  TClassSymbol* ext = w.Class(u"TExt");
  // External is taken from the owning class: a method of TExt has it without being marked itself,
  // while the method of TC above does not.
  ext->IncludeFlag(cfExternal);
  EXPECT_TRUE(World::NewMethod(ext, u"M")->External());
  EXPECT_FALSE(instance->External());
}

TEST(ClassSymbols, FieldsAndClassVariables) {
  // InstanceSize counts the cells of an object's fields: one for a and three for the array with
  // bounds 1 to 3 make 4. Size is the room a variable of the class type takes, a single cell for
  // the reference, however many fields there are.
  World w;
  TClassSymbol* base = w.Class(u"TBase");
  auto a = MakeRef<TFieldSymbol>(u"a", w.integer, cvPublic);
  auto arr = MakeRef<TFieldSymbol>(u"arr", w.Static(w.floatT, 1, 3), cvPublic);
  base->AddField(a.get());
  base->AddField(arr.get());
  EXPECT_EQ(base->InstanceSize(), 4);
  EXPECT_EQ(base->Size(), 1);
  TClassSymbol* derived = w.Class(u"TDerived", base);
  // A descendant's instance begins with the parent's four cells, so its first own field gets
  // offset 4 and the size grows to 5.
  EXPECT_EQ(derived->InstanceSize(), 4);
  auto b = MakeRef<TFieldSymbol>(u"b", w.string, cvPublic);
  derived->AddField(b.get());
  EXPECT_EQ(b->Offset(), 4);
  EXPECT_EQ(b->Owner(), derived);
  EXPECT_EQ(derived->InstanceSize(), 5);
  EXPECT_EQ(derived->FieldAtCell(4), b.get());
  // FieldAtCell answers for the cell where a field begins. Cell 1 is the start of arr, but cell 2
  // lies inside it and gives null.
  EXPECT_EQ(derived->FieldAtCell(1), arr.get());  // the parent's field
  EXPECT_EQ(derived->FieldAtCell(2), nullptr);

  // A class variable takes a global cell and none of the instance.
  TStackAllocator globals = TStackAllocator::Upward(0, 0);
  auto root = MakeRef<TProgramSymbolTable>(nullptr, &globals);
  auto v1 = MakeRef<TDataSymbol>(u"g", w.integer);
  root->AddSymbol(v1.get());
  auto count = MakeRef<TClassVarSymbol>(u"Count", w.integer, cvPublic);
  // The cell comes from the global allocator here. AddClassVar then only registers the variable as
  // a member and sets its owner, so the instance size stays 5.
  count->AllocateIn(globals);
  derived->AddClassVar(count.get());
  EXPECT_EQ(count->FrameOffset(), 1);
  EXPECT_EQ(globals.NextOffset, 2);
  EXPECT_EQ(derived->InstanceSize(), 5);
  EXPECT_EQ(derived->Members()->LookupHere(u"count"), count.get());
  EXPECT_EQ(count->Owner(), derived);
  EXPECT_EQ(count->FullName(), u"TDerived.Count");
  EXPECT_EQ(derived->FieldAtCell(5), nullptr);
}

// ---------------------------------------------------------------- helpers

TEST(ClassSymbols, HelpersApplyAndPassSelf) {
  // A helper adds members to another type. The first table checks which types a helper reaches,
  // the second what Self its methods get, which depends on the helped type and not on the helper.
  World w;
  TClassSymbol* base = w.Class(u"TBase");
  TClassSymbol* derived = w.Class(u"TDerived", base);
  TClassSymbol* other = w.Class(u"TOther");
  TRecordSymbol* rec = w.Record(u"TR", {{u"x", w.integer}});
  TDynamicArraySymbol* dyn = w.Dynamic(w.integer);
  // Declared for an alias, so that the helper has to look through it to TBase, both when it is
  // matched and in HelpedTypeUnaliased.
  auto* classHelper = w.Add(MakeRef<THelperSymbol>(u"TBaseHelper", nullptr, w.Alias(u"TB", base)));
  auto* recHelper = w.Add(MakeRef<THelperSymbol>(u"TRHelper", nullptr, rec));
  auto* intHelper = w.Add(MakeRef<THelperSymbol>(u"TIntHelper", nullptr, w.integer));
  auto* dynHelper = w.Add(MakeRef<THelperSymbol>(u"TDynHelper", nullptr, dyn));

  // A class helper also reaches descendants, aliases and the metaclass. A record helper wants the
  // very same record: TR2 has equal fields and is still refused. An Integer helper accepts an
  // enumeration but not Float, and a null type matches nothing.
  struct Applies {
    THelperSymbol* helper;
    TTypeSymbol* type;
    bool applies;
  } applies[] = {
      {classHelper, base, true},          {classHelper, derived, true},
      {classHelper, other, false},        {classHelper, base->MetaSymbol(), true},
      {classHelper, w.Alias(u"TB2", derived), true}, {classHelper, nullptr, false},
      {recHelper, rec, true},              {recHelper, w.Record(u"TR2", {{u"x", w.integer}}), false},
      {intHelper, w.integer, true},        {intHelper, w.Enum(u"E", {{u"e", 0}}), true},
      {intHelper, w.floatT, false},
  };
  for (const Applies& a : applies)
    EXPECT_EQ(a.helper->AppliesTo(a.type), a.applies) << a.helper->Name().ToUtf8() << " " << (a.type ? a.type->Name().ToUtf8() : "none");
  EXPECT_EQ(classHelper->HelpedTypeUnaliased(), base);
  EXPECT_EQ(classHelper->HelpedMeta(), base->MetaSymbol());
  // Integer has no metaclass, so there is nothing to return. For the same reason a class method of
  // this helper gets no Self in the table below.
  EXPECT_EQ(intHelper->HelpedMeta(), nullptr);
  EXPECT_FALSE(classHelper->DenotesType());
  EXPECT_FALSE(classHelper->PermitsDefaultProperty());
  EXPECT_EQ(classHelper->Size(), 0);

  // Records and integers are passed as const parameters, classes and dynamic arrays as plain ones.
  // The expected type for the class helper is HelpedType, the alias as written, whereas the
  // members in scope are those of TBase behind it.
  struct SelfCase {
    THelperSymbol* helper;
    bool classMethod;
    const ClassInfo* selfClass;  // none: no Self
    TTypeSymbol* selfType;
    TMembersSymbolTable* inScope;
  } selves[] = {
      {recHelper, false, &TConstParamSymbol::StaticClass(), rec, rec->Members()},
      {classHelper, false, &TParamSymbol::StaticClass(), classHelper->HelpedType(), base->Members()},
      {dynHelper, false, &TParamSymbol::StaticClass(), dyn, nullptr},
      {intHelper, false, &TConstParamSymbol::StaticClass(), w.integer, nullptr},
      {recHelper, true, &TParamSymbol::StaticClass(), rec->MetaSymbol(), rec->Members()},
      {intHelper, true, nullptr, nullptr, nullptr},
  };
  for (const SelfCase& c : selves) {
    auto m = World::NewMethod(c.helper, u"M", rkProcedure, cvPublic, nullptr, {}, c.classMethod);
    const std::string what = c.helper->Name().ToUtf8() + (c.classMethod ? " class method" : "");
    if (!c.selfClass) {
      EXPECT_EQ(m->SelfSymbol(), nullptr) << what;
      EXPECT_EQ(m->ParamTotal(), 0) << what;
      // Without Self the parameter list is empty, so the checks below, which read parameter 0,
      // must be skipped.
      continue;
    }
    ASSERT_NE(m->SelfSymbol(), nullptr) << what;
    EXPECT_EQ(&m->SelfSymbol()->Class(), c.selfClass) << what;
    EXPECT_EQ(m->SelfSymbol()->SymType(), c.selfType) << what;
    EXPECT_EQ(m->Param(0), m->SelfSymbol()) << what;
    // A helper method sees the members of the helped type as well as those of the helper, so both
    // tables must be among the parents of its parameter table. Types without members have no table
    // to look for.
    if (c.inScope) {
      EXPECT_GE(m->Params()->IndexOfParent(c.inScope), 0) << what;
    }
    EXPECT_GE(m->Params()->IndexOfParent(c.helper->Members()), 0) << what;
  }
}

TEST(ClassSymbols, TablesEnumerateApplicableHelpers) {
  // The tables form two branches. From local one leads to the unit table and beyondUnit, the other
  // to plainParent and grandParent. A helper search follows the plain branch to its end but stops
  // at the unit table, so the helper in beyondUnit is out of reach from local.
  World w;
  TClassSymbol* base = w.Class(u"TBase");
  TClassSymbol* derived = w.Class(u"TDerived", base);
  auto local = MakeRef<TSymbolTable>();
  auto unitTable = MakeRef<TUnitSymbolTable>();
  auto beyondUnit = MakeRef<TSymbolTable>();
  auto plainParent = MakeRef<TSymbolTable>();
  auto grandParent = MakeRef<TSymbolTable>();
  local->AppendParent(unitTable.get());
  local->AppendParent(plainParent.get());
  unitTable->AppendParent(beyondUnit.get());
  plainParent->AppendParent(grandParent.get());

  // The Ref made here ends with the lambda. The returned pointer stays valid because the table
  // keeps its own reference to the helper.
  auto add = [&](TSymbolTable& t, const char16_t* name, TTypeSymbol* helped) {
    auto h = MakeRef<THelperSymbol>(name, nullptr, helped);
    t.AddSymbol(h.get());
    return h.get();
  };
  THelperSymbol* hLocal = add(*local, u"HLocal", base);
  // Helps Integer, so it must be filtered out when helpers for a class are wanted.
  add(*local, u"HInt", w.integer);
  THelperSymbol* hUnit = add(*unitTable, u"HUnit", derived);
  add(*beyondUnit, u"HBeyond", base);  // behind a unit table: not searched
  THelperSymbol* hGrand = add(*grandParent, u"HGrand", base);
  // HasHelpers speaks of the table itself and not of its parents: plainParent answers false
  // although grandParent contains a helper.
  EXPECT_TRUE(local->HasHelpers());
  EXPECT_FALSE(plainParent->HasHelpers());

  std::vector<THelperSymbol*> found;
  // Returning false keeps the enumeration going, so every match is collected. ForEachHelper
  // returns true when the callback does, as the search for hGrand below shows.
  auto collect = [&](THelperSymbol* h) {
    found.push_back(h);
    return false;
  };
  local->ForEachHelper(derived, collect);
  // The table's own helpers come first, then those of its parents in the order they were appended.
  // For TDerived both the helpers of TBase and the one of TDerived itself apply.
  EXPECT_EQ(found, (std::vector<THelperSymbol*>{hLocal, hUnit, hGrand}));
  // The callback only appends, so the list has to be emptied before each new search.
  found.clear();
  local->ForEachHelperHere(derived, collect);
  EXPECT_EQ(found, (std::vector<THelperSymbol*>{hLocal}));
  EXPECT_TRUE(local->ForEachHelper(base, [&](THelperSymbol* h) { return h == hGrand; }));

  // A unit's implementation part asks the unit's own table (and its
  // parents) first.
  auto implUnitTable = MakeRef<TUnitSymbolTable>();
  implUnitTable->AppendParent(beyondUnit.get());
  auto unit = MakeRef<TUnitMainSymbol>(u"U", implUnitTable.get());
  TSymbolTable* impl = new TUnitImplementationTable(unit.get());
  // The unit holds a reference to its implementation table, so the one from new can be given back
  // at once. The raw pointer stays usable as long as unit lives.
  impl->Release();
  THelperSymbol* hImpl = add(*impl, u"HImpl", base);
  found.clear();
  impl->ForEachHelper(base, collect);
  ASSERT_EQ(found.size(), 2u);
  // Seen from the implementation part, the unit's table does pass the question on to its parents.
  // HBeyond is therefore found here, and before the implementation's own helper.
  EXPECT_EQ(found[0]->Name(), u"HBeyond");
  EXPECT_EQ(found[1], hImpl);
}

// ---------------------------------------------------------------- host-described methods

TEST(ClassSymbols, HostDescribedMethodErrors) {
  // THost starts with one field, one property and one method, so that each kind of name clash can
  // be provoked. The parent offers a method that THost may see and a private one that it may not.
  World w;
  TClassSymbol* base = w.Class(u"TBase");
  World::Declare(World::NewMethod(base, u"Inherited"));
  World::Declare(World::NewMethod(base, u"Hidden", rkProcedure, cvPrivate));
  TClassSymbol* cls = w.Class(u"THost", base);
  auto field = MakeRef<TFieldSymbol>(u"FData", w.integer, cvPrivate);
  cls->AddField(field.get());
  auto prop = MakeRef<TPropertySymbol>(u"Data", w.integer, cvPublic);
  cls->AddProperty(prop.get());
  World::Declare(World::NewMethod(cls, u"Run"));

  // Names clash without regard to case, but the message quotes the caller's spelling, as in
  // "fdata" for FData. A private method of the parent cannot be overridden and is reported just
  // like an unknown one. Abstract needs virtual beside it, while virtual excludes both override
  // and reintroduce.
  struct Case {
    const char16_t* name;
    TMethodKind kind;
    const char16_t* result;
    TMethodAttributes attributes;
    const char16_t* text;
  } cases[] = {
      {u"fdata", mkProcedure, u"", {}, u"There is already a field with name \"fdata\""},
      {u"Data", mkProcedure, u"", {}, u"There is already a property with name \"Data\""},
      {u"RUN", mkProcedure, u"", {}, u"There is already a method with name \"RUN\""},
      {u"P", mkProcedure, u"Integer", {}, u"No result type required"},
      {u"P", mkConstructor, u"Integer", {}, u"No result type required"},
      {u"P", mkClassProcedure, u"Integer", {}, u"No result type required"},
      {u"F", mkFunction, u"Nope", {}, u"Type \"Nope\" unknown"},
      {u"F", mkFunction, u"", {}, u"Result type expected"},
      {u"F", mkClassFunction, u"", {}, u"Result type expected"},
      {u"Fresh", mkProcedure, u"", {maOverride}, u"Method Fresh not found in parent class. Can't override!"},
      {u"Hidden", mkProcedure, u"", {maOverride}, u"Method Hidden not found in parent class. Can't override!"},
      {u"P", mkProcedure, u"", {maVirtual, maOverride}, u"Invalid argument combination"},
      {u"P", mkProcedure, u"", {maAbstract}, u"Invalid argument combination"},
      {u"P", mkProcedure, u"", {maReintroduce, maVirtual}, u"Invalid argument combination"},
  };
  for (const Case& c : cases) {
    try {
      TMethodSymbol::Generate(*w.owner, c.kind, cls, c.result, {}, c.name, c.attributes, cvPublic);
      ADD_FAILURE() << "no exception";
    } catch (const EGenerationError& e) {
      EXPECT_EQ(e.Message(), c.text);
    }
  }
  // An impossible kind is a mistake in the calling code and not in the description, so it asserts
  // instead of raising EGenerationError.
  ExpectAssertion([&] {
    TMethodSymbol::Generate(*w.owner, TMethodKind(8), cls, u"", {}, u"Z", {}, cvPublic);
  });
}

TEST(ClassSymbols, HostDescribedMethods) {
  // Generate builds a method from names and flags given by the host and looks up the type names in
  // the table passed first. It links the method to its parent's method and to a virtual slot, but
  // leaves adding it to the class to the caller.
  World w;
  TClassSymbol* base = w.Class(u"TBase");
  TMethodSymbol* baseRun = World::Virtual(base, u"Run");
  TMethodSymbol* baseShow = World::Declare(World::NewMethod(base, u"Show"));
  TClassSymbol* cls = w.Class(u"THost", base);
  TParamArray params(1);
  params[0].Name = u"x";
  params[0].TypeName = u"Integer";

  auto run = TMethodSymbol::Generate(*w.owner, mkProcedure, cls, u"", {}, u"Run", {maOverride}, cvPublic);
  EXPECT_TRUE(run->IsOverride());
  EXPECT_EQ(run->InheritedMethod(), baseRun);
  EXPECT_EQ(run->VirtualSlot(), baseRun->VirtualSlot());
  // The override is already in the virtual table of THost although the method has not been added
  // as a member yet. TBase keeps its own entry, because the table was copied first.
  EXPECT_EQ(cls->VirtualSlotMethod(0), run.get());
  EXPECT_EQ(base->VirtualSlotMethod(0), baseRun);

  // Reintroduce records the inherited method as hidden. No slot is involved, as neither of the two
  // is virtual.
  auto show = TMethodSymbol::Generate(*w.owner, mkProcedure, cls, u"", {}, u"Show", {maReintroduce}, cvPublic);
  EXPECT_TRUE(show->HidesInherited());
  EXPECT_EQ(show->InheritedMethod(), baseShow);
  EXPECT_FALSE(show->IsVirtual());

  // The class kind is split in two: mkClassFunction becomes the plain kind rkFunction plus the
  // class-method property.
  auto make = TMethodSymbol::Generate(*w.owner, mkClassFunction, cls, u"Integer", params, u"Make", {}, cvProtected);
  EXPECT_TRUE(make->IsClassMethod());
  EXPECT_EQ(make->Kind(), rkFunction);
  EXPECT_EQ(make->SymType(), w.integer);
  EXPECT_EQ(make->Visibility(), cvProtected);
  EXPECT_EQ(make->NestLevel(), 1);
  EXPECT_EQ(make->ParamTotal(), 1);
  EXPECT_EQ(make->DeclarationText(), u"class function Make(x: Integer): Integer");

  // The inherited Run occupies slot 0, so Abs gets 1 and Destroy, the next virtual method, gets 2.
  auto abs = TMethodSymbol::Generate(*w.owner, mkMethod, cls, u"String", {}, u"Abs", {maVirtual, maAbstract}, cvPublic);
  EXPECT_TRUE(abs->IsVirtual() && abs->IsAbstract());
  EXPECT_EQ(abs->VirtualSlot(), 1);
  auto virt = TMethodSymbol::Generate(*w.owner, mkDestructor, cls, u"", {}, u"Destroy", {maVirtual}, cvPublic);
  EXPECT_EQ(virt->Kind(), rkDestructor);
  EXPECT_EQ(virt->VirtualSlot(), 2);
  // The host adds the methods itself.
  EXPECT_EQ(cls->Members()->SymbolTotal(), 0);
  // Only now do the methods become members. Abs has no implementation, which makes the whole class
  // abstract.
  for (auto* m : {run.get(), show.get(), make.get(), abs.get(), virt.get()}) cls->AddMethod(m);
  EXPECT_TRUE(cls->IsAbstract());

  struct KindCase {
    TMethodKind kind;
    TRoutineKind routine;
    bool classMethod;
  } kinds[] = {
      {mkProcedure, rkProcedure, false}, {mkFunction, rkFunction, false}, {mkConstructor, rkConstructor, false},
      {mkDestructor, rkDestructor, false}, {mkMethod, rkMethod, false}, {mkClassProcedure, rkProcedure, true},
      {mkClassFunction, rkFunction, true}, {mkClassMethod, rkMethod, true},
  };
  for (const KindCase& k : kinds) {
    // Only functions require a result type and procedures refuse one, so the text is chosen by
    // kind. mkMethod accepts both: none here and String for Abs above. The name K can be used
    // again each time because the generated methods are not added to the class.
    const bool needsResult = k.routine == rkFunction;
    auto m = TMethodSymbol::Generate(*w.owner, k.kind, cls, needsResult ? u"Integer" : u"", {}, u"K", {}, cvPublic);
    EXPECT_EQ(m->Kind(), k.routine) << int(k.kind);
    EXPECT_EQ(m->IsClassMethod(), k.classMethod) << int(k.kind);
  }
}

// ---------------------------------------------------------------- completeness

TEST(ClassSymbols, CompletenessErrorsAndFixes) {
  // Each symbol is asked to verify itself, and the messages are compared in the order of those
  // calls. Symbols with nothing to complain about are mixed in, so a message too many would show
  // up as well.
  World w;
  Ref<TSourceFile> file = MakeRef<TSourceFile>(u"*MainModule*", u"");
  TzymCompileMessageList msgs;

  TClassSymbol* forward = w.Class(u"TForward");
  // A forward position that is still set marks a type that was announced but not defined, and it
  // is the position the error reports. IDone has none and passes.
  forward->SetForwardDeclPos(TScriptPos(file.get(), 2, 3));
  TInterfaceSymbol* iForward = w.Interface(u"IForward");
  iForward->SetForwardDeclPos(TScriptPos(file.get(), 4, 1));
  TInterfaceSymbol* iDone = w.Interface(u"IDone");
  World::Declare(World::NewMethod(iDone, u"M"));

  TClassSymbol* cls = w.Class(u"TFoo");
  auto bar = World::NewMethod(cls, u"Bar");
  // Bar and Make have a declaration position and Proc has not, so Proc's message must come without
  // the part in brackets.
  bar->SetDeclarationPosition(TScriptPos(file.get(), 7, 5));
  World::Declare(bar);
  auto make = World::NewMethod(cls, u"Make", rkFunction, cvPublic, w.integer, {w.string}, true);
  make->SetDeclarationPosition(TScriptPos(file.get(), 8, 5));
  World::Declare(make);
  World::Declare(World::NewMethod(cls, u"Proc"));
  World::Virtual(cls, u"Later", true);  // abstract: nothing to implement
  // Stands in for compiled code: it records each symbol it is asked to prepare and does nothing
  // else. Done has such an executable, so it is complete and is handed over for preparation
  // instead of being reported.
  struct TPrepare : IExecutable {
    TRefCountedObject* ImplObject() override { return this; }
    void PrepareSymbol(TFuncSymbol* f) override { prepared.push_back(f); }
    void PrepareCall(void*) override {}
    void Invoke(TzymExecution&, TFuncSymbol*) override {}
    std::vector<TFuncSymbol*> prepared;
  };
  auto exec = MakeRef<TPrepare>();
  auto done = World::NewMethod(cls, u"Done");
  done->SetExecutable(exec.get());
  World::Declare(done);

  TClassSymbol* ext = w.Class(u"TExt");
  // Methods of an external class are implemented outside the script, so Host yields no message
  // although it has no body.
  ext->IncludeFlag(cfExternal);
  World::Declare(World::NewMethod(ext, u"Host"));
  TRecordSymbol* rec = w.Record(u"TRec", {});
  World::Declare(World::NewMethod(rec, u"Go"));
  auto* helper = w.Add(MakeRef<THelperSymbol>(u"THelp", nullptr, w.integer));
  World::Declare(World::NewMethod(helper, u"Twice", rkFunction, cvPublic, w.integer));

  // The casts give all elements the one type that the braced list needs, as the symbols are of
  // different classes.
  for (TSymbol* s : {static_cast<TSymbol*>(forward), static_cast<TSymbol*>(iForward), static_cast<TSymbol*>(iDone),
                     static_cast<TSymbol*>(cls), static_cast<TSymbol*>(ext), static_cast<TSymbol*>(rec),
                     static_cast<TSymbol*>(helper)})
    s->VerifyComplete(msgs);

  // Unfinished types carry no fix, since there is no single method body to add. For records and
  // helpers the generated heading spells out Self, because there it is a declared parameter: var
  // for TRec, const for the Integer helper.
  struct Expected {
    const char16_t* describe;
    const char16_t* fix;  // none: no fix
  } expected[] = {
      {u"Syntax Error: Class \"TForward\" isn't defined completely [line: 2, column: 3]", nullptr},
      {u"Syntax Error: Interface \"IForward\" isn't defined completely [line: 4, column: 1]", nullptr},
      {u"Syntax Error: Method \"Bar\" of class \"TFoo\" not implemented [line: 7, column: 5]",
       u"\r\nprocedure TFoo.Bar ;\r\nbegin\r\n\t|\r\nend\r\n"},
      {u"Syntax Error: Method \"Make\" of class \"TFoo\" not implemented [line: 8, column: 5]",
       u"\r\nclass function TFoo.Make(a: String): Integer;\r\nbegin\r\n\t|\r\nend\r\n"},
      {u"Syntax Error: Method \"Proc\" of class \"TFoo\" not implemented",
       u"\r\nprocedure TFoo.Proc ;\r\nbegin\r\n\t|\r\nend\r\n"},
      {u"Syntax Error: Method \"Go\" of class \"record TRec\" not implemented",
       u"\r\nprocedure TRec.Go(var Self: TRec);\r\nbegin\r\n\t|\r\nend\r\n"},
      {u"Syntax Error: Method \"Twice\" of class \"THelp\" not implemented",
       u"\r\nfunction THelp.Twice(const Self: Integer): Integer;\r\nbegin\r\n\t|\r\nend\r\n"},
  };
  // Ends the test on a different count, as the loop below indexes expected by message number.
  ASSERT_EQ(msgs.Count(), int32_t(std::size(expected)));
  for (int32_t i = 0; i < msgs.Count(); ++i) {
    auto* m = static_cast<TScriptMessage*>(msgs.Msgs(i));
    EXPECT_EQ(m->Describe(), expected[i].describe) << i;
    if (!expected[i].fix) {
      EXPECT_EQ(m->AutoFix(), nullptr) << i;
      continue;
    }
    ASSERT_NE(m->AutoFix(), nullptr) << i;
    EXPECT_EQ(m->AutoFix()->Caption(), u"Add implementation");
    EXPECT_EQ(static_cast<TzymAFAAddImplementation*>(m->AutoFix())->Text(), expected[i].fix) << i;
  }
  EXPECT_EQ(exec->prepared, std::vector<TFuncSymbol*>{done.get()});
  // The search starts at the class itself, so TExt is its own answer and its child finds it one
  // step up. Null means that no class in the chain is external.
  EXPECT_EQ(ext->FirstExternalAncestor(), ext);
  EXPECT_EQ(w.Class(u"TExtChild", ext)->FirstExternalAncestor(), ext);
  EXPECT_EQ(cls->FirstExternalAncestor(), nullptr);
}

// ---------------------------------------------------------------- type relations

TEST(ClassSymbols, TypeRelations) {
  // Neither relation is symmetric, so many pairs appear in both orders. In CompatibleWith the left
  // side is the target: TBase accepts a TDerived value but not the reverse. IsSameType runs the
  // other way for classes, where a descendant counts as its ancestor. For interfaces both go from
  // the base to the derived one.
  World w;
  TClassSymbol* base = w.Class(u"TBase");
  TClassSymbol* derived = w.Class(u"TDerived", base);
  TClassSymbol* other = w.Class(u"TOther");
  TInterfaceSymbol* iBase = w.Interface(u"IBase");
  TInterfaceSymbol* iDerived = w.Interface(u"IDerived", iBase);
  TClassOfSymbol* metaBase = static_cast<TClassOfSymbol*>(base->MetaSymbol());
  TClassOfSymbol* metaDerived = static_cast<TClassOfSymbol*>(derived->MetaSymbol());
  TAliasSymbol* aliasBase = w.Alias(u"TB", base);

  struct Case {
    const char* what;
    TTypeSymbol* a;
    TTypeSymbol* b;
    bool same, compatible;  // IsSameType(a, b), a->CompatibleWith(b)
  } cases[] = {
      {"class / itself", base, base, true, true},
      {"derived / base", derived, base, true, false},
      {"base / derived", base, derived, false, true},
      {"base / alias of base", base, aliasBase, true, true},
      {"base / unrelated", base, other, false, false},
      {"base / nil", base, w.nil, false, true},
      {"base / interface", base, iBase, false, false},
      {"interface base / derived", iBase, iDerived, true, true},
      {"interface derived / base", iDerived, iBase, false, false},
      {"interface / nil", iBase, w.nil, false, true},
      {"interface / class", iBase, base, false, false},
      {"class of base / class of derived", metaBase, metaDerived, false, true},
      {"class of derived / class of base", metaDerived, metaBase, true, false},
      {"class of base / nil", metaBase, w.nil, false, true},
      {"class of base / class", metaBase, base, false, false},
      {"nil / class", w.nil, base, false, true},
      {"nil / class of", w.nil, metaBase, false, false},
      {"Variant / class", w.variant, derived, false, true},
      {"Variant / interface", w.variant, iBase, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSameType(c.a, c.b), c.same) << c.what;
    EXPECT_EQ(c.a->CompatibleWith(c.b), c.compatible) << c.what;
  }

  for (TTypeSymbol* t : {static_cast<TTypeSymbol*>(base), static_cast<TTypeSymbol*>(iBase),
                         static_cast<TTypeSymbol*>(metaBase)}) {
    TData cell(1);
    // The cell starts with a string, so the checks pass only if FillDefault really writes the
    // default. That is a nil reference for classes and interfaces and the integer 0 for a
    // metaclass.
    cell[0] = Variant::Str(u"junk");
    t->FillDefault({cell.Cells(), cell.Block()});
    if (t == metaBase)
      EXPECT_TRUE(cell[0].IsInt() && cell[0].AsInt() == 0);
    else
      EXPECT_TRUE(cell[0].IsInterface() && cell[0].AsObject() == nullptr);
  }
  // The ancestor is asked about the descendant: one step leads from TDerived up to TBase.
  EXPECT_EQ(base->AncestorDistance(derived), 1);
  EXPECT_TRUE(base->PermitsVirtualMethods());
  EXPECT_FALSE(w.Record(u"R", {})->PermitsVirtualMethods());
}

TEST(ClassSymbols, ClassOperators) {
  // Operators are found by token and operand type. A match of the same type is preferred to one
  // that is merely compatible, and the parent is searched when the class itself has no match.
  World w;
  TClassSymbol* base = w.Class(u"TBase");
  TClassSymbol* derived = w.Class(u"TDerived", base);
  TEnumerationSymbol* e = w.Enum(u"E", {{u"a", 0}});
  // An operator needs a method that does its work, so a class function taking the operand is
  // declared first and then tied to the token. The class keeps both alive after the local
  // references end.
  auto addOp = [&](TClassSymbol* c, TTokenType tok, TTypeSymbol* operand) {
    auto impl = World::NewMethod(c, u"Impl", rkFunction, cvPublic, c, {operand}, true);
    World::Declare(impl);
    auto op = MakeRef<TClassOperatorSymbol>(tok, operand, impl.get());
    c->AddClassOperator(op.get());
    return op.get();
  };
  TClassOperatorSymbol* plusInt = addOp(base, ttPLUS, w.integer);
  TClassOperatorSymbol* plusVariant = addOp(base, ttPLUS, w.variant);
  TClassOperatorSymbol* minusStr = addOp(derived, ttMINUS, w.string);
  EXPECT_EQ(base->ClassOperatorTotal(), 2);
  EXPECT_EQ(plusInt->Owner(), base);
  // An operator is a member like others. The first Impl took index 0, so its operator follows at
  // 1.
  EXPECT_EQ(base->Members()->IndexOfSymbol(plusInt), 1);

  // The enumeration and the alias count as Integer and reach plusInt, although the Variant
  // operator would accept them too. Float and String have no operator of their own type and fall
  // to plusVariant.
  struct Case {
    const char* what;
    TTokenType token;
    TTypeSymbol* type;
    TClassOperatorSymbol* expected;
  } cases[] = {
      {"exact", ttPLUS, w.integer, plusInt},
      {"type-equal (alias)", ttPLUS, w.Alias(u"TI", w.integer), plusInt},
      {"type-equal (enumeration as Integer)", ttPLUS, e, plusInt},
      {"compatible (Variant accepts Float)", ttPLUS, w.floatT, plusVariant},
      {"from the parent", ttPLUS, w.string, plusVariant},
      {"own", ttMINUS, w.string, minusStr},
      {"none", ttTIMES, w.integer, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(derived->ClassOperatorFor(c.token, c.type), c.expected) << c.what;
  // The last argument says whether ancestors are searched as well. TDerived has no plus operator
  // itself, so the first call finds nothing and the second finds the one in TBase.
  EXPECT_EQ(derived->ClassOperatorExact(ttPLUS, w.integer, false), nullptr);
  EXPECT_EQ(derived->ClassOperatorExact(ttPLUS, w.integer, true), plusInt);
  EXPECT_EQ(plusInt->Name(), u"+");
  EXPECT_EQ(plusInt->DisplayText(), u"class operator + Integer uses Impl");
  EXPECT_EQ(plusInt->FullName(), u"TBase.+");
  EXPECT_EQ(MakeRef<TClassOperatorSymbol>(ttPLUS, w.integer, nullptr)->DisplayText(),
            u"class operator + ??? uses ???");
}

// ---------------------------------------------------------------- texts and names

TEST(ClassSymbols, TextsAndFullNames) {
  // Builds one class with a member of nearly every sort and compares three texts for each: a short
  // one for display, the declaration as it would be written, and the name qualified by the owner.
  World w;
  TClassSymbol* base = w.Class(u"TBase");
  TClassSymbol* cls = w.Class(u"TFoo", base);
  auto field = MakeRef<TFieldSymbol>(u"FCount", w.integer, cvPrivate);
  cls->AddField(field.get());
  TMethodSymbol* getter = World::Declare(World::NewMethod(cls, u"GetItem", rkFunction, cvPrivate, w.string,
                                                          {w.integer, w.integer, w.string}));
  TMethodSymbol* make = World::Declare(World::NewMethod(cls, u"Make", rkConstructor, cvPublic, nullptr, {}, true));
  auto items = MakeRef<TPropertySymbol>(u"Items", w.string, cvPublic);
  TParamArray index(3);
  index[0].Name = u"a";
  index[0].TypeName = u"Integer";
  index[1].Name = u"b";
  // Spelled in lower case on purpose: a and b still merge into "a, b: Integer", so neighbours are
  // grouped by the type found and not by the text given. The String parameter starts a new group.
  index[1].TypeName = u"integer";
  index[2].Name = u"s";
  index[2].TypeName = u"String";
  items->GenerateIndexParams(*w.owner, index);
  items->SetReadAccess(getter);
  cls->AddProperty(items.get());
  cls->SetDefaultProperty(items.get());
  auto count = MakeRef<TPropertySymbol>(u"Count", w.integer, cvPublic);
  count->SetReadAccess(field.get());
  count->SetWriteAccess(field.get());
  // The index value is handed over as a cell of a data block, here cell 0 with the integer 7,
  // together with its type. It appears as "index 7" in the property's text. Unlike index
  // parameters, it does not make HasIndexParams true.
  TData idx(1);
  idx[0] = Variant::Int(7);
  count->SetIndex(idx, 0, w.integer);
  cls->AddProperty(count.get());
  auto cst = MakeRef<TClassConstSymbol>(u"Max", w.integer, Variant::Int(10), cvPublic);
  cls->AddConst(cst.get());

  EXPECT_EQ(items->IndexText(), u"[a, b: Integer, s: String]");
  EXPECT_TRUE(items->IsDefault());
  EXPECT_FALSE(count->IsDefault());
  EXPECT_TRUE(items->HasIndexParams());
  EXPECT_FALSE(count->HasIndexParams());
  EXPECT_EQ(count->IndexValueType(), w.integer);

  // For routines the display text gives parameter types only, while the declaration adds the
  // names. For a constant only the declaration shows the value. A property reads the same in both.
  struct Case {
    const TSymbol* sym;
    const char16_t* display;
    const char16_t* declaration;
    const char16_t* fullName;
  } cases[] = {
      {items.get(), u"property Items[a, b: Integer, s: String]: String read GetItem; default;",
       u"property Items[a, b: Integer, s: String]: String read GetItem; default;", u"TFoo.Items"},
      {count.get(), u"property Count: Integer index 7 read FCount write FCount",
       u"property Count: Integer index 7 read FCount write FCount", u"TFoo.Count"},
      {getter, u"function GetItem(Integer, Integer, String): String",
       u"function GetItem(a: Integer; b: Integer; c: String): String", u"TFoo.GetItem"},
      {make, u"class constructor Make", u"class constructor Make()", u"TFoo.Make"},
      {cst.get(), u"const Max: Integer", u"const Max: Integer = 10", u"TFoo.Max"},
      {cls->MetaSymbol(), u"class of TFoo", u"class of TFoo", u"class of TFoo"},
      {w.Interface(u"IBar", w.Interface(u"IBase")), u"IBar", u"IBar = interface(IBase)", u"IBar"},
      {w.Interface(u"IRoot"), u"IRoot", u"IRoot = interface", u"IRoot"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.sym->DisplayText(), c.display);
    EXPECT_EQ(c.sym->DeclarationText(), c.declaration);
    EXPECT_EQ(c.sym->FullName(), c.fullName);
  }
  EXPECT_EQ(cls->DisplayText(), u"TFoo");
  // The members follow in the order they were added to the class, and the parent is named in
  // brackets. TBase has neither, so its text below is reduced to the frame.
  EXPECT_EQ(cls->DeclarationText(),
            u"TFoo = class (TBase)\r\n"
            u"   FCount: Integer;\r\n"
            u"   function GetItem(a: Integer; b: Integer; c: String): String;\r\n"
            u"   class constructor Make();\r\n"
            u"   property Items[a, b: Integer, s: String]: String read GetItem; default;;\r\n"
            u"   property Count: Integer index 7 read FCount write FCount;\r\n"
            u"   const Max: Integer = 10;\r\n"
            u"end");
  EXPECT_EQ(base->DeclarationText(), u"TBase = class\r\nend");
  EXPECT_EQ(MakeRef<TClassOfSymbol>(u"class of nothing", nullptr)->DisplayText(), u"class of ???");
}

TEST(ClassSymbols, MemberVisibilityAndScopes) {
  // One field of each visibility is enough to see where the border lies: p is private, q protected
  // and r public.
  World w;
  TClassSymbol* base = w.Class(u"TBase");
  TClassSymbol* derived = w.Class(u"TDerived", base);
  TClassSymbol* stranger = w.Class(u"TStranger");
  auto priv = MakeRef<TFieldSymbol>(u"p", w.integer, cvPrivate);
  auto prot = MakeRef<TFieldSymbol>(u"q", w.integer, cvProtected);
  auto pub = MakeRef<TFieldSymbol>(u"r", w.integer, cvPublic);
  for (auto* f : {priv.get(), prot.get(), pub.get()}) base->AddField(f);
  TMembersSymbolTable* members = base->Members();

  // The scope decides the lowest visibility that may be seen: private for the owner, protected for
  // a descendant, public for any other class. No scope, or a symbol that is not a type, counts as
  // being outside.
  struct Case {
    const char* what;
    TSymbol* scope;
    TzymVisibility least;
    std::vector<bool> sees;  // p, q, r
  } cases[] = {
      {"no scope", nullptr, cvPublic, {false, false, true}},
      {"the owner", base, cvPrivate, {true, true, true}},
      {"a derived class", derived, cvProtected, {false, true, true}},
      {"an unrelated class", stranger, cvPublic, {false, false, true}},
      {"a non-type scope", pub.get(), cvPublic, {false, false, true}},
  };
  for (const Case& c : cases) {
    // Checks the level first and then its effect, so a failure tells whether the level was chosen
    // wrongly or applied wrongly.
    EXPECT_EQ(members->VisibilityFromScope(c.scope), c.least) << c.what;
    const char16_t* names[] = {u"p", u"q", u"r"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(members->LookupFromScope(names[i], c.scope) != nullptr, c.sees[i]) << c.what;
  }
  // Through the derived class's members, the base's private field is never
  // visible, its protected one only from inside.
  EXPECT_EQ(derived->Members()->LookupFromScope(u"q", derived), prot.get());
  EXPECT_EQ(derived->Members()->LookupFromScope(u"p", derived), nullptr);
  EXPECT_EQ(derived->Members()->LookupFromScope(u"q", nullptr), nullptr);
}

TEST(ClassSymbols, SignaturesAndInheritedConditions) {
  // Covers what a method takes over from the one it stands in for, which signatures count as
  // equal, and how positions are kept.
  World w;
  TClassSymbol* base = w.Class(u"TBase");
  TMethodSymbol* run = World::Virtual(base, u"Run");
  run->AddCondition(MakeRef<TPreConditionSymbol>(NullPos, nullptr, nullptr).get());
  TClassSymbol* derived = w.Class(u"TDerived", base);
  TMethodSymbol* run2 = World::Override(derived, run);
  EXPECT_TRUE(run->HasConditions());
  // Conditions holds only what the method itself declares, while HasConditions also looks at the
  // overridden method. run2 therefore has no list of its own and still answers true.
  EXPECT_EQ(run2->Conditions(), nullptr);
  EXPECT_TRUE(run2->HasConditions());
  auto hider = World::NewMethod(derived, u"Run");
  // Hiding is not overriding: hider knows the inherited Run, but the conditions of that method do
  // not apply to it.
  hider->SetHidesInherited(run);
  EXPECT_FALSE(hider->HasConditions());
  EXPECT_TRUE(hider->HidesInherited());

  // A method matches another only if both are class methods or neither is, and it does not match a
  // plain routine. The plain routine compares just the ordinary signature and so does match the
  // method, which makes the answer depend on which side is asked.
  auto instance = World::NewMethod(base, u"M", rkProcedure, cvPublic, nullptr, {w.integer});
  auto same = World::NewMethod(derived, u"M", rkProcedure, cvPublic, nullptr, {w.integer});
  auto classM = World::NewMethod(derived, u"M", rkProcedure, cvPublic, nullptr, {w.integer}, true);
  auto plain = MakeRef<TFuncSymbol>(u"M", rkProcedure, 1);
  plain->AddParam(MakeRef<TParamSymbol>(u"a", w.integer).get());
  EXPECT_TRUE(instance->MatchesSignature(same.get()));
  EXPECT_FALSE(instance->MatchesSignature(classM.get()));
  EXPECT_FALSE(instance->MatchesSignature(plain.get()));
  EXPECT_TRUE(plain->MatchesSignature(instance.get()));
  // VisibleAt asks whether the method is at least as visible as the given level. A public method
  // is, for cvPublic, but not for the higher cvPublished.
  EXPECT_TRUE(instance->VisibleAt(cvPublished) == false && instance->VisibleAt(cvPublic));

  TSourceFile file(u"*MainModule*", u"");
  auto src = World::NewMethod(base, u"S");
  src->SetSourcePosition(TScriptPos(&file, 9, 1));
  src->SetDeclarationPosition(TScriptPos(&file, 3, 1));
  EXPECT_EQ(src->SourcePosition().Line, 9);
  EXPECT_EQ(src->DeclarationPos().Line, 3);
  auto bare = MakeRef<TMethodSymbol>(u"B", rkProcedure, base, cvPublic, false, int16_t(1));
  EXPECT_FALSE(bare->DeclarationPos().IsSet());
}

TEST(ClassSymbols, RecursiveTypesAreReleasedWithTheirTable) {
  // A class with a field, a method result and a parameter of its own type,
  // and two classes referring to each other: all released with the table
  // (the sanitizer build reports any leak).
  int alive = 0;
  {
    // World lives in this inner block so that its table is released before the test ends. The
    // counts have to be read inside, while the classes still exist.
    World w;
    TClassSymbol* node = w.Class(u"TNode");
    TClassSymbol* peer = w.Class(u"TPeer");
    // The field has the type of the class that owns it. If it held a counted reference to that
    // type, the class would keep itself alive and its count could not reach zero.
    node->AddField(MakeRef<TFieldSymbol>(u"Next", node, cvPublic).get());
    node->AddField(MakeRef<TFieldSymbol>(u"Peer", peer, cvPublic).get());
    // Closes a ring of two classes, where each would keep the other alive if field types were
    // counted.
    peer->AddField(MakeRef<TFieldSymbol>(u"Node", node, cvPublic).get());
    World::Declare(World::NewMethod(node, u"Clone", rkFunction, cvPublic, node, {node}));
    TClassSymbol* sub = w.Class(u"TSubNode", node);
    World::Virtual(sub, u"V");
    alive = node->RefCount() + peer->RefCount();
  }
  // One reference for each of the two classes. The fields, the result and the parameter of Clone,
  // and the descendant TSubNode have added none.
  EXPECT_EQ(alive, 2);  // only the owning table held them
}

}  // namespace
