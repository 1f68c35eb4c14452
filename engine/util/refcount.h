// Intrusive reference counting: TRefCountedObject and the Ref<T> handle.
//
// The count starts at 1 and that first count belongs to whoever created the
// object (its owner). "Free" by the owner is a Release, so an object that
// someone else still references survives its owner's free. The handle is one
// pointer wide and `this` can be wrapped again at any time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "zym/util/classinfo.h"
#include "zym/util/object_pool.h"

namespace zym {

class TRefCountedObject {
 public:
  static constexpr ClassInfo kClassInfo{u"TRefCountedObject", nullptr};
  static const ClassInfo& StaticClass() noexcept { return kClassInfo; }
  virtual const ClassInfo& Class() const noexcept { return kClassInfo; }

  TRefCountedObject() noexcept = default;

  // Counted objects come from the small-object pool (util/object_pool.h);
  // the sized delete hands the block back to its size class.
  static void* operator new(std::size_t size) { return pool::Allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept { pool::Free(block, size); }
  // Over-aligned classes use the general heap. The unsized form is the one
  // a new-expression whose constructor throws gives the block back through.
  static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
  static void operator delete(void* block, std::align_val_t align) noexcept { ::operator delete(block, align); }

  TRefCountedObject(const TRefCountedObject&) = delete;
  TRefCountedObject& operator=(const TRefCountedObject&) = delete;

  void Retain() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }

  // Drops one reference; destroys the object when it was the last.
  void Release() const noexcept {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) LastReleased();
  }

  // Owner's free: the same as Release under the owner-is-one rule.
  void Free() const noexcept { Release(); }

  int32_t RefCount() const noexcept { return refs_.load(std::memory_order_relaxed); }

  const char16_t* ClassName() const noexcept { return Class().name; }

 protected:
  // Only Release destroys; a destructor running with references left is an
  // internal fault that cannot be raised from here, so it terminates.
  virtual ~TRefCountedObject();

  // Runs when the count has reached 0; the default frees the object. An
  // override may run code first and keep the object alive by taking a
  // reference again with Resurrect (script objects run their destructor
  // there).
  virtual void LastReleased() const noexcept;
  // From a count of 0 back to 1; only valid inside LastReleased.
  void Resurrect() const noexcept { refs_.store(1, std::memory_order_relaxed); }

 private:
  mutable std::atomic<int32_t> refs_{1};
};

// Releases a possibly null object.
inline void ReleaseRef(const TRefCountedObject* o) noexcept {
  if (o) o->Release();
}

// A counted handle: copying adds a reference, moving does not.
template <class T>
class Ref {
 public:
  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}
  // Wraps an existing object and adds a reference to it.
  explicit Ref(T* p) noexcept : p_(p) {
    if (p_) p_->Retain();
  }
  Ref(const Ref& o) noexcept : p_(o.p_) {
    if (p_) p_->Retain();
  }
  Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U>
  Ref(const Ref<U>& o) noexcept : p_(o.get()) {
    if (p_) p_->Retain();
  }
  template <class U>
  Ref(Ref<U>&& o) noexcept : p_(o.Detach()) {}
  ~Ref() {
    if (p_) p_->Release();
  }

  Ref& operator=(const Ref& o) noexcept {
    if (o.p_) o.p_->Retain();
    T* old = p_;
    p_ = o.p_;
    if (old) old->Release();
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) {
      T* old = p_;
      p_ = o.p_;
      o.p_ = nullptr;
      if (old) old->Release();
    }
    return *this;
  }
  Ref& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }

  // Takes over a reference the caller already holds (typically `new T`).
  static Ref Adopt(T* p) noexcept {
    Ref r;
    r.p_ = p;
    return r;
  }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  void reset() noexcept {
    T* old = p_;
    p_ = nullptr;
    if (old) old->Release();
  }
  // Gives up the reference without releasing it.
  [[nodiscard]] T* Detach() noexcept {
    T* p = p_;
    p_ = nullptr;
    return p;
  }

  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

// Creates an object and hands its creation reference to the returned handle.
template <class T, class... Args>
Ref<T> MakeRef(Args&&... args) {
  return Ref<T>::Adopt(new T(std::forward<Args>(args)...));
}

}  // namespace zym
