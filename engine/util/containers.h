// The engine's small containers, shaped for compiler and interpreter use:
// compact lists that are mostly empty or hold one item, stacks and lists that
// grow by fixed rules, a sorted list, and open-addressing hash sets and maps.
//
// All of them are single-threaded. Indices out of range raise
// ETightListOutOfBound ("List index out of bounds").
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "zym/util/exceptions.h"
#include "zym/util/refcount.h"

namespace zym {

namespace containers_detail {

inline void CheckIndex(int32_t index, int32_t count) {
  if (uint32_t(index) >= uint32_t(count)) [[unlikely]] RaiseListIndexOutOfBounds();
}

/* Raw storage for `count` constructed items out of `capacity`. Trivially
   copyable items move with realloc and memmove; others (UnicodeString, say)
   are moved one by one into a new block. */
template <class T>
struct TStorage {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  static constexpr bool kTrivial = std::is_trivially_copyable_v<T>;

  T* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;

  TStorage() noexcept = default;
  TStorage(const TStorage&) = delete;
  TStorage& operator=(const TStorage&) = delete;
  ~TStorage() { Free(); }

  // Resizes the block to exactly `cap` items (cap >= count).
  void Reallocate(int32_t cap) {
    if constexpr (kTrivial) {
      if (cap == 0) {
        std::free(items);
        items = nullptr;
      } else {
        void* p = std::realloc(items, size_t(cap) * sizeof(T));
        if (!p) throw std::bad_alloc();
        items = static_cast<T*>(p);
      }
    } else {
      T* fresh = cap ? static_cast<T*>(::operator new(size_t(cap) * sizeof(T))) : nullptr;
      std::uninitialized_move_n(items, count, fresh);
      std::destroy_n(items, count);
      ::operator delete(items);
      items = fresh;
    }
    capacity = cap;
  }

  // Appends; the caller has made room.
  template <class U>
  void Append(U&& v) {
    new (items + count) T(std::forward<U>(v));
    ++count;
  }

  // Inserts at index (0..count); the caller has made room.
  template <class U>
  void InsertAt(int32_t index, U&& v) {
    if constexpr (kTrivial) {
      T tmp(std::forward<U>(v));  // v may refer into the array
      std::memmove(static_cast<void*>(items + index + 1), items + index,
                   size_t(count - index) * sizeof(T));
      std::memcpy(static_cast<void*>(items + index), &tmp, sizeof(T));
      ++count;
    } else {
      T tmp(std::forward<U>(v));
      if (index == count) {
        new (items + count) T(std::move(tmp));
      } else {
        new (items + count) T(std::move(items[count - 1]));
        std::move_backward(items + index, items + count - 1, items + count);
        items[index] = std::move(tmp);
      }
      ++count;
    }
  }

  // Removes the item at index and answers it.
  T TakeAt(int32_t index) {
    T v(std::move(items[index]));
    if constexpr (kTrivial) {
      std::memmove(static_cast<void*>(items + index), items + index + 1,
                   size_t(count - index - 1) * sizeof(T));
    } else {
      std::move(items + index + 1, items + count, items + index);
      std::destroy_at(items + count - 1);
    }
    --count;
    return v;
  }

  T TakeLast() {
    T v(std::move(items[count - 1]));
    std::destroy_at(items + count - 1);
    --count;
    return v;
  }

  void Free() noexcept {
    std::destroy_n(items, count);
    if constexpr (kTrivial)
      std::free(items);
    else
      ::operator delete(items);
    items = nullptr;
    count = 0;
    capacity = 0;
  }
};

// Hash codes are never 0 (the empty-bucket mark).
inline uint32_t NonZeroCode(uint32_t code) noexcept { return code ? code : 1; }

}  // namespace containers_detail

/* TCompactList<T*>: a pointer word and a count. With no item there is no
   storage; a single item sits in the pointer word itself; from two items on
   the word points to a heap array.

   The array is sized to the next power of two of the count instead of
   exactly the count, so building a long list costs O(n) reallocations'
   worth of copying rather than O(n^2). The capacity follows from the count
   and needs no third word; nothing outside can observe the difference. */
template <class P>
class TCompactList {
  static_assert(std::is_pointer_v<P>, "TCompactList holds raw pointers");

