// The statement reader: every statement run end to end, and the checks,
// warnings and hints that go with them.
#include <gtest/gtest.h>

#include "support/compile_world.h"

namespace zym::testing {
namespace {

// Runs `source` and answers the value text of the global `r` (or the
// messages, when there are any).
std::string RunR(std::u16string_view source, bool optimize = true) {
  // A new world for each call, so the r of one source cannot reach the next.
  TCompileWorld w;
  w.Setup.Options.Optimize = optimize;
  Ref<TzymMainProgram> prog = w.Compile(source);
  // Only errors end here. A source with just warnings or hints is run, and their text is not part
  // of the answer. The prefix keeps a message from being mistaken for a value of r.
  if (prog->Msgs().ErrorsFound()) return "compile: " + TCompileWorld::Messages(*prog);
  TCompiledRun run(*prog);
  if (!run.RuntimeMessages().empty()) return "run: " + run.RuntimeMessages();
  // Answered as text, so one column of expectations serves integers, floats, strings and variants.
  return run.Global(u"r").ToString().ToUtf8();
}

struct TRunCase {
  const char16_t* Source;
  const char* R;
};

TEST(Statements, RunToTheirResults) {
  // Some results traced: "1 to 10 step 3" visits 1, 4, 7 and 10, which sum to 22; "10 downto 1
  // step 4" visits 10, 6 and 2, giving 100602. The loop with break and continue adds 1, 3, 4 and
  // 5, which is 13. In a case with 2 under two labels the first match wins, so r is 10. For "[x,
  // 2]" the elements are taken before the body runs, so setting x to 0 inside still yields 7 and
  // then 2.
  const TRunCase cases[] = {
      // assignments
      {u"var r := 1; r := r + 41;", "42"},
      {u"var r: Float := 3; r := r / 2;", "1.5"},
      {u"var r := 1.5; r *= 2; r -= 0.5; r /= 5;", "0.5"},
      {u"var r := 10; r += 5; r -= 3; r *= 2;", "24"},
      {u"var r := 'a'; r += 'b'; r := r + 'c';", "abc"},
      {u"var r := 'abc'; r[2] := 'X';", "aXc"},
      {u"var r: String; var s := 'xyz'; r := s[3] + s[1];", "zx"},
      {u"var r: Variant := 2; r := r * 3;", "6"},
      // blocks: the last statement before end needs no ';'
      {u"var r := 0; begin r := 1; r := r + 1 end;", "2"},
      {u"var r := 0; begin r := 5; end.", "5"},
      {u"var r := 0;\nbegin\n  r := 7;\nend.\nthis text is not read", "7"},
      {u"var r := 0; begin var r := 9; end;", "0"},  // a block's var is local to it
      // if
      {u"var r := 0; if r = 0 then r := 1 else r := 2;", "1"},
      {u"var r := 5; if r = 0 then r := 1 else r := 2;", "2"},
      {u"var c := False; var r := 0; if c then else r := 1;", "1"},
      {u"var c := True; var r := 0; if c then else r := 1;", "0"},
      {u"var r := 0; if True then if False then r := 1 else r := 2;", "2"},  // else binds to the nearest if
      // case
      {u"var v := 4; var r := 0; case v of 1: r := 10; 3..5: r := 20; else r := 30; end;", "20"},
      {u"var v := 9; var r := 0; case v of 1, 2: r := 10; 3..5: r := 20 else r := 30 end;", "30"},
      {u"var v := 2; var r := 0; case v of 1, 2: r := 10; 2: r := 20; end;", "10"},
      {u"var v := 'b'; var r := 0; case v of 'a': r := 1; 'b': begin r := 2; r := r * 10 end; end;", "20"},
      // loops
      {u"var r := 0; while r < 10 do r := r + 1;", "10"},
      {u"var r := 0; repeat r += 2 until r >= 7;", "8"},
      {u"var r := 0; var i: Integer; for i := 1 to 10 step 3 do r += i;", "22"},
      {u"var r := 0; var i: Integer; for i := 3 downto 1 do r := r * 10 + i;", "321"},
      {u"var r := 0; var i: Integer; for i := 10 downto 1 step 4 do r := r * 100 + i;", "100602"},
      {u"var r := 0; var i: Integer; for i := 5 to 1 do r := 1;", "0"},
      {u"var r := ''; var c: String; for c in 'abc' do r := c + r;", "cba"},
      {u"var r := 0; var c: Integer; for c in 'abc' do r := r * 1000 + c;", "97098099"},
      {u"const a = [1, 2, 3]; var r := 0; var e: Integer; for e in a do r := r * 10 + e;", "123"},
      {u"var r := 0; var e: Integer; for e in [4, 5] do r := r * 10 + e;", "45"},
      {u"var x := 7; var r := 0; var e: Integer; for e in [x, 2] do begin x := 0; r := r * 10 + e end;", "72"},
      {u"var x := 1; var r := 0; var e: Integer; for e in [x, 2] do r += e; for e in [x, 3] do r += e;", "7"},
      {u"var r := ''; var v: Variant; for v in 'ab' do r := r + v + '.';", "a.b."},
      {u"var a := [1, 2, 3]; a := [4, 5, 6]; var r := 0; var e: Integer; for e in a do r := r * 10 + e;", "456"},
      {u"var a := [1.5, 2]; var r := a[0] + a[1];", "3.5"},
      {u"var r := 0; var i := 0; while True do begin i += 1; if i > 5 then break; if i = 2 then continue; r += i; end;",
       "13"},
      {u"var r := 0; var i, j: Integer; for i := 1 to 3 do for j := 1 to 3 do begin if j = 2 then break; r += 1 end;",
       "3"},
      // exceptions
      {u"var r := 0; try r := 1; finally r := r + 10; end;", "11"},
      {u"var r := 0; try r := 1; except r := 5; end;", "1"},
      {u"var r := 0; try try r := 1; finally r := r + 3; end; except r := 0; end;", "4"},
      {u"var r := 0; try r := 1; except r := 0; finally r := r + 1; end;", "2"},
      // exit ends the main program
      {u"var r := 1; var i: Integer; for i := 1 to 3 do begin r := i; if i = 2 then exit; end; r := 100;", "2"},
      // declarations
      {u"var r := 2; const c = 3 + 4; r := r * c;", "14"},
      {u"const c: Float = 2; var r := c / 4;", "0.5"},
      {u"resourcestring rs = 'hel' + 'lo'; var r := rs;", "hello"},
      {u"var r: System.Integer := 3;", "3"},
      {u"var r := Integer(2) + 1; r := r;", "3"},
  };
  // Each row runs with and without folding against the same expectation, so a difference between
  // the two paths fails in one of them. The trace text names the mode.
  for (bool optimize : {true, false}) {
    for (const TRunCase& c : cases) {
      SCOPED_TRACE(UnicodeString(c.Source).ToUtf8() + (optimize ? " (folding)" : " (no folding)"));
      EXPECT_EQ(RunR(c.Source, optimize), c.R);
    }
  }
}

// Checks the value type of the cells as well as their contents, since a cell left without its
// typed default could still read as zero or as empty text.
TEST(Statements, VariablesAreDefaultInitialisedBeforeTheFirstStatement) {
  TCompileWorld w;
  // b and s are declared after statements that run first; their cells hold
  // the typed defaults when the main block starts.
  Ref<TzymMainProgram> prog =
      w.Compile(u"var a := 1; a := a + 1; var b: Integer; var s: String; var f: Float; var t: Boolean; b := b + a;");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"b").vt, varInt64);
  // b starts at 0 and a is 1 + 1 by then, so 2 also shows that the default was in place before the
  // addition.
  EXPECT_EQ(run.Global(u"b").ToInt64(), 2);
  // Nothing in the source assigns s, f or t, so their types can come only from the initialisation.
  EXPECT_EQ(run.Global(u"s").vt, varString);
  EXPECT_EQ(run.Global(u"f").vt, varDouble);
  EXPECT_EQ(run.Global(u"t").vt, varBoolean);
}

