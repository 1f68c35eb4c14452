// Register code: which routine bodies the lowering translates and how, the
// table from instruction to statement, and runs that compare both paths.
#include <zym/zym.h>

#include <gtest/gtest.h>

#include <string>

#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/exec/reg_code.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_table.h"

namespace {

using zym::Ref;
using zym::UnicodeString;

struct TCompiled {
  Ref<zym::TZymScript> engine;
  Ref<zym::IzymProgram> program;
};

TCompiled Compile(const char16_t* source, bool forceTree = false) {
  TCompiled c;
  c.engine = zym::MakeRef<zym::TZymScript>();
  c.engine->Config().SetForceTree(forceTree);
  c.program = c.engine->Compile(UnicodeString(source));
  EXPECT_EQ(c.program->Msgs().Count(), 0) << c.program->Msgs().Describe().ToUtf8();
  return c;
}

const zym::TzymProcedure* Body(const TCompiled& c, const char16_t* name) {
  zym::TSymbol* sym = c.program->MainTable()->LookupHere(name);
  if (!sym || !sym->IsOfClass(zym::TFuncSymbol::StaticClass())) return nullptr;
  zym::IExecutable* x = static_cast<zym::TFuncSymbol*>(sym)->Executable();
  if (!x || !IsExactly<zym::TzymProcedureExecutable>(*x)) return nullptr;
  return static_cast<zym::TzymProcedureExecutable*>(x)->Body();
}

int CountOps(const zym::TRegCode& code, zym::TRegOp op) {
  int n = 0;
  for (const zym::TRegInsn& i : code.Insns) n += i.Op == op;
  return n;
}

UnicodeString RunText(const TCompiled& c) {
  Ref<zym::IzymProgramExecution> run = c.program->RunWhole();
  return run->Output()->ToString() + run->Msgs().Describe();
}

TEST(RegisterCode, LowersIntegerRecursionWithoutTreeNodes) {
  TCompiled c = Compile(
      u"function Fib(n: Integer): Integer; begin"
      u"  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2); end;"
      u"PrintLn(Fib(20));");
  const zym::TzymProcedure* fib = Body(c, u"Fib");
  ASSERT_TRUE(fib);
  ASSERT_TRUE(fib->RegCode);
  const zym::TRegCode& code = *fib->RegCode;
  // The two calls run in the interpreter; the tree is only their fallback.
  EXPECT_EQ(CountOps(code, zym::roCall), 2);
  // Their arguments are pure, so the call itself tests its target.
  EXPECT_EQ(CountOps(code, zym::roCallCheck), 0);
  // Temporaries are reused once read: a call's result takes its argument's.
  EXPECT_EQ(code.TempCount, 2);
  EXPECT_EQ(code.TreeNodes, 2);
  EXPECT_EQ(CountOps(code, zym::roTreeExec), 0);
  EXPECT_EQ(code.Insns.back().Op, zym::roRet);
  EXPECT_EQ(RunText(c), u"6765\r\n");
}

// Bodies the lowering leaves to the tree: conditions, nesting beyond its
// depth, and every body when the configuration forces the tree.
TEST(RegisterCode, LeavesSomeBodiesToTheTree) {
  struct {
    const char16_t* source;
    bool forceTree;
    bool lowered;
  } cases[] = {
      {u"function F(n: Integer): Integer; begin Result := n + 1; end; PrintLn(F(1));", false, true},
      {u"function F(n: Integer): Integer; begin Result := n + 1; end; PrintLn(F(1));", true, false},
      {u"function F(n: Integer): Integer; require n > 0; begin Result := n + 1; end; PrintLn(F(1));", false, false},
      {u"function F(n: Integer): Integer; begin Result := n + 1; ensure Result > 0; end; PrintLn(F(1));", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(UnicodeString(c.source).ToUtf8() + (c.forceTree ? " (tree forced)" : ""));
    TCompiled compiled = Compile(c.source, c.forceTree);
    const zym::TzymProcedure* f = Body(compiled, u"F");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->RegCode != nullptr, c.lowered);
    EXPECT_EQ(RunText(compiled), u"2\r\n");
  }
  // Expressions nested deeper than the lowering goes.
  std::u16string deep = u"var x := 1; function F(n: Integer): Integer; begin Result := n";
  for (int i = 0; i < 100; ++i) deep += u" + x";
  deep += u"; end; PrintLn(F(1));";
  TCompiled compiled = Compile(deep.c_str());
  const zym::TzymProcedure* f = Body(compiled, u"F");
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->RegCode);
  EXPECT_EQ(RunText(compiled), u"101\r\n");
}

