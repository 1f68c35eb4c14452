// Anonymous routines with closures allowed: they are nested in the routine
// that holds them, run as values, and see that routine's variables while
// it is active.
#include <zym/zym.h>

#include <gtest/gtest.h>

namespace {

zym::Ref<zym::TZymScript> ClosureEngine() {
  auto engine = zym::MakeRef<zym::TZymScript>();
  engine->Config().SetCompilerOptions(zym::TCompilerOptions{zym::coOptimize, zym::coAllowClosures});
  return engine;
}

// Compiles and runs `source` without any message and compares its output.
void ExpectCleanRun(zym::TZymScript& engine, const char16_t* source, const char16_t* output) {
  SCOPED_TRACE(zym::UnicodeString(source).ToUtf8());
  zym::Ref<zym::IzymProgram> program = engine.Compile(zym::UnicodeString(source));
  ASSERT_EQ(program->Msgs().Count(), 0) << program->Msgs().Describe().ToUtf8();
  zym::Ref<zym::IzymProgramExecution> run = program->RunWhole();
  EXPECT_EQ(run->Msgs().Count(), 0) << run->Msgs().Describe().ToUtf8();
  EXPECT_EQ(run->Output()->ToString(), zym::UnicodeString(output));
}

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
  auto engine = ClosureEngine();
  for (const auto& c : cases) ExpectCleanRun(*engine, c.source, c.output);
}

// The routine value of an anonymous routine reads the frame of the
// activation it was made in, wherever it is called from, as long as that
// activation is running.
TEST(AnonymousRoutines, ReadTheFrameTheyWereMadeIn) {
  struct {
    const char16_t* source;
    const char16_t* output;
  } cases[] = {
      // Called by another routine of the same level, which has locals of
      // its own where the holder's variable sits.
      {u"type TF = function: Integer;"
       u"procedure Apply(f: TF); var a, b, c: Integer; begin a := 100; b := 200; c := 300; PrintLn(f()); end;"
       u"procedure Outer; var k: Integer; begin k := 7;"
       u"  Apply(function: Integer begin Result := k * 2; end); end; Outer;",
       u"14\r\n"},
      // Writes reach the holder's variable.
      {u"type TP = procedure;"
       u"procedure Twice(p: TP); var x: Integer; begin x := 50; p(); p(); end;"
       u"procedure Outer; var n: Integer; begin n := 1;"
       u"  Twice(procedure begin n := n + 10; end); PrintLn(n); end; Outer;",
       u"21\r\n"},
      // A recursive holder: each value reads the activation that made it.
      {u"type TF = function: Integer;"
       u"procedure Show(f: TF; g: TF); begin PrintLn(IntToStr(f()) + ' ' + IntToStr(g())); end;"
       u"procedure Outer(depth: Integer; outerF: TF); var k: Integer; begin k := depth * 10;"
       u"  if depth = 1 then Outer(2, function: Integer begin Result := k; end)"
       u"  else Show(outerF, function: Integer begin Result := k; end); end;"
       u"Outer(1, nil);",
       u"10 20\r\n"},
      // A value made inside another one reads both holders' frames, called
      // from a routine of neither.
      {u"type TF = function: Integer; type TP = procedure;"
       u"procedure Run(f: TF); var x: Integer; begin x := 1; PrintLn(f()); end;"
       u"procedure Use(p: TP); var x, y: Integer; begin x := 1000; y := 2000; p(); end;"
       u"procedure Outer; var k: Integer; begin k := 40;"
       u"  Use(procedure var j: Integer; begin j := 3;"
       u"    Run(function: Integer begin Result := k + j; end); end); end; Outer;",
       u"43\r\n"},
      // An exception out of the value leaves the frames as they were: the
      // handler in the caller sees its own locals, the holder's next value
      // its own.
      {u"type TP = procedure;"
       u"procedure Guard(p: TP); var a: Integer; begin a := 77;"
       u"  try p(); except on E: Exception do PrintLn(E.Message + ' ' + IntToStr(a)); end; end;"
       u"procedure Outer; var k: Integer; begin k := 4;"
       u"  Guard(procedure begin k := k + 1; raise Exception.Create('boom'); end);"
       u"  Guard(procedure begin PrintLn(k); end); end; Outer;",
       u"boom 77\r\n5\r\n"},
      // A value that outlived its holder raises an error a script can catch.
      {u"type TF = function: Integer;"
       u"function Make: TF; var k: Integer; begin k := 5; Result := function: Integer begin Result := k; end; end;"
       u"var f := Make; try PrintLn(f()); except on E: Exception do PrintLn(Copy(E.Message, 1, 45)); end; PrintLn('after');",
       u"Enclosing routine's frame is no longer active\r\nafter\r\n"},
  };
  auto engine = ClosureEngine();
  for (const auto& c : cases) ExpectCleanRun(*engine, c.source, c.output);
}

