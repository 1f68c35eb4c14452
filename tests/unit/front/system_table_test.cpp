// The system table: its content in its fixed order, the root classes'
// internal methods, the system routines and the exception objects.
#include <gtest/gtest.h>

#include <vector>

#include "zym/exec/execution.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/program.h"
#include "zym/exec/script_obj.h"
#include "zym/front/internal_functions.h"
#include "zym/front/internal_unit.h"
#include "zym/front/program_info.h"
#include "zym/front/system_unit.h"
#include "support/test_world.h"

namespace zym {
namespace {

// A begun execution of a program bound to a fresh system table.
struct TSystemWorld {
  // The member initializers have already built System, Results and Prog when this body runs, so it
  // adds what needs a finished program: the execution and an empty main source that test positions
  // can refer to.
  TSystemWorld() {
    EnsureInternalRegistrations();
    // The cast goes through a raw pointer, so Exec takes its own reference while the temporary
    // returned by NewExecution still holds the object.
    Exec = Ref<TzymProgramExecution>(static_cast<TzymProgramExecution*>(Prog->NewExecution().get()));
    File = Prog->SourceFiles().Add(UnicodeString(kMainModuleName), UnicodeString(u""));
  }
  // Starting is separate from construction so that a test can first set state such as
  // RunParameters. It also has to be a void function, because a failing ASSERT_EQ returns from the
  // function it stands in, which a constructor does not allow.
  void Begin() {
    Exec->BeginProgram();
    ASSERT_EQ(Exec->ProgramState(), psRunning);
  }
  // Tests that inspect the table without calling Begin leave the execution unstarted, so it is
  // finished only when it is running. The members go afterwards, in reverse order of declaration.
  ~TSystemWorld() {
    if (Exec->ProgramState() == psRunning) Exec->FinishProgram();
  }
  // The class filter makes the lookup answer methods only, which is what makes the unchecked cast
  // valid. A missing name stays null through the cast, so callers can test the result.
  TMethodSymbol* MethodOf(TClassSymbol* cls, std::u16string_view name) {
    return static_cast<TMethodSymbol*>(cls->Members()->LookupHere(name, &TMethodSymbol::StaticClass()));
  }
  // There is no class filter here, so the name given must be that of a routine; the cast would not
  // notice a type or a constant.
  TFuncSymbol* Routine(std::u16string_view name) { return static_cast<TFuncSymbol*>(System->LookupHere(name)); }
  // A class reference travels as an integer variant. The value 0 stands for nil, which the tests
  // below pass directly.
  Variant ClassRef(TClassSymbol* cls) const { return Variant::Int(ClassRefOf(cls)); }
  // Turns an expected failure into a comparable text. When nothing is thrown the marker text comes
  // back, so a missing error shows up as a mismatch instead of passing silently. Exceptions not
  // derived from Exception go through to the test framework.
  UnicodeString FailureOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.Message();
    }
    return UnicodeString(u"<no error>");
  }

  // System has to be declared before Prog, whose initializer takes the raw table pointer and the
  // address of Results. Reverse destruction then releases Exec and Prog before the table they were
  // built on.
  Ref<TSystemSymbols> System = BuildSystemTable();
  testing::TTestResultType Results;
  Ref<TzymMainProgram> Prog = MakeRef<TzymMainProgram>(System.get(), &Results, TStackParameters{});
  Ref<TzymProgramExecution> Exec;
  TSourceFile* File = nullptr;
};

