// Host access to script data: names and indexes, conversions, the IInfo
// accessors and their error texts.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "zym/exec/dynarray.h"
#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/exec/script_obj.h"
#include "zym/front/internal_functions.h"
#include "zym/front/internal_unit.h"
#include "zym/front/program_info.h"
#include "zym/front/system_unit.h"
#include "support/test_world.h"

namespace zym {
namespace {

// Wraps a callable as an internal function, so a test can examine the TProgramInfo of a running
// call. The callables often capture locals of the test by reference, so the routine may only run
// while those locals exist.
class TLambdaFunc final : public TInternalFunction {
  ZYM_CLASS(TLambdaFunc, TInternalFunction)
 public:
  explicit TLambdaFunc(std::function<void(TProgramInfo&)> body) : Body(std::move(body)) {}
  void Perform(TProgramInfo& info) override { Body(info); }
  std::function<void(TProgramInfo&)> Body;
};

// Turns an expected error into a text to compare. When nothing is raised the marker text comes
// back, so a missing error shows up as a mismatch; exceptions of other types pass through.
UnicodeString FailureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return UnicodeString(u"<no error>");
}

// The constructor puts the shared types into Table. A test then adds any globals, calls Begin to
// start the program, and runs routines through Run or Inside, which need Exec to be set.
class ProgramInfoTest : public ::testing::Test {
 protected:
  ProgramInfoTest() {
    EnsureInternalRegistrations();
    // A TPoint takes two cells, the Integer X and then the Float Y, so a record argument is passed
    // to Run as two Variants in a row.
    Point = MakeRef<TRecordSymbol>(UnicodeString(u"TPoint"), nullptr);
    Point->AddField(MakeRef<TFieldSymbol>(UnicodeString(u"X"), System->TypInteger, cvPublic).get());
    Point->AddField(MakeRef<TFieldSymbol>(UnicodeString(u"Y"), System->TypFloat, cvPublic).get());
    Table->AddSymbol(Point.get());
    // Bounds 1 to 3, so index 0 is already too low and index 2 is the second cell.
    Arr = MakeRef<TStaticArraySymbol>(UnicodeString(u"TArr"), System->TypInteger, System->TypInteger, 1, 3);
    Table->AddSymbol(Arr.get());
    // Two rows of TArr make six cells, stored row by row: [1, 3] is cell 1 * 3 + (3 - 1) = 5, the
    // last one.
    Grid = MakeRef<TStaticArraySymbol>(UnicodeString(u"TGrid"), Arr.get(), System->TypInteger, 0, 1);
    Table->AddSymbol(Grid.get());
  }
  ~ProgramInfoTest() override {
    // Exec is null when a test never got to Begin, and a test may have ended the program itself,
    // so both are checked.
    if (Exec && Exec->ProgramState() == psRunning) Exec->FinishProgram();
  }

  // A global of the main program (before Begin).
  TDataSymbol* AddGlobal(const char16_t* name, TTypeSymbol* type) {
    // The local reference ends with this function; the returned pointer relies on the table
    // holding the symbol.
    auto g = MakeRef<TDataSymbol>(UnicodeString(name), type);
    Prog->BaseTable->AddSymbol(g.get());
    return g.get();
  }
  void Begin() {
    // The temporary from NewExecution lives until the end of this statement, so the new Ref takes
    // its share before the temporary lets go.
    Exec = Ref<TzymProgramExecution>(static_cast<TzymProgramExecution*>(Prog->NewExecution().get()));
    Exec->BeginProgram();
    // A failed ASSERT only leaves this helper; the calling test carries on.
    ASSERT_EQ(Exec->ProgramState(), psRunning);
  }
  // Dereferences Exec, so it may only be called after Begin.
  TProgramInfo& MainInfo() { return *ProgramInfoOf(*Exec); }

  // Parameters come as pairs of name and type, where a leading @ on the name makes a var
  // parameter, and an empty result makes a procedure. The symbol is fetched back from Table
  // because the local reference to the function object ends here.
  TFuncSymbol* AddFunc(const char16_t* name, std::initializer_list<std::u16string_view> params,
                       const char16_t* result, std::function<void(TProgramInfo&)> body) {
    auto f = MakeRef<TLambdaFunc>(std::move(body));
    f->Generate(*Table, 0, UnicodeString(result), ParseInternalParams(params, UnicodeString(name)),
                UnicodeString(name));
    return static_cast<TFuncSymbol*>(Table->LookupHere(name));
  }
  // Takes one Variant per cell, not per parameter, and passes no Self. A simple result is read
  // from element 0 of the returned data.
  TData Run(TFuncSymbol* f, std::initializer_list<Variant> args) {
    return RunRoutineFrame(*Exec, f, nullptr, std::span<const Variant>(args.begin(), args.size()));
  }
  // Runs `body` as the body of a routine with the given parameters and
  // argument cells.
  void Inside(std::initializer_list<std::u16string_view> params, std::initializer_list<Variant> args,
              std::function<void(TProgramInfo&)> body) {
    // The name Probe is taken only during the call: removing the symbol afterwards lets a test
    // call Inside again. An ASSERT that fails in the body leaves only the body, not the test.
    TFuncSymbol* f = AddFunc(u"Probe", params, u"", std::move(body));
    Run(f, args);
    Table->RemoveSymbol(f);
  }

