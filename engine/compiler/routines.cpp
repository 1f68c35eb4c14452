// Procedure and function declarations: headers with their parameters,
// result types and directives, the matching of an implementation with its
// forward declaration, and bodies with local declarations and contracts.
#include <algorithm>

#include "zym/compiler/compiler.h"
#include "zym/compiler/name_set.h"
#include "zym/exec/constants.h"
#include "zym/exec/contracts.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/reg_code.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/symbols/unit_symbols.h"
#include "zym/util/textcompare.h"

namespace zym {

namespace {

// Makes a routine body the program that receives declarations until the
// body ends, also when an error unwinds it.
class TProgramScope {
 public:
  // The member initialiser saves the old program before the body replaces it, so scopes nest: a
  // routine declared inside another restores the outer routine's body, not the main program. Only
  // raw pointers are held, so `body` has to outlive the scope.
  TProgramScope(TzymCompiler& c, TzymProgram* body) : c_(c), saved_(c.Program) { c_.Program = body; }
  ~TProgramScope() { c_.Program = saved_; }
  // A copy would put the saved program back a second time, at a moment when another body may be
  // the current one.
  TProgramScope(const TProgramScope&) = delete;
  TProgramScope& operator=(const TProgramScope&) = delete;

 private:
  TzymCompiler& c_;
  TzymProgram* saved_;
};

bool IsVarParam(const TParamSymbol* p) { return p->IsOfClass(TVarParamSymbol::StaticClass()); }
bool IsConstParam(const TParamSymbol* p) { return p->IsOfClass(TConstParamSymbol::StaticClass()); }

// `text` without leading and trailing blanks and control characters.
std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && text.front() <= u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() <= u' ') text.remove_suffix(1);
  // The result is a view into the caller's characters and lives no longer than they do. A text of
  // blanks only gives an empty view, so callers test for that before they use back().
  return text;
}

// The index in `code` of the character at `pos`.
int32_t TextOffset(const UnicodeString& code, const TScriptPos& pos) {
  std::u16string_view text = code.view();
  int32_t line = 1;
  size_t i = 0;
  while (i < text.size() && line < pos.Line) {
    if (text[i] == u'\n') ++line;
    ++i;
  }
  return int32_t(std::min(text.size(), i + size_t(std::max(pos.Column, 1) - 1)));
}

}  // namespace

TRoutineKind TzymCompiler::RoutineKindOf(TTokenType token) {
  switch (token) {
    case ttPROCEDURE: return rkProcedure;
    case ttCONSTRUCTOR: return rkConstructor;
    case ttDESTRUCTOR: return rkDestructor;
    case ttMETHOD: return rkMethod;
    case ttLAMBDA: return rkLambda;
    // FUNCTION comes through here too, as does a token that is no routine keyword, so callers test
    // the keyword before they ask for its kind.
    default: return rkFunction;
  }
}

bool TzymCompiler::InUnitImplementation() const {
  // True only at the top level of the section: while a routine body is read, TProgramScope has
  // made that body the current program, so nested routines are never matched with the unit's
  // interface.
  return SourceSection == ssImplementation && Program == MainProgram && CurrentUnit;
}

bool TzymCompiler::DeclaredForwardHere(const UnicodeString& name, TFuncSymbol* routine) {
  // The comparison is by identity. The lookup in ParseProcDecl also sees enclosing scopes, and a
  // forward routine found out there must not be taken as the one a nested declaration of the same
  // name implements.
  if (Program->CurrentTable->LookupHere(name.view()) == routine) return true;
  // A unit's interface declares what its implementation implements.
  return InUnitImplementation() && CurrentUnit->Table()->LookupHere(name.view()) == routine;
}

TFuncSymbol* TzymCompiler::ParseRoutineType(const UnicodeString& name, TRoutineKind kind) {
  // Called after the keyword. The region ends with the last token the
  // header tested, as a routine without a body does.
  const TTokenType keyword = kind == rkFunction ? ttFUNCTION : ttPROCEDURE;
  TzymSourceContext* region = ContextMap ? BeginRegion(Tok->LastTestPos(), nullptr, keyword) : nullptr;
  TFuncSymbol* type = ParseProcDecl(kind, CurPos(), nullptr, pfTypeMode);
  // ParseProcDecl creates routine types with an empty name, so the name is set here, once the
  // header has been read.
  type->SetName(name);
  if (region) {
    region->SetSymbol(type);
    EndRegion(region, Tok->LastTestPos(), keyword);
  }
  return type;
}

TDataSymbol* TzymCompiler::FunctionNameResult(const UnicodeString& name) {
  // Walks outwards from the innermost body, so the nearest routine of that name wins. The answer
  // is null when no enclosing routine has the name, and also when the one that has it returns
  // nothing.
  for (TzymProgram* p = Program; p && p != MainProgram; p = p->Parent) {
    if (!p->Class().InheritsFrom(TzymProcedure::StaticClass())) break;
    TFuncSymbol* routine = static_cast<TzymProcedure*>(p)->Routine();
    if (routine && SameTextFast(routine->Name().view(), name.view())) return routine->Result();
  }
  return nullptr;
}