// Uses FillSystemTable on a bare table instead of BuildSystemTable, so that the unsealed state
// after filling can be seen. The order is part of the contract: a symbol added in the middle
// shifts every later index.
TEST(SystemTable, HoldsItsSymbolsInTheFixedOrder) {
  auto table = MakeRef<TSystemSymbols>();
  FillSystemTable(*table);
  const std::u16string_view expected[] = {
      u"Boolean",    u"Float",  u"Integer",      u"String",           u"array of string",
      u"Variant",    u"Null",   u"Unassigned",   u"array of const",   u"IInterface",
      u"Object",     u"TObject", u"TClass",      u"Exception",        u"EAssertionFailed",
      u"EVarn",      u"TCustomAttribute", u"ExceptObject", u"Param", u"ParamStr",
      u"ParamCount",
  };
  // A fatal check, because the loop indexes expected with the table's own count; a 22nd symbol
  // would read past the 21 names.
  ASSERT_EQ(table->SymbolTotal(), int32_t(std::size(expected)));
  for (int32_t i = 0; i < table->SymbolTotal(); ++i) EXPECT_EQ(table->GetSymbol(i)->Name(), expected[i]) << i;
  // Filling leaves the table open; the next test shows that BuildSystemTable hands it out sealed.
  EXPECT_FALSE(table->Sealed());
}

TEST(SystemTable, LinksAndTypesAreTheOnesNamed) {
  Ref<TSystemSymbols> s = BuildSystemTable();
  EXPECT_TRUE(s->Sealed());
  // Pairs a name with the table's direct link and the exact class of the symbol. The class is
  // compared by the address of its info record, so a descendant class would not match.
  struct TLink {
    const char16_t* name;
    TSymbol* link;
    const ClassInfo* cls;
  };
  const TLink links[] = {
      {u"Boolean", s->TypBoolean, &TBaseBooleanSymbol::kClassInfo},
      {u"Float", s->TypFloat, &TBaseFloatSymbol::kClassInfo},
      {u"Integer", s->TypInteger, &TBaseIntegerSymbol::kClassInfo},
      {u"String", s->TypString, &TBaseStringSymbol::kClassInfo},
      {u"array of string", s->TypArrayOfString, &TDynamicArraySymbol::kClassInfo},
      {u"Variant", s->TypVariant, &TBaseVariantSymbol::kClassInfo},
      {u"array of const", s->TypArrayOfConst, &TOpenArraySymbol::kClassInfo},
      {u"IInterface", s->TypInterface, &TInterfaceSymbol::kClassInfo},
      {u"Object", s->TypObject, &TClassSymbol::kClassInfo},
      {u"TObject", s->TypTObject, &TClassSymbol::kClassInfo},
      {u"TClass", s->TypClass, &TClassOfSymbol::kClassInfo},
      {u"Exception", s->TypException, &TClassSymbol::kClassInfo},
      {u"EAssertionFailed", s->TypAssertionFailed, &TClassSymbol::kClassInfo},
      {u"EVarn", s->TypEVarn, &TClassSymbol::kClassInfo},
      {u"TCustomAttribute", s->TypCustomAttribute, &TClassSymbol::kClassInfo},
  };
  for (const TLink& l : links) {
    // The lookup by name and the stored link must give the same object; an equal copy would break
    // code that compares type symbols by pointer.
    TSymbol* found = s->LookupHere(l.name);
    ASSERT_NE(found, nullptr) << UnicodeString(l.name).ToUtf8();
    EXPECT_EQ(found, l.link);
    EXPECT_EQ(&found->Class(), l.cls);
  }
  // Lookups ignore case.
  EXPECT_EQ(s->LookupHere(u"tobject"), s->TypTObject);

  EXPECT_EQ(s->TypArrayOfString->ElementType(), s->TypString);
  EXPECT_EQ(s->TypArrayOfString->IndexType(), s->TypInteger);
  EXPECT_EQ(s->TypArrayOfConst->ElementType(), s->TypVariant);
  auto* null = static_cast<TConstSymbol*>(s->LookupHere(u"Null"));
  auto* unassigned = static_cast<TConstSymbol*>(s->LookupHere(u"Unassigned"));
  EXPECT_EQ(null->SymType(), s->TypVariant);
  // Both constants have the type Variant and differ only in their data: Null holds a null value,
  // while Unassigned holds an empty one.
  EXPECT_TRUE(null->Data()[0].IsNull());
  EXPECT_TRUE(unassigned->Data()[0].IsEmpty());

  struct TParent {
    TClassSymbol* cls;
    TClassSymbol* parent;
  };
  // The chain runs from EAssertionFailed to Exception, TObject and finally Object, which has no
  // parent. TypObject and TypTObject are therefore two different classes, one directly above the
  // other.
  const TParent parents[] = {
      {s->TypObject, nullptr},           {s->TypTObject, s->TypObject},        {s->TypException, s->TypTObject},
      {s->TypAssertionFailed, s->TypException}, {s->TypEVarn, s->TypException}, {s->TypCustomAttribute, s->TypTObject},
  };
  for (const TParent& p : parents) EXPECT_EQ(p.cls->ParentClass(), p.parent) << p.cls->Name().ToUtf8();
  EXPECT_EQ(s->TypClass->ClassSymbol(), s->TypTObject);
}