TEST(Statements, InferredAndDeclaredTypes) {
  TCompileWorld w;
  // i, f, s and b take their types from their values, whereas v and g state theirs. The array a,
  // with an Integer and a Float element, only has to compile without a message.
  Ref<TzymMainProgram> prog = w.Compile(
      u"var i := 5; var f := 2.5; var s := 'x'; var b := 1 < 2; var v: Variant; var g: Float := 1; var a := [1, 2.5];");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  // Reads the type the compiler gave the symbol, not that of a run-time value. The cast is
  // unchecked, so the name must be that of a variable.
  auto typeOf = [&](const char16_t* name) {
    auto* sym = static_cast<TDataSymbol*>(prog->BaseTable->LookupHere(name));
    return TypeNameText(sym->SymType()).ToUtf8();
  };
  EXPECT_EQ(typeOf(u"i"), "Integer");
  EXPECT_EQ(typeOf(u"f"), "Float");
  EXPECT_EQ(typeOf(u"s"), "String");
  EXPECT_EQ(typeOf(u"b"), "Boolean");
  EXPECT_EQ(typeOf(u"v"), "Variant");
  // The declared type wins over that of the Integer value 1.
  EXPECT_EQ(typeOf(u"g"), "Float");
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"g").vt, varDouble);  // the Integer value was converted for the Float cell
}