bool TzymCompiler::ParseRoutineDeclaration(const TScriptPos& pos) {
  bool classMethod = false;
  if (Tok->Accept(ttCLASS)) {
    if (!Tok->NextIn({ttPROCEDURE, ttFUNCTION, ttMETHOD})) Stop(CurPos(), u"PROCEDURE or FUNCTION expected");
    classMethod = true;
  }
  // NextIn only looks, so an answer of false leaves the token in place for the caller to read as
  // something else. After "class" one of the three allowed keywords is known to follow.
  TTokenType keyword = Tok->NextIn({ttPROCEDURE, ttFUNCTION, ttCONSTRUCTOR, ttDESTRUCTOR, ttMETHOD});
  if (!keyword) return false;
  Tok->DropToken();
  TzymSourceContext* context = BeginRegion(pos, nullptr, keyword);
  TFuncSymbol* routine = ParseProcDecl(RoutineKindOf(keyword), pos, nullptr, classMethod ? pfClassMethod : 0);
  if (context) context->SetSymbol(routine);
  // Called for headers without a body as well: ParseProcBody returns at once for forward and
  // external routines.
  ParseProcBody(routine);
  if (context) EndRoutineRegion(context, routine, keyword);
  return true;
}

void TzymCompiler::EndRoutineRegion(TzymSourceContext* region, TFuncSymbol* routine, TTokenType keyword) {
  // A routine without a body here ends with its header's last token.
  const bool bodyless = routine->HasForwardDecl() || routine->External();
  EndRegionNow(region, bodyless ? Tok->LastTestPos() : RegionEnd(), keyword);
}

// ---------------------------------------------------------------- headers

TOverloadIndex& TzymCompiler::OverloadsOf(TSymbolTable* table, const UnicodeString& name) {
  // The key holds the folded name, so "Foo" and "FOO" share one index, in line with the
  // case-insensitive comparison of names elsewhere. The table is part of the key because equal
  // names in different scopes are separate sets of overloads.
  std::u16string folded(name.view());
  for (char16_t& c : folded) c = CompareFoldChar(c);
  TOverloadIndex& index = overloads_[TOverloadKey{table, std::move(folded)}];
  // Any change of the table's generation makes the index stale, whichever symbol caused it, and it
  // is then rebuilt from the table. ParseProcDecl avoids that cost for its own additions by
  // bringing the index up to date itself.
  if (!index.Built || index.Generation != table->Generation()) {
    index.Clear();
    table->ForEachHereNamed(name.view(), [&](TSymbol* s) {
      if (s->IsOfClass(TFuncSymbol::StaticClass())) index.Add(static_cast<TFuncSymbol*>(s));
      return false;
    });
    index.Built = true;
    index.Generation = table->Generation();
  }
  return index;
}

// The overload checks of a routine declaration: finds the earlier
// declaration of this signature that it implements, reports an ambiguous
// overload and a missing "overload" directive, and answers the earlier
// declaration (none for a new routine) and the index of the name's
// routines (see TOverloadIndex), which only those that could clash are
// compared with. Out of line, so that its state stays off the frames of
// routine types nested in parameter lists.
[[gnu::noinline]] TFuncSymbol* TzymCompiler::CheckOverloads(TFuncSymbol& routine, const UnicodeString& name,
                                                            const TScriptPos& namePos, TFuncSymbol* overloadBase,
                                                            TOverloadIndex*& overloads) {
  TFuncSymbol* earlier = nullptr;
  // Handed back even when nothing matches, because ParseProcDecl adds a new routine to this same
  // index after it has entered it in the table.
  overloads = &OverloadsOf(Program->CurrentTable, name);
  if (overloadBase) {
    // An overload with exactly this signature is the one implemented here;
    // when it has a body already, ParseProcBody reports the duplicate.
    auto matching = [&](TSymbol* s) {
      if (!s->IsOfClass(TFuncSymbol::StaticClass())) return false;
      auto* f = static_cast<TFuncSymbol*>(s);
      if (f->NestLevel() == routine.NestLevel() && f->MatchesSignature(&routine)) {
        earlier = f;
        return true;
      }
      return false;
    };
    // The unit's interface table is searched only when the current table has no match. It is
    // walked without an index, so `matching` tests the symbol's class itself.
    if (!overloads->ForEachCandidate(&routine, matching) && InUnitImplementation())
      CurrentUnit->Table()->ForEachHereNamed(name.view(), matching);
  }

  if (Tok->NextIs(ttOVERLOAD)) {
    const TScriptPos overloadPos = CurPos();
    Tok->DropToken();
    bool ambiguous = false;
    // The declaration being implemented has the same parameters by definition and would always
    // look ambiguous, so it is left out. The walk ends at the first clash, as one is enough for
    // the error.
    overloads->ForEachCandidate(&routine, [&](TFuncSymbol* s) {
      if (s != earlier && !ParamListsDistinguishable(*s->Params(), *routine.Params())) ambiguous = true;
      return ambiguous;
    });
    if (ambiguous)
      ErrorFmt(overloadPos, u"Overload of \"%s\" will be ambiguous with a previously declared version", {name});
    // Set even after an ambiguity error. Later declarations of the name look at this flag to
    // choose between an overload and a name that is already taken.
    routine.SetOverloaded(true);
    ExpectSemicolon();
  } else if (overloadBase && !earlier) {
    // Reached when the name is overloaded, no earlier signature matches and the directive is
    // missing. The routine is marked as overloaded all the same, so the next declaration that
    // finds it is treated as an overload instead of causing a name clash as well.
    ErrorFmt(namePos, u"Overloaded procedure \"%s\" must be marked with the \"overload\" directive", {name});
    routine.SetOverloaded(true);
  }
  return earlier;
}

