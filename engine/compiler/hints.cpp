// The hints that read the symbol dictionary: variables never used or never
// written, results never set, class-typed parameters passed by reference.
// They exist only while the dictionary is kept.
#include "zym/compiler/compiler.h"
#include "zym/exec/program.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/symbols/unit_symbols.h"
#include "zym/util/textcompare.h"

namespace zym {

namespace {
// Works in two steps over the symbol dictionary. The Note functions store where a symbol stands
// and how it is used there, and the Hint functions search those records for a declaration that no
// reference or write has joined. The hints are therefore right only once all uses in the scope
// concerned have been noted. The Note functions and HintUnusedPrivateMembersOf use Dict untested,
// so a dictionary must exist before they are called; the other Hint functions return at once
// without one.
bool IsClassTyped(const TSymbol* s) {
  TTypeSymbol* t = s->SymType();
  return t && t->WithoutAlias()->IsOfClass(TClassSymbol::StaticClass());
}
}  // namespace

// Decides whether a parameter is new or repeats one of an earlier heading, whose table is passed
// as known. A repeated one is noted as a reference to the earlier symbol, so that both headings
// share one set of records.
void TzymCompiler::NoteParam(TParamsSymbolTable* known, TFuncSymbol& routine, TParamSymbol* param,
                             const TScriptPos& pos, bool typed) {
  // Called before the parameter is added: its index is the count so far.
  const int32_t index = routine.ParamTotal();
  // Matching goes by position, not by name: with two parameters already added, the third has index
  // 2 and is compared with entry 2 of the earlier table. Past the end of that table, or without
  // one, it counts as a new declaration.
  TParamSymbol* restated = known && index < known->SymbolTotal() ? known->GetSymbol(index) : nullptr;
  if (restated)
    Dict->AddPosition(restated, pos, {ukReference});
  else
    Dict->AddPosition(param, pos, {ukDeclaration});
  // A parameter written without a type still refers to the type it was given, so that use is
  // marked implicit.
  if (!typed) Dict->AddPosition(param->SymType(), pos, {ukReference, ukImplicit});
}

void TzymCompiler::NoteCompletion(TSymbol* earlier, const TScriptPos& pos, TSymbolUseKinds kinds) {
  // The earlier declaration keeps only its forward role.
  if (TSymbolPosition first = Dict->FirstPositionWith(earlier, ukDeclaration)) first->Kinds = {ukForward};
  // Added only after the search above. The other way round, a symbol with no earlier declaration
  // would have this new position found and turned into the forward one.
  Dict->AddPosition(earlier, pos, kinds);
}

void TzymCompiler::NoteDefaultProperty(TSymbol* property, const TScriptPos& pos, const TProgramExpr& access) {
  // A write through the property is a statement, a read a value.
  const bool read = access.Class().InheritsFrom(TTypedExpr::StaticClass());
  // Both forms carry ukReference, so either use is enough to make the property count as used;
  // ukImplicit marks that its name is not written at this place.
  Dict->AddPosition(property, pos,
                    read ? TSymbolUseKinds{ukReference, ukImplicit, ukRead} : TSymbolUseKinds{ukReference, ukImplicit, ukWrite});
}

void TzymCompiler::HintUnusedVariables(TSymbolTable* table) {
  if (!Dict || Options.HintsDisabled || !table) return;
  for (int32_t i = 0; i < table->SymbolTotal(); ++i) {
    TSymbol* sym = table->Symbols(i);
    // Plain variables only: parameters, results and host variables have
    // hints of their own or none.
    if (!IsExactly<TDataSymbol>(*sym)) continue;
    TSymbolPositionList* list = Dict->PositionsOf(sym);
    // A symbol without a recorded declaration has no place to report, so it is passed over.
    TSymbolPosition declared = list ? list->FirstWith(ukDeclaration) : nullptr;
    if (!declared) continue;
    // The order gives at most one hint for a variable: one without references would also lack a
    // write. An assignment noted as ukReference and ukWrite passes both tests.
    if (!list->FirstWith(ukReference))
      Msgs->AddHintFmt(declared->Pos(), u"Variable \"%s\" declared but not used", {sym->Name()}, hlNormal);
    else if (!list->FirstWith(ukWrite))
      Msgs->AddHintFmt(declared->Pos(), u"Variable \"%s\" declared but never written to", {sym->Name()}, hlNormal);
  }
}

void TzymCompiler::HintRoutineBody(TFuncSymbol* routine) {
  if (!Dict || Options.HintsDisabled || !routine) return;
  // A routine without a result has nothing to test here. The hint is placed where the tokenizer
  // last looked, so its position depends on calling this while the parser is still at the routine.
  if (TResultSymbol* result = routine->Result(); result && !Dict->FirstPositionWith(result, ukReference))
    Msgs->AddHint(Tok->LastTestPos(), u"Result is never used", hlNormal);
  // An override has to keep the parameter modes of the method it overrides, so the VAR hint would
  // ask for a change that cannot be made there.
  const bool overrides =
      routine->IsOfClass(TMethodSymbol::StaticClass()) && static_cast<TMethodSymbol*>(routine)->IsOverride();
  for (int32_t i = 0; i < routine->ParamTotal(); ++i) {
    TParamSymbol* p = routine->Param(i);
    if (!IsClassTyped(p)) continue;
    // An implementation that restates its parameters records their uses
    // under the declared ones; its hint stands at the declaration.
    TSymbolPosition declared = Dict->FirstPositionWith(p, ukDeclaration);
    // Without a recorded declaration the hint falls back to the position of the routine.
    const TScriptPos at = declared ? declared->Pos() : routine->SourcePosition();
    // A class-typed parameter already holds a reference, so CONST gives no protection to the
    // object's fields; this is reported whether or not the parameter is used.
    if (p->IsOfClass(TConstParamSymbol::StaticClass())) {
      Msgs->AddHintFmt(at, u"\"%s\" parameter is a reference type passed as CONST", {p->Name()}, hlPedantic);
    } else if (p->IsOfClass(TVarParamSymbol::StaticClass()) && !overrides &&
               !Dict->FirstPositionWith(p, ukWrite)) {
      Msgs->AddHintFmt(at, u"\"%s\" parameter is a reference type passed as VAR, but never written to", {p->Name()},
                       hlPedantic);
    }
  }
}

void TzymCompiler::HintUnusedPrivateMembersOf(TSymbolTable* table) {
  if (!table) return;
  for (int32_t i = 0; i < table->SymbolTotal(); ++i) {
    TSymbol* sym = table->Symbols(i);
    // Only types that have members are of interest; all other symbols of the table are skipped.
    if (!sym->IsOfClass(TCompositeTypeSymbol::StaticClass())) continue;
    TSymbolTable* members = static_cast<TCompositeTypeSymbol*>(sym)->Members();
    if (!members) continue;
    for (int32_t j = 0; j < members->SymbolTotal(); ++j) {
      TSymbol* member = members->Symbols(j);
      TSymbolPositionList* list = Dict->PositionsOf(member);
      TSymbolPosition declared = list ? list->FirstWith(ukDeclaration) : nullptr;
      // One reference from anywhere is enough to silence the hint, which is why all units must
      // have been read first.
      if (!declared || list->FirstWith(ukReference)) continue;
      if (member->IsOfClass(TFieldSymbol::StaticClass()) &&
          static_cast<TFieldSymbol*>(member)->Visibility() == cvPrivate) {
        Msgs->AddHintFmt(declared->Pos(), u"Private field \"%s\" declared but never used", {member->Name()}, hlNormal);
      } else if (member->IsOfClass(TMethodSymbol::StaticClass())) {
        auto* method = static_cast<TMethodSymbol*>(member);
        // An override can be reached by a virtual call through the ancestor, so the lack of a
        // direct reference does not show that it is unused.
        if (method->Visibility() == cvPrivate && !method->IsOverride())
          Msgs->AddHintFmt(declared->Pos(), u"Private method \"%s\" declared but never used", {member->Name()},
                           hlNormal);
      }
    }
    // Types declared inside the type.
    HintUnusedPrivateMembersOf(members);
  }
}

// Makes the checks the recursive helper relies on, then covers the main program and both the
// interface and implementation tables of the units. The helper accepts a null table.
void TzymCompiler::HintUnusedPrivateMembers() {
  if (!Dict || Options.HintsDisabled) return;
  HintUnusedPrivateMembersOf(MainProgram->BaseTable.get());
  TUnitMainSymbolList& units = MainProgram->UnitMainList();
  for (int32_t i = 0; i < units.Count(); ++i) {
    TUnitMainSymbol* unit = units.Items(i);
    // The built-in units are left out by name, in any letter case.
    if (SameTextFast(unit->Name().view(), u"System") || SameTextFast(unit->Name().view(), u"Internal")) continue;
    HintUnusedPrivateMembersOf(unit->Table());
    HintUnusedPrivateMembersOf(unit->ImplementationTable());
  }
}

}  // namespace zym
