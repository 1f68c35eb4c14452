/*
 * Pending work is the gap between two counters, edits made and edits handed to a compile, with a
 * deadline in the caller's clock.
 */
#include "core/live_compile.h"

#include <algorithm>

namespace lumarc {

void TLiveCompileSchedule::NoteEdited(int64_t nowMs) {
  ++edits_;
  dueAt_ = nowMs + kQuietMs;
}

void TLiveCompileSchedule::NoteRunEnded(int64_t nowMs) {
  running_ = false;
  if (compiled_ != edits_) dueAt_ = std::max(dueAt_, nowMs + kQuietMs);
}

std::optional<int64_t> TLiveCompileSchedule::Wait(int64_t nowMs) const {
  if (running_ || compiled_ == edits_) return std::nullopt;
  return std::max<int64_t>(0, dueAt_ - nowMs);
}

uint64_t TLiveCompileSchedule::Begin() noexcept {
  compiled_ = edits_;
  return edits_;
}

void TLiveCompileSchedule::Abandoned(uint64_t generation) noexcept {
  // Steps back only if no later Begin took over: with compiled_ at 5, abandoning 5 leaves 4, so
  // Wait asks again.
  if (compiled_ == generation && generation > 0) compiled_ = generation - 1;
}

}  // namespace lumarc
