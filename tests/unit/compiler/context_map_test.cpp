// The source context map a compile fills when asked: the regions of the
// script or unit and its parts, uses clauses, types, routines and their
// bodies, properties, statement blocks and included files, with their
// bounds, symbols and local tables.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/compile_world.h"
#include "zym/symbols/context_map.h"
#include "zym/symbols/symbol_dictionary.h"

namespace zym::testing {
namespace {

std::string At(const TScriptPos& p) { return std::to_string(p.Line) + ":" + std::to_string(p.Column); }

// One region per line, indented by depth: "TOKEN symbol start-end [locals]",
// with the file's name after the start when it is not the main one.
void Dump(const TzymSourceContext& c, int depth, std::string& out) {
  out += std::string(size_t(depth) * 2, ' ') + UnicodeString(TokenDisplayText(c.Token)).ToUtf8();
  if (c.Symbol()) out += " " + c.Symbol()->Name().ToUtf8();
  out += " " + At(c.StartPos);
  if (c.StartPos.SourceFile && c.StartPos.SourceFile->FileName != UnicodeString(kMainModuleName))
    out += "@" + c.StartPos.SourceFile->FileName.ToUtf8();
  out += "-" + At(c.EndPos);
  if (TSymbolTable* t = c.LocalTable()) {
    out += " [";
    for (int32_t i = 0; i < t->SymbolTotal(); ++i) out += (i ? "," : "") + t->Symbols(i)->Name().ToUtf8();
    out += "]";
  }
  out += "\n";
  for (int32_t i = 0; i < c.SubContextCount(); ++i) Dump(*c.SubContext(i), depth + 1, out);
}

struct TMapWorld : TCompileWorld {
  TMapWorld() {
    Setup.Options.ContextMap = true;
    Setup.OnNeedUnit = [this](const UnicodeString& name, UnicodeString& text) {
      if (auto it = Files.find(name.ToUtf8()); it != Files.end()) text = UnicodeString::FromUtf8(it->second);
      return Ref<IzymUnit>();
    };
    Setup.OnInclude = [this](const UnicodeString& name, UnicodeString& text) {
      auto it = Files.find(name.ToUtf8());
      if (it == Files.end()) return false;
      text = UnicodeString::FromUtf8(it->second);
      return true;
    };
  }
  std::map<std::string, std::string> Files;  // units and include files by name
  Ref<TzymMainProgram> Prog;

