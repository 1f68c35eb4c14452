/*
 * Implements the symbols for records, classes, interfaces and helpers, and for their members. The
 * Add methods put a member in its owner's table and set the link back, while the TMethodSymbol
 * constructor asks the owner for a Self parameter and chains its parameter table to the owner's
 * members. A class shares its parent's virtual method table until one of them changes it, and
 * resolved interfaces map method slots to class methods. InheritFromAncestor has to run before
 * fields or virtual methods are added, because it overwrites the instance size, table and slot
 * count.
 */
#include "zym/symbols/class_symbols.h"

#include "zym/lexer/messages.h"
#include "zym/util/format.h"
#include "zym/util/textcompare.h"
#include "zym/util/variant.h"

namespace zym {

namespace {

// Passes null through, so callers need a single null test after the alias is removed.
TTypeSymbol* Unaliased(TTypeSymbol* t) { return t ? t->WithoutAlias() : nullptr; }

// Gives null for a symbol that is not a method, which lets the member loops skip fields and
// properties. The argument itself must not be null.
TMethodSymbol* AsMethod(TSymbol* s) {
  return s->IsOfClass(TMethodSymbol::StaticClass()) ? static_cast<TMethodSymbol*>(s) : nullptr;
}

UnicodeString OwnedFullName(const TCompositeTypeSymbol* owner, const UnicodeString& name) {
  return owner ? owner->FullName() + u"." + name : name;
}

}  // namespace

// ---------------------------------------------------------------- composite types

void TCompositeTypeSymbol::AddMethod(TMethodSymbol* method) {
  Members()->AddSymbol(method);
  method->SetOwnerType(this);
}

bool TCompositeTypeSymbol::PermitsVirtualMethods() const { return false; }

TMethodSymbol* TCompositeTypeSymbol::FindStandardConstructor(TzymVisibility) { return nullptr; }

void TCompositeTypeSymbol::AddProperty(TPropertySymbol* property) {
  Members()->AddSymbol(property);
  property->SetOwner(this);
}

void TCompositeTypeSymbol::AddConst(TClassConstSymbol* constant) {
  Members()->AddSymbol(constant);
  constant->SetOwner(this);
}

void TCompositeTypeSymbol::AddClassVar(TClassVarSymbol* variable) {
  Members()->AddSymbol(variable);
  variable->SetOwner(this);
}

/* The fix inserts the implementation skeleton: the declaration text with the
   type name put in front of the method name ("procedure TFoo.Bar ;" ...).
   The method name is searched for after the routine-kind word, so a method
   whose name occurs in that word ("Proc" in "procedure") is still found in
   the right place. */
void TCompositeTypeSymbol::CheckMethodsImplemented(TzymCompileMessageList& msgs) {
  for (int32_t i = 0; i < Members()->SymbolTotal(); ++i) {
    TMethodSymbol* method = AsMethod(Members()->Symbols(i));
    if (!method || method->IsAbstract()) continue;
    // This comes before the external test, so methods of external types that do have an executable
    // are prepared as well.
    if (IExecutable* exec = method->Executable()) {
      exec->PrepareSymbol(method);
      continue;
    }
    if (IsExternal()) continue;
    TErrorMessage* msg = msgs.AddErrorFmt(method->DeclarationPos(), kMethodNotImplemented,
                                          {method->Name(), SafeDisplayText(method->OwnerType())});
    // Without a message there is nothing to attach the fix to, so the text is not built.
    if (!msg) continue;
    UnicodeString text = MissingImplementationText(method->DeclarationText());
    // The 6 is the length of "class ". For a class method with the kind word "procedure" the
    // search starts at 2 + 6 + 9 = 17.
    const size_t from =
        2 + (method->IsClassMethod() ? 6 : 0) + RoutineKindWord(method->Kind()).size();
    const size_t at = text.view().find(method->Name().view(), from);
    if (at != std::u16string_view::npos) {
      const std::u16string_view v = text.view();
      // v looks into the buffer of text, so the whole new string is built from it before the
      // assignment replaces that buffer. After this line v must not be used.
      text = UnicodeString(v.substr(0, at)) + Name() + u"." + v.substr(at);
    }
    new TzymAFAAddImplementation(msg, std::move(text));  // owned by the message
  }
}

// The walk starts at this type, so an external type is its own first external ancestor.
TCompositeTypeSymbol* TCompositeTypeSymbol::FirstExternalAncestor() {
  for (TCompositeTypeSymbol* t = this; t; t = t->Parent())
    if (t->IsExternal()) return t;
  return nullptr;
}

// Searches the newest members first, then the parent. The limit in least holds for this type
// alone; from the parent upward a method must be at least public to match.
TMethodSymbol* TStructuredTypeSymbol::MatchingMethod(TMethodSymbol* method, TzymVisibility least) {
  for (TSymbol* sym : Members()->ReverseSymbols()) {
    TMethodSymbol* candidate = AsMethod(sym);
    if (candidate && candidate->Visibility() >= least && SameTextFast(candidate->Name(), method->Name()) &&
        candidate->CompatibleWith(method))
      return candidate;
  }
  if (Parent() && Parent()->IsOfClass(TStructuredTypeSymbol::StaticClass()))
    return static_cast<TStructuredTypeSymbol*>(Parent())->MatchingMethod(method, cvPublic);
  return nullptr;
}

// ---------------------------------------------------------------- records

void TRecordSymbol::AddMethod(TMethodSymbol* method) {
  TStructuredTypeSymbol::AddMethod(method);
  // A class method built for a record has no Self, because NewSelfParameter returned none, so this
  // call just sets the flag.
  if (method->IsClassMethod()) method->SetIsStatic();
}

// Self is a var parameter, so the method works on the caller's record and not on a copy. It goes
// into the ordinary parameters, whereas classes and interfaces put theirs into the implicit ones.
// The local reference ends on return, so the returned pointer relies on the table to keep the
// symbol alive.
TDataSymbol* TRecordSymbol::NewSelfParameter(TMethodSymbol* method) {
  if (method->IsClassMethod()) return nullptr;
  auto self = MakeRef<TVarParamSymbol>(u"Self", this);
  method->Params()->AddSymbol(self.get());
  return self.get();
}

void TRecordSymbol::VerifyComplete(TzymCompileMessageList& msgs) { CheckMethodsImplemented(msgs); }

// ---------------------------------------------------------------- methods

TMethodSymbol::TMethodSymbol(UnicodeString name, TRoutineKind kind, TCompositeTypeSymbol* owner,
                             TzymVisibility visibility, bool isClassMethod, int16_t nestLevel)
    : TFuncSymbol(std::move(name), kind, nestLevel), owner_(owner), visibility_(visibility) {
  ZYM_ASSERT(owner, "zymSymbols");
  // Must precede NewSelfParameter, which asks IsClassMethod to decide whether there is a Self and
  // what type it has.
  if (isClassMethod) attributes_.Include(maClassMethod);
  self_ = owner->NewSelfParameter(this);
  SetSize(1);
  Params()->AppendParent(owner->Members());
  if (owner->IsExternal()) SetExternal(true);
}

// Builds a method for cls from names and flags, raising EGenerationError for a combination that
// makes no sense. A field or property with the same name is an error even when it comes from an
// ancestor. A method with that name is an error only in cls itself; an ancestor's method is kept
// as the one to hide or override.
Ref<TMethodSymbol> TMethodSymbol::Generate(TSymbolTable& table, TMethodKind kind, TClassSymbol* cls,
                                           std::u16string_view resultTypeName, const TParamArray& params,
                                           UnicodeString name, TMethodAttributes attributes,
                                           TzymVisibility visibility) {
  TMethodSymbol* ancestorMethod = nullptr;
  if (TSymbol* existing = cls->Members()->Lookup(name, cvPrivate)) {
    if (existing->IsOfClass(TFieldSymbol::StaticClass())) throw EGenerationError(Format(kFieldExists, {name}));
    if (existing->IsOfClass(TPropertySymbol::StaticClass()))
      throw EGenerationError(Format(kPropertyExists, {name}));
    if (TMethodSymbol* m = AsMethod(existing)) {
      if (m->OwnerType() == cls) throw EGenerationError(Format(kMethodExists, {name}));
      ancestorMethod = m;
    }
  }

  struct TKindMap {
    TRoutineKind routineKind;
    bool classMethod;
  };
  // Indexed by TMethodKind, so the rows must stay in the order of that enumeration. Kind 5, for
  // example, gives a procedure that is a class method.
  static constexpr TKindMap kKinds[] = {
      {rkProcedure, false}, {rkFunction, false}, {rkConstructor, false}, {rkDestructor, false},
      {rkMethod, false},    {rkProcedure, true}, {rkFunction, true},     {rkMethod, true},
  };
  ZYM_ASSERT(size_t(kind) < std::size(kKinds), "zymSymbols");
  const TKindMap k = kKinds[kind];
  auto method = MakeRef<TMethodSymbol>(name, k.routineKind, cls, visibility, k.classMethod, int16_t(1));

  // A result type is required for rkFunction, optional for rkMethod and refused for the other
  // kinds.
  if (!resultTypeName.empty()) {
    if (k.routineKind != rkFunction && k.routineKind != rkMethod) throw EGenerationError(kNoResultTypeRequired);
    method->SetResultType(LookupTypeOrRaise(table, resultTypeName));
  } else if (k.routineKind == rkFunction) {
    throw EGenerationError(kResultTypeExpected);
  }
  method->GenerateParams(table, params);
  // Hiding is the starting assumption whenever an ancestor method exists. SetOverride below
  // replaces maOverlap with maOverride if an override was asked for.
  if (ancestorMethod) method->SetHidesInherited(ancestorMethod);

  // Only the sets listed here are accepted, and each is compared as a whole. Virtual together with
  // override, for example, reaches the last branch and raises.
  if (attributes.Empty() || attributes == TMethodAttributes{maReintroduce}) {
    // nothing more
  } else if (attributes == TMethodAttributes{maVirtual}) {
    method->SetIsVirtual(true);
  } else if (attributes == TMethodAttributes{maOverride}) {
    if (!ancestorMethod) throw EGenerationError(Format(kCantOverride, {name}));
    method->SetOverride(ancestorMethod);
  } else if (attributes == TMethodAttributes{maVirtual, maAbstract}) {
    method->SetIsVirtual(true);
    method->SetIsAbstract(true);
  } else {
    throw EGenerationError(kInvalidArgumentCombination);
  }
  // The method names cls as its owner but is not among its members yet. When it is passed to
  // AddMethod later, its abstract and override flags are already set, and AddMethod reads them.
  return method;
}

// Takes a new slot only if the method has none. Clearing the flag leaves slot_ as it is, so
// setting it again reuses the same slot.
void TMethodSymbol::SetIsVirtual(bool v) {
  if (!v) {
    attributes_.Exclude(maVirtual);
    return;
  }
  attributes_.Include(maVirtual);
  if (slot_ != -1) return;
  ZYM_ASSERT(owner_->IsOfClass(TClassSymbol::StaticClass()), "zymSymbols");
  auto* cls = static_cast<TClassSymbol*>(owner_);
  slot_ = cls->NewVirtualSlot();
  cls->SetVirtualSlotMethod(slot_, this);
}

// Drops the Self parameter along with setting the flag. A second call finds self_ null and changes
// nothing more.
void TMethodSymbol::SetIsStatic() {
  attributes_.Include(maStatic);
  if (!self_) return;
  TDataSymbol* self = self_;
  // Cleared before the removal, because the table may hold the last reference to the symbol.
  self_ = nullptr;
  // Self of a class or interface method is in the implicit parameters, that of a record or helper
  // in the ordinary ones, so the second table is tried when the first does not have it.
  if (!ImplicitParams()->RemoveSymbol(self)) Params()->RemoveSymbol(self);
}

void TMethodSymbol::SetOverride(TMethodSymbol* parentMethod) {
  ZYM_ASSERT(parentMethod && owner_->IsOfClass(TClassSymbol::StaticClass()), "zymSymbols");
  inherited_ = parentMethod;
  // The slot has to be copied before SetIsVirtual, which would otherwise see -1 and take a new
  // one. An override of a method in slot 2 thus stays in slot 2.
  slot_ = parentMethod->slot_;
  SetIsVirtual(true);
  attributes_.Include(maOverride);
  attributes_.Exclude(maOverlap);
  // SetIsVirtual returns early when the slot is already known, so the table entry is replaced
  // here. The parent's own table is not touched, since a shared table is copied on writing.
  static_cast<TClassSymbol*>(owner_)->SetVirtualSlotMethod(slot_, this);
}

void TMethodSymbol::SetHidesInherited(TMethodSymbol* parentMethod) {
  inherited_ = parentMethod;
  attributes_.Exclude(maOverride);
  attributes_.Include(maOverlap);
}

// Follows the chain of overrides upward until a method with its own conditions is found. A method
// that merely hides its ancestor does not take over the ancestor's conditions.
bool TMethodSymbol::HasConditions() const {
  if (Conditions()) return true;
  return IsOverride() && inherited_ && inherited_->HasConditions();
}

// Only methods that come from source carry a position; the others give NullPos.
TScriptPos TMethodSymbol::DeclarationPos() const {
  if (IsOfClass(TSourceMethodSymbol::StaticClass()))
    return static_cast<const TSourceMethodSymbol*>(this)->DeclarationPosition();
  return NullPos;
}

UnicodeString TMethodSymbol::DisplayText() const {
  return IsClassMethod() ? u"class " + TFuncSymbol::DisplayText() : TFuncSymbol::DisplayText();
}

UnicodeString TMethodSymbol::DeclarationText() const {
  return IsClassMethod() ? u"class " + TFuncSymbol::DeclarationText() : TFuncSymbol::DeclarationText();
}

UnicodeString TMethodSymbol::FullName() const { return OwnedFullName(owner_, Name()); }

bool TMethodSymbol::VisibleAt(TzymVisibility v) const { return visibility_ >= v; }

// Beyond the base comparison, both sides must be methods and must agree on being class methods or
// not.
bool TMethodSymbol::MatchesSignature(TFuncSymbol* other) {
  if (!TFuncSymbol::MatchesSignature(other) || !other->IsOfClass(TMethodSymbol::StaticClass())) return false;
  return static_cast<TMethodSymbol*>(other)->IsClassMethod() == IsClassMethod();
}

// The source position is where the implementation stands; DeclarationPos gives the place of the
// declaration.
TScriptPos TSourceMethodSymbol::SourcePosition() const { return implPos_; }
void TSourceMethodSymbol::SetSourcePosition(const TScriptPos& pos) { implPos_ = pos; }

// ---------------------------------------------------------------- properties and other members

TPropertySymbol::TPropertySymbol(UnicodeString name, TTypeSymbol* type, TzymVisibility visibility)
    : TValueSymbol(std::move(name), type), visibility_(visibility) {}

// The table is created with the first index parameter, so a property without any does not carry an
// empty one.
void TPropertySymbol::AddIndexParam(TParamSymbol* param) {
  if (!indexParams_) indexParams_ = MakeRef<TParamsSymbolTable>();
  indexParams_->AddSymbol(param);
}

void TPropertySymbol::GenerateIndexParams(TSymbolTable& table, const TParamArray& params) {
  zym::GenerateParams(table, params, Name(), [this](TParamSymbol* p) { AddIndexParam(p); });
}

void TPropertySymbol::SetIndex(const TData& data, int32_t index, TTypeSymbol* type) {
  // The end is summed in 64 bits so a large index cannot wrap past the test. An index of 3 with a
  // type of size 2 needs at least 5 cells in data.
  ZYM_ASSERT(type && index >= 0 && int64_t(index) + type->Size() <= data.Length(), "zymSymbols");
  indexType_ = type;
  // The cells are copied into a block of the property's own, so it does not depend on data
  // afterwards.
  indexValue_ = TData(type->Size());
  CopyCellRun(data.Cells() + index, indexValue_.Cells(), type->Size());
}

bool TPropertySymbol::IsDefault() const { return owner_ && owner_->DefaultProperty() == this; }

// Neighbouring parameters of the same type share one type name: x and y of type Integer followed
// by s of type String give "[x, y: Integer, s: String]". Types are compared by symbol identity, so
// an alias starts a new group.
UnicodeString TPropertySymbol::IndexText() const {
  if (!HasIndexParams()) return UnicodeString();
  UnicodeString text = u"[";
  const int32_t n = indexParams_->SymbolTotal();
  // The header has no step because the inner loop advances i past the whole group, by at least
  // one.
  for (int32_t i = 0; i < n;) {
    TTypeSymbol* type = indexParams_->GetSymbol(i)->SymType();
    if (i > 0) text += u", ";
    text += indexParams_->GetSymbol(i)->Name();
    for (++i; i < n && indexParams_->GetSymbol(i)->SymType() == type; ++i)
      text += u", " + indexParams_->GetSymbol(i)->Name();
    text += u": " + TypeNameText(type);
  }
  return text + u"]";
}

UnicodeString TPropertySymbol::DeclarationText() const {
  UnicodeString text = u"property " + Name() + IndexText() + u": " + TypeNameText(SymType());
  // Only the first cell is shown. The length test covers an index type of size zero, which leaves
  // no cell to read.
  if (indexType_ && indexValue_.Length() > 0) text += u" index " + ValueDisplayText(indexValue_[0]);
  if (read_) text += u" read " + read_->Name();
  if (write_) text += u" write " + write_->Name();
  if (IsDefault()) text += u"; default;";
  return text;
}

// The qualified call bypasses virtual dispatch, so a derived class that changes DeclarationText
// does not change this text.
UnicodeString TPropertySymbol::DisplayText() const { return TPropertySymbol::DeclarationText(); }
UnicodeString TPropertySymbol::FullName() const { return OwnedFullName(owner_, Name()); }
bool TPropertySymbol::VisibleAt(TzymVisibility v) const { return visibility_ >= v; }

TClassOperatorSymbol::TClassOperatorSymbol(TTokenType token, TTypeSymbol* operandType, TMethodSymbol* implRoutine)
    : TSymbol(UnicodeString(TokenDisplayText(token)), operandType), token_(token), impl_(implRoutine) {}

UnicodeString TClassOperatorSymbol::DisplayText() const {
  TTypeSymbol* first = impl_ ? impl_->ParamTypeAt(0) : nullptr;
  return u"class operator " + UnicodeString(TokenDisplayText(token_)) + u" " +
         (first ? first->Name() : UnicodeString(u"???")) + u" uses " + (impl_ ? impl_->Name() : UnicodeString(u"???"));
}

UnicodeString TClassOperatorSymbol::DeclarationText() const { return TClassOperatorSymbol::DisplayText(); }
UnicodeString TClassOperatorSymbol::FullName() const { return OwnedFullName(owner_, Name()); }

TClassConstSymbol::TClassConstSymbol(UnicodeString name, TTypeSymbol* type, const Variant& value,
                                     TzymVisibility visibility)
    : TConstSymbol(std::move(name), type, value), visibility_(visibility) {}
TClassConstSymbol::TClassConstSymbol(UnicodeString name, TTypeSymbol* type, const TData& data, int32_t index,
                                     TzymVisibility visibility)
    : TConstSymbol(std::move(name), type, data, index), visibility_(visibility) {}

UnicodeString TClassConstSymbol::FullName() const { return OwnedFullName(owner_, Name()); }
bool TClassConstSymbol::VisibleAt(TzymVisibility v) const { return visibility_ >= v; }

TClassVarSymbol::TClassVarSymbol(UnicodeString name, TTypeSymbol* type, TzymVisibility visibility)
    : TDataSymbol(std::move(name), type), visibility_(visibility) {}

// The variable gets its nesting level and offset from the allocator for globals, so it has one
// place of its own and takes no room in the instances.
void TClassVarSymbol::AllocateIn(TStackAllocator& globals) {
  SetNestLevel(globals.NestLevel);
  SetFrameOffset(globals.Allocate(Size()));
}

UnicodeString TClassVarSymbol::FullName() const { return OwnedFullName(owner_, Name()); }
bool TClassVarSymbol::VisibleAt(TzymVisibility v) const { return visibility_ >= v; }

// ---------------------------------------------------------------- classes

TClassSymbol::TClassSymbol(UnicodeString name, TUnitMainSymbol* unit)
    : TStructuredTypeSymbol(name, unit), vmt_(std::make_shared<TMethodSymbolArray>()) {
  SetSize(1);
  // The meta-class is made together with the class, because NewSelfParameter uses it as the type
  // of Self in class methods.
  SetMetaSymbol(MakeRef<TClassOfSymbol>(u"class of " + name, this));
}

// Own fields are placed after the parent's: a parent of 3 cells puts the first own field at offset
// 3. The method table is shared here, not copied; OwnVirtualMethodTable makes the copy on the
// first change. An inherited abstract flag can be cleared later by AddMethod.
void TClassSymbol::InheritFromAncestor(TStructuredTypeSymbol* parent) {
  ZYM_ASSERT(parent->IsOfClass(TClassSymbol::StaticClass()), "zymSymbols");
  auto* p = static_cast<TClassSymbol*>(parent);
  if (p->flags_.Has(cfAbstract)) flags_.Include(cfAbstract);
  instanceSize_ = p->instanceSize_;
  vmt_ = p->vmt_;
  if (p->IsStatic()) flags_.Include(cfStatic);
}

void TClassSymbol::SetIsStatic(bool v) noexcept {
  if (v)
    flags_.Include(cfStatic);
  else
    flags_.Exclude(cfStatic);
}

// A table still shared (with the parent it came from, or a class derived
// before this one changed) is copied, so no other class's table changes.
TMethodSymbolArray& TClassSymbol::OwnVirtualMethodTable() {
  if (vmt_.use_count() > 1) vmt_ = std::make_shared<TMethodSymbolArray>(*vmt_);
  return *vmt_;
}

// Appends an empty entry that the caller must fill with SetVirtualSlotMethod. With 4 inherited
// entries the new slot is 4, and the inherited slots keep their numbers.
int32_t TClassSymbol::NewVirtualSlot() {
  TMethodSymbolArray& table = OwnVirtualMethodTable();
  ZYM_ASSERT(table.size() < size_t(INT32_MAX), "zymSymbols");
  table.push_back(nullptr);
  return int32_t(table.size() - 1);
}

TMethodSymbol* TClassSymbol::VirtualSlotMethod(int32_t index) const {
  ZYM_ASSERT(index >= 0 && size_t(index) < vmt_->size(), "zymSymbols");
  return (*vmt_)[size_t(index)];
}

void TClassSymbol::SetVirtualSlotMethod(int32_t index, TMethodSymbol* method) {
  ZYM_ASSERT(index >= 0 && size_t(index) < vmt_->size(), "zymSymbols");
  // Leaving early when nothing changes keeps a shared table shared.
  if ((*vmt_)[size_t(index)] == method) return;
  OwnVirtualMethodTable()[size_t(index)] = method;
}

// The operator is recorded twice: as a member, and in operators_, which the two operator lookups
// walk.
void TClassSymbol::AddClassOperator(TClassOperatorSymbol* op) {
  op->SetOwner(this);
  Members()->AddSymbol(op);
  operators_.Add(op);
}

// Compares the operand type by identity, in this class first and then, if recurse is set, up the
// parents.
TClassOperatorSymbol* TClassSymbol::ClassOperatorExact(TTokenType token, TTypeSymbol* type, bool recurse) {
  for (TClassOperatorSymbol* op : operators_)
    if (op->Token() == token && op->SymType() == type) return op;
  return recurse && ParentClass() ? ParentClass()->ClassOperatorExact(token, type, true) : nullptr;
}

// Tries three passes within one class, from the exact type through SameTypeCheck to
// CompatibleWith, before it moves to the parent. A merely compatible operator here therefore wins
// over an exact one in an ancestor.
TClassOperatorSymbol* TClassSymbol::ClassOperatorFor(TTokenType token, TTypeSymbol* type) {
  if (TClassOperatorSymbol* op = ClassOperatorExact(token, type, false)) return op;
  for (TClassOperatorSymbol* op : operators_)
    if (op->Token() == token && type && type->SameTypeCheck(op->SymType())) return op;
  for (TClassOperatorSymbol* op : operators_)
    if (op->Token() == token && op->SymType() && op->SymType()->CompatibleWith(type)) return op;
  return ParentClass() ? ParentClass()->ClassOperatorFor(token, type) : nullptr;
}

// Looks up a class method for each method of the interface and its parents, and stores it under
// the interface's slot number. If one is not found, the list of resolved interfaces stays
// unchanged and the method is reported through missing, which may be null.
bool TClassSymbol::AddInterface(TInterfaceSymbol* intf, TzymVisibility least, TMethodSymbol** missing) {
  TResolvedInterface resolved;
  resolved.InterfaceSymbol = intf;
  // MethodCount includes inherited methods, since an interface starts counting from its parent's
  // total, so one array serves the whole chain.
  resolved.Implementations.assign(size_t(intf->MethodCount()), nullptr);
  for (TCompositeTypeSymbol* iface = intf; iface; iface = iface->Parent()) {
    for (TSymbol* sym : *iface->Members()) {
      TMethodSymbol* wanted = AsMethod(sym);
      if (!wanted) continue;
      TMethodSymbol* found = MatchingMethod(wanted, least);
      if (!found) {
        if (missing) *missing = wanted;
        return false;
      }
      ZYM_ASSERT(wanted->VirtualSlot() >= 0 && wanted->VirtualSlot() < intf->MethodCount(), "zymSymbols");
      resolved.Implementations[size_t(wanted->VirtualSlot())] = found;
      found->SetIsInterfaced();
    }
  }
  if (!interfaces_) interfaces_ = std::make_unique<TResolvedInterfaces>();
  interfaces_->Add(resolved);
  return true;
}

// Gives this class its own copy of an inherited interface table when a virtual method in it has
// been overridden. It needs the final virtual method table, so it belongs after the overrides are
// set. Ancestors are visited nearest first.
void TClassSymbol::RefreshInterfaceSlots() {
  for (TClassSymbol* ancestor = ParentClass(); ancestor; ancestor = ancestor->ParentClass()) {
    if (!ancestor->interfaces_) continue;
    ancestor->interfaces_->ForEach([this](const TResolvedInterface& inherited) {
      // An entry already here, either declared by this class or copied from a nearer ancestor,
      // takes precedence.
      if (interfaces_ && interfaces_->Has(inherited)) return;
      TResolvedInterface copy = inherited;
      bool changed = false;
      for (TMethodSymbol*& impl : copy.Implementations) {
        if (!impl || !impl->IsVirtual()) continue;
        // The slot number is valid here as well, because a class's table begins with its parent's
        // entries. If slot 2 was overridden, this yields the override instead of the ancestor's
        // method.
        TMethodSymbol* current = VirtualSlotMethod(impl->VirtualSlot());
        if (current != impl) {
          impl = current;
          changed = true;
        }
      }
      // An unchanged table needs no copy, as ResolveInterface finds it by walking up. The
      // additions below go to this class's set and not to the ancestor's set being walked.
      if (!changed) return;
      if (!interfaces_) interfaces_ = std::make_unique<TResolvedInterfaces>();
      interfaces_->Add(copy);
    });
  }
}

// The nearest class that has the interface decides, so a refreshed copy is found before the
// ancestor's table. Pass null for resolved to ask only whether the interface is supported.
bool TClassSymbol::ResolveInterface(TInterfaceSymbol* intf, TResolvedInterface* resolved) const {
  for (const TClassSymbol* c = this; c; c = c->ParentClass()) {
    if (!c->interfaces_) continue;
    TResolvedInterface key;
    key.InterfaceSymbol = intf;
    if (c->interfaces_->FindMatch(key)) {
      if (resolved) *resolved = std::move(key);
      return true;
    }
  }
  return false;
}

bool TClassSymbol::IsStatic() const { return flags_.Has(cfStatic); }
bool TClassSymbol::IsExternal() const { return flags_.Has(cfExternal); }
bool TClassSymbol::PermitsVirtualMethods() const { return true; }

// Keeps cfAbstract in step with the methods. Overriding an abstract method clears the flag and
// then scans the table, in which SetOverride has already replaced the entry. With two inherited
// abstract methods, the first override leaves the flag set and the second removes it.
void TClassSymbol::AddMethod(TMethodSymbol* method) {
  TStructuredTypeSymbol::AddMethod(method);
  if (method->IsAbstract()) {
    flags_.Include(cfAbstract);
  } else if (method->IsOverride() && method->InheritedMethod() && method->InheritedMethod()->IsAbstract()) {
    flags_.Exclude(cfAbstract);
    for (TMethodSymbol* m : *vmt_) {
      if (m && m->IsAbstract()) {
        flags_.Include(cfAbstract);
        break;
      }
    }
  }
}

// A constructor marked as default is returned at once; otherwise the last one named Create in this
// class is used. The parent is asked only when neither exists here, so a Create in this class wins
// over an ancestor's default.
TMethodSymbol* TClassSymbol::FindStandardConstructor(TzymVisibility least) {
  TMethodSymbol* create = nullptr;
  for (TSymbol* sym : *Members()) {
    TMethodSymbol* m = AsMethod(sym);
    if (!m || m->Visibility() < least || m->Kind() != rkConstructor) continue;
    if (m->IsDefault()) return m;
    if (SameTextFast(m->Name(), u"Create")) create = m;
  }
  // Private access does not extend to the parent's members, so the limit is raised to protected on
  // the way up.
  if (!create && ParentClass()) return ParentClass()->FindStandardConstructor(least == cvPrivate ? cvProtected : least);
  return create;
}

// In a class method Self is the class reference, hence the meta-class type; otherwise it is an
// instance.
TDataSymbol* TClassSymbol::NewSelfParameter(TMethodSymbol* method) {
  TTypeSymbol* type = method->IsClassMethod() ? static_cast<TTypeSymbol*>(MetaSymbol()) : this;
  auto self = MakeRef<TSelfSymbol>(u"Self", type);
  method->ImplicitParams()->AddSymbol(self.get());
  return self.get();
}

void TClassSymbol::AddField(TFieldSymbol* field) {
  const int32_t fieldSize = field->SymType() ? field->SymType()->Size() : field->Size();
  // The new total is worked out in 64 bits and checked before the field is added. With 3 cells in
  // use, a field of size 2 gets offset 3 and the total becomes 5.
  const int32_t size = CheckedDataSize(int64_t(instanceSize_) + fieldSize);
  TStructuredTypeSymbol::AddField(field);
  field->SetOffset(instanceSize_);
  instanceSize_ = size;
}

// Offsets count through the whole chain of classes, so a cell that is not found here belongs to an
// ancestor or to no field.
TFieldSymbol* TClassSymbol::FieldAtCell(int32_t offset) {
  if (TFieldSymbol* field = TStructuredTypeSymbol::FieldAtCell(offset)) return field;
  return ParentClass() ? ParentClass()->FieldAtCell(offset) : nullptr;
}

UnicodeString TClassSymbol::DeclarationText() const {
  UnicodeString text = Parent() ? Name() + u" = class (" + Parent()->Name() + u")\r\n" : Name() + u" = class\r\n";
  for (TSymbol* sym : *Members()) text += u"   " + sym->DeclarationText() + u";\r\n";
  return text + u"end";
}

// A class that is still only declared forward gets that one error, without further errors about
// its methods.
void TClassSymbol::VerifyComplete(TzymCompileMessageList& msgs) {
  if (const TScriptPos* pos = ForwardDeclPos())
    msgs.AddErrorFmt(*pos, kClassIncomplete, {Name()});
  else
    CheckMethodsImplemented(msgs);
}

// The distance is measured from the other class to this one, and a negative value means there is
// no such path. CompatibleWith measures in the opposite direction, so the two must not be swapped.
bool TClassSymbol::SameTypeCheck(TTypeSymbol* other) {
  TTypeSymbol* o = Unaliased(other);
  return o && o->IsOfClass(TClassSymbol::StaticClass()) && static_cast<TClassSymbol*>(o)->AncestorDistance(this) >= 0;
}

void TClassSymbol::FillDefault(TDataPtr dst) { dst.p->SetObject(nullptr); }

bool TClassSymbol::CompatibleWith(TTypeSymbol* other) {
  TTypeSymbol* o = Unaliased(other);
  if (!o) return false;
  // Nil fits every class type, so it is accepted before the ancestor test.
  if (o->IsOfClass(TNilSymbol::StaticClass())) return true;
  return o->IsOfClass(TClassSymbol::StaticClass()) && AncestorDistance(static_cast<TClassSymbol*>(o)) >= 0;
}

// ---------------------------------------------------------------- interfaces

TInterfaceSymbol::TInterfaceSymbol(UnicodeString name, TUnitMainSymbol* unit)
    : TStructuredTypeSymbol(std::move(name), unit) {
  SetSize(1);
}

void TInterfaceSymbol::InheritFromAncestor(TStructuredTypeSymbol* parent) {
  ZYM_ASSERT(parent->IsOfClass(TInterfaceSymbol::StaticClass()), "zymSymbols");
  // Counting goes on from the parent's total, so inherited slots keep their numbers in the derived
  // interface.
  methodCount_ = static_cast<TInterfaceSymbol*>(parent)->methodCount_;
}

void TInterfaceSymbol::AddMethod(TMethodSymbol* method) {
  TStructuredTypeSymbol::AddMethod(method);
  // After a parent with 2 methods the first own method gets slot 2. These numbers index
  // Implementations in AddInterface, so they must stay without gaps.
  method->SetVirtualSlot(methodCount_++);
}

TDataSymbol* TInterfaceSymbol::NewSelfParameter(TMethodSymbol* method) {
  ZYM_ASSERT(!method->IsClassMethod(), "zymSymbols");
  auto self = MakeRef<TSelfSymbol>(u"Self", this);
  method->ImplicitParams()->AddSymbol(self.get());
  return self.get();
}

UnicodeString TInterfaceSymbol::DeclarationText() const {
  UnicodeString text = Name() + u" = interface";
  if (Parent()) text += u"(" + Parent()->Name() + u")";
  return text;
}

// Interface methods have no bodies, so an unfinished forward declaration is the only thing to
// report.
void TInterfaceSymbol::VerifyComplete(TzymCompileMessageList& msgs) {
  if (const TScriptPos* pos = ForwardDeclPos()) msgs.AddErrorFmt(*pos, kInterfaceIncomplete, {Name()});
}

// Measures from this interface to the other, the reverse of what TClassSymbol does under the same
// name. CompatibleWith relies on this and only adds nil.
bool TInterfaceSymbol::SameTypeCheck(TTypeSymbol* other) {
  TTypeSymbol* o = Unaliased(other);
  return o && o->IsOfClass(TInterfaceSymbol::StaticClass()) && AncestorDistance(static_cast<TInterfaceSymbol*>(o)) >= 0;
}

void TInterfaceSymbol::FillDefault(TDataPtr dst) { dst.p->SetObject(nullptr); }

bool TInterfaceSymbol::CompatibleWith(TTypeSymbol* other) {
  TTypeSymbol* o = Unaliased(other);
  if (!o) return false;
  if (o->IsOfClass(TNilSymbol::StaticClass())) return true;
  return TInterfaceSymbol::SameTypeCheck(o);
}

// ---------------------------------------------------------------- meta-classes

TClassOfSymbol::TClassOfSymbol(UnicodeString name, TClassSymbol* cls)
    : TStructuredTypeMetaSymbol(std::move(name), cls) {}

UnicodeString TClassOfSymbol::DisplayText() const {
  return ClassSymbol() ? u"class of " + ClassSymbol()->Name() : UnicodeString(u"class of ???");
}

UnicodeString TClassOfSymbol::DeclarationText() const { return TClassOfSymbol::DisplayText(); }

bool TClassOfSymbol::SameTypeCheck(TTypeSymbol* other) {
  if (!other || !other->IsOfClass(TClassOfSymbol::StaticClass()) || !ClassSymbol()) return false;
  // A null class on the other side is allowed, as the class comparison answers false for it.
  return ClassSymbol()->SameTypeCheck(static_cast<TClassOfSymbol*>(other)->ClassSymbol());
}

bool TClassOfSymbol::CompatibleWith(TTypeSymbol* other) {
  TTypeSymbol* base = other ? other->BaseTypeOf() : nullptr;
  if (!base) return false;
  if (base->IsOfClass(TNilSymbol::StaticClass())) return true;
  return base->IsOfClass(TClassOfSymbol::StaticClass()) && ClassSymbol() &&
         ClassSymbol()->CompatibleWith(static_cast<TClassOfSymbol*>(base)->ClassSymbol());
}

// ---------------------------------------------------------------- helpers

THelperSymbol::THelperSymbol(UnicodeString name, TUnitMainSymbol* unit, TTypeSymbol* helpedType)
    : TCompositeTypeSymbol(std::move(name), unit), helped_(helpedType), unaliased_(Unaliased(helpedType)) {
  SetSize(0);
  // Only structured types supply a meta-class. For a helper of any other type meta_ stays null,
  // and its class methods then get no Self.
  if (unaliased_ && unaliased_->IsOfClass(TStructuredTypeSymbol::StaticClass()))
    meta_ = static_cast<TStructuredTypeSymbol*>(unaliased_)->MetaSymbol();
}

// Matches the type as written, the type behind its alias, or the meta-class, so that class methods
// can be reached through a class reference.
bool THelperSymbol::AppliesTo(TTypeSymbol* type) {
  if (!type) return false;
  return type == helped_ || IsSameType(type, unaliased_) || (meta_ && IsSameType(type, meta_));
}

bool THelperSymbol::DenotesType() const { return false; }
bool THelperSymbol::PermitsDefaultProperty() const { return false; }

TDataSymbol* THelperSymbol::NewSelfParameter(TMethodSymbol* method) {
  Ref<TParamSymbol> self;
  if (method->IsClassMethod()) {
    if (!meta_) return nullptr;
    self = MakeRef<TParamSymbol>(u"Self", meta_);
  } else if (unaliased_ && (unaliased_->IsOfClass(TClassSymbol::StaticClass()) ||
                            unaliased_->IsOfClass(TInterfaceSymbol::StaticClass()) ||
                            unaliased_->IsOfClass(TDynamicArraySymbol::StaticClass()))) {
    // Values of these types are references, so a plain parameter still reaches the same object or
    // array. Other types get a const parameter.
    self = MakeRef<TParamSymbol>(u"Self", helped_);
  } else {
    self = MakeRef<TConstParamSymbol>(u"Self", helped_);
  }
  method->Params()->AddSymbol(self.get());
  // The members of the helped type are in scope of the method.
  TTypeSymbol* type = Unaliased(self->SymType());
  // This runs inside the TMethodSymbol constructor, before it appends the helper's own members, so
  // the helped type's table is chained first. For a class method the type of Self is a meta-class,
  // and the members come from the structure behind it.
  if (type && type->IsOfClass(TCompositeTypeSymbol::StaticClass()))
    method->Params()->AppendParent(static_cast<TCompositeTypeSymbol*>(type)->Members());
  else if (type && type->IsOfClass(TStructuredTypeMetaSymbol::StaticClass()) &&
           static_cast<TStructuredTypeMetaSymbol*>(type)->StructSymbol())
    method->Params()->AppendParent(static_cast<TStructuredTypeMetaSymbol*>(type)->StructSymbol()->Members());
  return self.get();
}

void THelperSymbol::VerifyComplete(TzymCompileMessageList& msgs) { CheckMethodsImplemented(msgs); }

}  // namespace zym
