// The editor's code insight over the engine's language service: the
// workbench's own routines are known, a unit is read from beside the
// script's file and its declarations name that file, and the answers come
// in the editor's terms (messages of the script only, outline entries at
// their names, renames refused where they would reach another file).
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>

#include "core/engine_insight.h"

using namespace lumarc;

namespace {

namespace fs = std::filesystem;

class EngineInsight : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("lumarc-insight-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const char* name, const char* text) { std::ofstream(dir / name) << text; }

  fs::path dir;
  TEngineInsight insight;
};

std::vector<std::u16string> Names(const std::vector<TInsightCompletion>& items) {
  std::vector<std::u16string> out;
  for (const auto& i : items) out.push_back(i.Name);
  return out;
}

TEST_F(EngineInsight, MessagesOfTheScriptWithTheirRangesAndSeverities) {
  // The workbench's routines compile as they do in a run.
  insight.Compile(u"PutPixel(1, 2, 255, 0, 0);\nwriteln('x');\nPump;\n");
  EXPECT_TRUE(insight.Messages().empty());

  insight.Compile(u"PutPixel(1, 2, 3, 4, oops);\n");
  auto messages = insight.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Severity, TInsightSeverity::Error);
  EXPECT_EQ(messages[0].Text, u"Unknown name \"oops\"");
  EXPECT_EQ(messages[0].Range, (TSourceRange{1, 22, 1, 26}));

  insight.Compile(u"var spare: Integer;\nPump;\n");
  messages = insight.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Severity, TInsightSeverity::Hint);
  EXPECT_EQ(messages[0].Text, u"Variable \"spare\" declared but not used");
  EXPECT_EQ(messages[0].Range, (TSourceRange{1, 5, 1, 10}));
}

TEST_F(EngineInsight, DefinitionHoverCompletionAndOutline) {
  insight.Compile(
      u"type TBox = record Width: Integer; Height: Integer; end;\n"  // 1
      u"var box: TBox;\n"                                            // 2
      u"function Twice(n: Integer): Integer;\n"                      // 3
      u"begin\n"                                                     // 4
      u"  Result := n * 2;\n"                                        // 5
      u"end;\n"                                                      // 6
      u"box.Width := Twice(3);\n");                                  // 7
  const auto to = insight.Definition(7, 15);
  ASSERT_TRUE(to);
  EXPECT_TRUE(to->File.empty()) << "declared in the script itself";
  EXPECT_EQ(to->Range, (TSourceRange{3, 10, 3, 15}));
  EXPECT_FALSE(insight.Definition(7, 11)) << "between names";
  EXPECT_EQ(insight.Hover(2, 6), u"box: TBox");
  EXPECT_EQ(insight.Hover(7, 15), u"function Twice(n: Integer): Integer");
  EXPECT_EQ(insight.Hover(4, 2), u"");
  const auto members = Names(insight.Completions(7, 6));
  EXPECT_EQ(members, std::vector<std::u16string>{u"Width"});

  const auto outline = insight.Outline();
  ASSERT_EQ(outline.size(), 2u);
  EXPECT_EQ(outline[0].Name, u"TBox");
  EXPECT_EQ(outline[0].Kind, TInsightKind::Record);
  EXPECT_EQ(outline[1].Name, u"Twice");
  EXPECT_EQ(outline[1].Kind, TInsightKind::Routine);
  // An entry leads to its name.
  EXPECT_EQ(outline[1].Range.Line, 3);
  EXPECT_EQ(outline[1].Range.Column, 10);
}

