#include "zym/symbols/symbol.h"

#include "zym/symbols/func_symbols.h"
#include "zym/symbols/types.h"
#include "zym/util/exceptions.h"
#include "zym/util/format.h"
#include "zym/util/unifier.h"
#include "zym/util/variant.h"

namespace zym {

int32_t CheckedDataSize(int64_t cells) {
  if (cells < 0 || cells > kMaxDataCells) [[unlikely]]
    throw EDataSizeExceeded(kMaxDataSizeExceeded);
  return int32_t(cells);
}

int32_t TStackAllocator::AllocateUnmanaged(int32_t size) {
  const int64_t next = int64_t(NextOffset) + size;
  if (next > kMaxDataCells) [[unlikely]]
    throw EDataSizeExceeded(kMaxDataSizeExceeded);
  if (Downward) {
    NextOffset = int32_t(next);
    return -NextOffset;
  }
  const int32_t offset = NextOffset;
  NextOffset = int32_t(next);
  return offset;
}

// ---------------------------------------------------------------- TSymbol

TSymbol::TSymbol(UnicodeString name, TTypeSymbol* type)
    : name_(std::move(name)), type_(type), size_(type ? type->Size() : 0) {}

TSymbol::~TSymbol() = default;

UnicodeString TSymbol::DisplayText() const { return name_; }
UnicodeString TSymbol::DeclarationText() const { return DisplayText(); }
void TSymbol::VerifyComplete(TzymCompileMessageList&) {}
TTypeSymbol* TSymbol::BaseTypeOf() { return nullptr; }
bool TSymbol::IsBuiltinType() const { return false; }
bool TSymbol::DenotesType() const { return false; }
UnicodeString TSymbol::FullName() const { return name_; }
bool TSymbol::VisibleAt(TzymVisibility) const { return true; }

UnicodeString SafeDisplayText(const TSymbol* s) { return s ? s->DisplayText() : UnicodeString(u"void"); }
UnicodeString SafeDeclarationText(const TSymbol* s) {
  return s ? s->DeclarationText() : UnicodeString(u"void");
}

UnicodeString ValueDisplayText(const Variant& in) {
  const Variant& v = (in.vt & varByRef) && in.u.ref ? *in.u.ref : in;
  switch (v.vt) {
    case varEmpty: return UnicodeString(u"Unassigned");
    case varNull: return UnicodeString(u"Null");
    case varUnknown:
    case varDispatch: return UnicodeString(u"nil");
    case varError: return UnicodeString(u"[varError]");
    case varDate: return Format(u"DateTime(%f)", {v.u.d});
    default: break;
  }
  try {
    return VarToUnicodeString(v);
  } catch (const Exception&) {
    return UnicodeString(u"[") + VarTypeName(v) + u"]";
  }
}

// ---------------------------------------------------------------- values

TValueSymbol::TValueSymbol(UnicodeString name, TTypeSymbol* type) : TSymbol(ShareString(name), type) {}

UnicodeString TValueSymbol::DisplayText() const { return Name() + u": " + SafeDisplayText(SymType()); }
UnicodeString TValueSymbol::DeclarationText() const { return TValueSymbol::DisplayText(); }

TConstSymbol::TConstSymbol(UnicodeString name, TTypeSymbol* type, const Variant& value)
    : TValueSymbol(std::move(name), type), data_(1) {
  data_[0] = value;
}

TConstSymbol::TConstSymbol(UnicodeString name, TTypeSymbol* type, const TData& data, int32_t index)
    : TValueSymbol(std::move(name), type), data_(Size()) {
  ZYM_ASSERT(index >= 0 && int64_t(index) + Size() <= data.Length(), "zymSymbols");
  if (Size() > 0) CopyCellRun(data, index, data_, 0, Size());
}

UnicodeString TConstSymbol::DisplayText() const { return u"const " + TValueSymbol::DisplayText(); }

UnicodeString TConstSymbol::DeclarationText() const {
  UnicodeString text = u"const " + TValueSymbol::DisplayText();
  return text + u" = " + (data_.Length() > 0 ? ValueDisplayText(data_[0]) : UnicodeString());
}

TDataSymbol::TDataSymbol(UnicodeString name, TTypeSymbol* type) : TValueSymbol(std::move(name), type) {}

UnicodeString TDataSymbol::DisplayText() const {
  return Name() + u": " + (SymType() ? TypeNameText(SymType()) : UnicodeString(u"???"));
}
UnicodeString TDataSymbol::DeclarationText() const { return TDataSymbol::DisplayText(); }

TResourceStringSymbol::TResourceStringSymbol(UnicodeString name, TTypeSymbol* type, UnicodeString value)
    : TSymbol(ShareString(name), type), value_(std::move(value)) {}

UnicodeString TResourceStringSymbol::DisplayText() const { return u"resourcestring " + Name(); }
UnicodeString TResourceStringSymbol::DeclarationText() const {
  return u"resourcestring " + Name() + u" = '" + value_ + u"'";
}

TExternalVarSymbol::TExternalVarSymbol(UnicodeString name, TTypeSymbol* type)
    : TValueSymbol(std::move(name), type) {}

TExternalVarSymbol::~TExternalVarSymbol() = default;

void TExternalVarSymbol::SetReadFunc(TFuncSymbol* f) { read_ = Ref<TFuncSymbol>(f); }
void TExternalVarSymbol::SetWriteFunc(TFuncSymbol* f) { write_ = Ref<TFuncSymbol>(f); }

TConditionSymbol::TConditionSymbol(const TScriptPos& pos, TRefCountedObject* condition, TRefCountedObject* message)
    : TSymbol(UnicodeString(), nullptr), pos_(pos), condition_(condition), message_(message) {}

}  // namespace zym