// A value that outlives the activation it was made in cannot reach that
// activation's variables any more: a read or write of them is a run-time
// error at the statement that makes it (for a one-statement body, the call),
// never an internal failure, and a value that touches none of them still
// runs.
TEST(AnonymousRoutines, OutlivingTheirFrameIsARunTimeError) {
  constexpr const char* kInactive = "Enclosing routine's frame is no longer active";
  struct {
    const char16_t* source;
    const char16_t* output;  // printed before the error
    const char* position;    // of the error; null: no error
  } cases[] = {
      {u"type TF = function: Integer;\n"
       u"function Make: TF; var k: Integer; begin k := 5;\n"
       u"  Result := function: Integer begin Result := k * 2; end; end;\n"
       u"var f := Make; PrintLn('made'); PrintLn(f());",
       u"made\r\n", "[line: 4, column: 42]"},
      // Writing through it, with the holder's frame taken over by another
      // routine's locals.
      {u"type TP = procedure;\n"
       u"var saved: TP;\n"
       u"procedure Keep; var n: Integer; begin n := 3;\n"
       u"  saved := procedure begin PrintLn('in'); n := n + 1; end; end;\n"
       u"procedure Other; var a: Integer; begin a := 9; saved(); end;\n"
       u"Keep; Other;",
       u"in\r\n", "[line: 4, column: 45]"},
      // A later activation of the holder does not revive the value: it
      // belongs to the activation that made it.
      {u"type TF = function: Integer;\n"
       u"var saved: TF;\n"
       u"procedure Keep(v: Integer; call: Boolean); var k: Integer; begin k := v;\n"
       u"  if call then PrintLn(saved()) else saved := function: Integer begin Result := k; end; end;\n"
       u"Keep(1, False); Keep(2, True);",
       u"", "[line: 4, column: 29]"},
      // Made inside another value, it outlives that one's activation even
      // though the outer holder still runs.
      {u"type TF = function: Integer; type TMake = function(d: Integer): TF;\n"
       u"procedure Use(m: TMake); var x: Integer; begin x := 1000; PrintLn(m(3)()); end;\n"
       u"procedure Outer; var k: Integer; begin k := 40;\n"
       u"  Use(function(d: Integer): TF var j: Integer; begin j := d;\n"
       u"    Result := function: Integer begin Result := k + j; end; PrintLn(Result()); end); end;\n"
       u"Outer;",
       u"43\r\n", "[line: 2, column: 71]"},
      {u"type TF = function: Integer;\n"
       u"function Make: TF; var k: Integer; begin k := 5;\n"
       u"  Result := function: Integer begin Result := 6; end; end;\n"
       u"var f := Make; PrintLn(f());",
       u"6\r\n", nullptr},
  };
  auto engine = ClosureEngine();
  for (const auto& c : cases) {
    SCOPED_TRACE(zym::UnicodeString(c.source).ToUtf8());
    zym::Ref<zym::IzymProgram> program = engine->Compile(zym::UnicodeString(c.source));
    ASSERT_EQ(program->Msgs().Count(), 0) << program->Msgs().Describe().ToUtf8();
    zym::Ref<zym::IzymProgramExecution> run = program->RunWhole();
    const std::string messages = run->Msgs().Describe().ToUtf8();
    EXPECT_EQ(run->Output()->ToString(), zym::UnicodeString(c.output));
    if (!c.position) {
      EXPECT_EQ(run->Msgs().Count(), 0) << messages;
      continue;
    }
    EXPECT_EQ(run->Msgs().Count(), 1) << messages;
    EXPECT_NE(messages.find(kInactive), std::string::npos) << messages;
    EXPECT_NE(messages.find(c.position), std::string::npos) << messages;
    EXPECT_EQ(messages.find("Assertion failure"), std::string::npos) << messages;
  }
}

