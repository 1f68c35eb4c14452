// Programs and routine bodies: what a main program takes from the system
// table, how cells and tables are handed out, routine bodies and their
// calls, contract checks along override chains, external routines and the
// compiler's execution.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "zym/exec/assign_exprs.h"
#include "zym/exec/contracts.h"
#include "zym/exec/flow_exprs.h"
#include "support/test_world.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/unit_symbols.h"
#include "unit/symbols/fixtures.h"

using namespace zym;
using namespace zym::testing;

namespace {

// A system table holding the base types and the root classes it knows.
Ref<TSystemSymbolTable> MakeSystemTable() {
  auto sys = MakeRef<TSystemSymbolTable>();
  // The lambda is generic so that the concrete pointer type survives for the typed fields below.
  // The local reference ends with the call, so the returned pointer stays valid only because the
  // table keeps the symbol.
  auto add = [&](auto sym) {
    sys->AddSymbol(sym.get());
    return sym.get();
  };
  sys->TypInteger = add(MakeRef<TBaseIntegerSymbol>());
  sys->TypFloat = add(MakeRef<TBaseFloatSymbol>());
  sys->TypString = add(MakeRef<TBaseStringSymbol>());
  sys->TypBoolean = add(MakeRef<TBaseBooleanSymbol>());
  sys->TypVariant = add(MakeRef<TBaseVariantSymbol>());
  add(MakeRef<TClassSymbol>(UnicodeString(u"TObject"), nullptr));
  add(MakeRef<TClassSymbol>(UnicodeString(u"Exception"), nullptr));
  add(MakeRef<TInterfaceSymbol>(UnicodeString(u"IInterface"), nullptr));
  // Sealing comes last, once the base types and root classes have been added.
  sys->Seal();
  return sys;
}

// A program built on a system table copies the type pointers, looks up the root classes by name
// and lists the system unit in its own main table. Types missing from the system table stay null.
TEST(Program, AMainProgramSeesTheSystemUnit) {
  auto sys = MakeSystemTable();
  // The use count is compared before, during and after the program's life. The inner scope exists
  // to destroy the program, so that the last check can show it gave up its hold on the table.
  int32_t usesBefore = sys->UseCount();
  TStackParameters limits;
  // The level of 7 must not survive: a new program starts counting nesting from 1, while the
  // recursion limit of 99 is taken over unchanged.
  limits.DeepestLevel = 7;
  limits.MaxRecursionDepth = 99;
  {
    auto prog = MakeRef<TzymMainProgram>(sys.get(), nullptr, limits);
    EXPECT_EQ(prog->TypInteger, sys->TypInteger);
    EXPECT_EQ(prog->TypVariant, sys->TypVariant);
    EXPECT_EQ(prog->TypTObject, sys->LookupHere(u"TObject"));
    EXPECT_EQ(prog->TypException, sys->LookupHere(u"Exception"));
    EXPECT_EQ(prog->TypInterface, sys->LookupHere(u"IInterface"));
    EXPECT_EQ(prog->TypObject, nullptr);  // not in this system table
    ASSERT_NE(prog->TypNil, nullptr);
    EXPECT_TRUE(prog->TypNil->IsOfClass(TNilSymbol::StaticClass()));

    EXPECT_EQ(prog->MainTable()->Lookup(u"integer"), sys->TypInteger);
    // The lookup is limited to unit symbols, which is what makes the cast valid. The name is given
    // in capitals to show that case does not matter.
    auto* unit = static_cast<TUnitSymbol*>(prog->MainTable()->LookupHere(u"SYSTEM", &TUnitSymbol::StaticClass()));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->MainSymbol(), prog->UnitMainList().Find(u"system"));
    EXPECT_EQ(prog->UnitMainList().Count(), 1);
    EXPECT_GT(sys->UseCount(), usesBefore);

    EXPECT_EQ(prog->StackLimits.DeepestLevel, 1);
    EXPECT_EQ(prog->StackLimits.MaxRecursionDepth, 99);
    EXPECT_EQ(prog->ProgramInstance(), prog.get());
    EXPECT_TRUE(prog->MainBlock->Class().InheritsFrom(TNullExpr::StaticClass()));
    EXPECT_EQ(prog->InitBlock->Count(), 0);
  }
  EXPECT_EQ(sys->UseCount(), usesBefore);
}