TEST(SystemTable, RootAndExceptionClassesHaveTheirMembers) {
  TSystemWorld w;
  TSystemSymbols& s = *w.System;
  // A null result means that the method returns nothing, as for the constructors, the destructors
  // and Free. The parameter count leaves out Self, so TObject.Create has 0.
  struct TMethod {
    TClassSymbol* cls;
    const char16_t* name;
    TRoutineKind kind;
    bool classMethod;
    bool isVirtual;
    TTypeSymbol* result;
    int32_t params;
  };
  const TMethod methods[] = {
      {s.TypTObject, u"Create", rkConstructor, false, false, nullptr, 0},
      {s.TypTObject, u"Destroy", rkDestructor, false, true, nullptr, 0},
      {s.TypTObject, u"Free", rkProcedure, false, false, nullptr, 0},
      {s.TypTObject, u"ClassName", rkFunction, true, false, s.TypString, 0},
      {s.TypTObject, u"ClassType", rkFunction, true, false, s.TypClass, 0},
      {s.TypTObject, u"ClassParent", rkFunction, true, false, s.TypClass, 0},
      {s.TypException, u"Create", rkConstructor, false, false, nullptr, 1},
      {s.TypException, u"Destroy", rkDestructor, false, true, nullptr, 0},
      {s.TypException, u"StackTrace", rkFunction, false, false, s.TypString, 0},
      {s.TypEVarn, u"Create", rkConstructor, false, false, nullptr, 2},
  };
  // SCOPED_TRACE adds the class and method name to each failure, since the checks in the loop
  // share the same source lines for all rows.
  for (const TMethod& m : methods) {
    SCOPED_TRACE(m.cls->Name().ToUtf8() + "." + UnicodeString(m.name).ToUtf8());
    TMethodSymbol* method = w.MethodOf(m.cls, m.name);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->Kind(), m.kind);
    EXPECT_EQ(method->IsClassMethod(), m.classMethod);
    EXPECT_EQ(method->IsVirtual(), m.isVirtual);
    EXPECT_EQ(method->SymType(), m.result);
    EXPECT_EQ(method->ParamTotal(), m.params);
    EXPECT_EQ(method->Visibility(), cvPublic);
    // These methods have no script body, so the executable attached here is what a call runs; the
    // tests below invoke it.
    ASSERT_NE(method->Executable(), nullptr);
  }
  TMethodSymbol* create = w.MethodOf(s.TypTObject, u"Create");
  EXPECT_TRUE(create->IsDefault());
  // TObject.Create has nothing to initialize. The exact type check would also reject a class
  // derived from TEmptyFunc.
  EXPECT_TRUE(IsExactly<TEmptyFunc>(*create->Executable()->ImplObject()));
  EXPECT_EQ(s.TypTObject->FindStandardConstructor(cvPublic), create);
  TMethodSymbol* destroy = w.MethodOf(s.TypException, u"Destroy");
  EXPECT_TRUE(destroy->IsOverride());
  // Exception.Destroy must link to TObject.Destroy and occupy its virtual slot. Free is declared
  // on TObject and reaches the right destructor through that slot; without the override an
  // exception object would keep its context after Free.
  EXPECT_EQ(destroy->InheritedMethod(), w.MethodOf(s.TypTObject, u"Destroy"));
  EXPECT_EQ(s.TypException->VirtualSlotMethod(destroy->VirtualSlot()), destroy);
  EXPECT_EQ(w.MethodOf(s.TypException, u"Create")->Param(0)->Name(), u"Msg");
  // In EVarn the class name comes first and the message second, whereas Exception.Create starts
  // with the message. Callers that build the argument list by hand depend on this order.
  EXPECT_EQ(w.MethodOf(s.TypEVarn, u"Create")->Param(0)->Name(), u"Cls");

  // Pairs a protected field with the public property over it. The property's read and write access
  // must be the field symbol itself, with no getter or setter method between them.
  struct TField {
    TClassSymbol* cls;
    const char16_t* field;
    const char16_t* property;
  };
  const TField fields[] = {{s.TypException, u"FMessage", u"Message"}, {s.TypEVarn, u"FExceptionClass", u"ExceptionClass"}};
  for (const TField& f : fields) {
    auto* field = static_cast<TFieldSymbol*>(f.cls->Members()->LookupHere(f.field, &TFieldSymbol::StaticClass()));
    auto* prop = static_cast<TPropertySymbol*>(f.cls->Members()->LookupHere(f.property, &TPropertySymbol::StaticClass()));
    ASSERT_NE(field, nullptr);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(field->SymType(), s.TypString);
    EXPECT_EQ(field->Visibility(), cvProtected);
    EXPECT_EQ(prop->Visibility(), cvPublic);
    EXPECT_EQ(prop->ReadAccess(), field);
    EXPECT_EQ(prop->WriteAccess(), field);
  }
  // One cell is the message field inherited from Exception, the other the class name field. A
  // later test reads the class name as Data[1], so a field inserted before it would break that
  // index.
  EXPECT_EQ(s.TypEVarn->InstanceSize(), 2);

  // A null param marks a routine without parameters; the loop derives the expected count of 0 or 1
  // from it.
  struct TRoutine {
    const char16_t* name;
    TTypeSymbol* result;
    const char16_t* param;
  };
  const TRoutine routines[] = {{u"ExceptObject", s.TypException, nullptr},
                               {u"Param", s.TypVariant, u"Index"},
                               {u"ParamStr", s.TypString, u"Index"},
                               {u"ParamCount", s.TypInteger, nullptr}};
  for (const TRoutine& r : routines) {
    TFuncSymbol* f = w.Routine(r.name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->SymType(), r.result);
    // Fatal, because Param(0) below may be read only when the parameter exists.
    ASSERT_EQ(f->ParamTotal(), r.param ? 1 : 0);
    if (r.param) {
      EXPECT_EQ(f->Param(0)->Name(), r.param);
      EXPECT_EQ(f->Param(0)->SymType(), s.TypInteger);
    }
  }
}

