// Register code: which routine bodies the lowering translates and how, the
// table from instruction to statement, and runs that compare both paths.
#include <zym/zym.h>

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
