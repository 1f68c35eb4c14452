// Units compiled from source: headers, interface and implementation parts,
// initialization and finalization, uses clauses and how units are found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "support/compile_world.h"
#include "zym/symbols/unit_symbols.h"

namespace zym::testing {
namespace {

// A world whose host hands out unit sources by name.
struct TUnitWorld : TCompileWorld {
  // The handler captures `this`, so a world must stay at its address while its Setup is in use. It
  // hands a unit over as text through the reference and returns a null unit even on a hit. For a
  // name that is not in Sources the text stays untouched, and Asked counts that call too.
  TUnitWorld() {
    Setup.OnNeedUnit = [this](const UnicodeString& name, UnicodeString& text) -> Ref<IzymUnit> {
      ++Asked;
      auto it = Sources.find(name.ToUtf8());
      if (it != Sources.end()) text = UnicodeString(it->second);
      return nullptr;
    };
  }
  // Keyed by the UTF-8 unit name and looked up by exact match, so the key has to be spelled as the
  // handler receives the name.
  std::map<std::string, std::u16string> Sources;
  int Asked = 0;
};

// The value 13 proves the order: the initialization sets X to 7 + 1 = 8 and the script adds C = 5.
// Had the script run first, X would not yet hold 8. The finalization's X := 0 cannot spoil r,
// which is a variable of its own.
TEST(Units, AUsedUnitsInterfaceIsVisibleAndItsInitializationRunsFirst) {
  TUnitWorld w;
  w.Sources["A"] =
      u"unit A;\ninterface\nvar X: Integer;\nconst C = 5;\nimplementation\nvar Hidden := 1;\n"
      u"initialization\nX := 7 + Hidden;\nfinalization\nX := 0;\nend.";
  Ref<TzymMainProgram> prog = w.Compile(u"uses A;\nvar r := X + C;");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  // Checked with ASSERT because the next line dereferences the block.
  ASSERT_TRUE(prog->FinalBlock);
  EXPECT_EQ(prog->FinalBlock->Count(), 1);
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"r").ToInt64(), 13);
  // The implementation's symbols stay inside the unit.
  EXPECT_EQ(TCompileWorld::Messages(*w.Compile(u"uses A;\nvar r := Hidden;")), "E 2:10 Unknown name \"Hidden\"");
}

// The script names A alone, and A pulls in B. Log becomes 'ba' when BLog is already 'b' as A
// initializes, so a wrong order would show up as a missing 'b'.
TEST(Units, UnitsInitialiseInTheOrderTheyAreUsed) {
  TUnitWorld w;
  w.Sources["A"] = u"unit A; interface uses B; var Log: String; implementation initialization Log := BLog + 'a'; end.";
  w.Sources["B"] = u"unit B; interface var BLog: String; implementation initialization BLog := 'b'; end.";
  Ref<TzymMainProgram> prog = w.Compile(u"uses A; var r := Log;");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  TUnitMainSymbolList& units = prog->UnitMainList();
  // Two units give three entries. The test leaves index 0 open and expects the used unit B ahead
  // of its user A.
  ASSERT_EQ(units.Count(), 3);
  EXPECT_EQ(units.Items(1)->Name().ToUtf8(), "B");
  EXPECT_EQ(units.Items(2)->Name().ToUtf8(), "A");
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"r").ToString().ToUtf8(), "ba");
}

