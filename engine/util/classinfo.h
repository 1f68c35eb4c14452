// Static class descriptors: a name for messages and a parent for
// InheritsFrom, without RTTI. One constant-initialised ClassInfo per class.
#pragma once

namespace zym {

struct ClassInfo {
  const char16_t* name;
  const ClassInfo* parent;

  // True when this class is `other` or derives from it.
  constexpr bool InheritsFrom(const ClassInfo& other) const noexcept {
    for (const ClassInfo* c = this; c; c = c->parent)
      if (c == &other) return true;
    return false;
  }
};

}  // namespace zym

// Declares the class descriptor of T (whose base is Base) and overrides the
// virtual Class() of the hierarchy's root. Use inside the class body.
#define ZYM_CLASS(T, Base)                                                       \
 public:                                                                         \
  static constexpr ::zym::ClassInfo kClassInfo{u"" #T, &Base::kClassInfo};       \
  static const ::zym::ClassInfo& StaticClass() noexcept { return kClassInfo; }   \
  const ::zym::ClassInfo& Class() const noexcept override { return kClassInfo; } \
                                                                                 \
 private:

// True when the dynamic class of `obj` is exactly T (not a subclass).
template <class T, class U>
constexpr bool IsExactly(const U& obj) noexcept {
  return &obj.Class() == &T::kClassInfo;
}
