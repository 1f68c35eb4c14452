// Declarations of types with members: classes (forward, partial, abstract,
// sealed, static, external) with their fields, methods and directives,
// properties, class constants and variables; interfaces; and the headers of
// method implementations written as Type.Method.
//
// Every class and interface is kept by the program's root table from the
// moment it exists, like the other types (types.cpp), so a stop error
// half-way through leaves nothing to release. A class is visible in the
// table it is declared in while its members are read, so that they can name
// it; the type declaration adds it for good afterwards.
#include <algorithm>
#include <vector>

#include "zym/compiler/compiler.h"
#include "zym/compiler/type_in_scope.h"
#include "zym/exec/assign_exprs.h"
#include "zym/exec/call_exprs.h"
#include "zym/exec/constants.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/symbols/unit_symbols.h"
#include "zym/util/format.h"
#include "zym/util/textcompare.h"

namespace zym {

namespace {

constexpr const char16_t* kClassAlreadyDefined = u"Class \"%s\" already defined!";
constexpr const char16_t* kNameExists = u"Name \"%s\" already exists";
constexpr const char16_t* kForwardTwice = u"There is already a forward declaration of the \"%s\" class!";
constexpr const char16_t* kNotPartial = u"Previous declaration of class was not \"partial\"";
constexpr const char16_t* kPartialModifiers = u"Modifiers do not match previous \"partial\" declaration of class";
constexpr const char16_t* kNotAClass = u"\"%s\" is not a class";
constexpr const char16_t* kNotAnInterface = u"\"%s\" is not an interface";
constexpr const char16_t* kSealed = u"Class \"%s\" is sealed, inheriting is not allowed!";
constexpr const char16_t* kInterfaceTwice = u"Interface \"%s\" already implemented";
constexpr const char16_t* kExternalRoot = u"External classes must inherit from an external class or Object";
constexpr const char16_t* kNotStaticAncestor = u"Class \"%s\" is not static, can't inherit as static!";
constexpr const char16_t* kAncestorMismatch = u"Class ancestor does not match with previous declaration!";
constexpr const char16_t* kRedundantVisibility = u"Redundant specifier, visibility is already \"%s\"";
constexpr const char16_t* kMissingInterfaceMethod = u"Missing matching method \"%s\" for interface \"%s\"";
constexpr const char16_t* kClassVarExists = u"There is already a class variable with name \"%s\"";
constexpr const char16_t* kClassConstExists = u"There is already a class const with name \"%s\"";
constexpr const char16_t* kReadNotClassLevel = u"Read access of property should be a static method";
constexpr const char16_t* kWriteNotClassLevel = u"Write access of property should be a static method";
constexpr const char16_t* kFieldNeedsObject = u"Object reference needed to read/write an object field";
constexpr const char16_t* kNotOverlapping = u"Method \"%s\" isn't overlapping a virtual method";
constexpr const char16_t* kAmbiguousOverload =
    u"Overload of \"%s\" will be ambiguous with a previously declared version";
constexpr const char16_t* kMustBeOverloaded =
    u"Overloaded procedure \"%s\" must be marked with the \"overload\" directive";
constexpr const char16_t* kPrivateVirtual = u"Private virtual methods can't be overridden";
constexpr const char16_t* kNoOverrideTarget = u"No method \"%s\" found in class: \"override\" not applicable";
constexpr const char16_t* kNotVirtual = u"Inherited method \"%s\" isn't virtual. \"override\" not applicable";
constexpr const char16_t* kOverrideKind = u"Can't override a %s with a %s";
constexpr const char16_t* kOverrideClassInstance =
    u"\"override\" not applicable between class and instance methods";
constexpr const char16_t* kOverrideResult = u"Result type doesn't match the inherited method";
constexpr const char16_t* kOverrideParams = u"Parameter list doesn't match the inherited method";
constexpr const char16_t* kOverrideFinal = u"Method \"%s\" marked as final. \"override\" not applicable";
constexpr const char16_t* kAbstractNotVirtual = u"\"abstract\" is only valid for virtual methods";
constexpr const char16_t* kDefaultNotConstructor = u"Only a constructor can be marked as default";
constexpr const char16_t* kDefaultTwice = u"Class \"%s\" already has \"%s\" as default constructor!";
constexpr const char16_t* kFinalWithoutOverride = u"Can't mark \"final\" without overriding";
constexpr const char16_t* kStaticMethod = u"Only non-virtual class methods can be marked as static";
constexpr const char16_t* kNotExternal = u"\"%s\" is not external";
constexpr const char16_t* kOverlaps = u"Method \"%s\" overlaps a virtual method";
constexpr const char16_t* kNotAMethodOf = u"\"%s\" is not a method of class \"%s\"";
constexpr const char16_t* kNoOverloadDeclared =
    u"There is no overloaded version of \"%s\" declared with these arguments";
constexpr const char16_t* kShouldStartWithClass = u"Declaration should start with \"class\"";
constexpr const char16_t* kShouldNotStartWithClass = u"Declaration shouldn't start with \"class\"";
constexpr const char16_t* kAbstractImplemented = u"\"%s.%s\" is declared \"abstract\", no implementation allowed";
constexpr const char16_t* kInterfaceAlreadyDefined = u"Interface \"%s\" already defined";
constexpr const char16_t* kInterfaceForwardTwice = u"There is already a forward declaration of the \"%s\" interface!";
constexpr const char16_t* kNeitherReadNorWrite = u"Neither \"read\" nor \"write\" directive found";
constexpr const char16_t* kFieldMethodNotFound = u"Field/method \"%s\" not found!";
constexpr const char16_t* kIncompatibleAccessor = u"Field/method \"%s\" has an incompatible type";
constexpr const char16_t* kIncompatibleParams = u"Method \"%s\" has incompatible parameters";
constexpr const char16_t* kIncompatibleWriteField = u"Symbol \"%s\" has an incompatible type";
constexpr const char16_t* kDefaultPropertyTwice = u"\"%s\" already has \"%s\" as default property";
constexpr const char16_t* kNoDefaultProperty = u"No default property is allowed here";

TTypeSymbol* Unaliased(TTypeSymbol* t) { return t ? t->WithoutAlias() : nullptr; }

// An alias of a class counts as the class, and the result is the class behind it. Code that needs
// the declared name itself to be the class must also compare the result with `s`, as
// ParseClassDecl does.
TClassSymbol* AsClass(TSymbol* s) {
  if (!s || !s->IsOfClass(TTypeSymbol::StaticClass())) return nullptr;
  TTypeSymbol* u = Unaliased(static_cast<TTypeSymbol*>(s));
  return u && u->IsOfClass(TClassSymbol::StaticClass()) ? static_cast<TClassSymbol*>(u) : nullptr;
}

TInterfaceSymbol* AsInterface(TSymbol* s) {
  if (!s || !s->IsOfClass(TTypeSymbol::StaticClass())) return nullptr;
  TTypeSymbol* u = Unaliased(static_cast<TTypeSymbol*>(s));
  return u && u->IsOfClass(TInterfaceSymbol::StaticClass()) ? static_cast<TInterfaceSymbol*>(u) : nullptr;
}

TMethodSymbol* AsMethod(TSymbol* s) {
  return s && s->IsOfClass(TMethodSymbol::StaticClass()) ? static_cast<TMethodSymbol*>(s) : nullptr;
}

// The member that owns `s`, whatever its kind.
TCompositeTypeSymbol* OwnerOf(TSymbol* s) {
  // The lookups among members also find inherited ones. Callers compare this owner with their own
  // type to tell a true duplicate from an ancestor's member that may be hidden; null, for other
  // kinds of symbols, equals no owner.
  if (auto* m = AsMethod(s)) return m->OwnerType();
  if (s->IsOfClass(TFieldSymbol::StaticClass())) return static_cast<TFieldSymbol*>(s)->Owner();
  if (s->IsOfClass(TPropertySymbol::StaticClass())) return static_cast<TPropertySymbol*>(s)->Owner();
  if (s->IsOfClass(TClassVarSymbol::StaticClass())) return static_cast<TClassVarSymbol*>(s)->Owner();
  if (s->IsOfClass(TClassConstSymbol::StaticClass())) return static_cast<TClassConstSymbol*>(s)->Owner();
  return nullptr;
}

// "There is already a field ..." and its siblings, by the existing member.
const char16_t* DuplicateMessage(TSymbol* existing) {
  if (existing->IsOfClass(TPropertySymbol::StaticClass())) return kPropertyExists;
  if (existing->IsOfClass(TClassVarSymbol::StaticClass())) return kClassVarExists;
  if (existing->IsOfClass(TClassConstSymbol::StaticClass())) return kClassConstExists;
  if (existing->IsOfClass(TMethodSymbol::StaticClass())) return kMethodExists;
  return kFieldExists;
}

// Parameter lists equal for an override: count, types and names (ignoring
// case); var, const and lazy are not compared.
bool SameParamsForOverride(TFuncSymbol& a, TFuncSymbol& b) {
  if (a.ParamTotal() != b.ParamTotal()) return false;
  for (int32_t i = 0; i < a.ParamTotal(); ++i) {
    TParamSymbol* p = a.Param(i);
    TParamSymbol* q = b.Param(i);
    // Names count as well as types: a method declared with (a: Integer) cannot be overridden with
    // (b: Integer), but (A: Integer) is accepted.
    if (!IsSameType(p->SymType(), q->SymType()) || !SameTextFast(p->Name().view(), q->Name().view())) return false;
  }
  return true;
}

TTypeSymbol* ResultTypeOf(TFuncSymbol& f) { return f.Result() ? f.Result()->SymType() : nullptr; }

bool SameResult(TFuncSymbol& a, TFuncSymbol& b) {
  TTypeSymbol* x = ResultTypeOf(a);
  TTypeSymbol* y = ResultTypeOf(b);
  // Two routines without a result match each other; a routine with a result never matches one
  // without.
  if (!x || !y) return x == y;
  return IsSameType(x, y);
}

// While the value of a class constant or variable is read, the owner's
// members come first in scope, then the declaration's own scope.
class TMembersInScope {
 public:
  TMembersInScope(TzymProgram& prog, TCompositeTypeSymbol* owner) : prog_(prog) {
    // The new table holds no symbols itself. Its first parent is the member table and its second
    // the current one, and this order is what lets a member hide an outer name.
    auto table = MakeRef<TSymbolTable>(owner->Members());
    table->AppendParent(prog.CurrentTable);
    prog_.EnterSubTable(table.get());
  }
  // Restores the previous table on every way out of the block, so an instance must not outlive the
  // reading of the value it was made for.
  ~TMembersInScope() { prog_.LeaveSubTable(); }
  TMembersInScope(const TMembersInScope&) = delete;
  TMembersInScope& operator=(const TMembersInScope&) = delete;