// Adding ALPHA after alpha is ignored as a duplicate, and the spelling that came first is kept.
// The list is sorted, so alpha comes before Zeta although it was added later.
TEST(Program, DefinedSymbolsAreSortedCaseInsensitiveAndUnique) {
  auto prog = MakeRef<TzymMainProgram>(nullptr, nullptr, TStackParameters{});
  TSortedStringList& defs = prog->DefinedSymbols();
  defs.Add(UnicodeString(u"Zeta"));
  defs.Add(UnicodeString(u"alpha"));
  defs.Add(UnicodeString(u"ALPHA"));
  ASSERT_EQ(defs.Count(), 2);
  EXPECT_EQ(defs[0], u"alpha");
  EXPECT_EQ(defs[1], u"Zeta");
  EXPECT_EQ(&prog->DefinedSymbolsHolder()->Value(), &defs);  // what the tokenizer shares
}

// The offsets follow one counter for the main program. Two cells start at 0, three more at 2, the
// symbol g gets 5, and the cell reserved through the routine gets 6, which leaves 7 as the next
// free offset.
TEST(Program, CellsOfGlobalsFramesAndNestedBodies) {
  TRunWorld w;
  TzymMainProgram& prog = *w.Prog;
  EXPECT_EQ(prog.ReserveGlobalCells(2), 0);
  EXPECT_EQ(prog.ReserveFrameCells(3), 2);  // the main frame is the global area
  auto global = MakeRef<TDataSymbol>(UnicodeString(u"g"), w.Integer.get());
  prog.BaseTable->AddSymbol(global.get());
  EXPECT_EQ(global->FrameOffset(), 5);
  EXPECT_EQ(global->NestLevel(), 0);

  TzymProcedure* f = w.AddRoutine(u"F");
  EXPECT_EQ(f->NestingLevel(), 1);
  // A routine counts its own frame from 0, separately from the globals. Two reserved cells and the
  // local x make three.
  EXPECT_EQ(f->ReserveFrameCells(2), 0);
  auto local = MakeRef<TDataSymbol>(UnicodeString(u"x"), w.Integer.get());
  f->BaseTable->AddSymbol(local.get());
  EXPECT_EQ(local->FrameOffset(), 2);
  EXPECT_EQ(local->NestLevel(), 1);
  EXPECT_EQ(f->CellCount(), 3);
  EXPECT_EQ(f->ReserveGlobalCells(1), 6);  // globals belong to the root
  EXPECT_EQ(prog.GlobalCellAllocator.NextOffset, 7);
  EXPECT_EQ(prog.CellCount(), 0);

  EXPECT_EQ(prog.StackLimits.DeepestLevel, 1);
  // Creating a routine inside another raises the deepest level recorded in the root program, even
  // before any code is attached to it.
  auto nested = MakeRef<TzymProcedure>(static_cast<TzymProgram&>(*f));
  EXPECT_EQ(nested->NestingLevel(), 2);
  EXPECT_EQ(prog.StackLimits.DeepestLevel, 2);
}

