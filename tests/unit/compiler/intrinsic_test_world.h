// The compile world of the special-function and array-method tests: the
// base types plus a host unit "Shapes" with the types a script cannot
// declare yet: an enumeration TColor (Red, Green, Blue), a record TPoint3
// of three Integer fields, a class TThing with its class reference type
// TThingClass, an interface IThing, a procedure type TProc, a static array TTriple
// [1..3] of Integer, and the dynamic arrays TInts (of Integer), TFloats
// (of Float) and TStrs (of String).
#pragma once

#include <string>

#include "support/compile_world.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/unit_symbols.h"

namespace zym::testing {

class TShapesUnit final : public IzymUnit {
 public:
  UnicodeString NameOfUnit() override { return UnicodeString(u"Shapes"); }
  Ref<TUnitSymbolTable> BuildUnitTable(TSystemSymbolTable* system, TUnitMainSymbolList*, TOperators*) override {
    auto table = MakeRef<TUnitSymbolTable>();
    auto add = [&](Ref<TSymbol> s) { table->AddSymbol(s.get()); };

    auto color = MakeRef<TEnumerationSymbol>(UnicodeString(u"TColor"), system->TypInteger, enumClassic);
    int64_t value = 0;
    for (const char16_t* name : {u"Red", u"Green", u"Blue"}) {
      auto element = MakeRef<TElementSymbol>(UnicodeString(name), color.get(), value++, false);
      color->AddElement(element.get());
      add(element);
    }
    add(color);

    auto point = MakeRef<TRecordSymbol>(UnicodeString(u"TPoint3"), nullptr);
    for (const char16_t* name : {u"X", u"Y", u"Z"})
      point->AddField(MakeRef<TFieldSymbol>(UnicodeString(name), system->TypInteger, cvPublic).get());
    add(point);

    auto thing = MakeRef<TClassSymbol>(UnicodeString(u"TThing"), nullptr);
    add(thing);
    add(MakeRef<TClassOfSymbol>(UnicodeString(u"TThingClass"), thing.get()));
    add(MakeRef<TInterfaceSymbol>(UnicodeString(u"IThing"), nullptr));
    auto proc = MakeRef<TFuncSymbol>(UnicodeString(u"TProc"), rkProcedure, int16_t(-1));
    proc->SetIsRoutineType(true);
    add(proc);
    add(MakeRef<TStaticArraySymbol>(UnicodeString(u"TTriple"), system->TypInteger, system->TypInteger, 1, 3));
    add(MakeRef<TDynamicArraySymbol>(UnicodeString(u"TInts"), system->TypInteger, system->TypInteger));
    add(MakeRef<TDynamicArraySymbol>(UnicodeString(u"TFloats"), system->TypFloat, system->TypInteger));
    add(MakeRef<TDynamicArraySymbol>(UnicodeString(u"TStrs"), system->TypString, system->TypInteger));
    return table;
  }
  std::vector<UnicodeString> RequiredUnits() override { return {}; }
  TzymUnitFlags UnitFlags() override { return ufImplicitUse; }
};

struct TSpecialWorld : TCompileWorld {
  TSpecialWorld() { Setup.Units = {MakeRef<TShapesUnit>()}; }

  // Runs `source` and answers the text of the global `r`; "compile: " and
  // the messages when it does not compile, "run: " and the run-time
  // messages when the run fails.
  std::string RunR(std::u16string_view source) {
    Ref<TzymMainProgram> prog = Compile(source);
    if (prog->Msgs().ErrorsFound()) return "compile: " + Messages(*prog);
    TCompiledRun run(*prog);
    if (!run.RuntimeMessages().empty()) return "run: " + run.RuntimeMessages();
    return run.Global(u"r").ToString().ToUtf8();
  }
};

struct TSourceCase {
  const char16_t* Source;
  const char* Expected;
};

}  // namespace zym::testing
