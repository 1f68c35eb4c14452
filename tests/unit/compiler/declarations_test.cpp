// var, const and resourcestring declarations, type inference and the name
// checks every declaration makes.
#include <gtest/gtest.h>

#include "support/compile_world.h"

namespace zym::testing {
namespace {

struct TMessageCase {
  const char16_t* Source;
  const char* Messages;
};

void ExpectMessages(const TMessageCase* begin, const TMessageCase* end) {
  TCompileWorld w;
  for (const TMessageCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(UnicodeString(c->Source).ToUtf8());
    Ref<TzymMainProgram> prog = w.Compile(c->Source);
    EXPECT_EQ(TCompileWorld::Messages(*prog), c->Messages);
  }
}

TEST(Declarations, VariableMessages) {
  const TMessageCase cases[] = {
      {u"var x := 5;", ""},
      {u"var x;", "E 1:6 Colon \":\" expected"},
      {u"var a, b := 1;", "E 1:10 Colon \":\" expected"},
      {u"var a, b: Integer := 1;", "E 1:19 \";\" expected."},
      // each top-level variable needs its own var
      {u"var a: Integer; b: Integer;", "E 1:17 Unknown name \"b\""},
      {u"var x := nil;", "E 1:7 Type could not be inferenced"},
      {u"var x: Foo;", "E 1:8 Unknown name \"Foo\""},
      {u"var i := 1; var x: i;", "E 1:20 i is not a Type!"},
      {u"var x: Integer; var x: Float;", "E 1:21 Name \"x\" already exists"},
      // names of the units in use (the system unit's too) are hidden quietly;
      // names of the script's own enclosing scopes are not
      {u"var Integer := 1;", ""},
      {u"var x := 1; procedure P; var x: Integer; begin x := 2; end; P;",
       "H 1:30 Name \"x\" could be ambiguous in its scope context"},
      {u"var x := 1; begin var x := 2; end;",
       "H 1:23 Name \"x\" could be ambiguous in its scope context"},
      {u"var length := 1;", "E 1:5 Name \"length\" is reserved"},
      {u"var x: System.Foo;", "E 1:8 Unknown name \"System.Foo\""},
      {u"var 5 := 1;", "E 1:5 Name expected"},
      // a block's names end with the block
      {u"begin var inner := 1; end; inner := 2;", "E 1:28 Unknown name \"inner\""},
      {u"begin var a := 1; end; begin var a := 2; end;", ""},
  };
  ExpectMessages(std::begin(cases), std::end(cases));
}

TEST(Declarations, ConstantMessages) {
  const TMessageCase cases[] = {
      {u"const c = 1;", ""},
      {u"const length = 1;", "E 1:7 Name \"length\" is reserved"},
      {u"const Assert = 1;", "E 1:7 Name \"Assert\" is reserved"},
      {u"const c: Integer = 'a';", "E 1:20 Incompatible types: Cannot assign \"String\" to \"Integer\""},
      // a constant whose value was refused is used with its declared type
      {u"const c: Integer = 'a'; var r := c + 1;",
       "E 1:20 Incompatible types: Cannot assign \"String\" to \"Integer\""},
      {u"const c: Float = 'a'; if c > 0 then;", "E 1:18 Incompatible types: Cannot assign \"String\" to \"Float\""},
      {u"var v := 1; const c = v;", "E 1:23 Constant expression expected"},
      {u"const c = 1 div 0;", "E 1:13 Division by zero"},
      {u"const c 1;", "E 1:9 \"=\" expected"},
      {u"const = 1;", "E 1:7 Name expected"},
      {u"const c = 1", "E 1:11 \";\" expected."},
      {u"const c = 1; const c = 2;", "E 1:20 Name \"c\" already exists"},
      {u"resourcestring rs = 'a';", ""},
      {u"resourcestring rs = 5;", "E 1:21 String expected"},
      {u"var s := 'a'; resourcestring rs = s;", "E 1:35 Constant expression expected"},
  };
  ExpectMessages(std::begin(cases), std::end(cases));
}

TEST(Declarations, ConstantsHoldTheirValues) {
  TCompileWorld w;
  Ref<TzymMainProgram> prog = w.Compile(
      u"const i = 2 * 21; const f: Float = 1; const s = 'a' + 'b'; const b = not False; const a = [1, 2, 3];\n"
      u"var ri := i; var rf := f; var rs := s; var rb := b; var ra := a[1] + a[2];");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  auto* f = static_cast<TConstSymbol*>(prog->BaseTable->LookupHere(u"f"));
  EXPECT_EQ(f->Data()[0].vt, varDouble);  // declared Float, given an Integer
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"ri").ToInt64(), 42);
  EXPECT_EQ(run.Global(u"rf").ToDouble(), 1.0);
  EXPECT_EQ(run.Global(u"rs").ToString().ToUtf8(), "ab");
  EXPECT_TRUE(run.Global(u"rb").ToBoolean());
  EXPECT_EQ(run.Global(u"ra").ToInt64(), 5);
}

TEST(Declarations, ConstantArrayIndexesAreCheckedWhenConstant) {
  const TMessageCase cases[] = {
      {u"const a = [1, 2, 3]; var r := a[5];", "E 1:33 Upper bound exceeded! Index 5"},
      {u"const a = [1, 2, 3]; var r := a[-1];", "E 1:33 Lower bound exceeded! Index -1"},
      {u"const a = [1, 2, 3]; var r := a[1, 2];", "E 1:36 Too many indices"},
      {u"const a = [1, 2, 3]; var r := a['x'];",
       "E 1:33 Array index expected \"Integer\" but got \"String\""},
      {u"const a = [1, 2, 3]; var i := 7; var r := a[i];", ""},  // checked at run time
  };
  ExpectMessages(std::begin(cases), std::end(cases));
}

TEST(Declarations, ArrayIndexOutOfBoundsAtRunTime) {
  TCompileWorld w;
  Ref<TzymMainProgram> prog = w.Compile(u"const a = [1, 2, 3]; var i := 7; var r := a[i];");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  TCompiledRun run(*prog);
  EXPECT_NE(run.RuntimeMessages().find("Upper bound exceeded! Index 7"), std::string::npos);
}

TEST(Declarations, ADeclarationOnlyScriptHasAnEmptyMainBlock) {
  TCompileWorld w;
  Ref<TzymMainProgram> prog = w.Compile(u"var a: Integer; const c = 1; var s: String;");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  EXPECT_TRUE(IsExactly<TNullExpr>(*prog->MainBlock));
  EXPECT_EQ(prog->InitBlock->Count(), 2);  // the two default initialisations
}

}  // namespace
}  // namespace zym::testing
