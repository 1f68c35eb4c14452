#include "zym/exec/dynarray.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>

#include "zym/symbols/types.h"

namespace zym {

namespace {

bool SameRoutineByIdentity(TRefCountedObject* value, TRefCountedObject* other) { return value == other; }

std::atomic<TSameRoutineTest> gSameRoutine{&SameRoutineByIdentity};

Ref<TRefCountedObject> NewEmptyArray(TTypeSymbol* elementType) {
  return Ref<TRefCountedObject>(TScriptDynamicArray::Create(elementType));
}

// Cells are relocated bitwise: a Variant owns its payload through a plain
// pointer, so moving its bytes moves the ownership. The source cells must
// then be overwritten without being destroyed.
void MoveCells(Variant* dst, Variant* src, int64_t count) noexcept {
  std::memmove(static_cast<void*>(dst), static_cast<const void*>(src), size_t(count) * sizeof(Variant));
}
void ResetMovedCells(Variant* cells, int64_t count) noexcept {
  for (int64_t i = 0; i < count; ++i) new (&cells[i]) Variant();
}

// Cells moved out of an array (the cells left behind are empty), released
// when this goes. A few cells (a Pop, a small Delete) are moved bitwise into
// local room; more go to a block of their own.
class TTakenCells {
 public:
  TTakenCells(Variant* cells, int32_t count) : count_(count) {
    if (count > kLocal) {
      heap_.SetLength(count);
      for (int32_t i = 0; i < count; ++i) heap_[i].Swap(cells[i]);
      return;
    }
    MoveCells(Local(), cells, count);
    ResetMovedCells(cells, count);
  }
  ~TTakenCells() {
    if (count_ <= kLocal)
      for (int32_t i = 0; i < count_; ++i) Local()[i].~Variant();
  }
  TTakenCells(const TTakenCells&) = delete;
  TTakenCells& operator=(const TTakenCells&) = delete;

 private:
  static constexpr int32_t kLocal = 8;
  Variant* Local() noexcept { return reinterpret_cast<Variant*>(local_); }

