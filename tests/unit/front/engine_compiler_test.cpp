// The engine's compiler behind the front door: an engine made with the
// default hooks compiles through it, against the system unit's operators
// and the configured units, and CompileInto reads into an existing program.
#include <gtest/gtest.h>

#include "zym/exec/execution.h"
#include "zym/exec/program.h"
#include "zym/front/engine.h"
#include "zym/front/result_types.h"

using namespace zym;

namespace {

UnicodeString RunOutput(IzymProgram& program) {
  Ref<IzymProgramExecution> exec = program.NewExecution();
  exec->RunWhole();
  UnicodeString out = exec->Output()->ToString() + exec->Msgs().Describe();
  exec->Close();
  return out;
}

}  // namespace

TEST(CompileBackend, EveryEngineCompilesThroughTheEngineCompiler) {
  auto engine = MakeRef<TZymScript>();
  ASSERT_NE(engine->Compiler(), nullptr);
  Ref<IzymProgram> program = engine->Compile(UnicodeString(u"var x := 2;\nPrintLn(x + 1);\nPrint('a' + 'b');"));
  ASSERT_EQ(program->Msgs().Describe(), UnicodeString());
  EXPECT_EQ(RunOutput(*program), UnicodeString(u"3\r\nab"));
  EXPECT_EQ(program->SourceLineCount(), 3);
  program->Close();
}

TEST(CompileBackend, FaultsOfTheSourceAreMessagesAndTheStateIsClearedForTheNextCompile) {
  auto engine = MakeRef<TZymScript>();
  Ref<IzymProgram> bad = engine->Compile(UnicodeString(u"PrintLn(1, 2);"));
  EXPECT_EQ(bad->Msgs().Describe(), UnicodeString(u"Syntax Error: Too many arguments! [line: 1, column: 1]\r\n"));
  bad->Close();
  Ref<IzymProgram> good = engine->Compile(UnicodeString(u"PrintLn('ok');"));
  ASSERT_EQ(good->Msgs().Describe(), UnicodeString());
  EXPECT_EQ(RunOutput(*good), UnicodeString(u"ok\r\n"));
  good->Close();
}

TEST(CompileBackend, CompileIntoKeepsTheProgramsSymbols) {
  auto engine = MakeRef<TZymScript>();
  Ref<IzymProgram> program = engine->Compile(UnicodeString(u"var n: Integer;"));
  ASSERT_EQ(program->Msgs().Describe(), UnicodeString());
  engine->CompileInto(program.get(), UnicodeString(u"n := 40;\nPrintLn(n + 2);"));
  ASSERT_EQ(program->Msgs().Describe(), UnicodeString());
  EXPECT_EQ(RunOutput(*program), UnicodeString(u"42\r\n"));
  program->Close();
}

TEST(CompileBackend, UnitsComeFromTheRequestsUnitList) {
  // Without the engine's own unit "Default" Print and PrintLn are unknown.
  auto engine = MakeRef<TZymScript>();
  engine->DetachUnit(engine.get());
  Ref<IzymProgram> program = engine->Compile(UnicodeString(u"PrintLn(1);"));
  EXPECT_EQ(program->Msgs().Describe(),
            UnicodeString(u"Syntax Error: Unknown name \"PrintLn\" [line: 1, column: 1]\r\n"));
  program->Close();
}
