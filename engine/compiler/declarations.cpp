// Declarations of variables, constants and resource strings, and the two
// name checks every declaration makes.
#include <array>

#include "zym/compiler/compiler.h"
#include "zym/compiler/intrinsics.h"
#include "zym/compiler/placeholder_exprs.h"
#include "zym/exec/assign_exprs.h"
#include "zym/exec/constants.h"
#include "zym/exec/data_exprs.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/util/textcompare.h"

namespace zym {

namespace {

bool IsNilType(TTypeSymbol* t) { return t && t->IsOfClass(TNilSymbol::StaticClass()); }

}  // namespace

// ---------------------------------------------------------------- name checks

void TzymCompiler::CheckNewName(const UnicodeString& name, const TScriptPos& pos) {
  TSymbolTable* table = Program->CurrentTable;
  bool exists = table->LookupHere(name.view()) != nullptr;
  if (!exists && Program->Class().InheritsFrom(TzymProcedure::StaticClass())) {
    TFuncSymbol* routine = static_cast<TzymProcedure*>(Program)->Routine();
    if (routine && routine->Params()->LookupHere(name.view())) exists = true;
  }
  if (exists) ErrorFmt(pos, u"Name \"%s\" already exists", {name});
  if (table->Class().InheritsFrom(TUnitImplementationTable::StaticClass())) return;
  if (HiddenInEnclosingScope(table, name.view()))
    Msgs->AddHintFmt(pos, u"Name \"%s\" could be ambiguous in its scope context", {name}, hlNormal);
}

// The enclosing scopes are the script's own: an outer routine's or block's
// locals and the program's globals. The tables of the units in use (the
// system unit, host units, script units) are not searched, so that a script
// may declare its own Odd, or a local Line beside a unit that has one,
// without a message.
bool TzymCompiler::HiddenInEnclosingScope(TSymbolTable* table, std::u16string_view name) {
  for (int32_t i = 0; i < table->ParentTotal(); ++i) {
    TSymbolTable* parent = table->Parents(i);
    if (parent->Class().InheritsFrom(TUnitSymbolTable::StaticClass())) continue;
    if (parent->LookupHere(name) || HiddenInEnclosingScope(parent, name)) return true;
  }
  return false;
}

void TzymCompiler::CheckReserved(const UnicodeString& name) {
  // The reserved names are those of the special functions.
  if (SpecialFunctionKind(name.view()) != sfNone) ErrorFmt(Tok->LastTestPos(), u"Name \"%s\" is reserved", {name});
}

void TzymCompiler::ParseNameList(std::vector<UnicodeString>& names, std::vector<TScriptPos>& positions,
                                 uint8_t flags) {
  do {
    const TScriptPos pos = CurPos();
    if (!Tok->NextIsName() && !((flags & nlStrings) && Tok->NextIs(ttStrVal))) Stop(pos, u"Name expected");
    UnicodeString name = Tok->CurrentToken()->TokenText;
    Tok->DropToken();
    if (flags & nlDotted) {
      while (Tok->Accept(ttDOT)) {
        if (!Tok->NextIsName()) Stop(CurPos(), u"Name expected");
        name += u".";
        name += Tok->CurrentToken()->TokenText;
        Tok->DropToken();
      }
    }
    if (!(flags & nlNoReservedCheck)) CheckReserved(name);
    names.push_back(std::move(name));
    positions.push_back(pos);
  } while (Tok->Accept(ttCOMMA));
}

TDataSymbol* TzymCompiler::NewDataSymbol(const UnicodeString& name, const TScriptPos& pos, TTypeSymbol* type) {
  CheckNewName(name, pos);
  auto sym = MakeRef<TDataSymbol>(name, type);
  Program->CurrentTable->AddSymbol(sym.get());
  return sym.get();
}

// ---------------------------------------------------------------- var

Ref<TProgramExpr> TzymCompiler::ParseVarDecl() {
  std::vector<UnicodeString> names;
  std::vector<TScriptPos> positions;
  ParseNameList(names, positions, 0);

  TTypeSymbol* type = nullptr;
  Ref<TTypedExpr> init;
  TScriptPos assignPos;
  if (Tok->Accept(ttCOLON)) {
    type = ParseType(UnicodeString(), tcVariable);
    if (names.size() == 1 && Tok->NextIn({ttEQ, ttASSIGN})) {
      assignPos = CurPos();
      Tok->DropToken();
      TTypeSymbol* bare = type->WithoutAlias();
      if (bare->IsOfClass(TRecordSymbol::StaticClass()) && Tok->NextIs(ttBLEFT)) {
        TData data = ParseRecordConstant(static_cast<TRecordSymbol*>(bare));
        init = CreateConstantFromData(*Program, type, data, 0);
      } else {
        init = ParseExpression(type);
      }
    }
  } else {
    if (!Tok->NextIn({ttEQ, ttASSIGN}) || names.size() != 1) Stop(CurPos(), u"Colon \":\" expected");
    assignPos = CurPos();
    Tok->DropToken();
    init = ParseExpression(nullptr);
    type = init->ExprType();
    // Without a type of its own the value cannot be stored; the variable
    // becomes a Variant holding its default, so that no second message
    // follows for the same fault.
    if (!type) {
      Error(assignPos, u"Assignment's right-side-argument has no return type!");
      init.reset();
    } else if (IsNilType(type)) {
      if (!IsExactly<TBogusConstExpr>(*init)) Error(assignPos, u"Type could not be inferenced");
      init.reset();
    }
  }
  if (!type || IsNilType(type)) type = Program->TypVariant;

  Ref<TProgramExpr> result;
  for (size_t i = 0; i < names.size(); ++i) {
    TDataSymbol* sym = NewDataSymbol(names[i], positions[i], type);
    NoteSymbol(sym, positions[i],
               init ? TSymbolUseKinds{ukDeclaration, ukReference, ukWrite} : TSymbolUseKinds{ukDeclaration});
    if (init) {
      result = BuildAssignment(assignPos, ttASSIGN, VarNode(sym), std::move(init));
    } else {
      // Runs before the main block wherever the declaration stands.
      Program->InitBlock->AddStatement(MakeRef<TInitDataExpr>(positions[i], VarNode(sym)));
    }
  }
  return result;
}

// ---------------------------------------------------------------- const

void TzymCompiler::ParseConstDecl() {
  const TScriptPos pos = CurPos();
  if (!Tok->NextIsName()) Stop(pos, u"Name expected");
  UnicodeString name = Tok->CurrentToken()->TokenText;
  Tok->DropToken();
  CheckNewName(name, pos);
  CheckReserved(name);

  TTypeSymbol* declared = nullptr;
  if (Tok->Accept(ttCOLON)) {
    declared = ParseType(UnicodeString(), tcConstant);
    if (declared->IsOfClass(TFuncSymbol::StaticClass()))
      StopFmt(Tok->LastTestPos(), u"Invalid const type \"%s\"", {declared->DisplayText()});
  }
  Require(ttEQ, u"\"=\" expected");
  TTypeSymbol* type = declared;
  TData data = ParseConstantValue(type);
  auto sym = MakeRef<TConstSymbol>(name, type, data, 0);
  Program->CurrentTable->AddSymbol(sym.get());
  NoteSymbol(sym.get(), pos, {ukDeclaration});
}

TData TzymCompiler::ParseConstantValue(TTypeSymbol*& type) {
  TTypeSymbol* declared = type;
  const TScriptPos valuePos = CurPos();
  TTypeSymbol* bare = declared ? declared->WithoutAlias() : nullptr;
  if (bare && bare->IsOfClass(TRecordSymbol::StaticClass())) return ParseRecordConstant(static_cast<TRecordSymbol*>(bare));
  Ref<TTypedExpr> value;
  const int32_t faults = constantFaults_;
  if (bare && bare->IsOfClass(TArraySymbol::StaticClass()) && Tok->NextIn({ttBLEFT, ttALEFT})) {
    const TTokenType closing = Tok->NextIs(ttBLEFT) ? ttBRIGHT : ttARIGHT;
    Tok->DropToken();
    TTypeSymbol* element = static_cast<TArraySymbol*>(bare)->ElementType();
    value = ReadArrayValue(closing, element);
    // A constant of a dynamic or open array type is a static array of its
    // elements, indexed from 0.
    if (!IsExactly<TStaticArraySymbol>(*bare)) {
      const int32_t count = static_cast<TArrayConstantExpr&>(*value).ElementCount();
      declared = KeepType(MakeRef<TStaticArraySymbol>(UnicodeString(), element, Program->TypInteger, 0, count - 1));
    }
  } else {
    value = FoldConstant(ParseExpression(declared), valuePos);
  }
  if (declared) value = ConvertForAssign(valuePos, declared, std::move(value), true);
  type = declared ? declared : value->ExprType();
  if (!type) type = Program->TypVariant;

  if ((declared && value->ExprType() && !declared->CompatibleWith(value->ExprType())) || constantFaults_ != faults) {
    // Reported above; the constant gets empty cells of its declared type,
    // so that no use of it converts a value of another type.
    return TData(type->Size());
  }
  if (!value->HasConstantValue()) {
    Error(valuePos, u"Constant expression expected");
    return TData(type->Size());
  }
  TData data;
  // A fault while evaluating the value is a fault of the source.
  AtCompileTime(valuePos, [&] {
    if (IsExactly<TArrayConstantExpr>(*value)) {
      auto& array = static_cast<TArrayConstantExpr&>(*value);
      TTypeSymbol* element = array.ArrayType()->ElementType();
      array.Settle(*Program, element, MainProgram->GlobalCellAllocator);
      // A declared static array keeps its own index type and bounds.
      if (!declared) type = array.ArrayType();
      data = array.EvaluateIntoBlock(*CompileExecution);
    } else if (type->Size() == 1) {
      Variant v;
      value->EvaluateIntoVariant(*CompileExecution, v);
      data = TData(1);
      data[0] = std::move(v);
    } else if (value->Class().InheritsFrom(TDataExpr::StaticClass())) {
      TDataPtr src = static_cast<TDataExpr&>(*value).DataPointer(*CompileExecution);
      data = TData(type->Size());
      CopyCellRun(src.p, data.Cells(), type->Size());
    } else {
      Error(valuePos, u"Constant expression expected");
      data = TData(type->Size());
    }
  });
  return data;
}

// ---------------------------------------------------------------- resourcestring

void TzymCompiler::ParseResourceStringDecl() {
  const TScriptPos pos = CurPos();
  if (!Tok->NextIsName()) Stop(pos, u"Name expected");
  UnicodeString name = Tok->CurrentToken()->TokenText;
  Tok->DropToken();
  CheckNewName(name, pos);
  CheckReserved(name);
  Require(ttEQ, u"\"=\" expected");
  const TScriptPos valuePos = CurPos();
  Ref<TTypedExpr> value = ParseExpression(Program->TypString);
  UnicodeString text;
  if (!value->HasConstantValue()) {
    Error(valuePos, u"Constant expression expected");
  } else if (!value->IsOfType(Program->TypString)) {
    Error(valuePos, u"String expected");
  } else {
    AtCompileTime(valuePos, [&] { value->EvaluateString(*CompileExecution, text); });
  }
  auto sym = MakeRef<TResourceStringSymbol>(name, Program->TypString, text);
  Program->CurrentTable->AddSymbol(sym.get());
  NoteSymbol(sym.get(), pos, {ukDeclaration});
}

}  // namespace zym