  alignas(Variant) unsigned char local_[kLocal * sizeof(Variant)];
  int32_t count_;
  TData heap_;
};

int32_t CheckedCells(int64_t cells) {
  if (cells > kMaxDataCells) [[unlikely]]
    throw EDataSizeExceeded(kMaxDataSizeExceeded);
  return int32_t(cells);
}

// Dynamic arrays of dynamic arrays are common enough that the factory is
// installed once at start-up as well as by every execution's object list.
[[maybe_unused]] const bool gFactoryInstalled = (InstallDynamicArrayFactory(), true);

}  // namespace

void ReplaceCellRun(Variant* dst, const Variant* src, int32_t count) {
  auto replace = [&](Variant* o) {
    for (int32_t i = 0; i < count; ++i) o[i] = src[i];
    for (int32_t i = 0; i < count; ++i) o[i].Swap(dst[i]);
  };
  // `o` ends up holding the previous values, released on leaving.
  constexpr int32_t kLocal = 8;
  if (count <= kLocal) {
    Variant local[kLocal];
    replace(local);
  } else {
    TData old(count);
    replace(old.Cells());
  }
}

void SetSameRoutineTest(TSameRoutineTest test) noexcept { gSameRoutine.store(test ? test : &SameRoutineByIdentity); }

void InstallDynamicArrayFactory() {
  // Called by every new object list, on any thread: the factory is set once.
  static const bool installed = (TDynamicArraySymbol::SetFactory(&NewEmptyArray), true);
  (void)installed;
}

TScriptDynamicArray::TScriptDynamicArray(TTypeSymbol* elementType) noexcept
    : elementType_(elementType), elementSize_(elementType ? elementType->Size() : 1) {}

void TScriptDynamicArray::MakePrivate() {
  if (Data.Block() && !Data.Block()->IsUnique()) Data = Data.Copy();
}

void TScriptDynamicArray::GrowCells(int64_t cells) {
  const int32_t want = CheckedCells(cells);
  try {
    CellBlock* b = Data.Block();
    if (b && want <= b->cap && want >= b->count && b->IsUnique()) [[likely]] {
      // Room left in a private block: the new cells are made in place.
      Variant* c = b->Cells();
      for (int32_t i = b->count; i < want; ++i) new (&c[i]) Variant();
      b->count = want;
      return;
    }
    const int64_t old = Data.Length();
    const int64_t cap = std::min<int64_t>(std::max<int64_t>(want, old + old / 2 + 4), kMaxDataCells);
    // Growing to the capacity and shrinking back in place leaves the spare
    // room allocated.
    Data.SetLength(int32_t(cap));
    Data.SetLength(want);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(kOutOfMemory);
  }
}

// The cells from `cells` on hold nothing (they were moved out): the private
// block just counts fewer cells, keeping its room.
void TScriptDynamicArray::DropEmptyTail(int32_t cells) noexcept {
  CellBlock* b = Data.Block();
  if (b) b->count = cells;
}

void TScriptDynamicArray::FillDefaults(int32_t from, int32_t to) {
  if (from >= to || elementSize_ == 0) return;
  CellBlock* block = Data.Block();
  elementType_->FillDefault(TDataPtr{ElementCells(from), block});
  // A default without counted payloads (numbers, empty strings, nil) is the
  // same bytes for every element; only defaults that own something (a new
  // empty array, say) are made once per element.
  const Variant* first = ElementCells(from);
  bool plain = true;
  for (int32_t k = 0; k < elementSize_; ++k) plain = plain && !first[k].managed;
  for (int32_t i = from + 1; i < to; ++i) {
    if (plain)
      std::memcpy(static_cast<void*>(ElementCells(i)), first, size_t(elementSize_) * sizeof(Variant));
    else
      elementType_->FillDefault(TDataPtr{ElementCells(i), block});
  }
}

void TScriptDynamicArray::SetArrayLength(int32_t n) {
  if (n < 0) n = 0;
  const int32_t old = length_;
  if (n == old) return;
  if (n > old) {
    GrowCells(int64_t(n) * elementSize_);
    FillDefaults(old, n);
    length_ = n;
    return;
  }
  if (n == 0) {
    // Clearing gives up the whole block (shared or not), released with the
    // array already empty.
    TData old = std::move(Data);
    length_ = 0;
    return;
  }
  MakePrivate();
  const int32_t keep = n * elementSize_;
  TTakenCells dropped(Data.Cells() + keep, Data.Length() - keep);
  DropEmptyTail(keep);
  length_ = n;
  // `dropped` releases the old elements here, with the array consistent.
}

Variant* TScriptDynamicArray::AppendEmpty(int32_t count) {
  const int32_t old = length_;
  GrowCells((int64_t(old) + count) * elementSize_);
  length_ = old + count;
  return ElementCells(old);
}

void TScriptDynamicArray::InsertElement(int32_t index) {
  const int32_t old = length_;
  GrowCells((int64_t(old) + 1) * elementSize_);
  Variant* at = ElementCells(index);
  MoveCells(at + elementSize_, at, int64_t(old - index) * elementSize_);
  ResetMovedCells(at, elementSize_);
  length_ = old + 1;
  FillDefaults(index, index + 1);
}

void TScriptDynamicArray::DeleteElements(int32_t index, int32_t count) {
  if (count <= 0) return;
  MakePrivate();
  const int32_t first = index * elementSize_;
  const int32_t n = count * elementSize_;
  const int32_t total = Data.Length();
  TTakenCells dropped(Data.Cells() + first, n);
  Variant* cells = Data.Cells();
  MoveCells(cells + first, cells + first + n, total - first - n);
  ResetMovedCells(cells + total - n, n);
  // The block is kept even when it empties, so that a stack that is pushed
  // and popped does not allocate each time.
  DropEmptyTail(total - n);
  length_ -= count;
}

void TScriptDynamicArray::SwapElements(int32_t i, int32_t j) noexcept {
  if (i == j) return;
  Variant* a = ElementCells(i);
  Variant* b = ElementCells(j);
  for (int32_t k = 0; k < elementSize_; ++k) a[k].Swap(b[k]);
}

void TScriptDynamicArray::Reverse() noexcept {
  for (int32_t k = 0, n = length_; k < n / 2; ++k) SwapElements(k, n - 1 - k);
}

void TScriptDynamicArray::CopyFrom(const TScriptDynamicArray& src, int32_t index, int32_t count) {
  if (count < 0) count = 0;
  const int32_t cells = CheckedCells(int64_t(count) * elementSize_);
  TData fresh;
  try {
    fresh.SetLength(cells);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(kOutOfMemory);
  }
  if (cells) CopyCellRun(src.ElementCells(index), fresh.Cells(), cells);
  length_ = count;
  std::swap(Data, fresh);
}

void TScriptDynamicArray::AddCells(const Variant* cells, int32_t count) {
  if (count <= 0) return;
  const int32_t n = CheckedCells(int64_t(count) * elementSize_);
  Variant* dst = AppendEmpty(count);
  CopyCellRun(cells, dst, n);
}

void TScriptDynamicArray::AddArray(const TScriptDynamicArray& other) {
  const int32_t count = other.length_;
  if (count == 0) return;
  // Growing can move this array's cells, and `other` may be this array:
  // its cells are looked up only after the growth.
  Variant* dst = AppendEmpty(count);
  CopyCellRun(other.ElementCells(0), dst, count * elementSize_);
}

void TScriptDynamicArray::ReplaceData(TData cells) {
  length_ = elementSize_ > 0 ? cells.Length() / elementSize_ : 0;
  std::swap(Data, cells);
}

int32_t TScriptDynamicArray::FindCells(const Variant* cells, int32_t start) const {
  for (int32_t i = std::max(start, 0); i < length_; ++i)
    if (SameCells(ElementCells(i), cells, elementSize_)) return i;
  return -1;
}

int32_t TScriptDynamicArray::FindValue(const Variant& value, int32_t start) const {
  ZYM_ASSERT(elementSize_ == 1, "zymExprs");
  const Variant* cells = Data.Cells();
  const int32_t from = std::max(start, 0);
  // Integers and doubles, the common searches, compare their payloads in
  // the loop (as SameCell does: the same kind and an equal value).
  if (value.vt == varInt64) {
    for (int32_t i = from; i < length_; ++i)
      if (cells[i].vt == varInt64 && cells[i].u.i == value.u.i) return i;
    return -1;
  }
  if (value.vt == varDouble) {
    for (int32_t i = from; i < length_; ++i)
      if (cells[i].vt == varDouble && cells[i].u.d == value.u.d) return i;
    return -1;
  }
  for (int32_t i = from; i < length_; ++i)
    if (SameCell(cells[i], value)) return i;
  return -1;
}

int32_t TScriptDynamicArray::FindRoutineValue(const Variant& value, int32_t start) const {
  const Variant* cells = Data.Cells();
  TRefCountedObject* routine = value.IsInterface() ? value.AsObject() : nullptr;
  const TSameRoutineTest same = gSameRoutine.load(std::memory_order_relaxed);
  for (int32_t i = std::max(start, 0); i < length_; ++i) {
    const Variant& cell = cells[int64_t(i) * elementSize_];
    TRefCountedObject* other = cell.IsInterface() ? cell.AsObject() : nullptr;
    if (routine ? other && same(routine, other) : cell.IsInterface() && !other) return i;
  }
  return -1;
}

}  // namespace zym
