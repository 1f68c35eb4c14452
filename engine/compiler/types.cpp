// Types named in declarations.
#include "compiler/compiler.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"
#include "symbols/unit_symbols.h"

namespace zym {

TTypeSymbol* TzymCompiler::ParseType() {
  const TScriptPos pos = CurPos();
  // Type literals (arrays, records, enumerations, routine types, classes)
  // are read by the type reader, which a script cannot use yet.
  if (!Tok->NextIsName()) Stop(pos, u"Type expected");
  UnicodeString name = Tok->CurrentToken()->TokenText;
  Tok->DropToken();
  TSymbol* sym = Program->CurrentTable->Lookup(name.view());
  if (sym && sym->IsOfClass(TUnitSymbol::StaticClass()) && Tok->Accept(ttDOT)) {
    TUnitMainSymbol* unit = static_cast<TUnitSymbol*>(sym)->MainSymbol();
    if (!Tok->NextIsName()) Stop(CurPos(), u"Name expected");
    UnicodeString member = Tok->CurrentToken()->TokenText;
    Tok->DropToken();
    sym = unit ? unit->Table()->Lookup(member.view()) : nullptr;
    if (!sym) {
      ErrorFmt(pos, u"Unknown name \"%s.%s\"", {name, member});
      return Program->TypVariant;
    }
    name = member;
  }
  if (!sym) {
    ErrorFmt(pos, u"Unknown name \"%s\"", {name});
    return Program->TypVariant;
  }
  if (!sym->IsOfClass(TTypeSymbol::StaticClass()) || sym->IsOfClass(TUnitSymbol::StaticClass()) ||
      !sym->DenotesType()) {
    ErrorFmt(pos, u"%s is not a Type!", {sym->Name()});
    return Program->TypVariant;
  }
  return static_cast<TTypeSymbol*>(sym);
}

}  // namespace zym