  // The order of these members matters. They are initialized from top to bottom, and Prog and
  // Table need System, while Prog also needs the address of Results. Destruction runs the other
  // way, so Exec goes first.
  Ref<TSystemSymbols> System = BuildSystemTable();
  testing::TTestResultType Results;
  Ref<TzymMainProgram> Prog = MakeRef<TzymMainProgram>(System.get(), &Results, TStackParameters{});
  Ref<TSymbolTable> Table = MakeRef<TSymbolTable>(System.get());
  Ref<TRecordSymbol> Point;
  Ref<TStaticArraySymbol> Arr;
  Ref<TStaticArraySymbol> Grid;
  Ref<TzymProgramExecution> Exec;
};

// The body copies what it reads into a local struct, since the info and its parameters belong to
// the call; the checks follow once the call is over.
TEST_F(ProgramInfoTest, ReadsParametersByNameIgnoringCaseAndByIndex) {
  Begin();
  struct TSeen {
    int64_t x = 0;
    UnicodeString s;
    double fl = 0;
    bool b = false;
    char16_t c = 0;
    // Starts at 1 so that the zero expected later must come from reading the empty string, not
    // from the initial value.
    char16_t empty = 1;
    int64_t byIndex = 0;
    UnicodeString sByIndex;
    double flByIndex = 0;
    bool bByIndex = false;
    Variant v;
    std::string bytes;
  } seen;
  TFuncSymbol* f = AddFunc(u"F", {u"X", u"Integer", u"S", u"String", u"Fl", u"Float", u"B", u"Boolean", u"E", u"String"},
                           u"Integer", [&](TProgramInfo& info) {
                             // The names differ in case from the declared ones on purpose, here x
                             // for X.
                             seen.x = info.ValueAsInteger(u"x");
                             seen.s = info.ValueAsString(u"s");
                             seen.fl = info.ValueAsFloat(u"FL");
                             seen.b = info.ValueAsBoolean(u"b");
                             seen.c = info.ValueAsChar(u"S");
                             seen.empty = info.ValueAsChar(u"e");
                             seen.byIndex = info.ParamAsInteger(0);
                             seen.sByIndex = info.ParamAsString(1);
                             seen.flByIndex = info.ParamAsFloat(2);
                             seen.bByIndex = info.ParamAsBoolean(3);
                             seen.v = info.ValueAsVariant(u"x");
                             seen.bytes = info.ValueAsDataString(u"s");
                             info.SetResultInteger(seen.x * 2);
                           });
  // The character U+0141 does not fit in one byte, which tells the data string from the ordinary
  // one: 0x0141 keeps 0x41, the letter A.
  TData result = Run(f, {Variant::Int(21), Variant::Str(UnicodeString(u"h\u0141")), Variant::Float(1.5),
                         Variant::Bool(true), Variant::Str(UnicodeString())});
  EXPECT_EQ(result[0].AsInt(), 42);
  EXPECT_EQ(seen.x, 21);
  EXPECT_EQ(seen.s, u"h\u0141");
  EXPECT_EQ(seen.fl, 1.5);
  EXPECT_TRUE(seen.b);
  EXPECT_EQ(seen.c, u'h');
  EXPECT_EQ(seen.empty, u'\0');
  EXPECT_EQ(seen.byIndex, 21);
  EXPECT_EQ(seen.sByIndex, u"h\u0141");
  EXPECT_EQ(seen.flByIndex, 1.5);
  EXPECT_TRUE(seen.bByIndex);
  EXPECT_EQ(seen.v.AsInt(), 21);
  // The low 8 bits of each character.
  EXPECT_EQ(seen.bytes, std::string("h\x41"));
}

// The declared result type decides the kind of the stored cell, not the writer used: an integer 3
// written to a Float result arrives as varDouble. A Variant result has no kind of its own and
// keeps the integer.
TEST_F(ProgramInfoTest, ResultWritersStoreTheResultTypesKind) {
  Begin();
  struct TCase {
    const char16_t* result;
    std::function<void(TProgramInfo&)> set;
    uint16_t vt;
    const char16_t* text;
  };
  const TCase cases[] = {
      {u"Float", [](TProgramInfo& i) { i.SetResultInteger(3); }, varDouble, u"3"},
      {u"Integer", [](TProgramInfo& i) { i.SetResultString(UnicodeString(u"12")); }, varInt64, u"12"},
      {u"String", [](TProgramInfo& i) { i.SetResultInteger(7); }, varString, u"7"},
      {u"Boolean", [](TProgramInfo& i) { i.SetResultVariant(Variant::Int(1)); }, varBoolean, u"True"},
      {u"Variant", [](TProgramInfo& i) { i.SetResultInteger(5); }, varInt64, u"5"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.result).ToUtf8());
    TFuncSymbol* f = AddFunc(u"R", {}, c.result, c.set);
    TData r = Run(f, {});
    EXPECT_EQ(r[0].vt, c.vt);
    EXPECT_EQ(r[0].ToString(), c.text);
    // Each row declares the name R again, so the symbol of the last row has to go first.
    Table->RemoveSymbol(f);
  }
}

// Messages are gathered inside the call and compared by position afterwards, so the order of the
// push_back lines must match that of the expected list.
TEST_F(ProgramInfoTest, NameAndIndexErrors) {
  Begin();
  // Doubles its argument, so the successful calls below give 4 * 2 = 8 and 10 * 2 = 20.
  TFuncSymbol* foo = AddFunc(u"Foo", {u"a", u"Integer"}, u"Integer", [](TProgramInfo& i) {
    i.SetResultInteger(i.ValueAsInteger(u"a") * 2);
  });
  std::vector<UnicodeString> got;
  // Five parameters have the indexes 0 to 4, which puts 7 above the range and -1 below it.
  Inside({u"a", u"Integer", u"b", u"Integer", u"c", u"Integer", u"d", u"Integer", u"e", u"Integer"},
         {Variant::Int(1), Variant::Int(2), Variant::Int(3), Variant::Int(4), Variant::Int(5)},
         [&](TProgramInfo& info) {
           got.push_back(FailureOf([&] { info.ValueAsInteger(u"nope"); }));
           got.push_back(FailureOf([&] { info.ParamAsInteger(7); }));
           got.push_back(FailureOf([&] { info.ParamAsInteger(-1); }));
           got.push_back(FailureOf([&] { info.Func(u"nope"); }));
           // A name that exists but is of the wrong sort gets a different message from an unknown
           // one: it shows the symbol and points to the other accessor.
           got.push_back(FailureOf([&] { info.Func(u"a"); }));
           got.push_back(FailureOf([&] { info.Vars(u"Foo"); }));
           got.push_back(FailureOf([&] { info.Func(u"Foo")->Call({Variant::Int(1), Variant::Int(2)}); }));
           got.push_back(FailureOf([&] { info.Func(u"Foo")->Parameter(u"zz"); }));
           got.push_back(info.Func(u"Foo")->Call({Variant::Int(4)})->ValueAsString());
           // The other way to call: arguments are set by parameter name on the accessor, and Call
           // without a list then uses them. The same accessor must be kept for both steps.
           Ref<IInfo> prepared = info.Func(u"foo");
           prepared->Parameter(u"A")->SetValue(Variant::Int(10));
           got.push_back(prepared->Call()->ValueAsString());
         });
  const UnicodeString expected[] = {
      u"Variable \"nope\" not found",
      u"Incorrect parameter index 7",
      u"Incorrect parameter index -1",
      u"Function/Method \"nope\" not found",
      u".Func[] can't handle this symbol: \"a: Integer\". Use .Vars[] instead",
      u".Vars[] can't handle this symbol: \"" + foo->DisplayText() + u"\". Use .Func[] or .Method[] instead",
      u"Invalid number of parameters (2 instead of 1) to call function Foo",
      u"No parameter \"zz\" found in function \"Foo\"",
      u"8",
      u"20",
  };
  // Must be an ASSERT, since the loop below indexes both lists by the same number.
  ASSERT_EQ(got.size(), std::size(expected));
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << i;
}

