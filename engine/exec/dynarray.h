// Dynamic arrays: a counted object holding its elements' cells one after the
// other. Assigning an array value shares the object; Copy makes a new one.
//
// Every operation that drops cells moves them out first and releases them
// only once the array is consistent again: releasing an object can run its
// script destructor, which may use this very array.
#pragma once

#include <cstdint>

#include "zym/exec/script_obj.h"

namespace zym {

class TTypeSymbol;

inline constexpr char16_t kOutOfMemory[] = u"Out of memory";

class TScriptDynamicArray final : public TScriptObj {
  ZYM_CLASS(TScriptDynamicArray, TScriptObj)
 public:
  explicit TScriptDynamicArray(TTypeSymbol* elementType) noexcept;
  static Ref<TScriptDynamicArray> Create(TTypeSymbol* elementType) {
    return MakeRef<TScriptDynamicArray>(elementType);
  }

  TTypeSymbol* ElementType() const noexcept { return elementType_; }
  int32_t ElementSize() const noexcept { return elementSize_; }
  int32_t ArrayLength() const noexcept { return length_; }
  // The first cell of element i (no check).
  Variant* ElementCells(int32_t i) noexcept { return Data.Cells() + int64_t(i) * elementSize_; }
  const Variant* ElementCells(int32_t i) const noexcept { return Data.Cells() + int64_t(i) * elementSize_; }

  // Storage operations. Indexes are checked by the caller. A size beyond
  // the cell limit raises EDataSizeExceeded, a failed allocation
  // EOutOfMemory; the array is unchanged then.

  // Elements added at the end get the element type's default.
  void SetArrayLength(int32_t n);
  // Grows by one element; those from `index` on move up; the new element
  // at `index` gets its default.
  void InsertElement(int32_t index);
  void DeleteElements(int32_t index, int32_t count);
  void SwapElements(int32_t i, int32_t j) noexcept;
  void Reverse() noexcept;
  // This array becomes a copy of `count` elements of `src` from `index`.
  void CopyFrom(const TScriptDynamicArray& src, int32_t index, int32_t count);
  // Appends every element of `other` (of the same element size; `other`
  // may be this array).
  void AddArray(const TScriptDynamicArray& other);
  // Appends `count` elements whose cells follow each other at `cells`.
  // Growing may move this array's cells: a caller whose cells may lie in
  // this array holds their block across the call.
  void AddCells(const Variant* cells, int32_t count);
  // Grows by `count` elements whose cells are left empty for the caller to
  // fill; answers the first new cell.
  Variant* AppendEmpty(int32_t count);
  // Takes `cells` as the element block (shared with the caller).
  void ReplaceData(TData cells);

  // Searches from `start` (a negative start searches from 0); -1 when
  // nothing matches or `start` is at or beyond the length.
  // Elements whose ElementSize cells are all SameCell with `cells`.
  int32_t FindCells(const Variant* cells, int32_t start) const;
  // One-cell elements SameCell with `value`.
  int32_t FindValue(const Variant& value, int32_t start) const;
  // Routine values: with a routine, the first element that is the same
  // routine (SameRoutineTest); with an empty value, the first empty
  // reference.
  int32_t FindRoutineValue(const Variant& value, int32_t start) const;

 private:
  // Resizes the cells to `cells` (kept cells unchanged, new ones empty),
  // growing geometrically so that repeated appends stay linear.
  void GrowCells(int64_t cells);
  // Writes the element type's default into elements [from, to).
  void FillDefaults(int32_t from, int32_t to);
  void MakePrivate();
  void DropEmptyTail(int32_t cells) noexcept;

  TTypeSymbol* elementType_;
  int32_t elementSize_;
  int32_t length_ = 0;
};

// Copies `count` cells from `src` (which may overlap `dst`) over `dst`.
// The old values are released only after every new one is in place, so a
// destructor that runs then sees the cells complete.
void ReplaceCellRun(Variant* dst, const Variant* src, int32_t count);

// Whether two routine values denote the same routine. The call nodes
// install the real test; until then references compare by identity.
using TSameRoutineTest = bool (*)(TRefCountedObject* value, TRefCountedObject* other);
void SetSameRoutineTest(TSameRoutineTest test) noexcept;

// Installs the factory through which a dynamic-array type's default makes a
// new empty array (idempotent).
void InstallDynamicArrayFactory();

}  // namespace zym