TFuncSymbol* TzymCompiler::ParseProcDecl(TRoutineKind kind, const TScriptPos& pos, TParamsSymbolTable* known,
                                         uint8_t flags) {
  (void)pos;
  // Reads a header from behind its keyword: name, parameters, result type, then directives in a
  // fixed order. The answer is the earlier symbol when this header implements one, otherwise the
  // new symbol. Routine types and anonymous routines leave halfway, before the directives, and are
  // not entered in the current table.
  const bool typeMode = (flags & pfTypeMode) != 0;
  const bool anonymous = (flags & pfAnonymous) != 0;
  UnicodeString name;
  TScriptPos namePos = CurPos();
  TFuncSymbol* earlier = nullptr;
  TFuncSymbol* overloadBase = nullptr;
  if (!typeMode && !anonymous) {
    if (Tok->NextIsName()) {
      name = Tok->CurrentToken()->TokenText;
      Tok->DropToken();
    } else {
      Error(namePos, u"Name expected");
    }
    CheckReserved(name);
    TSymbol* found = name.IsEmpty() ? nullptr : Program->CurrentTable->Lookup(name.view());
    // A type name followed by a dot starts the implementation of a method, which ParseMethodImpl
    // reads entirely. A class without the dot falls through and is treated like any other name
    // already in use.
    if (found && found->IsOfClass(TCompositeTypeSymbol::StaticClass()) && Tok->NextIs(ttDOT)) {
      NoteSymbol(found, namePos, {ukReference});
      return ParseMethodImpl(static_cast<TCompositeTypeSymbol*>(found), kind, (flags & pfClassMethod) != 0);
    }
    if ((flags & pfClassMethod) || kind == rkConstructor || kind == rkDestructor || kind == rkMethod)
      Stop(namePos, u"Class name expected");
    if (found && found->IsOfClass(TFuncSymbol::StaticClass()) && !found->DenotesType()) {
      auto* f = static_cast<TFuncSymbol*>(found);
      // With an overloaded name the parameters decide which declaration is meant, so the choice
      // waits for CheckOverloads. A plain forward declaration is settled by name alone, and its
      // parameter list can then help to read this one.
      if (f->Overloaded())
        overloadBase = f;
      else if (f->HasForwardDecl() && DeclaredForwardHere(name, f))
        earlier = f;
    }
    if (!earlier && !overloadBase) CheckNewName(name, namePos);
  }

  // Routine types have level -1, which keeps them apart from real routines. A declaration lies one
  // level below the program that holds it: at nesting level 0 it gets 1.
  const int16_t level = typeMode ? int16_t(-1) : int16_t(Program->NestingLevel() + 1);
  auto routine = MakeRef<TSourceFuncSymbol>(typeMode ? UnicodeString() : name, kind, level);
  // Has to be read before ParseParams consumes the bracket. An empty pair of brackets counts as a
  // written list, so "()" for a declaration with two parameters is reported as a wrong count,
  // while no brackets at all are accepted.
  const bool hadParams = Tok->NextIs(ttBLEFT);
  ParseParams(*routine, earlier ? earlier->Params() : known);
  if (!(kind == rkLambda && !Tok->NextIs(ttCOLON))) ParseResultType(*routine, kind);

  if (typeMode) {
    if (Tok->Accept(ttOF)) {
      if (Tok->Accept(ttOBJECT))
        Hint(Tok->LastTestPos(), u"OF OBJECT modifier is legacy and ignored", hlPedantic);
      else
        Error(CurPos(), u"OF OBJECT expected");
    }
    routine->SetIsRoutineType(true);
  }
  if (typeMode || anonymous) {
    // Owned by the root table from here on; the caller decides where the
    // symbol is visible (a type declaration adds it under its name).
    MainProgram->BaseTable->KeepSymbol(routine.get());
    return routine.get();
  }

  if (!Tok->Accept(ttSEMI)) Warning(CurPos(), u"\";\" expected.");

  TOverloadIndex* overloads = nullptr;
  if (overloadBase || Tok->NextIs(ttOVERLOAD)) earlier = CheckOverloads(*routine, name, namePos, overloadBase, overloads);

  if (earlier) {
    CheckForwardKind(earlier->Kind(), kind);
    // An implementation may leave out the parameter list it declared: its
    // parameters are then the "_implicit_" copies, which are not compared.
    CheckForwardSignature(*earlier, *routine, hadParams);
  } else if (Tok->Accept(ttEXTERNAL)) {
    routine->SetExternal(true);
    ParseExternalName(*routine);
    if (Tok->Accept(ttFORWARD)) {
      Hint(Tok->LastTestPos(), u"\"forward\" is meaningless for external functions");
      ExpectSemicolon();
    }
  } else if (SourceSection == ssInterface) {
    // In an interface section every routine that is not external becomes a forward declaration,
    // with or without the directive. The position set here makes ParseProcBody skip the body.
    routine->SetForwardDeclPos(namePos);
    if (Tok->Accept(ttFORWARD)) {
      Hint(Tok->LastTestPos(), u"\"forward\" is implicit here");
      ExpectSemicolon();
    }
  } else if (Tok->Accept(ttFORWARD)) {
    routine->SetForwardDeclPos(namePos);
    ExpectSemicolon();
  }

  // The text goes to the symbol that stays in use: the earlier declaration when there is one, as
  // the new symbol is then dropped.
  if (Tok->Accept(ttDEPRECATED)) ParseDeprecated(earlier ? *earlier : *routine);

  TFuncSymbol* result;
  if (earlier) {
    if (Dict) [[unlikely]]
      NoteCompletion(earlier, namePos, {ukDeclaration, ukImplementation});
    // From here the routine no longer counts as forward, and without this ParseProcBody would
    // return before reading the body. The new symbol served only for the comparison and goes away
    // with its reference, so the body works with the parameters of the earlier declaration.
    earlier->ClearForwardDeclPos();
    result = earlier;
  } else {
    if (routine->External()) routine->SetExecutable(Ref<IExecutable>(MakeRef<TExternalFuncHandler>()).get());
    TSymbolTable* table = Program->CurrentTable;
    // Must be asked before AddSymbol, which changes the table's generation. If the index was
    // current until then, the new routine is the only thing it lacks, so adding it and copying the
    // generation keeps it exact and the next overload needs no rebuild.
    const bool indexHolds = overloads && overloads->Generation == table->Generation();
    table->AddSymbol(routine.get());
    NoteSymbol(routine.get(), namePos, {ukDeclaration, ukImplementation});
    if (indexHolds) {
      overloads->Add(routine.get());
      overloads->Generation = table->Generation();
    }
    result = routine.get();
  }
  // The header has already consumed its semicolon, yet the caller expects one after a whole
  // routine, as it follows the "end" of a body. The injected token lets ParseProcBody, for one,
  // call ExpectSemicolon after every nested routine alike.
  if (result->HasForwardDecl() || result->External()) Tok->InjectToken(ttSEMI, Tok->LastTestPos());
  return result;
}