// An empty Messages means that the source must compile without errors, warnings or hints.
struct TMessageCase {
  const char16_t* Source;
  const char* Messages;
};

// Walks the half-open range from begin up to end, in one world with default options. The sources
// are compiled but not run, which is why a table may hold loops that never end. A test that needs
// other options has to loop over its rows itself.
void ExpectMessages(const TMessageCase* begin, const TMessageCase* end) {
  TCompileWorld w;
  for (const TMessageCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(UnicodeString(c->Source).ToUtf8());
    Ref<TzymMainProgram> prog = w.Compile(c->Source);
    EXPECT_EQ(TCompileWorld::Messages(*prog), c->Messages);
  }
}

TEST(StatementMessages, BlocksAndSeparators) {
  // A missing separator is reported at the token found in its place: in the second row that is the
  // b at column 33. Where the text ends too early, the last token is used, as with the ";" at
  // column 29. A statement may start with a parenthesis but not with a number, so "(5);" gives
  // only a hint while "5;" is an error.
  const TMessageCase cases[] = {
      {u"var a, b: Integer; begin a := 1; b := 2 end;", ""},
      {u"var a, b: Integer; begin a := 1 b := 2 end;", "E 1:33 \";\" expected."},
      {u"begin", "E 1:1 End of block expected"},
      {u"var a: Integer; begin a := 1;", "E 1:29 End of block expected"},
      {u"5;", "E 1:1 \";\" expected."},
      {u"(5);", "H 1:1 Constant Instruction - has no effect"},
      {u"(1 + 2);", "H 1:1 Constant Instruction - has no effect"},
      {u"var x: Integer; x;", "E 1:17 Invalid Instruction - function or assignment expected"},
      {u"var x: Integer; (x);", "E 1:17 Invalid Instruction - function or assignment expected"},
      {u"end.", "E 1:1 Unexpected END\nE 1:4 \";\" expected."},
      {u"exit; var r := 1;", "W 1:7 Unreachable code"},
      {u"begin break; var r := 1; r := 2; end;",
       "E 1:7 \"Break\" outside of loop\nW 1:14 Unreachable code"},
      {u"(2) := 3;", "E 1:1 Can't assign a value to the left-side argument!"},
  };
  ExpectMessages(std::begin(cases), std::end(cases));
}

TEST(StatementMessages, AssignmentChecks) {
  // A type mismatch is placed at the operator, such as column 15 for "i := 'a'". Faults inside an
  // indexed string are placed at the part that is wrong: the index 'a' at column 19, or the value
  // 'xy' at column 25, which is two characters for a cell of one.
  const TMessageCase cases[] = {
      {u"var i := 1; i := 'a';", "E 1:15 Incompatible types: Cannot assign \"String\" to \"Integer\""},
      {u"var s := 'a'; s := 1.5;", "E 1:17 Incompatible types: Cannot assign \"Float\" to \"String\""},
      {u"var i := 1; i += 'a';", "E 1:15 Incompatible operands"},
      {u"var b := True; b += True;", "E 1:18 Incompatible operands"},
      {u"var s := 'abc'; s[1] := 'xy';", "E 1:25 Input data of invalid size: 2 instead of 1"},
      {u"var s := 'abc'; s['a'] := 'x';", "E 1:19 Integer expression expected"},
      {u"var i: Integer := 'a';", "E 1:16 Incompatible types: Cannot assign \"String\" to \"Integer\""},
  };
  ExpectMessages(std::begin(cases), std::end(cases));
}