TEST_F(EngineInsight, AClassInTheOutlineWithItsMembers) {
  insight.Compile(
      u"type TCounter = class\n"                        // 1
      u"  FCount: Integer;\n"                           // 2
      u"  procedure Bump;\n"                            // 3
      u"  property Count: Integer read FCount;\n"       // 4
      u"end;\n"                                         // 5
      u"procedure TCounter.Bump;\n"                     // 6
      u"begin\n"                                        // 7
      u"  FCount := FCount + 1;\n"                      // 8
      u"end;\n"                                         // 9
      u"var c := TCounter.Create;\n"                    // 10
      u"c.Bump;\n"                                      // 11
      u"PrintLn(c.Count);\n");                          // 12
  ASSERT_TRUE(insight.Messages().empty());
  // The class with its members; its method's body under the name it is
  // written with, so that it reads as the class's.
  const auto outline = insight.Outline();
  ASSERT_EQ(outline.size(), 2u);
  EXPECT_EQ(outline[0].Name, u"TCounter");
  EXPECT_EQ(outline[0].Kind, TInsightKind::Class);
  std::vector<std::pair<std::u16string, TInsightKind>> declared;
  for (const auto& m : outline[0].Children) declared.emplace_back(m.Name, m.Kind);
  EXPECT_EQ(declared, (std::vector<std::pair<std::u16string, TInsightKind>>{
                         {u"FCount", TInsightKind::Field}, {u"Bump", TInsightKind::Method}, {u"Count", TInsightKind::Property}}));
  EXPECT_EQ(outline[1].Name, u"TCounter.Bump");
  EXPECT_EQ(outline[1].Kind, TInsightKind::Method);
  EXPECT_EQ(outline[1].Range, (TSourceRange{6, 20, 6, 24}));
  // Members after the dot, the class's own and those it inherits.
  const auto members = Names(insight.Completions(11, 3));
  for (const char16_t* name : {u"FCount", u"Bump", u"Count", u"Free", u"ClassName"})
    EXPECT_NE(std::find(members.begin(), members.end(), name), members.end()) << std::string(name, name + 3);
  EXPECT_EQ(insight.Hover(11, 3), u"procedure Bump()");
}

TEST_F(EngineInsight, AUnitBesideTheScriptIsReadAndNamed) {
  Write("Shapes.pas",
        "unit Shapes;\n"
        "interface\n"
        "function Area(w, h: Integer): Integer;\n"
        "implementation\n"
        "function Area(w, h: Integer): Integer;\n"
        "begin\n"
        "  Result := w * h;\n"
        "end;\n"
        "end.\n");
  insight.SetScriptFile((dir / "main.pas").string());
  insight.Compile(u"uses shapes;\nvar total := Area(3, 4);\nPrintLn(total);\n");
  EXPECT_TRUE(insight.Messages().empty());
  const auto to = insight.Definition(2, 15);
  ASSERT_TRUE(to);
  EXPECT_EQ(fs::path(to->File), dir / "Shapes.pas");
  // The routine's implementation completes its interface declaration.
  EXPECT_EQ(to->Range, (TSourceRange{5, 10, 5, 14}));

  // The script's own variable is renamed at its two places; the unit's
  // routine would need the unit's file changed too: refused.
  const TInsightRename total = insight.Rename(2, 6, u"sum");
  EXPECT_TRUE(total.Error.empty());
  EXPECT_EQ(total.Places, (std::vector<TSourceRange>{{2, 5, 2, 10}, {3, 9, 3, 14}}));
  const TInsightRename area = insight.Rename(2, 15, u"Surface");
  EXPECT_TRUE(area.Places.empty());
  EXPECT_NE(area.Error.find(u"Shapes.pas"), std::u16string::npos);
  EXPECT_FALSE(insight.Rename(2, 6, u"2x").Error.empty());
  // An engine routine is no script's to rename.
  EXPECT_FALSE(insight.Rename(3, 2, u"Show").Error.empty());

  // Without the script's file, the unit is not found: said at the uses.
  insight.SetScriptFile({});
  insight.Compile(u"uses shapes;\nvar total := Area(3, 4);\nPrintLn(total);\n");
  const auto messages = insight.Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0].Severity, TInsightSeverity::Error);
  EXPECT_EQ(messages[0].Range.Line, 1);
}

}  // namespace
