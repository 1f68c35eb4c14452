// Generation of the type items: forwards, enumerations, arrays, records,
// synonyms, interfaces and classes.
#include "zym/front/host_unit.h"
#include "zym/front/host_unit_callable.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/symbol_table.h"
#include "zym/util/format.h"

namespace zym {

namespace {

// Adds `sym` to the table, which holds it from then on, and answers it.
template <class T>
T* Keep(TSymbolTable& table, Ref<T> sym) {
  table.AddSymbol(sym.get());
  return sym.get();
}

}  // namespace

// ---------------------------------------------------------------- forwards

UnicodeString TzymForward::DisplayText() const { return Format(u"type %s = class;", {Name()}); }

TSymbol* TzymForward::EmitSymbol(TSymbolTable& table) {
  BeginEmit(table);
  auto cls = MakeRef<TClassSymbol>(Name(), nullptr);
  cls->SetForwardDeclPos(TScriptPos{});
  return Keep(table, std::move(cls));
}

// ---------------------------------------------------------------- enumerations

TSymbol* TzymEnumeration::EmitSymbol(TSymbolTable& table) {
  BeginEmit(table);
  TTypeSymbol* integer = ResolveType(table, u"Integer");
  const bool flags = style_ == esFlags;
  auto type = MakeRef<TEnumerationSymbol>(Name(), integer, flags ? enumFlags : enumClassic);
  int64_t next = flags ? 1 : 0;
  for (const auto& element : elements_) {
    const int64_t value = element->IsUserDef() ? element->UserDefValue() : next;
    // Flags take the next bit after the last, enum elements the next value.
    next = flags ? (value > 0 ? value << 1 : 1) : value + 1;
    auto sym = MakeRef<TElementSymbol>(element->Name(), type.get(), value, element->IsUserDef());
    type->AddElement(sym.get());
  }
  TEnumerationSymbol* result = Keep(table, std::move(type));
  // Elements of a classic enumeration are named without their type too.
  if (!flags) {
    for (TSymbol* element : *result->Elements()) {
      TzymUnit::CheckFreeName(table, element->Name().view());
      table.AddSymbol(element);
    }
  }
  return result;
}

// ---------------------------------------------------------------- arrays, records, synonyms

TSymbol* TzymArray::EmitSymbol(TSymbolTable& table) {
  BeginEmit(table);
  if (IsDynamic()) {
    TTypeSymbol* element = ResolveType(table, dataType_.view());
    TTypeSymbol* index = ResolveType(table, u"Integer");
    return Keep(table, MakeRef<TDynamicArraySymbol>(Name(), element, index));
  }
  if (high_ < low_) throw EGenerationError(kLowBoundHigher);
  TTypeSymbol* element = ResolveType(table, dataType_.view());
  TTypeSymbol* index = ResolveType(table, u"Integer");
  return Keep(table, MakeRef<TStaticArraySymbol>(Name(), element, index, low_, high_));
}

TSymbol* TzymRecord::EmitSymbol(TSymbolTable& table) {
  BeginEmit(table);
  auto record = MakeRef<TRecordSymbol>(Name(), nullptr);
  for (const auto& member : members_) {
    if (member->Name().IsEmpty()) throw EGenerationError(kNameEmpty);
    if (record->Members()->LookupHere(member->Name().view()))
      throw EGenerationError(Format(kFieldExists, {member->Name()}));
    TTypeSymbol* type = ResolveType(table, member->DataType().view());
    record->AddField(MakeRef<TFieldSymbol>(member->Name(), type, member->Visibility()).get());
  }
  record->SetDeclarationComplete(true);
  return Keep(table, std::move(record));
}

TSymbol* TzymSynonym::EmitSymbol(TSymbolTable& table) {
  BeginEmit(table);
  TTypeSymbol* type = ResolveType(table, dataType_.view());
  return Keep(table, MakeRef<TAliasSymbol>(Name(), type));
}

// ---------------------------------------------------------------- methods

Ref<TMethodSymbol> TzymMethod::Generate(TSymbolTable& table, TCompositeTypeSymbol& owner) {
  if (Name().IsEmpty()) throw EGenerationError(kNameEmpty);
  TParamArray params = DescribeParams(table);
  if (!ResultType().IsEmpty()) ResolveType(table, ResultType().view());
  Ref<TMethodSymbol> method;
  if (owner.IsOfClass(TClassSymbol::StaticClass())) {
    method = TMethodSymbol::Generate(table, Kind(), static_cast<TClassSymbol*>(&owner), ResultType().view(), params,
                                     Name(), Attributes(), Visibility());
  } else {
    // Interface methods have no attributes of their own.
    const bool hasResult = !ResultType().IsEmpty();
    method = MakeRef<TMethodSymbol>(Name(), hasResult ? rkFunction : rkProcedure, &owner, cvPublic, false,
                                    int16_t(1));
    if (hasResult) method->SetResultType(LookupTypeOrRaise(table, ResultType().view()));
    method->GenerateParams(table, params);
  }
  Callable().SetChecksSelf(true);
  method->SetExecutable(&Callable());
  if (!Deprecated().IsEmpty()) method->SetDeprecationText(Deprecated());
  return method;
}

// ---------------------------------------------------------------- interfaces

TSymbol* TzymInterface::EmitSymbol(TSymbolTable& table) {
  BeginEmit(table);
  auto intf = MakeRef<TInterfaceSymbol>(Name(), nullptr);
  if (!ancestor_.IsEmpty()) {
    TTypeSymbol* parent = ResolveType(table, ancestor_.view());
    if (!parent->IsOfClass(TInterfaceSymbol::StaticClass()))
      throw EGenerationError(Format(kDataTypeNotFound, {ancestor_}));
    intf->SetAncestor(static_cast<TInterfaceSymbol*>(parent));
  }
  for (const auto& m : methods_) {
    if (intf->Members()->LookupHere(m->Name().view())) throw EGenerationError(Format(kMethodExists, {m->Name()}));
    intf->AddMethod(m->Generate(table, *intf).get());
  }
  return Keep(table, std::move(intf));
}

// ---------------------------------------------------------------- classes

TzymClass::TzymClass(TzymUnit* unit)
    : TzymSymbol(unit),
      ancestor_(u"TObject"),
      constructors_(unit),
      fields_(unit),
      methods_(unit),
      operators_(unit),
      constants_(unit),
      properties_(unit) {}

// The forward of this class when there is one (every class has one by
// the time classes are generated); a class or other symbol of the name
// already in the table is refused.
Ref<TClassSymbol> TzymClass::DeclareClass(TSymbolTable& table) {
  if (Name().IsEmpty()) throw EGenerationError(kNameEmpty);
  TSymbol* existing = table.LookupHere(Name().view());
  if (!existing) return MakeRef<TClassSymbol>(Name(), nullptr);
  if (!existing->IsOfClass(TClassSymbol::StaticClass()))
    throw EGenerationError(Format(kClassNameUsed, {Name(), existing->DisplayText()}));
  auto* cls = static_cast<TClassSymbol*>(existing);
  if (!cls->HasForwardDecl()) throw EGenerationError(kClassAlreadyDefined);
  return Ref<TClassSymbol>(cls);
}

// An ancestor declared by this unit is completed first, so that the class
// inherits its members and virtual methods; one still in progress (its
// forward not yet completed) closes a circle.
void TzymClass::CompleteAncestorItem(TSymbolTable& table) {
  TzymClass* parentItem = Unit()->Classes().Find(ancestor_.view());
  if (!parentItem) return;
  if (!parentItem->InProgress()) {
    try {
      parentItem->Emit(table);
    } catch (const EHandledGenerationError&) {
      throw;
    } catch (const Exception& e) {
      throw EHandledGenerationError(e.Message());
    }
    return;
  }
  TSymbol* p = table.LookupHere(ancestor_.view());
  if (p && p->IsOfClass(TClassSymbol::StaticClass()) && static_cast<TClassSymbol*>(p)->HasForwardDecl()) {
    UnicodeString what = UnicodeString(parentItem->Class().name) + u":" + parentItem->Name();
    throw EGenerationError(Format(kCircularReference, {what}));
  }
}

TSymbol* TzymClass::EmitSymbol(TSymbolTable& table) {
  MarkInProgress();
  Ref<TClassSymbol> cls = DeclareClass(table);
  const bool isNew = table.IndexOfSymbol(cls.get()) < 0;
  if (!ancestor_.IsEmpty()) {
    CompleteAncestorItem(table);
    TSymbol* parent = table.Lookup(ancestor_.view());
    if (!parent || !parent->IsOfClass(TClassSymbol::StaticClass()) || parent == cls.get())
      throw EGenerationError(Format(kSuperclassNotFound, {ancestor_}));
    auto* parentClass = static_cast<TClassSymbol*>(parent);
    if (parentClass->IsSealed()) throw EGenerationError(Format(kClassSealed, {parentClass->Name()}));
    cls->SetAncestor(parentClass);
  }
  if (sealed_) cls->IncludeFlag(cfSealed);
  if (abstract_) cls->IncludeFlag(cfDeclaredAbstract);
  if (static_) cls->SetIsStatic(true);
  if (onDestroy_) cls->SetOnObjectDestroy(onDestroy_);

  EmitMembers(table, *cls);
  cls->ClearForwardDeclPos();
  if (isNew) table.AddSymbol(cls.get());
  return cls.get();
}

void TzymClass::EmitMembers(TSymbolTable& table, TClassSymbol& cls) {
  for (const auto& f : fields_) {
    if (f->Name().IsEmpty()) throw EGenerationError(kNameEmpty);
    if (cls.Members()->LookupHere(f->Name().view())) throw EGenerationError(Format(kFieldExists, {f->Name()}));
    TTypeSymbol* type = ResolveType(table, f->DataType().view());
    cls.AddField(MakeRef<TFieldSymbol>(f->Name(), type, f->Visibility()).get());
  }
  for (const auto& c : constants_) {
    if (c->Name().IsEmpty()) throw EGenerationError(kNameEmpty);
    TTypeSymbol* type = ResolveType(table, c->DataType().view());
    cls.AddConst(MakeRef<TClassConstSymbol>(c->Name(), type, c->Value(), c->Visibility()).get());
  }
  for (const auto& ctor : constructors_) {
    Ref<TMethodSymbol> method = ctor->Generate(table, cls);
    method->SetIsDefault(ctor->IsDefault());
    cls.AddMethod(method.get());
  }
  for (const auto& m : methods_) cls.AddMethod(m->Generate(table, cls).get());
  for (const auto& p : properties_) EmitProperty(table, cls, *p);
  for (const auto& o : operators_) EmitOperator(table, cls, *o);
}

void TzymClass::EmitProperty(TSymbolTable& table, TClassSymbol& cls, TzymProperty& item) {
  if (item.Name().IsEmpty()) throw EGenerationError(kNameEmpty);
  if (item.DataType().IsEmpty()) throw EGenerationError(Format(kPropertyTypeMissing, {item.Name(), Name()}));
  TTypeSymbol* type = ResolveType(table, item.DataType().view());
  auto prop = MakeRef<TPropertySymbol>(item.Name(), type, item.Visibility());
  if (item.Parameters().Count() > 0) {
    TParamArray params;
    for (const auto& p : item.Parameters()) {
      ResolveType(table, p->DataType().view());
      TParamRec rec;
      rec.Name = p->Name();
      rec.TypeName = p->DataType();
      rec.ByRef = p->IsVarParam();
      rec.ReadOnly = p->IsVarParam() && !p->IsWritable();
      params.push_back(std::move(rec));
    }
    prop->GenerateIndexParams(table, params);
  }
  if (!item.ReadAccess().IsEmpty()) {
    TSymbol* read = cls.Members()->Lookup(item.ReadAccess().view(), cvPrivate);
    if (!read) throw EGenerationError(Format(kReadAccessNotFound, {item.ReadAccess()}));
    prop->SetReadAccess(read);
  }
  if (!item.WriteAccess().IsEmpty()) {
    TSymbol* write = cls.Members()->Lookup(item.WriteAccess().view(), cvPrivate);
    if (!write) throw EGenerationError(Format(kWriteAccessNotFound, {item.WriteAccess()}));
    prop->SetWriteAccess(write);
  }
  cls.AddProperty(prop.get());
  if (item.IsDefault()) cls.SetDefaultProperty(prop.get());
}

void TzymClass::EmitOperator(TSymbolTable& table, TClassSymbol& cls, TzymClassOperator& item) {
  TTypeSymbol* type = ResolveType(table, item.DataType().view());
  TSymbol* uses = cls.Members()->Lookup(item.UsesAccess().view(), cvPrivate);
  if (!uses || !uses->IsOfClass(TMethodSymbol::StaticClass()))
    throw EGenerationError(Format(kUsesAccessNotFound, {item.UsesAccess()}));
  auto* method = static_cast<TMethodSymbol*>(uses);
  if (method->ParamTotal() != 1) throw EGenerationError(kSingleParameterExpected);
  if (!IsSameType(method->ParamTypeAt(0), type))
    throw EGenerationError(Format(kIncompatibleParameterType, {method->Name()}));
  cls.AddClassOperator(MakeRef<TClassOperatorSymbol>(item.Operator(), type, method).get());
}

}  // namespace zym