// A plain Integer refuses each operation meant for objects, arrays or routines, and the message
// names both the operation and the type.
TEST_F(ProgramInfoTest, OperationsAValueDoesNotOfferNameThemselvesAndTheType) {
  Begin();
  std::vector<UnicodeString> got;
  Inside({u"i", u"Integer"}, {Variant::Int(1)}, [&](TProgramInfo& info) {
    Ref<IInfo> i = info.Vars(u"i");
    // The lambdas refer to the accessor by reference, so they have to run before this body ends.
    const std::function<void()> ops[] = {
        [&] { i->ExternalObject(); },        [&] { i->Member(u"m"); },
        [&] { i->Method(u"m"); },            [&] { i->Obj(); },
        [&] { i->Parameter(u"p"); },         [&] { i->GetInherited(); },
        [&] { i->SetExternalObject(nullptr); }, [&] { i->Call(); },
        [&] { i->Call({Variant::Int(1)}); }, [&] { i->Element({1}); },
        [&] { i->GetConstructor(u"Create"); },
    };
    for (const auto& op : ops) got.push_back(FailureOf(op));
    // Asking for member names is no error on a plain value; the list is just empty.
    EXPECT_TRUE(i->MemberNames().empty());
    // The readers of a plain value work and convert.
    EXPECT_EQ(i->ValueAsString(), u"1");
    EXPECT_EQ(i->ValueAsFloat(), 1.0);
    EXPECT_TRUE(i->ValueAsBoolean());
  });
  // Parallel to the list of operations above. Call stands twice because the forms with and without
  // arguments report the same name.
  const char16_t* names[] = {u"ExternalObject", u"Member", u"Method", u"Obj", u"Parameter", u"GetInherited",
                             u"SetExternalObject", u"Call", u"Call", u"Element", u"GetConstructor"};
  ASSERT_EQ(got.size(), std::size(names));
  for (size_t k = 0; k < got.size(); ++k)
    EXPECT_EQ(got[k], u"Operation \"IInfo." + UnicodeString(names[k]) + u"\" not possible on a symbol of type \"Integer\"!");
}

// The reverse case: an accessor for a routine can be called but has no value. Where a type name
// would stand, the message shows the routine's name.
TEST_F(ProgramInfoTest, ARoutineAccessorRefusesTheValueOperations) {
  Begin();
  AddFunc(u"Foo", {}, u"", [](TProgramInfo&) {});
  std::vector<UnicodeString> got;
  Inside({}, {}, [&](TProgramInfo& info) {
    Ref<IInfo> f = info.Func(u"Foo");
    const std::function<void()> ops[] = {
        [&] { f->Data(); },           [&] { f->Value(); },          [&] { f->ValueAsString(); },
        [&] { f->ValueAsInteger(); }, [&] { f->SetData(TData(1)); }, [&] { f->SetValue(Variant::Int(1)); },
        [&] { f->Obj(); },            [&] { f->Member(u"m"); },     [&] { f->Element({0}); },
    };
    for (const auto& op : ops) got.push_back(FailureOf(op));
    // Foo is a procedure, so there is no result to wrap and the call gives null.
    EXPECT_EQ(f->Call(), nullptr);
  });
  // Value stands three times because ValueAsString and ValueAsInteger report their failure under
  // the name of the plain Value operation.
  const char16_t* names[] = {u"Data", u"Value", u"Value", u"Value", u"SetData", u"SetValue", u"Obj", u"Member",
                             u"Element"};
  ASSERT_EQ(got.size(), std::size(names));
  for (size_t k = 0; k < got.size(); ++k)
    EXPECT_EQ(got[k], u"Operation \"IInfo." + UnicodeString(names[k]) + u"\" not possible on a symbol of type \"Foo\"!");
}

