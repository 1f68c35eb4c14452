// A world for compiler tests: a small system table with the base types
// Integer, Float, String, Boolean and Variant registered under their names,
// the engine's operators over them, and a compiler with a setup that tests
// adjust. Programs compile against it and run through the ordinary run
// protocol; a run's global variables are read back by name.
#pragma once

#include <string>

#include "zym/compiler/compiler.h"
#include "zym/compiler/engine_operators.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "support/test_world.h"

namespace zym::testing {

struct TCompileWorld {
  TCompileWorld();

  // Compiles with the current setup.
  Ref<TzymMainProgram> Compile(std::u16string_view source) {
    return Compiler.Compile(UnicodeString(source), Setup);
  }

  // The compile messages, one line each: "<E|W|H> line:column text".
  static std::string Messages(TzymMainProgram& prog) {
    std::string out;
    TzymCompileMessageList& msgs = prog.Msgs();
    for (int32_t i = 0; i < msgs.Count(); ++i) {
      TzymMessage* m = msgs.GetMsg(i);
      const char* kind = m->Class().InheritsFrom(THintMessage::StaticClass())      ? "H"
                         : m->Class().InheritsFrom(TWarningMessage::StaticClass()) ? "W"
                         : m->Class().InheritsFrom(TErrorMessage::StaticClass())   ? "E"
                                                                                   : "?";
      std::string where;
      if (m->Class().InheritsFrom(TScriptMessage::StaticClass())) {
        const TScriptPos& p = static_cast<TScriptMessage*>(m)->Pos();
        where = std::to_string(p.Line) + ":" + std::to_string(p.Column);
      }
      if (!out.empty()) out += "\n";
      out += std::string(kind) + " " + where + " " + m->Text().ToUtf8();
    }
    return out;
  }

  Ref<TSystemSymbolTable> System;
  TzymOperatorsHandle Operators;
  TTestResultType Results;
  TzymCompiler Compiler;
  TzymCompileSetup Setup;
};

inline TCompileWorld::TCompileWorld() {
  System = MakeRef<TSystemSymbolTable>();
  auto integer = MakeRef<TBaseIntegerSymbol>();
  auto floating = MakeRef<TBaseFloatSymbol>();
  auto string = MakeRef<TBaseStringSymbol>();
  auto boolean = MakeRef<TBaseBooleanSymbol>();
  auto variant = MakeRef<TBaseVariantSymbol>(UnicodeString(u"Variant"));
  for (TSymbol* s : {static_cast<TSymbol*>(integer.get()), static_cast<TSymbol*>(floating.get()),
                     static_cast<TSymbol*>(string.get()), static_cast<TSymbol*>(boolean.get()),
                     static_cast<TSymbol*>(variant.get())})
    System->AddSymbol(s);
  System->TypInteger = integer.get();
  System->TypFloat = floating.get();
  System->TypString = string.get();
  System->TypBoolean = boolean.get();
  System->TypVariant = variant.get();
  System->Seal();

  Operators = NewEngineOperators(integer.get(), floating.get(), boolean.get(), string.get(), variant.get());

  Setup.SystemTable = System.get();
  Setup.SystemOperators = Operators.Registry;
  Setup.ResultType = &Results;
}

// A program's run, begun and with its body run, kept open so that its
// global cells can be read.
struct TCompiledRun {
  explicit TCompiledRun(TzymMainProgram& prog) : Prog(prog) {
    Ref<IzymProgramExecution> e = prog.NewExecution();
    Exec = Ref<TzymProgramExecution>(static_cast<TzymProgramExecution*>(e.get()));
    Exec->BeginProgram();
    Exec->RunBody();
  }
  ~TCompiledRun() { Exec->FinishProgram(); }

  // The cell of the top-level variable `name`; a missing one fails the test.
  const Variant& Global(std::u16string_view name) const {
    TSymbol* sym = Prog.BaseTable->LookupHere(name);
    if (!sym || !sym->IsOfClass(TDataSymbol::StaticClass())) throw std::runtime_error("no such variable");
    return Exec->Stack.Cells[static_cast<TDataSymbol*>(sym)->FrameOffset()];
  }
  std::string RuntimeMessages() const { return Exec->Msgs().Describe().ToUtf8(); }

  TzymMainProgram& Prog;
  Ref<TzymProgramExecution> Exec;
};

}  // namespace zym::testing
