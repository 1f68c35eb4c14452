// The data stack of an execution: one run of Variant cells holding every
// global, local, parameter and temporary of a running script.
//
// The stack never moves. It reserves address space for its whole cell limit
// once and commits it chunk by chunk as it grows, so a pointer to a stack
// cell (a frame base, a var-parameter reference) stays valid for the whole
// run. Under an address-space limit (ulimit -v) it reserves a share of what
// the limit allows and, when it outgrows that, extends the reservation in
// place; when the address space right after it is taken, that is as far as
// the stack grows. Globals sit at absolute indices from cell 0; locals and parameters at
// offsets from the current frame's base (parameters below it, at negative
// offsets). One saved-base stack per routine nesting level lets a nested
// routine reach the frame of the innermost active routine of each enclosing
// level.
#pragma once

#include <cstdint>
#include <memory>

#include "zym/util/celldata.h"
#include "zym/util/containers.h"
#include "zym/util/variant.h"

namespace zym {

// The limits a program hands to each execution's stack, and the native
// stack its calls (and the compiler's recursion) may take.
struct TStackParameters {
  int32_t DeepestLevel = 1;
  int32_t StackChunkSize = 4096;   // cells
  int32_t MaxDataSize = 0;         // bytes; 0 or less = 2147483647
  int32_t MaxRecursionDepth = 1024;
  int32_t MaxExceptionDepth = 10;
  // Bytes of native stack below the outermost script call; 0 = the
  // thread's stack less a margin.
  int64_t NativeStackBudget = 0;
};

class TStackMixIn {
 public:
  // Message of a growth beyond the cell limit (filled with the limit).
  static constexpr const char16_t* kMaxDataSizeExceeded = u"Maximal data size exceeded (%d Variants)";
  // Not even the first chunk of address space could be reserved.
  static constexpr const char16_t* kNoAddressSpace = u"Not enough address space for the data stack (%d bytes)";
  // Of an address-space limit, the share one stack reserves at first.
  static constexpr size_t kAddressSpaceShare = 4;

  TStackMixIn() = default;
  TStackMixIn(const TStackMixIn&) = delete;
  TStackMixIn& operator=(const TStackMixIn&) = delete;
  ~TStackMixIn();

  // Copies the limits; the cell limit is MaxDataSize div 16.
  void Configure(const TStackParameters& p);
  // Clears and releases every cell and resets the frame state; each level's
  // saved-base store then holds the single entry 0.
  void Restart();
  // Frees the saved-base stores.
  void Dispose();

  // Commits enough cells for `desiredCells`, in whole chunks, or raises
  // EScriptStackException beyond the cell limit (the stack is unchanged).
  void EnsureCells(int64_t desiredCells);

  // Reserves n cells on top and answers the first of them.
  [[gnu::always_inline]] Variant* Reserve(int32_t n) {
    int64_t next = int64_t(TopIndex) + n;
    if (next > Capacity) [[unlikely]] EnsureCells(next);
    Variant* first = Cells + TopIndex;
    TopIndex = int32_t(next);
    return first;
  }
  // Clears the n cells below the top, from the top down, and pops them.
  // The cells above the top may still hold the Integers, Floats and
  // Booleans of frames dropped unmanaged (DropUnmanaged), never anything
  // counted.
  [[gnu::always_inline]] void Drop(int32_t n) noexcept {
    Variant* c = Cells + TopIndex;
    for (int32_t i = 0; i < n; ++i) (--c)->Clear();
    TopIndex -= n;
  }
  // Pops the n cells below the top without clearing them: for cells that
  // hold no counted value. The cells above the top are never managed, so
  // whatever reserves them again may overwrite them as they are.
  [[gnu::always_inline]] void DropUnmanaged(int32_t n) noexcept { TopIndex -= n; }
  // Grows the global area after the program gained globals while begun.
  void ResizeBaseFrame(int32_t newCells);
  int32_t FrameCellCount() const noexcept { return TopIndex - FrameBase; }