TEST_F(ProgramInfoTest, RecordsAreReadAndWrittenAsBlocksOrMembers) {
  Begin();
  TData after;
  std::vector<UnicodeString> got;
  // Two Variants for one parameter: the cells of X and Y.
  Inside({u"p", u"TPoint"}, {Variant::Int(3), Variant::Float(0.5)}, [&](TProgramInfo& info) {
    Ref<IInfo> p = info.Vars(u"P");
    EXPECT_EQ(p->Member(u"x")->ValueAsInteger(), 3);
    EXPECT_EQ(p->Member(u"Y")->ValueAsFloat(), 0.5);
    // A record of several cells has no single value, so Value gives the name of its type; the
    // contents are reached through Data or Member.
    EXPECT_EQ(p->Value().ToString(), u"TPoint");
    std::vector<UnicodeString> names = p->MemberNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], u"Y");
    got.push_back(FailureOf([&] { p->SetValue(Variant::Int(1)); }));
    got.push_back(FailureOf([&] { p->Member(u"z"); }));
    // The length must equal the size of the target in cells: 2 for the whole record, and 1 for the
    // member X in the next line.
    got.push_back(FailureOf([&] { p->SetData(TData(3)); }));
    got.push_back(FailureOf([&] { p->Member(u"x")->SetData(TData(2)); }));
    TData cells(2);
    cells[0] = Variant::Int(9);
    cells[1] = Variant::Float(2.5);
    p->SetData(cells);
    // An integer written to the Float member is converted, so the cell holds 4.0 as varDouble,
    // while X keeps the 9 of the block write before.
    p->Member(u"Y")->SetValue(Variant::Int(4));
    // Reads the block after both writes into a variable of the test, as the parameter's cells
    // belong to the call.
    after = info.Data(u"p");
  });
  EXPECT_EQ(got[0], u"To write values of type \"TPoint\" use .Data!");
  EXPECT_EQ(got[1], u"No member \"z\" found in record \"TPoint\"");
  EXPECT_EQ(got[2], u"Input data of invalid size: 3 instead of 2");
  EXPECT_EQ(got[3], u"Input data of invalid size: 2 instead of 1");
  ASSERT_EQ(after.Length(), 2);
  EXPECT_EQ(after[0].AsInt(), 9);
  EXPECT_EQ(after[1].vt, varDouble);
  EXPECT_EQ(after[1].AsFloat(), 4.0);
}

TEST_F(ProgramInfoTest, StaticArrayElementsAreBoundsChecked) {
  Begin();
  std::vector<UnicodeString> got;
  // The first three cells fill a and the other six fill g, row by row.
  Inside({u"a", u"TArr", u"g", u"TGrid"},
         {Variant::Int(10), Variant::Int(20), Variant::Int(30), Variant::Int(1), Variant::Int(2), Variant::Int(3),
          Variant::Int(4), Variant::Int(5), Variant::Int(6)},
         [&](TProgramInfo& info) {
           Ref<IInfo> a = info.Vars(u"a");
           // The low bound is 1, so index 2 is the second cell, 20.
           EXPECT_EQ(a->Element({2})->ValueAsInteger(), 20);
           EXPECT_EQ(a->Member(u"length")->ValueAsInteger(), 3);
           EXPECT_EQ(a->Member(u"low")->ValueAsInteger(), 1);
           EXPECT_EQ(a->Member(u"high")->ValueAsInteger(), 3);
           // The number in the message is the position of the bad index in the list, not its
           // value: 4 is too high and is reported as Index 0, while the 5 in {1, 5} further down
           // is Index 1.
           got.push_back(FailureOf([&] { a->Element({4}); }));
           got.push_back(FailureOf([&] { a->Element({0}); }));
           got.push_back(FailureOf([&] { a->Element({1, 1}); }));
           Ref<IInfo> g = info.Vars(u"g");
           EXPECT_EQ(g->Element({1, 3})->ValueAsInteger(), 6);
           got.push_back(FailureOf([&] { g->Element({1, 5}); }));
           got.push_back(FailureOf([&] { g->Element({-1, 1}); }));
           // Row 0, second element: cell 0 * 3 + (2 - 1) = 1, which the next line reads from the
           // block.
           g->Element({0, 2})->SetValue(Variant::Int(99));
           EXPECT_EQ(g->Data()[1].AsInt(), 99);
         });
  const UnicodeString expected[] = {u"Upper bound exceeded! Index 0", u"Lower bound exceeded! Index 0",
                                    u"Too many indices", u"Upper bound exceeded! Index 1",
                                    u"Lower bound exceeded! Index 0"};
  ASSERT_EQ(got.size(), std::size(expected));
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << i;
}

TEST_F(ProgramInfoTest, GlobalsThroughTheMainInfoAndVarParametersThroughTheirReference) {
  TDataSymbol* g = AddGlobal(u"Counter", System->TypInteger);
  Begin();
  TProgramInfo& main = MainInfo();
  main.SetValueAsInteger(u"counter", 41);
  EXPECT_EQ(main.ValueAsInteger(u"COUNTER"), 41);
  // Looks at the stack cell itself, so the check does not rest on the same accessor that wrote it.
  // For a global the frame offset serves directly as the cell index.
  EXPECT_EQ(Exec->Stack.Cells[g->FrameOffset()].AsInt(), 41);
  // The text is converted on the way in: the cell still holds an integer, now 12.
  main.SetValueAsString(u"Counter", UnicodeString(u"12"));
  EXPECT_EQ(Exec->Stack.Cells[g->FrameOffset()].vt, varInt64);

  // A var parameter refers to the global: writes go there.
  TFuncSymbol* inc = AddFunc(u"Inc", {u"@v", u"Integer"}, u"", [](TProgramInfo& info) {
    info.SetValueAsInteger(u"v", info.ValueAsInteger(u"v") + 1);
  });
  // The call is built by hand because its argument is a reference to a stack cell. The steps must
  // nest: reserve the cells, write the argument, enter the frame, invoke, leave the frame, drop
  // the cells.
  TStackMixIn& stack = Exec->Stack;
  const int32_t cells = inc->ParamAllocator().NextOffset;
  const int32_t top = stack.TopIndex;
  stack.Reserve(cells);
  // Parameter offsets count from the frame base, which will be top + cells, so the offset has to
  // be negative to land in the reserved cells. The reference points straight into the stack's
  // cells.
  stack.Cells[top + cells + inc->Param(0)->FrameOffset()] = Variant::StackRef(&stack.Cells[g->FrameOffset()]);
  const int32_t old = stack.EnterFrame(0);
  inc->Executable()->Invoke(*Exec, inc);
  stack.LeaveFrame(0, old);
  stack.Drop(cells);
  // The text written above left 12, and the routine added 1 through the reference.
  EXPECT_EQ(Exec->Stack.Cells[g->FrameOffset()].AsInt(), 13);
}

