/*
 * Runs the script operations on dynamic arrays, from resizing, adding and deleting to searching,
 * creating and taking the last element. Constructors settle element size and value kind once, then
 * decide whether the array can be read straight from its variable. At run time a node resolves the
 * array object, evaluates its operands, checks indexes against the length as it then is, and
 * changes the array last; adding differs in that it appends each value as it is evaluated.
 * One-cell values travel in a local Variant, larger ones as a source address whose block is held
 * while the array grows.
 */
#include "zym/exec/array_method_exprs.h"

#include <limits>

#include "zym/exec/object_access_exprs.h"
#include "zym/exec/program.h"
#include "zym/symbols/func_symbols.h"
#include "zym/symbols/types.h"
#include "zym/util/format.h"

namespace zym {

namespace {

TTypeSymbol* Unaliased(TTypeSymbol* t) { return t ? t->WithoutAlias() : nullptr; }

// Looks through aliases; the assertion is what makes the downcast valid.
TDynamicArraySymbol* DynamicArrayType(TTypeSymbol* type) {
  TTypeSymbol* t = Unaliased(type);
  ZYM_ASSERT(t && t->IsOfClass(TDynamicArraySymbol::StaticClass()), "zymExprs");
  return static_cast<TDynamicArraySymbol*>(t);
}

TTypeSymbol* ElementTypeOf(const TTypedExpr& array) { return DynamicArrayType(array.ExprType())->ElementType(); }

// Sizes are in cells, and a missing type counts as one.
int32_t SizeOf(TTypeSymbol* type) { return type ? type->Size() : 1; }

// How one element of `element` is evaluated.
TArrayValueKind ElementValueKind(TTypeSymbol* element) {
  // The size is tested first, so the cell kind is asked only of elements that fill a single cell.
  // Kinds without a typed operation of their own fall to avVariant.
  if (SizeOf(element) > 1) return avCells;
  switch (CellKindOf(element)) {
    case ckInteger: return avInteger;
    case ckFloat: return avFloat;
    case ckString: return avString;
    case ckBoolean: return avBoolean;
    default: return avVariant;
  }
}

// A one-cell value, evaluated with the typed operation of the element's
// kind so the element's cell keeps that kind.
void EvaluateCell(TzymExecution& exec, const TTypedExpr& value, TArrayValueKind kind, Variant& out) {
  switch (kind) {
    case avInteger: out.SetInt(value.EvaluateInteger(exec)); break;
    case avFloat: out.SetDouble(value.EvaluateFloat(exec)); break;
    case avString: {
      UnicodeString s;
      value.EvaluateString(exec, s);
      out.SetString(std::move(s));
      break;
    }
    case avBoolean: out.SetBool(value.EvaluateBoolean(exec)); break;
    default: value.EvaluateIntoVariant(exec, out); break;
  }
}

// Depends on the order of the enumeration: a new one-cell kind must be declared no later than
// avVariant, and the multi-cell and array kinds after it.
bool IsOneCell(TArrayValueKind k) { return k <= avVariant; }

// Constructors also call this just for its assertion, so that a value of the wrong node class is
// caught when the node is built and not when it runs.
const TDataExpr& AsDataNode(const TTypedExpr& node) {
  ZYM_ASSERT(node.Class().InheritsFrom(TDataExpr::StaticClass()), "zymExprs");
  return static_cast<const TDataExpr&>(node);
}

// Keeps the block of a source address alive while the array grows: the
// source may lie in the array itself, whose growth then copies to a new
// block instead of moving these cells.
struct TBlockHold {
  // A null block is accepted because some sources have no owner, such as the frame cells that
  // TArrayDataExpr::DataPointer returns.
  explicit TBlockHold(CellBlock* b) noexcept : block(b) {
    if (block) block->Retain();
  }
  ~TBlockHold() {
    if (block) block->Release();
  }
  // A copied hold would release the block twice for one Retain.
  TBlockHold(const TBlockHold&) = delete;
  TBlockHold& operator=(const TBlockHold&) = delete;
  CellBlock* block;
};

// With `direct`, the object is read from the variable's cell and `hold` stays empty. Otherwise
// `hold` receives the reference, so the caller must keep it at least as long as it uses the
// returned array. A null object is an assertion here, not a script error.
TScriptDynamicArray& ArrayOfOperand(TzymExecution& exec, const TTypedExpr& array, const TDataExpr* direct,
                                    Ref<TScriptObj>& hold) {
  TScriptObj* obj;
  if (direct) {
    obj = ObjectInCell(*direct->DataPointer(exec).p);
  } else {
    array.EvaluateObject(exec, hold);
    obj = hold.get();
  }
  ZYM_ASSERT(obj, "zymExprs");
  TScriptObj* impl = obj->Implementor();
  ZYM_ASSERT(IsExactly<TScriptDynamicArray>(*impl), "zymExprs");
  return static_cast<TScriptDynamicArray&>(*impl);
}

inline void CheckIndex(const TProgramExpr& node, TzymExecution& exec, const TScriptDynamicArray& a, int64_t index) {
  // As unsigned values negative indexes become huge, so one comparison rejects both ends: -1 turns
  // into the largest 64-bit number.
  if (uint64_t(index) >= uint64_t(a.ArrayLength())) [[unlikely]]
    RaiseIndexOutOfBounds(node, exec, index);
}

// The last index of `count` elements from `index` (count >= 0), saturated.
int64_t LastIndex(int64_t index, int64_t count) {
  // Index 2 with count 3 gives 4. The test subtracts instead of adding, so it can't overflow
  // itself as long as the index isn't negative, and a saturated result is then rejected by
  // CheckIndex.
  if (count > std::numeric_limits<int64_t>::max() - index) return std::numeric_limits<int64_t>::max();
  return index + count - 1;
}

// A length at most the cell limit as a 32-bit count.
int32_t CheckedLength(int64_t n) {
  // Only the upper limit is tested; callers reject negative lengths beforehand with their own
  // script error.
  if (n > kMaxDataCells) [[unlikely]]
    throw EDataSizeExceeded(kMaxDataSizeExceeded);
  return int32_t(n);
}

// Kept out of line so that formatting the message adds no code to the normal path of its callers.
[[noreturn, gnu::cold, gnu::noinline]] void RaisePositiveCountExpected(const TProgramExpr& node,
                                                                       TzymExecution& exec, int64_t count) {
  node.RaiseScriptError(exec, EScriptError(Format(TArrayDeleteExpr::kPositiveCountExpected, {count})));
}

// Stores an evaluated value into the element at `index` of `a`, appending
// when the index is the length. One cell comes in `cell`; larger values
// come from `src`.
void PlaceElement(TScriptDynamicArray& a, int64_t index, Variant& cell, const Variant* src, int32_t size) {
  // The caller must have checked that the index lies between 0 and the length. The destination
  // address is taken after the array has grown or shifted, because an earlier one could point into
  // the old block.
  Variant* dst;
  if (index == a.ArrayLength()) {
    dst = a.AppendEmpty(1);
  } else {
    a.InsertElement(int32_t(index));
    dst = a.ElementCells(int32_t(index));
  }
  if (src)
    CopyCellRun(src, dst, size);
  else
    dst->Swap(cell);  // the element's default goes with `cell`
}

// The array's variable when it and every operand can be read without
// running script code.
const TDataExpr* DirectArray(const TTypedExpr& array, const std::vector<Ref<TTypedExpr>>& operands) noexcept {
  // A single operand that may run script code rules out the direct route: it could assign another
  // array to the variable and free this one while the node still uses it. The other route keeps a
  // reference.
  for (const Ref<TTypedExpr>& op : operands)
    if (!DirectCellOf(*op)) return nullptr;
  return DirectCellOf(array);
}

}  // namespace

// ---------------------------------------------------------------- lengths

TArrayLengthExpr::TArrayLengthExpr(TzymProgram& prog, Ref<TTypedExpr> array, int32_t delta)
    : TUnaryOpIntExpr(prog, std::move(array)), Delta(delta), direct_(DirectCellOf(*Operand)) {}

int64_t TArrayLengthExpr::EvaluateInteger(TzymExecution& exec) const {
  Ref<TScriptObj> hold;
  TScriptObj* obj;
  if (direct_) {
    obj = ObjectInCell(*direct_->DataPointer(exec).p);
  } else {
    Operand->EvaluateObject(exec, hold);
    obj = hold.get();
  }
  // A missing object has length 0, so with a Delta of -1 the result is -1, which lets a loop from
  // 0 to it run zero times.
  const int64_t length = obj ? static_cast<TScriptDynamicArray*>(obj->Implementor())->ArrayLength() : 0;
  return length + Delta;
}

TOpenArrayLengthExpr::TOpenArrayLengthExpr(TzymProgram& prog, Ref<TDataExpr> openArray, int32_t delta)
    : TArrayLengthExpr(prog, std::move(openArray), delta) {
  TTypeSymbol* t = Unaliased(Operand->ExprType());
  ZYM_ASSERT(t && t->IsOfClass(TArraySymbol::StaticClass()), "zymExprs");
  // The lower limit of 1 keeps the divisor in EvaluateInteger from being zero.
  elementSize_ = std::max(SizeOf(static_cast<TArraySymbol*>(t)->ElementType()), 1);
}

// Counted in elements, as the element nodes count them (for one-cell
// elements this is the cell count).
int64_t TOpenArrayLengthExpr::EvaluateInteger(TzymExecution& exec) const {
  TDataPtr first = static_cast<const TDataExpr&>(*Operand).DataPointer(exec);
  ZYM_ASSERT(first.owner, "zymExprs");
  // Counts the cells from the open array's first one to the end of its block. In a block of 12
  // cells, a start at cell 4 leaves 8, which is 4 elements of 2 cells each.
  const int64_t cells = first.owner->Cells() + first.owner->count - first.p;
  return cells / elementSize_ + Delta;
}

// ---------------------------------------------------------------- bases

TArrayPseudoMethodExpr::TArrayPseudoMethodExpr(const TScriptPos& pos, Ref<TTypedExpr> array)
    : TNoResultPosExpr(pos),
      array_(std::move(array)),
      elementType_(ElementTypeOf(*array_)),
      elementSize_(SizeOf(elementType_)) {}

// The array comes first and the operands follow, so index 2 is operands_[1].
TExprBase* TArrayPseudoMethodExpr::GetSubExpr(int32_t index) const {
  return index == 0 ? static_cast<TExprBase*>(array_.get()) : operands_[size_t(index - 1)].get();
}
int32_t TArrayPseudoMethodExpr::SubExprTotal() const { return 1 + int32_t(operands_.size()); }

TScriptDynamicArray& TArrayPseudoMethodExpr::Array(TzymExecution& exec, Ref<TScriptObj>& hold) const {
  return ArrayOfOperand(exec, *array_, directArray_, hold);
}

// Has to run after the last operand is stored: a later one would not be considered, and the array
// could be read directly although that operand runs script code.
void TArrayPseudoMethodExpr::SealOperands() noexcept { directArray_ = DirectArray(*array_, operands_); }

TArrayTypedExpr::TArrayTypedExpr(const TScriptPos& pos, Ref<TTypedExpr> array, TTypeSymbol* type)
    : Pos(pos), array_(std::move(array)) {
  SetExprType(type);
  // Nodes that create an array have none to work on, as TNewArrayExpr does. Element type and size
  // are then not derived here.
  if (array_) {
    elementType_ = ElementTypeOf(*array_);
    elementSize_ = SizeOf(elementType_);
  }
}

TExprBase* TArrayTypedExpr::GetSubExpr(int32_t index) const {
  // Without an array the operands start at index 0, in step with SubExprTotal.
  if (array_) {
    if (index == 0) return array_.get();
    --index;
  }
  return operands_[size_t(index)].get();
}
int32_t TArrayTypedExpr::SubExprTotal() const { return (array_ ? 1 : 0) + int32_t(operands_.size()); }

TScriptDynamicArray& TArrayTypedExpr::Array(TzymExecution& exec, Ref<TScriptObj>& hold) const {
  return ArrayOfOperand(exec, *array_, directArray_, hold);
}

void TArrayTypedExpr::SealOperands() noexcept {
  if (array_) directArray_ = DirectArray(*array_, operands_);
}

Variant TArrayResultExpr::Evaluate(TzymExecution& exec) const {
  Ref<TScriptObj> obj;
  EvaluateObject(exec, obj);
  return Variant::Obj(obj.get());
}

void TArrayResultExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  Ref<TScriptObj> obj;
  EvaluateObject(exec, obj);
  out.SetObject(obj.get());
}