TEST(SystemTable, CarriesTheSystemOperators) {
  TSystemWorld w;
  TOperators* ops = SystemOperatorsOf(w.System.get());
  ASSERT_NE(ops, nullptr);
  EXPECT_EQ(ops, w.System->Operators.get());
  // The callback accepts whatever operator it is handed, so the result tells just whether one is
  // registered for this token and these two operand types.
  auto found = [&](TTokenType token, TTypeSymbol* l, TTypeSymbol* r) {
    return ops->ForEachRegistered(token, l, r, [](TOperatorSymbol*) { return true; });
  };
  EXPECT_TRUE(found(ttPLUS, w.System->TypInteger, w.System->TypInteger));
  EXPECT_TRUE(found(ttEQ, w.System->TypClass, w.System->TypClass));
  EXPECT_TRUE(found(ttPLUS_ASSIGN, w.System->TypString, w.System->TypString));
  // The negative case shows that the helper can answer false, which gives the three positive
  // checks their meaning.
  EXPECT_FALSE(found(ttPLUS, w.System->TypBoolean, w.System->TypBoolean));
  // The program takes its links from the table.
  EXPECT_EQ(w.Prog->TypTObject, w.System->TypTObject);
  EXPECT_EQ(w.Prog->TypException, w.System->TypException);
  // A null table is a permitted argument and yields no operators.
  EXPECT_EQ(SystemOperatorsOf(nullptr), nullptr);
}