 public:
  TCompactList() noexcept = default;
  TCompactList(const TCompactList&) = delete;
  TCompactList& operator=(const TCompactList&) = delete;
  TCompactList(TCompactList&& o) noexcept : count_(o.count_) {
    word_ = o.word_;
    o.word_.items = nullptr;
    o.count_ = 0;
  }
  TCompactList& operator=(TCompactList&& o) noexcept {
    if (this != &o) {
      Clear();
      word_ = o.word_;
      count_ = o.count_;
      o.word_.items = nullptr;
      o.count_ = 0;
    }
    return *this;
  }
  ~TCompactList() { Clear(); }

  int32_t Count() const noexcept { return count_; }
  bool IsEmpty() const noexcept { return count_ == 0; }

  P operator[](int32_t index) const {
    containers_detail::CheckIndex(index, count_);
    return count_ == 1 ? word_.single : word_.items[index];
  }
  P Get(int32_t index) const { return (*this)[index]; }
  void Set(int32_t index, P item) {
    containers_detail::CheckIndex(index, count_);
    if (count_ == 1)
      word_.single = item;
    else
      word_.items[index] = item;
  }

  // The items in order (the pointer word itself for a single item).
  const P* begin() const noexcept { return count_ == 1 ? &word_.single : word_.items; }
  const P* end() const noexcept { return begin() + count_; }

  // The heap array, or null when the items need none (count 0 or 1).
  const void* HeapBlock() const noexcept { return count_ >= 2 ? word_.items : nullptr; }

  int32_t Add(P item) {
    Insert(count_, item);
    return count_ - 1;
  }

  // Inserts at index 0..count.
  void Insert(int32_t index, P item) {
    if (uint32_t(index) > uint32_t(count_)) [[unlikely]] RaiseListIndexOutOfBounds();
    if (count_ == 0) {
      word_.single = item;
    } else if (count_ == 1) {
      P* a = static_cast<P*>(std::malloc(2 * sizeof(P)));
      if (!a) throw std::bad_alloc();
      a[0] = index == 0 ? item : word_.single;
      a[1] = index == 0 ? word_.single : item;
      word_.items = a;
    } else {
      if (std::has_single_bit(uint32_t(count_))) {  // the array is full
        void* a = std::realloc(word_.items, size_t(count_) * 2 * sizeof(P));
        if (!a) throw std::bad_alloc();
        word_.items = static_cast<P*>(a);
      }
      std::memmove(word_.items + index + 1, word_.items + index,
                   size_t(count_ - index) * sizeof(P));
      word_.items[index] = item;
    }
    ++count_;
  }

  // Index of the first identical item, or -1.
  int32_t IndexOf(P item) const noexcept {
    const P* p = begin();
    for (int32_t i = 0; i < count_; ++i)
      if (p[i] == item) return i;
    return -1;
  }

  // Deletes the first identical item; answers its index or -1.
  int32_t Remove(P item) {
    const int32_t i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
  }

  void Delete(int32_t index) {
    containers_detail::CheckIndex(index, count_);
    if (count_ == 1) {
      word_.items = nullptr;
    } else if (count_ == 2) {
      P keep = word_.items[1 - index];
      std::free(word_.items);
      word_.single = keep;
    } else {
      std::memmove(word_.items + index, word_.items + index + 1,
                   size_t(count_ - index - 1) * sizeof(P));
    }
    --count_;
  }

  // Moves the item at `from` so that it ends up at index `to`.
  void MoveEntry(int32_t from, int32_t to) {
    containers_detail::CheckIndex(from, count_);
    containers_detail::CheckIndex(to, count_);
    if (from == to) return;
    P* a = word_.items;  // count >= 2 here
    P item = a[from];
    if (from < to)
      std::memmove(a + from, a + from + 1, size_t(to - from) * sizeof(P));
    else
      std::memmove(a + to + 1, a + to, size_t(from - to) * sizeof(P));
    a[to] = item;
  }