TEST(StatementMessages, ConditionsAndLoops) {
  // The loop warning depends on whether something leaves that very loop. A break in an inner loop
  // does not end the outer one, which is still reported at column 1, while an exit ends both and
  // silences both. For repeat the constant condition is the other way round, so "until False"
  // warns and "until True" does not. A break is refused directly in a finally block, but allowed
  // when its loop lies wholly inside that block.
  const TMessageCase cases[] = {
      {u"if 1 then ;", "E 1:1 Boolean expected"},
      {u"if True ;", "E 1:9 Then expected"},
      {u"while 1 do ;", "E 1:1 Boolean expected"},
      {u"while True ;", "E 1:12 DO expected"},
      {u"repeat until 1;", "E 1:8 Boolean expected\nW 1:8 Infinite loop"},
      {u"case 1 1: ; end;", "E 1:8 OF expected"},
      {u"case 1 of 1 ; end;", "E 1:13 Colon \":\" expected"},
      {u"case 1 of 1: ; 2: ; x end;", "E 1:21 Unknown name \"x\""},
      {u"case 1 of 'a': ; end;", "E 1:11 Incompatible types: \"Integer\" and \"String\""},
      // endless loops
      {u"var i: Integer; while True do i := i + 1;", "W 1:17 Infinite loop"},
      {u"var i: Integer; while True do begin i := i + 1; if i > 9 then break; end;", ""},
      {u"var i: Integer; while True do begin i := i + 1; if i > 9 then exit; end;", ""},
      {u"var i: Integer; while i < 3 do i := i + 1;", ""},
      {u"repeat until False;", "W 1:8 Infinite loop"},
      {u"repeat until True;", ""},
      {u"while True do while True do exit;", ""},
      {u"while True do begin while True do break; end;", "W 1:1 Infinite loop"},
      // break, continue and exit in their contexts
      {u"break;", "E 1:1 \"Break\" outside of loop"},
      {u"continue;", "E 1:1 \"Continue\" outside of loop"},
      {u"while True do try break; finally end;", ""},
      {u"while True do try finally break; end;",
       "E 1:27 Direct \"Break\" or \"Continue\" not allowed in \"Finally\" block"},
      {u"while True do try finally continue; end;",
       "E 1:27 Direct \"Break\" or \"Continue\" not allowed in \"Finally\" block\nW 1:1 Infinite loop"},
      {u"try finally while True do break; end;", ""},
      {u"try finally exit; end;", "E 1:13 \"Exit\" not allowed in \"Finally\" block"},
      {u"exit(5);", "E 1:5 No result required"},
      {u"exit 5;", "E 1:6 No result required"},
      // for
      {u"var i: Integer; for i := 1 to 10 step 0 do ;", "E 1:39 FOR loop STEP should be strictly positive: 0"},
      {u"var i: Integer; for i := 1 to 10 step -2 do ;", "E 1:39 FOR loop STEP should be strictly positive: -2"},
      {u"var i: Integer; for i := 1 to 10 step 'a' do ;", "E 1:39 Integer expected"},
      {u"var i: Integer; for i := 1 to 3 do i := 5;", "W 1:36 Assignment to FOR-Loop variable"},
      {u"var i: Integer; for i := 1 to 3 do for i := 1 to 2 do ;", "W 1:40 Assignment to FOR-Loop variable"},
      {u"var i: Integer; for i := 1 to 3 do i += 1;", "W 1:36 Assignment to FOR-Loop variable"},
      {u"var f := 1.5; for f := 1 to 2 do ;", "E 1:19 Integer expected"},
      {u"var i: Integer; for i := 'a' to 2 do ;", "E 1:26 Integer expected"},
      {u"var i: Integer; for i := 1 to 'b' do ;", "E 1:31 Integer expected"},
      {u"var i: Integer; for i := 1 do ;", "E 1:28 TO or DOWNTO expected\nE 1:28 Expression expected"},
      {u"var i: Integer; for i = 1 to 2 do ;", "E 1:23 \":=\" expected"},
      {u"var i: Integer; for i := 1 to 2 ;", "E 1:33 DO expected"},
      {u"const c = 1; for c := 1 to 2 do ;", "E 1:18 Variable expected"},
      {u"var i: Integer; for i in 5 do ;", "E 1:26 Array expected"},
      {u"var f: Float; for f in 'ab' do ;", "E 1:24 Incompatible operands"},
  };
  // The bounds come from the array itself, so rows can be added without keeping a count.
  ExpectMessages(std::begin(cases), std::end(cases));
}

