// Type declarations and every type written in the source: type names,
// aliases, arrays, enumerations, records and class references.
//
// Every type built here is kept by the program's root table from the moment
// it exists, so a stop error half-way through a declaration leaves nothing
// to release, and a node built over a type can never outlive it. A named
// type is additionally added to the table it is declared in.
#include <exception>
#include <vector>

#include "zym/compiler/compiler.h"
#include "zym/exec/call_exprs.h"
#include "zym/exec/temp_cell_exprs.h"
#include "zym/compiler/name_set.h"
#include "zym/compiler/placeholder_exprs.h"
#include "zym/compiler/type_in_scope.h"
#include "zym/exec/constants.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/object_access_exprs.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/symbols/unit_symbols.h"

namespace zym {

namespace {

constexpr const char16_t* kRecordNotComplete = u"Record type \"%s\" is not fully defined";
constexpr const char16_t* kNotOrdinalBound = u"Bound isn't of an ordinal type";

UnicodeString TokenText(TTokenType t) { return UnicodeString(TokenDisplayText(t)); }

bool IsNilType(TTypeSymbol* t) { return t && t->IsOfClass(TNilSymbol::StaticClass()); }

// Integer, an enumeration or Boolean: the types an array bound may have.
bool IsOrdinalBoundType(TTypeSymbol* t) {
  TTypeSymbol* u = t ? t->WithoutAlias() : nullptr;
  return u && (IsExactly<TBaseIntegerSymbol>(*u) || IsExactly<TEnumerationSymbol>(*u) ||
               IsExactly<TBaseBooleanSymbol>(*u));
}

// A record whose declaration is still being read.
bool IsIncompleteRecord(TTypeSymbol* t) {
  TTypeSymbol* u = t ? t->WithoutAlias() : nullptr;
  return u && u->IsOfClass(TRecordSymbol::StaticClass()) && !static_cast<TRecordSymbol*>(u)->DeclarationComplete();
}

}  // namespace

TTypeSymbol* TzymCompiler::KeepType(Ref<TTypeSymbol> type) {
  MainProgram->BaseTable->KeepSymbol(type.get());
  return type.get();
}

// ---------------------------------------------------------------- declarations

bool TzymCompiler::ParseTypeDecl(bool first) {
  ParseAttributes();
  const TScriptPos pos = CurPos();
  if (!Tok->NextIsName()) Stop(pos, u"Name expected");
  UnicodeString name = Tok->CurrentToken()->TokenText;
  Tok->DropToken();
  if (!Tok->Accept(ttEQ)) {
    if (first) Stop(CurPos(), u"\"=\" expected");
    // The name starts whatever follows the section.
    Tok->InjectName(pos, name);
    return false;
  }
  if (SystemScope && SystemScope->LookupHere(name.view())) ErrorFmt(pos, u"Name \"%s\" is reserved", {name});
  TSymbol* existing = Program->CurrentTable->LookupHere(name.view());
  // Attributes read inside the declaration (a class body's) are not its own.
  auto attributes = std::move(pendingAttributes_);
  pendingAttributes_.clear();
  TzymSourceContext* context = ContextMap ? ContextMap->BeginContext(pos, nullptr, ttNAME) : nullptr;
  TTypeSymbol* type = ParseType(name, tcDeclaration);
  if (!type->Name().IsEmpty() && type != existing) {
    CheckNewName(name, pos);
    CheckReserved(name);
    Program->CurrentTable->AddSymbol(type);
  }
  if (Dict && !type->Name().IsEmpty()) [[unlikely]] {
    if (type == existing)
      NoteCompletion(type, pos, {ukDeclaration});
    else
      Dict->AddPosition(type, pos, {ukDeclaration});
  }
  if (context) {
    context->SetSymbol(type);
    EndRegion(context, RegionEnd(), ttNAME);
  }
  pendingAttributes_ = std::move(attributes);
  AttachAttributes(type);
  return true;
}

void TzymCompiler::ParseTypeSection() {
  static const TTokenTypes kSectionEnds{ttVAR,      ttCONST,     ttTYPE,     ttFUNCTION,  ttPROCEDURE,
                                        ttCONSTRUCTOR, ttDESTRUCTOR, ttMETHOD, ttOPERATOR, ttCLASS,
                                        ttINTERFACE, ttIMPLEMENTATION, ttEND};
  ParseTypeDecl(true);
  for (;;) {
    ExpectSemicolon();
    if (!Tok->HasMore() || Tok->NextIn(kSectionEnds)) return;
    if (!ParseTypeDecl(false)) return;
  }
}

// ---------------------------------------------------------------- the type reader

TTypeSymbol* TzymCompiler::ParseType(const UnicodeString& name, TTypeContext context) {
  static const TTokenTypes kTypeStarts{ttRECORD, ttARRAY,  ttENUM,      ttFLAGS,  ttFUNCTION,
                                       ttPROCEDURE, ttCLASS, ttSTATIC,  ttPARTIAL, ttINTERFACE,
                                       ttHELPER, ttBLEFT,  ttREFERENCE};
  TNesting nesting(*this);
  const TScriptPos pos = CurPos();
  switch (TTokenType t = Tok->AcceptIn(kTypeStarts)) {
    case ttRECORD:
      if (Tok->Accept(ttHELPER)) {
        if (context != tcDeclaration) Stop(pos, u"Type expected");
        return ParseHelperDecl(name, ttRECORD);
      }
      return ParseRecordType(name, false, pos);
    case ttARRAY:
      return ParseArrayType(name, context);
    case ttENUM:
    case ttFLAGS:
      Require(ttBLEFT, u"\"(\" expected.");
      return ParseEnumeration(name, t == ttENUM ? enumScoped : enumFlags);
    case ttBLEFT:
      return ParseEnumeration(name, enumClassic);
    case ttFUNCTION:
    case ttPROCEDURE:
      return ParseRoutineType(name, t == ttFUNCTION ? rkFunction : rkProcedure);
    case ttREFERENCE: {
      if (Tok->Accept(ttTO))
        Hint(Tok->LastTestPos(), u"REFERENCE TO modifier is legacy and ignored", hlPedantic);
      else
        Error(CurPos(), u"TO expected");
      const TScriptPos kindPos = CurPos();
      TTokenType kind = Tok->AcceptIn({ttFUNCTION, ttPROCEDURE});
      if (kind == ttNone) {
        Error(kindPos, u"PROCEDURE or FUNCTION expected");
        kind = ttPROCEDURE;  // reads on without asking for a result type
      }
      return ParseRoutineType(name, kind == ttFUNCTION ? rkFunction : rkProcedure);
    }
    case ttCLASS:
      if (Tok->Accept(ttOF)) return ParseClassOf(name);
      if (Tok->Accept(ttHELPER)) {
        if (context != tcDeclaration) Stop(pos, u"Type expected");
        return ParseHelperDecl(name, ttCLASS);
      }
      if (context != tcDeclaration) Stop(pos, u"Type expected");
      return ParseClassDecl(name, pos, false, false);
    case ttSTATIC:
    case ttPARTIAL:
      if (!Tok->NextIs(ttCLASS) || context != tcDeclaration) Stop(CurPos(), u"CLASS expected");
      Tok->DropToken();
      return ParseClassDecl(name, pos, t == ttSTATIC, t == ttPARTIAL);
    case ttINTERFACE:
      if (Tok->Accept(ttHELPER)) {
        if (context != tcDeclaration) Stop(pos, u"Type expected");
        return ParseHelperDecl(name, ttINTERFACE);
      }
      if (context != tcDeclaration) Stop(pos, u"Type expected");
      return ParseInterfaceDecl(name, pos);
    case ttHELPER:
      if (context != tcDeclaration) Stop(pos, u"Type expected");
      return ParseHelperDecl(name, ttNone);
    default:
      break;
  }

  if (!Tok->NextIsName()) Stop(pos, u"Type expected");
  TScriptPos namePos;
  TSymbol* sym = ParseTypeName(namePos);
  TTypeSymbol* type = Program->TypVariant;
  if (sym) {
    if (sym->IsOfClass(TTypeSymbol::StaticClass()) && !sym->IsOfClass(TUnitSymbol::StaticClass()) &&
        sym->DenotesType())
      type = static_cast<TTypeSymbol*>(sym);
    else
      ErrorFmt(namePos, u"%s is not a Type!", {sym->Name()});
  }
  if (name.IsEmpty()) return type;
  return KeepType(MakeRef<TAliasSymbol>(name, type));
}

TSymbol* TzymCompiler::ParseTypeName(TScriptPos& pos) {
  pos = CurPos();
  if (!Tok->NextIsName()) {
    Error(pos, u"Name expected");
    return nullptr;
  }
  UnicodeString name = Tok->CurrentToken()->TokenText;
  Tok->DropToken();
  TSymbol* sym = Program->CurrentTable->Lookup(name.view());
  if (!sym) {
    ErrorFmt(pos, u"Unknown name \"%s\"", {name});
    return nullptr;
  }
  if (!sym->IsOfClass(TUnitSymbol::StaticClass())) {
    NoteSymbol(sym, pos, {ukReference});
    return sym;
  }
  // Unit.Type: the unit itself is used, then the type at its own name.
  TUnitMainSymbol* unit = static_cast<TUnitSymbol*>(sym)->MainSymbol();
  NoteSymbol(unit ? static_cast<TSymbol*>(unit) : sym, pos, {ukReference});
  Require(ttDOT, u"Dot \".\" expected");
  if (!Tok->NextIsName()) Stop(CurPos(), u"Name expected");
  const TScriptPos memberPos = CurPos();
  UnicodeString member = Tok->CurrentToken()->TokenText;
  Tok->DropToken();
  sym = unit ? unit->Table()->Lookup(member.view()) : nullptr;
  if (!sym) ErrorFmt(pos, u"Unknown name \"%s.%s\"", {name, member});
  NoteSymbol(sym, memberPos, {ukReference});
  return sym;
}

// ---------------------------------------------------------------- arrays

bool TzymCompiler::ParseArrayRange(TArrayRange& range, bool checkBounds) {
  // The "[" or "," in front of the range.
  const TScriptPos lowPos = Tok->LastTestPos();
  // A type name stands for the whole range of the type. Anything else, a
  // type name followed by "." or "(" included, starts the lower bound.
  if (Tok->NextIsName()) {
    const TScriptPos namePos = CurPos();
    UnicodeString text = Tok->CurrentToken()->TokenText;
    TSymbol* sym = Program->CurrentTable->Lookup(text.view());
    if (sym && sym->IsOfClass(TTypeSymbol::StaticClass()) && !sym->IsOfClass(TUnitSymbol::StaticClass()) &&
        sym->DenotesType()) {
      Tok->DropToken();
      if (!Tok->NextIn({ttDOT, ttBLEFT})) {
        TTypeSymbol* type = static_cast<TTypeSymbol*>(sym)->WithoutAlias();
        if (IsExactly<TBaseBooleanSymbol>(*type)) {
          range = {Program->TypBoolean, 0, 1};
          return true;
        }
        if (IsExactly<TEnumerationSymbol>(*type)) {
          auto* e = static_cast<TEnumerationSymbol*>(type);
          range = {e, e->LowBound(), e->HighBound()};
          return true;
        }
        Stop(namePos, kNotOrdinalBound);
      }
      Tok->InjectName(namePos, text);
    }
  }

  Ref<TTypedExpr> low = ParseExpression(nullptr);
  Require(ttDOTDOT, u"\"..\" expected");
  const TScriptPos highPos = Tok->LastTestPos();
  Ref<TTypedExpr> high = ParseExpression(nullptr);

  bool valid = checkBounds;
  auto check = [&](const Ref<TTypedExpr>& bound, const TScriptPos& at) {
    if (!valid) return;
    if (!IsOrdinalBoundType(bound->ExprType())) {
      Error(at, kNotOrdinalBound);
      valid = false;
    } else if (!bound->HasConstantValue()) {
      Error(at, u"Bound isn't a constant expression");
      valid = false;
    }
  };
  check(low, lowPos);
  check(high, highPos);
  TTypeSymbol* lowType = low->ExprType() ? low->ExprType()->WithoutAlias() : nullptr;
  TTypeSymbol* highType = high->ExprType() ? high->ExprType()->WithoutAlias() : nullptr;
  if (lowType != highType) Error(highPos, u"Array bounds are of different types!");
  if (!valid) return false;

  // A Boolean bound counts 0 and 1: its integer conversion would give -1
  // for True.
  auto value = [&](const Ref<TTypedExpr>& bound, const TScriptPos& at) -> int64_t {
    return AtCompileTime(at, [&]() -> int64_t {
      if (bound->IsOfType(Program->TypBoolean)) return bound->EvaluateBoolean(*CompileExecution) ? 1 : 0;
      return bound->EvaluateInteger(*CompileExecution);
    });
  };
  range.IndexType = low->ExprType();
  range.Low = value(low, lowPos);
  range.High = value(high, highPos);
  if (range.High < range.Low) {
    Error(highPos, u"Lower bound is greater than upper bound!");
    range.High = range.Low;
  }
  return true;
}

TTypeSymbol* TzymCompiler::ParseArrayType(const UnicodeString& name, TTypeContext context) {
  std::vector<TArrayRange> ranges;
  bool valid = true;
  bool indexed = false;
  TScriptPos indexPos;
  TNesting furtherRanges(*this, 0);
  if (Tok->Accept(ttALEFT)) {
    indexed = true;
    indexPos = Tok->LastTestPos();
    do {
      if (!ranges.empty()) furtherRanges.Deeper();
      TArrayRange range;
      if (ParseArrayRange(range, valid))
        ranges.push_back(range);
      else
        valid = false;
    } while (Tok->Accept(ttCOMMA));
    Require(ttARIGHT, u"\"]\" expected");
  }
  Require(ttOF, u"OF expected");

  if (Tok->Accept(ttCONST)) {
    const TScriptPos constPos = Tok->LastTestPos();
    if (context != tcDeclaration && context != tcParameter && context != tcOperator) Error(constPos, u"Type expected");
    if (indexed) Error(indexPos, u"No indices expected for open array");
    return KeepType(MakeRef<TOpenArraySymbol>(name, Program->TypVariant, Program->TypInteger));
  }

  const TScriptPos elementPos = CurPos();
  TTypeSymbol* element = ParseType(UnicodeString(), context);
  if (!valid || ranges.empty()) return KeepType(MakeRef<TDynamicArraySymbol>(name, element, Program->TypInteger));
  if (IsIncompleteRecord(element)) StopFmt(elementPos, kRecordNotComplete, {element->WithoutAlias()->Name()});

  // The last range written is the innermost array; the first one is the
  // outermost, the one the first index of an access selects.
  TTypeSymbol* array = element;
  for (size_t i = ranges.size(); i-- > 0;) {
    const TArrayRange& r = ranges[i];
    UnicodeString arrayName = i == 0 ? name : UnicodeString();
    array = AtCompileTime(indexPos, [&] {
      return KeepType(MakeRef<TStaticArraySymbol>(arrayName, array, r.IndexType, int32_t(r.Low), int32_t(r.High)));
    });
  }
  return array;
}

// ---------------------------------------------------------------- enumerations

TEnumerationSymbol* TzymCompiler::ParseEnumeration(const UnicodeString& name, TEnumerationSymbolStyle style) {
  auto* enumeration =
      static_cast<TEnumerationSymbol*>(KeepType(MakeRef<TEnumerationSymbol>(name, Program->TypInteger, style)));
  const bool flags = style == enumFlags;
  int64_t next = flags ? 1 : 0;
  bool overflowed = false;
  TNameSet elementNames;
  do {
    const TScriptPos pos = CurPos();
    if (!Tok->NextIsName()) Stop(pos, u"Name expected");
    UnicodeString elementName = Tok->CurrentToken()->TokenText;
    Tok->DropToken();

    int64_t value = next;
    bool isExplicit = false;
    if (Tok->Accept(ttEQ)) {
      isExplicit = true;
      const TScriptPos valuePos = CurPos();
      Ref<TTypedExpr> expr = ParseExpression(Program->TypInteger);
      if (flags) Error(valuePos, u"Flags enumerations can't have user values");
      if (!expr->HasConstantValue()) {
        Error(valuePos, u"Constant expression expected");
      } else if (!Program->TypInteger->CompatibleWith(expr->ExprType())) {
        Error(valuePos, u"Integer expression expected");
      } else if (!flags) {
        value = AtCompileTime(valuePos, [&] { return expr->EvaluateInteger(*CompileExecution); });
      }
    }
    // A classic element also takes a name of the current scope, where it
    // must not silently hide what is declared there already.
    const bool repeated = !elementNames.Add(elementName.view());
    if (repeated || (style == enumClassic && Program->CurrentTable->LookupHere(elementName.view())))
      ErrorFmt(pos, u"Name \"%s\" already exists", {elementName});
    if (overflowed && !isExplicit) Error(pos, u"Enumeration element overflow");

    auto element = MakeRef<TElementSymbol>(elementName, enumeration, value, isExplicit);
    enumeration->AddElement(element.get());
    NoteSymbol(element.get(), pos, {ukDeclaration});
    // Doubling or counting on wraps around at the top of the 64-bit range.
    next = int64_t(flags ? uint64_t(value) * 2 : uint64_t(value) + 1);
    overflowed = next < value;
    // Classic elements are visible on their own; scoped and flags ones only
    // through the enumeration's name.
    if (style == enumClassic) Program->CurrentTable->AddSymbol(element.get());
  } while (Tok->Accept(ttCOMMA));
  Require(ttBRIGHT, u"\")\" expected.");
  return enumeration;
}

// ---------------------------------------------------------------- records

TRecordSymbol* TzymCompiler::ParseRecordType(const UnicodeString& name, bool allowNonConstDefaults,
                                             const TScriptPos& pos) {
  auto* record = static_cast<TRecordSymbol*>(KeepType(MakeRef<TRecordSymbol>(name, CurrentUnit)));
  TTypeInScope scope(Program->CurrentTable, record, !record->Name().IsEmpty());
  TForgetOnStop forget(Dict, record);
  TzymVisibility visibility = name.IsEmpty() ? cvPublished : cvPublic;

  static const TTokenTypes kMemberStarts{ttCONST,   ttPROPERTY,  ttPROCEDURE, ttFUNCTION, ttMETHOD,
                                         ttCLASS,   ttPRIVATE,   ttPROTECTED, ttPUBLIC,   ttPUBLISHED};
  while (Tok->HasMore()) {
    const TScriptPos at = CurPos();
    switch (TTokenType t = Tok->AcceptIn(kMemberStarts)) {
      case ttCONST:
      case ttPROPERTY:
      case ttPROCEDURE:
      case ttFUNCTION:
      case ttMETHOD:
      case ttCLASS:
        ParseRecordMember(record, t, visibility, at);
        continue;
      case ttPRIVATE:
      case ttPUBLIC:
      case ttPUBLISHED: {
        const TzymVisibility v = t == ttPRIVATE ? cvPrivate : t == ttPUBLIC ? cvPublic : cvPublished;
        if (v == visibility)
          Msgs->AddHintFmt(at, u"Redundant specifier, visibility is already \"%s\"", {TokenText(t)}, hlNormal);
        visibility = v;
        continue;
      }
      case ttPROTECTED:
        Error(at, u"Records do not supported \"protected\" visibility specifier");
        continue;
      default:
        break;
    }
    if (Tok->NextIs(ttEND)) break;
    ParseRecordFields(record, visibility, allowNonConstDefaults);
    if (!Tok->Accept(ttSEMI)) break;
  }
  Require(ttEND, u"END expected");
  CheckDanglingAttributes();
  if (record->Size() == 0) Error(pos, u"Record has no field members");
  record->SetDeclarationComplete(true);
  return record;
}

void TzymCompiler::ParseRecordFields(TRecordSymbol* record, TzymVisibility visibility, bool allowNonConstDefaults) {
  std::vector<UnicodeString> names;
  std::vector<TScriptPos> positions;
  // Fields of an anonymous record may be named by string literals.
  ParseNameList(names, positions, record->Name().IsEmpty() ? uint8_t(nlStrings) : uint8_t(0));

  TTypeSymbol* type = nullptr;
  TScriptPos typePos;
  if (Tok->Accept(ttCOLON)) {
    typePos = CurPos();
    type = ParseType(UnicodeString(), tcConstant);
  }

  TData defaults;
  Ref<TTypedExpr> defaultNode;
  if (Tok->NextIn({ttEQ, ttASSIGN})) {
    Tok->DropToken();
    const TScriptPos valuePos = CurPos();
    Ref<TTypedExpr> value = ParseExpression(type);
    if (type) {
      value = ConvertForAssign(valuePos, type, std::move(value), true);
    } else if (IsNilType(value->ExprType())) {
      // The field becomes a Variant without a default.
      if (!IsExactly<TBogusConstExpr>(*value)) Error(valuePos, u"Type could not be inferenced");
      value.reset();
    } else {
      type = value->ExprType();
    }
    if (!value) {
      // Reported above.
    } else if (!type || !value->ExprType()) {
      Error(valuePos, u"Constant expression expected");
    } else if (!value->HasConstantValue()) {
      if (allowNonConstDefaults)
        defaultNode = value;
      else
        Error(valuePos, u"Constant expression expected");
    } else if (!Msgs->ErrorsFound()) {
      defaults = EvaluateDefault(valuePos, type, value);
    }
  } else if (!type) {
    Error(CurPos(), u"Colon \":\" expected");
  }
  if (!type) type = Program->TypVariant;
  if (type->WithoutAlias() == record) StopFmt(typePos, kRecordNotComplete, {record->Name()});

  for (size_t i = 0; i < names.size(); ++i) {
    if (record->Members()->LookupHere(names[i].view()))
      ErrorFmt(positions[i], u"There is already a field with name \"%s\"", {names[i]});
    auto field = MakeRef<TFieldSymbol>(names[i], type, visibility);
    if (defaults.Length() > 0) field->SetDefaultValue(defaults);
    if (defaultNode) {
      if (i == 0)
        field->SetDefaultValueNode(defaultNode.get());
      else
        Error(positions[i], u"Only one field expected for EXTERNAL name");
    }
    record->AddField(field.get());
    NoteSymbol(field.get(), positions[i], {ukDeclaration});
  }

  if (Tok->Accept(ttSEMI)) {
    const TScriptPos semiPos = Tok->LastTestPos();
    if (Tok->Accept(ttEXTERNAL)) {
      if (names.size() != 1) Error(Tok->LastTestPos(), u"Only one field expected for EXTERNAL name");
      if (Tok->NextIs(ttStrVal)) {
        UnicodeString alias = Tok->CurrentToken()->TokenText;
        Tok->DropToken();
        auto* field = static_cast<TFieldSymbol*>(record->Members()->LookupHere(names.back().view()));
        if (field) field->SetExternalAlias(std::move(alias));
      } else {
        Error(CurPos(), u"String expected");
      }
    } else {
      // The record loop reads the ";".
      Tok->InjectToken(ttSEMI, semiPos);
    }
  }
}

TData TzymCompiler::EvaluateDefault(const TScriptPos& pos, TTypeSymbol* type, Ref<TTypedExpr>& value) {
  const int32_t size = type->Size();
  return AtCompileTime(pos, [&]() -> TData {
    if (IsExactly<TArrayConstantExpr>(*value)) {
      auto& array = static_cast<TArrayConstantExpr&>(*value);
      TTypeSymbol* base = type->WithoutAlias();
      TTypeSymbol* element = base->IsOfClass(TArraySymbol::StaticClass())
                                 ? static_cast<TArraySymbol*>(base)->ElementType()
                                 : array.ArrayType()->ElementType();
      array.Settle(*Program, element, MainProgram->GlobalCellAllocator);
      return array.EvaluateIntoBlock(*CompileExecution);
    }
    TData data(size);
    if (size == 1) {
      value->EvaluateIntoVariant(*CompileExecution, data.Cells()[0]);
    } else if (value->Class().InheritsFrom(TDataExpr::StaticClass())) {
      TDataPtr src = static_cast<TDataExpr&>(*value).DataPointer(*CompileExecution);
      CopyCellRun(src.p, data.Cells(), size);
    } else {
      Error(pos, u"Constant expression expected");
      return TData();
    }
    return data;
  });
}

// ---------------------------------------------------------------- class references

TTypeSymbol* TzymCompiler::ParseClassOf(const UnicodeString& name) {
  TScriptPos pos;
  TSymbol* sym = ParseTypeName(pos);
  TTypeSymbol* u = sym && sym->IsOfClass(TTypeSymbol::StaticClass()) ? static_cast<TTypeSymbol*>(sym)->WithoutAlias()
                                                                      : nullptr;
  TClassSymbol* cls = nullptr;
  if (u && u->IsOfClass(TClassSymbol::StaticClass())) {
    cls = static_cast<TClassSymbol*>(u);
  } else {
    if (sym) ErrorFmt(pos, u"\"%s\" is not a class", {sym->Name()});
    // A system table without the root class has no class to stand in.
    if (!Program->TypObject || !Program->TypObject->IsOfClass(TClassSymbol::StaticClass())) return Program->TypVariant;
    cls = static_cast<TClassSymbol*>(Program->TypObject);
  }
  if (name.IsEmpty()) return cls->MetaSymbol();
  return KeepType(MakeRef<TClassOfSymbol>(name, cls));
}

// ---------------------------------------------------------------- members of the declared types

Ref<TTypedExpr> TzymCompiler::ParseRecordField(const Ref<TTypedExpr>& node) {
  TTypeSymbol* type = node->ExprType() ? node->ExprType()->WithoutAlias() : nullptr;
  if (!type || !type->IsOfClass(TRecordSymbol::StaticClass()) || !node->Class().InheritsFrom(TDataExpr::StaticClass()))
    return nullptr;
  const TScriptPos pos = CurPos();
  UnicodeString name = Tok->CurrentToken()->TokenText;
  TSymbol* member = static_cast<TRecordSymbol*>(type)->Members()->LookupHere(name.view());
  if (member && !IsExactly<TFieldSymbol>(*member)) return nullptr;  // a method, property, ...
  if (!member) StopFmt(pos, u"There's no accessible member with name \"%s\"!", {name});
  Tok->DropToken();
  NoteSymbol(member, pos, Tok->NextIs(ttASSIGN) ? TSymbolUseKinds{ukReference, ukWrite} : TSymbolUseKinds{ukReference, ukRead});
  Ref<TDataExpr> record(static_cast<TDataExpr*>(node.get()));
  Ref<TTypedExpr> field = TRecordExpr::Create(pos, std::move(record), static_cast<TFieldSymbol*>(member));
  NoteHeight(field, {node.get()}, pos);
  return Fold(std::move(field), pos);
}

Ref<TTypedExpr> TzymCompiler::ParseEnumerationMember(TEnumerationSymbol* enumeration, const TScriptPos& pos) {
  if (!Tok->NextIsAnyName()) Stop(CurPos(), u"Name expected");
  const TScriptPos elementPos = CurPos();
  UnicodeString name = Tok->CurrentToken()->TokenText;
  Tok->DropToken();
  TSymbol* element = enumeration->Elements()->LookupHere(name.view());
  NoteSymbol(element, elementPos, {ukReference, ukRead});
  if (!element) {
    ErrorFmt(pos, u"Unknown name \"%s.%s\"", {enumeration->Name(), name});
    return CreateConstant(*Program, enumeration, Variant::Int(0));
  }
  return ConstantFromSymbol(element);
}

Ref<TTypedExpr> TzymCompiler::ParseDynamicArrayIndexing(Ref<TTypedExpr> node, const TScriptPos& pos) {
  if (Tok->NextIs(ttARIGHT)) Stop(pos, u"Expression expected");
  // An array that a call or an array method answers has no cell of its
  // own to hold it while its element is used: f()[i], f[0][1].
  if (!node->Class().InheritsFrom(TDataExpr::StaticClass()) || node->Class().InheritsFrom(TFuncExprBase::StaticClass()))
    node = MakeRef<TTempCellExpr>(std::move(node), Program->ReserveFrameCells(1));
  do {
    const TScriptPos indexPos = CurPos();
    Ref<TTypedExpr> index = ParseExpression(nullptr);
    TTypeSymbol* base = node->ExprType() ? node->ExprType()->WithoutAlias() : nullptr;
    const bool open = base && IsExactly<TOpenArraySymbol>(*base);
    if (!base || !(IsExactly<TDynamicArraySymbol>(*base) || open) ||
        !node->Class().InheritsFrom(TDataExpr::StaticClass())) {
      Error(indexPos, u"Too many indices");
      continue;
    }
    auto* array = static_cast<TArraySymbol*>(base);
    if (!index->IsOfType(array->IndexType()) && !index->IsOfType(Program->TypVariant))
      ErrorFmt(indexPos, u"Array index expected \"%s\" but got \"%s\"",
               {TypeNameText(array->IndexType()),
                index->ExprType() ? TypeNameText(index->ExprType()) : UnicodeString(u"void")});
    Ref<TDataExpr> data(static_cast<TDataExpr*>(node.get()));
    Ref<TTypedExpr> element = open ? TOpenArrayExpr::Create(indexPos, array->ElementType(), std::move(data), index)
                                   : TDynamicArrayExpr::Create(indexPos, array->ElementType(), std::move(data), index);
    NoteHeight(element, {node.get(), index.get()}, indexPos);
    node = std::move(element);
  } while (Tok->Accept(ttCOMMA));
  Require(ttARIGHT, u"\"]\" expected");
  return node;
}

}  // namespace zym