  void Exchange(int32_t i, int32_t j) {
    containers_detail::CheckIndex(i, count_);
    containers_detail::CheckIndex(j, count_);
    if (i != j) std::swap(word_.items[i], word_.items[j]);
  }

  // Makes this list a copy of `other` (the items themselves are shared).
  void Assign(const TCompactList& other) {
    if (this == &other) return;
    if (other.count_ >= 2) {
      const size_t bytes = std::bit_ceil(uint32_t(other.count_)) * sizeof(P);
      P* a = static_cast<P*>(std::malloc(bytes));
      if (!a) throw std::bad_alloc();
      std::memcpy(a, other.word_.items, size_t(other.count_) * sizeof(P));
      Clear();
      word_.items = a;
    } else {
      Clear();
      word_ = other.word_;
    }
    count_ = other.count_;
  }

  // Frees the storage; the items are left alone.
  void Clear() noexcept {
    if (count_ >= 2) std::free(word_.items);
    word_.items = nullptr;
    count_ = 0;
  }

  // Releases every item, last first, then clears.
  void ReleaseAll() noexcept {
    static_assert(std::is_base_of_v<TRefCountedObject, std::remove_cv_t<std::remove_pointer_t<P>>>,
                  "ReleaseAll needs reference-counted items");
    const P* p = begin();
    for (int32_t i = count_ - 1; i >= 0; --i) ReleaseRef(p[i]);
    Clear();
  }

 private:
  union Word {
    P single;   // count 1
    P* items;   // count >= 2; null for count 0
  };
  Word word_{.single = nullptr};
  int32_t count_ = 0;
};

namespace containers_detail {

// A stack over TStorage growing to capacity + capacity / kGrowDivisor + 8.
template <class T, int kGrowDivisor>
class TStackImpl {
 public:
  TStackImpl() noexcept = default;
  TStackImpl(const TStackImpl&) = delete;
  TStackImpl& operator=(const TStackImpl&) = delete;

  int32_t Count() const noexcept { return s_.count; }
  int32_t Capacity() const noexcept { return s_.capacity; }
  bool IsEmpty() const noexcept { return s_.count == 0; }

  template <class U>
  void Push(U&& item) {
    if (s_.count == s_.capacity) {
      T tmp(std::forward<U>(item));  // item may refer into the storage
      s_.Reallocate(s_.capacity + s_.capacity / kGrowDivisor + 8);
      s_.Append(std::move(tmp));
    } else {
      s_.Append(std::forward<U>(item));
    }
  }
  void Push(const T& item) { Push<const T&>(item); }

  T Pop() {
    if (s_.count == 0) [[unlikely]] RaiseListIndexOutOfBounds();
    return s_.TakeLast();
  }
  T& Peek() {
    if (s_.count == 0) [[unlikely]] RaiseListIndexOutOfBounds();
    return s_.items[s_.count - 1];
  }
  const T& Peek() const { return const_cast<TStackImpl*>(this)->Peek(); }

  // Item `depth` places below the top (0 = top).
  T& FromTop(int32_t depth) {
    CheckIndex(depth, s_.count);
    return s_.items[s_.count - 1 - depth];
  }
  const T& FromTop(int32_t depth) const { return const_cast<TStackImpl*>(this)->FromTop(depth); }

  // Frees the storage.
  void Clear() noexcept { s_.Free(); }

 private:
  TStorage<T> s_;
};

}  // namespace containers_detail

// A stack growing by half its capacity plus 8 (the execution's call stack).
template <class T>
class TCompactStack : public containers_detail::TStackImpl<T, 2> {};

// A stack growing by a quarter of its capacity plus 8.
template <class T>
class TSimpleStack : public containers_detail::TStackImpl<T, 4> {};

// A growable list; grows to capacity + capacity / 4 + 8 when full.
template <class T>
class TSimpleList {
 public:
  TSimpleList() noexcept = default;
  TSimpleList(const TSimpleList&) = delete;
  TSimpleList& operator=(const TSimpleList&) = delete;