void TzymCompiler::ParseParams(TFuncSymbol& routine, TParamsSymbolTable* known) {
  if (!Tok->Accept(ttBLEFT)) {
    // The copies keep the types and the way of passing, while the prefix gives them other names:
    // "x" becomes "_implicit_x".
    if (known)
      for (int32_t i = 0; i < known->SymbolTotal(); ++i) {
        TParamSymbol* p = known->GetSymbol(i);
        routine.AddParam(CopyParam(*p, UnicodeString(u"_implicit_") + p->Name()).get());
      }
    return;
  }
  // An empty pair of brackets means no parameters, even when `known` has some.
  if (Tok->Accept(ttBRIGHT)) return;
  bool defaultsStarted = false;
  TNameSet declared;
  // Parameters the routine had before this call also count as taken names.
  for (int32_t i = 0; i < routine.ParamTotal(); ++i) declared.Add(routine.Param(i)->Name().view());
  do {
    const bool lazy = Tok->Accept(ttLAZY);
    const bool byVar = Tok->Accept(ttVAR);
    // After "var" a "const" is not accepted here, so a parameter never has both and the tests
    // below need not rank them.
    const bool byConst = !byVar && Tok->Accept(ttCONST);
    if (lazy && (byVar || byConst)) Error(Tok->LastTestPos(), u"lazy parameter can't be var or const");
    std::vector<UnicodeString> names;
    std::vector<TScriptPos> positions;
    ParseNameList(names, positions, 0);

    TTypeSymbol* type = nullptr;
    TData defaults;
    bool hasDefault = false;
    if (Tok->Accept(ttCOLON)) {
      const TScriptPos typePos = CurPos();
      type = ParseType(UnicodeString(), tcParameter);
      // The class tests look through aliases, so an alias of an open array or routine type is
      // caught too. The parameter itself keeps the type as it was written.
      TTypeSymbol* bare = type->WithoutAlias();
      if (bare->IsOfClass(TOpenArraySymbol::StaticClass()) && !byConst)
        Error(typePos, u"open array parameter must be const");
      if (lazy && bare->IsOfClass(TFuncSymbol::StaticClass()))
        Error(typePos, u"Lazy parameter can't be a function pointer");
      if (Tok->Accept(ttEQ)) {
        // From the first default on, every later group with a type needs one as well: "a: Integer
        // = 1; b: Integer" is reported at the second group. Set before the value is read, so a
        // refused value does not lift the rule.
        defaultsStarted = true;
        const TScriptPos valuePos = CurPos();
        if (lazy) Error(valuePos, u"lazy parameter can't have a default value");
        if (byVar) Error(valuePos, u"var parameter can't have a default value");
        if (byConst) Error(valuePos, u"const parameter can't have a default value");
        Ref<TTypedExpr> value = ParseExpression(type);
        // An array constant takes the parameter's element type; for a
        // dynamic array it becomes a new array object, which is no constant.
        if (IsExactly<TArrayConstantExpr>(*value)) value = ConvertForAssign(valuePos, type, std::move(value), false);
        if (!value->HasConstantValue() || !value->ExprType()) {
          Error(valuePos, u"Constant expression expected");
        } else {
          // An integer constant for a float parameter is converted now, so "x: Float = 1" stores a
          // float in the default's cells. A call uses these cells as they are.
          if (value->IsOfType(Program->TypInteger) && IsSameType(type, Program->TypFloat))
            value = ConvertForAssign(valuePos, type, std::move(value), false);
          // A value of another type is not kept: its cells need not fit the
          // parameter's, and a call would use them.
          if (!type->CompatibleWith(value->ExprType())) {
            ErrorFmt(valuePos, u"Incompatible types: \"%s\" and \"%s\"",
                     {TypeNameText(value->ExprType()), TypeNameText(type)});
          } else {
            // Evaluated once for the group, so in "a, b: Integer = 1" both parameters get the same
            // data. With a modifier the default was reported above and is not attached; the
            // parameter itself is still declared.
            defaults = ConstantData(std::move(value), type, valuePos);
            hasDefault = !lazy && !byVar && !byConst;
          }
        }
      } else if (defaultsStarted) {
        Error(CurPos(), u"Default value required");
      }
    } else {
      // Types may be left out only when the known list covers all names of the group: with one
      // parameter read and two names here it needs at least three. The loop below reads `known`
      // without testing it again, so it relies on Stop not returning.
      if (!known || known->SymbolTotal() < routine.ParamTotal() + int32_t(names.size()))
        Stop(CurPos(), u"Colon \":\" expected");
    }

    for (size_t i = 0; i < names.size(); ++i) {
      TTypeSymbol* t = type;
      bool v = byVar, c = byConst;
      if (!t) {
        // AddParam at the end of each round raises the count, so it always gives the position of
        // the next parameter in the known list.
        TParamSymbol* k = known->GetSymbol(routine.ParamTotal());
        t = k->SymType();
        // A modifier written here wins; only without one is the way of passing taken from the
        // known parameter.
        if (!v && !c) {
          v = IsVarParam(k);
          c = IsConstParam(k);
        }
      }
      // A duplicate is reported but still added, so the number and positions of the parameters
      // stay as written and later comparisons do not fail because of it.
      if (!declared.Add(names[i].view())) ErrorFmt(positions[i], u"Name \"%s\" already exists", {names[i]});
      Ref<TParamSymbol> p;
      if (lazy)
        p = MakeRef<TLazyParamSymbol>(names[i], t);
      else if (v)
        p = MakeRef<TVarParamSymbol>(names[i], t);
      else if (c)
        p = MakeRef<TConstParamSymbol>(names[i], t);
      else if (hasDefault)
        p = MakeRef<TParamSymbolWithDefaultValue>(names[i], t, defaults);
      else
        p = MakeRef<TParamSymbol>(names[i], t);
      if (Dict) [[unlikely]]
        NoteParam(known, routine, p.get(), positions[i], type != nullptr);
      routine.AddParam(p.get());
    }
  } while (Tok->Accept(ttSEMI));
  Require(ttBRIGHT, u"\")\" expected.");
}