// ---------------------------------------------------------------- statements

TArraySetLengthExpr::TArraySetLengthExpr(const TScriptPos& pos, Ref<TTypedExpr> array, Ref<TTypedExpr> length)
    : TArrayPseudoMethodExpr(pos, std::move(array)) {
  operands_.push_back(std::move(length));
  SealOperands();
}

void TArraySetLengthExpr::Execute(TzymExecution& exec) const {
  Ref<TScriptObj> hold;
  TScriptDynamicArray& a = Array(exec, hold);
  const int64_t n = operands_[0]->EvaluateInteger(exec);
  // Negative lengths are a script error of their own and must be caught here, because
  // CheckedLength tests just the upper limit.
  if (n < 0) [[unlikely]]
    RaiseScriptError(exec, EScriptOutOfBounds(Format(kLengthIncorrect, {n})));
  a.SetArrayLength(CheckedLength(n));
}

TArrayAddExpr::TArrayAddExpr(const TScriptPos& pos, Ref<TTypedExpr> array, std::vector<Ref<TTypedExpr>> values)
    : TArrayPseudoMethodExpr(pos, std::move(array)) {
  operands_ = std::move(values);
  kinds_.reserve(operands_.size());
  for (const Ref<TTypedExpr>& v : operands_) {
    TTypeSymbol* type = v->ExprType();
    // The element test comes before the array tests, so in an array of arrays a value that fits
    // the element type is added as one element and isn't spread out.
    if (elementType_->CompatibleWith(type)) {
      kinds_.push_back(ElementValueKind(elementType_));
      if (kinds_.back() == avCells) AsDataNode(*v);
      continue;
    }
    TTypeSymbol* t = Unaliased(type);
    // Arrays are appended cell for cell: their elements must have this
    // array's element size.
    if (t && IsExactly<TDynamicArraySymbol>(*t)) {
      ZYM_ASSERT(SizeOf(static_cast<TDynamicArraySymbol*>(t)->ElementType()) == elementSize_, "zymExprs");
      kinds_.push_back(avArray);
      continue;
    }
    ZYM_ASSERT(t && t->IsOfClass(TStaticArraySymbol::StaticClass()), "zymExprs");
    ZYM_ASSERT(SizeOf(static_cast<TStaticArraySymbol*>(t)->ElementType()) == elementSize_, "zymExprs");
    AsDataNode(*v);
    kinds_.push_back(avStaticArray);
  }
  SealOperands();
}