  int32_t Count() const noexcept { return s_.count; }
  int32_t Capacity() const noexcept { return s_.capacity; }
  bool IsEmpty() const noexcept { return s_.count == 0; }

  // Appends; answers the new item's index.
  template <class U>
  int32_t Add(U&& item) {
    if (s_.count == s_.capacity) {
      T tmp(std::forward<U>(item));
      s_.Reallocate(s_.capacity + s_.capacity / 4 + 8);
      s_.Append(std::move(tmp));
    } else {
      s_.Append(std::forward<U>(item));
    }
    return s_.count - 1;
  }
  int32_t Add(const T& item) { return Add<const T&>(item); }

  T& operator[](int32_t index) {
    containers_detail::CheckIndex(index, s_.count);
    return s_.items[index];
  }
  const T& operator[](int32_t index) const {
    containers_detail::CheckIndex(index, s_.count);
    return s_.items[index];
  }
  const T& Get(int32_t index) const { return (*this)[index]; }
  void Set(int32_t index, T item) { (*this)[index] = std::move(item); }

  // Removes the entry without releasing it and answers it; later entries
  // move down by one.
  T Extract(int32_t index) {
    containers_detail::CheckIndex(index, s_.count);
    return s_.TakeAt(index);
  }

  T* begin() noexcept { return s_.items; }
  T* end() noexcept { return s_.items + s_.count; }
  const T* begin() const noexcept { return s_.items; }
  const T* end() const noexcept { return s_.items + s_.count; }

  // Frees the storage.
  void Clear() noexcept { s_.Free(); }

 private:
  containers_detail::TStorage<T> s_;
};

/* TSortedList<T>: kept sorted by Compare (negative, 0, positive). An item
   equal to present ones is inserted in front of them. */
template <class T>
class TSortedList {
 public:
  TSortedList() noexcept = default;
  TSortedList(const TSortedList&) = delete;
  TSortedList& operator=(const TSortedList&) = delete;

  virtual int Compare(const T& a, const T& b) const = 0;
  virtual ~TSortedList() = default;

  int32_t Count() const noexcept { return s_.count; }
  int32_t Capacity() const noexcept { return s_.capacity; }

  const T& operator[](int32_t index) const {
    containers_detail::CheckIndex(index, s_.count);
    return s_.items[index];
  }
  const T* begin() const noexcept { return s_.items; }
  const T* end() const noexcept { return s_.items + s_.count; }

  // Inserts at the first position whose item compares >= `item`; answers it.
  template <class U>
  int32_t Add(U&& item) {
    T tmp(std::forward<U>(item));
    const int32_t index = LowerBound(tmp);
    if (s_.count == s_.capacity) s_.Reallocate(s_.count + s_.count / 16 + 8);
    s_.InsertAt(index, std::move(tmp));
    return index;
  }
  int32_t Add(const T& item) { return Add<const T&>(item); }

  // Index of the first item comparing equal to `item`, or -1.
  int32_t Find(const T& item) const {
    const int32_t i = LowerBound(item);
    return (i < s_.count && Compare(s_.items[i], item) == 0) ? i : -1;
  }

  // Removes the entry and answers it; the storage shrinks to the count.
  T Extract(int32_t index) {
    containers_detail::CheckIndex(index, s_.count);
    T v = s_.TakeAt(index);
    s_.Reallocate(s_.count);
    return v;
  }

  // Frees the storage.
  void Clear() noexcept { s_.Free(); }