  std::string Map(std::u16string_view source) {
    Prog = Compile(source);
    EXPECT_FALSE(Prog->Msgs().ErrorsFound()) << Messages(*Prog);
    TzymSourceContextMap& map = *Prog->ContextMap();
    EXPECT_EQ(map.Current(), nullptr) << "every region ended";
    std::string out;
    for (int32_t i = 0; i < map.Count(); ++i) Dump(*map.Context(i), 0, out);
    return out;
  }
};

struct TMapCase {
  const char16_t* source;
  const char* map;
};

void ExpectMaps(std::initializer_list<TMapCase> cases, bool closures = false) {
  for (const TMapCase& c : cases) {
    TMapWorld w;
    w.Setup.Options.AllowClosures = closures;
    EXPECT_EQ(w.Map(c.source), c.map) << UnicodeString(c.source).ToUtf8();
  }
}

TEST(ContextMap, BlocksOfStatementsAreRegionsWithTheirLocals) {
  ExpectMaps({
      // A block keeps its table only while it has locals of its own.
      {u"begin\n"
       u"  var a := 1;\n"
       u"  begin a := 2; end;\n"
       u"end;\n",
       "PROGRAM 1:1-6:1\n"
       "  BEGIN 1:6-4:1 [a]\n"
       "    BEGIN 3:8-3:17\n"},
      // The loops, try parts and case branches that read statement lists.
      {u"var t: Integer;\n"
       u"repeat t += 1 until t > 3;\n"
       u"try t := 2; except t := 3; end;\n"
       u"case t of 1: t := 0; else t := 1; end;\n"
       u"while t < 9 do begin var k := t; t += k; end;\n",
       "PROGRAM 1:1-7:1\n"
       "  BEGIN 2:7-2:15\n"
       "  BEGIN 3:4-3:13\n"
       "  BEGIN 3:20-3:28\n"
       "  BEGIN 4:26-4:35\n"
       "  BEGIN 5:21-5:42 [k]\n"},
  });
}

TEST(ContextMap, RoutinesHaveABodyWithLocalsAndStatements) {
  ExpectMaps({
      {u"procedure P(a: Integer);\n"
       u"var t: Integer;\n"
       u"begin\n"
       u"  t := a;\n"
       u"end;\n"
       u"P(1);\n",
       "PROGRAM 1:1-8:1\n"
       "  PROCEDURE P 1:1-5:4\n"
       "    BEGIN P 2:1-5:4 [t]\n"
       "      BEGIN 3:1-5:4\n"},
      // A forward declaration ends with the last token its header tested.
      {u"function F: Integer; forward;\n"
       u"function F: Integer; begin Result := 1; end;\n",
       "PROGRAM 1:1-4:1\n"
       "  FUNCTION F 1:1-2:1\n"
       "  FUNCTION F 2:1-2:44\n"
       "    BEGIN F 2:22-2:44 []\n"
       "      BEGIN 2:22-2:44\n"},
  });
}

TEST(ContextMap, AnonymousRoutinesAndLambdasAreRoutineRegions) {
  ExpectMaps({{u"type TF = function(x: Integer): Integer;\n"
               u"var f: TF := lambda(x: Integer): Integer begin Result := x; end;\n"
               u"var g: TF := function(x: Integer): Integer begin Result := x; end;\n"
               u"var h: TF := lambda(x) => x;\n",
               // A routine type is a routine region in its type's.
               "PROGRAM 1:1-6:1\n"
               "  NAME TF 1:6-1:40\n"
               "    FUNCTION TF 1:11-1:40\n"
               "  LAMBDA  2:14-2:64\n"
               "    BEGIN  2:42-2:64 []\n"
               "      BEGIN 2:42-2:64\n"
               "  FUNCTION  3:14-3:66\n"
               "    BEGIN  3:44-3:66 []\n"
               "      BEGIN 3:44-3:66\n"
               "  LAMBDA  4:14-4:28\n"}},
             true);
}

TEST(ContextMap, ClassesHaveTheirPropertiesAndMethodBodies) {
  ExpectMaps({{u"type TC = class\n"
               u"  FX: Integer;\n"
               u"  property X: Integer read FX write FX;\n"
               u"  procedure M; begin FX := 1; end;\n"
               u"  procedure N;\n"
               u"end;\n"
               u"procedure TC.N; begin end;\n",
               // The type's region starts at its name; a method body
               // written in the class has a region of its own.
               "PROGRAM 1:1-9:1\n"
               "  NAME TC 1:6-6:4\n"
               "    PROPERTY X 3:3-3:40\n"
               "    BEGIN M 4:16-4:34\n"
               "      BEGIN M 4:16-4:34 []\n"
               "        BEGIN 4:16-4:34\n"
               "  PROCEDURE N 7:1-7:26\n"
               "    BEGIN N 7:17-7:26 []\n"
               "      BEGIN 7:17-7:26\n"}});
}

TEST(ContextMap, UnitsHaveTheirPartsAndUsesClauses) {
  TMapWorld w;
  w.Files["U"] =
      "unit U;\n"
      "interface\n"
      "uses Other;\n"
      "function F: Integer;\n"
      "implementation\n"
      "function F: Integer;\n"
      "begin\n"
      "  Result := K;\n"
      "end;\n"
      "initialization\n"
      "  F;\n"
      "finalization\n"
      "  F;\n"
      "end.\n";
  w.Files["Other"] = "unit Other;\ninterface\nconst K = 2;\nimplementation\nend.\n";
  // The implementation of U is read after the main source's: its regions
  // wait and go on then; the units' own regions stand beside the clause.
  EXPECT_EQ(w.Map(u"uses U;\nvar x := F;\n"),
            "PROGRAM 1:1-4:1\n"
            "  USES 1:1-1:7\n"
            "  UNIT U 1:1@U-14:5\n"
            "    INTERFACE U 2:1@U-5:1\n"
            "      USES 3:1@U-3:11\n"
            "      UNIT Other 1:1@Other-5:5\n"
            "        INTERFACE Other 2:1@Other-4:1\n"
            "        IMPLEMENTATION Other 4:1@Other-5:5\n"
            "      FUNCTION F 4:1@U-5:1\n"
            "    IMPLEMENTATION U 5:1@U-14:5\n"
            "      FUNCTION F 6:1@U-9:4\n"
            "        BEGIN F 7:1@U-9:4 []\n"
            "          BEGIN 7:1@U-9:4\n"
            "      INITIALIZATION U 10:1@U-12:1\n"
            "      FINALIZATION U 12:1@U-14:1\n");
  // A position in a unit's text finds that unit's innermost region.
  TSourceFile* unit = w.Prog->SourceFiles().Find(u"U");
  ASSERT_NE(unit, nullptr);
  TzymSourceContext* found = w.Prog->ContextMap()->FindContext(TScriptPos(unit, 8, 5));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Token, ttBEGIN);
  ASSERT_NE(found->Parent, nullptr);
  EXPECT_EQ(found->Parent->Symbol()->Name(), u"F");
}

TEST(ContextMap, AMainSourceThatIsAUnit) {
  ExpectMaps({{u"unit Main;\n"
               u"interface\n"
               u"procedure P;\n"
               u"implementation\n"
               u"procedure P; begin end;\n"
               u"initialization\n"
               u"  P;\n"
               u"end.\n",
               "UNIT Main 1:1-10:1\n"
               "  INTERFACE Main 2:1-4:1\n"
               "    PROCEDURE P 3:1-4:1\n"
               "  IMPLEMENTATION Main 4:1-10:1\n"
               "    PROCEDURE P 5:1-5:23\n"
               "      BEGIN P 5:14-5:23 []\n"
               "        BEGIN 5:14-5:23\n"
               "    INITIALIZATION Main 6:1-8:1\n"}});
}

TEST(ContextMap, IncludedFilesAreRegionsOfTheirOwnText) {
  TMapWorld w;
  w.Files["a.inc"] = "var a := 1;\n{$I 'b.inc'}\nprocedure PA; begin end;\n";
  w.Files["b.inc"] = "var b := 2;\n";
  EXPECT_EQ(w.Map(u"var x := 0;\n{$I 'a.inc'}\nx := a + b;\n"),
            "PROGRAM 1:1-5:1\n"
            "  SWITCH 1:1@a.inc-5:1\n"
            "    SWITCH 1:1@b.inc-3:1\n"
            "    PROCEDURE PA 3:1@a.inc-3:24\n"
            "      BEGIN PA 3:15@a.inc-3:24 []\n"
            "        BEGIN 3:15@a.inc-3:24\n");
  TSourceFile* inner = w.Prog->SourceFiles().Find(u"b.inc");
  ASSERT_NE(inner, nullptr);
  TzymSourceContext* found = w.Prog->ContextMap()->FindContext(TScriptPos(inner, 1, 3));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Token, ttSWITCH);
  EXPECT_EQ(found->StartPos.SourceFile, inner);
}