Ref<TParamSymbol> TzymCompiler::CopyParam(TParamSymbol& p, const UnicodeString& name) {
  // The special kinds are tested first and a plain value parameter is what remains, so a new kind
  // of parameter needs a branch here, or its copies lose what sets it apart.
  if (p.IsOfClass(TLazyParamSymbol::StaticClass())) return MakeRef<TLazyParamSymbol>(name, p.SymType());
  if (IsVarParam(&p)) return MakeRef<TVarParamSymbol>(name, p.SymType());
  if (IsConstParam(&p)) return MakeRef<TConstParamSymbol>(name, p.SymType());
  if (p.IsOfClass(TParamSymbolWithDefaultValue::StaticClass()))
    return MakeRef<TParamSymbolWithDefaultValue>(name, p.SymType(),
                                                 static_cast<TParamSymbolWithDefaultValue&>(p).DefaultValue());
  return MakeRef<TParamSymbol>(name, p.SymType());
}

TData TzymCompiler::ConstantData(Ref<TTypedExpr> value, TTypeSymbol* type, const TScriptPos& pos) {
  const int32_t size = type->Size();
  // One cell for each unit of the type's size, filled in one of three ways: from an array
  // constant's block, from a single value, or by copying the cells of a data expression. For a
  // value of any other form the cells stay as they were created.
  TData data(size);
  AtCompileTime(pos, [&] {
    if (IsExactly<TArrayConstantExpr>(*value)) {
      TData block = static_cast<TArrayConstantExpr&>(*value).EvaluateIntoBlock(*CompileExecution);
      // The shorter length limits the copy: a constant of 3 cells for a type of 5 fills the first
      // 3 and leaves the other 2 as created, and a longer one is cut off at the type's size.
      CopyCellRun(block.Cells(), data.Cells(), std::min(size, block.Length()));
    } else if (size == 1) {
      value->EvaluateIntoVariant(*CompileExecution, data[0]);
    } else if (value->Class().InheritsFrom(TDataExpr::StaticClass())) {
      TDataPtr src = static_cast<TDataExpr&>(*value).DataPointer(*CompileExecution);
      // Copies as many cells as the parameter's type has, whatever the source holds. That is why
      // ParseParams drops values of an incompatible type before it calls this.
      CopyCellRun(src.p, data.Cells(), size);
    }
  });
  return data;
}

