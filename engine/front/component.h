// Components: owner-managed objects that tell each other when they go.
//
// A component may have an owner, which frees it when the owner itself is
// freed. Two components linked with FreeNotification are each told (through
// Notification with opRemove) when the other is destroyed, so that a
// reference from one to the other never dangles. The link is symmetric and
// made at most once per pair; RemoveFreeNotification cuts it both ways.
//
// Lifetime: a plain component is deleted by Free (or by its owner, or by
// `delete`); a component with an owner must have been made with new. A
// component that is also a reference-counted object (a unit) overrides
// FreeInstance to drop its creation reference and sends its notifications
// when the last reference goes, so listeners always see it whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zym/util/classinfo.h"

namespace zym {

class IzymUnit;

enum TzymOperation : uint8_t { opInsert, opRemove };

class TzymComponent {
 public:
  static constexpr ClassInfo kClassInfo{u"TzymComponent", nullptr};
  static const ClassInfo& StaticClass() noexcept { return kClassInfo; }
  virtual const ClassInfo& Class() const noexcept { return kClassInfo; }

  explicit TzymComponent(TzymComponent* owner = nullptr);
  TzymComponent(const TzymComponent&) = delete;
  TzymComponent& operator=(const TzymComponent&) = delete;
  virtual ~TzymComponent();

  // Ends the component as its class is kept (see FreeInstance).
  void Free() noexcept { FreeInstance(); }

  TzymComponent* Owner() const noexcept { return owner_; }
  int32_t ComponentCount() const noexcept { return int32_t(components_.size()); }
  TzymComponent* Components(int32_t index) const { return components_.at(size_t(index)); }

  // Links this component and `other`: each is told when the other is
  // destroyed. Null and self are ignored.
  void FreeNotification(TzymComponent* other);
  // Cuts the link both ways.
  void RemoveFreeNotification(TzymComponent* other) noexcept;
  bool IsLinkedTo(const TzymComponent* other) const noexcept;
  int32_t LinkCount() const noexcept { return int32_t(links_.size()); }

  // The unit this component is, for units; null otherwise.
  virtual IzymUnit* ComponentUnit() noexcept { return nullptr; }

 protected:
  // Called on each linked component while `component` is being destroyed
  // (opRemove), and on the owner when a component joins it (opInsert) or
  // leaves it (opRemove). Must not raise.
  virtual void Notification(TzymComponent* component, TzymOperation operation) noexcept;

  // Plain components: Destroying, then delete.
  virtual void FreeInstance() noexcept;

  // Tells every linked component, frees the owned components and leaves
  // the owner. Runs once; later calls (the destructor's) do nothing.
  void Destroying() noexcept;

 private:
  void InsertComponent(TzymComponent* c);
  void RemoveComponent(TzymComponent* c) noexcept;
  void Unlink(TzymComponent* other) noexcept;

  TzymComponent* owner_;
  std::vector<TzymComponent*> components_;
  std::vector<TzymComponent*> links_;
  bool destroying_ = false;
};

}  // namespace zym
