// Operating-system services the engine needs, behind one small interface:
// reserving address space and committing pages of it (the data stack), and
// the clocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zym::xplatform {

size_t PageSize() noexcept;
// Reserves `bytes` of address space with no access; null on failure.
void* ReserveAddressSpace(size_t bytes) noexcept;
// Makes [p, p + bytes) readable and writable (zero-filled on first touch).
bool CommitPages(void* p, size_t bytes) noexcept;
// Gives the pages' memory back and makes them inaccessible again; a later
// commit sees zeros.
void DecommitPages(void* p, size_t bytes) noexcept;
void ReleaseAddressSpace(void* p, size_t bytes) noexcept;

// Milliseconds of a monotonic clock.
int64_t TickCountMs() noexcept;

}  // namespace zym::xplatform