void TzymCompiler::ParseResultType(TFuncSymbol& routine, TRoutineKind kind) {
  if (Tok->Accept(ttCOLON)) {
    // The type is read and set even after this error, so reading goes on behind it and not in its
    // middle.
    if (kind == rkProcedure || kind == rkConstructor || kind == rkDestructor)
      Error(Tok->LastTestPos(), u"No result type expected");
    routine.SetResultType(ParseType());
  } else if (kind == rkFunction) {
    // Only functions must have a result type. Variant takes its place, so code that uses the
    // result still finds a type. The other kinds simply stay without a result.
    Error(CurPos(), u"Function type expected");
    routine.SetResultType(Program->TypVariant);
  }
}

void TzymCompiler::ParseExternalName(TFuncSymbol& routine) {
  // A semicolon right after "external" means there is no alias. Otherwise a string literal has to
  // follow, with its own semicolon.
  if (!Tok->Accept(ttSEMI)) {
    if (!Tok->NextIs(ttStrVal)) Stop(CurPos(), u"String expected");
    routine.SetExternalAlias(Tok->CurrentToken()->TokenText);
    Tok->DropToken();
    ExpectSemicolon();
  }
}

void TzymCompiler::ParseDeprecated(TFuncSymbol& routine) {
  if (Tok->NextIs(ttStrVal)) {
    routine.SetDeprecationText(Tok->CurrentToken()->TokenText);
    Tok->DropToken();
  } else {
    // "deprecated" without a text stores this mark, so the routine's deprecation text is not left
    // empty.
    routine.SetDeprecationText(UnicodeString(u"!"));
  }
  ExpectSemicolon();
}

void TzymCompiler::CheckForwardKind(TRoutineKind earlier, TRoutineKind now) {
  if (earlier == now) return;
  const TScriptPos at = Tok->LastTestPos();
  switch (earlier) {
    case rkFunction: Error(at, u"Declaration should be \"function\""); break;
    case rkProcedure: Error(at, u"Declaration should be \"procedure\""); break;
    case rkConstructor: Error(at, u"Declaration should be \"constructor\""); break;
    case rkDestructor: Error(at, u"Declaration should be \"destructor\""); break;
    default: Error(at, u"Declaration should be \"method\""); break;
  }
}

void TzymCompiler::CheckForwardSignature(TFuncSymbol& earlier, TFuncSymbol& now, bool compareParams) {
  const TScriptPos at = Tok->LastTestPos();
  TTypeSymbol* earlierResult = earlier.Result() ? earlier.Result()->SymType() : nullptr;
  TTypeSymbol* nowResult = now.Result() ? now.Result()->SymType() : nullptr;
  // The earlier declaration sets the rule, and types only have to be compatible, not the same. An
  // implementation without a result is reported when the declaration has one.
  if (earlierResult && (!nowResult || !earlierResult->CompatibleWith(nowResult)))
    ErrorFmt(at, u"Result type should be \"%s\"", {TypeNameText(earlierResult)});
  if (!compareParams) return;
  // The loop below indexes both lists with one counter, so unequal counts end the check here.
  if (earlier.ParamTotal() != now.ParamTotal()) {
    ErrorFmt(at, u"Expected %d parameters (instead of %d)", {earlier.ParamTotal(), now.ParamTotal()});
    return;
  }
  for (int32_t i = 0; i < earlier.ParamTotal(); ++i) {
    TParamSymbol* e = earlier.Param(i);
    TParamSymbol* n = now.Param(i);
    // Each parameter gets at most one message: the name is compared first, then the type, and only
    // if both fit the way it is passed.
    if (!SameTextFast(e->Name().view(), n->Name().view())) {
      ErrorFmt(at, u"Parameter %d - Name \"%s\" expected", {i, e->Name()});
    } else if (e->SymType()->CompatibleWith(n->SymType())) {
      if (IsVarParam(e) && !IsVarParam(n))
        ErrorFmt(at, u"Parameter %d - Var-parameter expected", {i});
      else if (!IsVarParam(e) && IsVarParam(n))
        ErrorFmt(at, u"Parameter %d - Value-parameter expected", {i});
      else if (IsConstParam(e) && !IsConstParam(n))
        ErrorFmt(at, u"Parameter %d - Const-parameter expected", {i});
      else if (!IsConstParam(e) && IsConstParam(n))
        ErrorFmt(at, u"Parameter %d - Value-parameter expected", {i});
    } else {
      ErrorFmt(at, u"Parameter %d - Type \"%s\" expected (instead of \"%s\")",
               {i, TypeNameText(e->SymType()), TypeNameText(n->SymType())});
    }
  }
}

