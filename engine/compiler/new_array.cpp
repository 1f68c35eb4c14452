// new T[n0, n1, ...]: a new dynamic array of T with one length per
// dimension, an array of arrays for several.
#include "zym/compiler/compiler.h"
#include "zym/exec/array_method_exprs.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"

namespace zym {

Ref<TTypedExpr> TzymCompiler::ParseNewArray(const TScriptPos& pos) {
  TzymProgram& prog = *Program;
  if (!Tok->NextIsName()) return nullptr;
  const TScriptPos namePos = CurPos();
  UnicodeString name = Tok->CurrentToken()->TokenText;
  Tok->DropToken();
  if (!Tok->NextIs(ttALEFT)) {
    // Not an array: the name is read again as what is constructed.
    Tok->InjectName(namePos, name);
    return nullptr;
  }
  TSymbol* sym = LookupName(name, namePos);
  TTypeSymbol* element = prog.TypVariant;
  if (sym->IsOfClass(TTypeSymbol::StaticClass()) && sym->DenotesType())
    element = static_cast<TTypeSymbol*>(sym);
  else
    Error(namePos, u"Type expected");
  Tok->DropToken();

  std::vector<Ref<TTypedExpr>> lengths;
  do {
    const TScriptPos lengthPos = CurPos();
    Ref<TTypedExpr> length = ParseExpression(prog.TypInteger);
    if (!length->IsOfType(prog.TypInteger)) Error(lengthPos, u"Integer expression expected");
    lengths.push_back(Fold(std::move(length), lengthPos));
  } while (Tok->Accept(ttCOMMA));
  Require(ttARIGHT, u"\"]\" expected");

  // The innermost arrays hold the elements; each further dimension is an
  // array of the arrays built so far.
  TTypeSymbol* type = element;
  for (size_t d = 0; d < lengths.size(); ++d)
    type = KeepType(MakeRef<TDynamicArraySymbol>(UnicodeString(), type, prog.TypInteger));
  return MakeRef<TNewArrayExpr>(pos, static_cast<TDynamicArraySymbol*>(type), std::move(lengths));
}

}  // namespace zym