TEST(Program, ARoutineBodySharesItsParentsStateAndSeesItsParameters) {
  TRunWorld w;
  auto outer = MakeRef<TDataSymbol>(UnicodeString(u"a"), w.Integer.get());
  w.Prog->BaseTable->AddSymbol(outer.get());
  TzymProcedure* f = w.AddRoutine(u"F");
  TFuncSymbol* routine = f->Routine();
  // The parameter is added after the body was attached to its routine, so the body has to see
  // parameters that arrive later. It shares its name with the global but has a different type, so
  // a wrong lookup could not go unnoticed.
  auto param = MakeRef<TParamSymbol>(UnicodeString(u"a"), w.String.get());
  routine->AddParam(param.get());

  EXPECT_EQ(f->CompileMsgs, &w.Prog->Msgs());
  EXPECT_EQ(f->UnitMains, &w.Prog->UnitMainList());
  EXPECT_EQ(f->Root, w.Prog.get());
  EXPECT_EQ(f->Parent, w.Prog.get());
  EXPECT_EQ(f->TypString, w.String.get());
  EXPECT_EQ(f->RoutineFullName(), u"F");
  EXPECT_EQ(w.Prog->RoutineFullName(), u"");
  // The parameter hides the global of the same name.
  EXPECT_EQ(f->CurrentTable->Lookup(u"a"), param.get());
  ASSERT_NE(routine->Executable(), nullptr);
  EXPECT_EQ(routine->Executable()->ImplObject(), f);
}

// Sub-tables are left in the reverse order of entering, and each step restores the table that was
// current before. The program still holds a reference to a left table, so symbols that are
// referred to from its code stay alive.
TEST(Program, SubTablesStackAndRestore) {
  TRunWorld w;
  TSymbolTable* base = w.Prog->CurrentTable;
  auto a = MakeRef<TSymbolTable>(base);
  auto b = MakeRef<TSymbolTable>(a.get());
  w.Prog->EnterSubTable(a.get());
  w.Prog->EnterSubTable(b.get());
  EXPECT_EQ(w.Prog->CurrentTable, b.get());
  w.Prog->LeaveSubTable();
  EXPECT_EQ(w.Prog->CurrentTable, a.get());
  w.Prog->LeaveSubTable();
  EXPECT_EQ(w.Prog->CurrentTable, base);
  EXPECT_GT(a->RefCount(), 1);  // the program keeps it
}

// The search goes from a body to its parents until one is attached to a method. The inner body has
// no method of its own and finds M through its parent, while the plain routine reaches the main
// program and gets null.
TEST(Program, EnclosingMethodWalksUpToTheFirstMethod) {
  zym::test::World world;
  TRunWorld w;
  TClassSymbol* cls = world.Class(u"TA");
  TMethodSymbol* m = zym::test::World::Virtual(cls, u"M");
  auto body = MakeRef<TzymProcedure>(*w.Prog);
  body->AttachTo(m);
  auto inner = MakeRef<TzymProcedure>(static_cast<TzymProgram&>(*body));
  TzymProcedure* plain = w.AddRoutine(u"P");
  EXPECT_EQ(body->EnclosingMethod(), m);
  EXPECT_EQ(inner->EnclosingMethod(), m);
  EXPECT_EQ(plain->EnclosingMethod(), nullptr);
  EXPECT_EQ(w.Prog->EnclosingMethod(), nullptr);
  EXPECT_EQ(body->RoutineFullName(), u"TA.M");
}

