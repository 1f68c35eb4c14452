// Routine declarations: the errors that stop a compile, calls through the
// typed frames, and routine types read by ParseRoutineType.
#include <gtest/gtest.h>

#include <memory>

#include "support/compile_world.h"

namespace zym::testing {
namespace {

// Compares the messages of short compiles, and the results of short runs, with exact expectations
// for routine declarations and routine types. The fault tables compile row after row in one
// TCompileWorld, while the tests of values run the compiled program in a TCompiledRun and read its
// globals. The routine type tests compile no whole program: a TReaderSession begins a request on
// the compiler, Read gives it a tokenizer, and the test then calls the parse methods itself. Read
// must therefore come before any parse call, and what is parsed stays with the session's one
// program.
struct TMessageCase {
  const char16_t* Source;
  // Severity letter, line:column and text, with "\n" between messages. The comparison is exact, so
  // an additional message fails a row just as a missing one does.
  const char* Messages;
};

TEST(RoutineDeclarations, FaultsThatStopTheCompile) {
  // Where the text ends too early, the position is that of the last token present: in "procedure
  // P; begin" this is the begin at column 14.
  const TMessageCase cases[] = {
      // Nested routines stand among the local declarations only in a unit's
      // implementation.
      {u"procedure P; var x: Integer; procedure Q; begin end; begin end;", "E 1:30 BEGIN expected"},
      {u"procedure P; x := 1;", "E 1:14 BEGIN expected"},
      {u"procedure P; forward; procedure P; forward;",
       "E 1:36 There is already a forward declaration of this function!"},
      {u"constructor Create; begin end;", "E 1:13 Class name expected"},
      {u"class function F: Integer; begin end;", "E 1:16 Class name expected"},
      {u"class var x: Integer;", "E 1:7 PROCEDURE or FUNCTION expected"},
      {u"procedure P; external 42;", "E 1:23 String expected"},
      {u"procedure P; external 'p' begin end;", "E 1:27 \";\" expected."},
      {u"procedure P; overload begin end;", "E 1:23 \";\" expected."},
      {u"procedure P; deprecated begin end;", "E 1:25 \";\" expected."},
      {u"procedure P(a); begin end;", "E 1:14 Colon \":\" expected"},
      {u"procedure P(a: Integer begin end;", "E 1:24 \")\" expected."},
      {u"procedure P; begin", "E 1:14 End of block expected"},
      {u"function F(x: Integer): Integer; begin Result := x; ensure Result > 0; begin end;",
       "E 1:72 End of block expected"},
  };
  // One world serves all rows, so each row after the first also shows that a failed compile leaves
  // nothing behind that changes the messages of the next.
  TCompileWorld w;
  for (const TMessageCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    EXPECT_EQ(TCompileWorld::Messages(*w.Compile(c.Source)), c.Messages);
  }
}

TEST(RoutineDeclarations, FaultsOfBodiesAndContracts) {
  // A contract fault is placed at the part that is wrong: the condition after require starts at
  // column 42, and the 5 that stands where a message text belongs is at column 50. The row with
  // require True expects a W line alone, so a constant condition is a warning and does not count
  // as an error.
  const TMessageCase cases[] = {
      // A routine declared forward in a body must be implemented there.
      {u"procedure P; begin procedure Q; forward; Q; end;",
       "E 1:30 The function \"Q\" was forward declared but not implemented!"},
      {u"function F(x: Integer): Integer; require x; begin end;", "E 1:42 Boolean expected"},
      {u"function F(x: Integer): Integer; require x > 0 : 5; begin end;", "E 1:50 String expected"},
      {u"function F(x: Integer): Integer; require True; begin end;", "W 1:42 Constant condition"},
      // Old values exist only in postconditions.
      {u"function F(x: Integer): Integer; begin Result := old x; end;", "E 1:50 Unknown name \"old\""},
      {u"procedure P; begin end; procedure P; begin end;", "E 1:35 Name \"P\" already exists"},
  };
  // This world is separate from the one of the previous test, but shared by the rows here; P, F
  // and Q recur in them without clashing.
  TCompileWorld w;
  for (const TMessageCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    EXPECT_EQ(TCompileWorld::Messages(*w.Compile(c.Source)), c.Messages);
  }
}

TEST(RoutineDeclarations, CallsPassValuesAndReferencesThroughTheirFrames) {
  // Folding moves the leading constant stores of a body into its
  // initialisations; the results must not depend on it.
  for (bool optimize : {true, false}) {
    SCOPED_TRACE(optimize ? "optimized" : "not optimized");
    // A new world for each pass keeps the globals and options of the optimized pass out of the
    // other one.
    TCompileWorld w;
    // Must be set before Compile, which works from Setup.
    w.Setup.Options.Optimize = optimize;
    Ref<TzymMainProgram> prog = w.Compile(
        u"procedure Twist(var i: Integer; var f: Float; var s: String; copy: Integer);\n"
        u"begin i := i * 10; f := f / 2; s := s + s; copy := 0; end;\n"
        u"function Fib(n: Integer): Integer;\n"
        u"begin if n < 2 then Fib := n else Fib := Fib(n - 1) + Fib(n - 2); end;\n"
        u"function Sum(n: Integer): Integer;\n"
        u"var acc, k: Integer;\n"
        u"begin\n"
        u"  acc := 0;\n"
        u"  procedure Add(k: Integer); begin acc := acc + k * n; end;\n"
        u"  for k := 1 to 3 do Add(k);\n"
        u"  exit acc;\n"
        u"end;\n"
        u"var i := 4; var f := 5.0; var s := 'ab'; var c := 7;\n"
        u"Twist(i, f, s, c);\n"
        u"var fibN := Fib(20);\n"
        u"var sumN := Sum(2) + Sum(3);\n");
    // Stops here on any message, since running a program that failed to compile would only hide
    // the cause.
    ASSERT_EQ(TCompileWorld::Messages(*prog), "");
    TCompiledRun run(*prog);
    ASSERT_EQ(run.RuntimeMessages(), "");
    // Twist gets i by reference, so 4 * 10 lands in the global itself; f and s are changed the
    // same way, to 5.0 / 2 and 'ab' + 'ab'.
    EXPECT_EQ(run.Global(u"i").ToInt64(), 40);
    EXPECT_EQ(run.Global(u"f").ToDouble(), 2.5);
    EXPECT_EQ(run.Global(u"s").ToString(), UnicodeString(u"abab"));
    // The fourth parameter has no var, so "copy := 0" changes only the callee's own cell and c
    // keeps its 7.
    EXPECT_EQ(run.Global(u"c").ToInt64(), 7);
    // Inside Fib the bare name on the left of := sets the result, while the name with arguments
    // calls again. Each of these calls needs its own n, or the sum after the first inner call
    // would use a wrong value.
    EXPECT_EQ(run.Global(u"fibN").ToInt64(), 6765);
    // Add reaches acc and n in the frame of Sum, and its own parameter k hides the loop variable
    // k. Sum(2) adds 1 * 2, 2 * 2 and 3 * 2, which is 12; Sum(3) gives 3 + 6 + 9, which is 18.
    EXPECT_EQ(run.Global(u"sumN").ToInt64(), 12 + 18);
  }
}

// A default value becomes the parameter's cells; one that cannot fill
// them is refused, so a call never uses it.
TEST(RoutineDeclarations, DefaultValuesFillTheParameterCells) {
  // Each row expects two messages. The first is at the default value; the second is at the call,
  // because a refused default leaves the parameter without one and F() then lacks an argument.
  const TMessageCase faults[] = {
      {u"function F(b: Float = 'x'): Float; begin Result := b; end; var r := F();",
       "E 1:23 Incompatible types: \"String\" and \"Float\"\nE 1:69 More arguments expected!"},
      {u"function F(b: String = []): String; begin end; var r := F();",
       "E 1:24 Incompatible types: \"array [0..-1] of Variant\" and \"String\"\nE 1:57 More arguments expected!"},
      {u"type A = array [0..1] of Integer; procedure P(a: A = [1, 2, 3]); begin end; P;",
       "E 1:54 Incompatible types: \"array [0..2] of Integer\" and \"A\"\nE 1:77 More arguments expected!"},
      // A dynamic array would be a new array object at each call.
      {u"procedure P(a: array of Integer = []); begin end; P;",
       "E 1:35 Constant expression expected\nE 1:51 More arguments expected!"},
  };
  TCompileWorld w;
  for (const TMessageCase& c : faults) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    EXPECT_EQ(TCompileWorld::Messages(*w.Compile(c.Source)), c.Messages);
  }
  // An array constant takes the element type of a static array parameter,
  // nested rows included; an Integer for a Float is a Float.
  Ref<TzymMainProgram> prog = w.Compile(
      u"type TRow = array [0..1] of Float;\n"
      u"type TGrid = array [0..1, 0..1] of Integer;\n"
      u"function Second(a: TRow = [1, 2]): Float; begin Result := a[1] / 4; end;\n"
      u"function Corner(g: TGrid = [[1, 2], [3, 4]]): Integer; begin Result := g[1, 0]; end;\n"
      u"function Half(f: Float = 3): Float; begin Result := f / 2; end;\n"
      u"var r1 := Second(); var r2 := Corner(); var r3 := Half();\n");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  TCompiledRun run(*prog);
  ASSERT_EQ(run.RuntimeMessages(), "");
  // a[1] is the 2 of [1, 2], stored as a Float, and 2 / 4 gives 0.5.
  EXPECT_EQ(run.Global(u"r1").ToDouble(), 0.5);
  // g[1, 0] is the first element of the second row [3, 4]; exchanged indexes would give 2 instead.
  EXPECT_EQ(run.Global(u"r2").ToInt64(), 3);
  EXPECT_EQ(run.Global(u"r3").ToDouble(), 1.5);
}

// Drives the readers directly over source texts, as the type reader does
// when it meets "= procedure" or "= function".
class TReaderSession {
 public:
  // The hints level is put into Setup before BeginRequest receives it. BeginRequest is paired with
  // the EndCompile in the destructor.
  explicit TReaderSession(TzymHintsLevel hints = hlNormal) {
    w_.Setup.HintsLevel = hints;
    prog_ = MakeRef<TzymMainProgram>(w_.System.get(), &w_.Results, w_.Setup.StackParameters);
    w_.Compiler.BeginRequest(*prog_, w_.Setup);
  }
  // The destructor body runs before the members are destroyed, so the program and the tokenizer
  // still exist when the compile ends.
  ~TReaderSession() { w_.Compiler.EndCompile(); }