void TArrayAddExpr::Execute(TzymExecution& exec) const {
  Ref<TScriptObj> hold;
  TScriptDynamicArray& a = Array(exec, hold);
  // Each value is appended before the next is evaluated, so later values can see the earlier ones,
  // and those stay in the array if a later evaluation raises an error.
  for (size_t i = 0; i < operands_.size(); ++i) {
    const TTypedExpr& value = *operands_[i];
    const TArrayValueKind kind = kinds_[i];
    if (IsOneCell(kind)) {
      Variant v;
      EvaluateCell(exec, value, kind, v);
      // The value is complete before the cell is appended, since evaluating it may itself change
      // the array and move its cells.
      a.AppendEmpty(1)->Swap(v);
    } else if (kind == avArray) {
      Ref<TScriptObj> other;
      value.EvaluateObject(exec, other);
      // A missing array adds nothing.
      if (other) a.AddArray(static_cast<TScriptDynamicArray&>(*other->Implementor()));
    } else {
      // A single element gives a count of 1; a static array of 6 cells with elements of 2 gives 3.
      const int32_t size = kind == avCells ? elementSize_ : SizeOf(value.ExprType());
      TDataPtr src = AsDataNode(value).DataPointer(exec);
      TBlockHold keep(src.owner);
      a.AddCells(src.p, size / elementSize_);
    }
  }
}