// A call gets its own frame and its own flow status. The caller's status is put back afterwards,
// so an exit inside the body ends only that body.
TEST(Program, ACallOfABodyUsesFreshCellsAndRestoresTheFlowStatus) {
  TRunWorld w;
  TzymProcedure* f = w.AddRoutine(u"F");
  f->ReserveFrameCells(2);
  int runs = 0;
  TRunWorld::BodyBlock(f).AddStatement(MakeRef<TTestStmt>(NullPos, [&](TzymExecution& e) {
    ++runs;
    EXPECT_EQ(e.ActiveProgram, f);
    EXPECT_EQ(e.FlowStatus, fsNone);
    // A cell of a new frame must be empty. The next line leaves a text behind, which the caller
    // then expects to have been cleared.
    EXPECT_TRUE(e.Stack.LocalCell(0).IsEmpty());
    e.Stack.LocalCell(1) = Variant::Str(UnicodeString(u"local"));
    e.FlowStatus = fsExit;
  }));
  w.Add(w.At(1, 1), [&](TzymExecution& e) {
    int32_t top = e.Stack.TopIndex;
    // The status is set to a break on purpose, so that a call which merely reset it to none would
    // also be caught.
    e.FlowStatus = fsBreak;
    TTestCall call(w.At(1, 1), f->Routine());
    call.Execute(e);
    EXPECT_EQ(e.FlowStatus, fsBreak);  // the body's exit was its own
    EXPECT_EQ(e.Stack.TopIndex, top);
    EXPECT_TRUE(e.Stack.Cell(top + 1).IsEmpty());  // cleared when popped
    EXPECT_EQ(e.ActiveProgram, w.Prog.get());
    // Without this reset the surrounding main program would act on the break that the test had
    // set.
    e.FlowStatus = fsNone;
  });
  auto exec = w.NewExec();
  exec->RunWhole();
  // The checks inside the body count only if it ran, so the number of runs is verified too. An
  // empty message list shows that no run-time error was recorded on the way.
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(exec->Msgs().Count(), 0);
}

TEST(Program, AStopIsSeenBeforeABodyRunsAnything) {
  TRunWorld w;
  TzymProcedure* f = w.AddRoutine(u"F");
  f->ReserveFrameCells(4);
  int runs = 0;
  // The statement sits in the initialisation block, so the test covers the code of the routine
  // that runs first, before its main block.
  f->InitBlock->AddStatement(MakeRef<TTestStmt>(NullPos, [&](TzymExecution&) { ++runs; }));
  w.Add(w.At(1, 1), [&](TzymExecution& e) {
    int32_t top = e.Stack.TopIndex;
    e.Stop();
    TTestCall call(w.At(1, 1), f->Routine());
    // Even though the call is abandoned by an exception, the stack top and the number of active
    // calls have to return to their earlier values.
    EXPECT_THROW(call.Execute(e), EScriptStopped);
    EXPECT_EQ(e.Stack.TopIndex, top);
    EXPECT_EQ(e.ActiveCallCount(), 0);
  });
  auto exec = w.NewExec();
  exec->RunWhole();
  EXPECT_EQ(runs, 0);
}

// ---------------------------------------------------------------- folding initial assignments

// A data node that is no variable node (a field, an element, ...).
class TOtherData final : public TDataExpr {
 public:
  // The pointer only has to be well formed. The folding tests build and list statements with this
  // node but do not run them.
  TDataPtr DataPointer(TzymExecution& e) const override { return {&e.Stack.Cell(0), nullptr}; }
};

// Statements named by one letter and a digit: "a0" stores the Integer 0
// into a, "x2" the Float 2 into x, "c1" an Integer into c, "o1" into a data
// node that is no variable, "s" a statement that is no constant store,
// "A1" a plain (non-constant) assignment of 1 to a.
struct TFoldWorld {
  // Member order matters here: the body is created from w, and the four locals further down are
  // added to the table of the body by their initialisers.
  TRunWorld w;
  TzymProcedure* body = w.AddRoutine(u"F");
  // Statements are recognised by address. A fold that created a new node instead of moving the old
  // one would make the lookup in Listing throw.
  std::map<const TProgramExpr*, std::string> names;
  // The offset and the level are fixed before the symbol enters the table, so that a variable has
  // a known cell in the frame of the routine, which is at level 1.
  TDataSymbol* Local(const char16_t* name, TTypeSymbol* type, int32_t offset) {
    auto sym = MakeRef<TDataSymbol>(UnicodeString(name), type);
    sym->SetFrameOffset(offset);
    sym->SetNestLevel(1);
    body->BaseTable->AddSymbol(sym.get());
    return sym.get();
  }
  TDataSymbol* a = Local(u"a", w.Integer.get(), 0);
  TDataSymbol* b = Local(u"b", w.Integer.get(), 1);
  TDataSymbol* c = Local(u"c", w.Integer.get(), 2);
  TDataSymbol* x = Local(u"x", w.Float.get(), 3);

