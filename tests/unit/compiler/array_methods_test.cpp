// The pseudo-methods of arrays: each one run on dynamic arrays of one-cell
// elements (with and without folding), the constants of static arrays, the
// restrictions and argument checks with their positions, and the readings
// of Length and High that must not copy.
#include <gtest/gtest.h>

#include <functional>

#include "zym/exec/array_method_exprs.h"
#include "zym/exec/intrinsic_exprs.h"
#include "intrinsic_test_world.h"

namespace zym::testing {
namespace {

TEST(ArrayMethods, RunToTheirValues) {
  const TSourceCase cases[] = {
      // Add and Push append in order; Pop takes from the end
      {u"var a: TInts; a.Add(1, 2, 3); var r := a.Pop * 100 + a.Pop * 10 + a.Pop;", "321"},
      {u"var a: TInts; a.Push(4); a.push(5); var r := a.Length * 10 + a.Peek;", "25"},
      {u"var a: TInts; var r := a.Length * 10 + a.Count - a.High;", "1"},
      {u"var a: TInts; a.Add(7, 8); var r := a.Low * 100 + a.High * 10 + a.Length;", "12"},
      // Length and High as special functions on a dynamic array
      {u"var a: TInts; a.Add(1, 2, 3); var r := Length(a) * 100 + High(a) * 10 + Low(a);", "320"},
      // an Integer value added to an array of Float is converted
      {u"var a: TFloats; a.Add(1, 2.5); var r := a.Pop + a.Pop;", "3.5"},
      // a Variant value is converted to the element type
      {u"var v: Variant := '7'; var a: TInts; a.Add(v); a.Insert(0, v); var r := a.Pop + a.IndexOf(v);", "7"},
      // a dynamic array of the element type adds all its elements, itself included
      {u"var a: TInts; a.Add(1, 2); a.Add(a); var r := a.Length * 10 + a.IndexOf(2, 2);", "43"},
      // a static array of the element type adds its elements
      {u"var a: TInts; var t: TTriple; a.Add(t, 9); var r := a.Length * 10 + a.Pop;", "49"},
      {u"var a: TInts; a.Add([5, 6]); var r := a.Pop * 10 + a.Pop;", "65"},
      // Delete with and without a count; a count of 0 deletes nothing
      {u"var a: TInts; a.Add(1, 2, 3, 4); a.Delete(1); var r := a.Pop * 100 + a.Pop * 10 + a.Pop;", "431"},
      {u"var a: TInts; a.Add(1, 2, 3, 4); a.Delete(0, 3); var r := a.Length * 10 + a.Pop;", "14"},
      {u"var a: TInts; a.Add(1, 2); a.Delete(1, 0); var r := a.Length;", "2"},
      // IndexOf from the start or from a start index; -1 when absent
      {u"var a: TInts; a.Add(5, 6, 5); var r := a.IndexOf(5) * 100 + a.IndexOf(5, 1) * 10 + a.IndexOf(7);", "19"},
      {u"var a: TStrs; a.Add('x', 'y'); var r := a.IndexOf('y') - a.indexof('X');", "2"},
      // Insert at an index or at the end
      {u"var a: TInts; a.Add(1, 3); a.Insert(1, 2); a.Insert(3, 4); "
       u"var r := a.Pop * 1000 + a.Pop * 100 + a.Pop * 10 + a.Pop;",
       "4321"},
      // SetLength fills with defaults; Clear empties
      {u"var a: TInts; a.SetLength(3); var r := a.Length * 10 + a.Peek;", "30"},
      {u"var a: TStrs; a.Add('x'); a.SetLength(2); var r := a.Pop + '|' + a.Pop;", "|x"},
      {u"var a: TInts; a.Add(1, 2); a.Clear; var r := a.Length;", "0"},
      // Swap and Reverse
      {u"var a: TInts; a.Add(1, 2, 3); a.Swap(0, 2); var r := a.Pop * 100 + a.Pop * 10 + a.Pop;", "123"},
      {u"var a: TInts; a.Add(1, 2, 3); a.Reverse; var r := a.Pop * 100 + a.Pop * 10 + a.Pop;", "123"},
      // Copy of all, from an index, or a count from an index; the source stays
      {u"var a: TInts; a.Add(1, 2, 3); var b := a.Copy; b.Delete(0); var r := a.Length * 10 + b.Length;", "32"},
      {u"var a: TInts; a.Add(1, 2, 3); var b := a.Copy(1); var r := b.Length * 10 + b.Peek;", "23"},
      {u"var a: TInts; a.Add(1, 2, 3); var b := a.Copy(0, 2); var r := b.Length * 10 + b.Peek;", "22"},
      {u"var a: TInts; a.Add(1, 2); var r := a.Copy().Length + a.copy(1, 0).Length;", "2"},
      // methods without arguments take empty parentheses too
      {u"var a: TInts; a.Add(4); var r := a.Length() * 10 + a.Peek();", "14"},
      // static arrays answer constants
      {u"var t: TTriple; var r := t.Low * 100 + t.High * 10 + t.Length;", "133"},
      {u"var r := TTriple.High;", "3"},
      {u"var s := [4, 5, 6]; var r := s.Low * 100 + s.High * 10 + s.Count;", "23"},
      // names are not case-sensitive
      {u"var a: TInts; a.ADD(1); a.Push(2); var r := a.COUNT * 10 + a.PEEK;", "22"},
  };
  for (bool optimize : {true, false}) {
    for (const TSourceCase& c : cases) {
      SCOPED_TRACE(UnicodeString(c.Source).ToUtf8() + (optimize ? " (folding)" : " (no folding)"));
      TSpecialWorld w;
      w.Setup.Options.Optimize = optimize;
      EXPECT_EQ(w.RunR(c.Source), c.Expected);
    }
  }
}

TEST(ArrayMethods, RunTimeFaults) {
  const TSourceCase cases[] = {
      {u"var a: TInts; var r := a.Pop;", "run: Runtime Error: Upper bound exceeded! Index 0 [line: 1, column: 26]\r\n"},
      {u"var a: TInts; a.Add(1); a.Delete(1);",
       "run: Runtime Error: Upper bound exceeded! Index 1 [line: 1, column: 27]\r\n"},
      {u"var a: TInts; a.Add(1); a.Delete(0, -1);",
       "run: Runtime Error: Positive count expected (got -1) [line: 1, column: 27]\r\n"},
      {u"var a: TInts; var n := -1; a.SetLength(n);",
       "run: Runtime Error: Array length is incorrect (-1) [line: 1, column: 30]\r\n"},
  };
  TSpecialWorld w;
  for (const TSourceCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    EXPECT_EQ(w.RunR(c.Source), c.Expected);
  }
}

TEST(ArrayMethods, RestrictionsAndArgumentChecks) {
  const TSourceCase cases[] = {
      // methods that change an array need a dynamic one
      {u"var t: TTriple; t.Add(1);", "E 1:19 Array method \"Add\" is restricted to dynamic arrays"},
      {u"var t: TTriple; var r := t.Pop;", "E 1:28 Array method \"Pop\" is restricted to dynamic arrays"},
      {u"var s := [1, 2]; s.Clear;", "E 1:20 Array method \"Clear\" is restricted to dynamic arrays"},
      // an array type is no array value, except for the high bound of a static one
      {u"var r := TInts.Length;", "E 1:16 Array instance expected"},
      {u"var r := TInts.High;", "E 1:16 Array instance expected"},
      {u"var r := TTriple.Low;", "E 1:18 Array instance expected"},
      {u"TInts.Add(1);", "E 1:7 Array instance expected"},
      // argument counts; the node is still built without the extra arguments
      {u"var a: TInts; var r := a.Length(1);", "E 1:33 No arguments expected!"},
      {u"var a: TInts; a.Delete(0, 1, 2);", "E 1:30 Too many arguments!"},
      {u"var a: TInts; a.Insert(0);", "E 1:17 More arguments expected!"},
      {u"var a: TInts; a.Add;", "E 1:17 More arguments expected!"},
      {u"var a: TInts; a.Add();", "E 1:17 More arguments expected!"},
      // indexes, counts and lengths are Integers
      {u"var a: TInts; a.Delete('x');", "E 1:24 Integer expression expected"},
      {u"var a: TInts; a.Swap(0, 1.5);", "E 1:25 Integer expression expected"},
      {u"var a: TInts; a.SetLength(True);", "E 1:27 Integer expression expected"},
      {u"var a: TInts; var r := a.IndexOf(1, 'x');", "E 1:37 Integer expression expected"},
      {u"var a: TInts; var b := a.Copy(0, 'x');", "E 1:34 Integer expression expected"},
      // values must fit the element type
      {u"var a: TInts; a.Add(1, 'x');",
       "E 1:24 Incompatible parameter types - \"Integer\" expected (instead of \"String\")"},
      {u"var a: TInts; a.Add(1.5);",
       "E 1:21 Incompatible parameter types - \"Integer\" expected (instead of \"Float\")"},
      {u"var a: TInts; var f: TFloats; a.Add(f);",
       "E 1:37 Incompatible parameter types - \"Integer\" expected (instead of \"TFloats\")"},
      {u"var a: TInts; a.Insert(0, 'x');",
       "E 1:27 Incompatible parameter types - \"Integer\" expected (instead of \"String\")"},
      {u"var a: TStrs; var r := a.IndexOf(1);",
       "E 1:34 Incompatible parameter types - \"String\" expected (instead of \"Integer\")"},
      // every fault of one call is reported
      {u"var t: TTriple; t.Delete('x');",
       "E 1:19 Array method \"Delete\" is restricted to dynamic arrays\nE 1:26 Integer expression expected"},
      // a stand-in of the element's type follows a fault of Pop or Peek
      {u"var s := ['a', 'b']; var x := 'c'; x := s.Pop + s.Peek;",
       "E 1:43 Array method \"Pop\" is restricted to dynamic arrays\n"
       "E 1:51 Array method \"Peek\" is restricted to dynamic arrays"},
      // methods with a value are no statements
      {u"var a: TInts; a.Add(1); a.Pop;", "E 1:25 Invalid Instruction - function or assignment expected"},
      {u"var a: TInts; a.IndexOf(1);", "E 1:15 Invalid Instruction - function or assignment expected"},
      // an unknown member stops the compile
      {u"var a: TInts; a.Frob; a.Frob;", "E 1:17 There's no accessible member with name \"Frob\"!"},
      // a value-giving method goes on with the member chain
      {u"var a: TInts; var r := a.Copy.Length.Foo;", "E 1:37 No member expected"},
  };
  TSpecialWorld w;
  for (const TSourceCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Source).ToUtf8());
    EXPECT_EQ(TCompileWorld::Messages(*w.Compile(c.Source)), c.Expected);
  }
}

