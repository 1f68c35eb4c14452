/*
 * Two stacks hold the places, nearest step on top; Back and Forward pop from one and push the
 * caller's current place on the other.
 */
#include "core/navigation.h"

namespace lumarc {

void TNavigationHistory::Push(std::vector<TEditorPlace>& stack, TEditorPlace place) {
  // Going to where the caret already stands adds no step.
  if (!stack.empty() && stack.back() == place) return;
  // At 100 entries the front one goes first, so the size stays within kMaxPlaces.
  if (stack.size() == kMaxPlaces) stack.erase(stack.begin());
  stack.push_back(place);
}

void TNavigationHistory::Jumped(TEditorPlace from) {
  Push(back_, from);
  forward_.clear();
}

std::optional<TEditorPlace> TNavigationHistory::Back(TEditorPlace current) {
  if (back_.empty()) return std::nullopt;
  // Copied before the pop, which destroys the element.
  const TEditorPlace to = back_.back();
  back_.pop_back();
  Push(forward_, current);
  return to;
}

std::optional<TEditorPlace> TNavigationHistory::Forward(TEditorPlace current) {
  if (forward_.empty()) return std::nullopt;
  const TEditorPlace to = forward_.back();
  forward_.pop_back();
  Push(back_, current);
  return to;
}

void TNavigationHistory::Clear() noexcept {
  back_.clear();
  forward_.clear();
}

}  // namespace lumarc