  Ref<TProgramExpr> Make(const std::string& name) {
    TzymProgram& p = *body;
    // Only one digit is read, so values run from 0 to 9. A name without a digit, such as s, gets
    // 0, which its statement does not use.
    const int64_t n = name.size() > 1 ? name[1] - '0' : 0;
    Ref<TProgramExpr> stmt;
    switch (name[0]) {
      case 'a': stmt = MakeRef<TAssignConstToIntegerVarExpr>(p, NullPos, TVarExpr::Create(a), nullptr, n); break;
      case 'b': stmt = MakeRef<TAssignConstToIntegerVarExpr>(p, NullPos, TVarExpr::Create(b), nullptr, n); break;
      case 'c': stmt = MakeRef<TAssignConstToIntegerVarExpr>(p, NullPos, TVarExpr::Create(c), nullptr, n); break;
      case 'x': stmt = MakeRef<TAssignConstToFloatVarExpr>(p, NullPos, TVarExpr::Create(x), nullptr, double(n)); break;
      case 'o': stmt = MakeRef<TAssignConstToIntegerVarExpr>(p, NullPos, MakeRef<TOtherData>(), nullptr, n); break;
      case 'A':
        stmt = MakeRef<TAssignExpr>(p, NullPos, TVarExpr::Create(a),
                                    CreateConstant(p, w.Integer.get(), Variant::Int(n)));
        break;
      default: stmt = MakeRef<TNullExpr>(NullPos); break;
    }
    names[stmt.get()] = name;
    return stmt;
  }
  static std::string Listing(const TFoldWorld& f, const TBlockExprBase& block) {
    std::string out;
    for (int32_t i = 0; i < block.Count(); ++i) out += (out.empty() ? "" : " ") + f.names.at(block.Statement(i));
    return out;
  }
};

// Splits at spaces and skips empty pieces. For a0 b0 it cuts at position 2, continues at 3 and
// takes the rest; empty text gives no words, which the cases with an empty block need.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// A leading constant store in the body replaces the initial store to the same variable, in the
// place of the initial one. With a0 b0 and a5 a6, a5 first replaces a0 and a6 then replaces a5,
// which leaves a6 b0 and an empty body. The scan stops at the first statement that is no constant
// store.
TEST(Program, FoldInitialAssignmentsMovesTheBodysLeadingStoresIntoTheInitialisations) {
  struct Case {
    const char* init;
    const char* block;
    const char* initAfter;
    const char* blockAfter;
  } cases[] = {
      {"a0 b0 x0", "a5 s", "a5 b0 x0", "s"},
      {"a0 b0 x0", "b1 a2 x3 s", "a2 b1 x3", "s"},
      {"a0 b0", "a5 a6", "a6 b0", ""},                // the last store wins
      {"a0 b0", "s a5", "a0 b0", "s a5"},             // only leading stores
      {"a0 b0", "a5 s b1", "a5 b0", "s b1"},
      {"a0 b0", "c1 a5 s", "a5 b0", "c1 s"},          // no partner: stays, scanning goes on
      {"a0 b0", "o1 a5", "a5 b0", "o1"},              // a target that is no variable stays
      {"a0 x0", "x7 a7", "a7 x7", ""},
      {"a0 A1", "a5", "a0 A1", "a5"},                 // an initialisation that is no constant store
      {"a0", "A1 a5", "a0", "A1 a5"},                 // the body starts with a plain assignment
      {"", "a5", "", "a5"},
      {"a0", "", "a0", ""},
  };
  for (const Case& c : cases) {
    // Each case needs a world of its own because the fold rewrites the initialisation block of the
    // routine as well as the block it is given.
    TFoldWorld f;
    for (const std::string& n : Words(c.init)) f.body->InitBlock->AddStatement(f.Make(n));
    auto block = MakeRef<TBlockExprNoTable>(NullPos);
    for (const std::string& n : Words(c.block)) block->AddStatement(f.Make(n));
    f.body->FoldInitialAssignments(*block);
    EXPECT_EQ(TFoldWorld::Listing(f, *f.body->InitBlock), c.initAfter) << c.init << " / " << c.block;
    EXPECT_EQ(TFoldWorld::Listing(f, *block), c.blockAfter) << c.init << " / " << c.block;
  }
}

