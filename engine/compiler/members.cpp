// Using objects: member chains on objects, class references and interface
// values, the members of Self named inside a method, method calls with their
// overloads, properties, inherited, casts written as calls, and the object
// operators (is, as, implements, identity comparisons).
#include <algorithm>
#include <vector>

#include "zym/compiler/compiler.h"
#include "zym/exec/call_exprs.h"
#include "zym/exec/constants.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/intrinsic_exprs.h"
#include "zym/exec/object_access_exprs.h"
#include "zym/exec/object_exprs.h"
#include "zym/exec/op_exprs.h"
#include "zym/exec/script_obj.h"
#include "zym/exec/symbol_attributes.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"
#include "zym/util/textcompare.h"

namespace zym {

namespace {

// Turns the use of an object, class reference, interface value or one of their members into a
// node, reading the tokens that belong to it on the way. A member after a dot enters through
// ParseObjectMember, an unqualified one through ParseSelfMember, and one after inherited through
// ParseInherited; these find or check the symbol and pass methods to ParseMethodCall and
// properties to ParsePropertyAccess. Whether the base is an instance or a class reference travels
// along as a flag, because it decides what may be reached. Stop ends the reading, while Error lets
// it go on with a substitute. Attributes wait in pendingAttributes_ until a symbol takes them.
constexpr const char16_t* kNoAccessibleMember = u"There's no accessible member with name \"%s\"!";
constexpr const char16_t* kNotVisible = u"Member symbol \"%s\" is not visible from this scope";
constexpr const char16_t* kObjectReferenceNeeded = u"Object reference needed to read/write an object field";
constexpr const char16_t* kReadOnlyProperty = u"Can't set a value for a read-only property";
constexpr const char16_t* kWriteOnlyProperty = u"Can't read a write only property";
constexpr const char16_t* kCombinedOnProperty = u"Can't use combined assignment on property";
constexpr const char16_t* kReadNotStatic = u"Read access of property should be a static method";
constexpr const char16_t* kWriteNotStatic = u"Write access of property should be a static method";
constexpr const char16_t* kInheritedOutside = u"\"inherited\" only allowed in methods";
constexpr const char16_t* kNameAfterInherited = u"Name expected after \"inherited\"";
constexpr const char16_t* kNotInAncestor = u"Method \"%s\" not found in ancestor class";
constexpr const char16_t* kAbstractCall = u"Trying to call an abstract method";
constexpr const char16_t* kNoDefaultProperty = u"Class \"%s\" has no default property";

// Null passes through, so the type tests below can be asked about an expression that has no type.
TTypeSymbol* Unaliased(TTypeSymbol* t) { return t ? t->WithoutAlias() : nullptr; }

// Answers null for a null symbol as well as for another kind, so callers use it as test and cast
// in one.
TMethodSymbol* AsMethod(TSymbol* s) {
  return s && s->IsOfClass(TMethodSymbol::StaticClass()) ? static_cast<TMethodSymbol*>(s) : nullptr;
}

TInterfaceSymbol* InterfaceOfType(TTypeSymbol* t) {
  t = Unaliased(t);
  return t && t->IsOfClass(TInterfaceSymbol::StaticClass()) ? static_cast<TInterfaceSymbol*>(t) : nullptr;
}

// True for the type of a class reference, not for the type of an object. ClassOfType accepts both,
// so code that must tell them apart asks here.
bool IsMetaType(TTypeSymbol* t) {
  t = Unaliased(t);
  return t && t->IsOfClass(TClassOfSymbol::StaticClass());
}

// A class-of type answers false. After a true answer the unaliased type can be cast to
// TClassSymbol, as ParseClassCast does.
bool IsObjectType(TTypeSymbol* t) {
  t = Unaliased(t);
  return t && t->IsOfClass(TClassSymbol::StaticClass());
}

// Nil has a type of its own and is therefore no object type; operators that accept nil have to
// test for it separately.
bool IsNil(TTypeSymbol* t) {
  t = Unaliased(t);
  return t && t->IsOfClass(TNilSymbol::StaticClass());
}

// Tells a written type name from a value of that type. Both nodes carry the same ExprType, so only
// the class of the node shows the difference.
bool IsTypeReference(const TTypedExpr& e) { return IsExactly<TTypeReferenceExpr>(e); }

// The type that declares a field, method or property.
TCompositeTypeSymbol* OwnerOfMember(TSymbol* s) {
  // Symbols of other kinds give null, and ParseSelfMember then leaves out its visibility check.
  if (TMethodSymbol* m = AsMethod(s)) return m->OwnerType();
  if (s->IsOfClass(TFieldSymbol::StaticClass())) return static_cast<TFieldSymbol*>(s)->Owner();
  if (s->IsOfClass(TPropertySymbol::StaticClass())) return static_cast<TPropertySymbol*>(s)->Owner();
  return nullptr;
}

}  // namespace

// Maps an object type and a class-of type to the same class, looking through aliases. Everything
// else, a null type included, gives null.
TClassSymbol* TzymCompiler::ClassOfType(TTypeSymbol* t) {
  t = Unaliased(t);
  if (!t) return nullptr;
  if (t->IsOfClass(TClassSymbol::StaticClass())) return static_cast<TClassSymbol*>(t);
  if (t->IsOfClass(TClassOfSymbol::StaticClass())) return static_cast<TClassOfSymbol*>(t)->ClassSymbol();
  return nullptr;
}

// The reference is held as an integer and typed with the class's meta symbol, so IsMetaType is
// true for the node and calls on it count as calls on a class.
Ref<TTypedExpr> TzymCompiler::ClassRefConstant(TClassSymbol* cls) {
  return CreateConstant(*Program, cls->MetaSymbol(), Variant::Int(ClassRefOf(cls)));
}

// A record field is built on a data expression and refuses any other base, while an object field
// takes any typed expression that yields the object. The owner of the field, not the type of the
// base, decides which node is made.
Ref<TDataExpr> TzymCompiler::FieldNode(const TScriptPos& pos, Ref<TTypedExpr> base, TFieldSymbol* field) {
  if (field->Owner() && field->Owner()->IsOfClass(TRecordSymbol::StaticClass())) {
    if (!base->Class().InheritsFrom(TDataExpr::StaticClass())) Stop(pos, kNoAccessibleMember);
    return TRecordExpr::Create(pos, Ref<TDataExpr>(static_cast<TDataExpr*>(base.get())), field);
  }
  return TFieldExpr::Create(pos, std::move(base), field);
}

TSymbol* TzymCompiler::FindHelperMember(TTypeSymbol* type, std::u16string_view name) {
  if (!type) return nullptr;
  TSymbol* found = nullptr;
  // The callback answers true as soon as a helper knows the name, so that helper supplies the
  // member. If none does, `found` is null and the caller goes on to the type's own members.
  Program->CurrentTable->ForEachHelper(type, [&](THelperSymbol* helper) {
    found = helper->Members()->Lookup(name);
    return found != nullptr;
  });
  return found;
}

// Null outside a method and in a method without Self, so the caller has to test the answer.
Ref<TTypedExpr> TzymCompiler::SelfNode() {
  TMethodSymbol* method = Program->EnclosingMethod();
  if (!method || !method->SelfSymbol()) return nullptr;
  return VarNode(method->SelfSymbol());
}

// ---------------------------------------------------------------- method calls

Ref<TTypedExpr> TzymCompiler::ParseMethodCall(TMethodSymbol* method, Ref<TTypedExpr> base, const TScriptPos& pos,
                                              bool baseIsClassRef, bool forceStatic, TTypeSymbol* expected,
                                              TClassSymbol* constructed) {
  // Candidates: the methods of that name in the class, then in its
  // ancestors while the last one found is marked overload.
  std::vector<TFuncSymbol*> candidates;
  // For a method not marked overload the list stays empty, and the resolution further down is
  // skipped.
  if (method->Overloaded()) {
    bool goOn = true;
    for (TCompositeTypeSymbol* t = method->OwnerType(); t && goOn; t = t->Parent()) {
      // `last` stays null in a class that has no method of this name, and the walk then passes on
      // to the parent. Say C declares an overload, B nothing and A a method without overload: C's
      // method is listed, B changes nothing, A's method is listed too and sets goOn to false, so
      // A's ancestors are not searched.
      TMethodSymbol* last = nullptr;
      t->Members()->ForEachHereNamed(method->Name().view(), [&](TSymbol* s) {
        if (TMethodSymbol* m = AsMethod(s)) {
          if (std::find(candidates.begin(), candidates.end(), m) == candidates.end()) candidates.push_back(m);
          last = m;
        }
        return false;
      });
      if (last) goOn = last->Overloaded();
    }
  }
  // Used for the first guess and again for the overload finally chosen, so both get the same base,
  // static flag and position.
  auto build = [&](TMethodSymbol* m, Ref<TTypedExpr> on) {
    Ref<TFuncExpr> node = CreateMethodCall(*Program, m, std::move(on), forceStatic, pos, baseIsClassRef);
    // The new object has the class the constructor was called on, not the one that declares it:
    // when TChild inherits Create from TBase, TChild.Create is typed as TChild.
    if (m->Kind() == rkConstructor && constructed) node->SetExprType(constructed);
    return node;
  };
  // `base` is copied rather than moved, because another overload may need it for a second node.
  Ref<TFuncExprBase> call = build(method, base);
  // Without a parenthesis, where a routine type is expected, the name may stand for the routine
  // itself. ParseCall gets the expected type to settle that, before any argument is read here.
  if (!Tok->NextIs(ttBLEFT) && expected && Unaliased(expected)->IsOfClass(TFuncSymbol::StaticClass()))
    return ParseCall(std::move(call), {}, expected);
  std::vector<TScriptPos> positions;
  ParseArguments(*call, candidates, positions);
  if (candidates.size() > 1) {
    // The node of another overload is built anew: the Self cell and the
    // dispatch depend on the method.
    Ref<TFuncExprBase> probe = call;
    if (ResolveOverload(probe, candidates, positions) && probe->TargetRoutine() != method) {
      auto* chosen = static_cast<TMethodSymbol*>(probe->TargetRoutine());
      Ref<TFuncExprBase> rebuilt = build(chosen, base);
      // The tokens of the arguments are consumed already, so the parsed arguments move to the new
      // node instead of being read again.
      rebuilt->TakeArgs(*probe);
      call = std::move(rebuilt);
    }
  }
  // This has to follow the choice of the overload, since the arguments are checked against the
  // parameters of the final routine.
  CheckArguments(call, positions);
  WarnDeprecated(call->TargetRoutine(), pos);
  return call;
}

// ---------------------------------------------------------------- properties

Ref<TProgramExpr> TzymCompiler::ParsePropertyAccess(TPropertySymbol* prop, Ref<TTypedExpr> base,
                                                    const TScriptPos& pos, TzymAccessKind access,
                                                    bool baseIsClassRef) {
  TzymProgram& prog = *Program;
  std::vector<Ref<TTypedExpr>> indexes;
  std::vector<TScriptPos> indexPositions;
  // The indexes stand before a possible assignment, so they are read before it is known whether
  // the getter or the setter is wanted. The type of each index parameter is handed to
  // ParseExpression as the expected type.
  if (prop->HasIndexParams()) {
    Require(ttALEFT, u"\"[\" expected");
    TParamsSymbolTable* params = prop->IndexParams();
    for (int32_t i = 0; i < params->SymbolTotal(); ++i) {
      if (i > 0) Require(ttCOMMA, u"\",\" expected");
      indexPositions.push_back(CurPos());
      indexes.push_back(ParseExpression(params->GetSymbol(i)->SymType()));
    }
    Require(ttARIGHT, u"\"]\" expected");
  }
  // A getter or setter call: the indexes, the property's own index value,
  // then (for a setter) the value.
  auto accessorCall = [&](TMethodSymbol* m, Ref<TTypedExpr> value, const TScriptPos& valuePos) {
    const bool classRef = baseIsClassRef || (m->IsClassMethod() && IsMetaType(base->ExprType()));
    Ref<TFuncExprBase> call = CreateMethodCall(prog, m, base, false, pos, classRef);
    // Works on a copy to which a position is added for each further argument, so that positions
    // and arguments stay in step. For Items[2] := 'x' on a property with index value 7, the
    // arguments are 2, 7 and 'x', and the 7 gets the position of the property name.
    std::vector<TScriptPos> positions = indexPositions;
    for (Ref<TTypedExpr>& index : indexes) call->AddArg(index);
    if (prop->IndexValueType()) {
      call->AddArg(CreateConstantFromData(prog, prop->IndexValueType(), prop->IndexValue(), 0));
      positions.push_back(pos);
    }
    if (value) {
      call->AddArg(std::move(value));
      positions.push_back(valuePos);
    }
    CheckArguments(call, positions);
    return call;
  };

  // Refused before either accessor is chosen, whether they are fields or methods, and at the
  // position of the operator.
  if (access == akWrite && Tok->NextIn({ttPLUS_ASSIGN, ttMINUS_ASSIGN, ttTIMES_ASSIGN, ttDIVIDE_ASSIGN}))
    Stop(CurPos(), kCombinedOnProperty);
  // Only a name that may be written takes the := here. With read access the token is left for the
  // caller.
  if (access == akWrite && Tok->NextIs(ttASSIGN)) {
    const TScriptPos assignPos = CurPos();
    TSymbol* writer = prop->WriteAccess();
    if (!writer) Stop(assignPos, kReadOnlyProperty);
    Tok->DropToken();
    if (TMethodSymbol* m = AsMethod(writer)) {
      // A class reference gives no instance to serve as Self, so only a class method can be the
      // setter.
      if (baseIsClassRef && !m->IsClassMethod()) Stop(pos, kWriteNotStatic);
      const TScriptPos valuePos = CurPos();
      Ref<TTypedExpr> value = ParseExpression(prop->SymType());
      Ref<TProgramExpr> call = accessorCall(m, std::move(value), valuePos);
      // The outcome is a statement and not a value. Callers test for a typed expression before
      // they continue a member chain, and this is a case in which they stop.
      return MakeRef<TNoResultWrapperExpr>(std::move(call));
    }
    Ref<TDataExpr> target;
    if (writer->IsOfClass(TFieldSymbol::StaticClass())) {
      if (baseIsClassRef) Stop(pos, kObjectReferenceNeeded);
      // Writing to the property then equals writing to the field, and ParseAssignment reads the
      // value itself.
      target = FieldNode(pos, base, static_cast<TFieldSymbol*>(writer));
    } else {
      // A variable needs no object, so this also works through a class reference.
      target = VarNode(static_cast<TDataSymbol*>(writer));
    }
    return ParseAssignment(ttASSIGN, assignPos, std::move(target));
  }

  TSymbol* reader = prop->ReadAccess();
  if (!reader) {
    // A property standing alone as a statement (the statement reader asks
    // for writing, and the statement ends here) is an error that lets
    // reading go on; inside an expression it stops.
    if (access == akWrite && (!Tok->HasMore() || Tok->NextIn({ttSEMI, ttEND, ttELSE, ttUNTIL, ttEXCEPT, ttFINALLY}))) {
      Error(pos, kWriteOnlyProperty);
      return MakeRef<TNullExpr>(pos);
    }
    Stop(pos, kWriteOnlyProperty);
  }
  if (TMethodSymbol* m = AsMethod(reader)) {
    // The same rule as for the setter: without an instance only a class method can be called.
    if (baseIsClassRef && !m->IsClassMethod()) Stop(pos, kReadNotStatic);
    return accessorCall(m, nullptr, pos);
  }
  if (reader->IsOfClass(TFieldSymbol::StaticClass())) {
    if (baseIsClassRef) Stop(pos, kObjectReferenceNeeded);
    auto* field = static_cast<TFieldSymbol*>(reader);
    // A record's field keeps its ordinary node. An object's field gets a read-only one instead,
    // since the property grants reading through this path.
    if (field->Owner() && field->Owner()->IsOfClass(TRecordSymbol::StaticClass())) return FieldNode(pos, base, field);
    return TReadOnlyFieldExpr::Create(pos, base, field);
  }
  // Neither a constant nor a variable depends on an instance, so the base is not used from here
  // on.
  if (reader->IsOfClass(TConstSymbol::StaticClass())) return ConstantFromSymbol(reader);
  return VarNode(static_cast<TDataSymbol*>(reader));
}

// ---------------------------------------------------------------- members

Ref<TProgramExpr> TzymCompiler::ParseObjectMember(Ref<TTypedExpr> node, TzymAccessKind access, TTypeSymbol* expected) {
  // The dot must have been consumed; reading starts at the member's name. ParseMemberChain may
  // have looked the name up among the helpers already, but it leaves the token in place.
  const TScriptPos pos = CurPos();
  if (!Tok->NextIsAnyName()) Stop(pos, u"Name expected");
  UnicodeString name = Tok->CurrentToken()->TokenText;
  Tok->DropToken();

  TTypeSymbol* type = node->ExprType();
  TMethodSymbol* current = Program->EnclosingMethod();
  // A type named before the dot (a record type, say) reaches its class
  // members only.
  const bool typeRef = IsTypeReference(*node);
  // Covers a class-of value and a written type name alike: with either there is no instance, so
  // instance fields are out of reach.
  const bool classRef = IsMetaType(type) || typeRef;
  TSymbol* member = FindHelperMember(type, name.view());
  if (!member) {
    TTypeSymbol* bare = Unaliased(type);
    TCompositeTypeSymbol* owner = nullptr;
    // ClassOfType comes first because it also leads from a class-of type to its class. Records and
    // other composite types are their own owner.
    if (TClassSymbol* cls = ClassOfType(type))
      owner = cls;
    else if (bare && bare->IsOfClass(TCompositeTypeSymbol::StaticClass()))
      owner = static_cast<TCompositeTypeSymbol*>(bare);
    if (!owner) Stop(pos, u"No member expected");
    TMembersSymbolTable* members = owner->Members();
    // The first lookup sees only what the type of the current method may see, with null standing
    // for code outside a method. The second ignores visibility, so a hidden member is reported and
    // then used all the same, while an unknown name stops the reading.
    member = members->LookupFromScope(name.view(), current ? current->OwnerType() : nullptr);
    if (!member) {
      member = members->Lookup(name.view(), cvMagic);
      if (!member) StopFmt(pos, kNoAccessibleMember, {name});
      ErrorFmt(pos, kNotVisible, {name});
    }
  }
  if (Dict) [[unlikely]] {
    const bool writes = access == akWrite && Tok->NextIs(ttASSIGN);
    Dict->AddPosition(member, pos, writes ? TSymbolUseKinds{ukReference, ukWrite} : TSymbolUseKinds{ukReference, ukRead});
  }

  if (TMethodSymbol* m = AsMethod(member)) {
    auto* helper = m->OwnerType()->IsOfClass(THelperSymbol::StaticClass()) ? static_cast<THelperSymbol*>(m->OwnerType())
                                                                            : nullptr;
    // The instance methods of a helper for a class-of type work on class
    // references.
    const bool onMetaValue = helper && !typeRef && IsMetaType(helper->HelpedType());
    // Constructors are let through, since calling one on a class reference is how an object is
    // made.
    if (classRef && !m->IsClassMethod() && m->Kind() != rkConstructor && !onMetaValue)
      Stop(pos, kClassMethodExpected);
    // The replacement can be null, which means that the method takes no Self.
    if (m->IsClassMethod() && helper) node = HelperClassSelf(std::move(node), m);
    // `type` was taken before the node was moved, so it still describes what stood before the dot
    // even if HelperClassSelf has put another node in its place.
    TClassSymbol* constructed = IsMetaType(type) ? ClassOfType(type) : nullptr;
    if (constructed && m->Kind() == rkConstructor && constructed->IsStatic())
      ErrorFmt(pos, kStaticClassInstantiation, {constructed->Name()});
    // The flag is IsMetaType and not classRef, because classRef is also true for a written type
    // name, which is no class reference value. The property case below does pass classRef, as
    // there the question is whether an instance exists.
    return ParseMethodCall(m, std::move(node), pos, IsMetaType(type), false, expected, constructed);
  }
  if (member->IsOfClass(TPropertySymbol::StaticClass()))
    return ParsePropertyAccess(static_cast<TPropertySymbol*>(member), std::move(node), pos, access, classRef);
  if (member->IsOfClass(TFieldSymbol::StaticClass())) {
    if (classRef) Stop(pos, kClassMethodExpected);
    Ref<TTypedExpr> field = FieldNode(pos, std::move(node), static_cast<TFieldSymbol*>(member));
    return field;
  }
  // Constants and class variables are reached without the object, so `node` is dropped. The
  // constant is tested first because it yields a value and not a variable.
  if (member->IsOfClass(TConstSymbol::StaticClass())) return ConstantFromSymbol(member);
  if (member->IsOfClass(TDataSymbol::StaticClass())) return VarNode(static_cast<TDataSymbol*>(member));
  StopFmt(pos, kNoAccessibleMember, {name});
}

// A class method of a helper for a structured type takes the helped type's
// meta value as Self: a class reference as it stands, the class of an
// object, and for a record (named or a value) the record's meta value. The
// other class methods of helpers take no Self, and nothing is passed.
Ref<TTypedExpr> TzymCompiler::HelperClassSelf(Ref<TTypedExpr> base, TMethodSymbol* method) {
  // The answer becomes the base of the call. Null is a proper answer here and not a failure.
  if (!method->SelfSymbol()) return nullptr;
  auto* helper = static_cast<THelperSymbol*>(method->OwnerType());
  TStructuredTypeMetaSymbol* meta = helper->HelpedMeta();
  TTypeSymbol* type = Unaliased(base->ExprType());
  // If the helped type has no meta symbol there is nothing to convert to, and if the base is a
  // meta value already it fits as it is.
  if (!meta || !type || type->IsOfClass(TStructuredTypeMetaSymbol::StaticClass())) return base;
  if (TClassSymbol* cls = IsObjectType(type) ? static_cast<TClassSymbol*>(type) : nullptr) {
    // A class written by name is known now and becomes a constant. For an object the expression is
    // kept and converted, and the declared class supplies the type of the result.
    if (IsTypeReference(*base)) return ClassRefConstant(cls);
    return MakeRef<TObjToClassTypeExpr>(*Program, std::move(base), cls->MetaSymbol());
  }
  if (type->IsOfClass(TStructuredTypeSymbol::StaticClass())) {
    // The base expression is dropped, and a constant typed with the record's own meta symbol takes
    // its place.
    if (TStructuredTypeMetaSymbol* own = static_cast<TStructuredTypeSymbol*>(type)->MetaSymbol())
      return CreateConstant(*Program, own, Variant::Int(0));
  }
  return base;
}

// The name has been read and its symbol found by the caller; what remains is to choose the
// implicit base. An instance method offers an object as Self, a class method a class reference,
// and a static method nothing, and the branches below follow these three cases.
Ref<TProgramExpr> TzymCompiler::ParseSelfMember(TSymbol* member, const TScriptPos& pos, TzymAccessKind access,
                                                TTypeSymbol* expected) {
  TMethodSymbol* current = Program->EnclosingMethod();
  TDataSymbol* self = current ? current->SelfSymbol() : nullptr;
  const bool selfIsClass = current && current->IsClassMethod();
  // A member of an ancestor is seen at the visibility a descendant has.
  if (TCompositeTypeSymbol* owner = OwnerOfMember(member); owner && current && owner != current->OwnerType() &&
                                                            !member->VisibleAt(owner->Members()->VisibilityFromScope(
                                                                current->OwnerType())))
    ErrorFmt(pos, kNotVisible, {member->Name()});
  if (TMethodSymbol* m = AsMethod(member)) {
    // Null when a record or helper owns the method. Such class methods get no class reference as
    // Self.
    auto* cls = m->OwnerType()->IsOfClass(TClassSymbol::StaticClass()) ? static_cast<TClassSymbol*>(m->OwnerType())
                                                                          : nullptr;
    // This has to come before the general cases, because Self must first be turned into the meta
    // value of the helped type.
    if (m->IsClassMethod() && m->OwnerType()->IsOfClass(THelperSymbol::StaticClass())) {
      auto* helper = static_cast<THelperSymbol*>(m->OwnerType());
      if (helper->HelpedMeta()) {
        // Self, or in a static method the helped type itself.
        Ref<TTypedExpr> on;
        if (self)
          on = VarNode(self);
        else
          on = MakeRef<TTypeReferenceExpr>(pos, helper->HelpedType());
        return ParseMethodCall(m, HelperClassSelf(std::move(on), m), pos, false, false, expected);
      }
    }
    if (!self) {
      // No Self (a static method): a call on the method's class, or a plain
      // call of a record's or helper's class method.
      if (cls) return ParseMethodCall(m, ClassRefConstant(cls), pos, true, false, expected);
      // Outside a class, only a class method can do without an instance.
      if (!m->IsClassMethod()) Stop(pos, kObjectReferenceNeeded);
      return ParseMethodCall(m, nullptr, pos, false, false, expected);
    }
    // The class methods of a record or helper have no Self argument.
    if (m->IsClassMethod() && !cls) return ParseMethodCall(m, nullptr, pos, false, false, expected);
    // Self is passed as it is, and selfIsClass tells the call whether it holds an object or a
    // class reference.
    return ParseMethodCall(m, VarNode(self), pos, selfIsClass, false, expected);
  }
  if (member->IsOfClass(TPropertySymbol::StaticClass())) {
    if (!self) Stop(pos, kObjectReferenceNeeded);
    return ParsePropertyAccess(static_cast<TPropertySymbol*>(member), VarNode(self), pos, access, selfIsClass);
  }
  // A field.
  auto* field = static_cast<TFieldSymbol*>(member);
  // The error is followed by a null constant of the field's type, so the expression around it can
  // still be checked against the right type.
  if (!self || selfIsClass) {
    Error(pos, kObjectReferenceNeeded);
    return NullConstant(field->SymType());
  }
  return FieldNode(pos, VarNode(self), field);
}

// ---------------------------------------------------------------- inherited

Ref<TProgramExpr> TzymCompiler::ParseInherited(const TScriptPos& pos, TzymAccessKind access, TTypeSymbol* expected) {
  // With a name, the member is looked up in the ancestor; without one, the current method supplies
  // its own inherited method. Both forms force a static call, since a virtual one would lead from
  // an override straight back to itself.
  TMethodSymbol* current = Program->EnclosingMethod();
  if (!current) Stop(pos, kInheritedOutside);
  auto* cls = current->OwnerType()->IsOfClass(TClassSymbol::StaticClass())
                  ? static_cast<TClassSymbol*>(current->OwnerType())
                  : nullptr;
  // Stays null in a helper or a record, where `helped` may take its place.
  TClassSymbol* parent = cls ? cls->ParentClass() : nullptr;
  // Inside a helper, the helped type's own members are the inherited ones.
  TCompositeTypeSymbol* helped = nullptr;
  if (current->OwnerType()->IsOfClass(THelperSymbol::StaticClass())) {
    TTypeSymbol* t = static_cast<THelperSymbol*>(current->OwnerType())->HelpedTypeUnaliased();
    if (t && t->IsOfClass(TCompositeTypeSymbol::StaticClass())) helped = static_cast<TCompositeTypeSymbol*>(t);
  }
  TSymbol* member = nullptr;
  bool bare = true;
  // A helper reaches only the public members of the type it helps, while a descendant class also
  // sees the protected ones of its parent.
  if (Tok->NextIsName()) {
    bare = false;
    const TScriptPos namePos = CurPos();
    UnicodeString name = Tok->CurrentToken()->TokenText;
    Tok->DropToken();
    if (helped)
      member = helped->Members()->Lookup(name.view(), cvPublic);
    else
      member = parent ? parent->Members()->Lookup(name.view(), cvProtected) : nullptr;
    if (!member) StopFmt(namePos, kNotInAncestor, {name});
  } else {
    // The method this one overrides, or the one of the same name it hides
    // (a constructor is rarely virtual, and its inherited call is the usual
    // way to run the ancestor's).
    member = current->InheritedMethod();
    if (!member) Stop(pos, kNameAfterInherited);
  }
  Ref<TTypedExpr> self = current->SelfSymbol() ? VarNode(current->SelfSymbol()) : nullptr;
  if (TMethodSymbol* m = AsMethod(member)) {
    // The call is static, so no override could step in for the missing body.
    if (m->IsAbstract()) Error(pos, kAbstractCall);
    const bool classSelf = current->IsClassMethod();
    // In a static method the parent's class reference stands in for Self. Without a parent class
    // there is nothing to call on.
    if (!self) {
      if (!parent) Stop(pos, kNameAfterInherited);
      self = ClassRefConstant(parent);
    }
    // "inherited" followed directly by a parenthesis names no method but does bring arguments, so
    // it takes the path that reads them.
    if (bare && Tok->NextIs(ttBLEFT)) bare = false;
    if (bare) {
      // No argument list is read: the call is checked as it stands.
      Ref<TFuncExprBase> call = CreateMethodCall(*Program, m, self, true, pos, classSelf || !current->SelfSymbol());
      std::vector<TScriptPos> positions;
      CheckArguments(call, positions);
      return call;
    }
    return ParseMethodCall(m, self, pos, classSelf || !current->SelfSymbol(), true, expected);
  }
  // Through inherited a property needs a Self. Members that are neither method nor property end in
  // the Stop below.
  if (member->IsOfClass(TPropertySymbol::StaticClass()) && self)
    return ParsePropertyAccess(static_cast<TPropertySymbol*>(member), self, pos, access, current->IsClassMethod());
  Stop(pos, kNameAfterInherited);
}

// ---------------------------------------------------------------- new and attributes

Ref<TTypedExpr> TzymCompiler::ParseNewObject(const TScriptPos& pos, TClassSymbol* base) {
  // Accepts a class name, as in new TFoo(1), or a class reference in parentheses, as in new
  // (ref)(1). Both leave a node for the class in `ref`, and the constructor's own arguments are
  // read at the end by ParseMethodCall.
  Ref<TTypedExpr> ref;
  TClassSymbol* cls = nullptr;
  if (Tok->Accept(ttBLEFT)) {
    ref = ParseExpression(nullptr);
    // The type alone is not enough: the node must also be a data expression.
    if (!IsMetaType(ref->ExprType()) || !ref->Class().InheritsFrom(TDataExpr::StaticClass()))
      Stop(pos, u"Class reference expected");
    Require(ttBRIGHT, u"\")\" expected.");
  } else {
    const TScriptPos namePos = CurPos();
    if (!Tok->NextIsName()) Stop(namePos, u"Class reference expected");
    UnicodeString name = Tok->CurrentToken()->TokenText;
    TSymbol* sym = LookupName(name, namePos);
    Tok->DropToken();
    NoteSymbol(sym, namePos, {ukReference, ukRead});
    // A class name gives a constant, while a variable of a class-of type is read when the program
    // runs.
    if (sym->IsOfClass(TTypeSymbol::StaticClass()) && sym->DenotesType() &&
        IsObjectType(static_cast<TTypeSymbol*>(sym))) {
      ref = ClassRefConstant(ClassOfType(static_cast<TTypeSymbol*>(sym)));
    } else if (sym->IsOfClass(TDataSymbol::StaticClass()) && IsMetaType(sym->SymType())) {
      ref = VarNode(static_cast<TDataSymbol*>(sym));
    } else {
      Stop(namePos, u"Class reference expected");
    }
  }
  // For a variable this is the class its type declares, whatever it may hold later, so the checks
  // and the search for the constructor rest on the declared class.
  cls = ClassOfType(ref->ExprType());
  if (cls->IsStatic()) ErrorFmt(pos, kStaticClassInstantiation, {cls->Name()});
  // A null base means that the place accepts any class. Otherwise the class must be the base or
  // descend from it.
  if (base && !ClassInheritsFrom(cls, base)) ErrorFmt(pos, u"Subclass of %s expected!", {base->Name()});
  TMethodSymbol* current = Program->EnclosingMethod();
  // Only constructors visible to the type of the current method qualify. Outside a method the
  // lookup asks for what a null scope may see.
  const TzymVisibility least = cls->Members()->VisibilityFromScope(current ? current->OwnerType() : nullptr);
  TMethodSymbol* ctor = cls->FindStandardConstructor(least);
  if (!ctor) StopFmt(pos, kNoAccessibleMember, {UnicodeString(u"Create")});
  // The constructor "new" calls, at "new".
  NoteSymbol(ctor, pos, {ukReference, ukImplicit, ukRead});
  // Passing `cls` gives the result the type of the named class even if an ancestor declares the
  // constructor.
  return ParseMethodCall(ctor, std::move(ref), pos, true, false, nullptr, cls);
}

// Reads bracketed attributes one after another and leaves their constructor calls in
// pendingAttributes_, as the symbol they belong to is not declared yet. If TCustomAttribute is not
// found, base is null and ParseNewObject does not check the ancestry.
void TzymCompiler::ParseAttributes() {
  TSymbol* attributeClass = SystemScope ? SystemScope->LookupHere(u"TCustomAttribute") : nullptr;
  TClassSymbol* base = attributeClass && attributeClass->IsOfClass(TTypeSymbol::StaticClass())
                           ? ClassOfType(static_cast<TTypeSymbol*>(attributeClass))
                           : nullptr;
  while (Tok->NextIs(ttALEFT)) {
    const TScriptPos pos = CurPos();
    Tok->DropToken();
    // The class name and its arguments, as after new.
    TSymbol* sym = Tok->NextIsName() ? Program->CurrentTable->Lookup(Tok->CurrentToken()->TokenText.view()) : nullptr;
    // The name is looked up directly and not through LookupName, which would stop on an unknown
    // name. Here the attribute is reported, skipped up to its bracket, and the next one is read.
    if (!sym || !sym->IsOfClass(TTypeSymbol::StaticClass()) || !IsObjectType(static_cast<TTypeSymbol*>(sym))) {
      Error(pos, u"Attribute constructor expected");
      while (Tok->HasMore() && !Tok->NextIs(ttARIGHT)) Tok->DropToken();
      Require(ttARIGHT, u"\"]\" expected");
      continue;
    }
    // The class name has only been looked at, not consumed, so ParseNewObject reads it from the
    // start.
    Ref<TTypedExpr> made = ParseNewObject(CurPos(), base);
    Require(ttARIGHT, u"\"]\" expected");
    pendingAttributes_.emplace_back(pos, std::move(made));
  }
}

// The container is made when the first attribute needs it. All pending attributes go to this one
// symbol, and the list is emptied so that they do not attach to the next symbol too.
void TzymCompiler::AttachAttributes(TSymbol* symbol) {
  if (pendingAttributes_.empty()) return;
  if (!MainProgram->Attributes()) MainProgram->SetAttributes(std::make_shared<TzymSymbolAttributes>());
  for (auto& [pos, made] : pendingAttributes_) MainProgram->Attributes()->Add({pos, std::move(made), symbol});
  pendingAttributes_.clear();
}

// Reports the attributes that no symbol has taken up. Clearing the list keeps them from being
// reported or attached later.
void TzymCompiler::CheckDanglingAttributes() {
  for (auto& a : pendingAttributes_) Error(a.first, u"Dangling attribute declaration");
  pendingAttributes_.clear();
}

// ---------------------------------------------------------------- casts and operators

Ref<TTypedExpr> TzymCompiler::ParseClassCast(const TScriptPos& pos, TClassSymbol* cls) {
  // The opening parenthesis is consumed already. A missing closing one is only reported, so the
  // checks of the types still take place.
  Ref<TTypedExpr> operand = ParseExpression(nullptr);
  if (!Tok->Accept(ttBRIGHT)) Error(CurPos(), u"\")\" expected.");
  if (cls->HasForwardDecl()) ErrorFmt(pos, kClassIncomplete, {cls->Name()});
  TTypeSymbol* t = operand->ExprType();
  TClassSymbol* from = IsObjectType(t) ? static_cast<TClassSymbol*>(Unaliased(t)) : nullptr;
  // Either class may descend from the other, so casts up and down both pass. With TCircle and
  // TSquare below TShape, TShape to TCircle and TCircle to TShape are accepted, while TCircle to
  // TSquare is an error. Nil fits every class; other operands that are no objects fail because
  // `from` is null.
  if (!IsNil(t) && (!from || (!ClassInheritsFrom(from, cls) && !ClassInheritsFrom(cls, from))))
    ErrorFmt(pos, u"Incompatible types: \"%s\" and \"%s\"", {t ? TypeNameText(t) : UnicodeString(u"void"), cls->Name()});
  // This is the node that "as" builds for an object and a class.
  return MakeRef<TObjAsClassExpr>(*Program, pos, std::move(operand), cls);
}

// Null means that the operator and these operands are no matter for objects, and the caller has to
// look elsewhere. For "is" and "implements", wrong operands are reported and replaced by a false
// constant, so the surrounding expression keeps a Boolean to work with.
Ref<TTypedExpr> TzymCompiler::BuildObjectOperator(TTokenType token, const TScriptPos& pos, Ref<TTypedExpr>& left,
                                                  Ref<TTypedExpr>& right) {
  TzymProgram& prog = *Program;
  TTypeSymbol* lt = left->ExprType();
  TTypeSymbol* rt = right->ExprType();
  const bool lObj = IsObjectType(lt), rObj = IsObjectType(rt);
  const bool lIntf = InterfaceOfType(lt) != nullptr, rIntf = InterfaceOfType(rt) != nullptr;
  const bool lNil = IsNil(lt), rNil = IsNil(rt);
  Ref<TTypedExpr> node;
  switch (token) {
    case ttIS:
      if (!lObj && !lNil) Error(pos, u"Object expected");
      if (!IsMetaType(rt)) {
        Error(pos, u"Class reference expected");
        return CreateConstant(prog, prog.TypBoolean, Variant::Bool(false));
      }
      // Tested only after the right side has been checked, so mistakes on both sides are reported
      // together.
      if (!lObj && !lNil) return CreateConstant(prog, prog.TypBoolean, Variant::Bool(false));
      node = MakeRef<TIsOpExpr>(prog, left, right);
      break;
    case ttAS: {
      // The target must be an interface named by its type. An interface value on the right falls
      // through to the class reference check and is refused there.
      if (rIntf && IsTypeReference(*right)) {
        auto* target = InterfaceOfType(rt);
        if (lIntf) return MakeRef<TIntfAsIntfExpr>(prog, pos, left, target);
        if (!lObj && !lNil) Stop(pos, u"Object expected");
        return MakeRef<TObjAsIntfExpr>(prog, pos, left, target);
      }
      if (!IsMetaType(rt)) {
        if (!lObj && !lIntf) Error(pos, u"Object expected");
        Stop(pos, u"Class reference expected");
      }
      TClassSymbol* target = ClassOfType(rt);
      if (lIntf) return MakeRef<TIntfAsClassExpr>(prog, pos, left, target);
      // Here the whole class-of type is passed on and not just the class, since a class reference
      // is being cast and not an object.
      if (IsMetaType(lt)) return MakeRef<TClassAsClassExpr>(prog, pos, left, rt);
      if (!lObj && !lNil) Stop(pos, u"Object expected");
      return MakeRef<TObjAsClassExpr>(prog, pos, left, target);
    }
    case ttIMPLEMENTS: {
      // Both sides are judged before either is reported, so two mistakes give two messages.
      const bool intfOk = rIntf && IsTypeReference(*right);
      const bool objOk = IsMetaType(lt) || lObj || lNil;
      if (!intfOk) Error(pos, u"Interface expected");
      if (!objOk) Error(pos, u"Object expected");
      if (!intfOk || !objOk) return CreateConstant(prog, prog.TypBoolean, Variant::Bool(false));
      if (IsMetaType(lt))
        node = MakeRef<TClassImplementsIntfOpExpr>(prog, left, right);
      else
        node = MakeRef<TImplementsIntfOpExpr>(prog, left, right);
      break;
    }
    case ttEQ:
    case ttNOTEQ:
      // One side must be an interface and the other an interface or nil. Nil compared with nil
      // fits neither this test nor the one for objects, and an interface compared with an object
      // fits neither as well; both give null.
      if ((lIntf || rIntf) && (lIntf || lNil) && (rIntf || rNil)) {
        node = MakeRef<TIntfCmpExpr>(prog, left, right);
        // Inequality of interfaces is built by negating the equality node, whereas objects have a
        // node for each.
        if (token == ttNOTEQ) node = MakeRef<TNotBoolExpr>(prog, node);
      } else if ((lObj || rObj) && (lObj || lNil) && (rObj || rNil)) {
        if (token == ttEQ)
          node = MakeRef<TObjCmpEqualExpr>(prog, left, right);
        else
          node = MakeRef<TObjCmpNotEqualExpr>(prog, left, right);
      } else {
        return nullptr;
      }
      break;
    default:
      return nullptr;
  }
  // The binary nodes are made without a position, so it is filled in here.
  if (auto* bin = dynamic_cast<TBinaryOpExpr*>(node.get())) bin->Pos = pos;
  return node;
}

}  // namespace zym