TArrayDeleteExpr::TArrayDeleteExpr(const TScriptPos& pos, Ref<TTypedExpr> array, Ref<TTypedExpr> index,
                                   Ref<TTypedExpr> count)
    : TArrayPseudoMethodExpr(pos, std::move(array)) {
  operands_.push_back(std::move(index));
  if (count) operands_.push_back(std::move(count));
  SealOperands();
}

void TArrayDeleteExpr::Execute(TzymExecution& exec) const {
  Ref<TScriptObj> hold;
  TScriptDynamicArray& a = Array(exec, hold);
  const int64_t index = operands_[0]->EvaluateInteger(exec);
  // Without a count operand one element is deleted.
  const int64_t count = operands_.size() > 1 ? operands_[1]->EvaluateInteger(exec) : 1;
  // Both operands have been evaluated by now, so the length tested is the one the deletion will
  // work on. The index is checked even when the count is 0.
  CheckIndex(*this, exec, a, index);
  if (count < 0) [[unlikely]]
    RaisePositiveCountExpected(*this, exec, count);
  if (count == 0) return;
  // The checked index meets LastIndex's precondition. With 5 elements, index 3 and count 4 the
  // last index is 6, and the error is raised before anything is deleted.
  CheckIndex(*this, exec, a, LastIndex(index, count));
  a.DeleteElements(int32_t(index), int32_t(count));
}