TEST(SystemTable, ClassMethodsOfTObject) {
  TSystemWorld w;
  w.Begin();
  TSystemSymbols& s = *w.System;
  // Self is a class reference here, not an object, because these are class methods. The method is
  // looked up in cls, while self may name another class.
  auto call = [&](TClassSymbol* cls, const char16_t* method, const Variant& self) {
    return RunRoutineFrame(*w.Exec, w.MethodOf(cls, method), &self, {});
  };
  EXPECT_EQ(call(s.TypTObject, u"ClassName", w.ClassRef(s.TypTObject))[0].ToString(), u"TObject");
  // The method is TObject's but Self refers to EVarn, so the answer has to come from Self and not
  // from the declaring class.
  EXPECT_EQ(call(s.TypTObject, u"ClassName", w.ClassRef(s.TypEVarn))[0].ToString(), u"EVarn");
  // A nil class reference raises an error instead of answering an empty name.
  EXPECT_EQ(w.FailureOf([&] { call(s.TypTObject, u"ClassName", Variant::Int(0)); }), kClassTypeIsNil);
  EXPECT_EQ(call(s.TypTObject, u"ClassType", w.ClassRef(s.TypException))[0].AsInt(), ClassRefOf(s.TypException));
  // The root "Object" is nobody's parent class.
  EXPECT_EQ(call(s.TypTObject, u"ClassParent", w.ClassRef(s.TypTObject))[0].AsInt(), 0);
  EXPECT_EQ(call(s.TypTObject, u"ClassParent", w.ClassRef(s.TypException))[0].AsInt(), ClassRefOf(s.TypTObject));
  // The frames are gone again.
  EXPECT_EQ(w.Exec->ActiveCallCount(), 0);
}

// Builds the call by hand instead of using RunRoutineFrame, so that the test knows the calling
// statement and can look for it in the error. The steps are reserving the parameter cells, filling
// Self, entering the call and entering the frame.
TEST(SystemTable, ErrorsOfTheRoutinesCarryTheCallsPosition) {
  TSystemWorld w;
  w.Begin();
  TMethodSymbol* className = w.MethodOf(w.System->TypTObject, u"ClassName");
  testing::TTestStmt call(TScriptPos(w.File, 7, 3), [](TzymExecution&) {});
  TStackMixIn& stack = w.Exec->Stack;
  const int32_t cells = className->ParamAllocator().NextOffset;
  // The top is noted before Reserve moves it, because the address of Self is computed from the old
  // value.
  const int32_t top = stack.TopIndex;
  stack.Reserve(cells);
  // The sum top + cells is the top after the reservation, and Self's offset is relative to that
  // point. The 0 stored there is a nil class reference, which makes ClassName fail.
  stack.Cells[top + cells + className->SelfSymbol()->FrameOffset()] = Variant::Int(0);
  // The call must be entered before Invoke, since it supplies both the position 7:3 and the one
  // entry of the script call stack checked below.
  w.Exec->EnterCall(&call);
  const int32_t old = stack.EnterFrame(0);
  try {
    // A non-fatal failure follows the call, so the test would still reach the clean-up at its end
    // if no error came.
    className->Executable()->Invoke(*w.Exec, className);
    ADD_FAILURE() << "no error";
  } catch (const EScriptError& e) {
    EXPECT_EQ(e.Message(), kClassTypeIsNil);
    EXPECT_EQ(e.Pos.Line, 7);
    EXPECT_EQ(e.Pos.Column, 3);
    ASSERT_EQ(e.ScriptCallStack.size(), 1u);
    EXPECT_EQ(e.ScriptCallStack[0].Expr, &call);
  }
  // Undoes the set-up in reverse order: the frame, then the call, then the reserved cells.
  stack.LeaveFrame(0, old);
  w.Exec->LeaveCall();
  stack.Drop(cells);
}