// Builds a class by hand whose two properties share one private field: RO can only be read and WO
// only be written, so a value put in through one can be checked through the other.
TEST_F(ProgramInfoTest, ObjectsClassesAndProperties) {
  auto cls = MakeRef<TClassSymbol>(UnicodeString(u"TProps"), nullptr);
  cls->SetAncestor(System->TypTObject);
  auto field = MakeRef<TFieldSymbol>(UnicodeString(u"F"), System->TypInteger, cvPrivate);
  cls->AddField(field.get());
  auto ro = MakeRef<TPropertySymbol>(UnicodeString(u"RO"), System->TypInteger, cvPublic);
  ro->SetReadAccess(field.get());
  cls->AddProperty(ro.get());
  auto wo = MakeRef<TPropertySymbol>(UnicodeString(u"WO"), System->TypInteger, cvPublic);
  wo->SetWriteAccess(field.get());
  cls->AddProperty(wo.get());
  Table->AddSymbol(cls.get());
  Begin();

  Ref<TScriptObjInstance> obj = TScriptObjInstance::Create(cls.get(), nullptr);
  std::vector<UnicodeString> got;
  Inside({u"o", u"TProps", u"n", u"TObject"}, {Variant::Obj(obj.get()), Variant::Obj(nullptr)}, [&](TProgramInfo& info) {
    Ref<IInfo> o = info.Vars(u"o");
    EXPECT_EQ(o->ValueAsString(), u"TProps");
    EXPECT_EQ(info.Vars(u"n")->ValueAsString(), u"(nil)");
    EXPECT_EQ(o->Obj().get(), obj.get());
    EXPECT_EQ(o->Method(u"ClassName")->Call()->ValueAsString(), u"TProps");
    // The 5 written through WO lands in F and is then seen through RO and through the field, which
    // can be reached here although it is private.
    o->Member(u"WO")->SetValue(Variant::Int(5));
    EXPECT_EQ(o->Member(u"RO")->ValueAsInteger(), 5);
    EXPECT_EQ(o->Member(u"F")->ValueAsInteger(), 5);
    std::vector<UnicodeString> names = o->MemberNames();
    // The field and the two properties. The inherited method ClassName is not among them, and
    // Member refuses it below.
    EXPECT_EQ(names.size(), 3u);
    got.push_back(FailureOf([&] { o->Member(u"RO")->SetValue(Variant::Int(1)); }));
    got.push_back(FailureOf([&] { o->Member(u"WO")->Value(); }));
    got.push_back(FailureOf([&] { o->Member(u"RO")->Parameter(u"i"); }));
    got.push_back(FailureOf([&] { o->Member(u"zz"); }));
    got.push_back(FailureOf([&] { o->Member(u"ClassName"); }));
    got.push_back(FailureOf([&] { o->Method(u"nope"); }));
    // Any address would do as the host object here; it is only compared, both by name and by
    // parameter index.
    o->SetExternalObject(&got);
    EXPECT_EQ(info.ValueAsObject(u"o"), &got);
    EXPECT_EQ(info.ParamAsObject(0), &got);
    // Only the flag is set. The accessor made before still answers and puts the word destroyed
    // before the class name.
    obj->SetDestroyed(true);
    EXPECT_EQ(o->ValueAsString(), u"destroyed TProps");
  });
  const UnicodeString expected[] = {
      u"Can't set a value for a read-only property",   u"Can't read a write only property",
      u"No index parameter \"i\" found for property \"RO\"", u"\"zz\" isn't a member of class \"TProps\"",
      u"\"ClassName\" isn't supported as class member", u"Method \"nope\" not found in class \"TProps\"",
  };
  ASSERT_EQ(got.size(), std::size(expected));
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << i;
}

TEST_F(ProgramInfoTest, AClassTypeNameGivesConstructorsAndClassMethods) {
  Begin();
  Inside({}, {}, [&](TProgramInfo& info) {
    // The name of a class type gives an accessor for the class itself, on which class methods and
    // constructors can be called without an object.
    Ref<IInfo> exception = info.Vars(u"Exception");
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->Method(u"ClassName")->Call()->ValueAsString(), u"Exception");
    // Calling a constructor returns an accessor for the new object, so its members can be read at
    // once.
    Ref<IInfo> made = exception->GetConstructor(u"Create")->Call({Variant::Str(UnicodeString(u"boom"))});
    ASSERT_NE(made, nullptr);
    Ref<TScriptObj> obj = made->Obj();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->ClassSymbol(), System->TypException);
    EXPECT_EQ(made->Member(u"Message")->ValueAsString(), u"boom");
    EXPECT_EQ(ExceptionMessageOf(*obj), u"boom");
    // The name of a type that is not a class gives null, not an error as an unknown name does.
    EXPECT_EQ(info.Vars(u"Integer"), nullptr);
    EXPECT_EQ(info.Vars(u"Null")->Value().vt, varNull);
    // An ordinary method asked for as a constructor gets the same message as a method that does
    // not exist.
    EXPECT_EQ(FailureOf([&] { exception->GetConstructor(u"ClassName"); }),
              u"Method \"ClassName\" not found in class \"Exception\"");
  });
}

TEST_F(ProgramInfoTest, DynamicArraysGrowThroughTheirLength) {
  Begin();
  // The array starts as nil, which reads as length 0, so even index 0 is above the upper bound.
  Inside({u"@a", u"array of string"}, {Variant::Obj(nullptr)}, [&](TProgramInfo& info) {
    Ref<IInfo> a = info.Vars(u"a");
    EXPECT_EQ(a->Member(u"length")->ValueAsInteger(), 0);
    EXPECT_EQ(FailureOf([&] { a->Element({0}); }), u"Upper bound exceeded! Index 0");
    EXPECT_EQ(FailureOf([&] { a->Element({}); }), u"Too few indices");
    // Writing the length is what turns nil into a real array. After that the last index is 1, and
    // Obj gives the array object.
    a->Member(u"Length")->SetValue(Variant::Int(2));
    a->Element({1})->SetValue(Variant::Str(UnicodeString(u"b")));
    EXPECT_EQ(a->Member(u"high")->ValueAsInteger(), 1);
    TData data = a->Data();
    ASSERT_EQ(data.Length(), 2);
    // Element 0 was never written and reads as the empty string.
    EXPECT_EQ(data[0].ToString(), u"");
    EXPECT_EQ(data[1].ToString(), u"b");
    EXPECT_EQ(FailureOf([&] { a->Element({-1}); }), u"Lower bound exceeded! Index 0");
    ASSERT_NE(a->Obj(), nullptr);
    EXPECT_EQ(static_cast<TScriptDynamicArray*>(a->Obj().get())->ArrayLength(), 2);
  });
}

