// The small-object pool behind the counted objects (nodes, symbols, tables).
//
// A compilation makes and later drops hundreds of thousands of small
// objects; taking them from free lists by size class costs a few
// instructions where the general heap costs about a hundred, and packs them
// without a per-block header. Each thread keeps its own lists; blocks freed
// on another thread join that thread's lists, and a thread that ends hands
// its lists to a shared depot that the others refill from, so no block is
// stranded. Chunks are never given back: the pool stays at its peak and
// reuses it.
//
// Builds under a sanitizer use the general heap instead, so that each block
// keeps its own overflow and use-after-free checks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zym::pool {

// Blocks are multiples of this size (and so aligned to it); larger requests
// go to the general heap.
inline constexpr size_t kGranule = 16;
inline constexpr size_t kMaxPooledSize = 512;

// A block of at least `size` bytes, aligned to kGranule. Raises bad_alloc
// when no memory is left.
void* Allocate(size_t size);
// Gives back a block from Allocate; `size` is the size it was asked with.
void Free(void* block, size_t size) noexcept;

// Whether blocks come from the pool in this build.
bool Enabled() noexcept;

}  // namespace zym::pool