  // Frames. Enter answers the old base, which Leave restores.
  int32_t EnterFrame(int32_t level) { return EnterFrameAt(level, TopIndex); }
  // The same with the new base at `base` (below the top when the callee's
  // locals were reserved together with its parameters).
  [[gnu::always_inline]] int32_t EnterFrameAt(int32_t level, int32_t base) {
    return EnterFrameAt(level, base, Cells + base);
  }
  // The same with the base's cell, which the caller has at hand.
  [[gnu::always_inline]] int32_t EnterFrameAt(int32_t level, int32_t base, Variant* baseRef) {
    int32_t old = FrameBase;
    FrameBase = base;
    FrameBaseRef = baseRef;
    // Only a routine nested deeper than `level` reads its saved bases.
    if (uint32_t(level) < uint32_t(Params.DeepestLevel))
      SavedBases[level].Push(old);
    else
      ZYM_ASSERT(level == Params.DeepestLevel, "zymStack");
    return old;
  }
  void LeaveFrame(int32_t level, int32_t oldBase) {
    TopIndex = FrameBase;
    LeaveFrameKeepingTop(level, oldBase);
  }
  // The same for a caller that drops the frame's cells itself.
  [[gnu::always_inline]] void LeaveFrameKeepingTop(int32_t level, int32_t oldBase) {
    FrameBase = oldBase;
    FrameBaseRef = Cells + FrameBase;
    if (uint32_t(level) < uint32_t(Params.DeepestLevel)) SavedBases[level].Pop();
  }
  // Base of the frame of the innermost active routine of `level` that made a call.
  int32_t SavedFrameBase(int32_t level) const {
    ZYM_ASSERT(level >= 0 && level <= Params.DeepestLevel, "zymStack");
    return SavedBases[level].Peek();
  }
  void PushSavedBase(int32_t level, int32_t base) { SavedBases[level].Push(base); }
  void PopSavedBase(int32_t level) { SavedBases[level].Pop(); }
  int32_t SavedBaseCount(int32_t level) const { return SavedBases[level].Count(); }

  // Cell access by absolute index (Local: relative to the frame base).
  Variant& Cell(int32_t index) noexcept { return Cells[index]; }
  Variant& LocalCell(int32_t offset) noexcept { return FrameBaseRef[offset]; }
  UnicodeString CellAsString(int32_t index) const { return Cells[index].ToString(); }
  bool CellAsBoolean(int32_t index) const { return Cells[index].ToBoolean(); }
  TRefCountedObject* CellAsInterface(int32_t index) const { return Cells[index].ToInterface(); }
  int64_t& IntCellRef(int32_t index) { return Cells[index].IntRef(); }
  double& FloatCellRefLocal(int32_t offset) { return FrameBaseRef[offset].FloatRef(); }
  void StoreValue(int32_t index, const Variant& v) { Cells[index] = v; }
  void StoreInterface(int32_t index, TRefCountedObject* o) { Cells[index].SetObject(o); }
  // Replaces one character of a string cell (1-based); false beyond its
  // length or when the cell holds no string.
  bool SetCharInCell(int32_t index, int32_t position, char16_t c);
  void CopyCells(int32_t src, int32_t dst, int32_t count) noexcept { CopyCellRun(Cells + src, Cells + dst, count); }
  void CopyCellsOut(int32_t src, int32_t dst, int32_t count, TData& destination) noexcept {
    CopyCellRun(Cells + src, destination.Cells() + dst, count);
  }
  void CopyCellsIn(int32_t src, int32_t dst, int32_t count, const TData& source) noexcept {
    CopyCellRun(source.Cells() + src, Cells + dst, count);
  }

  // State, public for the interpreter's inline paths.
  int32_t FrameBase = 0;
  Variant* FrameBaseRef = nullptr;
  Variant* Cells = nullptr;  // cell 0; stable for the stack's life
  TStackParameters Params;
  int32_t CellLimit = 0;
  int32_t Capacity = 0;  // committed cells
  int32_t TopIndex = 0;

 private:
  void ReserveRegion();
  // Extends the reservation to hold `bytes`; false when it cannot.
  bool ExtendRegion(size_t bytes) noexcept;
  void ClearCells(int32_t from, int32_t to) noexcept;

  std::unique_ptr<TSimpleStack<int32_t>[]> SavedBases;
  size_t reservedBytes_ = 0;
  size_t committedBytes_ = 0;
};

}  // namespace zym