// The variable has no storage of its own: reads and writes are calls of the two routines, which
// work on locals of this test.
TEST_F(ProgramInfoTest, ExternalVariablesReadAndWriteThroughTheirRoutines) {
  Begin();
  int64_t stored = 7;
  int writes = 0;
  TFuncSymbol* read = AddFunc(u"ReadExt", {}, u"Integer", [&](TProgramInfo& i) { i.SetResultInteger(stored); });
  TFuncSymbol* write = AddFunc(u"WriteExt", {u"Value", u"Integer"}, u"", [&](TProgramInfo& i) {
    stored = i.ValueAsInteger(u"Value");
    ++writes;
  });
  auto ext = MakeRef<TExternalVarSymbol>(UnicodeString(u"Ext"), System->TypInteger);
  ext->SetReadFunc(read);
  ext->SetWriteFunc(write);
  Table->AddSymbol(ext.get());
  Inside({}, {}, [&](TProgramInfo& info) {
    EXPECT_EQ(info.ValueAsInteger(u"ext"), 7);
    // Changes the value behind the accessor's back. The next read gives 8, so nothing is kept from
    // the read before.
    stored = 8;
    EXPECT_EQ(info.Vars(u"Ext")->Value().AsInt(), 8);
    info.SetValueAsInteger(u"Ext", 30);
  });
  EXPECT_EQ(stored, 30);
  // One assignment makes exactly one call of the write routine, and the reads make none.
  EXPECT_EQ(writes, 1);
}

TEST_F(ProgramInfoTest, TheCallInfoGoesBackAlsoWhenTheBodyRaises) {
  Begin();
  // Keeps the addresses only to compare them after the calls.
  std::vector<TProgramInfo*> infos;
  TFuncSymbol* raises = AddFunc(u"Raises", {}, u"", [&](TProgramInfo& info) {
    infos.push_back(&info);
    throw Exception(UnicodeString(u"no"));
  });
  TFuncSymbol* plain = AddFunc(u"Plain", {}, u"", [&](TProgramInfo& info) {
    infos.push_back(&info);
    EXPECT_EQ(info.CalledRoutine, static_cast<TFuncSymbol*>(Table->LookupHere(u"Plain")));
    EXPECT_EQ(info.CallLevel, 1);
    EXPECT_EQ(info.CallSelf, nullptr);
  });
  // The raising call comes first on purpose: if its info were not handed back, the next call would
  // get another one and the first comparison below would fail.
  EXPECT_EQ(FailureOf([&] { Run(raises, {}); }), u"no");
  Run(plain, {});
  Run(plain, {});
  // One info serves every call: the spare comes back each time.
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[0], infos[1]);
  EXPECT_EQ(infos[1], infos[2]);
  // No call may still count as active, the one that raised included.
  EXPECT_EQ(Exec->ActiveCallCount(), 0);
}

TEST_F(ProgramInfoTest, OpenArraysCoverTheCallersElements) {
  Begin();
  CellBlock* block = CellBlock::Allocate(4, 4);
  block->Cells()[0] = Variant::Int(99);  // not an element: the reference starts at cell 1
  block->Cells()[1] = Variant::Int(1);
  block->Cells()[2] = Variant::Str(UnicodeString(u"two"));
  block->Cells()[3] = Variant::Float(3.5);
  // The reference covers the block from cell 1 to its end: 3 elements, with element 1 in cell 2.
  Variant ref = Variant::BlockRef(block, 1);
  // Gives up the test's own hold on the block; from here on the reference must keep it alive.
  block->Release();
  std::vector<UnicodeString> got;
  // The parameter takes a single cell, the reference, however many elements it covers.
  Inside({u"a", u"array of const"}, {ref}, [&](TProgramInfo& info) {
    Ref<IInfo> a = info.Vars(u"a");
    EXPECT_EQ(a->Member(u"length")->ValueAsInteger(), 3);
    EXPECT_EQ(a->Member(u"high")->ValueAsInteger(), 2);
    EXPECT_EQ(a->Member(u"low")->ValueAsInteger(), 0);
    EXPECT_EQ(a->Element({1})->ValueAsString(), u"two");
    EXPECT_EQ(a->Element({2})->ValueAsFloat(), 3.5);
    EXPECT_EQ(a->Data().Length(), 3);
    got.push_back(FailureOf([&] { a->Element({3}); }));
    got.push_back(FailureOf([&] { a->Element({-1}); }));
    got.push_back(FailureOf([&] { a->Element({0, 0}); }));
    // Only length, low and high are asked for with success here; another name gets the general
    // message with the type of the parameter.
    got.push_back(FailureOf([&] { a->Member(u"size"); }));
  });
  const UnicodeString expected[] = {u"Upper bound exceeded! Index 0", u"Lower bound exceeded! Index 0",
                                    u"Too many indices",
                                    u"Operation \"IInfo.Member\" not possible on a symbol of type \"array of const\"!"};
  ASSERT_EQ(got.size(), std::size(expected));
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << i;
}