  TzymCompiler& Compiler() { return w_.Compiler; }
  TzymMainProgram& Prog() { return *prog_; }
  std::string Messages() { return TCompileWorld::Messages(*prog_); }

  // Makes `text` the source the compiler reads next.
  void Read(std::u16string_view text) {
    // The counter gives each text a file name of its own, text1, text2 and so on, within the same
    // program.
    TSourceFile* file = prog_->SourceFiles().Add(UnicodeString(u"text") + IntToUnicode(++files_), UnicodeString(text));
    // This assignment frees the tokenizer of an earlier Read while Compiler.Tok still points to
    // it, so nothing may parse until Tok is set again below.
    tok_ = w_.Compiler.Rules->NewTokenizer(w_.Compiler.Msgs);
    tok_->OpenSource(file);
    // The compiler gets a plain pointer; tok_ remains the owner.
    w_.Compiler.Tok = tok_.get();
  }

 private:
  static UnicodeString IntToUnicode(int n) { return UnicodeString::FromUtf8(std::to_string(n)); }

  // Declared first and so destroyed last: prog_ is built with pointers into this world, and tok_
  // comes from its compiler's rules.
  TCompileWorld w_;
  Ref<TzymMainProgram> prog_;
  std::unique_ptr<TTokenizer> tok_;
  int files_ = 0;
};

struct TRoutineTypeCase {
  TRoutineKind Kind;
  const char16_t* Signature;  // what follows "= procedure" or "= function"
  // Expected even in rows with messages, because the parser returns a type after a fault too.
  const char* Declaration;
  const char* Messages;
};

TEST(RoutineTypes, TheSignatureAfterTheKeywordBecomesANamedTypeInNoScope) {
  // The faulty rows show what the parser falls back to. A function without a result type becomes
  // one that returns Variant, and a default value refused for a var parameter is dropped from the
  // declaration. "of object" leaves no trace in the declaration text.
  const TRoutineTypeCase cases[] = {
      {rkFunction, u"(a: Float): Float;", "function TR(a: Float): Float", ""},
      {rkProcedure, u"(x: Integer; var s: String; const c: Float);",
       "procedure TR(x: Integer; var s: String; const c: Float)", ""},
      {rkProcedure, u";", "procedure TR()", ""},
      {rkProcedure, u"(x: Integer) of object;", "procedure TR(x: Integer)", ""},
      {rkFunction, u"(lazy n: Integer; d: Integer = 2): Boolean;", "function TR(lazy n: Integer; d: Integer = 2): Boolean",
       ""},
      {rkProcedure, u"(x: Integer) of;", "procedure TR(x: Integer)", "E 1:16 OF OBJECT expected"},
      {rkFunction, u"(x: Integer);", "function TR(x: Integer): Variant", "E 1:13 Function type expected"},
      {rkProcedure, u": Integer;", "procedure TR(): Integer", "E 1:1 No result type expected"},
      {rkProcedure, u"(var x: Integer = 1);", "procedure TR(var x: Integer)",
       "E 1:19 var parameter can't have a default value"},
  };
  for (const TRoutineTypeCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Signature).ToUtf8());
    TReaderSession s;
    s.Read(c.Signature);
    // Taken before the parse, since only the growth by one matters and not how many symbols the
    // table already keeps.
    const int32_t kept = s.Prog().BaseTable->KeptTotal();
    TFuncSymbol* type = s.Compiler().ParseRoutineType(UnicodeString(u"TR"), c.Kind);
    // An ASSERT, because the checks below dereference the pointer.
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->DeclarationText().ToUtf8(), c.Declaration);
    EXPECT_EQ(s.Messages(), c.Messages);
    EXPECT_TRUE(type->IsRoutineType());
    EXPECT_TRUE(type->DenotesType());
    EXPECT_EQ(type->NestLevel(), -1);
    EXPECT_EQ(type->Kind(), c.Kind);
    // The root table keeps it; only the type declaration makes it visible.
    EXPECT_EQ(s.Prog().BaseTable->KeptTotal(), kept + 1);
    EXPECT_EQ(s.Prog().BaseTable->Lookup(u"TR"), nullptr);
    // The ";" after the signature is left to the type declaration.
    EXPECT_TRUE(s.Compiler().Tok->NextIs(ttSEMI));
  }
}

