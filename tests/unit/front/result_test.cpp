// The default result type: its text buffer, the "Print" and "PrintLn"
// procedures it declares, and what they write during a run.
#include <gtest/gtest.h>

#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/front/engine.h"
#include "zym/front/host_components.h"
#include "zym/front/print_functions.h"
#include "zym/front/result_types.h"
#include "support/test_world.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"

using namespace zym;
using namespace zym::testing;

namespace {

// A table that sees a "Variant" type, as a unit table over the system
// table does.
struct TOutputTable {
  Ref<TSystemSymbolTable> System = MakeRef<TSystemSymbolTable>();
  Ref<TUnitSymbolTable> Table;
  TOutputTable() {
    auto variant = MakeRef<TBaseVariantSymbol>();
    System->AddSymbol(variant.get());
    System->TypVariant = variant.get();
    Table = MakeRef<TUnitSymbolTable>(System.get());
  }
  TFuncSymbol* Routine(const char16_t* name) const {
    return static_cast<TFuncSymbol*>(Table->LookupHere(name, &TFuncSymbol::StaticClass()));
  }
};

// Calls `routine` with one argument the way a call node does: the argument
// sits just below the callee's frame base.
void CallWith(TzymExecution& exec, TFuncSymbol* routine, const Variant& arg) {
  Variant* cell = exec.Stack.Reserve(1);
  *cell = arg;
  const int32_t oldBase = exec.Stack.EnterFrame(1);
  try {
    routine->Executable()->Invoke(exec, routine);
  } catch (...) {
    exec.Stack.LeaveFrame(1, oldBase);
    exec.Stack.Drop(1);
    throw;
  }
  exec.Stack.LeaveFrame(1, oldBase);
  exec.Stack.Drop(1);
}

TEST(DefaultResult, AppendsClearsAndKnowsItsType) {
  TzymDefaultResultType type;
  Ref<TzymResult> r = type.NewOutput();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->ResultType(), &type);
  auto& text = static_cast<TzymDefaultResult&>(*r);
  EXPECT_TRUE(text.ToString().IsEmpty());
  text.AppendText(UnicodeString(u"ab"));
  r->AddString(UnicodeString(u"c"));
  EXPECT_EQ(text.ToString(), UnicodeString(u"abc"));
  // An answered text is a snapshot: later appends don't change it.
  UnicodeString snapshot = text.ToString();
  text.AppendText(UnicodeString(u"d"));
  EXPECT_EQ(snapshot, UnicodeString(u"abc"));
  text.Clear();
  EXPECT_TRUE(text.ToString().IsEmpty());
  // Each output is a new object.
  EXPECT_NE(type.NewOutput().get(), r.get());
}

TEST(DefaultResultType, DeclaresPrintAndPrintLnWithOneVariantParameter) {
  TOutputTable t;
  TzymDefaultResultType type;
  type.DeclareOutputRoutines(*t.Table);
  EXPECT_EQ(t.Table->SymbolTotal(), 2);
  for (const char16_t* name : {u"Print", u"PrintLn"}) {
    SCOPED_TRACE(UnicodeString(name).ToUtf8());
    TFuncSymbol* f = t.Routine(name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Kind(), rkProcedure);
    ASSERT_EQ(f->ParamTotal(), 1);
    EXPECT_EQ(f->Param(0)->Name(), UnicodeString(u"v"));
    EXPECT_EQ(f->Param(0)->SymType(), t.System->TypVariant);
    ASSERT_NE(f->Executable(), nullptr);
  }
  EXPECT_TRUE(IsExactly<TPrintFunction>(*t.Routine(u"Print")->Executable()));
  EXPECT_TRUE(IsExactly<TPrintLnFunction>(*t.Routine(u"PrintLn")->Executable()));
}

TEST(DefaultResultType, ATableWithoutVariantRefusesTheRoutines) {
  auto table = MakeRef<TUnitSymbolTable>();
  TzymDefaultResultType type;
  try {
    type.DeclareOutputRoutines(*table);
    FAIL() << "expected EGenerationError";
  } catch (const EGenerationError& e) {
    EXPECT_EQ(e.Message(), UnicodeString(u"Type \"Variant\" not found for parameter \"v\" of function \"Print\""));
  }
}