TEST(ContextMap, ARecompilationAddsARegionWithoutAToken) {
  TMapWorld w;
  w.Map(u"var a := 1;\n");
  w.Compiler.CompileInto(*w.Prog, UnicodeString(u"begin var b := a; end;\n"), w.Setup);
  ASSERT_FALSE(w.Prog->Msgs().ErrorsFound()) << TCompileWorld::Messages(*w.Prog);
  TzymSourceContextMap& map = *w.Prog->ContextMap();
  EXPECT_EQ(map.Current(), nullptr);
  std::string out;
  for (int32_t i = 0; i < map.Count(); ++i) Dump(*map.Context(i), 0, out);
  // The second text's region has no token (its line starts with the blank
  // before the bounds).
  EXPECT_EQ(out,
            "PROGRAM 1:1-3:1\n"
            " 1:1-3:1\n"
            "  BEGIN 1:6-1:19 [b]\n");
}

TEST(ContextMap, AStopAfterAUnitsInterfaceEndsTheUnitsRegionsWhereItsReadingStopped) {
  TMapWorld w;
  w.Files["U"] = "unit U;\ninterface\nconst K = 1;\nimplementation\nconst L = 2;\nend.\n";
  Ref<TzymMainProgram> prog = w.Compile(u"uses U;\nx := K;\n");
  ASSERT_TRUE(prog->Msgs().ErrorsFound());
  TzymSourceContextMap& map = *prog->ContextMap();
  EXPECT_EQ(map.Current(), nullptr);
  std::string out;
  for (int32_t i = 0; i < map.Count(); ++i) Dump(*map.Context(i), 0, out);
  EXPECT_EQ(out,
            "PROGRAM 1:1-2:2\n"
            "  USES 1:1-1:7\n"
            "  UNIT U 1:1@U-4:15\n"
            "    INTERFACE U 2:1@U-4:1\n"
            "    IMPLEMENTATION U 4:1@U-4:15\n");
}