TEST(Program, AMainProgramKeepsItsResourceStrings) {
  TRunWorld w;
  auto rs = MakeRef<TResourceStringSymbol>(UnicodeString(u"SHello"), w.String.get(), UnicodeString(u"Hello"));
  auto other = MakeRef<TResourceStringSymbol>(UnicodeString(u"SBye"), w.String.get(), UnicodeString(u"Bye"));
  w.Prog->ResourceStrings.Add(rs.get());
  w.Prog->ResourceStrings.Add(other.get());
  ASSERT_EQ(w.Prog->ResourceStrings.Count(), 2);
  EXPECT_EQ(w.Prog->ResourceStrings.Items(1), other.get());
  // The list compares symbols by identity, and a pointer it does not hold, including null, gives
  // -1.
  EXPECT_EQ(w.Prog->ResourceStrings.IndexOf(rs.get()), 0);
  EXPECT_EQ(w.Prog->ResourceStrings.IndexOf(nullptr), -1);
  EXPECT_EQ(rs->RefCount(), 2);  // the program holds one
  // Without a localizer the texts pass unchanged; with one, it answers.
  auto exec = w.NewExec();
  EXPECT_EQ(exec->TranslateSymbol(*rs), u"Hello");
  EXPECT_EQ(exec->TranslateText(UnicodeString(u"x")), u"x");
  class TUpper final : public IzymLocalizer {
   public:
    UnicodeString LocalizeSymbol(const TResourceStringSymbol& r) override { return u"<" + r.Value() + u">"; }
    UnicodeString LocalizeString(const UnicodeString& text) override { return u"[" + text + u"]"; }
  };
  // The localizer is taken over when an execution is created, so a second execution is made after
  // it has been set.
  w.Prog->InitialLocalizer = MakeRef<TUpper>();
  auto localized = w.NewExec();
  EXPECT_EQ(localized->Localizer(), w.Prog->InitialLocalizer.get());
  EXPECT_EQ(localized->TranslateSymbol(*rs), u"<Hello>");
  EXPECT_EQ(localized->TranslateText(UnicodeString(u"x")), u"[x]");
}

// ---------------------------------------------------------------- contracts of methods

// A Boolean condition that counts its tests.
class TCountedCondition final : public TTypedExpr {
 public:
  TCountedCondition(bool value, int* tests) : value_(value), tests_(tests) {}
  Variant Evaluate(TzymExecution& e) const override { return Variant::Bool(EvaluateBoolean(e)); }
  bool EvaluateBoolean(TzymExecution&) const override {
    ++*tests_;
    return value_;
  }

 private:
  bool value_;
  int* tests_;
};

// Three classes each redefine M, and the body belongs to the last one, TC. The members are
// initialised in the order they are declared, so each ancestor has its method before the next
// class is made.
struct TMethodChain {
  zym::test::World world;
  TRunWorld w;
  // Each class takes its ancestor's virtual methods when it is made.
  TClassSymbol* a = world.Class(u"TA");
  TMethodSymbol* am = zym::test::World::Virtual(a, u"M");
  TClassSymbol* b = world.Class(u"TB", a);
  TMethodSymbol* bm = zym::test::World::Override(b, am);
  TClassSymbol* c = world.Class(u"TC", b);
  TMethodSymbol* cm = zym::test::World::Override(c, bm);
  Ref<TzymProcedure> body = MakeRef<TzymProcedure>(*w.Prog);