// ---------------------------------------------------------------- bodies

void TzymCompiler::ParseProcBody(TFuncSymbol* routine) {
  // An implementation of a forward declaration does get past this test, because ParseProcDecl has
  // cleared its forward position.
  if (routine->HasForwardDecl() || routine->External()) return;
  TNesting nesting(*this);
  // The routine got its executable from an earlier body. Reading goes on after the error, so the
  // second body is checked as well.
  if (routine->Executable()) ErrorFmt(CurPos(), u"There is already a method with name \"%s\"", {routine->Name()});
  if (SourceSection == ssInterface) Error(CurPos(), u"Unexpected implementation in interface section");
  routine->SetSourcePosition(Tok->LastTestPos());

  auto body = MakeRef<TzymProcedure>(*Program);
  body->AttachTo(routine);
  // Declared after `body` and so destroyed before it: the compiler has its old program back before
  // this function lets go of the body.
  TProgramScope scope(*this, body.get());
  // The body's region starts at its first token (the local declarations'
  // or "begin"), wherever the scan has looked ahead to.
  TzymSourceContext* context = ContextMap ? BeginRegion(CurPos(), routine, ttBEGIN) : nullptr;
  if (context) context->SetLocalTable(body->BaseTable.get());
  TzymSourceContext* statements = nullptr;
  // Loops, finally parts and handlers of an enclosing body do not reach
  // into this one.
  struct TStatementState {
    explicit TStatementState(TzymCompiler& c)
        : c(c), loops(std::move(c.loops_)), exits(std::move(c.loopExits_)), finallies(std::move(c.finallies_)),
          inHandler(c.inHandler_) {
      // A moved-from vector has no guaranteed content, so each is cleared explicitly. The
      // destructor moves the enclosing body's state back on every way out, also when Stop unwinds.
      c.loops_.clear();
      c.loopExits_.clear();
      c.finallies_.clear();
      c.inHandler_ = false;
    }
    ~TStatementState() {
      c.loops_ = std::move(loops);
      c.loopExits_ = std::move(exits);
      c.finallies_ = std::move(finallies);
      c.inHandler_ = inHandler;
    }
    TzymCompiler& c;
    std::vector<TProgramExpr*> loops;
    std::vector<TLoopExitable> exits;
    std::vector<bool> finallies;
    bool inHandler;
  } statementState(*this);

  // Preconditions come before the local declarations, so they can use the parameters but none of
  // the body's own variables.
  if (Tok->Accept(ttREQUIRE)) {
    body->EntryChecks = std::make_unique<TSourcePreConditions>(*body);
    ParseConditions(*routine, *body->EntryChecks, false);
  }

  // Local declarations up to begin. Nested routines stand here only in a
  // unit's implementation; in a script the loop ends at them and "begin"
  // is missing.
  TTokenType section = ttNone;
  // `section` outlives a round, so one keyword serves several names. In "var a: Integer; b:
  // Integer; begin" the first round reads "a", the second "b" without a new "var", and the third
  // ends the loop because "begin" is no name. A nested routine resets it, and a name after that
  // needs a new keyword.
  for (;;) {
    if (Tok->Accept(ttVAR)) {
      section = ttVAR;
    } else if (Tok->Accept(ttCONST)) {
      section = ttCONST;
    } else if (SourceSection == ssImplementation && Tok->NextIn({ttFUNCTION, ttPROCEDURE})) {
      ParseRoutineDeclaration(CurPos());
      ExpectSemicolon();
      section = ttNone;
      continue;
    }
    if (section == ttNone || !Tok->NextIsName()) break;
    if (section == ttVAR) {
      Ref<TProgramExpr> init = ParseVarDecl();
      // Initial values become statements of their own block, apart from the main one.
      // ParseOldValue appends to the same block.
      if (init) body->InitBlock->AddStatement(std::move(init));
    } else {
      ParseConstDecl();
    }
    ExpectSemicolon();
  }

  // The statements' region starts at "begin".
  if (context) statements = BeginRegion(CurPos(), nullptr, ttBEGIN);
  if (!Tok->Accept(ttBEGIN)) {
    if (Tok->NextIs(ttFORWARD)) Stop(CurPos(), u"There is already a forward declaration of this function!");
    Stop(CurPos(), u"BEGIN expected");
  }
  body->InitBlock->Pos = Tok->LastTestPos();
  TTokenType end = ttNone;
  Ref<TProgramExpr> block = ParseRootBlock(TTokenTypes{ttEND, ttENSURE}, end);
  // The initial assignments are looked at while the root is still the block as it was read, since
  // FoldStatement may hand back a different node.
  if (SimplifyEnabled()) {
    if (block->Class().InheritsFrom(TBlockExprBase::StaticClass()))
      body->FoldInitialAssignments(static_cast<TBlockExprBase&>(*block));
    const TScriptPos pos = block->Position();  // before the block moves
    block = FoldStatement(std::move(block), pos);
  }
  body->MainBlock = std::move(block);

  // Postconditions are read after the statements but can still add to the body: ParseOldValue
  // declares locals and appends to the initialisation block. Lowering to register code, the check
  // of the symbols and the hints on unused variables therefore all have to come after this part.
  if (end == ttENSURE) {
    body->ExitChecks = std::make_unique<TSourcePostConditions>(*body);
    ParseConditions(*routine, *body->ExitChecks, true);
    if (!Tok->Accept(ttEND)) Stop(CurPos(), u"End of block expected");
    end = ttEND;
  }
  if (end != ttEND) Stop(CurPos(), u"End of block expected");
  // The finished body, simplified, becomes register code where it can.
  if (RegisterCode && SimplifyEnabled()) body->RegCode = LowerRoutineBody(*body);
  // Routines declared in the body had to be implemented in it; the driver
  // checks only the root and unit tables.
  body->BaseTable->VerifySymbols(*Msgs);
  if (context) {
    EndRegion(statements, RegionEnd(), ttBEGIN);
    EndRegion(context, RegionEnd(), ttBEGIN);
  }
  HintUnusedVariables(body->BaseTable.get());
  HintRoutineBody(routine);
}