TEST(RoutineTypes, OfObjectIsAPedanticHint) {
  // The same text is read at both levels: the modifier is accepted either way, and only the
  // pedantic level reports it, at the word object in column 17.
  for (TzymHintsLevel level : {hlNormal, hlPedantic}) {
    TReaderSession s(level);
    s.Read(u"(x: Integer) of object");
    s.Compiler().ParseRoutineType(UnicodeString(u"TR"), rkProcedure);
    EXPECT_EQ(s.Messages(), level == hlPedantic ? "H 1:17 OF OBJECT modifier is legacy and ignored" : "");
  }
}

TEST(RoutineTypes, ARoutineTypeAcceptsTheRoutinesOfItsSignature) {
  TReaderSession s;
  s.Read(u"(a: Float): Float");
  TFuncSymbol* type = s.Compiler().ParseRoutineType(UnicodeString(u"TFunc"), rkFunction);
  // The second Read replaces only the tokenizer. The type from the first text stays valid because
  // the program's root table keeps it.
  s.Read(
      u"function Half(a: Float): Float; begin Result := a / 2; end;\n"
      u"function Count(a: Integer): Float; begin Result := a; end;\n"
      u"procedure Show(a: Float); begin end;");
  // One pass for each of the three declarations. The parser leaves the ";" after a body unread, so
  // it must be consumed before the next declaration starts.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(s.Compiler().ParseRoutineDeclaration(s.Compiler().Tok->LastTestPos()));
    s.Compiler().ExpectSemicolon();
  }
  ASSERT_EQ(s.Messages(), "");
  // The cast is unchecked, so the name passed in has to be that of a routine in the root table.
  auto routine = [&](std::u16string_view name) {
    TSymbol* sym = s.Prog().BaseTable->LookupHere(name);
    EXPECT_NE(sym, nullptr);
    return static_cast<TFuncSymbol*>(sym);
  };
  // Half has the same parameter and result types as TFunc. Count differs only in its Integer
  // parameter, which is not accepted although an Integer value can fill a Float, and Show has no
  // result.
  EXPECT_TRUE(type->CompatibleWith(routine(u"Half")));
  EXPECT_FALSE(type->CompatibleWith(routine(u"Count")));
  EXPECT_FALSE(type->CompatibleWith(routine(u"Show")));
  // Routines and routine types are both TFuncSymbol objects, so this flag is what tells them
  // apart.
  EXPECT_FALSE(routine(u"Half")->IsRoutineType());
}

}  // namespace
}  // namespace zym::testing