// Each instruction names the statement the tree records as the failure
// point of an exception raised there: the statement of the innermost
// statement list, none for code outside of any list.
TEST(RegisterCode, InstructionsNameTheirStatements) {
  TCompiled c = Compile(
      u"function F(a, b: Integer): Integer;\n"
      u"begin\n"
      u"  Result := a + 1;\n"
      u"  Result := Result div b;\n"
      u"end;\n"
      u"function G(a: Integer): Integer;\n"
      u"begin\n"
      u"  if a > 0 then Result := a div (a - a) else Result := 0;\n"
      u"end;\n"
      u"PrintLn(F(1, 1) + G(0));");
  const zym::TzymProcedure* f = Body(c, u"F");
  const zym::TzymProcedure* g = Body(c, u"G");
  ASSERT_TRUE(f && f->RegCode && g && g->RegCode);
  const zym::TRegCode& fc = *f->RegCode;
  bool sawDiv = false;
  for (size_t i = 0; i < fc.Insns.size(); ++i) {
    if (fc.Insns[i].Op != zym::roDivI) continue;
    sawDiv = true;
    ASSERT_TRUE(fc.FailureStatements[i]);
    EXPECT_EQ(fc.FailureStatements[i]->Position().Line, 4);
  }
  EXPECT_TRUE(sawDiv);
  // G's body is its if statement alone: no list, so no statement of its own.
  for (const zym::TExprBase* s : g->RegCode->FailureStatements) EXPECT_EQ(s, nullptr);
  EXPECT_EQ(RunText(c), u"2\r\n");
}

// A debugger sees the statements of every body: with one attached, bodies
// run on the tree.
class TLineDebugger final : public zym::IDebugger {
 public:
  void DebugBegin(zym::TzymExecution&) override {}
  void DebugStep(zym::TzymExecution&, const zym::TExprBase* x) override {
    if (x) Lines += std::to_string(x->Position().Line) + " ";
    last_ = x;
  }
  void DebugEnd(zym::TzymExecution&) override {}
  void DebugEnterCall(zym::TzymExecution&, const zym::TExprBase*) override { ++Calls; }
  void DebugLeaveCall(zym::TzymExecution&, const zym::TzymExprLocation&) override {}
  const zym::TExprBase* DebugLastStep() override { return last_; }
  std::string Lines;
  int Calls = 0;

 private:
  const zym::TExprBase* last_ = nullptr;
};

TEST(RegisterCode, ADebuggedRunStepsThroughTheTree) {
  TCompiled c = Compile(
      u"function Twice(n: Integer): Integer;\n"
      u"begin\n"
      u"  if n > 0 then\n"
      u"    Result := Twice(n - 1) + 2\n"
      u"  else\n"
      u"    Result := 0;\n"
      u"end;\n"
      u"PrintLn(Twice(2));");
  ASSERT_TRUE(Body(c, u"Twice")->RegCode);
  auto dbg = zym::MakeRef<TLineDebugger>();
  Ref<zym::IzymProgramExecution> run = c.program->NewExecution();
  run->SetDebugger(dbg.get());
  run->RunWhole();
  EXPECT_EQ(run->Msgs().Count(), 0);
  EXPECT_EQ(run->Output()->ToString(), u"4\r\n");
  // Three calls of Twice and PrintLn; each call of Twice steps through its
  // body, its if statement and the branch taken.
  EXPECT_EQ(dbg->Calls, 4);
  EXPECT_EQ(dbg->Lines, "8 2 3 4 2 3 4 2 3 6 ");
}

// Short routines without calls or loops are copied into their callers; a
// fault inside a copy reports the call as a real call would.
TEST(RegisterCode, CopiesLeafRoutinesIntoTheirCallers) {
  const char16_t* cases[] = {
      u"function Q(a, b: Integer): Integer; begin Result := a div b + 1; end;\n"
      u"function P(n: Integer): Integer; var i: Integer; begin Result := 0;\n"
      u"  for i := 1 to n do Result := Result + Q(i, 3 - i); end;\n"
      u"PrintLn(P(2)); PrintLn(P(5));",
      u"type TV = record x, y: Float; end;\n"
      u"procedure Scale(var r: TV; a: TV; k: Float); begin r.x := a.x * k; r.y := a.y / k; end;\n"
      u"function P(k: Float): Float; var v: TV; begin v.x := 1; v.y := 2; Scale(v, v, k); Scale(v, v, k);\n"
      u"  Result := v.x + v.y; end;\n"
      u"PrintLn(P(2)); PrintLn(P(0));",
  };
  for (const char16_t* source : cases) {
    SCOPED_TRACE(UnicodeString(source).ToUtf8());
    TCompiled lowered = Compile(source);
    const zym::TzymProcedure* p = Body(lowered, u"P");
    ASSERT_TRUE(p && p->RegCode);
    EXPECT_FALSE(p->RegCode->Inlines.empty());
    EXPECT_EQ(CountOps(*p->RegCode, zym::roCall), 0);
    TCompiled tree = Compile(source, true);
    const UnicodeString text = RunText(lowered);
    EXPECT_EQ(text, RunText(tree));
    // Both end with a fault inside the copied routine, named with its call.
    EXPECT_NE(text.ToUtf8().find("Runtime Error: "), std::string::npos) << text.ToUtf8();
  }
}

}  // namespace
