// When the editor's text is compiled for its underlines: a quiet period
// after the last edit, never while a script runs, and a compile's result
// counts only while no edit came after the text it compiled, so that a
// newer change supersedes an older compile (which the window cancels).
#pragma once

#include <cstdint>
#include <optional>

namespace lumarc {

class TLiveCompileSchedule {
 public:
  // The quiet period after the last keystroke.
  static constexpr int64_t kQuietMs = 400;

  void NoteEdited(int64_t nowMs);
  void NoteRunStarted() noexcept { running_ = true; }
  // A text edited during the run is compiled a quiet period after it.
  void NoteRunEnded(int64_t nowMs);

  // The time left until a compile is due (0 when it is due now), or none
  // when no compile is wanted.
  std::optional<int64_t> Wait(int64_t nowMs) const;
  // A compile of the current text starts: the edit counter it compiles.
  uint64_t Begin() noexcept;
  // Compile `generation` was cancelled before it answered: its text is
  // still to be compiled.
  void Abandoned(uint64_t generation) noexcept;
  // True while no edit came after the text of compile `generation`.
  bool Current(uint64_t generation) const noexcept { return generation == edits_; }
  // The edits so far: a text is the same while this stays.
  uint64_t Edits() const noexcept { return edits_; }

 private:
  uint64_t edits_ = 0;
  uint64_t compiled_ = 0;
  int64_t dueAt_ = 0;
  bool running_ = false;
};

}  // namespace lumarc