TArrayInsertExpr::TArrayInsertExpr(const TScriptPos& pos, Ref<TTypedExpr> array, Ref<TTypedExpr> index,
                                   Ref<TTypedExpr> value)
    : TArrayPseudoMethodExpr(pos, std::move(array)), kind_(ElementValueKind(elementType_)) {
  if (kind_ == avCells) AsDataNode(*value);
  operands_.push_back(std::move(index));
  operands_.push_back(std::move(value));
  SealOperands();
}

// The index is checked before the value is evaluated and again after it,
// since the value may change the array.
void TArrayInsertExpr::Execute(TzymExecution& exec) const {
  Ref<TScriptObj> hold;
  TScriptDynamicArray& a = Array(exec, hold);
  const int64_t index = operands_[0]->EvaluateInteger(exec);
  // The length itself is allowed and means append: with 3 elements, index 3 is accepted and 4
  // raises an error.
  if (index != a.ArrayLength()) CheckIndex(*this, exec, a, index);
  const TTypedExpr& value = *operands_[1];
  if (IsOneCell(kind_)) {
    Variant v;
    EvaluateCell(exec, value, kind_, v);
    if (index != a.ArrayLength()) CheckIndex(*this, exec, a, index);
    PlaceElement(a, index, v, nullptr, 1);
    return;
  }
  TDataPtr src = AsDataNode(value).DataPointer(exec);
  // The hold starts before PlaceElement shifts or grows the array, so an element of the array can
  // be inserted into that same array.
  TBlockHold keep(src.owner);
  if (index != a.ArrayLength()) CheckIndex(*this, exec, a, index);
  // Only fills the cell parameter; with a source address PlaceElement doesn't touch it.
  Variant unused;
  PlaceElement(a, index, unused, src.p, elementSize_);
}

TArraySwapExpr::TArraySwapExpr(const TScriptPos& pos, Ref<TTypedExpr> array, Ref<TTypedExpr> i, Ref<TTypedExpr> j)
    : TArrayPseudoMethodExpr(pos, std::move(array)) {
  operands_.push_back(std::move(i));
  operands_.push_back(std::move(j));
  SealOperands();
}

