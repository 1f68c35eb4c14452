#include "zym/front/component.h"

#include <algorithm>

namespace zym {

TzymComponent::TzymComponent(TzymComponent* owner) : owner_(nullptr) {
  if (owner) owner->InsertComponent(this);
}

TzymComponent::~TzymComponent() { Destroying(); }

void TzymComponent::FreeInstance() noexcept {
  Destroying();
  delete this;
}

void TzymComponent::Notification(TzymComponent*, TzymOperation) noexcept {}

void TzymComponent::FreeNotification(TzymComponent* other) {
  // A component on its way out takes no new links: they would outlive it.
  if (!other || other == this || destroying_ || other->destroying_ || IsLinkedTo(other)) return;
  links_.reserve(links_.size() + 1);
  other->links_.push_back(this);
  links_.push_back(other);
}

void TzymComponent::RemoveFreeNotification(TzymComponent* other) noexcept {
  if (!other || other == this) return;
  Unlink(other);
  other->Unlink(this);
}

bool TzymComponent::IsLinkedTo(const TzymComponent* other) const noexcept {
  return std::find(links_.begin(), links_.end(), other) != links_.end();
}

void TzymComponent::Unlink(TzymComponent* other) noexcept {
  auto it = std::find(links_.begin(), links_.end(), other);
  if (it != links_.end()) links_.erase(it);
}

void TzymComponent::InsertComponent(TzymComponent* c) {
  components_.push_back(c);
  c->owner_ = this;
  Notification(c, opInsert);
}

void TzymComponent::RemoveComponent(TzymComponent* c) noexcept {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it == components_.end()) return;
  components_.erase(it);
  c->owner_ = nullptr;
  Notification(c, opRemove);
}

// Each linked component leaves the list before it is told, so a listener
// that cuts or re-makes links from its Notification cannot disturb the walk.
void TzymComponent::Destroying() noexcept {
  if (destroying_) return;
  destroying_ = true;
  while (!links_.empty()) {
    TzymComponent* other = links_.back();
    links_.pop_back();
    other->Unlink(this);
    other->Notification(this, opRemove);
  }
  // Owned components go last first; each one leaves this list itself.
  while (!components_.empty()) {
    TzymComponent* c = components_.back();
    RemoveComponent(c);
    c->FreeInstance();
  }
  if (owner_) owner_->RemoveComponent(this);
}

}  // namespace zym