TEST_F(ProgramInfoTest, ClassReferencesAndDestructorCalls) {
  Begin();
  Ref<TScriptObjInstance> obj = TScriptObjInstance::Create(System->TypException, nullptr);
  Variant self = Variant::Obj(obj.get());
  Variant msg = Variant::Str(UnicodeString(u"m"));
  // Create above only makes the instance. Running the constructor on it as Self gives it the
  // exception context that the ASSERT below looks for and that the destructor later removes.
  RunRoutineFrame(*Exec, static_cast<TFuncSymbol*>(System->TypException->Members()->LookupHere(u"Create")), &self,
                  std::span<const Variant>(&msg, 1));
  ASSERT_NE(ExceptionContextOf(*obj), nullptr);
  // A class reference travels as an integer made by ClassRefOf, not as an object.
  Inside({u"c", u"TClass", u"o", u"Exception"}, {Variant::Int(ClassRefOf(System->TypEVarn)), self},
         [&](TProgramInfo& info) {
           Ref<IInfo> c = info.Vars(u"c");
           EXPECT_EQ(c->ValueAsString(), u"EVarn");
           // The variable's own type, TClass, is the one named in the refusal, although the value
           // refers to EVarn.
           EXPECT_EQ(FailureOf([&] { c->Method(u"ClassName"); }),
                     u"\"TClass\" is not a class and has no method \"ClassName\"");
           // The constructor is taken from the class held at run time, so the object is an EVarn
           // and Create takes the two texts of that class.
           Ref<IInfo> made = c->GetConstructor(u"Create")->Call({Variant::Str(UnicodeString(u"E")),
                                                                 Variant::Str(UnicodeString(u"text"))});
           EXPECT_EQ(made->Obj()->ClassSymbol(), System->TypEVarn);
           EXPECT_EQ(made->Member(u"ExceptionClass")->ValueAsString(), u"E");
           // The destructor runs virtually and leaves the object destroyed.
           Ref<IInfo> o = info.Vars(u"o");
           Ref<IInfo> destroy = o->Method(u"Destroy");
           // A plain function has nothing to inherit from, so it refuses what the destructor's
           // accessor allows in the next check.
           EXPECT_EQ(FailureOf([&] { info.Func(u"ParamCount")->GetInherited(); }),
                     u"Operation \"IInfo.GetInherited\" not possible on a symbol of type \"ParamCount\"!");
           EXPECT_NE(destroy->GetInherited(), nullptr);
           destroy->Call();
           EXPECT_TRUE(obj->Destroyed());
           EXPECT_EQ(ExceptionContextOf(*obj), nullptr);
           EXPECT_EQ(o->ValueAsString(), u"destroyed Exception");
           // The inherited view is still the same object, so ClassName gives its real class,
           // Exception, and not the ancestor. It works even after the destructor has run.
           EXPECT_EQ(o->GetInherited()->Method(u"ClassName")->Call()->ValueAsString(), u"Exception");
         });
}

TEST_F(ProgramInfoTest, MultiCellParametersAndExternalRecords) {
  Begin();
  // Adds X and Y so that the result shows whether both cells of the record arrived.
  TFuncSymbol* bar = AddFunc(u"Bar", {u"p", u"TPoint"}, u"Float", [](TProgramInfo& info) {
    info.SetResultFloat(double(info.Vars(u"p")->Member(u"X")->ValueAsInteger()) + info.Vars(u"p")->Member(u"Y")->ValueAsFloat());
  });
  (void)bar;
  TData stored(2);
  stored[0] = Variant::Int(1);
  stored[1] = Variant::Float(0.25);
  int writes = 0;
  // The result is a record of two cells, so it is written as a block through the Result variable
  // and not with one of the writers for simple values.
  TFuncSymbol* read = AddFunc(u"ReadP", {}, u"TPoint", [&](TProgramInfo& i) { i.Vars(u"Result")->SetData(stored); });
  TFuncSymbol* write = AddFunc(u"WriteP", {u"Value", u"TPoint"}, u"", [&](TProgramInfo& i) {
    stored = i.Vars(u"Value")->Data();
    ++writes;
  });
  auto ext = MakeRef<TExternalVarSymbol>(UnicodeString(u"P"), Point.get());
  ext->SetReadFunc(read);
  ext->SetWriteFunc(write);
  Table->AddSymbol(ext.get());
  std::vector<UnicodeString> got;
  Inside({}, {}, [&](TProgramInfo& info) {
    // The count of one argument is right, but a single Variant cannot carry a record of two cells.
    // Such a parameter has to be set through Parameter, as done next, where 2 + 0.5 gives 2.5.
    got.push_back(FailureOf([&] { info.Func(u"Bar")->Call({Variant::Int(1)}); }));
    Ref<IInfo> f = info.Func(u"Bar");
    TData p(2);
    p[0] = Variant::Int(2);
    p[1] = Variant::Float(0.5);
    f->Parameter(u"P")->SetData(p);
    got.push_back(f->Call()->ValueAsString());
    // The running routine has no parameter p, so the name finds the external variable P. This
    // local hides the symbol of the same name outside the lambda.
    Ref<IInfo> ext = info.Vars(u"p");
    EXPECT_EQ(ext->Member(u"Y")->ValueAsFloat(), 0.25);
    got.push_back(FailureOf([&] { ext->Member(u"X")->SetData(TData(1)); }));
    // Writing one member also goes through WriteP, which takes the whole record. With the block
    // write below that makes the two writes counted at the end.
    ext->Member(u"X")->SetValue(Variant::Int(7));
    TData whole(2);
    whole[0] = Variant::Int(8);
    whole[1] = Variant::Float(1.5);
    ext->SetData(whole);
  });
  EXPECT_EQ(got[0], u"Use 'Parameter' property to set parameter \"p\" of Function \"Bar\"");
  EXPECT_EQ(got[1], u"2.5");
  EXPECT_EQ(got[2], u"Use the .Data property of the type \"TPoint\" instead of \"Integer\"");
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(stored[0].AsInt(), 8);
  EXPECT_EQ(stored[1].AsFloat(), 1.5);
}

// Counts its evaluations.
class TCountingString final : public TTypedExpr {
  ZYM_CLASS(TCountingString, TTypedExpr)
 public:
  Variant Evaluate(TzymExecution&) const override {
    ++Count;
    return Variant::Str(UnicodeString(u"lazy"));
  }
  TScriptPos Position() const override { return NullPos; }
  // Mutable because Evaluate is const.
  mutable int Count = 0;
};