void TArraySwapExpr::Execute(TzymExecution& exec) const {
  Ref<TScriptObj> hold;
  TScriptDynamicArray& a = Array(exec, hold);
  const int64_t i = operands_[0]->EvaluateInteger(exec);
  const int64_t j = operands_[1]->EvaluateInteger(exec);
  // Both indexes are checked before the swap, so a bad one leaves the array unchanged.
  CheckIndex(*this, exec, a, i);
  CheckIndex(*this, exec, a, j);
  a.SwapElements(int32_t(i), int32_t(j));
}

TArrayReverseExpr::TArrayReverseExpr(const TScriptPos& pos, Ref<TTypedExpr> array)
    : TArrayPseudoMethodExpr(pos, std::move(array)) {
  SealOperands();
}

void TArrayReverseExpr::Execute(TzymExecution& exec) const {
  Ref<TScriptObj> hold;
  Array(exec, hold).Reverse();
}

// ---------------------------------------------------------------- results

TArrayCopyExpr::TArrayCopyExpr(const TScriptPos& pos, Ref<TTypedExpr> array, Ref<TTypedExpr> index,
                               Ref<TTypedExpr> count)
    : TArrayResultExpr(pos, array, array ? array->ExprType() : nullptr) {
  // Operands are recognised by position, so a count without an index would be taken for the index.
  ZYM_ASSERT(index || !count, "zymExprs");
  if (index) operands_.push_back(std::move(index));
  if (count) operands_.push_back(std::move(count));
  SealOperands();
}

void TArrayCopyExpr::EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const {
  Ref<TScriptObj> hold;
  TScriptDynamicArray& a = Array(exec, hold);
  const bool hasIndex = !operands_.empty();
  const bool hasCount = operands_.size() > 1;
  const int64_t index = hasIndex ? operands_[0]->EvaluateInteger(exec) : 0;
  int64_t count = hasCount ? operands_[1]->EvaluateInteger(exec) : 0;
  if (hasIndex) CheckIndex(*this, exec, a, index);
  if (hasCount) {
    if (count < 0) [[unlikely]]
      RaisePositiveCountExpected(*this, exec, count);
    CheckIndex(*this, exec, a, LastIndex(index, count));
  } else {
    // Without a count the copy runs to the end: 5 elements from index 2 give 3. With neither
    // operand an empty array passes no index check and yields a new empty array.
    count = a.ArrayLength() - index;
  }
  Ref<TScriptDynamicArray> copy = TScriptDynamicArray::Create(elementType_);
  if (count > 0) copy->CopyFrom(a, int32_t(index), int32_t(count));
  out = std::move(copy);
}

TArrayIndexOfExpr::TArrayIndexOfExpr(TzymProgram& prog, const TScriptPos& pos, Ref<TTypedExpr> array,
                                     Ref<TTypedExpr> value, Ref<TTypedExpr> start)
    : TArrayTypedExpr(pos, std::move(array), prog.TypInteger), kind_(ElementValueKind(elementType_)) {
  TTypeSymbol* element = Unaliased(elementType_);
  if (elementSize_ > 1) {
    // Chooses the comparison once: multi-cell elements are compared as cell runs, routine elements
    // through FindRoutineValue, and the rest as single values.
    search_ = sCells;
    AsDataNode(*value);
  } else if (element && element->IsOfClass(TFuncSymbol::StaticClass())) {
    search_ = sRoutine;
  } else {
    search_ = sValue;
  }
  operands_.push_back(std::move(value));
  if (start) operands_.push_back(std::move(start));
  SealOperands();
}

