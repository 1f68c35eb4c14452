// Anonymous routines with closures allowed: they are nested in the routine
// that holds them, run as values, and see that routine's variables while
// it is active.
#include <zym/zym.h>

#include <gtest/gtest.h>

namespace {

TEST(AnonymousRoutines, RunAsValuesWhenClosuresAreAllowed) {
  struct {
    const char16_t* source;
    const char16_t* output;
  } cases[] = {
      {u"type TP = procedure; var p: TP := procedure begin PrintLn('called'); end; p(); p;", u"called\r\ncalled\r\n"},
      {u"type TF = function(x: Integer): Integer;"
       u"var f: TF := function(x: Integer): Integer begin Result := x * 3; end;"
       u"PrintLn(f(4));",
       u"12\r\n"},
      {u"type TF = function(x: Integer): Integer;"
       u"procedure Apply(f: TF; n: Integer); begin PrintLn(f(n)); end;"
       u"Apply(function(x: Integer): Integer begin Result := x + 1; end, 9);",
       u"10\r\n"},
      // The routine holding the value is active while it runs.
      {u"type TF = function: Integer;"
       u"procedure Outer; var k: Integer; f: TF; begin k := 5;"
       u"  f := function: Integer begin Result := k * 2; end; PrintLn(f()); end; Outer;",
       u"10\r\n"},
      // A lambda takes the parameters and the result type of the routine
      // type expected.
      {u"type TF = function(x: Integer): Integer;"
       u"var f: TF := lambda(x: Integer): Integer => x * 2; PrintLn(f(21));"
       u"var g: TF; g := lambda(x) => x + 1; PrintLn(g(1));"
       u"var h := lambda: String => 'five'; PrintLn(h());",
       u"42\r\n2\r\nfive\r\n"},
      {u"type TP = procedure(s: String); var p: TP := lambda(s) begin PrintLn('<' + s + '>'); end; p('x');",
       u"<x>\r\n"},
  };
  auto engine = zym::MakeRef<zym::TZymScript>();
  engine->Config().SetCompilerOptions(zym::TCompilerOptions{zym::coOptimize, zym::coAllowClosures});
  for (const auto& c : cases) {
    SCOPED_TRACE(zym::UnicodeString(c.source).ToUtf8());
    zym::Ref<zym::IzymProgram> program = engine->Compile(zym::UnicodeString(c.source));
    ASSERT_EQ(program->Msgs().Count(), 0) << program->Msgs().Describe().ToUtf8();
    zym::Ref<zym::IzymProgramExecution> run = program->RunWhole();
    EXPECT_EQ(run->Msgs().Count(), 0) << run->Msgs().Describe().ToUtf8();
    EXPECT_EQ(run->Output()->ToString(), zym::UnicodeString(c.output));
  }
}

}  // namespace