 private:
  TzymProgram& prog_;
};

}  // namespace

// ---------------------------------------------------------------- classes

TTypeSymbol* TzymCompiler::ParseClassDecl(const UnicodeString& name, const TScriptPos& namePos, bool isStatic,
                                          bool isPartial) {
  // Finds or creates the class symbol, then returns at once for a forward declaration. Otherwise
  // it reads the modifiers, the ancestor and interfaces, and the members, and only then binds the
  // interfaces. Most errors are recorded while reading goes on, so the caller gets a class symbol
  // even for a faulty declaration.
  TClassSymbol* cls = nullptr;
  // True when this declaration completes a forward class or adds to a partial one. The same symbol
  // is then filled further, so types that already refer to it stay valid.
  bool continued = false;
  if (!name.IsEmpty()) {
    TSymbol* existing = Program->CurrentTable->LookupHere(name.view());
    // The test for the same symbol keeps aliases out: a name that is only an alias of a partial
    // class cannot be continued under that name.
    if (TClassSymbol* earlier = existing ? AsClass(existing) : nullptr;
        earlier && existing == earlier && (earlier->HasForwardDecl() || earlier->IsPartial())) {
      cls = earlier;
      continued = true;
    } else if (existing) {
      ErrorFmt(namePos, AsClass(existing) ? kClassAlreadyDefined : kNameExists, {name});
      // After a clash the members go into a class without a name, so they can still be read and
      // checked without touching the symbol that holds the name.
      cls = static_cast<TClassSymbol*>(KeepType(MakeRef<TClassSymbol>(UnicodeString(), CurrentUnit)));
    }
  }
  if (!cls) cls = static_cast<TClassSymbol*>(KeepType(MakeRef<TClassSymbol>(name, CurrentUnit)));

  // A forward declaration.
  if (Tok->NextIs(ttSEMI)) {
    if (continued && cls->HasForwardDecl()) ErrorFmt(namePos, kForwardTwice, {name});
    if (isPartial) cls->IncludeFlag(cfPartial);
    // A class that is already partial is not made forward again, since it may have members by now
    // and a forward class is refused as an ancestor.
    if (!continued || !cls->IsPartial()) cls->SetForwardDeclPos(namePos);
    return cls;
  }
  // Both flags must be taken before the forward mark is cleared below. A continued class that was
  // not forward can only have been found because it is partial.
  const bool wasForward = cls->HasForwardDecl();
  const bool wasPartial = continued && !wasForward;
  // From here on the class no longer looks incomplete, which is why the ancestor check further
  // down has to compare with `cls` itself to refuse a class that inherits from itself.
  cls->ClearForwardDeclPos();
  // A continued class is already in the table, and one without a name has nothing to be found by,
  // so neither is added.
  TTypeInScope scope(Program->CurrentTable, cls, !continued && !cls->Name().IsEmpty());
  // A class first declared here and interrupted is released.
  TForgetOnStop forget(Dict, continued ? nullptr : static_cast<TSymbol*>(cls));

  // The modifiers.
  TClassFlags written;
  // The modifiers are gathered apart from the class's flags, so that they can be compared with
  // those of an earlier part before they are merged. Where the caller passes isStatic, the word is
  // not looked for again.
  if (isStatic || Tok->Accept(ttSTATIC)) written.Include(cfStatic);
  if (Tok->Accept(ttABSTRACT))
    written.Include(cfDeclaredAbstract);
  else if (Tok->Accept(ttSEALED))
    written.Include(cfSealed);
  if (Tok->Accept(ttEXTERNAL)) {
    written.Include(cfExternal);
    if (Tok->NextIs(ttStrVal)) {
      cls->SetExternalAlias(Tok->CurrentToken()->TokenText);
      Tok->DropToken();
    }
  }
  if (isPartial || Tok->Accept(ttPARTIAL)) written.Include(cfPartial);
  // Only a part that is itself marked partial is compared. After a plain forward declaration it is
  // an error; otherwise the other four modifiers must agree both ways, so leaving out "static" is
  // as wrong as adding it.
  if (continued && written.Has(cfPartial)) {
    if (!wasPartial && !cls->IsPartial()) {
      Error(namePos, kNotPartial);
    } else {
      for (TClassFlag f : {cfStatic, cfDeclaredAbstract, cfSealed, cfExternal})
        if (written.Has(f) != cls->Flags().Has(f)) {
          Error(namePos, kPartialModifiers);
          break;
        }
    }
  }
  // Flags are only added here: a modifier given by an earlier part stays even if this one does not
  // repeat it.
  for (TClassFlag f : {cfStatic, cfDeclaredAbstract, cfSealed, cfExternal, cfPartial})
    if (written.Has(f)) cls->IncludeFlag(f);

  // The ancestor and the interfaces.
  auto* root = Program->TypTObject && Program->TypTObject->IsOfClass(TClassSymbol::StaticClass())
                   ? static_cast<TClassSymbol*>(Program->TypTObject)
                   : nullptr;
  auto* externalRoot = Program->TypObject && Program->TypObject->IsOfClass(TClassSymbol::StaticClass())
                           ? static_cast<TClassSymbol*>(Program->TypObject)
                           : nullptr;
  TClassSymbol* ancestor = nullptr;
  std::vector<TInterfaceSymbol*> interfaces;
  TScriptPos ancestorPos = CurPos();
  if (Tok->Accept(ttBLEFT)) {
    TScriptPos pos;
    ancestorPos = CurPos();
    TSymbol* sym = ParseTypeName(pos);
    if (TClassSymbol* c = AsClass(sym)) {
      // A forward class has no members to inherit yet, and a class cannot be its own ancestor. The
      // root class stands in so that the rest of the declaration can still be checked.
      if (c->HasForwardDecl() || c == cls) {
        ErrorFmt(pos, kClassIncomplete, {c->Name()});
        ancestor = root;
      } else {
        if (c->IsSealed()) ErrorFmt(pos, kSealed, {c->Name()});
        ancestor = c;
      }
    } else if (TInterfaceSymbol* i = AsInterface(sym)) {
      // The first name may be an interface: "class (IFoo, IBar)" descends from the root class and
      // implements both.
      interfaces.push_back(i);
      ancestor = root;
    } else {
      if (sym) ErrorFmt(pos, kNotAClass, {sym->Name()});
      ancestor = root;
    }
    while (Tok->Accept(ttCOMMA)) {
      TSymbol* next = ParseTypeName(pos);
      TInterfaceSymbol* i = AsInterface(next);
      if (!i) {
        if (next) ErrorFmt(pos, kNotAnInterface, {next->Name()});
      } else if (i->HasForwardDecl()) {
        ErrorFmt(pos, kInterfaceIncomplete, {i->Name()});
      } else if (std::find(interfaces.begin(), interfaces.end(), i) != interfaces.end()) {
        ErrorFmt(pos, kInterfaceTwice, {i->Name()});
      } else {
        interfaces.push_back(i);
      }
    }
    Require(ttBRIGHT, u"\")\" expected.");
  } else if (continued && cls->ParentClass()) {
    // A later part may leave out the list in parentheses and keeps the ancestor that an earlier
    // part set.
    ancestor = cls->ParentClass();
  } else {
    ancestor = cls->Flags().Has(cfExternal) ? externalRoot : root;
  }

  // Null if the program has no root class of the kind needed; the class then stays without an
  // ancestor.
  if (ancestor) {
    if (cls->Flags().Has(cfExternal) && ancestor != externalRoot && !ancestor->IsExternal())
      Error(ancestorPos, kExternalRoot);
    // Static classes descend from static ones, with the root class as the only exception, since a
    // static class without a written ancestor gets it as its parent.
    if (cls->Flags().Has(cfStatic) && ancestor != root && !ancestor->IsStatic())
      ErrorFmt(ancestorPos, kNotStaticAncestor, {ancestor->Name()});
    // The ancestor is set once. A later part may name it again, but a different one is an error
    // and leaves the first in place.
    if (cls->ParentClass()) {
      if (cls->ParentClass() != ancestor) Error(ancestorPos, kAncestorMismatch);
    } else if (!(cls->Flags().Has(cfExternal) && !ancestor->IsExternal())) {
      // An external class is not linked to an ancestor that is not external.
      cls->SetAncestor(ancestor);
    }
  }

  // The members.
  if (!Tok->NextIs(ttSEMI)) {
    // A ";" in place of the members ends a class without a body, as in "class (TBase);", so no END
    // is read for it. Members that come before any visibility word are published.
    TzymVisibility visibility = cvPublished;
    // Lets a class open with "published" without a hint, although that is the visibility it starts
    // with. From the second specifier on, repeating the current one is called redundant.
    bool firstVisibility = true;
    static const TTokenTypes kMemberStarts{ttCONST,   ttPROPERTY,  ttFUNCTION, ttPROCEDURE, ttCONSTRUCTOR,
                                           ttDESTRUCTOR, ttMETHOD, ttCLASS,    ttPRIVATE,   ttPROTECTED,
                                           ttPUBLIC,  ttPUBLISHED};
    while (Tok->HasMore()) {
      if (Tok->NextIs(ttALEFT)) {
        ParseAttributes();
        continue;
      }
      const TScriptPos at = CurPos();
      // Each case goes on with the next member through `continue`, so only a token that starts
      // none of these reaches the code after the switch.
      TTokenType t = Tok->AcceptIn(kMemberStarts);
      switch (t) {
        case ttCONST:
          ParseClassConst(cls, visibility);
          continue;
        case ttPROPERTY:
          ParseProperty(cls, visibility);
          continue;
        case ttFUNCTION:
        case ttPROCEDURE:
        case ttCONSTRUCTOR:
        case ttDESTRUCTOR:
        case ttMETHOD:
          ParseMethodDecl(at, cls, false, visibility, RoutineKindOf(t));
          continue;
        case ttCLASS: {
          if (Tok->Accept(ttVAR)) {
            ParseClassVar(cls, visibility);
          } else if (Tok->Accept(ttCONST)) {
            ParseClassConst(cls, visibility);
          } else if (TTokenType k = Tok->AcceptIn({ttFUNCTION, ttPROCEDURE, ttMETHOD})) {
            ParseMethodDecl(at, cls, true, visibility, RoutineKindOf(k));
          } else if (Tok->Accept(ttOPERATOR)) {
            ParseClassOperator(cls);
          } else if (Tok->Accept(ttPROPERTY)) {
            ParseProperty(cls, visibility, true);
          } else {
            Stop(CurPos(), u"PROCEDURE or FUNCTION expected");
          }
          continue;
        }
        case ttPRIVATE:
        case ttPROTECTED:
        case ttPUBLIC:
        case ttPUBLISHED: {
          const TzymVisibility v = t == ttPRIVATE     ? cvPrivate
                                   : t == ttPROTECTED ? cvProtected
                                   : t == ttPUBLIC    ? cvPublic
                                                      : cvPublished;
          if (v == visibility && !firstVisibility)
            Msgs->AddHintFmt(at, kRedundantVisibility, {UnicodeString(TokenDisplayText(t))}, hlStrict);
          firstVisibility = false;
          visibility = v;
          continue;
        }
        default:
          break;
      }
      // A name starts a list of fields. Anything else ends the loop and must be END, which is
      // checked after it.
      if (!Tok->NextIsName()) break;
      ParseClassFields(cls, visibility);
      // The last field before END may go without its semicolon.
      if (!Tok->NextIs(ttEND)) ExpectSemicolon();
    }
    Require(ttEND, u"END expected");
    // Attributes are read ahead of the member they belong to, so some may be left over when END
    // comes first.
    CheckDanglingAttributes();
  }

  // This has to wait until the members are read, because the interfaces' methods are matched with
  // those of the class. A missing one is reported at the list of ancestors, where the interface
  // was asked for.
  for (TInterfaceSymbol* intf : interfaces) {
    TMethodSymbol* missing = nullptr;
    if (!cls->AddInterface(intf, cvPrivate, &missing) && missing)
      ErrorFmt(ancestorPos, kMissingInterfaceMethod, {missing->Name(), intf->Name()});
  }
  cls->RefreshInterfaceSlots();
  return cls;
}

// Reads one list of names with a single type and an optional default that all of them share: "A,
// B: Integer = 5" makes two fields that both start with 5.
void TzymCompiler::ParseClassFields(TClassSymbol* cls, TzymVisibility visibility) {
  std::vector<UnicodeString> names;
  std::vector<TScriptPos> positions;
  ParseNameList(names, positions, 0);
  Require(ttCOLON, u"Colon \":\" expected");
  TTypeSymbol* type = ParseType(UnicodeString(), tcMember);
  TData defaults;
  if (Tok->NextIn({ttEQ, ttASSIGN})) {
    Tok->DropToken();
    const TScriptPos valuePos = CurPos();
    Ref<TTypedExpr> value = ParseExpression(type);
    value = ConvertForAssign(valuePos, type, std::move(value), true);
    // A constant is evaluated only while the compilation has no errors at all. Otherwise the data
    // stays empty, and the fields are made without a default.
    if (!value->HasConstantValue())
      Error(valuePos, u"Constant expression expected");
    else if (!Msgs->ErrorsFound())
      defaults = EvaluateDefault(valuePos, type, value);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    // Only a member of this very class is a duplicate; an ancestor's field of the same name may be
    // hidden. The field is added even after the error.
    if (TSymbol* existing = cls->Members()->Lookup(names[i].view(), cvPrivate); existing && OwnerOf(existing) == cls)
      ErrorFmt(positions[i], DuplicateMessage(existing), {names[i]});
    auto field = MakeRef<TFieldSymbol>(names[i], type, visibility);
    if (defaults.Length() > 0) field->SetDefaultValue(defaults);
    cls->AddField(field.get());
    NoteSymbol(field.get(), positions[i], {ukDeclaration});
  }
}

// A class variable needs a type, a value or both. Its storage is global, so it is allocated and
// initialised through the main program, even when the class is declared within another one.
void TzymCompiler::ParseClassVar(TCompositeTypeSymbol* owner, TzymVisibility visibility) {
  std::vector<UnicodeString> names;
  std::vector<TScriptPos> positions;
  ParseNameList(names, positions, 0);
  TTypeSymbol* type = nullptr;
  Ref<TTypedExpr> value;
  TScriptPos valuePos;
  if (Tok->Accept(ttCOLON)) type = ParseType(UnicodeString(), tcMember);
  if (Tok->NextIn({ttEQ, ttASSIGN})) {
    Tok->DropToken();
    valuePos = CurPos();
    TMembersInScope members(*Program, owner);
    value = ParseExpression(type);
    // Without a written type the value gives it: "class var Count := 0" declares an Integer.
    if (!type) type = value->ExprType();
  }
  // Reached with neither a type nor a value that has one. Variant stands in, so that the variables
  // can still be allocated and later uses of them resolve.
  if (!type) {
    Error(CurPos(), u"Colon \":\" expected");
    type = Program->TypVariant;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (TSymbol* existing = owner->Members()->Lookup(names[i].view(), cvPrivate); existing && OwnerOf(existing) == owner)
      ErrorFmt(positions[i], DuplicateMessage(existing), {names[i]});
    auto var = MakeRef<TClassVarSymbol>(names[i], type, visibility);
    var->AllocateIn(MainProgram->GlobalCellAllocator);
    owner->AddClassVar(var.get());
    // The class variable's cell is global: its first value is set with the
    // program's other initialisations.
    Ref<TDataExpr> target = VarNode(var.get());
    // Each name gets its own statement, in the order written. The value is shared by all of them,
    // so it must not be moved into the first assignment. Without a value the statement only brings
    // the cell to its initial state.
    if (value)
      MainProgram->InitBlock->AddStatement(BuildAssignment(valuePos, ttASSIGN, target, value));
    else
      MainProgram->InitBlock->AddStatement(MakeRef<TInitDataExpr>(positions[i], target));
  }
  ExpectSemicolon();
}

// A constant declaration as anywhere else, but a member of `owner`, and
// its value may also follow ":=".
void TzymCompiler::ParseClassConst(TCompositeTypeSymbol* owner, TzymVisibility visibility) {
  // A missing name or "=" stops the compilation here, while most other mistakes in members are
  // recorded and passed over.
  const TScriptPos pos = CurPos();
  if (!Tok->NextIsName()) Stop(pos, u"Name expected");
  UnicodeString name = Tok->CurrentToken()->TokenText;
  Tok->DropToken();
  TTypeSymbol* type = nullptr;
  if (Tok->Accept(ttCOLON)) type = ParseType(UnicodeString(), tcConstant);
  if (!Tok->Accept(ttEQ) && !Tok->Accept(ttASSIGN)) Stop(CurPos(), u"\"=\" expected");
  TData data;
  {
    // Lets a constant use the earlier ones of its type, as in "const A = 1; const B = A + 1;". The
    // block ends this scope before the new constant is added.
    TMembersInScope members(*Program, owner);
    data = ParseConstantValue(type);
  }
  if (TSymbol* existing = owner->Members()->Lookup(name.view(), cvPrivate); existing && OwnerOf(existing) == owner)
    ErrorFmt(pos, DuplicateMessage(existing), {name});
  auto constant = MakeRef<TClassConstSymbol>(name, type, data, 0, visibility);
  owner->AddConst(constant.get());
  ExpectSemicolon();
}

// ---------------------------------------------------------------- method headers

TMethodSymbol* TzymCompiler::ParseMethodDecl(const TScriptPos& pos, TCompositeTypeSymbol* owner, bool classMethod,
                                             TzymVisibility visibility, TRoutineKind kind) {
  (void)pos;
  // The directives are tried once each in a fixed order: reintroduce, overload, virtual or
  // override or abstract, default, final, static, external, deprecated. One written out of order
  // is not taken here and is left to the caller. The method joins its owner only after them, so
  // the checks see just the members declared before it.
  TClassSymbol* parent = nullptr;
  if (owner->IsOfClass(TClassSymbol::StaticClass())) parent = static_cast<TClassSymbol*>(owner)->ParentClass();
  const TScriptPos namePos = CurPos();
  UnicodeString name;
  if (Tok->NextIsName()) {
    name = Tok->CurrentToken()->TokenText;
    Tok->DropToken();
  } else {
    // Reading goes on with an empty name, for which no existing member is looked up.
    Error(namePos, u"Name expected");
  }
  TMethodSymbol* found = nullptr;
  // May be a method of the owner or an inherited one; the two cases are told apart below. Another
  // kind of member is a clash only if the owner itself has it.
  if (TSymbol* existing = name.IsEmpty() ? nullptr : owner->Members()->Lookup(name.view(), cvPrivate)) {
    if (TMethodSymbol* m = AsMethod(existing))
      found = m;
    else if (OwnerOf(existing) == owner)
      ErrorFmt(namePos, DuplicateMessage(existing), {name});
  }
  if (owner->IsStatic() && !classMethod) ErrorFmt(namePos, kStaticClassInstantiation, {owner->Name()});

  auto method = MakeRef<TSourceMethodSymbol>(name, kind, owner, visibility, classMethod, int16_t(1));
  method->SetDeclarationPosition(namePos);
  ParseParams(*method, nullptr);
  ParseResultType(*method, kind);
  ExpectSemicolon();
  // Set while the method would hide a virtual one without saying so. Each directive that explains
  // the relation clears it, and what is left at the end becomes a warning.
  bool overlaps = found && found->IsVirtual();

  if (Tok->Accept(ttREINTRODUCE)) {
    if (!overlaps) ErrorFmt(namePos, kNotOverlapping, {name});
    method->SetIsReintroduce(true);
    ExpectSemicolon();
    overlaps = false;
  }

  // The owner's own methods of that name.
  auto ownSameSignature = [&]() -> TMethodSymbol* {
    TMethodSymbol* same = nullptr;
    // Looks only at the owner's own methods, and stops at the first one whose parameters a call
    // could not tell from the new method's.
    owner->Members()->ForEachHereNamed(name.view(), [&](TSymbol* s) {
      TMethodSymbol* m = AsMethod(s);
      if (m && m != method.get() && !ParamListsDistinguishable(*m->Params(), *method->Params())) same = m;
      return same != nullptr;
    });
    return same;
  };
  if (Tok->NextIs(ttOVERLOAD)) {
    Tok->DropToken();
    if (ownSameSignature()) ErrorFmt(namePos, kAmbiguousOverload, {name});
    method->SetOverloaded(true);
    ExpectSemicolon();
    overlaps = false;
  } else if (found) {
    // Recorded whether the method found is inherited or the owner's own, unless "overload" was
    // written.
    method->SetHidesInherited(found);
    if (found->OwnerType() == owner) {
      if (ownSameSignature()) {
        ErrorFmt(namePos, kMethodExists, {name});
      } else if (Tok->NextIs(ttOVERRIDE) && parent && parent->MatchingMethod(method.get(), cvProtected)) {
        method->SetOverloaded(true);
      } else {
        ErrorFmt(namePos, kMustBeOverloaded, {name});
        // Marked in spite of the error, so that the methods of this name are treated as overloads
        // from here on.
        method->SetOverloaded(true);
      }
      overlaps = false;
    }
  }

  bool overridden = false;
  if (owner->PermitsVirtualMethods()) {
    if (Tok->Accept(ttVIRTUAL)) {
      // Only a hint: the method still becomes virtual.
      if (visibility == cvPrivate) Hint(namePos, kPrivateVirtual, hlNormal);
      method->SetIsVirtual(true);
      ExpectSemicolon();
      // "abstract" is accepted only right after "virtual"; on its own it is reported further down.
      if (Tok->Accept(ttABSTRACT)) {
        method->SetIsAbstract(true);
        ExpectSemicolon();
      }
      overlaps = false;
    } else if (Tok->Accept(ttOVERRIDE)) {
      // A lookup by name alone may have found a sibling overload in the same class, so an
      // overloaded method is matched against the parent's methods by its parameters instead.
      TMethodSymbol* inherited = found;
      if (method->Overloaded() && parent) inherited = parent->MatchingMethod(method.get(), cvProtected);
      if (!inherited) {
        ErrorFmt(namePos, kNoOverrideTarget, {name});
      } else if (!inherited->IsVirtual()) {
        // The checks form one chain, so only the first thing that rules out the override is
        // reported. The later ones rely on the earlier ones: `inherited` is known not to be null
        // from here on.
        ErrorFmt(namePos, kNotVirtual, {name});
      } else if (inherited->Kind() != kind) {
        ErrorFmt(namePos, kOverrideKind, {UnicodeString(RoutineKindWord(inherited->Kind())),
                                          UnicodeString(RoutineKindWord(kind))});
      } else if (inherited->IsClassMethod() != classMethod) {
        Error(namePos, kOverrideClassInstance);
      } else if (!SameResult(*inherited, *method)) {
        Error(namePos, kOverrideResult);
      } else if (!SameParamsForOverride(*inherited, *method)) {
        Error(namePos, kOverrideParams);
      } else if (inherited->IsFinal()) {
        ErrorFmt(namePos, kOverrideFinal, {name});
      } else {
        method->SetOverride(inherited);
        // Only an override that passed every check counts, and "final" below depends on it. A
        // refused override followed by "final" therefore gives a second error.
        overridden = true;
      }
      overlaps = false;
      ExpectSemicolon();
    } else if (Tok->Accept(ttABSTRACT)) {
      Error(namePos, kAbstractNotVirtual);
      ExpectSemicolon();
    }
  }

  if (Tok->Accept(ttDEFAULT)) {
    if (kind != rkConstructor) {
      Error(namePos, kDefaultNotConstructor);
    } else {
      // The new method is not yet in the member table, so it cannot be found as the existing
      // default here.
      TMethodSymbol* existingDefault = nullptr;
      for (TSymbol* s : owner->Members()->ReverseSymbols())
        if (TMethodSymbol* m = AsMethod(s); m && m->IsDefault()) existingDefault = m;
      if (existingDefault)
        ErrorFmt(namePos, kDefaultTwice, {owner->Name(), existingDefault->Name()});
      else
        method->SetIsDefault(true);
    }
    ExpectSemicolon();
  }
  if (owner->PermitsVirtualMethods() && Tok->Accept(ttFINAL)) {
    if (!overridden)
      Error(namePos, kFinalWithoutOverride);
    else
      method->SetIsFinal();
    ExpectSemicolon();
  }
  if (Tok->Accept(ttSTATIC)) {
    // "static" is for class methods that are neither virtual nor constructors nor destructors. It
    // is tested after virtual and override because it depends on their outcome.
    if (!classMethod || method->IsVirtual() || (kind != rkFunction && kind != rkProcedure && kind != rkMethod))
      Error(namePos, kStaticMethod);
    else
      method->SetIsStatic();
    ExpectSemicolon();
  }
  if (Tok->Accept(ttEXTERNAL)) {
    if (!owner->IsExternal()) ErrorFmt(namePos, kNotExternal, {method->FullName()});
    method->SetExternal(true);
    ParseExternalName(*method);
  }
  if (Tok->Accept(ttDEPRECATED)) ParseDeprecated(*method);
  // Given only now, when all the directives that could have explained the overlap have been read.
  if (overlaps) WarningFmt(namePos, kOverlaps, {name});

  // Added before a body is read, so that the body can call its own method by name.
  owner->AddMethod(method.get());
  NoteSymbol(method.get(), namePos, {ukDeclaration});
  if (Tok->Accept(ttEMPTY)) {
    // An empty body: the method does nothing.
    ExpectSemicolon();
    // A body with a single null statement, so the method has an implementation although no code
    // was written for it.
    auto body = MakeRef<TzymProcedure>(*Program);
    body->AttachTo(method.get());
    body->MainBlock = MakeRef<TNullExpr>(namePos);
  } else if (TTokenType start = Tok->NextIn({ttBEGIN, ttREQUIRE})) {
    TzymSourceContext* region = BeginRegion(CurPos(), method.get(), start);
    ParseProcBody(method.get());
    EndRegion(region, RegionEnd(), start);
    ExpectSemicolon();
  }
  return method.get();
}

// Returns the method whose body follows. It is the declared symbol wherever one matches, so the
// body belongs to the method that calls already refer to; after an error it is a substitute that
// lets the body still be read.
TMethodSymbol* TzymCompiler::ParseMethodImpl(TCompositeTypeSymbol* owner, TRoutineKind kind, bool classMethod) {
  Require(ttDOT, u"Dot \".\" expected");
  const TScriptPos namePos = CurPos();
  if (!Tok->NextIsName()) Stop(namePos, u"Name expected");
  UnicodeString name = Tok->CurrentToken()->TokenText;
  Tok->DropToken();

  // Only the type's own methods qualify: an inherited one must be implemented under the name of
  // the type that declares it.
  TMethodSymbol* declared = AsMethod(owner->Members()->LookupHere(name.view()));
  if (!declared) {
    ErrorFmt(namePos, kNotAMethodOf, {name, owner->Name()});
    // The unknown method is made from this header and added to the type, so its body can be read
    // and later uses of the name find something.
    auto method = MakeRef<TSourceMethodSymbol>(name, kind, owner, cvPublic, classMethod, int16_t(1));
    method->SetDeclarationPosition(namePos);
    if (!Tok->NextIs(ttSEMI)) {
      ParseParams(*method, nullptr);
      ParseResultType(*method, kind);
    }
    ExpectSemicolon();
    owner->AddMethod(method.get());
    return method.get();
  }

  // The header may be cut down to the name, as in "procedure TFoo.Bar;", and then takes its
  // parameters and result from the declaration.
  if (!Tok->NextIs(ttSEMI)) {
    // A header that gives only a result type is not compared with the parameters of the
    // declaration; one with a parameter list must agree with it.
    const bool hadParams = Tok->NextIs(ttBLEFT);
    // Serves for the comparison only: when a declared method fits, this symbol is dropped and the
    // declared one is returned.
    auto written = MakeRef<TSourceMethodSymbol>(name, kind, owner, cvPublic, classMethod, int16_t(1));
    ParseParams(*written, declared->Params());
    if (Tok->NextIs(ttCOLON)) ParseResultType(*written, kind);
    if (!Tok->Accept(ttSEMI)) Warning(CurPos(), u"\";\" expected.");
    // For an overloaded name the first method found is not enough: the written parameters pick the
    // declaration that is meant.
    if (declared->Overloaded()) {
      TMethodSymbol* match = nullptr;
      owner->Members()->ForEachHereNamed(name.view(), [&](TSymbol* s) {
        TMethodSymbol* m = AsMethod(s);
        if (m && !ParamListsDistinguishable(*m->Params(), *written->Params())) match = m;
        return match != nullptr;
      });
      if (match) {
        declared = match;
      } else {
        // The body is still read, into a method no class lists.
        ErrorFmt(namePos, kNoOverloadDeclared, {name});
        // No class holds this method, so the main program's base table has to keep it alive once
        // the local reference ends.
        MainProgram->BaseTable->KeepSymbol(written.get());
        return written.get();
      }
    } else if (hadParams) {
      CheckForwardSignature(*declared, *written, true);
    }
  } else {
    Tok->DropToken();
  }

  // "class" must be written at both places or at neither. This and the following checks only
  // record errors, and the declared method is returned in any case.
  if (declared->IsClassMethod() && !classMethod)
    Error(namePos, kShouldStartWithClass);
  else if (!declared->IsClassMethod() && classMethod)
    Error(namePos, kShouldNotStartWithClass);
  CheckForwardKind(declared->Kind(), kind);
  if (declared->IsAbstract()) ErrorFmt(namePos, kAbstractImplemented, {owner->Name(), name});
  NoteSymbol(declared, namePos, {ukImplementation});
  return declared;
}

// ---------------------------------------------------------------- properties

// An accessor of a class property: a class variable or constant, or a class
// method; a field or an instance method needs an object the class name lacks.
void TzymCompiler::CheckClassLevelAccessor(TSymbol* accessor, const TScriptPos& at, const char16_t* notStatic) {
  if (TMethodSymbol* m = AsMethod(accessor)) {
    if (!m->IsClassMethod()) Error(at, notStatic);
  } else if (accessor->IsOfClass(TFieldSymbol::StaticClass())) {
    Error(at, kFieldNeedsObject);
  }
}

// Reads the parts in a fixed order: name, index parameters, type, index value, accessors, then
// "default" and "deprecated". Accessors are looked up as soon as they are read, so the fields and
// methods they name have to be declared before the property.
void TzymCompiler::ParseProperty(TCompositeTypeSymbol* owner, TzymVisibility visibility, bool classLevel) {
  // Called after "property": the region starts at that keyword.
  TzymSourceContext* region = BeginRegion(Tok->LastTestPos(), nullptr, ttPROPERTY);
  const TScriptPos namePos = CurPos();
  if (!Tok->NextIsName()) Stop(namePos, u"Name expected");
  UnicodeString name = Tok->CurrentToken()->TokenText;
  Tok->DropToken();
  if (TSymbol* existing = owner->Members()->Lookup(name.view(), cvPrivate)) {
    const bool property = existing->IsOfClass(TPropertySymbol::StaticClass());
    // An inherited property may be declared anew, but any other inherited member of that name is a
    // clash, unlike with fields, which may hide one.
    if (!property || OwnerOf(existing) == owner) ErrorFmt(namePos, DuplicateMessage(existing), {name});
  }

  // The index parameters, kept in a routine symbol while the accessors are
  // checked against them.
  auto indexes = MakeRef<TFuncSymbol>(UnicodeString(), rkProcedure, int16_t(-1));
  if (Tok->Accept(ttALEFT)) {
    // Empty brackets are reported here and the "]" is then taken by the next test, so reading goes
    // on with the type.
    if (Tok->NextIs(ttARIGHT)) Error(CurPos(), u"Parameters expected");
    if (!Tok->Accept(ttARIGHT)) {
      do {
        const bool byVar = Tok->Accept(ttVAR);
        const bool byConst = !byVar && Tok->Accept(ttCONST);
        std::vector<UnicodeString> names;
        std::vector<TScriptPos> positions;
        ParseNameList(names, positions, 0);
        Require(ttCOLON, u"Colon \":\" expected");
        TTypeSymbol* type = ParseType(UnicodeString(), tcParameter);
        // Each name becomes a parameter of its own: "[x, y: Integer]" counts as two when the
        // accessors are checked.
        for (const UnicodeString& n : names) {
          Ref<TParamSymbol> p;
          if (byVar)
            p = MakeRef<TVarParamSymbol>(n, type);
          else if (byConst)
            p = MakeRef<TConstParamSymbol>(n, type);
          else
            p = MakeRef<TParamSymbol>(n, type);
          indexes->AddParam(p.get());
        }
      } while (Tok->Accept(ttSEMI));
      Require(ttARIGHT, u"\"]\" expected");
    }
  }
  Require(ttCOLON, u"Colon \":\" expected");
  TTypeSymbol* type = ParseType(UnicodeString(), tcMember);
  auto prop = MakeRef<TPropertySymbol>(name, type, visibility);

  TTypeSymbol* indexType = nullptr;
  if (Tok->Accept(ttINDEX)) {
    const TScriptPos indexPos = CurPos();
    Ref<TTypedExpr> value = ParseExpression(nullptr);
    // The index value is stored as data when the property is declared, so an expression known only
    // at run time is refused. indexType then stays null, and the accessors are checked as if no
    // index had been written.
    if (!value->HasConstantValue() || !value->ExprType()) {
      Error(indexPos, u"Constant expression expected");
    } else {
      indexType = value->ExprType();
      TData cells = ConstantData(value, indexType, indexPos);
      prop->SetIndex(cells, 0, indexType);
    }
  }
  const int32_t indexCount = indexes->ParamTotal();
  // Whether a method takes the index parameters, then the index value, then
  // `extra` further parameters of which the first has type `valueType`.
  // The Self of a record's or helper's method is its first parameter.
  auto acceptsIndexes = [&](TMethodSymbol& m, int32_t extra, TTypeSymbol* valueType) {
    const int32_t first = m.ParamTotal() > 0 && m.Param(0) == m.SelfSymbol() ? 1 : 0;
    // For "Items[i: Integer]: String index 3", a read method needs 1 + 1 + 0 = 2 parameters and a
    // write method 1 + 1 + 1 = 3, the last of them a String.
    const int32_t want = indexCount + (indexType ? 1 : 0) + extra;
    if (m.ParamTotal() - first != want) return false;
    for (int32_t i = 0; i < indexCount; ++i)
      if (!IsSameType(m.Param(first + i)->SymType(), indexes->Param(i)->SymType())) return false;
    if (indexType && !IsSameType(m.Param(first + indexCount)->SymType(), indexType)) return false;
    if (extra > 0 && !IsSameType(m.Param(first + want - 1)->SymType(), valueType)) return false;
    return true;
  };
  // A read accessor that is no field or method stops the declaration; a
  // write accessor is only an error (none), and reading goes on.
  auto accessor = [&](bool reading) -> TSymbol* {
    const TScriptPos at = CurPos();
    if (!Tok->NextIsName()) Stop(at, u"Name expected");
    UnicodeString member = Tok->CurrentToken()->TokenText;
    Tok->DropToken();
    TSymbol* s = owner->Members()->Lookup(member.view(), cvPrivate);
    // A property cannot serve as the accessor of another property and is treated like a name that
    // was not found.
    if (!s || s->IsOfClass(TPropertySymbol::StaticClass())) {
      if (reading) StopFmt(at, kFieldMethodNotFound, {member});
      ErrorFmt(at, kFieldMethodNotFound, {member});
      return nullptr;
    }
    return s;
  };

  bool any = false;
  if (Tok->Accept(ttREAD)) {
    any = true;
    const TScriptPos at = CurPos();
    TSymbol* s = accessor(true);
    if (TMethodSymbol* m = AsMethod(s)) {
      // A read method must return exactly the type of the property; one that merely converts to it
      // is refused.
      if (!m->Result() || !IsSameType(ResultTypeOf(*m), type))
        ErrorFmt(at, kIncompatibleAccessor, {s->Name()});
      else if (!acceptsIndexes(*m, 0, nullptr))
        ErrorFmt(at, kIncompatibleParams, {s->Name()});
    } else {
      // What is not a method here is a value such as a field, class variable or class constant. It
      // has the type of the property but no way to take index parameters.
      TTypeSymbol* t = static_cast<TValueSymbol*>(s)->SymType();
      if (!IsSameType(t, type)) ErrorFmt(at, kIncompatibleAccessor, {s->Name()});
      if (indexCount > 0) Error(at, u"Function expected");
    }
    if (classLevel) CheckClassLevelAccessor(s, at, kReadNotClassLevel);
    // Set even after an error, so that later uses of the property do not fail again for want of a
    // read access.
    prop->SetReadAccess(s);
    NoteSymbol(s, at, {ukReference, ukRead});
  }
  if (Tok->Accept(ttWRITE)) {
    any = true;
    const TScriptPos at = CurPos();
    if (TSymbol* s = accessor(false)) {
      if (TMethodSymbol* m = AsMethod(s)) {
        // The new value arrives as the last parameter, after the indexes and the index value, so a
        // method that returns something is refused.
        if (m->Result())
          Error(at, u"Procedure expected");
        else if (!acceptsIndexes(*m, 1, type))
          ErrorFmt(at, kIncompatibleParams, {s->Name()});
      } else if (s->IsOfClass(TConstSymbol::StaticClass())) {
        ErrorFmt(at, u"Constant \"%s\" cannot be written to", {s->Name()});
      } else if (!IsSameType(static_cast<TValueSymbol*>(s)->SymType(), type)) {
        ErrorFmt(at, kIncompatibleWriteField, {s->Name()});
      }
      if (classLevel) CheckClassLevelAccessor(s, at, kWriteNotClassLevel);
      prop->SetWriteAccess(s);
      NoteSymbol(s, at, {ukReference, ukWrite});
    }
  }
  if (!any) Error(CurPos(), kNeitherReadNorWrite);
  ExpectSemicolon();
  // The region ends right after the declaration's last ";", before the
  // scan looks ahead for "default" or "deprecated".
  TScriptPos end = Tok->ScanPos();

  // The index parameters pass to the property only now, as the accessor checks above still read
  // them from the temporary routine.
  for (int32_t i = 0; i < indexCount; ++i) prop->AddIndexParam(indexes->Param(i));
  owner->AddProperty(prop.get());
  NoteSymbol(prop.get(), namePos, {ukDeclaration});
  if (region) region->SetSymbol(prop.get());

  // Only a property with index parameters can be the default one. For any other the word is not
  // taken here and stays for the caller to deal with.
  if (indexCount > 0 && Tok->NextIs(ttDEFAULT)) {
    const TScriptPos at = CurPos();
    Tok->DropToken();
    ExpectSemicolon();
    // The region grows with each directive that is read, here and for "deprecated" below.
    end = Tok->ScanPos();
    if (!owner->PermitsDefaultProperty())
      Error(at, kNoDefaultProperty);
    else if (TPropertySymbol* existing = owner->DefaultProperty())
      ErrorFmt(at, kDefaultPropertyTwice, {owner->Name(), existing->Name()});
    else
      owner->SetDefaultProperty(prop.get());
  }
  if (Tok->Accept(ttDEPRECATED)) {
    if (Tok->NextIs(ttStrVal)) {
      prop->SetDeprecationText(Tok->CurrentToken()->TokenText);
      Tok->DropToken();
    } else {
      // The same mark that WarnDeprecated knows for a deprecation without a text.
      prop->SetDeprecationText(UnicodeString(u"!"));
    }
    ExpectSemicolon();
    end = Tok->ScanPos();
  }
  EndRegion(region, end, ttPROPERTY);
}

// ---------------------------------------------------------------- records and helpers

void TzymCompiler::ParseRecordMember(TRecordSymbol* record, TTokenType t, TzymVisibility visibility,
                                     const TScriptPos& at) {
  // The caller has already taken the token `t`, and for "class" only that word, so what follows it
  // is read here. Constructors, destructors and class operators are not among the members handled,
  // and a token that fits no case does nothing.
  switch (t) {
    case ttCONST:
      ParseClassConst(record, visibility);
      return;
    case ttPROPERTY:
      ParseProperty(record, visibility);
      return;
    case ttPROCEDURE:
    case ttFUNCTION:
    case ttMETHOD:
      ParseMethodDecl(at, record, false, visibility, RoutineKindOf(t));
      return;
    case ttCLASS:
      if (Tok->Accept(ttVAR))
        ParseClassVar(record, visibility);
      else if (Tok->Accept(ttCONST))
        ParseClassConst(record, visibility);
      else if (TTokenType k = Tok->AcceptIn({ttFUNCTION, ttPROCEDURE, ttMETHOD}))
        ParseMethodDecl(at, record, true, visibility, RoutineKindOf(k));
      else if (Tok->Accept(ttPROPERTY))
        ParseProperty(record, visibility, true);
      else
        Stop(CurPos(), u"PROCEDURE or FUNCTION expected");
      return;
    default:
      return;
  }
}

// Reads "for", the helped type and the members up to END. A type that does not suit the kind of
// helper is reported, but the helper is still made over it, so its members are checked too.
TTypeSymbol* TzymCompiler::ParseHelperDecl(const UnicodeString& name, TTokenType kind) {
  Require(ttFOR, u"FOR expected");
  const TScriptPos typePos = CurPos();
  TTypeSymbol* helped = ParseType(UnicodeString(), tcHelper);
  TTypeSymbol* bare = Unaliased(helped);
  if (bare->IsOfClass(TFuncSymbol::StaticClass())) {
    Error(typePos, u"Helpers not allowed for delegates or function pointers");
  } else if (kind == ttRECORD) {
    // A record helper may also extend a base type such as Integer.
    if (!bare->IsOfClass(TRecordSymbol::StaticClass()) && !bare->IsOfClass(TBaseSymbol::StaticClass()))
      Error(typePos, u"Record type expected");
  } else if (kind == ttCLASS) {
    // A class helper takes a class or a class reference type. A helper declared with none of the
    // three kinds accepts any type except routine types, which were refused first.
    if (!bare->IsOfClass(TClassSymbol::StaticClass()) && !bare->IsOfClass(TClassOfSymbol::StaticClass()))
      Error(typePos, u"Class reference expected");
  } else if (kind == ttINTERFACE) {
    if (!bare->IsOfClass(TInterfaceSymbol::StaticClass())) Error(typePos, u"Interface expected");
  }
  auto* helper = static_cast<THelperSymbol*>(KeepType(MakeRef<THelperSymbol>(name, CurrentUnit, helped)));
  TForgetOnStop forget(Dict, helper);

  // Helpers start as public, where classes start as published.
  TzymVisibility visibility = cvPublic;
  // Constructors, destructors and fields have no place in a helper: a plain name ends the loop,
  // and the END expected after it reports the problem.
  static const TTokenTypes kMemberStarts{ttCONST,  ttPROPERTY, ttFUNCTION,  ttPROCEDURE, ttMETHOD,
                                         ttCLASS,  ttPRIVATE,  ttPROTECTED, ttPUBLIC,    ttPUBLISHED};
  while (Tok->HasMore()) {
    const TScriptPos at = CurPos();
    TTokenType t = Tok->AcceptIn(kMemberStarts);
    switch (t) {
      case ttCONST:
        ParseClassConst(helper, visibility);
        continue;
      case ttPROPERTY:
        ParseProperty(helper, visibility);
        continue;
      case ttFUNCTION:
      case ttPROCEDURE:
      case ttMETHOD:
        ParseMethodDecl(at, helper, false, visibility, RoutineKindOf(t));
        continue;
      case ttCLASS:
        if (Tok->Accept(ttVAR))
          ParseClassVar(helper, visibility);
        else if (Tok->Accept(ttCONST))
          ParseClassConst(helper, visibility);
        else if (TTokenType k = Tok->AcceptIn({ttFUNCTION, ttPROCEDURE, ttMETHOD}))
          ParseMethodDecl(at, helper, true, visibility, RoutineKindOf(k));
        else if (Tok->Accept(ttPROPERTY))
          ParseProperty(helper, visibility, true);
        else
          Stop(CurPos(), u"PROCEDURE or FUNCTION expected");
        continue;
      case ttPROTECTED:
        // The visibility in force before stays as it was for the members that follow.
        Error(at, u"Helpers do not supported \"protected\" visibility specifier");
        continue;
      case ttPRIVATE:
      case ttPUBLIC:
      case ttPUBLISHED: {
        const TzymVisibility v = t == ttPRIVATE ? cvPrivate : t == ttPUBLIC ? cvPublic : cvPublished;
        // There is no exception for the first specifier as there is in classes, so a helper that
        // opens with "public" gets the hint.
        if (v == visibility)
          Msgs->AddHintFmt(at, kRedundantVisibility, {UnicodeString(TokenDisplayText(t))}, hlNormal);
        visibility = v;
        continue;
      }
      default:
        break;
    }
    // The break in the switch leaves only the switch; this one ends the member loop.
    break;
  }
  Require(ttEND, u"END expected");
  CheckDanglingAttributes();
  return helper;
}

// ---------------------------------------------------------------- interfaces

TTypeSymbol* TzymCompiler::ParseInterfaceDecl(const UnicodeString& name, const TScriptPos& namePos) {
  // Follows the path of ParseClassDecl in a simpler form: an interface can be completed after a
  // forward declaration, but not continued in parts.
  TInterfaceSymbol* intf = nullptr;
  bool continued = false;
  if (!name.IsEmpty()) {
    TSymbol* existing = Program->CurrentTable->LookupHere(name.view());
    if (TInterfaceSymbol* earlier = existing ? AsInterface(existing) : nullptr;
        earlier && existing == earlier && earlier->HasForwardDecl()) {
      intf = earlier;
      continued = true;
    } else if (existing) {
      ErrorFmt(namePos, AsInterface(existing) ? kInterfaceAlreadyDefined : kNameExists, {name});
      // As with classes, a clash of names sends the members to an interface without a name, and
      // the existing symbol is left alone.
      intf = static_cast<TInterfaceSymbol*>(KeepType(MakeRef<TInterfaceSymbol>(UnicodeString(), CurrentUnit)));
    }
  }
  if (!intf) intf = static_cast<TInterfaceSymbol*>(KeepType(MakeRef<TInterfaceSymbol>(name, CurrentUnit)));
  if (Tok->NextIs(ttSEMI)) {
    if (continued) ErrorFmt(namePos, kInterfaceForwardTwice, {name});
    intf->SetForwardDeclPos(namePos);
    return intf;
  }
  // Cleared before the ancestor is read, so an interface that names itself is caught there only by
  // the comparison with `intf`.
  intf->ClearForwardDeclPos();
  TTypeInScope scope(Program->CurrentTable, intf, !continued && !intf->Name().IsEmpty());
  TForgetOnStop forget(Dict, continued ? nullptr : static_cast<TSymbol*>(intf));

  // Without a written ancestor, or after a faulty one, the program's base interface is taken.
  TInterfaceSymbol* ancestor = AsInterface(Program->TypInterface);
  if (Tok->Accept(ttBLEFT)) {
    TScriptPos pos;
    TSymbol* sym = ParseTypeName(pos);
    if (TInterfaceSymbol* i = AsInterface(sym)) {
      if (i->HasForwardDecl() || i == intf)
        ErrorFmt(pos, kInterfaceIncomplete, {i->Name()});
      else
        ancestor = i;
    } else if (sym) {
      ErrorFmt(pos, kNotAnInterface, {sym->Name()});
    }
    Require(ttBRIGHT, u"\")\" expected.");
  }
  // The second test is for the base interface itself, which must not become its own ancestor.
  if (ancestor && ancestor != intf && !intf->Parent()) intf->SetAncestor(ancestor);

  for (;;) {
    if (Tok->Accept(ttPROPERTY)) {
      ParseProperty(intf, cvPublished);
      continue;
    }
    TTokenType k = Tok->AcceptIn({ttFUNCTION, ttPROCEDURE, ttMETHOD});
    // Only properties and methods are read; anything else, a visibility word included, leaves the
    // loop and fails at the END expected below.
    if (!k) break;
    const TScriptPos at = CurPos();
    UnicodeString methodName;
    if (Tok->NextIsName()) {
      methodName = Tok->CurrentToken()->TokenText;
      Tok->DropToken();
    } else {
      Error(at, u"Name expected");
    }
    // No owner is compared here, so any member found is a duplicate whatever its origin.
    // Interfaces therefore have no overloads, and the directives of class methods are not read for
    // them either.
    if (TSymbol* existing = methodName.IsEmpty() ? nullptr : intf->Members()->Lookup(methodName.view()))
      ErrorFmt(at, DuplicateMessage(existing), {methodName});
    auto method = MakeRef<TSourceMethodSymbol>(methodName, RoutineKindOf(k), intf, cvPublished, false, int16_t(1));
    method->SetDeclarationPosition(at);
    ParseParams(*method, nullptr);
    ParseResultType(*method, RoutineKindOf(k));
    ExpectSemicolon();
    intf->AddMethod(method.get());
    NoteSymbol(method.get(), at, {ukDeclaration});
  }
  Require(ttEND, u"END expected");
  CheckDanglingAttributes();
  return intf;
}

}  // namespace zym
