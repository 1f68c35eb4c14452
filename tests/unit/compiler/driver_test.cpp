// The compiler's frame: the compile entry, the top level of a script and
// the messages faults of the source become.
#include <gtest/gtest.h>

#include "support/compile_world.h"

namespace zym::testing {
namespace {

TEST(CompilerDriver, EmptyScriptCompilesIntoARunnableProgram) {
  TCompileWorld w;
  for (const char16_t* src : {u"", u"   ", u"// only a comment\n", u";"}) {
    Ref<TzymMainProgram> prog = w.Compile(src);
    EXPECT_EQ(TCompileWorld::Messages(*prog), "");
    ASSERT_TRUE(prog->MainBlock);
    TCompiledRun run(*prog);
    EXPECT_EQ(run.RuntimeMessages(), "");
  }
}

struct TMessageCase {
  const char16_t* Source;
  const char* Messages;
};

TEST(CompilerDriver, TopLevelItems) {
  const TMessageCase cases[] = {
      {u"var a := 1; a := 2; var b := a; begin b := 3 end; const c = 4;", ""},
      {u"begin end.", ""},
      {u"begin end. garbage ( [", ""},
      {u"end.", "E 1:1 Unexpected END\nE 1:4 \";\" expected."},
      {u"var a := 1 var b := 2;", "E 1:12 \";\" expected."},
      // Declarations whose readers do not exist yet stop with a message of
      // their own instead of a misleading one.
      {u"type T = Integer; var v: T := 1;", ""},
      {u"type T = class end;", ""},
      {u"procedure P; begin end;", ""},
      {u"function F: Integer; begin end;", ""},
      // Calls are not compiled yet: a routine name reads as an unknown one.
      {u"PrintLn('x');", "E 1:1 Unknown name \"PrintLn\""},
      {u"var r := function: Integer begin end;", "E 1:10 Local procedure/function can't be used as delegate"},
  };
  TCompileWorld w;
  for (const TMessageCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    EXPECT_EQ(TCompileWorld::Messages(*w.Compile(c.Source)), c.Messages);
  }
}

TEST(CompilerDriver, TheFilterAppliesToTheMainSourceAndLinesAreCounted) {
  TCompileWorld w;
  w.Setup.Filter = [](const UnicodeString& text) { return text + u"\nr := r * 2;"; };
  Ref<TzymMainProgram> prog = w.Compile(u"var r := 21;");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  EXPECT_EQ(prog->SourceLineCount(), 2);
  EXPECT_EQ(prog->SourceFiles().MainScript()->Code.ToUtf8(), "var r := 21;\nr := r * 2;");
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"r").ToInt64(), 42);
}

TEST(CompilerDriver, AProgramWithErrorsDoesNotRun) {
  TCompileWorld w;
  Ref<TzymMainProgram> prog = w.Compile(u"var r := 'a' + 1;");
  EXPECT_TRUE(prog->Msgs().ErrorsFound());
  EXPECT_THROW(prog->NewExecution(), Exception);
  // The compiler is ready for the next source.
  EXPECT_EQ(TCompileWorld::Messages(*w.Compile(u"var r := 1;")), "");
}

TEST(CompilerDriver, CompilingIntoAProgramKeepsItsSymbols) {
  TCompileWorld w;
  Ref<TzymMainProgram> prog = w.Compile(u"var x: Integer; x := 5; const c = 10;");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  w.Compiler.CompileInto(*prog, u"var y := x + c; x := x + 1;", w.Setup);
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  EXPECT_EQ(prog->SourceFiles().MainScript()->Code.ToUtf8(), "var y := x + c; x := x + 1;");
  // The old statements are gone; the default initialisations stay.
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"x").ToInt64(), 1);
  EXPECT_EQ(run.Global(u"y").ToInt64(), 10);
  // Faults of the new text go to the program's list.
  w.Compiler.CompileInto(*prog, u"var z := 1 div 0;", w.Setup);
  EXPECT_EQ(TCompileWorld::Messages(*prog), "E 0:0 Division by zero");
}

TEST(CompilerDriver, ASetupWithoutSystemTableIsAHostFault) {
  TCompileWorld w;
  w.Setup.SystemTable = nullptr;
  EXPECT_THROW(w.Compile(u"var r := 1;"), EAssertionFailed);
}

class TUpperLocalizer final : public IzymLocalizer {
 public:
  UnicodeString LocalizeSymbol(const TResourceStringSymbol& rs) override { return rs.Value() + u"!"; }
  UnicodeString LocalizeString(const UnicodeString& text) override { return text; }
};

TEST(CompilerDriver, TheProgramGetsTheConfiguredLocalizer) {
  TCompileWorld w;
  EXPECT_FALSE(w.Compile(u"")->InitialLocalizer);
  w.Setup.Localizer = MakeRef<TUpperLocalizer>();
  Ref<TzymMainProgram> prog = w.Compile(u"resourcestring rs = 'hello'; var r := rs + '?';");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  EXPECT_EQ(prog->InitialLocalizer.get(), w.Setup.Localizer.get());
  // Resource strings are translated when they are read.
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"r").ToString().ToUtf8(), "hello!?");
}

TEST(CompilerDriver, SmokeArithmetic) {
  TCompileWorld w;
  Ref<TzymMainProgram> prog = w.Compile(u"var x := 1 + 2 * 3;");
  EXPECT_EQ(TCompileWorld::Messages(*prog), "");
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"x").ToInt64(), 7);
}

}  // namespace
}  // namespace zym::testing