 private:
  int32_t LowerBound(const T& item) const {
    int32_t lo = 0, hi = s_.count;
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (Compare(s_.items[mid], item) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }

  containers_detail::TStorage<T> s_;
};

/* TSimpleHash<T>: a hash set with open addressing and linear probing. A
   bucket holds a 32-bit code and a value; code 0 marks an empty bucket, so a
   code of 0 from ItemCode is stored as 1. The capacity is 0, then 32, then
   doubles whenever an Add finds the count at three quarters of it. */
template <class T>
class TSimpleHash {
 public:
  TSimpleHash() noexcept = default;
  TSimpleHash(const TSimpleHash&) = delete;
  TSimpleHash& operator=(const TSimpleHash&) = delete;

  virtual bool ItemsMatch(const T& a, const T& b) const = 0;
  virtual uint32_t ItemCode(const T& item) const = 0;
  virtual ~TSimpleHash() = default;

  int32_t Count() const noexcept { return count_; }
  int32_t Capacity() const noexcept { return capacity_; }

  // Adds `item` unless a matching one is present; answers whether it did.
  bool Add(const T& item) {
    if (count_ >= grow_at_) Grow();
    const uint32_t code = containers_detail::NonZeroCode(ItemCode(item));
    const uint32_t mask = uint32_t(capacity_) - 1;
    uint32_t i = code & mask;
    while (buckets_[i].code != 0) {
      if (ItemsMatch(buckets_[i].value, item)) return false;
      i = (i + 1) & mask;
    }
    buckets_[i].code = code;
    buckets_[i].value = item;
    ++count_;
    return true;
  }

  bool Has(const T& item) const { return Lookup(item) != nullptr; }

  // When a matching item is present, copies it into `item` and answers true.
  bool FindMatch(T& item) const {
    const Bucket* b = Lookup(item);
    if (!b) return false;
    item = b->value;
    return true;
  }

  // Calls f(value) for every stored item, in bucket order.
  template <class F>
  void ForEach(F&& f) const {
    for (int32_t i = 0; i < capacity_; ++i)
      if (buckets_[i].code != 0) f(buckets_[i].value);
  }

  // Empties the set and frees its buckets (capacity 0).
  void Clear() noexcept {
    buckets_.reset();
    count_ = capacity_ = grow_at_ = 0;
  }

 private:
  struct Bucket {
    uint32_t code = 0;
    T value{};
  };

  const Bucket* Lookup(const T& item) const {
    if (count_ == 0) return nullptr;
    const uint32_t mask = uint32_t(capacity_) - 1;
    uint32_t i = containers_detail::NonZeroCode(ItemCode(item)) & mask;
    while (buckets_[i].code != 0) {
      if (ItemsMatch(buckets_[i].value, item)) return &buckets_[i];
      i = (i + 1) & mask;
    }
    return nullptr;
  }

  void Grow() {
    const int32_t cap = capacity_ ? capacity_ * 2 : 32;
    std::unique_ptr<Bucket[]> fresh(new Bucket[size_t(cap)]);
    const uint32_t mask = uint32_t(cap) - 1;
    for (int32_t j = 0; j < capacity_; ++j) {
      Bucket& old = buckets_[j];
      if (old.code == 0) continue;
      uint32_t i = old.code & mask;
      while (fresh[i].code != 0) i = (i + 1) & mask;
      fresh[i].code = old.code;
      fresh[i].value = std::move(old.value);
    }
    buckets_ = std::move(fresh);
    capacity_ = cap;
    grow_at_ = cap * 3 / 4;
  }

  std::unique_ptr<Bucket[]> buckets_;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  int32_t grow_at_ = 0;
};

// A set of objects by identity; the code is the address / 16 + 1.
template <class P>
class TSimpleObjectHash : public TSimpleHash<P> {
  static_assert(std::is_pointer_v<P>);

