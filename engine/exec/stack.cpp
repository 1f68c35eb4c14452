#include "zym/exec/stack.h"

#include <algorithm>
#include <new>

#include "zym/exec/script_errors.h"
#include "zym/util/format.h"
#include "zym/util/xplatform.h"

namespace zym {

namespace {

size_t RoundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

}  // namespace

TStackMixIn::~TStackMixIn() {
  ClearCells(0, Capacity);
  if (Cells) xplatform::ReleaseAddressSpace(Cells, reservedBytes_);
}

void TStackMixIn::Configure(const TStackParameters& p) {
  Params = p;
  int64_t maxBytes = p.MaxDataSize > 0 ? p.MaxDataSize : 2147483647;
  CellLimit = int32_t(maxBytes / int64_t(sizeof(Variant)));
  if (Params.StackChunkSize <= 0) Params.StackChunkSize = 4096;
}

void TStackMixIn::Restart() {
  ClearCells(0, Capacity);
  if (Cells && committedBytes_) xplatform::DecommitPages(Cells, committedBytes_);
  committedBytes_ = 0;
  Capacity = 0;
  TopIndex = 0;
  FrameBase = 0;
  FrameBaseRef = Cells;
  int32_t levels = Params.DeepestLevel + 1;
  SavedBases = std::make_unique<TSimpleStack<int32_t>[]>(size_t(levels));
  for (int32_t i = 0; i < levels; ++i) SavedBases[i].Push(0);
}

void TStackMixIn::Dispose() { SavedBases.reset(); }

void TStackMixIn::ReserveRegion() {
  const size_t page = xplatform::PageSize();
  const size_t minimum = RoundUp(size_t(std::max(Params.StackChunkSize, 1)) * sizeof(Variant), page);
  size_t bytes = std::max(RoundUp(size_t(CellLimit) * sizeof(Variant), page), page);
  // Reserved address space counts against an address-space limit even
  // before it is used, so a stack takes only a share of it and leaves the
  // rest to the heap and to other executions.
  if (size_t limit = xplatform::AddressSpaceLimit()) bytes = std::min(bytes, RoundUp(limit / kAddressSpaceShare, page));
  bytes = std::max(bytes, std::min(minimum, RoundUp(size_t(CellLimit) * sizeof(Variant), page)));
  void* p = xplatform::ReserveAddressSpace(bytes);
  // Less address space than asked for: halve the request down to one chunk.
  while (!p && bytes > minimum) {
    bytes = std::max(RoundUp(bytes / 2, page), minimum);
    p = xplatform::ReserveAddressSpace(bytes);
  }
  if (!p) throw EScriptStackException(Format(kNoAddressSpace, {int64_t(bytes)}));
  Cells = static_cast<Variant*>(p);
  FrameBaseRef = Cells + FrameBase;
  reservedBytes_ = bytes;
}

bool TStackMixIn::ExtendRegion(size_t bytes) noexcept {
  const size_t page = xplatform::PageSize();
  char* end = reinterpret_cast<char*>(Cells) + reservedBytes_;
  // Doubling first, so that a growing stack extends rarely; then just
  // what is needed.
  const size_t most = RoundUp(size_t(CellLimit) * sizeof(Variant), page);
  const size_t doubled = std::min(std::max(bytes, reservedBytes_ * 2), most);
  for (size_t wanted : {doubled, bytes}) {
    wanted = RoundUp(wanted, page);
    if (wanted > reservedBytes_ && xplatform::ExtendAddressSpace(end, wanted - reservedBytes_)) {
      reservedBytes_ = wanted;
      return true;
    }
  }
  return false;
}

void TStackMixIn::EnsureCells(int64_t desiredCells) {
  if (desiredCells > CellLimit) {
    throw EScriptStackException(Format(kMaxDataSizeExceeded, {int64_t(CellLimit)}));
  }
  if (!Cells) ReserveRegion();
  int64_t chunk = Params.StackChunkSize;
  int64_t cap = std::min<int64_t>(chunk * (desiredCells / chunk + 1), CellLimit);
  size_t bytes = RoundUp(size_t(cap) * sizeof(Variant), xplatform::PageSize());
  if (bytes > reservedBytes_ && !ExtendRegion(bytes)) {
    // The address space after the reservation is taken: the stack can only
    // use what it holds, and the cell limit is, in effect, that.
    const int64_t held = int64_t(reservedBytes_ / sizeof(Variant));
    if (desiredCells > held) throw EScriptStackException(Format(kMaxDataSizeExceeded, {held}));
    cap = held;
    bytes = reservedBytes_;
  }
  if (bytes > committedBytes_) {
    // Fresh pages read as zeros, which is an empty cell.
    if (!xplatform::CommitPages(reinterpret_cast<char*>(Cells) + committedBytes_, bytes - committedBytes_))
      throw EScriptStackException(UnicodeString(kOutOfMemoryText));
    committedBytes_ = bytes;
  }
  Capacity = int32_t(cap);
}

void TStackMixIn::ResizeBaseFrame(int32_t newCells) {
  ZYM_ASSERT(FrameBase == 0, "zymStack");
  ZYM_ASSERT(SavedBases && SavedBases[0].Count() == 2, "zymStack");
  if (newCells > Capacity) EnsureCells(newCells);
  // The new globals start empty, whatever a dropped frame left there.
  if (newCells > TopIndex) ClearCells(TopIndex, newCells);
  TopIndex = newCells;
}

bool TStackMixIn::SetCharInCell(int32_t index, int32_t position, char16_t c) {
  Variant& cell = Cells[index];
  if (!cell.IsString()) return false;
  UnicodeString& s = cell.StringRef();
  if (position > s.Length()) return false;
  s.SetChar(position - 1, c);
  return true;
}

void TStackMixIn::ClearCells(int32_t from, int32_t to) noexcept {
  for (int32_t i = to; i-- > from;) Cells[i].Clear();
}

}  // namespace zym
