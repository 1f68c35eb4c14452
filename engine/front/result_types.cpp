#include "front/result_types.h"

#include "front/print_functions.h"
#include "symbols/symbol_table.h"

namespace zym {

namespace {

void DeclareOutputRoutine(TSymbolTable& table, const char16_t* name, Ref<IExecutable> executable) {
  TParamArray params(1);
  params[0].Name = UnicodeString(u"v");
  params[0].TypeName = UnicodeString(u"Variant");
  Ref<TFuncSymbol> routine = TFuncSymbol::Generate(table, {}, params, UnicodeString(name));
  routine->SetExecutable(executable.get());
  table.AddSymbol(routine.get());
}

}  // namespace

void TzymDefaultResultType::DeclareOutputRoutines(TSymbolTable& table) {
  DeclareOutputRoutine(table, u"Print", MakeRef<TPrintFunction>());
  DeclareOutputRoutine(table, u"PrintLn", MakeRef<TPrintLnFunction>());
}

Ref<TzymResult> TzymDefaultResultType::NewOutput() { return MakeRef<TzymDefaultResult>(this); }

}  // namespace zym