// Builds the routine, its parameter and its frame by hand, so that the argument can be an
// expression node which counts how often it is evaluated.
TEST_F(ProgramInfoTest, LazyParametersAreEvaluatedAtEachRead) {
  Begin();
  auto func = MakeRef<TFuncSymbol>(UnicodeString(u"Lazy"), rkProcedure, int16_t(1));
  func->AddParam(MakeRef<TLazyParamSymbol>(UnicodeString(u"L"), System->TypString).get());
  // Makes Table a parent of the parameter table, so names that are not parameters can be looked up
  // there.
  func->Params()->AppendParent(Table.get());
  std::vector<UnicodeString> seen;
  class TReader final : public TAnonymousFunction {
   public:
    TReader(TFuncSymbol* f, std::vector<UnicodeString>& out) : TAnonymousFunction(f), out_(out) {}
    void Perform(TProgramInfo& info) override {
      out_.push_back(info.ValueAsString(u"l"));
      out_.push_back(info.ParamAsString(0));
      out_.push_back(info.Vars(u"L")->ValueAsString());
    }
   private:
    std::vector<UnicodeString>& out_;
  };
  // Creating the reader is enough to make it the routine's executable, which is what Invoke runs
  // below. It has to stay alive until then.
  auto reader = MakeRef<TReader>(func.get(), seen);
  TCountingString node;
  TStackMixIn& stack = Exec->Stack;
  const int32_t cells = func->ParamAllocator().NextOffset;
  const int32_t top = stack.TopIndex;
  // Saved before the new frame is entered: the lazy argument carries the caller's frame base along
  // with the node, as its expression belongs to the caller's frame.
  const int32_t callerBase = stack.FrameBase;
  stack.Reserve(cells);
  stack.Cells[top + cells + func->Param(0)->FrameOffset()] = Variant::Lazy(&node, callerBase);
  const int32_t old = stack.EnterFrame(0);
  func->Executable()->Invoke(*Exec, func.get());
  // Evaluating the argument must leave the frame base where the call had put it.
  EXPECT_EQ(stack.FrameBase, top + cells);
  stack.LeaveFrame(0, old);
  stack.Drop(cells);
  // Three reads, by string, by index and through Vars, make three evaluations, so no value is kept
  // between them.
  EXPECT_EQ(node.Count, 3);
  ASSERT_EQ(seen.size(), 3u);
  for (const UnicodeString& v : seen) EXPECT_EQ(v, u"lazy");
}

class TProbeAnonymous final : public TAnonymousFunction {
  ZYM_CLASS(TProbeAnonymous, TAnonymousFunction)
 public:
  using TAnonymousFunction::TAnonymousFunction;
  // Gives n + 1, so an argument of 4 returns 5.
  void Perform(TProgramInfo& info) override { info.SetResultInteger(info.ValueAsInteger(u"n") + 1); }
};

// Replaces the host object of Self, or raises after doing so.
class TSwapHostMethod final : public TInternalMethod {
  ZYM_CLASS(TSwapHostMethod, TInternalMethod)
 public:
  // The host pointer comes by reference, so what the body assigns to it can be stored back into
  // the object after the call.
  void Perform(TProgramInfo& info, void*& host) override {
    Seen = host;
    SeenSelf = info.CallSelf;
    // Names outside the class resolve through the declaring table.
    Resolved = info.Func(u"ParamCount") != nullptr;
    // Assigned before the raise, so that the test can tell whether the new pointer is stored on
    // that path as well.
    host = NewHost;
    if (Raise) throw Exception(UnicodeString(u"raised"));
  }
  void* Seen = nullptr;
  void* NewHost = nullptr;
  TScriptObj* SeenSelf = nullptr;
  bool Raise = false;
  bool Resolved = false;
};

TEST_F(ProgramInfoTest, AnonymousRoutinesAndMethodHostObjects) {
  Begin();
  // The symbol is made first and gets its result type and parameters; the executable then attaches
  // itself to it when it is constructed.
  auto func = MakeRef<TFuncSymbol>(UnicodeString(u"Anon"), rkFunction, int16_t(1));
  func->SetResultType(System->TypInteger);
  func->GenerateParams(*Table, ParseInternalParams({u"n", u"Integer"}, u"Anon"));
  auto anon = MakeRef<TProbeAnonymous>(func.get());
  EXPECT_EQ(func->Executable(), anon.get());
  EXPECT_EQ(Run(func.get(), {Variant::Int(4)})[0].AsInt(), 5);

  auto cls = MakeRef<TClassSymbol>(UnicodeString(u"THosted"), nullptr);
  cls->SetAncestor(System->TypTObject);
  Table->AddSymbol(cls.get());
  auto impl = MakeRef<TSwapHostMethod>();
  // Generate also enters the method in the class, where the next line finds the same symbol.
  TMethodSymbol* method = impl->Generate(*Table, cls.get(), mkProcedure, {}, UnicodeString(u"Swap"), {}, u"");
  EXPECT_EQ(cls->Members()->LookupHere(u"Swap"), method);
  Ref<TScriptObjInstance> obj = TScriptObjInstance::Create(cls.get(), nullptr);
  // Only the addresses of these three are used, as host pointers that can be told apart.
  int a = 0, b = 0, c = 0;
  obj->SetExternalObject(&a);
  Variant self = Variant::Obj(obj.get());
  impl->NewHost = &b;
  // The body sees the old host, a, and its replacement, b, is in the object after the call.
  RunRoutineFrame(*Exec, method, &self, {});
  EXPECT_EQ(impl->Seen, &a);
  EXPECT_EQ(impl->SeenSelf, obj.get());
  EXPECT_TRUE(impl->Resolved);
  EXPECT_EQ(obj->ExternalObject(), &b);
  // Stored back also when the body raises.
  impl->NewHost = &c;
  impl->Raise = true;
  EXPECT_EQ(FailureOf([&] { RunRoutineFrame(*Exec, method, &self, {}); }), u"raised");
  EXPECT_EQ(obj->ExternalObject(), &c);
  // A call without an object passes an empty slot.
  impl->Raise = false;
  Variant nil = Variant::Obj(nullptr);
  RunRoutineFrame(*Exec, method, &nil, {});
  // The call before left b and the object in these fields, so both nulls come from this call.
  EXPECT_EQ(impl->Seen, nullptr);
  EXPECT_EQ(impl->SeenSelf, nullptr);
}

}  // namespace
}  // namespace zym
