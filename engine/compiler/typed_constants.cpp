// Values written for a declared type: array constants in parentheses or
// brackets (nested ones for arrays of arrays) and record constants
// "(Name: value; ...)", used by const and var declarations; and anonymous
// record values "record X := 3; Y := 4; end" in expressions.
#include "zym/compiler/compiler.h"
#include "zym/exec/constants.h"
#include "zym/exec/data_exprs.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"

namespace zym {

namespace {

TTypeSymbol* Bare(TTypeSymbol* t) { return t ? t->WithoutAlias() : nullptr; }

bool IsArrayType(TTypeSymbol* t) { return t && Bare(t)->IsOfClass(TArraySymbol::StaticClass()); }

bool IsRecordType(TTypeSymbol* t) { return t && Bare(t)->IsOfClass(TRecordSymbol::StaticClass()); }

}  // namespace

Ref<TTypedExpr> TzymCompiler::FoldConstant(Ref<TTypedExpr> value, const TScriptPos& pos) {
  if (value->HasConstantValue() || Msgs->ErrorsFound()) return value;
  return SimplifyTyped(value, *Program, *CompileExecution, pos, true);
}

Ref<TTypedExpr> TzymCompiler::ReadElementValue(TTypeSymbol* type) {
  // Constants nest as deep as their types: each level is native recursion.
  TNesting nesting(*this);
  // Parentheses open an array constant for an array type and a record
  // constant for a record type; anything else is an expression.
  if (IsArrayType(type) && Tok->NextIn({ttBLEFT, ttALEFT})) {
    const TTokenType closing = Tok->NextIs(ttBLEFT) ? ttBRIGHT : ttARIGHT;
    Tok->DropToken();
    return ReadArrayValue(closing, static_cast<TArraySymbol*>(Bare(type))->ElementType());
  }
  if (IsRecordType(type) && Tok->NextIs(ttBLEFT)) {
    TData data = ParseRecordConstant(static_cast<TRecordSymbol*>(Bare(type)));
    return CreateConstantFromData(*Program, type, data, 0);
  }
  const TScriptPos pos = CurPos();
  return FoldConstant(ParseExpression(type), pos);
}

Ref<TTypedExpr> TzymCompiler::ReadArrayValue(TTokenType closing, TTypeSymbol* elementType) {
  TzymProgram& prog = *Program;
  const TScriptPos pos = Tok->LastTestPos();
  // The constant's own anonymous type, owned by the root table.
  auto type = MakeRef<TStaticArraySymbol>(UnicodeString(), prog.TypNil, prog.TypInteger, 0, -1);
  MainProgram->BaseTable->KeepSymbol(type.get());
  auto node = MakeRef<TArrayConstantExpr>(pos, type.get());
  if (!Tok->Accept(closing)) {
    do {
      const TScriptPos elementPos = CurPos();
      Ref<TTypedExpr> element = ReadElementValue(elementType);
      if (elementType) {
        element = ConvertForAssign(elementPos, elementType, std::move(element), true);
        if (!element->ExprType() || !elementType->CompatibleWith(element->ExprType())) ++constantFaults_;
      }
      node->AddElement(prog, std::move(element));
    } while (Tok->Accept(ttCOMMA));
    if (!Tok->Accept(closing)) Stop(CurPos(), closing == ttARIGHT ? u"\"]\" expected" : u"\")\" expected.");
  }
  // Each element was checked against the declared element type, which the
  // constant takes: rows of an array of arrays each have a type of their
  // own, which would otherwise widen to Variant.
  if (elementType)
    type->SetSymType(elementType);
  else if (node->ElementCount() == 0)
    type->SetSymType(prog.TypVariant);
  node->Settle(prog, elementType, MainProgram->GlobalCellAllocator);
  return node;
}

TData TzymCompiler::ParseRecordConstant(TRecordSymbol* record) {
  Require(ttBLEFT, u"\"(\" expected.");
  const int32_t size = record->Size();
  TData data(size);
  record->FillDefault(TDataPtr{data.Cells(), data.Block()});
  std::vector<bool> given(size_t(size), false);
  do {
    // "()" and a ";" before ")" are accepted.
    if (Tok->NextIs(ttBRIGHT)) break;
    const TScriptPos namePos = CurPos();
    if (!Tok->NextIsAnyName()) Stop(namePos, u"Name expected");
    UnicodeString name = Tok->CurrentToken()->TokenText;
    TSymbol* member = record->Members()->LookupHere(name.view());
    TFieldSymbol* field = nullptr;
    if (!member || !IsExactly<TFieldSymbol>(*member)) {
      ErrorFmt(namePos, u"There's no accessible member with name \"%s\"!", {name});
    } else {
      field = static_cast<TFieldSymbol*>(member);
      if (field->Visibility() < cvPublic)
        ErrorFmt(namePos, u"Member symbol \"%s\" is not visible from this scope", {name});
      if (size > 0 && given[size_t(field->Offset())]) Error(namePos, u"Field has already been set");
      if (size > 0) given[size_t(field->Offset())] = true;
      NoteSymbol(field, namePos, {ukReference, ukWrite});
    }
    Tok->DropToken();
    Require(ttCOLON, u"Colon \":\" expected");
    const TScriptPos valuePos = CurPos();
    Ref<TTypedExpr> value = ReadElementValue(field ? field->SymType() : nullptr);
    if (!value->HasConstantValue()) {
      Error(valuePos, u"Constant expression expected");
      continue;
    }
    if (!field) continue;
    TTypeSymbol* fieldType = field->SymType();
    if (value->IsOfType(Program->TypInteger) && IsSameType(fieldType, Program->TypFloat)) {
      const int64_t v = AtCompileTime(valuePos, [&] { return value->EvaluateInteger(*CompileExecution); });
      data[field->Offset()].SetDouble(double(v));
    } else if (value->ExprType() && value->ExprType()->CompatibleWith(fieldType)) {
      TData cells = EvaluateDefault(valuePos, fieldType, value);
      const int32_t count = fieldType->Size();
      if (cells.Length() >= count) CopyCellRun(cells, 0, data, field->Offset(), count);
    } else {
      ErrorFmt(valuePos, u"Invalid const type \"%s\"",
               {value->ExprType() ? value->ExprType()->DisplayText() : UnicodeString(u"void")});
    }
  } while (Tok->Accept(ttSEMI));
  Require(ttBRIGHT, u"\")\" expected.");
  return data;
}

// A field whose value is not constant is computed each time the value is
// used, in cells of the current frame; a record of constant fields is one
// constant.
Ref<TTypedExpr> TzymCompiler::ParseAnonymousRecord(const TScriptPos& pos) {
  TzymProgram& prog = *Program;
  TRecordSymbol* record = ParseRecordType(UnicodeString(), true, pos);
  // The record type no name stands for.
  NoteSymbol(record, pos, {ukReference, ukImplicit, ukRead});
  bool dynamic = false;
  for (TSymbol* sym : *record->Members())
    if (IsExactly<TFieldSymbol>(*sym) && static_cast<TFieldSymbol*>(sym)->DefaultValueNode()) dynamic = true;
  if (dynamic) return MakeRef<TDynamicRecordExpr>(pos, record, prog.ReserveFrameCells(record->Size()));
  TData data(record->Size());
  record->FillDefault(TDataPtr{data.Cells(), data.Block()});
  return CreateConstantFromData(prog, record, data, 0);
}

}  // namespace zym