int64_t TArrayIndexOfExpr::EvaluateInteger(TzymExecution& exec) const {
  Ref<TScriptObj> hold;
  TScriptDynamicArray& a = Array(exec, hold);
  const TTypedExpr& value = *operands_[0];
  // Called after the value has been evaluated, which keeps the operands in source order and clamps
  // against the length at that moment. With 3 elements, -2 becomes 0 and 10 becomes 3.
  auto startIndex = [&]() -> int32_t {
    if (operands_.size() < 2) return 0;
    const int64_t s = operands_[1]->EvaluateInteger(exec);
    // Below 0 searches from the first element; past the end finds nothing.
    if (s < 0) return 0;
    return s > a.ArrayLength() ? a.ArrayLength() : int32_t(s);
  };
  if (search_ == sCells) {
    TDataPtr cells = AsDataNode(value).DataPointer(exec);
    // The start operand is evaluated while the value's address is in use, so the block must be
    // kept alive across it.
    TBlockHold keep(cells.owner);
    const int32_t start = startIndex();
    return a.FindCells(cells.p, start);
  }
  Variant v;
  if (search_ == sRoutine) {
    value.EvaluateIntoVariant(exec, v);
    return a.FindRoutineValue(v, startIndex());
  }
  EvaluateCell(exec, value, kind_, v);
  return a.FindValue(v, startIndex());
}

TNewArrayExpr::TNewArrayExpr(const TScriptPos& pos, TDynamicArraySymbol* type, std::vector<Ref<TTypedExpr>> lengths)
    : TArrayResultExpr(pos, nullptr, type) {
  ZYM_ASSERT(!lengths.empty(), "zymExprs");
  operands_ = std::move(lengths);
  TTypeSymbol* t = type;
  // Each length peels one array type off. For an array of array of Integer with two lengths, the
  // recorded element types are array of Integer and then Integer; more lengths than dimensions
  // fail the assertion in DynamicArrayType.
  for (size_t d = 0; d < operands_.size(); ++d) {
    TTypeSymbol* element = DynamicArrayType(t)->ElementType();
    dimensionElements_.push_back(element);
    t = element;
  }
}

// Recursive, one level for each dimension. An inner length is evaluated again for every sub-array:
// with lengths 2 and 3 the second operand runs twice, and with an outer length of 0 it never runs.
Ref<TScriptDynamicArray> TNewArrayExpr::NewDimension(TzymExecution& exec, size_t dim) const {
  const int64_t n = operands_[dim]->EvaluateInteger(exec);
  if (n < 0) [[unlikely]]
    RaiseScriptError(exec, EScriptOutOfBounds(Format(kLengthIncorrectForDimension, {n, int64_t(dim)})));
  const int32_t length = CheckedLength(n);
  Ref<TScriptDynamicArray> arr = TScriptDynamicArray::Create(dimensionElements_[dim]);
  if (dim + 1 == operands_.size()) {
    arr->SetArrayLength(length);
    return arr;
  }
  // Each element is filled with its sub-array at once (no default first).
  arr->AppendEmpty(length);
  for (int32_t i = 0; i < length; ++i) {
    Ref<TScriptDynamicArray> sub = NewDimension(exec, dim + 1);
    arr->ElementCells(i)->SetObject(sub.get());
  }
  return arr;
}

void TNewArrayExpr::EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const {
  out = NewDimension(exec, 0);
}

// ---------------------------------------------------------------- data results

TArrayDataExpr::TArrayDataExpr(const TScriptPos& pos, Ref<TTypedExpr> array, int32_t frameOffset)
    : TPosDataExpr(pos), array_(std::move(array)), offset_(frameOffset), directArray_(DirectCellOf(*array_)) {
  TTypeSymbol* element = ElementTypeOf(*array_);
  SetExprType(element);
  elementSize_ = SizeOf(element);
}

// The element is copied into this node's frame cells, and the address is given without an owner.
// The next evaluation of the node in the same frame overwrites those cells.
TDataPtr TArrayDataExpr::DataPointer(TzymExecution& exec) const {
  TakeLast(exec, nullptr);
  return {exec.Stack.FrameBaseRef + offset_, nullptr};
}