// Parameters are indexed from 0, so two parameters allow the indexes 0 and 1; 2 and -1 fail at the
// upper and lower bound with the index in the text.
TEST(SystemTable, RunParameters) {
  TSystemWorld w;
  w.Exec->RunParameters = {Variant::Int(7), Variant::Str(UnicodeString(u"two"))};
  w.Begin();
  // These are plain routines, so no Self is passed. The span points into the initializer list,
  // which lives until the call has returned.
  auto run = [&](const char16_t* name, std::initializer_list<Variant> args) {
    return RunRoutineFrame(*w.Exec, w.Routine(name), nullptr, std::span<const Variant>(args.begin(), args.size()));
  };
  EXPECT_EQ(run(u"ParamCount", {})[0].AsInt(), 2);
  EXPECT_EQ(run(u"Param", {Variant::Int(0)})[0].AsInt(), 7);
  // The stored value is the integer 7; ParamStr answers it as text, while Param above returns it
  // unconverted.
  EXPECT_EQ(run(u"ParamStr", {Variant::Int(0)})[0].ToString(), u"7");
  EXPECT_EQ(run(u"ParamStr", {Variant::Int(1)})[0].ToString(), u"two");
  EXPECT_EQ(w.FailureOf([&] { run(u"Param", {Variant::Int(2)}); }), u"Upper bound exceeded! Index 2");
  EXPECT_EQ(w.FailureOf([&] { run(u"ParamStr", {Variant::Int(-1)}); }), u"Lower bound exceeded! Index -1");
  // Clearing the list during the run changes the answer at once, so the count is read from the
  // execution at each call and not fixed at the start.
  w.Exec->RunParameters.clear();
  EXPECT_EQ(run(u"ParamCount", {})[0].AsInt(), 0);
}

TEST(SystemTable, ExceptionObjectsKeepTheirMessageAndCallStack) {
  TSystemWorld w;
  w.Begin();
  TSystemSymbols& s = *w.System;
  // Two active calls, the inner one most recent.
  testing::TTestStmt outer(TScriptPos(w.File, 3, 5), [](TzymExecution&) {});
  testing::TTestStmt inner(TScriptPos(w.File, 9, 2), [](TzymExecution&) {});
  w.Exec->EnterCall(&outer);
  w.Exec->EnterCall(&inner);
  // Creates the bare instance without running a constructor; that is the separate step below, done
  // while both calls are active.
  Ref<TScriptObjInstance> obj = TScriptObjInstance::Create(s.TypException, nullptr);
  Variant self = Variant::Obj(obj.get());
  Variant msg = Variant::Str(UnicodeString(u"x"));
  RunRoutineFrame(*w.Exec, w.MethodOf(s.TypException, u"Create"), &self, std::span<const Variant>(&msg, 1));
  // Both calls are left before the context is read, so the checks show that the constructor stored
  // the call stack and does not look at the live one.
  w.Exec->LeaveCall();
  w.Exec->LeaveCall();

  EXPECT_EQ(ExceptionMessageOf(*obj), u"x");
  TzymExceptionContext* context = ExceptionContextOf(*obj);
  ASSERT_NE(context, nullptr);
  const UnicodeString expected =
      inner.DescribeLocation(w.Prog.get()) + u"\r\n" + outer.DescribeLocation(w.Prog.get());
  // The innermost call comes first: the line for 9:2, a line break, then the line for 3:5, with no
  // break at the end. StackTrace must return the same text.
  EXPECT_EQ(CallStackText(*context), expected);
  EXPECT_EQ(RunRoutineFrame(*w.Exec, w.MethodOf(s.TypException, u"StackTrace"), &self, {})[0].ToString(), expected);

  // Free runs the overriding destructor virtually: the context goes.
  RunRoutineFrame(*w.Exec, w.MethodOf(s.TypTObject, u"Free"), &self, {});
  // The object is destroyed in the script's sense, yet obj still holds a reference, so its state
  // can be read safely afterwards.
  EXPECT_TRUE(obj->Destroyed());
  EXPECT_EQ(ExceptionContextOf(*obj), nullptr);
  EXPECT_EQ(w.FailureOf([&] { RunRoutineFrame(*w.Exec, w.MethodOf(s.TypTObject, u"Free"), &self, {}); }),
            kObjectAlreadyDestroyed);
  Variant nil = Variant::Obj(nullptr);
  // Free on nil does nothing; an exception here would fail the test.
  RunRoutineFrame(*w.Exec, w.MethodOf(s.TypTObject, u"Free"), &nil, {});
}

