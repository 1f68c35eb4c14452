// Blocks of cells: CellBlock, the TData handle and cell addresses.
//
// TData has Pascal dynamic-array semantics: assignment shares the block (a
// write through one handle is seen through the other); SetLength on a shared
// block makes a private copy first. A block is intrusively counted, so a
// var-parameter reference into it (vkRefBlock) keeps it alive even when the
// owner resizes and moves on to a new block.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "zym/util/variant.h"

namespace zym {

struct CellBlock {
  std::atomic<int32_t> refs;
  int32_t count;
  int32_t cap;
  int32_t spare;

  Variant* Cells() noexcept { return reinterpret_cast<Variant*>(this + 1); }
  const Variant* Cells() const noexcept { return reinterpret_cast<const Variant*>(this + 1); }

  void Retain() noexcept { refs.fetch_add(1, std::memory_order_relaxed); }
  void Release() noexcept {
    if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) Free(this);
  }
  bool IsUnique() const noexcept { return refs.load(std::memory_order_acquire) == 1; }

  // A block of `count` empty cells with room for `cap`; count 1.
  static CellBlock* Allocate(int32_t count, int32_t cap);
  static void Free(CellBlock* b) noexcept;
};
static_assert(sizeof(CellBlock) == 16);

class TData {
 public:
  TData() noexcept = default;
  explicit TData(int32_t count) { SetLength(count); }
  TData(const TData& o) noexcept : b_(o.b_) {
    if (b_) b_->Retain();
  }
  TData(TData&& o) noexcept : b_(o.b_) { o.b_ = nullptr; }
  ~TData() {
    if (b_) b_->Release();
  }
  TData& operator=(const TData& o) noexcept {
    if (o.b_) o.b_->Retain();
    CellBlock* old = b_;
    b_ = o.b_;
    if (old) old->Release();
    return *this;
  }
  TData& operator=(TData&& o) noexcept {
    if (this != &o) {
      CellBlock* old = b_;
      b_ = o.b_;
      o.b_ = nullptr;
      if (old) old->Release();
    }
    return *this;
  }

  int32_t Length() const noexcept { return b_ ? b_->count : 0; }
  // Resizes: new cells are empty, cells beyond the new length are cleared.
  // A shared block is copied first, so other holders keep the old content.
  void SetLength(int32_t count);
  void Clear() noexcept {
    CellBlock* old = b_;
    b_ = nullptr;
    if (old) old->Release();
  }
  // A private copy of the block (Pascal's Copy of a dynamic array).
  TData Copy() const;

  Variant& operator[](int32_t i) noexcept { return b_->Cells()[i]; }
  const Variant& operator[](int32_t i) const noexcept { return b_->Cells()[i]; }
  Variant* Cells() noexcept { return b_ ? b_->Cells() : nullptr; }
  const Variant* Cells() const noexcept { return b_ ? b_->Cells() : nullptr; }
  CellBlock* Block() const noexcept { return b_; }
  bool SameBlock(const TData& o) const noexcept { return b_ == o.b_; }

 private:
  CellBlock* b_ = nullptr;
};

// Address of a run of cells: a cell pointer and the block that owns it (null
// for the data stack, which never moves). Use it at once: evaluating another
// node can resize the owning block.
struct TDataPtr {
  Variant* p = nullptr;
  CellBlock* owner = nullptr;

  Variant& operator[](int32_t i) const noexcept { return p[i]; }
  Variant& operator*() const noexcept { return *p; }
  TDataPtr Offset(int32_t n) const noexcept { return {p + n, owner}; }
};
using CellAddr = TDataPtr;

// Copies `count` cells from low to high with variant copy semantics.
inline void CopyCellRun(const Variant* src, Variant* dst, int32_t count) noexcept {
  for (int32_t i = 0; i < count; ++i) dst[i] = src[i];
}
// Copies `count` cells into cells that are empty (the fresh cells above a
// data stack's top): nothing to release, each cell a plain copy, with a
// count added only for the managed source cells.
[[gnu::always_inline]] inline void CopyCellRunIntoEmpty(const Variant* src, Variant* dst, int32_t count) noexcept {
  for (int32_t i = 0; i < count; ++i) new (dst + i) Variant(src[i]);
}
// Copies `count` cells none of which is managed: each a plain 16-byte copy
// after releasing what the destination held.
[[gnu::always_inline]] inline void CopyUnmanagedCellRun(const Variant* src, Variant* dst, int32_t count) noexcept {
  for (int32_t i = 0; i < count; ++i) {
    if (dst[i].managed) [[unlikely]]
      dst[i].Clear();
    std::memcpy(static_cast<void*>(dst + i), src + i, sizeof(Variant));
  }
}
inline void CopyCellRun(const TData& src, int32_t srcIndex, TData& dst, int32_t dstIndex, int32_t count) noexcept {
  CopyCellRun(src.Cells() + srcIndex, dst.Cells() + dstIndex, count);
}

// Cell equality by kind: different kinds are never the same; doubles compare
// numerically, Booleans by truth, interfaces by identity, integers and
// strings by value, anything else by variant value comparison.
bool SameCell(const Variant& a, const Variant& b);
bool SameCells(const Variant* a, const Variant* b, int32_t count);
inline bool SameCells(const TData& d1, const TData& d2, int32_t i1, int32_t i2, int32_t count) {
  return SameCells(d1.Cells() + i1, d2.Cells() + i2, count);
}

}  // namespace zym