// The edge case of the engine's unit: PrintLn('a') then Print(1).
TEST(PrintRoutines, WriteTheirTextToTheRunsResult) {
  TOutputTable t;
  TzymDefaultResultType type;
  type.DeclareOutputRoutines(*t.Table);
  TFuncSymbol* print = t.Routine(u"Print");
  TFuncSymbol* printLn = t.Routine(u"PrintLn");

  struct Case {
    const char* name;
    std::vector<std::pair<bool, Variant>> calls;  // (PrintLn?, argument)
    const char16_t* expect;
  };
  const Case cases[] = {
      {"PrintLn('a'); Print(1)", {{true, Variant::Str(UnicodeString(u"a"))}, {false, Variant::Int(1)}}, u"a\r\n1"},
      {"Print(1.5); Print(True)", {{false, Variant::Float(1.5)}, {false, Variant::Bool(true)}}, u"1.5True"},
      {"PrintLn of an empty value", {{true, Variant()}}, u"\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto program = MakeRef<TzymMainProgram>(nullptr, &type, TStackParameters{});
    auto block = MakeRef<TTestBlock>(NullPos);
    for (const auto& [ln, arg] : c.calls) {
      TFuncSymbol* routine = ln ? printLn : print;
      Variant value = arg;
      block->AddStatement(MakeRef<TTestStmt>(NullPos, [routine, value](TzymExecution& exec) {
        CallWith(exec, routine, value);
      }));
    }
    program->MainBlock = block;
    Ref<IzymProgramExecution> exec = program->NewExecution();
    exec->RunWhole();
    EXPECT_EQ(exec->Msgs().Count(), 0) << exec->Msgs().Describe().ToUtf8();
    ASSERT_NE(exec->Output(), nullptr);
    EXPECT_EQ(exec->Output()->ToString(), UnicodeString(c.expect));
  }
}

TEST(PrintRoutines, AnExecutionWithoutResultWritesNothingAndDoesNotFail) {
  TOutputTable t;
  TzymDefaultResultType type;
  type.DeclareOutputRoutines(*t.Table);
  TTestWorld world;
  EXPECT_NO_THROW(CallWith(*world.Exec, t.Routine(u"PrintLn"), Variant::Int(5)));
  EXPECT_EQ(world.Exec->Stack.TopIndex, 0);
}

// A program may outlive the result type it was compiled with: the engine
// whose configuration holds the default one, or a host's own. Its later
// runs then have no result (and write nowhere) instead of using the gone
// object.
TEST(ResultTypeLink, AProgramOutlivesItsResultType) {
  for (bool hostType : {false, true}) {
    SCOPED_TRACE(hostType ? "a host's result type" : "the engine's default result type");
    Ref<TZymScript> engine = MakeRef<TZymScript>();
    auto own = std::make_unique<TzymDefaultResultType>();
    if (hostType) engine->Config().SetResultType(own.get());
    Ref<IzymProgram> program = engine->Compile(UnicodeString(u"PrintLn('hello');"));
    ASSERT_FALSE(program->Msgs().ErrorsFound()) << program->Msgs().Describe().ToUtf8();
    TzymMainProgram& main = *program->ProgramInstance();
    {
      Ref<IzymProgramExecution> exec = program->NewExecution();
      exec->RunWhole();
      ASSERT_NE(exec->Output(), nullptr);
      EXPECT_EQ(exec->Output()->ToString(), u"hello\r\n");
    }
    if (hostType) own.reset();
    engine = nullptr;
    EXPECT_EQ(main.ResultType, nullptr);
    Ref<IzymProgramExecution> exec = program->NewExecution();
    exec->RunWhole();
    EXPECT_EQ(exec->Msgs().Count(), 0) << exec->Msgs().Describe().ToUtf8();
    EXPECT_EQ(exec->Output(), nullptr);
    exec = nullptr;
    program->Close();
  }
}

// The same for the run-time file system a host set: gone before the
// program, it is forgotten and runs use the operating system's.
class TCountingFileSystem final : public TzymCustomFileSystem {
 public:
  Ref<TRefCountedObject> AllocateFileSystem() override {
    ++Allocated;
    return nullptr;
  }
  int Allocated = 0;
};

TEST(ResultTypeLink, AProgramOutlivesItsRuntimeFileSystem) {
  Ref<TZymScript> engine = MakeRef<TZymScript>();
  auto fs = std::make_unique<TCountingFileSystem>();
  engine->Config().SetRuntimeFileSystem(fs.get());
  Ref<IzymProgram> program = engine->Compile(UnicodeString(u"PrintLn('x');"));
  ASSERT_FALSE(program->Msgs().ErrorsFound()) << program->Msgs().Describe().ToUtf8();
  TzymMainProgram& main = *program->ProgramInstance();
  program->NewExecution()->RunWhole();
  EXPECT_EQ(fs->Allocated, 1);
  fs.reset();
  EXPECT_EQ(main.RuntimeFileSystem, nullptr);
  Ref<IzymProgramExecution> exec = program->NewExecution();
  exec->RunWhole();
  EXPECT_EQ(exec->Msgs().Count(), 0) << exec->Msgs().Describe().ToUtf8();
  exec = nullptr;
  program->Close();
}

}  // namespace
