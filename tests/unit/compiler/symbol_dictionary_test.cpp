// The symbol dictionary and the source context map a compile fills when
// asked: declarations, uses with their roles, members, forward routines,
// parameters, and nothing at all when the options are off.
#include <gtest/gtest.h>

#include <string>

#include "support/compile_world.h"
#include "zym/symbols/context_map.h"
#include "zym/symbols/symbol_dictionary.h"
#include "zym/symbols/types.h"

namespace zym::testing {
namespace {

// "line:column[@file] kinds" of every position of the symbols named `name`, in
// recorded order, joined by " | "; kinds are F(orward) D(eclaration)
// I(mplementation) R(eference) r(ead) w(rite) i(mplicit).
std::string Positions(const TzymSymbolDictionary& dict, std::u16string_view name) {
  std::string out;
  for (int32_t i = 0; i < dict.Count(); ++i) {
    TSymbolPositionList* list = dict.Items(i);
    if (list->Symbol()->Name().view() != name) continue;
    for (int32_t j = 0; j < list->Count(); ++j) {
      const TSymbolPositionRec& rec = (*list)[j];
      if (!out.empty()) out += " | ";
      out += std::to_string(rec.Line) + ":" + std::to_string(rec.Column);
      if (rec.SourceFile && rec.SourceFile->FileName != UnicodeString(kMainModuleName))
        out += "@" + rec.SourceFile->FileName.ToUtf8();
      out += " ";
      static const char kLetters[] = "FDIRrwi";
      for (int k = 0; k <= ukImplicit; ++k)
        if (rec.Kinds.Has(TSymbolUseKind(k))) out += kLetters[k];
    }
  }
  return out;
}

struct TDictWorld : TCompileWorld {
  TDictWorld() { Setup.Options.SymbolDictionary = true; }
  Ref<TzymMainProgram> Prog;
  const TzymSymbolDictionary& Build(std::u16string_view source) {
    Prog = Compile(source);
    EXPECT_FALSE(Prog->Msgs().ErrorsFound()) << Messages(*Prog);
    return *Prog->SymbolDictionary();
  }
};

struct TPositionCase {
  const char16_t* source;
  const char16_t* name;
  const char* positions;
};

TEST(SymbolDictionary, DeclarationsAndUsesCarryTheirRoles) {
  const TPositionCase cases[] = {
      // declared without a value; written, then read and written by +=
      {u"var a: Integer;\nvar b := 1;\na := b;\na += 2;", u"a", "1:5 D | 3:1 Rw | 4:1 Rrw"},
      // a value at the declaration counts as a reference and a write
      {u"var a: Integer;\nvar b := 1;\na := b;", u"b", "2:5 DRw | 3:6 Rr"},
      {u"const C = 3;\nvar x := C + C;", u"C", "1:7 D | 2:10 Rr | 2:14 Rr"},
      // a type: its declaration and the names that use it
      {u"type TE = (eA, eB);\nvar e: TE := TE.eB;", u"TE", "1:6 D | 2:8 R | 2:14 Rr"},
      {u"type TE = (eA, eB);\nvar e: TE := TE.eB;", u"eB", "1:16 D | 2:17 Rr"},
      // a variable passed to a var parameter is written by the call
      {u"procedure P(var v: Integer); begin v := 1; end;\nvar n: Integer;\nP(n);", u"n", "2:5 D | 3:3 Rrw"},
      {u"procedure P(var v: Integer); begin v := 1; end;\nvar n: Integer;\nP(n);", u"P", "1:11 DI | 3:1 Rr"},
  };
  for (const TPositionCase& c : cases) {
    TDictWorld w;
    EXPECT_EQ(Positions(w.Build(c.source), c.name), c.positions) << UnicodeString(c.source).ToUtf8();
  }
}

TEST(SymbolDictionary, EveryKindOfDeclarationIsRecordedAtItsName) {
  const TPositionCase cases[] = {
      {u"resourcestring RS = 'x';\nvar s := RS;", u"RS", "1:16 D | 2:10 Rr"},
      // The variable of an exception handler.
      {u"type E = class end;\ntry\nexcept\n  on X: E do X := nil;\nend;", u"X", "4:6 D | 4:14 Rw"},
      {u"type TE = (eA, eB);", u"eB", "1:16 D"},
      {u"type II = interface\n  procedure Run;\nend;", u"Run", "2:13 D"},
      {u"type TC = class\n  procedure Run; begin end;\nend;", u"Run", "2:13 D"},
      {u"type TC = class\n  FV: Integer;\n  property V: Integer read FV write FV;\nend;", u"V", "3:12 D"},
      {u"type TC = class\n  FV: Integer;\n  property V: Integer read FV write FV;\nend;", u"FV",
       "2:3 D | 3:28 Rr | 3:37 Rw"},
      // Type.Method: the type is used at its name, the method implemented.
      {u"type TC = class\n  procedure Run;\nend;\nprocedure TC.Run; begin end;", u"TC", "1:6 D | 4:11 R"},
      {u"type TC = class\n  procedure Run;\nend;\nprocedure TC.Run; begin end;", u"Run", "2:13 D | 4:14 I"},
  };
  for (const TPositionCase& c : cases) {
    TDictWorld w;
    EXPECT_EQ(Positions(w.Build(c.source), c.name), c.positions) << UnicodeString(c.source).ToUtf8();
  }
}

TEST(SymbolDictionary, UsesWithoutAWrittenNameAreImplicit) {
  const TPositionCase cases[] = {
      // A default property reached by indexing, written then read, at "[".
      {u"type TC = class\n"
       u"  function Get(i: Integer): Integer; begin Result := i; end;\n"
       u"  procedure Put(i, v: Integer); begin end;\n"
       u"  property Items[i: Integer]: Integer read Get write Put; default;\n"
       u"  constructor Make; begin end;\n"
       u"end;\n"
       u"var o := TC.Make;\n"
       u"o[1] := 2;\n"
       u"var v := o[0];",
       u"Items", "4:12 D | 8:2 Rwi | 9:11 Rri"},
      // new: the class at its name, the constructor it calls at "new".
      {u"type TC = class constructor Create; begin end; end;\nvar o := new TC;", u"TC", "1:6 D | 2:14 Rr"},
      {u"type TC = class constructor Create; begin end; end;\nvar o := new TC;", u"Create", "1:29 D | 2:10 Rri"},
      // The routine an operator uses.
      {u"type TP = record X: Integer; end;\n"
       u"function Join(a, b: TP): TP; begin Result := a; end;\n"
       u"operator + (TP, TP): TP uses Join;",
       u"Join", "2:10 DI | 3:30 R"},
      {u"type TC = class\n"
       u"  procedure Add(s: String); begin end;\n"
       u"  class operator += String uses Add;\n"
       u"end;",
       u"Add", "2:13 D | 3:33 R"},
  };
  for (const TPositionCase& c : cases) {
    TDictWorld w;
    EXPECT_EQ(Positions(w.Build(c.source), c.name), c.positions) << UnicodeString(c.source).ToUtf8();
  }
  // An anonymous record's type has no name; it is used where it is written.
  TDictWorld w;
  const auto& dict = w.Build(u"var r := record X := 3; end;");
  std::string anonymous;
  for (int32_t i = 0; i < dict.Count(); ++i)
    if (dict.Items(i)->Symbol()->IsOfClass(TRecordSymbol::StaticClass()))
      anonymous += Positions(dict, dict.Items(i)->Symbol()->Name().view());
  EXPECT_EQ(anonymous, "1:10 Rri");
}

TEST(SymbolDictionary, RecordMembersAreDeclaredAndUsedWhereTheirNamesStand) {
  TDictWorld w;
  const auto& dict = w.Build(
      u"type TR = record\n"
      u"  X: Integer;\n"
      u"end;\n"
      u"var r: TR;\n"
      u"r.X := 3;\n"
      u"var o := r.X;");
  EXPECT_EQ(Positions(dict, u"TR"), "1:6 D | 4:8 R");
  EXPECT_EQ(Positions(dict, u"X"), "2:3 D | 5:3 Rw | 6:12 Rr");
  // Writing a member of the variable writes the variable.
  EXPECT_EQ(Positions(dict, u"r"), "4:5 D | 5:1 Rrw | 6:10 Rr");
}

TEST(SymbolDictionary, AForwardDeclarationKeepsOnlyItsForwardRole) {
  TDictWorld w;
  const auto& dict = w.Build(
      u"function P(x: Integer): Integer; forward;\n"
      u"function P(x: Integer): Integer;\n"
      u"begin Result := x; end;\n"
      u"var o := P(1);");
  EXPECT_EQ(Positions(dict, u"P"), "1:10 F | 2:10 DI | 4:10 Rr");
  // The restated parameter is a use of the declared one.
  EXPECT_EQ(Positions(dict, u"x"), "1:12 D | 2:12 R | 3:17 Rr");
}

TEST(SymbolDictionary, ParametersLocalsAndResultOfARoutine) {
  TDictWorld w;
  const auto& dict = w.Build(
      u"function F(a: Integer): Integer;\n"
      u"var t: Integer;\n"
      u"begin\n"
      u"  t := a;\n"
      u"  Result := t;\n"
      u"end;\n"
      u"var o := F(2);");
  EXPECT_EQ(Positions(dict, u"F"), "1:10 DI | 7:10 Rr");
  EXPECT_EQ(Positions(dict, u"a"), "1:12 D | 4:8 Rr");
  EXPECT_EQ(Positions(dict, u"t"), "2:5 D | 4:3 Rw | 5:13 Rr");
  EXPECT_EQ(Positions(dict, u"Result"), "5:3 Rw");
  // Built-in types are never recorded.
  EXPECT_EQ(Positions(dict, u"Integer"), "");
}

TEST(SymbolDictionary, UnitsAreDeclaredImplementedAndUsedByName) {
  TDictWorld w;
  w.Setup.OnNeedUnit = [](const UnicodeString& name, UnicodeString& text) {
    if (name == UnicodeString(u"U"))
      text = UnicodeString(
          u"unit U;\n"
          u"interface\n"
          u"function F: Integer;\n"
          u"implementation\n"
          u"function F: Integer; begin Result := 1; end;\n"
          u"end.\n");
    return Ref<IzymUnit>();
  };
  const auto& dict = w.Build(u"uses U;\nvar x := U.F + F;\nx := x + 1;");
  // The header names it, "implementation" implements it without the
  // name; the uses clause and the qualified name use it.
  EXPECT_EQ(Positions(dict, u"U"), "1:6@U D | 4:1@U Ii | 1:6 R | 2:10 R");
  // The system unit is used implicitly where the program starts and where
  // the unit's name stands.
  EXPECT_EQ(Positions(dict, u"System"), "1:1 Ri | 1:6@U Ri");
  // The implementation is read after the main source.
  EXPECT_EQ(Positions(dict, u"F"), "3:10@U F | 2:12 Rr | 2:16 Rr | 5:10@U DI");
}

TEST(SymbolDictionary, AnIncludeSwitchUsesItsIncludeSymbol) {
  TDictWorld w;
  w.Setup.OnInclude = [](const UnicodeString& name, UnicodeString& text) {
    text = UnicodeString(u"var fromInclude := 1;\n");
    return name == UnicodeString(u"a.inc");
  };
  const auto& dict = w.Build(u"var x := 0;\n{$I 'a.inc'}\nx := fromInclude;");
  EXPECT_EQ(Positions(dict, u"$i a.inc"), "2:5 R");
  EXPECT_EQ(Positions(dict, u"fromInclude"), "1:5@a.inc DRw | 3:6 Rr");
}

TEST(SymbolDictionary, StaysEmptyWithoutTheOption) {
  TCompileWorld w;
  Ref<TzymMainProgram> prog = w.Compile(u"var a: Integer;\nvar b := a;\nb := b + 1;");
  ASSERT_FALSE(prog->Msgs().ErrorsFound());
  ASSERT_NE(prog->SymbolDictionary(), nullptr);
  EXPECT_EQ(prog->SymbolDictionary()->Count(), 0);
  EXPECT_EQ(prog->ContextMap()->Count(), 0);
  // Nor are there the hints that read the dictionary ("a" is never written).
  EXPECT_EQ(TCompileWorld::Messages(*prog), "");
}

TEST(SymbolDictionary, AStopInsideARecordLeavesNoListForItOrItsFields) {
  TCompileWorld w;
  w.Setup.Options.SymbolDictionary = true;
  Ref<TzymMainProgram> prog = w.Compile(u"type TR = record\n  Fa: Integer;\n  Fb: ;\nend;");
  ASSERT_TRUE(prog->Msgs().ErrorsFound());
  EXPECT_EQ(Positions(*prog->SymbolDictionary(), u"Fa"), "");
  EXPECT_EQ(Positions(*prog->SymbolDictionary(), u"TR"), "");
}

TEST(SymbolDictionary, AStopInsideAClassHelperInterfaceOrBlockLeavesNoListForItsSymbols) {
  struct TCase {
    const char16_t* source;
    const char16_t* gone;
  };
  const TCase cases[] = {
      {u"type TC = class\n  FA: Integer;\n  procedure M;\n  FB: ;\nend;", u"FA"},
      {u"type TC = class\n  FA: Integer;\n  procedure M;\n  FB: ;\nend;", u"M"},
      {u"type II = interface\n  procedure Run;\n  function F: ;\nend;", u"Run"},
      {u"type TH = helper for Integer\n  function Twice: Integer;\n  function F: ;\nend;", u"Twice"},
      {u"begin\n  var local := 1;\n  local := ;\nend;", u"local"},
  };
  for (const TCase& c : cases) {
    TCompileWorld w;
    w.Setup.Options.SymbolDictionary = true;
    Ref<TzymMainProgram> prog = w.Compile(c.source);
    ASSERT_TRUE(prog->Msgs().ErrorsFound()) << UnicodeString(c.source).ToUtf8();
    EXPECT_EQ(Positions(*prog->SymbolDictionary(), c.gone), "") << UnicodeString(c.source).ToUtf8();
  }
}

TEST(SourceContextMap, ACompileMapsTheScriptItsRoutinesBodiesAndTypes) {
  TCompileWorld w;
  w.Setup.Options.ContextMap = true;
  Ref<TzymMainProgram> prog = w.Compile(
      u"type TR = record X: Integer; end;\n"
      u"procedure P;\n"
      u"var t: Integer;\n"
      u"begin\n"
      u"  t := 1;\n"
      u"end;\n"
      u"P;");
  ASSERT_FALSE(prog->Msgs().ErrorsFound()) << TCompileWorld::Messages(*prog);
  TzymSourceContextMap& map = *prog->ContextMap();
  EXPECT_EQ(map.Current(), nullptr);
  ASSERT_EQ(map.Count(), 1);
  TzymSourceContext* script = map.Context(0);
  EXPECT_EQ(script->Token, ttPROGRAM);
  EXPECT_GT(script->EndPos.Line, 0);
  ASSERT_EQ(script->SubContextCount(), 2);
  TzymSourceContext* type = script->SubContext(0);
  EXPECT_EQ(type->Token, ttNAME);
  ASSERT_NE(type->Symbol(), nullptr);
  EXPECT_EQ(type->Symbol()->Name(), u"TR");
  TzymSourceContext* routine = script->SubContext(1);
  EXPECT_EQ(routine->Token, ttPROCEDURE);
  EXPECT_EQ(routine->StartPos.Line, 2);
  EXPECT_EQ(routine->EndPos.Line, 6);
  ASSERT_EQ(routine->SubContextCount(), 1);
  TzymSourceContext* body = routine->SubContext(0);
  EXPECT_EQ(body->Token, ttBEGIN);
  // Inside the body, the innermost region is its statements', within the
  // body with its locals.
  TScriptPos inside(script->StartPos.SourceFile, 5, 4);
  ASSERT_EQ(body->SubContextCount(), 1);
  ASSERT_EQ(map.FindContext(inside), body->SubContext(0));
  EXPECT_EQ(body->SubContext(0)->Token, ttBEGIN);
  EXPECT_EQ(body->SubContext(0)->StartPos.Line, 4);
  ASSERT_NE(body->LocalTable(), nullptr);
  EXPECT_NE(body->LocalTable()->LookupHere(u"t"), nullptr);
  EXPECT_EQ(map.FindContext(TScriptPos(script->StartPos.SourceFile, 7, 1)), script);
}

// ---------------------------------------------------------------- the structures themselves

struct TDictFixture : ::testing::Test {
  Ref<TSourceFile> file = MakeRef<TSourceFile>(UnicodeString(kMainModuleName), u"");
  Ref<TSymbol> a = MakeRef<TSymbol>(u"a", nullptr);
  Ref<TSymbol> b = MakeRef<TSymbol>(u"b", nullptr);
  TzymSymbolDictionary dict;
  TScriptPos At(int32_t line, int32_t col) { return TScriptPos(file.get(), line, col); }
};

TEST_F(TDictFixture, PositionsWithoutALineOrFileAndNoSymbolAreIgnored) {
  dict.AddPosition(a.get(), TScriptPos(file.get(), 0, 4), {ukReference});
  dict.AddPosition(a.get(), TScriptPos(nullptr, 3, 4), {ukReference});
  dict.AddPosition(nullptr, At(1, 1), {ukReference});
  EXPECT_EQ(dict.Count(), 0);
  dict.AddPosition(a.get(), At(1, 1), {ukDeclaration});
  ASSERT_EQ(dict.Count(), 1);
  EXPECT_EQ(dict.FirstPositionWith(a.get(), ukDeclaration)->Line, 1);
  EXPECT_EQ(dict.FirstPositionWith(a.get(), ukWrite), nullptr);
  EXPECT_EQ(dict.FirstPositionWith(b.get(), ukDeclaration), nullptr);
}

TEST_F(TDictFixture, MoveAdjustAndForget) {
  dict.AddPosition(a.get(), At(1, 1), {ukDeclaration});
  dict.AddPosition(a.get(), At(2, 5), {ukReference, ukRead});
  dict.AddPosition(b.get(), At(2, 5), {ukReference});
  dict.MovePosition(a.get(), b.get(), At(2, 5));
  EXPECT_EQ(Positions(dict, u"a"), "1:1 D");
  EXPECT_EQ(Positions(dict, u"b"), "2:5 R | 2:5 Rr");
  // Every record at the place, whichever symbol; kinds are not compared.
  dict.AdjustKindsAt(At(2, 5), {ukWrite}, {ukRead});
  EXPECT_EQ(Positions(dict, u"b"), "2:5 Rw | 2:5 Rw");
  EXPECT_THROW(dict.MovePosition(a.get(), b.get(), At(9, 9)), EAssertionFailed);
  dict.ForgetSymbol(b.get());
  EXPECT_EQ(dict.PositionsOf(b.get()), nullptr);
  EXPECT_EQ(dict.Count(), 1);
}

TEST_F(TDictFixture, AdjustingFindsEveryListAtAPlaceAmongManyAndSkipsForgottenOnes) {
  // Enough symbols for the index of places to grow several times.
  std::vector<Ref<TSymbol>> many;
  for (int32_t i = 0; i < 5000; ++i) {
    many.push_back(MakeRef<TSymbol>(UnicodeString(u"s") + UnicodeString::FromInt(i), nullptr));
    dict.AddPosition(many.back().get(), At(i + 1, 3), {ukDeclaration});
    // Every hundredth also stands at one shared place.
    if (i % 100 == 0) dict.AddPosition(many.back().get(), At(9000, 7), {ukReference});
  }
  dict.ForgetSymbol(many[200].get());
  dict.AdjustKindsAt(At(9000, 7), {ukWrite}, {});
  int32_t written = 0;
  for (int32_t i = 0; i < 5000; ++i) {
    TSymbolPositionList* list = dict.PositionsOf(many[size_t(i)].get());
    if (i == 200) {
      EXPECT_EQ(list, nullptr);
      continue;
    }
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE((*list)[0].Kinds.Has(ukWrite)) << i;
    if (list->Count() > 1 && (*list)[1].Kinds.Has(ukWrite)) ++written;
  }
  EXPECT_EQ(written, 49);
  // A place nothing was recorded at changes nothing.
  dict.AdjustKindsAt(At(9001, 7), {ukRead}, {});
  EXPECT_FALSE(dict.FirstPositionWith(many[0].get(), ukRead));
}

TEST(SourceContextMap, ContextsNestAndAMismatchedEndChangesNothing) {
  Ref<TSourceFile> file = MakeRef<TSourceFile>(UnicodeString(kMainModuleName), u"");
  TzymSourceContextMap map;
  map.BeginContext(TScriptPos(file.get(), 1, 1), nullptr, ttPROGRAM);
  TzymSourceContext* routine = map.BeginContext(TScriptPos(file.get(), 2, 1), nullptr, ttPROCEDURE);
  map.EndContext(TScriptPos(file.get(), 5, 1), ttBEGIN);  // not the current one's token
  EXPECT_EQ(map.Current(), routine);
  EXPECT_EQ(routine->EndPos.Line, 0);
  map.EndContext(TScriptPos(file.get(), 5, 4), ttPROCEDURE);
  EXPECT_EQ(routine->EndPos.Line, 5);
  map.EndAllContexts(TScriptPos(file.get(), 9, 1));
  EXPECT_EQ(map.Current(), nullptr);
  ASSERT_EQ(map.Count(), 1);
  EXPECT_EQ(map.Context(0)->SubContext(0), routine);
  EXPECT_EQ(map.FindContext(TScriptPos(file.get(), 3, 2)), routine);
  EXPECT_EQ(map.FindContext(TScriptPos(file.get(), 6, 2)), map.Context(0));
  EXPECT_THROW(map.EndContext(TScriptPos(file.get(), 9, 2)), EAssertionFailed);
  TzymSourceContext* parked = map.Context(0);
  map.AttachCurrent(parked);
  EXPECT_THROW(map.AttachCurrent(parked), EAssertionFailed);
  EXPECT_EQ(map.DetachCurrent(), parked);
}

}  // namespace
}  // namespace zym::testing
