// The hints that read the symbol dictionary: variables never used or never
// written, results never set, class-typed parameters passed by reference.
// They exist only while the dictionary is kept.
#include "compiler/compiler.h"
#include "exec/program.h"
#include "symbols/class_symbols.h"
#include "symbols/func_symbols.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"

namespace zym {

namespace {
bool IsClassTyped(const TSymbol* s) {
  TTypeSymbol* t = s->SymType();
  return t && t->WithoutAlias()->IsOfClass(TClassSymbol::StaticClass());
}
}  // namespace

void TzymCompiler::HintUnusedVariables(TSymbolTable* table) {
  if (!Dict || Options.HintsDisabled || !table) return;
  for (int32_t i = 0; i < table->SymbolTotal(); ++i) {
    TSymbol* sym = table->Symbols(i);
    // Plain variables only: parameters, results and host variables have
    // hints of their own or none.
    if (!IsExactly<TDataSymbol>(*sym)) continue;
    TSymbolPositionList* list = Dict->PositionsOf(sym);
    TSymbolPosition declared = list ? list->FirstWith(ukDeclaration) : nullptr;
    if (!declared) continue;
    if (!list->FirstWith(ukReference))
      Msgs->AddHintFmt(declared->Pos(), u"Variable \"%s\" declared but not used", {sym->Name()}, hlNormal);
    else if (!list->FirstWith(ukWrite))
      Msgs->AddHintFmt(declared->Pos(), u"Variable \"%s\" declared but never written to", {sym->Name()}, hlNormal);
  }
}

void TzymCompiler::HintRoutineBody(TFuncSymbol* routine) {
  if (!Dict || Options.HintsDisabled || !routine) return;
  if (TResultSymbol* result = routine->Result(); result && !Dict->FirstPositionWith(result, ukReference))
    Msgs->AddHint(Tok->LastTestPos(), u"Result is never used", hlNormal);
  const bool overrides =
      routine->IsOfClass(TMethodSymbol::StaticClass()) && static_cast<TMethodSymbol*>(routine)->IsOverride();
  for (int32_t i = 0; i < routine->ParamTotal(); ++i) {
    TParamSymbol* p = routine->Param(i);
    if (!IsClassTyped(p)) continue;
    // An implementation that restates its parameters records their uses
    // under the declared ones; its hint stands at the declaration.
    TSymbolPosition declared = Dict->FirstPositionWith(p, ukDeclaration);
    const TScriptPos at = declared ? declared->Pos() : routine->SourcePosition();
    if (p->IsOfClass(TConstParamSymbol::StaticClass())) {
      Msgs->AddHintFmt(at, u"\"%s\" parameter is a reference type passed as CONST", {p->Name()}, hlPedantic);
    } else if (p->IsOfClass(TVarParamSymbol::StaticClass()) && !overrides &&
               !Dict->FirstPositionWith(p, ukWrite)) {
      Msgs->AddHintFmt(at, u"\"%s\" parameter is a reference type passed as VAR, but never written to", {p->Name()},
                       hlPedantic);
    }
  }
}

}  // namespace zym
