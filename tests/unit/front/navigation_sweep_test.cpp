// Every golden script, compiled keeping the symbol dictionary and the
// context map: the map is whole (every region ended, each inside its
// parent within a file) and every symbol the dictionary lists shows its
// declaration without raising.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zym/exec/program.h"
#include "zym/front/compiler_options.h"
#include "zym/front/engine.h"
#include "zym/symbols/context_map.h"
#include "zym/symbols/symbol_dictionary.h"

using namespace zym;

namespace {

// Orders by line first, then by column; equal positions are not before each other, so a region may
// share its parent's start or end. SourceFile is not compared, so the caller must know that both
// positions lie in one file.
bool Before(const TScriptPos& a, const TScriptPos& b) {
  return a.Line < b.Line || (a.Line == b.Line && a.Column < b.Column);
}

std::string At(const TScriptPos& p) { return std::to_string(p.Line) + ":" + std::to_string(p.Column); }

// What is wrong with a region and those under it, one line each.
void CheckRegion(const TzymSourceContext& c, const std::string& script, std::string& out) {
  if (c.EndPos.Line == 0) out += script + ": region at " + At(c.StartPos) + " never ended\n";
  for (int32_t i = 0; i < c.SubContextCount(); ++i) {
    const TzymSourceContext& s = *c.SubContext(i);
    if (s.Parent != &c) out += script + ": region at " + At(s.StartPos) + " has another parent\n";
    // Line numbers of different files have no common order, so a region from another file than its
    // parent's skips the nesting tests.
    const bool sameFile = s.StartPos.SourceFile == c.StartPos.SourceFile;
    if (sameFile && Before(s.StartPos, c.StartPos))
      out += script + ": region at " + At(s.StartPos) + " starts before its parent's " + At(c.StartPos) + "\n";
    if (sameFile && c.EndPos.SourceFile == s.EndPos.SourceFile && c.EndPos.Line > 0 && Before(c.EndPos, s.EndPos))
      out += script + ": region at " + At(s.StartPos) + " ends after its parent's end " + At(c.EndPos) + "\n";
    CheckRegion(s, script, out);
  }
}

// Findings gather in one string compared at the end, so a single run names the problems of all
// scripts instead of stopping at the first.
TEST(NavigationSweep, EveryGoldenScriptGivesAWholeMapAndDisplayableSymbols) {
  namespace fs = std::filesystem;
  const char* root = std::getenv("ZYM_SOURCE_DIR");
  if (!root || !*root) GTEST_SKIP() << "ZYM_SOURCE_DIR not set";
  std::vector<fs::path> scripts;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(fs::path(root) / "tests" / "scripts"))
    if (e.path().extension() == ".pas") scripts.push_back(e.path());
  // Directory iteration has no fixed order; sorting keeps the report the same from run to run.
  std::sort(scripts.begin(), scripts.end());
  // Guards against a wrong root, where an empty list would pass without testing anything.
  ASSERT_GT(scripts.size(), 100u);
  std::string problems;
  int32_t symbols = 0;
  for (const fs::path& path : scripts) {
    // Binary mode hands the compiler the line ends just as the file has them.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto engine = MakeRef<TZymScript>();
    TCompilerOptions options = engine->Config().CompilerOptions();
    options.Include(coSymbolDictionary);
    options.Include(coContextMap);
    options.Include(coAllowClosures);
    engine->Config().SetCompilerOptions(options);
    // The area's other scripts are its units and include files.
    engine->Config().SetScriptPaths({UnicodeString::FromUtf8(path.parent_path().string())});
    Ref<IzymProgram> program = engine->Compile(UnicodeString::FromUtf8(text.str()));
    TzymMainProgram& prog = *program->ProgramInstance();
    const std::string script = path.parent_path().filename().string() + "/" + path.filename().string();
    TzymSourceContextMap& map = *prog.ContextMap();
    if (map.Current()) problems += script + ": a region is still current\n";
    for (int32_t i = 0; i < map.Count(); ++i) CheckRegion(*map.Context(i), script, problems);
    TzymSymbolDictionary& dict = *prog.SymbolDictionary();
    for (int32_t i = 0; i < dict.Count(); ++i, ++symbols) {
      TSymbol* s = dict.Items(i)->Symbol();
      try {
        (void)s->DeclarationText();
        (void)s->DisplayText();
      } catch (const Exception& e) {
        // Names the symbol and goes on with the next one.
        problems += script + ": " + s->Name().ToUtf8() + " raises " + e.Message().ToUtf8() + "\n";
      }
    }
    program->Close();
  }
  EXPECT_EQ(problems, "");
  // The count runs over all scripts and shows that the dictionaries were really filled.
  EXPECT_GT(symbols, 1000);
}

}  // namespace