void TzymCompiler::ParseConditions(TFuncSymbol& routine, TSourceConditions& list, bool post) {
  static const TTokenTypes kEnds{ttVAR,    ttCONST,   ttTYPE,  ttFUNCTION, ttPROCEDURE,
                                 ttENSURE, ttREQUIRE, ttBEGIN, ttEND};
  const bool savedPost = readingPostconditions_;
  readingPostconditions_ = post;
  struct TRestore {
    bool& flag;
    bool value;
    ~TRestore() { flag = value; }
  } restore{readingPostconditions_, savedPost};
  // There is no closing keyword: the list runs until a token that starts the next part of the
  // routine, or until the input ends.
  while (Tok->HasMore() && !Tok->NextIn(kEnds)) {
    const TScriptPos pos = CurPos();
    const UnicodeString& code = pos.SourceFile ? pos.SourceFile->Code : UnicodeString();
    const int32_t start = TextOffset(code, pos);
    Ref<TTypedExpr> test = ParseExpression(Program->TypBoolean);
    if (!test->IsOfType(Program->TypBoolean)) Error(pos, u"Boolean expected");
    // Folding comes before the constant test, so a condition such as "2 > 1" is already reduced to
    // its value when the warning looks at it.
    test = Fold(std::move(test), pos);
    if (test->HasConstantValue()) Warning(pos, u"Constant condition");
    Ref<TTypedExpr> message;
    if (Tok->Accept(ttCOLON)) {
      const TScriptPos messagePos = CurPos();
      message = ParseExpression(Program->TypString);
      if (!message->IsOfType(Program->TypString)) Error(messagePos, u"String expected");
      message = Fold(std::move(message), messagePos);
    } else {
      // The condition's own text is its message.
      const int32_t stop = TextOffset(code, Tok->ScanPos());
      // Takes the source from the condition's start to where the scanner stands, which may be past
      // the semicolon. "x > 0 ;" loses the semicolon and then the blank before it, which leaves "x
      // > 0". The lower bound of 0 keeps a negative difference from turning into a huge length in
      // the unsigned cast.
      std::u16string_view text = Trimmed(code.view().substr(size_t(start), size_t(std::max(stop - start, 0))));
      if (!text.empty() && text.back() == u';') text = Trimmed(text.substr(0, text.size() - 1));
      message = CreateConstant(*Program, Program->TypString, Variant::Str(UnicodeString(text)));
    }
    ExpectSemicolon();
    // The body's list and the symbol added to the routine below share the same test and message
    // nodes, so nothing is parsed or evaluated twice to build them.
    list.Add(TSourceCondition{pos, test, message});
    Ref<TConditionSymbol> symbol;
    if (post)
      symbol = MakeRef<TPostConditionSymbol>(pos, test.get(), message.get());
    else
      symbol = MakeRef<TPreConditionSymbol>(pos, test.get(), message.get());
    routine.AddCondition(symbol.get());
  }
}

Ref<TTypedExpr> TzymCompiler::ParseOldValue() {
  const TScriptPos pos = CurPos();
  Tok->DropToken();
  Ref<TTypedExpr> value = ParseOperand(akRead, nullptr);
  if (!value->ExprType()) {
    Error(pos, u"Expression expected");
    return NullConstant(nullptr);
  }
  // A nameless local of the body keeps the value. The store joins the
  // body's initialisations, which run after the preconditions and before
  // the first statement, when nothing has changed the operand yet.
  auto saved = MakeRef<TDataSymbol>(UnicodeString(), value->ExprType());
  // Every use gets a local of its own, even when the same operand appears twice. If x is 5 on
  // entry and the body sets it to 8, the saved local still holds 5, so a check of x against the
  // old value plus 3 compares 8 with 8.
  Program->CurrentTable->AddSymbol(saved.get());
  Ref<TDataExpr> var = VarNode(saved.get());
  Program->InitBlock->AddStatement(BuildAssignment(pos, ttASSIGN, var, std::move(value)));
  // The condition reads the saved local and not the operand, which the statements may have changed
  // by the time it is checked.
  return var;
}

}  // namespace zym
