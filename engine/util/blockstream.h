// TWriteOnlyBlockStream: an append-only byte buffer made of a chain of blocks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zym/util/ustring.h"

namespace zym {

// The text of the error raised by reading or seeking.
inline constexpr const char16_t* kStreamNotAllowed = u"not allowed";

/* Written data never moves: a full block stays where it is and the next write
   goes to a new one, so appending costs no reallocation and no copy of what is
   already there. Standard blocks carry kBlockPayload bytes; a large write gets
   a block of its own of exactly its size. */
class TWriteOnlyBlockStream {
 public:
  // Payload of a standard block (an 8192-byte block less its link and count).
  static constexpr int32_t kBlockPayload = 8184;
  // Writes whose rest exceeds this many bytes get a dedicated block.
  static constexpr int32_t kDedicatedThreshold = 4092;

  TWriteOnlyBlockStream();
  TWriteOnlyBlockStream(const TWriteOnlyBlockStream&) = delete;
  TWriteOnlyBlockStream& operator=(const TWriteOnlyBlockStream&) = delete;
  ~TWriteOnlyBlockStream();

  void Write(const void* buffer, int64_t count);
  // One- and two-byte writes, stored directly when they fit.
  void WriteByte(uint8_t b) {
    if (current_->used < current_->size) [[likely]] {
      current_->Data()[current_->used++] = b;
      ++total_;
    } else {
      Write(&b, 1);
    }
  }
  void WriteChar(char16_t c) {
    if (current_->size - current_->used >= 2) [[likely]] {
      uint8_t* p = current_->Data() + current_->used;
      p[0] = uint8_t(c);
      p[1] = uint8_t(c >> 8);
      current_->used += 2;
      total_ += 2;
    } else {
      const uint8_t bytes[2] = {uint8_t(c), uint8_t(c >> 8)};
      Write(bytes, 2);
    }
  }
  // The text's UTF-16 code units, two bytes each.
  void WriteText(std::u16string_view text) {
    Write(text.data(), int64_t(text.size()) * 2);
  }

  // The whole content as total / 2 code units; an odd total is an internal
  // error ("zymUtils").
  UnicodeString ToString() const;
  // The whole content as bytes.
  std::string ToBytes() const;

  // Frees every block and starts again with one empty standard block.
  void Clear();
  int64_t Size() const noexcept { return total_; }

  // Refused: the stream is write-only (EStreamError "not allowed").
  [[noreturn]] int64_t Read(void* buffer, int64_t count);
  [[noreturn]] int64_t Seek(int64_t offset, int origin);

  // The used byte count and capacity of each block in chain order, for tests
  // and diagnostics.
  struct BlockInfo {
    int32_t used;
    int32_t size;
  };
  std::vector<BlockInfo> Blocks() const;

 private:
  struct Block {
    Block* next;
    int32_t used;
    int32_t size;  // payload capacity
    uint8_t* Data() noexcept { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* Data() const noexcept { return reinterpret_cast<const uint8_t*>(this + 1); }
  };
  static Block* NewBlock(int32_t size);
  static void FreeChain(Block* b) noexcept;
  void CopyTo(uint8_t* dest) const noexcept;

  Block* first_;
  Block* current_;             // the last block, a standard one
  Block* previous_ = nullptr;  // the block linked to current_, if any
  int64_t total_ = 0;
};

}  // namespace zym