TEST(ContextMap, AnIncludeTheScanLookedAheadIntoStandsBesideTheRegionBeforeIt) {
  // The header of a forward routine or a routine type is read one token
  // past its end, into the included text: its region ends at the directive.
  TMapWorld w;
  w.Files["c.inc"] = "var c := 1;\n";
  w.Files["d.inc"] = "var d := 2;\n";
  EXPECT_EQ(w.Map(u"procedure F; forward;\n"
                  u"{$I 'c.inc'}\n"
                  u"procedure F; begin end;\n"
                  u"type TF = procedure;\n"
                  u"{$I 'd.inc'}\n"),
            "PROGRAM 1:1-7:1\n"
            "  PROCEDURE F 1:1-2:3\n"
            "  SWITCH 1:1@c.inc-3:1\n"
            "  PROCEDURE F 3:1-3:23\n"
            "    BEGIN F 3:14-3:23 []\n"
            "      BEGIN 3:14-3:23\n"
            "  NAME TF 4:6-4:20\n"
            "    PROCEDURE TF 4:11-4:20\n"
            "  SWITCH 1:1@d.inc-3:1\n");
}

TEST(ContextMap, AStopErrorEndsEveryOpenRegionWhereTheScanStood) {
  TMapWorld w;
  Ref<TzymMainProgram> prog = w.Compile(u"procedure P;\nbegin\n  if True then begin\n    x := 1;\n  end;\nend;\n");
  ASSERT_TRUE(prog->Msgs().ErrorsFound());
  TzymSourceContextMap& map = *prog->ContextMap();
  EXPECT_EQ(map.Current(), nullptr);
  std::string out;
  for (int32_t i = 0; i < map.Count(); ++i) Dump(*map.Context(i), 0, out);
  EXPECT_EQ(out,
            "PROGRAM 1:1-4:6\n"
            "  PROCEDURE P 1:1-4:6\n"
            "    BEGIN P 2:1-4:6 []\n"
            "      BEGIN 2:1-4:6\n"
            "        BEGIN 3:21-4:6\n");
}

}  // namespace
}  // namespace zym::testing