  TMethodChain() { body->AttachTo(cm); }

  template <class Cond>
  void AddCondition(TMethodSymbol* m, Ref<TTypedExpr> test, const char16_t* message) {
    // The temporary references end with this statement, so the condition and the method have to
    // take references of their own to what they are given.
    m->AddCondition(MakeRef<Cond>(w.At(2, 1), test.get(), MakeRef<TTestString>(UnicodeString(message)).get()).get());
  }
  // The text `checks` fails with, or empty.
  static UnicodeString Failure(TSourceConditions& checks) {
    // The conditions run in a separate execution. Only a failed assertion is turned into text; any
    // other exception reaches the test and fails it.
    TTestWorld t;
    try {
      checks.Evaluate(*t.Exec);
    } catch (const EScriptAssertionFailed& e) {
      return TrimAssertionText(e.Message());
    }
    return {};
  }
};

// All three conditions would fail, so the text shows which one is consulted. It is the one of TA,
// the root of the chain, and not that of TB or the method's own.
TEST(Program, AnOverridingMethodIsCheckedAgainstItsRootsPreconditions) {
  TMethodChain ch;
  ch.AddCondition<TPreConditionSymbol>(ch.am, MakeRef<TTestBoolean>(false), u"root");
  ch.AddCondition<TPreConditionSymbol>(ch.bm, MakeRef<TTestBoolean>(false), u"middle");
  TSourceMethodPreConditions checks(*ch.body);
  checks.Add({ch.w.At(3, 1), MakeRef<TTestBoolean>(false), MakeRef<TTestString>(UnicodeString(u"own"))});
  EXPECT_EQ(TMethodChain::Failure(checks), u"Pre-condition failed in TA.M, root");

  // A method that overrides nothing is checked against its own list.
  auto plainBody = MakeRef<TzymProcedure>(*ch.w.Prog);
  plainBody->AttachTo(zym::test::World::Virtual(ch.c, u"N"));
  TSourceMethodPreConditions own(*plainBody);
  own.Add({ch.w.At(3, 1), MakeRef<TTestBoolean>(false), MakeRef<TTestString>(UnicodeString(u"own"))});
  EXPECT_EQ(TMethodChain::Failure(own), u"Pre-condition failed in TC.N, own");
}

// Postconditions add up along the chain, checked from the overriding method towards the root. The
// failing precondition on TB must not show up, because only the postconditions of the ancestors
// are collected.
TEST(Program, AnOverridingMethodIsCheckedAgainstEveryPostconditionUpItsChain) {
  TMethodChain ch;
  int ownTests = 0;
  Ref<TTypedExpr> own = MakeRef<TCountedCondition>(true, &ownTests);
  ch.AddCondition<TPostConditionSymbol>(ch.cm, own, u"own");
  ch.AddCondition<TPreConditionSymbol>(ch.bm, MakeRef<TTestBoolean>(false), u"not a postcondition");
  ch.AddCondition<TPostConditionSymbol>(ch.bm, MakeRef<TTestBoolean>(true), u"middle");
  ch.AddCondition<TPostConditionSymbol>(ch.am, MakeRef<TTestBoolean>(false), u"root");
  TSourceMethodPostConditions checks(*ch.body);
  // The same condition node is registered here and on the method symbol, so a full check runs it
  // twice, which the counter confirms below.
  checks.Add({ch.w.At(3, 1), own, MakeRef<TTestString>(UnicodeString(u"own"))});
  EXPECT_EQ(TMethodChain::Failure(checks), u"Post-condition failed in TA.M, root");
  EXPECT_EQ(ownTests, 2);  // the method's own postcondition, in both forms

  // TA still fails too, but TB is nearer to the overriding method and is reached first, so its
  // message is the one reported.
  ch.AddCondition<TPostConditionSymbol>(ch.bm, MakeRef<TTestBoolean>(false), u"middle fails");
  EXPECT_EQ(TMethodChain::Failure(checks), u"Post-condition failed in TB.M, middle fails");
}

