#include "zym/util/blockstream.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "zym/util/exceptions.h"

namespace zym {

TWriteOnlyBlockStream::Block* TWriteOnlyBlockStream::NewBlock(int32_t size) {
  void* mem = std::malloc(sizeof(Block) + size_t(size));
  if (!mem) throw std::bad_alloc();
  Block* b = static_cast<Block*>(mem);
  b->next = nullptr;
  b->used = 0;
  b->size = size;
  return b;
}

TWriteOnlyBlockStream::TWriteOnlyBlockStream() : first_(NewBlock(kBlockPayload)), current_(first_) {}

TWriteOnlyBlockStream::~TWriteOnlyBlockStream() { FreeChain(first_); }

void TWriteOnlyBlockStream::FreeChain(Block* b) noexcept {
  while (b) {
    Block* next = b->next;
    std::free(b);
    b = next;
  }
}

void TWriteOnlyBlockStream::Clear() {
  Block* fresh = NewBlock(kBlockPayload);
  FreeChain(first_);
  first_ = current_ = fresh;
  previous_ = nullptr;
  total_ = 0;
}

/* A write that does not fit first tops up the current block, but only when
   that block already holds something, then continues in a new block. A rest
   above kDedicatedThreshold goes into a block of exactly its size followed by
   a fresh standard block; a smaller rest starts the fresh standard block.
   When the current block is still empty, the dedicated block is linked in
   front of it and the empty block serves as the fresh one, so no empty block
   is left in the chain. */
void TWriteOnlyBlockStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return;
  const uint8_t* src = static_cast<const uint8_t*>(buffer);
  const int32_t room = current_->size - current_->used;
  if (count <= room) {
    std::memcpy(current_->Data() + current_->used, src, size_t(count));
    current_->used += int32_t(count);
    total_ += count;
    return;
  }
  const bool topUp = current_->used > 0;
  const int64_t rest = topUp ? count - room : count;
  if (rest > kDedicatedThreshold) {
    if (rest > int64_t(INT32_MAX) - int64_t(sizeof(Block))) throw std::bad_alloc();
    // Allocate before changing anything, so a failure leaves the stream intact.
    Block* own = NewBlock(int32_t(rest));
    Block* fresh = current_;
    if (topUp) {
      try {
        fresh = NewBlock(kBlockPayload);
      } catch (...) {
        std::free(own);
        throw;
      }
      std::memcpy(current_->Data() + current_->used, src, size_t(room));
      current_->used = current_->size;
      current_->next = own;
    } else if (previous_) {
      previous_->next = own;
    } else {
      first_ = own;
    }
    previous_ = own;
    std::memcpy(own->Data(), src + (count - rest), size_t(rest));
    own->used = int32_t(rest);
    own->next = fresh;
    total_ += count;
    current_ = fresh;
    return;
  }
  // Only a block that holds something can be too small for a rest this size.
  Block* fresh = NewBlock(kBlockPayload);
  std::memcpy(current_->Data() + current_->used, src, size_t(room));
  current_->used = current_->size;
  std::memcpy(fresh->Data(), src + room, size_t(rest));
  fresh->used = int32_t(rest);
  current_->next = fresh;
  previous_ = current_;
  current_ = fresh;
  total_ += count;
}

void TWriteOnlyBlockStream::CopyTo(uint8_t* dest) const noexcept {
  for (const Block* b = first_; b; b = b->next) {
    std::memcpy(dest, b->Data(), size_t(b->used));
    dest += b->used;
  }
}

UnicodeString TWriteOnlyBlockStream::ToString() const {
  ZYM_ASSERT((total_ & 1) == 0, "zymUtils");
  UnicodeString result;
  if (total_ == 0) return result;
  result.SetLength(int32_t(total_ / 2));
  CopyTo(reinterpret_cast<uint8_t*>(result.MakeUnique()));
  return result;
}

std::string TWriteOnlyBlockStream::ToBytes() const {
  std::string result(size_t(total_), '\0');
  if (total_) CopyTo(reinterpret_cast<uint8_t*>(result.data()));
  return result;
}

int64_t TWriteOnlyBlockStream::Read(void*, int64_t) {
  throw EStreamError(UnicodeString(kStreamNotAllowed));
}

int64_t TWriteOnlyBlockStream::Seek(int64_t, int) {
  throw EStreamError(UnicodeString(kStreamNotAllowed));
}

std::vector<TWriteOnlyBlockStream::BlockInfo> TWriteOnlyBlockStream::Blocks() const {
  std::vector<BlockInfo> blocks;
  for (const Block* b = first_; b; b = b->next) blocks.push_back({b->used, b->size});
  return blocks;
}

}  // namespace zym
