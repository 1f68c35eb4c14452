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
// Reserves the `bytes` of address space that follow a reservation at `end`,
// so the two form one run; false (nothing reserved) when that address space
// is taken or not available. Released together with the first reservation.
bool ExtendAddressSpace(void* end, size_t bytes) noexcept;
// The process's address-space limit in bytes (0: none).
size_t AddressSpaceLimit() noexcept;

// The lowest address of the calling thread's stack (which grows downward)
// that code may use; 0 when the platform does not tell.
uintptr_t ThreadStackLow() noexcept;

// Where a guarded native recursion that stands at `here` must stop: the
// address below which it raises instead of going deeper. The stack left
// below `here` less a margin for what runs between two checks (a deep
// expression, a library or host routine); with a `budget` above 0 (bytes),
// no more than that below `here` either.
uintptr_t NativeStackLimit(uintptr_t here, size_t budget) noexcept;

// Milliseconds of a monotonic clock.
int64_t TickCountMs() noexcept;

}  // namespace zym::xplatform