// ---------------------------------------------------------------- external routines, compiler execution

TEST(Program, AnUnhandledExternalRoutineIsARunTimeError) {
  TRunWorld w;
  auto ext = MakeRef<TSourceFuncSymbol>(UnicodeString(u"Ext"), rkProcedure, int16_t(1));
  ext->SetExternal(true);
  ext->SetExecutable(MakeRef<TExternalFuncHandler>().get());
  w.Prog->BaseTable->AddSymbol(ext.get());
  w.Main().AddStatement(MakeRef<TTestCall>(w.At(4, 2), ext.get()));
  auto exec = w.NewExec();
  exec->RunWhole();
  ASSERT_EQ(exec->Msgs().Count(), 1);
  auto& m = static_cast<TRuntimeErrorMessage&>(*exec->Msgs().GetMsg(0));
  EXPECT_EQ(m.Text(), u"Unhandled call to external symbol \"Ext\" from [line: 4, column: 2] in Ext");
  EXPECT_EQ(m.Pos().Line, 4);
}

// This execution serves the compiler, for example to fold constants. Run-time errors raised there
// go to the compiler's message list and count as compile errors.
TEST(Program, TheCompilersExecutionForwardsMessagesAndHasNoCallStack) {
  TzymCompileMessageList compileMsgs;
  auto exec = MakeRef<TzymCompilerExecution>(nullptr, &compileMsgs);
  EXPECT_EQ(exec->Stack.Params.StackChunkSize, 512);
  EXPECT_EQ(exec->Stack.Params.MaxRecursionDepth, 1024);
  EXPECT_EQ(exec->Stack.CellLimit, 134217727);
  EXPECT_EQ(exec->ProgramState(), psRunning);
  ASSERT_NE(FlowStateOf(*exec), nullptr);  // folded blocks and handlers have their state
  auto call = MakeRef<TNullExpr>(NullPos);
  // Entering a call leaves no trace here, so the count stays 0 and the captured stack is empty.
  // LeaveCall has to cope with that and is still called to keep the pair balanced.
  exec->EnterCall(call.get());
  EXPECT_EQ(exec->ActiveCallCount(), 0);
  EXPECT_TRUE(exec->CaptureCallStack().empty());
  exec->LeaveCall();
  exec->Msgs().AppendRuntimeError(UnicodeString(u"folded badly"));
  ASSERT_EQ(compileMsgs.Count(), 1);
  EXPECT_TRUE(compileMsgs.ErrorsFound());
  EXPECT_EQ(compileMsgs.GetMsg(0)->Text(), u"folded badly");
}

// Replacing changes the first entry only, so after c has taken the place of a and one entry is
// dropped, b remains.
TEST(Program, ExceptionContextsDropAndReplaceTheirFirstEntries) {
  auto a = MakeRef<TNullExpr>(NullPos), b = MakeRef<TNullExpr>(NullPos), c = MakeRef<TNullExpr>(NullPos);
  TzymExceptionContext ctx{{{a.get(), nullptr}, {b.get(), nullptr}}};
  ctx.ReplaceFirstExpr(c.get());
  EXPECT_EQ(ctx.CallStack[0].Expr, c.get());
  ctx.DropFirst(1);
  ASSERT_EQ(ctx.CallStack.size(), 1u);
  EXPECT_EQ(ctx.CallStack[0].Expr, b.get());
  // Asking for more entries than there are simply empties the stack: 5 are requested while 1 is
  // left.
  ctx.DropFirst(5);
  EXPECT_TRUE(ctx.CallStack.empty());
}

}  // namespace
