/*
 * Manages counted blocks of variant cells and the handles that share them. Cells are built by
 * placement new in raw memory behind the block header, and count marks how many are constructed,
 * which is what Free relies on. SetLength and Copy therefore start from a block with count 0, fill
 * it, and set count last.
 */
#include "zym/util/celldata.h"

#include <cstdlib>
#include <new>

namespace zym {

CellBlock* CellBlock::Allocate(int32_t count, int32_t cap) {
  if (count < 0 || cap < count) throw std::bad_alloc();
  size_t bytes = sizeof(CellBlock) + size_t(cap) * sizeof(Variant);
  void* mem = std::malloc(bytes);
  if (!mem) throw std::bad_alloc();
  CellBlock* b = static_cast<CellBlock*>(mem);
  new (&b->refs) std::atomic<int32_t>(1);
  b->count = count;
  b->cap = cap;
  b->spare = 0;
  for (int32_t i = 0; i < count; ++i) new (&b->Cells()[i]) Variant();
  return b;
}

void CellBlock::Free(CellBlock* b) noexcept {
  Variant* c = b->Cells();
  for (int32_t i = b->count; i-- > 0;) c[i].~Variant();
  std::free(b);
}

void TData::SetLength(int32_t count) {
  if (count < 0) count = 0;
  int32_t old = Length();
  if (count == old) return;
  if (count == 0) {
    Clear();
    return;
  }
  // With cap 8, going from 5 to 3 destroys cells 4 and 3 and keeps the block, so a later growth to
  // 8 needs no allocation.
  if (b_ && b_->IsUnique() && count <= b_->cap) {
    Variant* c = b_->Cells();
    if (count < old) {
      for (int32_t i = old; i-- > count;) c[i].~Variant();
    } else {
      for (int32_t i = old; i < count; ++i) new (&c[i]) Variant();
    }
    b_->count = count;
    return;
  }
  CellBlock* n = CellBlock::Allocate(0, count);
  int32_t keep = old < count ? old : count;
  if (b_ && b_->IsUnique()) {
    // Move the kept cells bitwise; the old block then only frees the rest.
    std::memcpy(static_cast<void*>(n->Cells()), b_->Cells(), size_t(keep) * sizeof(Variant));
    for (int32_t i = old; i-- > keep;) b_->Cells()[i].~Variant();
    // Plain free, not Release: the new block now owns what the moved cells hold, and destroying
    // them here would release it twice.
    std::free(b_);
  } else {
    for (int32_t i = 0; i < keep; ++i) new (&n->Cells()[i]) Variant(b_->Cells()[i]);
    // Released only after copying, since another holder may have let go meanwhile.
    if (b_) b_->Release();
  }
  for (int32_t i = keep; i < count; ++i) new (&n->Cells()[i]) Variant();
  n->count = count;
  b_ = n;
}

TData TData::Copy() const {
  TData r;
  int32_t n = Length();
  if (n == 0) return r;
  r.b_ = CellBlock::Allocate(0, n);
  for (int32_t i = 0; i < n; ++i) new (&r.b_->Cells()[i]) Variant(b_->Cells()[i]);
  r.b_->count = n;
  return r;
}

bool SameCell(const Variant& a, const Variant& b) {
  if (a.vt != b.vt) return false;
  switch (a.vt) {
    case varDouble: return a.u.d == b.u.d;
    // Any nonzero value is true, so 1 and -1 match.
    case varBoolean: return (a.u.b != 0) == (b.u.b != 0);
    case varUnknown: return a.u.obj == b.u.obj;
    case varInt64: return a.u.i == b.u.i;
    case varString: return a.StringView() == b.StringView();
    default: return VarCompareValue(a, b) == TVariantRelationship::vrEqual;
  }
}

bool SameCells(const Variant* a, const Variant* b, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (!SameCell(a[i], b[i])) return false;
  return true;
}

}  // namespace zym