TEST(SystemTable, EVarnAndTheAssertionObject) {
  TSystemWorld w;
  w.Begin();
  TSystemSymbols& s = *w.System;
  Ref<TScriptObjInstance> obj = TScriptObjInstance::Create(s.TypEVarn, nullptr);
  Variant self = Variant::Obj(obj.get());
  // The class name precedes the message, matching the parameter order of EVarn.Create.
  Variant args[] = {Variant::Str(UnicodeString(u"EFoo")), Variant::Str(UnicodeString(u"boom"))};
  RunRoutineFrame(*w.Exec, w.MethodOf(s.TypEVarn, u"Create"), &self, args);
  EXPECT_EQ(ExceptionMessageOf(*obj), u"boom");
  EXPECT_EQ(obj->Data[1].ToString(), u"EFoo");

  // The hook wraps an error raised by the host: its class name and message end up in an EVarn
  // object, laid out as if a script had constructed it.
  Ref<TRefCountedObject> host =
      SystemExceptionHooks().NewHostException(*w.Exec, UnicodeString(u"EConvertError"), UnicodeString(u"bad"));
  auto& hostObj = static_cast<TScriptObj&>(*host);
  EXPECT_EQ(SystemExceptionHooks().ClassOf(hostObj), s.TypEVarn);
  EXPECT_EQ(SystemExceptionHooks().MessageOf(*w.Exec, hostObj), u"bad");
  EXPECT_EQ(hostObj.Data[1].ToString(), u"EConvertError");

  try {
    // FailAssertion must not return. The FAIL after it catches that case, since the checks in the
    // handler would otherwise be skipped unnoticed.
    w.Exec->FailAssertion(UnicodeString(u" (it)"), TScriptPos(w.File, 4, 1));
    FAIL();
  } catch (const EScriptAssertionFailed& e) {
    ASSERT_NE(e.ExceptObj, nullptr);
    // The object is reached through the caught exception, so the reference is used only inside the
    // handler.
    auto& assertion = static_cast<TScriptObj&>(*e.ExceptObj);
    EXPECT_EQ(assertion.ClassSymbol(), s.TypAssertionFailed);
    EXPECT_EQ(ExceptionMessageOf(assertion), e.Message());
    EXPECT_NE(ExceptionContextOf(assertion), nullptr);
  }
}

TEST(SystemTable, ExceptObjectAnswersNilOutsideHandlers) {
  TSystemWorld w;
  w.Begin();
  TData result = RunRoutineFrame(*w.Exec, w.Routine(u"ExceptObject"), nullptr, {});
  // The answer is an object variant holding nil and not an empty variant, so a script can compare
  // it with nil.
  EXPECT_EQ(result[0].vt, varUnknown);
  EXPECT_EQ(result[0].u.obj, nullptr);
}

}  // namespace
}  // namespace zym