TEST(StatementMessages, FaultsOfCompileTimeEvaluationArePositioned) {
  TCompileWorld w;
  // With folding off, the division has to be found where the compiler itself needs the value: the
  // loop condition, the step and the index of a constant array. The while fault is placed at the
  // keyword, the other two at the start of the expression, at columns 38 and 30.
  w.Setup.Options.Optimize = false;
  const TMessageCase cases[] = {
      {u"while 1 div 0 = 0 do ;", "E 1:1 Division by zero"},
      {u"var i: Integer; for i := 1 to 2 step 1 div 0 do ;", "E 1:38 Division by zero"},
      {u"const a = [1, 2]; var r := a[1 div 0];", "E 1:30 Division by zero"},
  };
  // Written out here because ExpectMessages makes its own world, where the option set above would
  // be missing.
  for (const TMessageCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    EXPECT_EQ(TCompileWorld::Messages(*w.Compile(c.Source)), c.Messages);
  }
}

TEST(StatementMessages, WarningsAndHintsFollowTheOptions) {
  TCompileWorld w;
  // Gives one hint, for the constant at column 1, and one warning, for the loop at column 6, so
  // each switch can be seen to act on its own kind.
  const char16_t* src = u"(5); while True do ;";
  EXPECT_EQ(TCompileWorld::Messages(*w.Compile(src)),
            "H 1:1 Constant Instruction - has no effect\nW 1:6 Infinite loop");
  // The world is kept between the compiles, so the settings add up: warnings go first, then hints
  // as well, which leaves no message.
  w.Setup.Options.WarningsDisabled = true;
  EXPECT_EQ(TCompileWorld::Messages(*w.Compile(src)), "H 1:1 Constant Instruction - has no effect");
  w.Setup.Options.HintsDisabled = true;
  EXPECT_EQ(TCompileWorld::Messages(*w.Compile(src)), "");
  // Puts all options back to their defaults; otherwise the disabled warnings would hide what the
  // hints level does.
  w.Setup.Options = {};
  // The level silences the hint and leaves the warning, although HintsDisabled is no longer set.
  w.Setup.HintsLevel = hlDisabled;
  EXPECT_EQ(TCompileWorld::Messages(*w.Compile(src)), "W 1:6 Infinite loop");
}

TEST(StatementMessages, ExceptionStatements) {
  // A type that is no class does not stop the reader: where the do is missing too, that is
  // reported as a second message. A missing name or colon gives a single one. "raise;" without an
  // object is accepted inside an except part, and elsewhere it is an error for want of an
  // expression.
  const TMessageCase cases[] = {
      {u"try except on E: Integer do ; end;", "E 1:18 Class reference expected"},
      {u"try except on E: Integer do ; else ; end;", "E 1:18 Class reference expected"},
      {u"try except on : Integer do ; end;", "E 1:15 Name expected"},
      {u"try except on E Integer do ; end;", "E 1:17 Colon \":\" expected"},
      {u"try except on E: Integer ; end;", "E 1:18 Class reference expected\nE 1:26 DO expected"},
      {u"raise 5;", "E 1:7 Exception object expected"},
      {u"raise;", "E 1:6 Expression expected"},
      {u"try except raise; end;", ""},
      {u"try ; end;", "E 1:7 \";\" expected."},  // end is no terminator of the protected part
      {u"try", "E 1:1 End of block expected"},
  };
  ExpectMessages(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace zym::testing