// The length of a dynamic array variable and of a String variable is read
// in the variable's cell.
TEST(ArrayMethods, LengthsOfVariablesReadTheCell) {
  TSpecialWorld w;
  w.Setup.Options.Optimize = false;
  Ref<TzymMainProgram> prog = w.Compile(u"var a: TInts; var s := 'abc'; var r := Length(a) + a.High + Length(s) + High(s);");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  // The initialiser of r: a sum whose leaves are the length nodes.
  std::vector<const ClassInfo*> found;
  std::function<void(TExprBase*)> walk = [&](TExprBase* e) {
    if (!e) return;
    if (IsExactly<TArrayLengthExpr>(*e) || IsExactly<TStringVarLengthExpr>(*e) || IsExactly<TStringLengthExpr>(*e))
      found.push_back(&e->Class());
    for (int32_t i = 0; i < e->SubExprTotal(); ++i) walk(e->SubExpr(i));
  };
  walk(prog->MainBlock.get());
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0], &TArrayLengthExpr::StaticClass());
  EXPECT_EQ(found[1], &TArrayLengthExpr::StaticClass());
  EXPECT_EQ(found[2], &TStringVarLengthExpr::StaticClass());
  EXPECT_EQ(found[3], &TStringVarLengthExpr::StaticClass());
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"r").ToInt64(), 0 - 1 + 3 + 3);
}

}  // namespace
}  // namespace zym::testing
