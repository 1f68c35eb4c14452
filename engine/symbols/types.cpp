#include "zym/symbols/types.h"

#include <algorithm>
#include <atomic>

#include "zym/symbols/class_symbols.h"
#include "zym/util/variant.h"

namespace zym {

namespace {

// Whether `element` (this array's element type) accepts `other`'s elements.
bool ElementsCompatible(TTypeSymbol* element, TTypeSymbol* other) {
  return element && element->CompatibleWith(other);
}

TTypeSymbol* Unaliased(TTypeSymbol* t) { return t ? t->WithoutAlias() : nullptr; }

}  // namespace

// ---------------------------------------------------------------- TTypeSymbol

TTypeSymbol* TTypeSymbol::BaseTypeOf() { return this; }
bool TTypeSymbol::DenotesType() const { return true; }

bool TTypeSymbol::SameTypeCheck(TTypeSymbol* other) { return other && other->WithoutAlias() == this; }

void TTypeSymbol::FillDefault(TDataPtr) { ZYM_ASSERT(false, "zymSymbols"); }

TTypeSymbol* TTypeSymbol::WithoutAlias() { return this; }

bool TTypeSymbol::CompatibleWith(TTypeSymbol* other) {
  TTypeSymbol* base = BaseTypeOf();
  if (base == this) return other && other->WithoutAlias() == this;
  return base && base->CompatibleWith(other ? other->BaseTypeOf() : nullptr);
}

bool IsSameType(TTypeSymbol* a, TTypeSymbol* b) {
  if (!a) return !b;
  return b && a->SameTypeCheck(b);
}

bool CellsStayUnmanaged(TTypeSymbol* type) {
  TTypeSymbol* base = type ? type->BaseTypeOf() : nullptr;
  if (!base) return false;
  if (base->IsOfClass(TBaseIntegerSymbol::StaticClass()) || base->IsOfClass(TBaseFloatSymbol::StaticClass()) ||
      base->IsOfClass(TBaseBooleanSymbol::StaticClass()))
    return true;
  if (IsExactly<TStaticArraySymbol>(*base)) return CellsStayUnmanaged(static_cast<TStaticArraySymbol*>(base)->ElementType());
  if (IsExactly<TRecordSymbol>(*base)) return static_cast<TRecordSymbol*>(base)->UnmanagedFields();
  return false;
}

UnicodeString TypeNameText(const TTypeSymbol* type) {
  if (!type) return UnicodeString();
  return type->Name().IsEmpty() ? type->DisplayText() : type->Name();
}

// ---------------------------------------------------------------- base types

TBaseSymbol::TBaseSymbol(UnicodeString name) : TTypeSymbol(std::move(name), nullptr) { SetSize(1); }

bool TBaseSymbol::IsBuiltinType() const { return true; }

bool TBaseSymbol::CompatibleWith(TTypeSymbol* other) { return other && other->WithoutAlias() == WithoutAlias(); }

void TBaseIntegerSymbol::FillDefault(TDataPtr dst) { dst.p->SetInt(0); }

bool TBaseIntegerSymbol::CompatibleWith(TTypeSymbol* other) {
  if (TBaseSymbol::CompatibleWith(other)) return true;
  TTypeSymbol* o = Unaliased(other);
  return o && IsExactly<TEnumerationSymbol>(*o) && CompatibleWith(o->SymType());
}

void TBaseFloatSymbol::FillDefault(TDataPtr dst) { dst.p->SetDouble(0.0); }

void TBaseStringSymbol::FillDefault(TDataPtr dst) { dst.p->SetString(UnicodeString()); }

void TBaseBooleanSymbol::FillDefault(TDataPtr dst) { dst.p->SetBool(false); }

TBaseVariantSymbol::TBaseVariantSymbol(UnicodeString name)
    : TBaseSymbol(name.IsEmpty() ? UnicodeString(u"Variant") : std::move(name)) {}

void TBaseVariantSymbol::FillDefault(TDataPtr dst) { dst.p->Clear(); }

bool TBaseVariantSymbol::CompatibleWith(TTypeSymbol* other) {
  TTypeSymbol* o = Unaliased(other);
  return o && (o->IsOfClass(TBaseSymbol::StaticClass()) || o->IsOfClass(TEnumerationSymbol::StaticClass()) ||
               o->IsOfClass(TClassSymbol::StaticClass()));
}

TAnyTypeSymbol::TAnyTypeSymbol(UnicodeString name, int32_t size) : TTypeSymbol(std::move(name), nullptr) {
  SetSize(size);
}

bool TAnyTypeSymbol::CompatibleWith(TTypeSymbol* other) { return other != nullptr; }

TNilSymbol::TNilSymbol() : TTypeSymbol(u"<nil>", nullptr) { SetSize(1); }

UnicodeString TNilSymbol::DisplayText() const { return u"nil"; }
UnicodeString TNilSymbol::DeclarationText() const { return u"nil"; }

bool TNilSymbol::CompatibleWith(TTypeSymbol* other) {
  TTypeSymbol* base = other ? other->BaseTypeOf() : nullptr;
  return base && (base->IsOfClass(TClassSymbol::StaticClass()) || base->IsOfClass(TNilSymbol::StaticClass()));
}

// ---------------------------------------------------------------- aliases

TAliasSymbol::TAliasSymbol(UnicodeString name, TTypeSymbol* aliased) : TTypeSymbol(std::move(name), aliased) {
  ZYM_ASSERT(aliased, "zymSymbols");
}

TTypeSymbol* TAliasSymbol::BaseTypeOf() { return SymType()->BaseTypeOf(); }
bool TAliasSymbol::SameTypeCheck(TTypeSymbol* other) { return SymType()->SameTypeCheck(other); }
void TAliasSymbol::FillDefault(TDataPtr dst) { SymType()->FillDefault(dst); }
TTypeSymbol* TAliasSymbol::WithoutAlias() { return SymType()->WithoutAlias(); }
bool TAliasSymbol::CompatibleWith(TTypeSymbol* other) { return SymType()->CompatibleWith(other); }

// ---------------------------------------------------------------- arrays

TArraySymbol::TArraySymbol(UnicodeString name, TTypeSymbol* elementType, TTypeSymbol* indexType)
    : TTypeSymbol(std::move(name), elementType), indexType_(indexType) {}

namespace {
std::atomic<TDynamicArrayFactory> gDynamicArrayFactory{nullptr};
}

TDynamicArraySymbol::TDynamicArraySymbol(UnicodeString name, TTypeSymbol* elementType, TTypeSymbol* indexType)
    : TArraySymbol(std::move(name), elementType, indexType) {
  SetSize(1);
}

void TDynamicArraySymbol::SetFactory(TDynamicArrayFactory factory) {
  ZYM_ASSERT(factory, "zymSymbols");
  TDynamicArrayFactory expected = nullptr;
  if (!gDynamicArrayFactory.compare_exchange_strong(expected, factory)) ZYM_ASSERT(expected == factory, "zymSymbols");
}

TDynamicArrayFactory TDynamicArraySymbol::Factory() noexcept { return gDynamicArrayFactory.load(); }

UnicodeString TDynamicArraySymbol::DisplayText() const { return u"array of " + SafeDisplayText(SymType()); }
UnicodeString TDynamicArraySymbol::DeclarationText() const { return TDynamicArraySymbol::DisplayText(); }

bool TDynamicArraySymbol::SameTypeCheck(TTypeSymbol* other) {
  TTypeSymbol* o = Unaliased(other);
  if (o == this) return true;
  return o && o->IsOfClass(TDynamicArraySymbol::StaticClass()) && o->SymType() &&
         o->SymType()->SameTypeCheck(SymType());
}

void TDynamicArraySymbol::FillDefault(TDataPtr dst) {
  TDynamicArrayFactory factory = gDynamicArrayFactory.load();
  ZYM_ASSERT(factory, "zymSymbols");
  Ref<TRefCountedObject> array = factory(SymType());
  dst.p->SetObject(array.get());
}

bool TDynamicArraySymbol::CompatibleWith(TTypeSymbol* other) {
  TTypeSymbol* o = Unaliased(other);
  if (!o) return false;
  if (o->IsOfClass(TDynamicArraySymbol::StaticClass())) {
    TTypeSymbol* otherElement = o->SymType();
    return ElementsCompatible(SymType(), otherElement) ||
           (otherElement && otherElement->IsOfClass(TNilSymbol::StaticClass()));
  }
  // An empty array constant.
  if (IsExactly<TStaticArraySymbol>(*o)) {
    auto* sa = static_cast<TStaticArraySymbol*>(o);
    return sa->HighBound() < sa->LowBound();
  }
  return false;
}

TStaticArraySymbol::TStaticArraySymbol(UnicodeString name, TTypeSymbol* elementType, TTypeSymbol* indexType,
                                       int32_t lowBound, int32_t highBound)
    : TArraySymbol(std::move(name), elementType, indexType), low_(lowBound), high_(highBound) {
  UpdateSize();
}

// A high bound below the low one makes an empty array.
void TStaticArraySymbol::UpdateSize() {
  const int64_t count = std::max<int64_t>(int64_t(high_) - low_ + 1, 0);
  const int64_t elementSize = SymType() ? SymType()->Size() : 0;
  count_ = CheckedDataSize(count);
  SetSize(CheckedDataSize(elementSize * count));
}

void TStaticArraySymbol::AddElement() {
  ZYM_ASSERT(high_ < INT32_MAX, "zymSymbols");
  ++high_;
  UpdateSize();
}

UnicodeString TStaticArraySymbol::DisplayText() const {
  return u"array [" + UnicodeString::FromInt(low_) + u".." + UnicodeString::FromInt(high_) + u"] of " +
         SafeDisplayText(SymType());
}
UnicodeString TStaticArraySymbol::DeclarationText() const { return TStaticArraySymbol::DisplayText(); }

bool TStaticArraySymbol::SameTypeCheck(TTypeSymbol* other) {
  if (TTypeSymbol::SameTypeCheck(other)) return true;
  TTypeSymbol* o = Unaliased(other);
  if (!o) return false;
  if (IsExactly<TStaticArraySymbol>(*o)) {
    auto* sa = static_cast<TStaticArraySymbol*>(o);
    return sa->low_ == low_ && sa->high_ == high_ && ElementsCompatible(SymType(), sa->SymType());
  }
  if (IsExactly<TOpenArraySymbol>(*o)) return count_ == 0 || ElementsCompatible(SymType(), o->SymType());
  return false;
}

void TStaticArraySymbol::FillDefault(TDataPtr dst) {
  TTypeSymbol* element = SymType();
  if (!element) return;
  const int32_t step = element->Size();
  for (int32_t i = 0; i < count_; ++i) element->FillDefault(dst.Offset(i * step));
}

bool TStaticArraySymbol::CompatibleWith(TTypeSymbol* other) {
  TTypeSymbol* o = Unaliased(other);
  if (!o || !o->IsOfClass(TStaticArraySymbol::StaticClass())) return false;
  auto* sa = static_cast<TStaticArraySymbol*>(o);
  return sa->count_ == count_ && ElementsCompatible(SymType(), sa->SymType());
}

TOpenArraySymbol::TOpenArraySymbol(UnicodeString name, TTypeSymbol* elementType, TTypeSymbol* indexType)
    : TStaticArraySymbol(std::move(name), elementType, indexType, 0, -1) {
  SetSize(1);
}

UnicodeString TOpenArraySymbol::DisplayText() const { return u"array of const"; }
UnicodeString TOpenArraySymbol::DeclarationText() const { return u"array of const"; }

bool TOpenArraySymbol::CompatibleWith(TTypeSymbol* other) {
  TTypeSymbol* base = other ? other->BaseTypeOf() : nullptr;
  return base && base->IsOfClass(TStaticArraySymbol::StaticClass()) &&
         ElementsCompatible(SymType(), base->SymType());
}

// ---------------------------------------------------------------- enumerations

TElementSymbol::TElementSymbol(UnicodeString name, TTypeSymbol* enumType, int64_t value, bool isExplicit)
    : TConstSymbol(std::move(name), enumType, Variant::Int(value)), explicit_(isExplicit) {}

int64_t TElementSymbol::Value() const { return Data()[0].ToInt64(); }

UnicodeString TElementSymbol::DeclarationText() const {
  if (!explicit_) return Name();
  return Name() + u" = " + UnicodeString::FromInt(Value());
}

TEnumerationSymbol::TEnumerationSymbol(UnicodeString name, TTypeSymbol* integerType,
                                       TEnumerationSymbolStyle style)
    : TTypeSymbol(std::move(name), integerType), elements_(MakeRef<TUnSortedSymbolTable>()), style_(style) {
  SetSize(1);
}

void TEnumerationSymbol::AddElement(TElementSymbol* element) {
  elements_->AddSymbol(element);
  const int64_t v = element->Value();
  if (v < low_) low_ = v;
  if (v > high_) high_ = v;
}

int64_t TEnumerationSymbol::DefaultValue() const {
  if (elements_->SymbolTotal() == 0) return 0;
  return static_cast<TElementSymbol*>(elements_->Symbols(0))->Value();
}

UnicodeString TEnumerationSymbol::DeclarationText() const {
  UnicodeString text = u"(";
  for (int32_t i = 0; i < elements_->SymbolTotal(); ++i) {
    if (i > 0) text += u", ";
    text += elements_->Symbols(i)->DeclarationText();
  }
  return text + u")";
}

TTypeSymbol* TEnumerationSymbol::BaseTypeOf() { return SymType() ? SymType() : this; }

bool TEnumerationSymbol::SameTypeCheck(TTypeSymbol* other) {
  return TTypeSymbol::SameTypeCheck(other) || (SymType() && SymType()->SameTypeCheck(other));
}

void TEnumerationSymbol::FillDefault(TDataPtr dst) { dst.p->SetInt(DefaultValue()); }

// ---------------------------------------------------------------- composite types

TCompositeTypeSymbol::TCompositeTypeSymbol(UnicodeString name, TUnitMainSymbol* unit)
    : TTypeSymbol(std::move(name), nullptr), unit_(unit) {
  // The only members table there is; a subclass's override could not run
  // from here anyway.
  members_ = TCompositeTypeSymbol::NewMembersTable();
}

Ref<TMembersSymbolTable> TCompositeTypeSymbol::NewMembersTable() { return MakeRef<TMembersSymbolTable>(this); }
bool TCompositeTypeSymbol::IsStatic() const { return false; }
bool TCompositeTypeSymbol::IsExternal() const { return false; }
UnicodeString TCompositeTypeSymbol::ExternalTypeName() const { return Name(); }

TStructuredTypeSymbol::TStructuredTypeSymbol(UnicodeString name, TUnitMainSymbol* unit)
    : TCompositeTypeSymbol(std::move(name), unit) {}

UnicodeString TStructuredTypeSymbol::ExternalTypeName() const {
  return externalAlias_.IsEmpty() ? Name() : externalAlias_;
}

bool TStructuredTypeSymbol::PermitsDefaultProperty() const { return true; }

void TStructuredTypeSymbol::AddField(TFieldSymbol* field) {
  Members()->AddSymbol(field);
  field->SetOwner(this);
}

TFieldSymbol* TStructuredTypeSymbol::FieldAtCell(int32_t offset) {
  for (TSymbol* sym : Members()->ReverseSymbols()) {
    if (!IsExactly<TFieldSymbol>(*sym)) continue;
    auto* field = static_cast<TFieldSymbol*>(sym);
    if (field->Offset() == offset) return field;
  }
  return nullptr;
}

void TStructuredTypeSymbol::SetAncestor(TStructuredTypeSymbol* parent) {
  ZYM_ASSERT(parent && !Parent() && Members()->SymbolTotal() == 0, "zymSymbols");
  Members()->AppendParent(parent->Members());
  SetParentType(parent);
  InheritFromAncestor(parent);
}

void TStructuredTypeSymbol::InheritFromAncestor(TStructuredTypeSymbol*) {}

int32_t TStructuredTypeSymbol::AncestorDistance(const TCompositeTypeSymbol* type) const {
  int32_t distance = 0;
  for (const TCompositeTypeSymbol* t = type; t; t = t->Parent(), ++distance)
    if (t == this) return distance;
  return -1;
}

void TStructuredTypeSymbol::SetMetaSymbol(Ref<TStructuredTypeMetaSymbol> meta) { meta_ = std::move(meta); }

TStructuredTypeMetaSymbol::TStructuredTypeMetaSymbol(UnicodeString name, TStructuredTypeSymbol* type)
    : TTypeSymbol(std::move(name), type) {
  SetSize(1);
}

void TStructuredTypeMetaSymbol::FillDefault(TDataPtr dst) { dst.p->SetInt(0); }

TFieldSymbol::TFieldSymbol(UnicodeString name, TTypeSymbol* type, TzymVisibility visibility)
    : TValueSymbol(std::move(name), type), visibility_(visibility) {}

bool TFieldSymbol::VisibleAt(TzymVisibility v) const { return visibility_ >= v; }

// ---------------------------------------------------------------- records

TRecordSymbol::TRecordSymbol(UnicodeString name, TUnitMainSymbol* unit) : TStructuredTypeSymbol(name, unit) {
  SetMetaSymbol(MakeRef<TStructuredTypeMetaSymbol>(u"meta of " + name, this));
}

void TRecordSymbol::AddField(TFieldSymbol* field) {
  const int32_t fieldSize = field->SymType() ? field->SymType()->Size() : field->Size();
  const int32_t size = CheckedDataSize(int64_t(Size()) + fieldSize);
  TStructuredTypeSymbol::AddField(field);
  field->SetOffset(Size());
  SetSize(size);
  if (field->DefaultValueNode() || field->DefaultValue().Length() > 0) hasFieldDefaults_ = true;
  if (!CellsStayUnmanaged(field->SymType())) unmanagedFields_ = false;
}

UnicodeString TRecordSymbol::DisplayText() const { return u"record " + Name(); }

UnicodeString TRecordSymbol::DeclarationText() const {
  UnicodeString text = Name() + u" = record\r\n";
  for (TSymbol* sym : Members()->ReverseSymbols()) {
    if (!sym->IsOfClass(TFieldSymbol::StaticClass())) continue;
    text += u"   " + sym->Name() + u" : " + TypeNameText(sym->SymType()) + u";\r\n";
  }
  return text + u"end;";
}

void TRecordSymbol::FillDefault(TDataPtr dst) {
  for (TSymbol* sym : *Members()) {
    if (!sym->IsOfClass(TFieldSymbol::StaticClass())) continue;
    auto* field = static_cast<TFieldSymbol*>(sym);
    TDataPtr at = dst.Offset(field->Offset());
    const TData& defaults = field->DefaultValue();
    if (defaults.Length() > 0)
      CopyCellRun(defaults.Cells(), at.p, std::min(defaults.Length(), field->SymType()->Size()));
    else
      field->SymType()->FillDefault(at);
  }
}

bool TRecordSymbol::CompatibleWith(TTypeSymbol* other) {
  TTypeSymbol* base = other ? other->BaseTypeOf() : nullptr;
  return base && base->WithoutAlias() == this;
}

}  // namespace zym
