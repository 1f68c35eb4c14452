#include "zym/symbols/func_symbols.h"

#include <algorithm>

#include "zym/lexer/messages.h"
#include "zym/util/format.h"
#include "zym/util/textcompare.h"
#include "zym/util/variant.h"

namespace zym {

namespace {

constexpr std::u16string_view kKindWords[] = {u"function", u"procedure", u"constructor",
                                              u"destructor", u"method",   u"lambda"};

// Rows: the receiving routine type's kind; columns: the assigned routine's.
constexpr bool kKindCompatible[6][6] = {
    //  fn     proc   ctor   dtor   meth   lambda
    {true, false, false, false, true, true},    // function
    {false, true, false, false, true, true},    // procedure
    {false, false, true, false, false, false},  // constructor
    {false, false, false, true, false, false},  // destructor
    {true, true, false, false, true, true},     // method
    {true, true, false, false, true, true},     // lambda
};

TTypeSymbol* AsType(TSymbol* s) {
  return s && s->IsOfClass(TTypeSymbol::StaticClass()) && s->DenotesType() ? static_cast<TTypeSymbol*>(s) : nullptr;
}

bool HasDefaultValue(TParamSymbol* p) { return p->IsOfClass(TParamSymbolWithDefaultValue::StaticClass()); }

}  // namespace

std::u16string_view RoutineKindWord(TRoutineKind kind) noexcept {
  return size_t(kind) < std::size(kKindWords) ? kKindWords[kind] : std::u16string_view();
}

bool RoutineKindsCompatible(TRoutineKind receiving, TRoutineKind assigned) noexcept {
  return size_t(receiving) < 6 && size_t(assigned) < 6 && kKindCompatible[receiving][assigned];
}

// ---------------------------------------------------------------- parameters

TParamSymbol::TParamSymbol(UnicodeString name, TTypeSymbol* type) : TDataSymbol(std::move(name), type) {}

std::u16string_view TParamSymbol::Prefix() const { return {}; }

UnicodeString TParamSymbol::DeclarationText() const {
  return UnicodeString(Prefix()) + Name() + u": " + (SymType() ? TypeNameText(SymType()) : UnicodeString(u"???"));
}

bool TParamSymbol::SameParam(TParamSymbol* other) {
  if (!other) return false;
  const bool sameClass = &Class() == &other->Class() ||
                         (IsExactly<TParamSymbol>(*this) && HasDefaultValue(other));
  return sameClass && SymType() == other->SymType() && SameTextFast(Name(), other->Name());
}

TParamSymbolWithDefaultValue::TParamSymbolWithDefaultValue(UnicodeString name, TTypeSymbol* type,
                                                           const TData& defaults)
    : TParamSymbol(std::move(name), type), default_(Size()) {
  CopyCellRun(defaults.Cells(), default_.Cells(), std::min(Size(), defaults.Length()));
}

UnicodeString TParamSymbolWithDefaultValue::DeclarationText() const {
  UnicodeString text = TParamSymbol::DeclarationText();
  if (default_.Length() == 0) return text;
  const Variant& v = default_[0];
  TTypeSymbol* type = SymType() ? SymType()->WithoutAlias() : nullptr;
  if (type && type->IsOfClass(TBaseStringSymbol::StaticClass()) && v.vt == varString)
    return text + u" = '" + v.AsString() + u"'";
  return text + u" = " + ValueDisplayText(v);
}

bool TParamSymbolWithDefaultValue::SameParam(TParamSymbol* other) {
  if (!TParamSymbol::SameParam(other)) return false;
  auto* o = static_cast<TParamSymbolWithDefaultValue*>(other);  // same class, checked above
  return o->default_.Length() == default_.Length() &&
         SameCells(default_.Cells(), o->default_.Cells(), default_.Length());
}

TByRefParamSymbol::TByRefParamSymbol(UnicodeString name, TTypeSymbol* type) : TParamSymbol(std::move(name), type) {
  SetSize(1);
}

std::u16string_view TVarParamSymbol::Prefix() const { return u"var "; }
std::u16string_view TConstParamSymbol::Prefix() const { return u"const "; }
std::u16string_view TLazyParamSymbol::Prefix() const { return u"lazy "; }

TSelfSymbol::TSelfSymbol(UnicodeString name, TTypeSymbol* type) : TDataSymbol(std::move(name), type) { SetSize(1); }

TParamSymbol* TParamsSymbolTable::GetSymbol(int32_t index) const {
  ZYM_ASSERT(index >= 0 && index < SymbolTotal(), "zymSymbols");
  TSymbol* sym = TUnSortedSymbolTable::GetSymbol(index);
  ZYM_ASSERT(sym->IsOfClass(TParamSymbol::StaticClass()), "zymSymbols");
  return static_cast<TParamSymbol*>(sym);
}

TTypeSymbol* LookupTypeOrRaise(TSymbolTable& table, std::u16string_view name) {
  TTypeSymbol* type = AsType(table.Lookup(name));
  if (!type) throw EGenerationError(Format(kTypeUnknown, {UnicodeString(name)}));
  return type;
}

void GenerateParams(TSymbolTable& table, const TParamArray& params, const UnicodeString& routineName,
                    FunctionRef<void(TParamSymbol*)> add) {
  TTypeSymbol* type = nullptr;
  const UnicodeString* typeName = nullptr;
  for (const TParamRec& p : params) {
    // Runs of parameters of one type name look it up once.
    if (!type || !SameTextFast(*typeName, p.TypeName)) {
      type = AsType(table.Lookup(p.TypeName));
      if (!type) throw EGenerationError(Format(kParamTypeNotFound, {p.TypeName, p.Name, routineName}));
      typeName = &p.TypeName;
    }
    const bool isConst = p.ReadOnly;
    const bool isVar = p.ByRef && !p.ReadOnly;
    Ref<TParamSymbol> param;
    if (p.HasDefault) {
      if (isVar) throw EGenerationError(kVarParamNoDefault);
      if (isConst) throw EGenerationError(kConstParamNoDefault);
      param = MakeRef<TParamSymbolWithDefaultValue>(p.Name, type, p.DefaultCells);
    } else if (isVar) {
      param = MakeRef<TVarParamSymbol>(p.Name, type);
    } else if (isConst) {
      param = MakeRef<TConstParamSymbol>(p.Name, type);
    } else {
      param = MakeRef<TParamSymbol>(p.Name, type);
    }
    add(param.get());
  }
}

// ---------------------------------------------------------------- TFuncSymbol

TFuncSymbol::TFuncSymbol(UnicodeString name, TRoutineKind kind, int16_t nestLevel)
    : TTypeSymbol(std::move(name), nullptr), paramAllocator_(TStackAllocator::DownwardAt(nestLevel)), kind_(kind) {
  SetSize(1);
  implicitParams_ = MakeRef<TUnSortedSymbolTable>(nullptr, &paramAllocator_);
  params_ = MakeRef<TParamsSymbolTable>(implicitParams_.get(), &paramAllocator_);
}

Ref<TFuncSymbol> TFuncSymbol::Generate(TSymbolTable& table, std::u16string_view resultTypeName,
                                       const TParamArray& params, UnicodeString name) {
  Ref<TFuncSymbol> func;
  if (!resultTypeName.empty()) {
    TTypeSymbol* resultType = LookupTypeOrRaise(table, resultTypeName);
    func = MakeRef<TFuncSymbol>(std::move(name), rkFunction, int16_t(1));
    func->SetResultType(resultType);
  } else {
    func = MakeRef<TFuncSymbol>(std::move(name), rkProcedure, int16_t(1));
  }
  func->GenerateParams(table, params);
  return func;
}

void TFuncSymbol::GenerateParams(TSymbolTable& table, const TParamArray& params) {
  zym::GenerateParams(table, params, Name(), [this](TParamSymbol* p) { AddParam(p); });
}

void TFuncSymbol::AddParam(TParamSymbol* param) { params_->AddSymbol(param); }

bool TFuncSymbol::HasParam(std::u16string_view name) const { return params_->LookupHere(name) != nullptr; }

TParamSymbol* TFuncSymbol::Param(int32_t index) const { return params_->GetSymbol(index); }

TTypeSymbol* TFuncSymbol::ParamTypeAt(int32_t index) const {
  return index >= 0 && index < ParamTotal() ? Param(index)->SymType() : nullptr;
}

void TFuncSymbol::SetResultType(TTypeSymbol* type) {
  ZYM_ASSERT(!resultSet_, "zymSymbols");
  resultSet_ = true;
  SetSymType(type);
  if (!type) return;
  auto result = MakeRef<TResultSymbol>(u"Result", type);
  implicitParams_->AddSymbol(result.get());
  result_ = result.get();
}

void TFuncSymbol::AddCondition(TConditionSymbol* condition) {
  if (!conditions_) conditions_ = MakeRef<TConditionsSymbolTable>(params_.get(), &paramAllocator_);
  conditions_->AddSymbol(condition);
}

UnicodeString TFuncSymbol::ResultText() const {
  return SymType() ? u": " + TypeNameText(SymType()) : UnicodeString();
}

UnicodeString TFuncSymbol::DisplayText() const {
  UnicodeString text = UnicodeString(RoutineKindWord(kind_)) + u" " + Name();
  if (ParamTotal() > 0) {
    text += u"(";
    for (int32_t i = 0; i < ParamTotal(); ++i) {
      if (i > 0) text += u", ";
      text += SafeDisplayText(Param(i)->SymType());
    }
    text += u")";
  }
  return text + ResultText();
}

UnicodeString TFuncSymbol::DeclarationText() const {
  UnicodeString text = UnicodeString(RoutineKindWord(kind_)) + u" " + Name() + u"(";
  for (int32_t i = 0; i < ParamTotal(); ++i) {
    if (i > 0) text += u"; ";
    text += Param(i)->DeclarationText();
  }
  return text + u")" + ResultText();
}

void TFuncSymbol::VerifyComplete(TzymCompileMessageList& msgs) {
  if (external_) return;
  implicitParams_->VerifySymbols(msgs);
  if (executable_) {
    executable_->PrepareSymbol(this);
    return;
  }
  // Routine types (nest level -1) have no implementation to miss.
  if (NestLevel() < 0) return;
  TErrorMessage* msg = msgs.AddErrorFmt(forwardPos_ ? *forwardPos_ : NullPos, kForwardNotImplemented, {Name()});
  AddImplementationFix(msg, DeclarationText());
}

bool TFuncSymbol::DenotesType() const { return isType_; }

bool TFuncSymbol::SameTypeCheck(TTypeSymbol* other) {
  TTypeSymbol* o = other ? other->WithoutAlias() : nullptr;
  if (!o || !o->IsOfClass(TFuncSymbol::StaticClass())) return false;
  auto* f = static_cast<TFuncSymbol*>(o);
  if (f->kind_ != kind_ || f->ParamTotal() != ParamTotal()) return false;
  if (SymType() || f->SymType()) {
    if (!SymType() || !SymType()->CompatibleWith(f->SymType())) return false;
  }
  for (int32_t i = 0; i < ParamTotal(); ++i)
    if (!IsSameType(ParamTypeAt(i), f->ParamTypeAt(i))) return false;
  return true;
}

void TFuncSymbol::FillDefault(TDataPtr dst) { dst.p->SetObject(nullptr); }

bool TFuncSymbol::CompatibleWith(TTypeSymbol* other) {
  if (!other) return false;
  TTypeSymbol* base = other->BaseTypeOf();
  if (!base) return false;
  if (IsExactly<TNilSymbol>(*base) || IsExactly<TAnyFuncSymbol>(*base)) return true;
  if (!base->IsOfClass(TFuncSymbol::StaticClass())) return false;
  auto* f = static_cast<TFuncSymbol*>(base);
  if (f->IsRoutineType() && !IsRoutineType()) return false;
  if (f->ParamTotal() != ParamTotal() || !RoutineKindsCompatible(kind_, f->kind_)) return false;
  if (SymType() != f->SymType()) return false;
  for (int32_t i = 0; i < ParamTotal(); ++i) {
    TParamSymbol* mine = Param(i);
    TParamSymbol* theirs = f->Param(i);
    if (&mine->Class() != &theirs->Class() || mine->SymType() != theirs->SymType()) return false;
  }
  return true;
}

TScriptPos TFuncSymbol::SourcePosition() const { return NullPos; }
void TFuncSymbol::SetSourcePosition(const TScriptPos&) {}

bool TFuncSymbol::MatchesSignature(TFuncSymbol* other) {
  if (!other || other->kind_ != kind_ || other->SymType() != SymType() || other->ParamTotal() != ParamTotal())
    return false;
  for (int32_t i = 0; i < ParamTotal(); ++i)
    if (!Param(i)->SameParam(other->Param(i))) return false;
  return true;
}

TScriptPos TSourceFuncSymbol::SourcePosition() const { return sourcePos_; }
void TSourceFuncSymbol::SetSourcePosition(const TScriptPos& pos) { sourcePos_ = pos; }

bool TAnyFuncSymbol::CompatibleWith(TTypeSymbol* other) {
  TTypeSymbol* base = other ? other->BaseTypeOf() : nullptr;
  return base && base->IsOfClass(TFuncSymbol::StaticClass());
}

void TMagicFuncSymbol::VerifyComplete(TzymCompileMessageList& msgs) { ImplicitParams()->VerifySymbols(msgs); }

bool TMagicFuncSymbol::DenotesType() const { return false; }

bool ParamListsDistinguishable(TParamsSymbolTable& a, TParamsSymbolTable& b) {
  const int32_t n = std::min(a.SymbolTotal(), b.SymbolTotal());
  for (int32_t i = 0; i < n; ++i) {
    TParamSymbol* pa = a.GetSymbol(i);
    TParamSymbol* pb = b.GetSymbol(i);
    if (HasDefaultValue(pa) && HasDefaultValue(pb)) return false;
    if (!IsSameType(pa->SymType(), pb->SymType())) return true;
  }
  if (a.SymbolTotal() == b.SymbolTotal()) return false;
  TParamsSymbolTable& longer = a.SymbolTotal() > b.SymbolTotal() ? a : b;
  return !HasDefaultValue(longer.GetSymbol(n));
}

}  // namespace zym
