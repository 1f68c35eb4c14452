// Conditional symbols and conditional compilation: which branches are read,
// nesting, and the faults of unbalanced directives.
#include <gtest/gtest.h>

#include "switch_test_world.h"

namespace zym::testing {
namespace {

TEST(SwitchConditionals, TheTakenBranchesAreCompiled) {
  const TOutcomeCase cases[] = {
      {u"var r := 0; {$IFDEF A} r := 1; {$ELSE} r := 2; {$ENDIF}", "r=2"},
      {u"var r := 0; {$DEFINE A} {$IFDEF A} r := 1; {$ELSE} r := 2; {$ENDIF}", "r=1"},
      {u"var r := 0; {$IFNDEF A} r := 1; {$ELSE} r := 2; {$ENDIF}", "r=1"},
      {u"var r := 0; {$DEFINE A} {$UNDEF A} {$IFDEF A} r := 1; {$ENDIF}", "r=0"},
      {u"var r := 0; {$UNDEF NEVER} {$IFNDEF NEVER} r := 3; {$ENDIF}", "r=3"},
      // symbols ignore case, and defining one twice is harmless
      {u"var r := 0; {$define Debug} {$DEFINE DEBUG} {$UNDEF debug} {$ifdef DeBuG} r := 1; {$endif}", "r=0"},
      {u"var r := 0; {$define Debug} {$ifdef DEBUG} r := 1; {$endif}", "r=1"},
      // a directive inside an expression
      {u"var r := 1 {$IFDEF A} + 10 {$ELSE} + 20 {$ENDIF} + 300;", "r=321"},
      // nested conditionals: a false branch skips its inner pairs whole
      {u"var r := 0; {$IFDEF A} {$IFDEF B} r := 1; {$ELSE} r := 2; {$ENDIF} r := 3; {$ELSE} r := 4; {$ENDIF}",
       "r=4"},
      {u"var r := 0; {$IFDEF A} {$IF True} r := 1; {$ENDIF} r := r + 10; {$ENDIF} r := r + 100;", "r=100"},
      {u"var r := 0; {$DEFINE A} {$IFDEF A} {$IFDEF B} r := 1; {$ELSE} r := 2; {$ENDIF} {$ELSE} r := 4; {$ENDIF}",
       "r=2"},
      {u"var r := 0; {$DEFINE B} {$IFDEF A} r := 1; {$IFNDEF B} r := 2; {$ELSE} r := 3; {$ENDIF} {$ELSE} "
       u"{$IFDEF B} r := r + 10; {$ELSE} r := r + 20; {$ENDIF} {$ENDIF}",
       "r=10"},
      // the ELSE of a skipped inner conditional does not end the outer skip
      {u"var r := 0; {$IFDEF A} {$IFDEF B} {$ELSE} r := 1; {$ENDIF} {$ELSE} r := 2; {$ENDIF}", "r=2"},
      // switches in skipped text are not acted on
      {u"var r := 0; {$IFDEF A} {$I 'missing.inc'} {$FATAL 'no'} {$DEFINE C} {$ENDIF} {$IFDEF C} r := 1; {$ENDIF}",
       "r=0"},
      // text a false branch skips need not be valid Pascal
      {u"var r := 0; {$IFDEF A} this ) is ( not [ Pascal {$ENDIF} r := 5;", "r=5"},
      // IF with constant expressions
      {u"var r := 0; {$IF True} r := 1; {$ELSE} r := 2; {$ENDIF}", "r=1"},
      {u"var r := 0; {$IF 1 > 2} r := 1; {$ELSE} r := 2; {$ENDIF}", "r=2"},
      {u"const Level = 3; var r := 0; {$IF (Level >= 2) and not (Level = 5)} r := Level; {$ENDIF}", "r=3"},
      {u"const Debug = False; var r := 0; {$IF Debug} r := 1; {$ENDIF}", "r=0"},
      // parameters after ENDIF are dropped
      {u"var r := 0; {$IFDEF A} r := 1; {$ENDIF A} r := r + 2;", "r=2"},
  };
  for (const TOutcomeCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    TSwitchWorld w;
    EXPECT_EQ(w.Outcome(c.Source), c.Outcome);
  }
}

TEST(SwitchConditionals, FaultsOfConditionals) {
  const TOutcomeCase cases[] = {
      // ENDIF and ELSE without an open conditional stop
      {u"var r := 0;\n{$ENDIF}\nr := 1;", "E 2:3 Unbalanced conditional directive"},
      {u"var r := 0; {$ELSE} r := 1;", "E 1:15 Unbalanced conditional directive"},
      // ELSE after ELSE: in a taken first branch, and in a taken ELSE branch
      {u"var r := 0; {$DEFINE A}\n{$IFDEF A} {$ELSE} {$ELSE} {$ENDIF}", "E 2:22 Unfinished conditional directive"},
      {u"var r := 0;\n{$IFDEF A} {$ELSE} {$ELSE} {$ENDIF}", "E 2:22 Unfinished conditional directive"},
      // a conditional left open at the end: reported at its directive, the
      // rest still compiles; a skipped one never finds its end and stops
      {u"var r := 0;\n  {$IFDEF NOPE} {$ELSE}\nr := 1;", "E 2:5 Unbalanced conditional directive"},
      {u"var r := 0;\n{$IF True}\nr := 1;", "E 2:3 Unbalanced conditional directive"},
      {u"var r := 0;\n{$IFDEF NOPE}\nr := 1;", "E 2:3 Unbalanced conditional directive"},
      {u"var r := 0;\n{$IFDEF NOPE}\n{$IFDEF B} {$ENDIF}\nr := 1;", "E 3:14 Unbalanced conditional directive"},
      {u"var r := 0; {$IFDEF A} {$ELSE", "E 1:15 Unbalanced conditional directive"},
      {u"var r := 0; {$IFDEF NOPE", "E 1:21 \"}\" expected"},
      // a directive without its name
      {u"var r := 0; {$IFDEF} {$HINT 'taken'} {$ENDIF}", "E 1:20 Name expected\nH 1:24 taken"},
      {u"var r := 0; {$DEFINE 5 6} {$IFNDEF 'x'} r := 1; {$ENDIF}", "E 1:22 Name expected\nE 1:36 Name expected"},
      {u"var r := 0; {$UNDEF begin}", "E 1:21 Name expected"},
      // an IF needs a constant Boolean; without one its branch is taken
      {u"var r := 0; {$IF 1} {$HINT 'taken'} {$ENDIF}", "E 1:15 Boolean expected\nH 1:23 taken"},
      {u"var r := 0; {$IF r = 0} {$HINT 'taken'} {$ENDIF}", "E 1:15 Constant expression expected\nH 1:27 taken"},
      {u"var r := 0; {$IF Nope} r := 1; {$ENDIF}", "E 1:18 Unknown name \"Nope\""},
      // unknown switches: one error, the rest of the brace ignored, also
      // inside skipped text
      {u"var r := 0;\n{$FOO bar ( 'baz'} r := 1;", "E 2:3 Compiler switch \"FOO\" unknown"},
      {u"var r := 0; {$IFDEF A} {$whatever} r := 1; {$ENDIF}", "E 1:26 Compiler switch \"WHATEVER\" unknown"},
  };
  for (const TOutcomeCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    TSwitchWorld w;
    EXPECT_EQ(w.Outcome(c.Source), c.Outcome);
  }
}

// Symbols the configuration defines are the program's defined symbols,
// which the main script's tokenizer shares.
TEST(SwitchConditionals, TheProgramsDefinedSymbolsAreSeenAndKept) {
  TSwitchWorld w;
  Ref<TzymMainProgram> prog = w.Compile(u"var r := 0;");
  ASSERT_EQ(TSwitchWorld::Messages(*prog), "");
  prog->DefinedSymbols().Add(u"FROM_HOST");
  w.Compiler.CompileInto(*prog,
                         u"{$IFDEF FROM_HOST} r := 1; {$ELSE} r := 2; {$ENDIF}\n"
                         u"{$DEFINE FROM_SCRIPT} {$UNDEF from_host}",
                         w.Setup);
  EXPECT_EQ(TSwitchWorld::Outcome(*prog), "r=1");
  TSortedStringList& defined = prog->DefinedSymbols();
  EXPECT_EQ(defined.IndexOf(u"FROM_HOST"), -1);
  EXPECT_GE(defined.IndexOf(u"from_script"), 0);
}

}  // namespace
}  // namespace zym::testing
