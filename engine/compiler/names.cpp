// Names in expressions and statements: lookup, unit-qualified names, the
// node for each kind of symbol, member chains, indexing and casts written
// as calls.
#include "zym/compiler/compiler.h"
#include "zym/compiler/resource_string_expr.h"
#include "zym/exec/call_exprs.h"
#include "zym/compiler/intrinsics.h"
#include "zym/exec/constants.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/funcptr_exprs.h"
#include "zym/exec/magic_call_exprs.h"
#include "zym/exec/object_exprs.h"
#include "zym/exec/op_exprs.h"
#include "zym/symbols/class_symbols.h"
#include "zym/exec/intrinsic_exprs.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/symbols/unit_symbols.h"

namespace zym {

// Reads a name with everything attached to it and yields the node to run. ParseName decides by the
// first token and then by the kind of symbol found, and hands its node to ParseMemberChain, which
// takes up dots, brackets and calls until none follows. A step that gives no typed expression,
// such as an assignment to a property, ends the reading at once and is returned as it is. For a
// plain variable the := is left unread for the caller. Variable nodes come from VarNode, which
// shares them through a hash table.
TSymbol* TzymCompiler::LookupName(const UnicodeString& name, const TScriptPos& pos) {
  TSymbol* sym = Program->CurrentTable->Lookup(name.view());
  if (!sym) StopFmt(pos, u"Unknown name \"%s\"", {name});
  return sym;
}

// Gives the same node each time for one program and symbol. The program belongs to the key because
// the same variable can need a different node in a nested routine. The table is open-addressed: a
// null Prog marks a free slot, and a collision moves on to the next slot.
Ref<TDataExpr> TzymCompiler::VarNode(TDataSymbol* sym) {
  if (!varNodes_.empty()) {
    // The size starts at 256 and only doubles, so size minus one works as a bit mask: a hash of
    // 300 lands in slot 300 & 255 = 44.
    const size_t mask = varNodes_.size() - 1;
    // The search ends at the first free slot, which exists because the table is never more than
    // half full. Clearing a single entry would hide those placed beyond it.
    for (size_t i = VarSlot(Program, sym) & mask; varNodes_[i].Prog; i = (i + 1) & mask)
      if (varNodes_[i].Prog == Program && varNodes_[i].Sym.get() == sym) return varNodes_[i].Node;
  }
  Ref<TVarExpr> node;
  // A variable of level 0 or of the current routine is reached directly, one of an enclosing
  // routine through the Parent form of the node. At nesting level 2, variables of levels 0 and 2
  // are direct and one of level 1 is not.
  const bool here = sym->NestLevel() == 0 || sym->NestLevel() == Program->NestingLevel();
  if (sym->IsOfClass(TVarParamSymbol::StaticClass()))
    node = here ? TVarParamExpr::Create(sym) : TVarParamParentExpr::Create(sym);
  else if (sym->IsOfClass(TConstParamSymbol::StaticClass()))
    node = here ? TConstParamExpr::Create(sym) : TConstParamParentExpr::Create(sym);
  else
    node = here ? TVarExpr::Create(sym) : TVarParentExpr::Create(sym);
  Ref<TDataExpr> data = node;
  // Keeps the table at most half full. With 256 slots the 128th entry still fits, as 128 * 2 is
  // not above 256; the 129th gives 258 and doubles the table first. An empty table gets its 256
  // slots here too.
  if (size_t(varNodeCount_ + 1) * 2 > varNodes_.size()) {
    std::vector<TVarEntry> grown(varNodes_.empty() ? 256 : varNodes_.size() * 2);
    const size_t mask = grown.size() - 1;
    for (TVarEntry& e : varNodes_) {
      if (!e.Prog) continue;
      // The slot depends on the mask, so each entry has to be placed anew in the larger table.
      size_t i = VarSlot(e.Prog, e.Sym.get()) & mask;
      while (grown[i].Prog) i = (i + 1) & mask;
      grown[i] = std::move(e);
    }
    varNodes_.swap(grown);
  }
  // Computed after the growth, since a slot found earlier would belong to the old size.
  const size_t mask = varNodes_.size() - 1;
  size_t i = VarSlot(Program, sym) & mask;
  while (varNodes_[i].Prog) i = (i + 1) & mask;
  // The entry holds a reference to the symbol, so the address it is compared by cannot pass to
  // another symbol while the entry exists.
  varNodes_[i] = TVarEntry{Program, Ref<TDataSymbol>(sym), data};
  ++varNodeCount_;
  return data;
}

// The cast is unchecked: callers must have made sure that the symbol is a constant.
Ref<TTypedExpr> TzymCompiler::ConstantFromSymbol(TSymbol* sym) {
  auto* c = static_cast<TConstSymbol*>(sym);
  return CreateConstantFromData(*Program, c->SymType(), c->Data(), 0);
}

Ref<TProgramExpr> TzymCompiler::ParseName(TzymAccessKind access, TTypeSymbol* expected) {
  TzymProgram& prog = *Program;
  const TScriptPos pos = CurPos();
  if (Tok->Accept(ttINHERITED)) {
    Ref<TProgramExpr> inherited = ParseInherited(pos, access, expected);
    // An inherited property that was assigned to gives a statement, and nothing can follow it.
    if (!inherited->Class().InheritsFrom(TTypedExpr::StaticClass())) return inherited;
    return ParseMemberChain(Ref<TTypedExpr>(static_cast<TTypedExpr*>(inherited.get())), access, expected);
  }
  if (Tok->Accept(ttNEW)) {
    // An array is tried first. Null means that no array follows, and the object is then read from
    // the same place.
    if (Ref<TTypedExpr> array = ParseNewArray(pos)) return ParseMemberChain(std::move(array), access, expected);
    // Only an expected type that is exactly a class limits what may be created. In other places
    // base is null and any class is accepted.
    TClassSymbol* base = expected && IsExactly<TClassSymbol>(*expected->WithoutAlias()) ? ClassOfType(expected) : nullptr;
    Ref<TTypedExpr> made = ParseNewObject(pos, base);
    return ParseMemberChain(std::move(made), access, expected);
  }
  // Outside postconditions the token gets no special treatment and goes on to the ordinary name
  // check.
  if (readingPostconditions_ && Tok->NextIs(ttOLD)) return ParseOldValue();
  if (!Tok->NextIsName()) Stop(pos, u"Name expected");
  UnicodeString name = Tok->CurrentToken()->TokenText;
  // sfNone is zero, so ordinary names skip this branch. It comes before the lookup, so no symbol
  // can take the place of a special function.
  if (const TSpecialFunction special = SpecialFunctionKind(name.view())) {
    Tok->DropToken();
    Ref<TProgramExpr> call = ParseSpecialFunction(pos, special);
    if (!call->Class().InheritsFrom(TTypedExpr::StaticClass())) return call;
    return ParseMemberChain(Ref<TTypedExpr>(static_cast<TTypedExpr*>(call.get())), access, expected);
  }
  TSymbol* sym = LookupName(name, pos);
  Tok->DropToken();
  TScriptPos symPos = pos;

  // After a unit name only that unit's table is searched, not the scopes around the current code.
  // From here on `sym`, `symPos` and `name` stand for the member, so the rest of the method treats
  // it like an unqualified name.
  if (sym->IsOfClass(TUnitSymbol::StaticClass())) {
    TUnitMainSymbol* unit = static_cast<TUnitSymbol*>(sym)->MainSymbol();
    // The unit itself, as its uses clauses and its header record it.
    NoteSymbol(unit ? static_cast<TSymbol*>(unit) : sym, pos, {ukReference});
    Require(ttDOT, u"Dot \".\" expected");
    if (!Tok->NextIsName()) Stop(CurPos(), u"Name expected");
    UnicodeString member = Tok->CurrentToken()->TokenText;
    // A unit without a main symbol has no table to search, and the name is then reported as
    // unknown.
    sym = unit ? unit->Table()->Lookup(member.view()) : nullptr;
    if (!sym) StopFmt(pos, u"Unknown name \"%s.%s\"", {name, member});
    symPos = CurPos();
    Tok->DropToken();
    name = member;
  }

  if (Dict) [[unlikely]] {
    // The roles of this use: a write when an assignment follows the name
    // itself, a read and a write for a compound assignment and for a
    // statement that goes on to a member or element of the value (which it
    // may change: r.X := 1, a[0] := 2, a.Add(3)).
    // The variable of a for-in loop (for v in ...) is written as well.
    TSymbolUseKinds kinds{ukReference, ukRead};
    if (access == akWrite && Tok->NextIn({ttASSIGN, ttIN}))
      kinds = {ukReference, ukWrite};
    else if (access == akWrite &&
             Tok->NextIn({ttPLUS_ASSIGN, ttMINUS_ASSIGN, ttTIMES_ASSIGN, ttDIVIDE_ASSIGN, ttDOT, ttALEFT}))
      kinds = {ukReference, ukRead, ukWrite};
    TSymbol* noted = sym;
    // Assigning to a function's name inside it sets its result.
    if (sym->IsOfClass(TFuncSymbol::StaticClass()) && kinds.Has(ukWrite))
      if (TDataSymbol* result = FunctionNameResult(name)) noted = result;
    Dict->AddPosition(noted, symPos, kinds);
  }

  Ref<TTypedExpr> node;
  // The tests run from the special kinds to the general ones. A lazy parameter is a data symbol
  // too, so the later test would give it a plain variable node if it came first.
  if (sym->IsOfClass(TResourceStringSymbol::StaticClass())) {
    // Translated when it runs, so it is no constant.
    node = MakeRef<TResourceStringExpr>(pos, static_cast<TResourceStringSymbol*>(sym), prog.TypString);
  } else if (sym->IsOfClass(TConstSymbol::StaticClass())) {
    node = ConstantFromSymbol(sym);
  } else if (sym->IsOfClass(TLazyParamSymbol::StaticClass())) {
    node = MakeRef<TLazyParamExpr>(static_cast<TDataSymbol*>(sym), Program->NestingLevel(), pos);
  } else if (sym->IsOfClass(TDataSymbol::StaticClass())) {
    node = VarNode(static_cast<TDataSymbol*>(sym));
  } else if (sym->IsOfClass(TFieldSymbol::StaticClass()) || sym->IsOfClass(TPropertySymbol::StaticClass()) ||
             sym->IsOfClass(TMethodSymbol::StaticClass())) {
    // A member of the class whose method is being compiled.
    Ref<TProgramExpr> member = ParseSelfMember(sym, pos, access, expected);
    // ParseSelfMember may have consumed an assignment to a property, in which case there is no
    // value to continue from.
    if (!member->Class().InheritsFrom(TTypedExpr::StaticClass())) return member;
    node = Ref<TTypedExpr>(static_cast<TTypedExpr*>(member.get()));
  } else if (sym->IsOfClass(TFuncSymbol::StaticClass()) && !sym->DenotesType()) {
    // Only a := directly after the name means the function's result. In other uses the name is a
    // call or a reference to the routine, so a function can still call itself. A null result leads
    // to ParseRoutineName as well.
    TDataSymbol* result = access == akWrite && Tok->NextIs(ttASSIGN) ? FunctionNameResult(name) : nullptr;
    if (result)
      node = VarNode(result);
    else
      node = ParseRoutineName(static_cast<TFuncSymbol*>(sym), pos, expected);
  } else if (sym->IsOfClass(TExternalVarSymbol::StaticClass())) {
    // A host's variable: reads call its read routine, an assignment its
    // write routine with the value.
    auto* var = static_cast<TExternalVarSymbol*>(sym);
    // NextIn gives the token that matched, or ttNone, so one variable holds both whether an
    // assignment follows and which one.
    const TTokenType assignToken =
        access == akWrite ? Tok->NextIn({ttASSIGN, ttPLUS_ASSIGN, ttMINUS_ASSIGN, ttTIMES_ASSIGN, ttDIVIDE_ASSIGN})
                          : ttNone;
    if (assignToken) {
      const TScriptPos assignPos = CurPos();
      Tok->DropToken();
      const TScriptPos valuePos = CurPos();
      Ref<TTypedExpr> value = ParseExpression(var->SymType());
      // For x += 2 the value written is the result of the read routine plus 2. The operator is
      // built as for any other sum, so the operand types are checked in the usual way.
      if (assignToken != ttASSIGN && var->ReadFunc()) {
        // x op= v writes x op v.
        const TTokenType op = assignToken == ttPLUS_ASSIGN    ? ttPLUS
                              : assignToken == ttMINUS_ASSIGN ? ttMINUS
                              : assignToken == ttTIMES_ASSIGN ? ttTIMES
                                                              : ttDIVIDE;
        Ref<TFuncExprBase> read = CreateCallNode(prog, pos, var->ReadFunc());
        // The read routine is called without arguments, so there are no positions to pass.
        std::vector<TScriptPos> none;
        CheckArguments(read, none);
        Ref<TTypedExpr> current = std::move(read);
        Ref<TTypedExpr> combined = BuildOperatorExpr(op, assignPos, current, value);
        if (!combined) Stop(assignPos, u"Incompatible operands");
        value = std::move(combined);
      }
      // Tested after the value has been read, so the statement is consumed and reading can go on
      // behind the error.
      if (!var->WriteFunc()) {
        Error(pos, u"Can't assign a value to the left-side argument!");
        return MakeRef<TNullExpr>(pos);
      }
      Ref<TFuncExprBase> write = CreateCallNode(prog, assignPos, var->WriteFunc());
      write->AddArg(std::move(value));
      std::vector<TScriptPos> positions{valuePos};
      CheckArguments(write, positions);
      return MakeRef<TNoResultWrapperExpr>(std::move(write));
    }
    // A variable that can only be written is treated in a read as if the name were unknown.
    if (!var->ReadFunc()) StopFmt(pos, u"Unknown name \"%s\"", {name});
    Ref<TFuncExprBase> read = CreateCallNode(prog, pos, var->ReadFunc());
    std::vector<TScriptPos> positions;
    CheckArguments(read, positions);
    node = std::move(read);
  } else if (sym->IsOfClass(TTypeSymbol::StaticClass()) && sym->DenotesType()) {
    auto* type = static_cast<TTypeSymbol*>(sym);
    // `type` keeps the alias as written and names the type of the result, while `bare` is used to
    // find out the kind of type.
    TTypeSymbol* bare = type->WithoutAlias();
    if (TClassSymbol* cls = ClassOfType(type)) {
      // A class name is a class reference; written as a call, a cast.
      if (Tok->Accept(ttBLEFT))
        node = ParseClassCast(pos, cls);
      else
        node = ClassRefConstant(cls);
      // The name of a class-of type also leads to a class. The node then takes the named type
      // instead of the meta type of that class.
      if (bare->IsOfClass(TClassOfSymbol::StaticClass())) node->SetExprType(type);
    } else if (bare->IsOfClass(TInterfaceSymbol::StaticClass())) {
      if (Tok->Accept(ttBLEFT)) {
        Ref<TTypedExpr> operand = ParseExpression(nullptr);
        Require(ttBRIGHT, u"\")\" expected.");
        // The cast makes the same node as "as" does for an object and an interface.
        node = MakeRef<TObjAsIntfExpr>(prog, pos, std::move(operand), static_cast<TInterfaceSymbol*>(bare));
      } else {
        node = MakeRef<TTypeReferenceExpr>(pos, type);
      }
    } else if (bare->IsOfClass(TRecordSymbol::StaticClass()) && Tok->NextIs(ttDOT)) {
      // The record's class members follow.
      node = MakeRef<TTypeReferenceExpr>(pos, type);
    } else if (IsExactly<TEnumerationSymbol>(*type->WithoutAlias()) && Tok->Accept(ttDOT)) {
      // The dot is consumed by the test above, so the reading of the element starts at its name.
      node = ParseEnumerationMember(static_cast<TEnumerationSymbol*>(type->WithoutAlias()), pos);
    } else if (Tok->Accept(ttBLEFT)) {
      node = ParseTypeCast(pos, type);
    } else if ((expected && expected == AnyType()) || Tok->NextIs(ttDOT)) {
      // A type name before a dot reaches the class members its helpers
      // declare; a bare array type its pseudo-methods (High of a static
      // array type is a constant).
      node = MakeRef<TTypeReferenceExpr>(pos, type);
    } else {
      Error(pos, u"\"(\" expected.");
      // Returned without entering the member chain, with the expected type so that the caller's
      // checks can continue.
      return NullConstant(expected);
    }
  } else {
    StopFmt(pos, u"Unknown type \"%s\"", {name});
  }
  return ParseMemberChain(std::move(node), access, expected);
}

// Each turn consumes one suffix and puts the result in `node`, so that Items[0].Name takes two
// turns: the element, then its member. A turn that yields no typed expression returns at once,
// since a finished statement can have no further suffix.
Ref<TProgramExpr> TzymCompiler::ParseMemberChain(Ref<TTypedExpr> node, TzymAccessKind access, TTypeSymbol* expected) {
  (void)expected;
  TzymProgram& prog = *Program;
  for (;;) {
    const TScriptPos pos = CurPos();
    if (Tok->Accept(ttDOT)) {
      // Records give their fields; helpers, classes and array methods come
      // with their readers.
      if (!Tok->NextIsAnyName()) Stop(CurPos(), u"Name expected");
      // A helper's member wins over the type's own.
      if (FindHelperMember(node->ExprType(), Tok->CurrentToken()->TokenText.view())) {
        // The name has only been looked at; ParseObjectMember reads it and finds the helper's
        // member again.
        Ref<TProgramExpr> member = ParseObjectMember(std::move(node), access, expected);
        if (!member->Class().InheritsFrom(TTypedExpr::StaticClass())) return member;
        node = Ref<TTypedExpr>(static_cast<TTypedExpr*>(member.get()));
        continue;
      }
      // Null means that this is no record field. The token must still be there then, as the
      // branches below read it.
      if (Ref<TTypedExpr> field = ParseRecordField(node)) {
        node = std::move(field);
        continue;
      }
      // What is left for this branch are objects, class references and the members of composite
      // types that ParseRecordField did not take.
      if (TTypeSymbol* t = node->ExprType() ? node->ExprType()->WithoutAlias() : nullptr;
          t && (ClassOfType(t) || t->IsOfClass(TCompositeTypeSymbol::StaticClass()))) {
        Ref<TProgramExpr> member = ParseObjectMember(std::move(node), access, expected);
        if (!member->Class().InheritsFrom(TTypedExpr::StaticClass())) return member;
        node = Ref<TTypedExpr>(static_cast<TTypedExpr*>(member.get()));
        continue;
      }
      if (node->ExprType() && node->ExprType()->WithoutAlias()->IsOfClass(TArraySymbol::StaticClass())) {
        const TScriptPos memberPos = CurPos();
        UnicodeString member = Tok->CurrentToken()->TokenText;
        Tok->DropToken();
        Ref<TProgramExpr> result = ParseArrayMethod(member, memberPos, std::move(node));
        if (!result->Class().InheritsFrom(TTypedExpr::StaticClass())) return result;
        node = Ref<TTypedExpr>(static_cast<TTypedExpr*>(result.get()));
        continue;
      }
      Stop(pos, u"No member expected");
    }
    if (Tok->NextIs(ttBLEFT)) {
      // Only routine values can be called.
      TTypeSymbol* routineType = node->ExprType() ? node->ExprType()->WithoutAlias() : nullptr;
      if (!routineType || !routineType->IsOfClass(TFuncSymbol::StaticClass())) Stop(pos, u"Not a method!");
      node = CallRoutineValue(std::move(node), pos, expected);
      continue;
    }
    // No suffix follows, so the chain is complete. Assignments and operators are left for the
    // caller.
    if (!Tok->NextIs(ttALEFT)) return node;
    TTypeSymbol* type = node->ExprType() ? node->ExprType()->WithoutAlias() : nullptr;
    if (node->IsOfType(prog.TypString)) {
      Tok->DropToken();
      Ref<TProgramExpr> element = ParseStringElement(std::move(node), access, pos);
      if (!element->Class().InheritsFrom(TTypedExpr::StaticClass())) return element;
      node = Ref<TTypedExpr>(static_cast<TTypedExpr*>(element.get()));
      continue;
    }
    if (type && IsExactly<TStaticArraySymbol>(*type) && node->Class().InheritsFrom(TDataExpr::StaticClass())) {
      Tok->DropToken();
      if (Tok->NextIs(ttARIGHT)) Stop(pos, u"Expression expected");
      // Remembers the number of messages before the first index. The bounds are checked below only
      // while it is unchanged, so an index already found faulty is not evaluated.
      const int32_t messages = Msgs->Count();
      do {
        // Taken anew for each index, because the node has become the element of the previous turn:
        // a[1, 2] is read like a[1][2], and the second index applies to the type of a[1].
        TTypeSymbol* base = node->ExprType() ? node->ExprType()->WithoutAlias() : nullptr;
        const TScriptPos indexPos = CurPos();
        Ref<TTypedExpr> index = ParseExpression(nullptr);
        // Tested after the index has been read, so a surplus index is consumed. The continue leads
        // to the loop condition, which accepts the next comma.
        if (!base || !IsExactly<TStaticArraySymbol>(*base) || !node->Class().InheritsFrom(TDataExpr::StaticClass())) {
          Error(indexPos, u"Too many indices");
          continue;
        }
        auto* array = static_cast<TStaticArraySymbol*>(base);
        if (!index->IsOfType(array->IndexType()) && !index->IsOfType(prog.TypVariant))
          ErrorFmt(indexPos, u"Array index expected \"%s\" but got \"%s\"",
                   {TypeNameText(array->IndexType()), index->ExprType() ? TypeNameText(index->ExprType()) : UnicodeString(u"void")});
        // Only a constant integer can be checked now. For an array with bounds 1 to 5, index 0
        // breaks the lower bound and 6 the upper one, while 1 and 5 pass.
        if (index->HasConstantValue() && Msgs->Count() == messages && index->IsOfType(prog.TypInteger)) {
          const int64_t at = AtCompileTime(indexPos, [&] { return index->EvaluateInteger(*CompileExecution); });
          if (at < array->LowBound())
            ErrorFmt(indexPos, u"Lower bound exceeded! Index %d", {at});
          else if (at > array->HighBound())
            ErrorFmt(indexPos, u"Upper bound exceeded! Index %d", {at});
        }
        // A second reference to the same node, so `node` is still valid when NoteHeight looks at
        // it below.
        Ref<TDataExpr> base_(static_cast<TDataExpr*>(node.get()));
        Ref<TTypedExpr> element = TStaticArrayExpr::Create(indexPos, array, std::move(base_), index);
        NoteHeight(element, {node.get(), index.get()}, indexPos);
        node = Fold(std::move(element), indexPos);
      } while (Tok->Accept(ttCOMMA));
      Require(ttARIGHT, u"\"]\" expected");
      continue;
    }
    if (type && (IsExactly<TDynamicArraySymbol>(*type) || IsExactly<TOpenArraySymbol>(*type))) {
      Tok->DropToken();
      node = ParseDynamicArrayIndexing(std::move(node), pos);
      continue;
    }
    // The bracket stays unread here, unlike in the array cases, because ParsePropertyAccess
    // requires it itself.
    if (TClassSymbol* cls = type && type->IsOfClass(TClassSymbol::StaticClass()) ? ClassOfType(type) : nullptr) {
      TPropertySymbol* prop = nullptr;
      // The nearest class with a default property wins, so a descendant's takes precedence over
      // its ancestor's.
      for (TCompositeTypeSymbol* c = cls; c && !prop; c = c->Parent()) prop = c->DefaultProperty();
      if (!prop) StopFmt(pos, u"Class \"%s\" has no default property", {cls->Name()});
      Ref<TProgramExpr> value = ParsePropertyAccess(prop, std::move(node), pos, access, false);
      if (Dict) [[unlikely]]
        NoteDefaultProperty(prop, pos, *value);
      // An assignment to the element has been read to its end and is returned as a statement.
      if (!value->Class().InheritsFrom(TTypedExpr::StaticClass())) return value;
      node = Ref<TTypedExpr>(static_cast<TTypedExpr*>(value.get()));
      continue;
    }
    // Only the record itself is asked, as there is no parent to walk to.
    if (type && type->IsOfClass(TRecordSymbol::StaticClass()) &&
        static_cast<TRecordSymbol*>(type)->DefaultProperty()) {
      Ref<TProgramExpr> value = ParsePropertyAccess(static_cast<TRecordSymbol*>(type)->DefaultProperty(),
                                                    std::move(node), pos, access, false);
      if (Dict) [[unlikely]]
        NoteDefaultProperty(static_cast<TRecordSymbol*>(type)->DefaultProperty(), pos, *value);
      if (!value->Class().InheritsFrom(TTypedExpr::StaticClass())) return value;
      node = Ref<TTypedExpr>(static_cast<TTypedExpr*>(value.get()));
      continue;
    }
    // The index is read and dropped so that reading goes on after it.
    Error(pos, u"Array expected");
    Tok->DropToken();
    if (!Tok->NextIs(ttARIGHT)) {
      do ParseExpression(nullptr);
      while (Tok->Accept(ttCOMMA));
    }
    Require(ttARIGHT, u"\"]\" expected");
    return node;
  }
}

Ref<TTypedExpr> TzymCompiler::CallRoutineValue(Ref<TTypedExpr> value, const TScriptPos& pos, TTypeSymbol* expected) {
  // The cast relies on the caller having found a routine type behind any alias.
  auto* routineType = static_cast<TFuncSymbol*>(value->ExprType()->WithoutAlias());
  // A routine taken by reference is called as that routine; a variable or
  // any other value holding a routine is called through what it holds.
  if (IsExactly<TFuncRefExpr>(*value)) {
    TFuncSymbol* routine = static_cast<TFuncRefExpr&>(*value).Reference()->TargetRoutine();
    // The routine is known, so the expected type goes along as for a call by name. The call
    // through a value below passes none.
    return ParseCall(CreateCallNode(*Program, pos, routine), {}, expected);
  }
  Ref<TFuncExprBase> call = MakeRef<TFuncPtrExpr>(*Program, pos, std::move(value), routineType);
  return ParseCall(std::move(call), {}, nullptr);
}

// The opening bracket is consumed already. Gives a statement when an assignment follows in a place
// that may write, and otherwise the element as a value.
Ref<TProgramExpr> TzymCompiler::ParseStringElement(Ref<TTypedExpr> str, TzymAccessKind access, const TScriptPos& pos) {
  TzymProgram& prog = *Program;
  const TScriptPos indexPos = CurPos();
  Ref<TTypedExpr> index = ParseExpression(nullptr);
  if (!index->IsOfType(prog.TypInteger) && !index->IsOfType(prog.TypVariant))
    Error(indexPos, u"Integer expression expected");
  Require(ttARIGHT, u"\"]\" expected");
  if (access == akWrite && Tok->NextIs(ttASSIGN)) {
    const TScriptPos assignPos = CurPos();
    Tok->DropToken();
    const TScriptPos valuePos = CurPos();
    Ref<TTypedExpr> value = ParseExpression(prog.TypString);
    // One element takes exactly one character, and a constant can be measured now: 'ab' reports a
    // length of 2 where 1 is needed, and an empty string reports 0. The length of other values is
    // not looked at here.
    if (value->HasConstantValue() && value->IsOfType(prog.TypString)) {
      UnicodeString text;
      AtCompileTime(valuePos, [&] { value->EvaluateString(*CompileExecution, text); });
      if (text.Length() != 1) ErrorFmt(valuePos, kInvalidInputSize, {text.Length(), 1});
    }
    // The string must be a data expression that accepts writing. If not, the error is noted and
    // the node is still built, so the statement ends normally.
    const bool writable =
        str->Class().InheritsFrom(TDataExpr::StaticClass()) && static_cast<TDataExpr&>(*str).CanWrite();
    if (!writable) Error(assignPos, u"Can't assign a value to the left-side argument!");
    // The exact class is asked for, so other string expressions go to the general node below.
    if (IsExactly<TStrVarExpr>(*str)) {
      Ref<TStrVarExpr> var(static_cast<TStrVarExpr*>(str.get()));
      return MakeRef<TVarStringArraySetExpr>(pos, std::move(var), std::move(index), std::move(value));
    }
    return MakeRef<TStringArraySetExpr>(pos, std::move(str), std::move(index), std::move(value));
  }
  // `str` and `index` are copied and not moved, because NoteHeight still needs both.
  auto node = MakeRef<TStringArrayOpExpr>(prog, str, index);
  node->Pos = pos;
  Ref<TTypedExpr> result = node;
  NoteHeight(result, {str.get(), index.get()}, pos);
  return Fold(std::move(result), pos);
}

// The opening parenthesis is consumed already. The target type selects the conversion node, and an
// operand that does not suit it is reported while the node is still built. A variant passes in
// every case.
Ref<TTypedExpr> TzymCompiler::ParseTypeCast(const TScriptPos& pos, TTypeSymbol* type) {
  TzymProgram& prog = *Program;
  Ref<TTypedExpr> operand = ParseExpression(nullptr);
  Require(ttBRIGHT, u"\")\" expected.");
  auto is = [&](TTypeSymbol* t) { return operand->IsOfType(t); };
  const bool isVariant = is(prog.TypVariant);
  Ref<TTypedExpr> node;
  if (IsSameType(type, prog.TypInteger)) {
    TTypeSymbol* own = operand->ExprType();
    // Enumerations count for Integer only, so an element can be cast to its number but not to
    // Float or Boolean.
    const bool enumeration = own && own->WithoutAlias()->IsOfClass(TEnumerationSymbol::StaticClass());
    if (!is(prog.TypInteger) && !is(prog.TypFloat) && !is(prog.TypBoolean) && !enumeration && !isVariant)
      Error(pos, u"Cannot cast this type to \"Integer\"");
    node = MakeRef<TConvIntegerExpr>(prog, operand);
  } else if (IsSameType(type, prog.TypFloat)) {
    // Booleans are refused here, although Integer accepts them.
    if (!is(prog.TypInteger) && !is(prog.TypFloat) && !isVariant) Error(pos, u"Numerical operand expected");
    node = MakeRef<TConvFloatExpr>(prog, operand);
  } else if (IsSameType(type, prog.TypString)) {
    if (!is(prog.TypString) && !isVariant) Error(pos, u"String expected");
    node = MakeRef<TConvStringExpr>(prog, operand);
  } else if (IsSameType(type, prog.TypBoolean)) {
    if (!is(prog.TypInteger) && !is(prog.TypFloat) && !is(prog.TypBoolean) && !isVariant)
      Error(pos, u"Boolean or integer operand expected");
    node = MakeRef<TConvBoolExpr>(prog, operand);
  } else if (IsSameType(type, prog.TypVariant)) {
    // Takes an operand of any type, so nothing is checked.
    node = MakeRef<TConvVariantExpr>(prog, operand);
  } else {
    Stop(pos, u"Invalid Operands");
  }
  // The result carries the type as written, so a cast through an alias keeps the alias and not the
  // basic type behind it.
  node->SetExprType(type);
  NoteHeight(node, {operand.get()}, pos);
  // Folding comes last, so the node handed to it already has its final type.
  return Fold(std::move(node), pos);
}

}  // namespace zym