 public:
  bool ItemsMatch(const P& a, const P& b) const override { return a == b; }
  // Truncated to 32 bits, which can give 0; the base then stores 1.
  uint32_t ItemCode(const P& item) const override {
    return uint32_t(reinterpret_cast<uintptr_t>(item) / 16 + 1);
  }
};

/* TSimpleObjectObjectHash<K*, V*>: a map from object keys (by identity) to
   object values, with the probing and growth of TSimpleHash; the code is the
   key's address shr 2. */
template <class K, class V>
class TSimpleObjectObjectHash {
  static_assert(std::is_pointer_v<K> && std::is_pointer_v<V>);

 public:
  TSimpleObjectObjectHash() noexcept = default;
  TSimpleObjectObjectHash(const TSimpleObjectObjectHash&) = delete;
  TSimpleObjectObjectHash& operator=(const TSimpleObjectObjectHash&) = delete;
  ~TSimpleObjectObjectHash() = default;

  int32_t Count() const noexcept { return count_; }
  int32_t Capacity() const noexcept { return capacity_; }

  static uint32_t KeyCode(K key) noexcept {
    return containers_detail::NonZeroCode(uint32_t(reinterpret_cast<uintptr_t>(key) >> 2));
  }

  // Sets the value of `key`, adding the pair when the key is new. Answers
  // the value it replaced (null when added); that one is no longer held.
  V Store(K key, V value) {
    if (Bucket* b = Lookup(key)) {
      V old = b->value;
      b->value = value;
      return old;
    }
    if (count_ >= grow_at_) Grow();
    const uint32_t code = KeyCode(key);
    const uint32_t mask = uint32_t(capacity_) - 1;
    uint32_t i = code & mask;
    while (buckets_[i].code != 0) i = (i + 1) & mask;
    buckets_[i] = Bucket{code, key, value};
    ++count_;
    return nullptr;
  }

  // The value stored for `key`, or null.
  V Fetch(K key) const {
    const Bucket* b = const_cast<TSimpleObjectObjectHash*>(this)->Lookup(key);
    return b ? b->value : nullptr;
  }

  // Calls f(key, value) for every pair, in bucket order.
  template <class F>
  void ForEach(F&& f) const {
    for (int32_t i = 0; i < capacity_; ++i)
      if (buckets_[i].code != 0) f(buckets_[i].key, buckets_[i].value);
  }

  // Releases every stored value and returns the map to capacity 0.
  void ReleaseValues() noexcept {
    static_assert(std::is_base_of_v<TRefCountedObject, std::remove_cv_t<std::remove_pointer_t<V>>>,
                  "ReleaseValues needs reference-counted values");
    for (int32_t i = 0; i < capacity_; ++i)
      if (buckets_[i].code != 0) ReleaseRef(buckets_[i].value);
    Clear();
  }

  // Empties the map without touching the values (capacity 0).
  void Clear() noexcept {
    buckets_.reset();
    count_ = capacity_ = grow_at_ = 0;
  }

 private:
  struct Bucket {
    uint32_t code = 0;
    K key = nullptr;
    V value = nullptr;
  };

  Bucket* Lookup(K key) {
    if (count_ == 0) return nullptr;
    const uint32_t mask = uint32_t(capacity_) - 1;
    uint32_t i = KeyCode(key) & mask;
    while (buckets_[i].code != 0) {
      if (buckets_[i].key == key) return &buckets_[i];
      i = (i + 1) & mask;
    }
    return nullptr;
  }

  void Grow() {
    const int32_t cap = capacity_ ? capacity_ * 2 : 32;
    std::unique_ptr<Bucket[]> fresh(new Bucket[size_t(cap)]);
    const uint32_t mask = uint32_t(cap) - 1;
    for (int32_t j = 0; j < capacity_; ++j) {
      const Bucket& old = buckets_[j];
      if (old.code == 0) continue;
      uint32_t i = old.code & mask;
      while (fresh[i].code != 0) i = (i + 1) & mask;
      fresh[i] = old;
    }
    buckets_ = std::move(fresh);
    capacity_ = cap;
    grow_at_ = cap * 3 / 4;
  }

  std::unique_ptr<Bucket[]> buckets_;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  int32_t grow_at_ = 0;
};

}  // namespace zym
