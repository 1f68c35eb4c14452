// The engine's units in the symbol dictionary: used implicitly where the
// program starts, and by name in qualified names.
#include <gtest/gtest.h>

#include <string>

#include "zym/exec/program.h"
#include "zym/front/compiler_options.h"
#include "zym/front/engine.h"
#include "zym/symbols/symbol_dictionary.h"
#include "zym/symbols/unit_symbols.h"

using namespace zym;

namespace {

// "line:column kinds" of the unit's positions (kinds as letters: R(eference)
// i(mplicit)), joined by " | ".
std::string UnitPositions(TzymMainProgram& prog, std::u16string_view unitName) {
  TUnitMainSymbol* unit = prog.UnitMainList().Find(unitName);
  if (!unit) return "no unit";
  TSymbolPositionList* list = prog.SymbolDictionary()->PositionsOf(unit);
  std::string out;
  for (int32_t i = 0; list && i < list->Count(); ++i) {
    const TSymbolPositionRec& rec = (*list)[i];
    if (!out.empty()) out += " | ";
    out += std::to_string(rec.Line) + ":" + std::to_string(rec.Column) + " ";
    if (rec.Kinds.Has(ukReference)) out += "R";
    if (rec.Kinds.Has(ukImplicit)) out += "i";
  }
  return out;
}

TEST(UnitDictionary, TheEngineUnitsAreUsedImplicitlyAtTheStartAndByNameWhereWritten) {
  auto engine = MakeRef<TZymScript>();
  TCompilerOptions options = engine->Config().CompilerOptions();
  options.Include(coSymbolDictionary);
  engine->Config().SetCompilerOptions(options);
  Ref<IzymProgram> program = engine->Compile(UnicodeString(
      u"\n"
      u"Default.PrintLn(1);\n"
      u"var o: System.TObject;\n"
      u"PrintLn(Internal.Pi);\n"));
  TzymMainProgram& prog = *program->ProgramInstance();
  ASSERT_FALSE(prog.Msgs().ErrorsFound()) << prog.Msgs().Describe().ToUtf8();
  EXPECT_EQ(UnitPositions(prog, u"Default"), "1:1 Ri | 2:1 R");
  EXPECT_EQ(UnitPositions(prog, u"System"), "1:1 Ri | 3:8 R");
  EXPECT_EQ(UnitPositions(prog, u"Internal"), "1:1 Ri | 4:9 R");
  // The name after the unit's is used too.
  TSymbol* object = prog.BaseTable->Lookup(u"TObject");
  ASSERT_NE(object, nullptr);
  TSymbolPositionList* list = prog.SymbolDictionary()->PositionsOf(object);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ((*list)[0].Line, 3);
  EXPECT_EQ((*list)[0].Column, 15);
}

}  // namespace