TEST(Units, Messages) {
  struct TCase {
    const char16_t* Main;
    const char* Messages;
  };
  // All cases share this world, so the sources below must not disturb each other. A message
  // carries no file name, and its position may lie inside a unit: for `uses Stmt;` column 34 is
  // the second S in the text of Stmt, far beyond the end of the main source.
  TUnitWorld w;
  w.Sources["A"] = u"unit A; interface uses B; implementation end.";
  w.Sources["B"] = u"unit B; interface uses A; implementation end.";
  w.Sources["Lone"] = u"unit Lone; interface var L: Integer; implementation end.";
  // The source is registered as Other but calls itself Wrong, which is what brings up the name
  // warning.
  w.Sources["Other"] = u"unit Wrong; interface implementation end.";
  w.Sources["Stmt"] = u"unit Stmt; interface var S := 1; S := 2; implementation end.";
  w.Sources["Miss"] = u"unit Miss; interface uses Nowhere; implementation end.";
  w.Sources["Twice"] = u"unit Twice; interface uses Lone; implementation uses Lone; end.";
  w.Sources["NoDot"] = u"unit NoDot; interface implementation end";
  const TCase cases[] = {
      {u"uses A;", "E 1:25 Circular referencing units detected!"},
      {u"uses Nowhere; var r := 1;", "E 1:13 Unknown unit \"Nowhere\""},
      {u"uses Lone, Lone; var r := L;", "H 1:12 Unit \"Lone\" redeclared"},
      {u"uses Other;", "W 1:6 Unit name does not match file name"},
      {u"uses Stmt;", "E 1:34 Unexpected statement"},
      // A main source that is a unit takes part in the cycle check while
      // its interface is read; its implementation may use a unit using it.
      {u"unit B; interface uses A; implementation end.",
       "W 1:6 Unit name does not match file name\nE 1:25 Circular referencing units detected!"},
      {u"unit Me; interface uses Me; implementation end.",
       "W 1:6 Unit name does not match file name\nE 1:27 Circular referencing units detected!"},
      {u"unit B; interface implementation uses A; var r := Nowhere; end.",
       "W 1:6 Unit name does not match file name\nE 1:51 Unknown name \"Nowhere\""},
      {u"uses Miss;", "E 1:34 Unit \"Nowhere\" referenced in unit \"Miss\" not found"},
      {u"uses Twice;", "H 1:54 Unit \"Lone\" already declared in interface section"},
      {u"uses NoDot;", "E 1:38 Dot \".\" expected"},
      {u"implementation", "E 1:1 Unexpected section declaration \"IMPLEMENTATION\""},
      {u"end.", "E 1:1 Unexpected END\nE 1:4 \";\" expected."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(UnicodeString(c.Main).ToUtf8());
    EXPECT_EQ(TCompileWorld::Messages(*w.Compile(c.Main)), c.Messages);
  }
}

// B and S follow without a keyword of their own, so x = 1 + 2 = 3 and y = 'rs' need both sections
// to go on.
TEST(Units, ConstantSectionsGoOnWhileNamesFollow) {
  TUnitWorld w;
  w.Sources["K"] =
      u"unit K; interface const A = 1; B = A + 1; resourcestring R = 'r'; S = 's'; implementation const P = 3; Q = P; end.";
  Ref<TzymMainProgram> prog = w.Compile(u"uses K; var x := A + B; var y := R + S;");
  ASSERT_EQ(TCompileWorld::Messages(*prog), "");
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"x").ToInt64(), 3);
  EXPECT_EQ(run.Global(u"y").ToString().ToUtf8(), "rs");
  // In a script every constant needs its own const.
  EXPECT_EQ(TCompileWorld::Messages(*w.Compile(u"const A = 1; B = 2;")), "E 1:14 Unknown name \"B\"");
}

TEST(Units, AMainSourceThatIsAUnit) {
  TUnitWorld w;
  Ref<TzymMainProgram> prog =
      w.Compile(u"unit M;\ninterface\nvar X: Integer;\nimplementation\ninitialization\nX := 3;\nend.");
  EXPECT_EQ(TCompileWorld::Messages(*prog), "W 1:6 Unit name does not match file name");
  // The program is compiled but not run here: the unit is found under its declared name, and its
  // initialization only has to exist.
  TUnitMainSymbol* m = prog->UnitMainList().Find(u"M");
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->Table()->LookupHere(u"X"));
  EXPECT_TRUE(m->InitializationExpr());
}

TEST(Units, UnitsAreFoundOnTheScriptPaths) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("zym_units_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(dir);
  // The temporary stream is closed at the end of this statement, so the file is complete on disk
  // before the compile looks for it.
  std::ofstream(dir / "Disk.pas") << "unit Disk;\ninterface\nconst D = 40;\nimplementation\nend.\n";
  TUnitWorld w;
  // The first directory is never created, so the search has to go on to the second path to find
  // the unit.
  w.Setup.ScriptPaths = {UnicodeString::FromUtf8((dir / "none").string()), UnicodeString::FromUtf8(dir.string())};
  Ref<TzymMainProgram> prog = w.Compile(u"uses Disk; var r := D + 2;");
  EXPECT_EQ(TCompileWorld::Messages(*prog), "");
  EXPECT_EQ(w.Asked, 1);  // the host was asked first
  ASSERT_TRUE(prog->SourceFiles().Find(u"Disk"));
  TCompiledRun run(*prog);
  EXPECT_EQ(run.Global(u"r").ToInt64(), 42);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zym::testing
