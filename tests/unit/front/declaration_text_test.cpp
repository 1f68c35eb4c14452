// How the symbols an engine brings (the system table, its units) display
// their declarations: every one gives a text, none raises.
#include <gtest/gtest.h>

#include <string>

#include "zym/exec/program.h"
#include "zym/front/engine.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/symbols/unit_symbols.h"

using namespace zym;

namespace {

// "Name: what it raised" for each symbol of `table` (and of the members of
// its composite types) whose declaration text raises.
void CollectFailures(TSymbolTable* table, std::string& out, int depth = 0) {
  if (!table || depth > 3) return;
  for (int32_t i = 0; i < table->SymbolTotal(); ++i) {
    TSymbol* s = table->Symbols(i);
    try {
      (void)s->DeclarationText();
    } catch (const Exception& e) {
      out += s->Name().ToUtf8() + " [" + UnicodeString(s->ClassName()).ToUtf8() + "]: " + e.Message().ToUtf8() + "\n";
    }
    if (s->IsOfClass(TCompositeTypeSymbol::StaticClass()))
      CollectFailures(static_cast<TCompositeTypeSymbol*>(s)->Members(), out, depth + 1);
  }
}

// The table that holds a unit's own symbols: a shared unit's table is a
// view of a static one.
TSymbolTable* UnitSymbols(TUnitMainSymbol* unit) {
  TSymbolTable* t = unit->Table();
  if (t->Class().InheritsFrom(TLinkedSymbolTable::StaticClass())) return static_cast<TLinkedSymbolTable*>(t)->StaticTable();
  return t;
}

TEST(DeclarationText, NoSymbolOfTheSystemTableOrTheEngineUnitsRaises) {
  auto engine = MakeRef<TZymScript>();
  Ref<IzymProgram> program = engine->Compile(UnicodeString(u"begin end"));
  TzymMainProgram* prog = program->ProgramInstance();
  std::string failures;
  CollectFailures(engine->Config().SystemScope(), failures);
  for (int32_t i = 0; i < prog->UnitMainList().Count(); ++i)
    CollectFailures(UnitSymbols(prog->UnitMainList().Items(i)), failures);
  EXPECT_EQ(failures, "");
}

// The declarations a hover shows for the engine's own symbols, among them
// the constants whose value is no text (Null, Unassigned).
TEST(DeclarationText, SystemSymbolsShowTheirDeclarations) {
  auto engine = MakeRef<TZymScript>();
  Ref<IzymProgram> program = engine->Compile(UnicodeString(u"begin end"));
  TzymMainProgram* prog = program->ProgramInstance();
  struct TCase {
    const char16_t* name;
    const char* text;
  };
  const TCase cases[] = {
      {u"Null", "const Null: Variant = Null"},
      {u"Unassigned", "const Unassigned: Variant = Unassigned"},
      {u"QuotedStr", "function QuotedStr(str: String; quoteChar: String = ''): String"},
      {u"FloatToStr", "function FloatToStr(f: Float; p: Integer = 99): String"},
      {u"VarClear", "procedure VarClear(var v: Variant)"},
      {u"varDate", "varDate = 7"},
      {u"Integer", "Integer"},
      {u"TClass", "class of TObject"},
  };
  for (const TCase& c : cases) {
    TSymbol* s = prog->BaseTable->Lookup(c.name);
    ASSERT_NE(s, nullptr) << UnicodeString(c.name).ToUtf8();
    EXPECT_EQ(s->DeclarationText().ToUtf8(), c.text);
  }
}

// Constants and parameter defaults of every kind of value a host can give.
TEST(DeclarationText, ValuesOfEveryKindDisplay) {
  auto engine = MakeRef<TZymScript>();
  TSystemSymbolTable* system = engine->Config().SystemScope();
  TTypeSymbol* variant = system->TypVariant;
  TTypeSymbol* string = system->TypString;
  Variant date = Variant::Float(45000.5);
  date.vt = varDate;
  Variant error;
  error.vt = varError;
  Variant small = Variant::Int(7);
  small.vt = varSmallint;
  struct TCase {
    Variant value;
    const char* constant;
    const char* param;
  };
  const TCase cases[] = {
      {Variant(), "const C: Variant = Unassigned", "p: Variant = Unassigned"},
      {Variant::Null(), "const C: Variant = Null", "p: Variant = Null"},
      {Variant::Obj(nullptr), "const C: Variant = nil", "p: Variant = nil"},
      {date, "const C: Variant = DateTime(45000.50)", "p: Variant = DateTime(45000.50)"},
      {error, "const C: Variant = [varError]", "p: Variant = [varError]"},
      {small, "const C: Variant = [Smallint]", "p: Variant = [Smallint]"},
      {Variant::Int(-3), "const C: Variant = -3", "p: Variant = -3"},
      {Variant::Bool(true), "const C: Variant = True", "p: Variant = True"},
      {Variant::Str(UnicodeString(u"x")), "const C: Variant = x", "p: Variant = x"},
  };
  for (const TCase& c : cases) {
    auto constant = MakeRef<TConstSymbol>(UnicodeString(u"C"), variant, c.value);
    EXPECT_EQ(constant->DeclarationText().ToUtf8(), c.constant);
    TData defaults(1);
    defaults[0] = c.value;
    auto param = MakeRef<TParamSymbolWithDefaultValue>(UnicodeString(u"p"), variant, defaults);
    EXPECT_EQ(param->DeclarationText().ToUtf8(), c.param);
  }
  // A String parameter quotes its default; one without a text value shows
  // the value as the others do.
  TData quoted(1);
  quoted[0] = Variant::Str(UnicodeString(u"a b"));
  EXPECT_EQ(MakeRef<TParamSymbolWithDefaultValue>(UnicodeString(u"s"), string, quoted)->DeclarationText().ToUtf8(),
            "s: String = 'a b'");
  TData none(1);
  none[0] = Variant::Null();
  EXPECT_EQ(MakeRef<TParamSymbolWithDefaultValue>(UnicodeString(u"s"), string, none)->DeclarationText().ToUtf8(),
            "s: String = Null");
}

}  // namespace
