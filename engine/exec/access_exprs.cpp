// Record fields, array elements, character stores, array constants and
// record literals.
#include "zym/exec/data_exprs.h"

#include <algorithm>

#include "zym/exec/object_access_exprs.h"
#include "zym/exec/program.h"
#include "zym/symbols/class_symbols.h"
#include "zym/symbols/types.h"
#include "zym/util/format.h"

namespace zym {

// ---------------------------------------------------------------- address paths

bool CellPathOf(const TDataExpr& node, TCellPath& out) {
  if (IsExactly<TVarExpr>(node) || IsExactly<TVarParamExpr>(node) || IsExactly<TConstParamExpr>(node)) {
    const auto& v = static_cast<const TVarExpr&>(node);
    out = TCellPath{IsExactly<TVarExpr>(node) ? TCellPath::cpFrame : TCellPath::cpRef, v.Frame(), v.FrameOffset(), 0,
                    nullptr};
    return true;
  }
  if (IsExactly<TRecordExpr>(node)) {
    out = static_cast<const TRecordExpr&>(node).Path();
    return out.root != TCellPath::cpNone;
  }
  if (IsExactly<TStaticArrayExpr>(node)) {
    const auto& a = static_cast<const TStaticArrayExpr&>(node);
    out = a.BasePath();
    out.step = &a;
    return out.root != TCellPath::cpNone;
  }
  if (IsExactly<TFieldExpr>(node) || IsExactly<TReadOnlyFieldExpr>(node)) {
    out = static_cast<const TFieldExpr&>(node).Path();
    return out.root != TCellPath::cpNone;
  }
  return false;
}

namespace {

// The path of a field: the record's, moved on by the field's offset.
TCellPath FieldPath(const TDataExpr& record, int32_t fieldOffset) {
  TCellPath p;
  if (!CellPathOf(record, p)) return TCellPath();
  p.offset += fieldOffset;
  return p;
}

// The path of an array that an element can extend with its step.
TCellPath ArrayPath(const TDataExpr& base) {
  TCellPath p;
  if (!CellPathOf(base, p) || p.step) return TCellPath();
  return p;
}

}  // namespace

// ---------------------------------------------------------------- records

TRecordExpr::TRecordExpr(const TScriptPos& pos, Ref<TDataExpr> record, TTypeSymbol* fieldType, int32_t fieldOffset)
    : TPosDataExpr(pos),
      record_(std::move(record)),
      offset_(fieldOffset),
      writable_(record_->CanWrite()),
      path_(FieldPath(*record_, fieldOffset)) {
  SetExprType(fieldType);
}

Ref<TRecordExpr> TRecordExpr::Create(const TScriptPos& pos, Ref<TDataExpr> record, TFieldSymbol* field) {
  TTypeSymbol* type = field->SymType();
  TCellPath path = FieldPath(*record, field->Offset());
  bool step = path.step != nullptr;
  switch (path.root) {
    case TCellPath::cpFrame:
      if (step) return MakeCellAccess<TRecordPathExpr<TCellPath::cpFrame, true>>(type, pos, std::move(record), type, field->Offset());
      return MakeCellAccess<TRecordPathExpr<TCellPath::cpFrame, false>>(type, pos, std::move(record), type, field->Offset());
    case TCellPath::cpRef:
      if (step) return MakeCellAccess<TRecordPathExpr<TCellPath::cpRef, true>>(type, pos, std::move(record), type, field->Offset());
      return MakeCellAccess<TRecordPathExpr<TCellPath::cpRef, false>>(type, pos, std::move(record), type, field->Offset());
    case TCellPath::cpObject:
      if (step) return MakeCellAccess<TRecordPathExpr<TCellPath::cpObject, true>>(type, pos, std::move(record), type, field->Offset());
      return MakeCellAccess<TRecordPathExpr<TCellPath::cpObject, false>>(type, pos, std::move(record), type, field->Offset());
    default: return MakeCellAccess<TRecordExpr>(type, pos, std::move(record), type, field->Offset());
  }
}

bool TRecordExpr::HasConstantValue() const { return record_->HasConstantValue(); }

// ---------------------------------------------------------------- arrays

TArrayExpr::TArrayExpr(const TScriptPos& pos, TTypeSymbol* elementType, Ref<TDataExpr> base, Ref<TTypedExpr> index)
    : TPosDataExpr(pos),
      base_(std::move(base)),
      index_(std::move(index)),
      elementSize_(elementType ? elementType->Size() : 1) {
  SetExprType(elementType);
}

void TArrayExpr::RaiseOutOfBounds(TzymExecution& e, int64_t index, int64_t fromFirst) const {
  if (fromFirst < 0) RaiseLowerExceeded(e, index);
  RaiseUpperExceeded(e, index);
}

TStaticArrayExpr::TStaticArrayExpr(const TScriptPos& pos, TStaticArraySymbol* arrayType, Ref<TDataExpr> base,
                                   Ref<TTypedExpr> index)
    : TArrayExpr(pos, arrayType->ElementType(), std::move(base), std::move(index)),
      indexVar_(index_ && IsExactly<TIntVarExpr>(*index_) ? static_cast<const TIntVarExpr*>(index_.get()) : nullptr),
      low_(arrayType->LowBound()),
      count_(arrayType->ElementCount()),
      writable_(base_->CanWrite()),
      path_(ArrayPath(*base_)) {}

Ref<TArrayExpr> TStaticArrayExpr::Create(const TScriptPos& pos, TStaticArraySymbol* arrayType, Ref<TDataExpr> base,
                                         Ref<TTypedExpr> index) {
  TTypeSymbol* element = arrayType->ElementType();
  TTypeSymbol* indexType = arrayType->IndexType() ? arrayType->IndexType()->BaseTypeOf() : nullptr;
  if (indexType && indexType->IsOfClass(TBaseBooleanSymbol::StaticClass()))
    return MakeCellAccess<TStaticArrayBoolExpr>(element, pos, arrayType, std::move(base), std::move(index));
  switch (ArrayPath(*base).root) {
    case TCellPath::cpFrame:
      return MakeCellAccess<TStaticArrayPathExpr<TCellPath::cpFrame>>(element, pos, arrayType, std::move(base),
                                                                      std::move(index));
    case TCellPath::cpRef:
      return MakeCellAccess<TStaticArrayPathExpr<TCellPath::cpRef>>(element, pos, arrayType, std::move(base),
                                                                    std::move(index));
    case TCellPath::cpObject:
      return MakeCellAccess<TStaticArrayPathExpr<TCellPath::cpObject>>(element, pos, arrayType, std::move(base),
                                                                       std::move(index));
    default: return MakeCellAccess<TStaticArrayExpr>(element, pos, arrayType, std::move(base), std::move(index));
  }
}

bool TStaticArrayExpr::HasConstantValue() const { return base_->HasConstantValue() && index_->HasConstantValue(); }

Ref<TArrayExpr> TOpenArrayExpr::Create(const TScriptPos& pos, TTypeSymbol* elementType, Ref<TDataExpr> base,
                                       Ref<TTypedExpr> index) {
  return MakeCellAccess<TOpenArrayExpr>(elementType, pos, elementType, std::move(base), std::move(index));
}

// ---------------------------------------------------------------- character stores

TStringArraySetExpr::TStringArraySetExpr(const TScriptPos& pos, Ref<TTypedExpr> str, Ref<TTypedExpr> index,
                                         Ref<TTypedExpr> value)
    : TNoResultPosExpr(pos), str_(std::move(str)), index_(std::move(index)), value_(std::move(value)) {}

TExprBase* TStringArraySetExpr::GetSubExpr(int32_t index) const {
  switch (index) {
    case 0: return str_.get();
    case 1: return index_.get();
    default: return value_.get();
  }
}

char16_t TStringArraySetExpr::SingleChar(TzymExecution& exec) const {
  UnicodeString c;
  value_->EvaluateString(exec, c);
  if (c.Length() != 1) RaiseScriptError(exec, Format(kInvalidInputSize, {int64_t(c.Length()), int64_t(1)}));
  return c[0];
}

void TStringArraySetExpr::Execute(TzymExecution& exec) const {
  UnicodeString s;
  str_->EvaluateString(exec, s);
  const int64_t index = index_->EvaluateInteger(exec);
  if (index > s.Length()) RaiseUpperExceeded(exec, index);
  if (index <= 0) RaiseLowerExceeded(exec, index);
  char16_t c = SingleChar(exec);
  s.SetChar(int32_t(index - 1), c);  // copies the buffer when it is shared
  str_->AssignVariant(exec, Variant::Str(std::move(s)));
}

TVarStringArraySetExpr::TVarStringArraySetExpr(const TScriptPos& pos, Ref<TStrVarExpr> str, Ref<TTypedExpr> index,
                                               Ref<TTypedExpr> value)
    : TStringArraySetExpr(pos, std::move(str), std::move(index), std::move(value)) {}

void TVarStringArraySetExpr::Execute(TzymExecution& exec) const {
  const int64_t index = index_->EvaluateInteger(exec);
  if (index <= 0) RaiseLowerExceeded(exec, index);
  char16_t c = SingleChar(exec);
  Variant& cell = static_cast<const TStrVarExpr&>(*str_).Cell(exec);
  ZYM_ASSERT(cell.IsString(), "zymStack");
  UnicodeString& s = cell.StringRef();
  if (index > s.Length()) RaiseUpperExceeded(exec, index);
  s.SetChar(int32_t(index - 1), c);
}

// ---------------------------------------------------------------- array constants

TArrayConstantExpr::TArrayConstantExpr(const TScriptPos& pos, TStaticArraySymbol* type) : TPosDataExpr(pos) {
  SetExprType(type);
}

TStaticArraySymbol* TArrayConstantExpr::ArrayType() const noexcept {
  return static_cast<TStaticArraySymbol*>(exprType_);
}

namespace {

// Objects of classes in one hierarchy (or nil) make elements of their
// nearest common ancestor; none for any other pair of types.
TTypeSymbol* CommonClass(TTypeSymbol* current, TTypeSymbol* added, TTypeSymbol* nilType) {
  TTypeSymbol* a = current ? current->WithoutAlias() : nullptr;
  TTypeSymbol* b = added ? added->WithoutAlias() : nullptr;
  if (!a || !b || !a->IsOfClass(TClassSymbol::StaticClass())) return nullptr;
  if (IsSameType(b, nilType)) return current;
  if (!b->IsOfClass(TClassSymbol::StaticClass())) return nullptr;
  for (auto* c = static_cast<TClassSymbol*>(a); c; c = c->ParentClass())
    if (c->AncestorDistance(static_cast<TClassSymbol*>(b)) >= 0) return c;
  return nullptr;
}

}  // namespace

void TArrayConstantExpr::AddElement(TzymProgram& prog, Ref<TTypedExpr> element) {
  TStaticArraySymbol* type = ArrayType();
  TTypeSymbol* current = type->ElementType();
  TTypeSymbol* added = element->ExprType();
  TTypeSymbol* widened;
  if (current && IsSameType(current, prog.TypVariant))
    widened = current;
  else if (!current || IsSameType(current, prog.TypNil))
    widened = added;
  else if (IsSameType(current, added))
    widened = current;
  else if (IsSameType(current, prog.TypInteger) && IsSameType(added, prog.TypFloat))
    widened = prog.TypFloat;
  else if (IsSameType(current, prog.TypFloat) && IsSameType(added, prog.TypInteger))
    widened = current;
  else if (TTypeSymbol* common = CommonClass(current, added, prog.TypNil))
    widened = common;
  else
    widened = prog.TypVariant;
  type->SetSymType(widened);
  type->AddElement();
  elements_.push_back(std::move(element));
}

void TArrayConstantExpr::Settle(TzymProgram& prog, TTypeSymbol* targetElementType, TStackAllocator& globals) {
  TStaticArraySymbol* type = ArrayType();
  // Nested constants first, against the target's element type when there
  // is one: their types are the element type of this one, so an Integer
  // row settled to Float makes this constant's element type a Float row.
  TTypeSymbol* guide = targetElementType ? targetElementType : type->ElementType();
  TTypeSymbol* guideBase = guide ? guide->BaseTypeOf() : nullptr;
  TTypeSymbol* inner = guideBase && guideBase->IsOfClass(TArraySymbol::StaticClass())
                           ? static_cast<TArraySymbol*>(guideBase)->ElementType()
                           : nullptr;
  for (auto& e : elements_)
    if (IsExactly<TArrayConstantExpr>(*e)) static_cast<TArrayConstantExpr&>(*e).Settle(prog, inner, globals);
  TTypeSymbol* current = type->ElementType();
  if (targetElementType && !IsSameType(targetElementType, current) &&
      (targetElementType->CompatibleWith(current) ||
       (IsSameType(targetElementType, prog.TypFloat) && IsSameType(current, prog.TypInteger))))
    type->SetSymType(targetElementType);
  TTypeSymbol* element = type->ElementType();
  const int32_t elementSize = element ? element->Size() : 1;
  type->SetSize(CheckedDataSize(int64_t(elementSize) * ElementCount()));
  if (cellIndex_ < 0 || type->Size() > reservedCells_) {
    cellIndex_ = globals.Allocate(type->Size());
    reservedCells_ = type->Size();
  }
}

// Typed stores keep the cell invariant: an Integer element of a Float
// constant is stored as a double.
void TArrayConstantExpr::StoreElement(TzymExecution& exec, const TTypedExpr& element, Variant* dst,
                                      int32_t size) const {
  switch (CellKindOf(ArrayType()->ElementType())) {
    case ckInteger: {
      int64_t v = element.EvaluateInteger(exec);
      dst->SetInt(v);
      return;
    }
    case ckFloat: {
      double v = element.EvaluateFloat(exec);
      dst->SetDouble(v);
      return;
    }
    case ckBoolean: {
      bool v = element.EvaluateBoolean(exec);
      dst->SetBool(v);
      return;
    }
    case ckString: {
      UnicodeString v;
      element.EvaluateString(exec, v);
      dst->SetString(std::move(v));
      return;
    }
    default: break;
  }
  if (size == 1) {
    Variant v;
    element.EvaluateIntoVariant(exec, v);
    *dst = std::move(v);
    return;
  }
  // A nested constant writes its elements in place: its own cells in the
  // global area do not exist while the compiler evaluates a constant.
  if (IsExactly<TArrayConstantExpr>(element)) {
    static_cast<const TArrayConstantExpr&>(element).StoreElements(exec, dst);
    return;
  }
  ZYM_ASSERT(element.Class().InheritsFrom(TDataExpr::StaticClass()), "zymExprs");
  TDataPtr from = static_cast<const TDataExpr&>(element).DataPointer(exec);
  CopyCellRun(from.p, dst, size);
}

void TArrayConstantExpr::StoreElements(TzymExecution& exec, Variant* dst) const {
  TTypeSymbol* element = ArrayType()->ElementType();
  const int32_t size = element ? element->Size() : 1;
  for (int32_t i = 0; i < ElementCount(); ++i) StoreElement(exec, *elements_[size_t(i)], dst + i * size, size);
}

TData TArrayConstantExpr::EvaluateIntoBlock(TzymExecution& exec) const {
  TTypeSymbol* element = ArrayType()->ElementType();
  const int32_t size = element ? element->Size() : 1;
  TData block(size * ElementCount());
  StoreElements(exec, block.Cells());
  return block;
}

TDataPtr TArrayConstantExpr::DataPointer(TzymExecution& exec) const {
  TTypeSymbol* element = ArrayType()->ElementType();
  const int32_t size = element ? element->Size() : 1;
  // Settled constants own cells of the global area.
  ZYM_ASSERT(cellIndex_ >= 0 && int64_t(cellIndex_) + size * ElementCount() <= exec.Stack.TopIndex, "zymExprs");
  StoreElements(exec, exec.Stack.Cells + cellIndex_);
  return {exec.Stack.Cells + cellIndex_, nullptr};
}

bool TArrayConstantExpr::CanWrite() const { return false; }

bool TArrayConstantExpr::HasConstantValue() const {
  for (auto& e : elements_)
    if (!e->HasConstantValue()) return false;
  return true;
}

Ref<TProgramExpr> TArrayConstantExpr::Simplify(TzymProgram& prog, TzymExecution& exec) {
  for (auto& e : elements_) {
    Ref<TProgramExpr> s = e->Simplify(prog, exec);
    ZYM_ASSERT(s && s->Class().InheritsFrom(TTypedExpr::StaticClass()), "zymExprs");
    e = Ref<TTypedExpr>(static_cast<TTypedExpr*>(s.get()));
  }
  return Ref<TProgramExpr>(this);
}

TExprBase* TArrayConstantExpr::GetSubExpr(int32_t index) const {
  return index >= 0 && index < ElementCount() ? elements_[size_t(index)].get() : nullptr;
}

// ---------------------------------------------------------------- record literals

TDynamicRecordExpr::TDynamicRecordExpr(const TScriptPos& pos, TRecordSymbol* type, int32_t frameOffset)
    : TPosDataExpr(pos), offset_(frameOffset) {
  SetExprType(type);
}

TDataPtr TDynamicRecordExpr::DataPointer(TzymExecution& exec) const {
  auto* type = static_cast<TRecordSymbol*>(exprType_);
  for (TSymbol* sym : *type->Members()) {
    if (!IsExactly<TFieldSymbol>(*sym)) continue;
    auto* field = static_cast<TFieldSymbol*>(sym);
    const int32_t at = offset_ + field->Offset();
    TTypeSymbol* fieldType = field->SymType();
    TRefCountedObject* node = field->DefaultValueNode();
    // A default expression can call routines, which move the frame base
    // while they run: the field's address is taken after it.
    if (!node) {
      const TData& defaults = field->DefaultValue();
      if (defaults.Length() > 0)
        CopyCellRun(defaults.Cells(), exec.Stack.FrameBaseRef + at, std::min(defaults.Length(), fieldType->Size()));
      else
        fieldType->FillDefault({exec.Stack.FrameBaseRef + at, nullptr});
    } else if (fieldType->Size() > 1 && node->Class().InheritsFrom(TDataExpr::StaticClass())) {
      // One cell is evaluated: a call of one cell has no cells to copy.
      TDataPtr from = static_cast<TDataExpr*>(node)->DataPointer(exec);
      CopyCellRun(from.p, exec.Stack.FrameBaseRef + at, fieldType->Size());
    } else {
      ZYM_ASSERT(node->Class().InheritsFrom(TTypedExpr::StaticClass()), "zymExprs");
      Variant v;
      static_cast<TTypedExpr*>(node)->EvaluateIntoVariant(exec, v);
      exec.Stack.FrameBaseRef[at] = std::move(v);
    }
  }
  return {exec.Stack.FrameBaseRef + offset_, nullptr};
}

}  // namespace zym
