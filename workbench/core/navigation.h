// Back and forward through the places a go-to-definition left, as in a
// browser: a jump records where it came from and forgets the way forward.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace lumarc {

struct TEditorPlace {
  int Line = 1;
  int Column = 1;
  friend bool operator==(const TEditorPlace&, const TEditorPlace&) = default;
};

class TNavigationHistory {
 public:
  // The oldest places are dropped beyond this many.
  static constexpr size_t kMaxPlaces = 100;

  // A jump away from `from`.
  void Jumped(TEditorPlace from);
  // The place to go back to from `current`, which becomes the way forward.
  std::optional<TEditorPlace> Back(TEditorPlace current);
  // The place to go forward to from `current`, which becomes the way back.
  std::optional<TEditorPlace> Forward(TEditorPlace current);
  bool CanGoBack() const noexcept { return !back_.empty(); }
  bool CanGoForward() const noexcept { return !forward_.empty(); }
  // A new text: its places mean nothing in the old one.
  void Clear() noexcept;

 private:
  static void Push(std::vector<TEditorPlace>& stack, TEditorPlace place);
  std::vector<TEditorPlace> back_, forward_;
};

}  // namespace lumarc