void TArrayDataExpr::EvaluateIntoVariant(TzymExecution& exec, Variant& out) const {
  // Taken into a local first: `out` may be a cell of the array itself.
  Variant v;
  // A one-cell element skips the frame cells; a larger one goes through them, and its first cell
  // becomes the value.
  if (elementSize_ == 1)
    TakeLast(exec, &v);
  else
    v = *DataPointer(exec).p;
  out.Swap(v);
}

Variant TArrayDataExpr::Evaluate(TzymExecution& exec) const {
  Variant v;
  EvaluateIntoVariant(exec, v);
  return v;
}

// The typed reads go through EvaluateIntoVariant exactly once and convert afterwards, which
// matters for TArrayPopExpr, where each evaluation removes an element.
int64_t TArrayDataExpr::EvaluateInteger(TzymExecution& exec) const {
  Variant v;
  EvaluateIntoVariant(exec, v);
  return v.ToInt64();
}

double TArrayDataExpr::EvaluateFloat(TzymExecution& exec) const {
  Variant v;
  EvaluateIntoVariant(exec, v);
  return v.ToDouble();
}

bool TArrayDataExpr::EvaluateBoolean(TzymExecution& exec) const {
  Variant v;
  EvaluateIntoVariant(exec, v);
  return v.ToBoolean();
}

void TArrayDataExpr::EvaluateString(TzymExecution& exec, UnicodeString& out) const {
  Variant v;
  EvaluateIntoVariant(exec, v);
  out = v.ToString();
}

void TArrayDataExpr::EvaluateObject(TzymExecution& exec, Ref<TScriptObj>& out) const {
  Variant v;
  EvaluateIntoVariant(exec, v);
  out = Ref<TScriptObj>(static_cast<TScriptObj*>(v.ToInterface()));
}

// The frame cells are reserved before construction because the node stores their offset. Each node
// gets its own, enough for one element.
Ref<TArrayPeekExpr> TArrayPeekExpr::Create(TzymProgram& prog, const TScriptPos& pos, Ref<TTypedExpr> array) {
  const int32_t offset = prog.ReserveFrameCells(SizeOf(ElementTypeOf(*array)));
  return MakeRef<TArrayPeekExpr>(pos, std::move(array), offset);
}

void TArrayPeekExpr::TakeLast(TzymExecution& exec, Variant* out) const {
  Ref<TScriptObj> hold;
  TScriptDynamicArray& a = ArrayOfOperand(exec, *array_, directArray_, hold);
  const int32_t n = a.ArrayLength();
  // An empty array is reported as index 0 exceeding the upper bound.
  if (n == 0) [[unlikely]]
    RaiseUpperExceeded(exec, 0);
  const Variant* last = a.ElementCells(n - 1);
  // The element is copied out because `hold` may own the last reference to the array and releases
  // it on return.
  if (out)
    *out = *last;
  else
    CopyCellRun(last, exec.Stack.FrameBaseRef + offset_, elementSize_);
}

Ref<TArrayPopExpr> TArrayPopExpr::Create(TzymProgram& prog, const TScriptPos& pos, Ref<TTypedExpr> array) {
  const int32_t offset = prog.ReserveFrameCells(SizeOf(ElementTypeOf(*array)));
  return MakeRef<TArrayPopExpr>(pos, std::move(array), offset);
}

void TArrayPopExpr::TakeLast(TzymExecution& exec, Variant* out) const {
  Ref<TScriptObj> hold;
  TScriptDynamicArray& a = ArrayOfOperand(exec, *array_, directArray_, hold);
  const int32_t n = a.ArrayLength();
  if (n == 0) [[unlikely]]
    RaiseUpperExceeded(exec, 0);
  Variant* last = a.ElementCells(n - 1);
  // A copy, not a move: the block may be shared with a by-reference
  // parameter, which must not see the element emptied.
  if (out)
    *out = *last;
  else
    CopyCellRun(last, exec.Stack.FrameBaseRef + offset_, elementSize_);
  // Deleted after the copy, since `last` points into the array's own cells.
  a.DeleteElements(n - 1, 1);
}

}  // namespace zym