// A nested routine of a unit taken as a value follows the same rules: it
// reads the frame of the activation that took it, wherever it is called
// from, and refuses once that activation has returned.
TEST(AnonymousRoutines, NestedRoutineValuesReadTheFrameTheyWereTakenIn) {
  const char* unit =
      "unit Nest;\n"
      "interface\n"
      "type TF = function: Integer;\n"
      "type TMake = function: TF;\n"
      "procedure Run;\n"
      "function Make: TF;\n"
      "function MakeTaker: TMake;\n"
      "implementation\n"
      "procedure Apply(f: TF); var a, b: Integer; begin a := 100; b := 200; PrintLn(f()); end;\n"
      "procedure Run; var k: Integer;\n"
      "  function Twice: Integer; begin Result := k * 2; end;\n"
      "  procedure Inner; var z: Integer; begin z := 1; Apply(Twice); end;\n"
      "begin k := 7; Apply(Twice); Inner; end;\n"
      "function Make: TF; var k: Integer;\n"
      "  function Get: Integer; begin Result := k; end;\n"
      "begin k := 9; Result := Get; PrintLn(Result()); end;\n"
      // A value of a nested routine taken by its sibling, which itself
      // runs after their holder has returned.
      "function MakeTaker: TMake; var k: Integer;\n"
      "  function Get: Integer; begin Result := k; end;\n"
      "  function Take: TF; begin Result := Get; end;\n"
      "begin k := 2; Result := Take; PrintLn(Result()()); end;\n"
      "end.\n";
  auto engine = ClosureEngine();
  engine->Config().SetOnNeedUnit([unit](const zym::UnicodeString& name, zym::UnicodeString& source) {
    if (name.ToUtf8() == "Nest") source = zym::UnicodeString::FromUtf8(unit);
    return zym::Ref<zym::IzymUnit>();
  });
  zym::Ref<zym::IzymProgram> program = engine->Compile(
      u"uses Nest; Run; var t := MakeTaker; var g := t(); PrintLn('taken'); var f := Make;\n"
      u"try PrintLn(f()); except on E: Exception do PrintLn(Copy(E.Message, 1, 45)); end;\n"
      u"PrintLn(g());");
  ASSERT_EQ(program->Msgs().Count(), 0) << program->Msgs().Describe().ToUtf8();
  zym::Ref<zym::IzymProgramExecution> run = program->RunWhole();
  const std::string messages = run->Msgs().Describe().ToUtf8();
  EXPECT_EQ(run->Output()->ToString(),
            zym::UnicodeString(u"14\r\n14\r\n2\r\ntaken\r\n9\r\nEnclosing routine's frame is no longer active\r\n"));
  EXPECT_EQ(run->Msgs().Count(), 1) << messages;
  EXPECT_NE(messages.find("Enclosing routine's frame is no longer active"), std::string::npos) << messages;
  EXPECT_NE(messages.find("[line: 3, column: 10]"), std::string::npos) << messages;
}

}  // namespace
