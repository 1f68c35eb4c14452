// EnumSet: a constexpr set over an enumeration whose values are 0..N-1,
// bit n standing for the n-th enumerator. The storage word is chosen from N
// (one byte for up to 8 values ... three 64-bit words for the token types).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace zym {

// Packs the members into an array of unsigned words, so membership tests and updates touch one
// word while unions, intersections, differences and comparisons run word by word. A value n lives
// in word n / kBits at bit n % kBits: with N = 150 there are three 64-bit words, and value 70 is
// bit 6 of word 1. Include and Exclude ignore values outside 0..N-1, so the spare bits of the last
// word stay zero, which Empty, Count and equality rely on.
template <class E, size_t N>
class EnumSet {
  using Word = std::conditional_t<
      (N <= 8), uint8_t,
      std::conditional_t<(N <= 16), uint16_t, std::conditional_t<(N <= 32), uint32_t, uint64_t>>>;
  static constexpr size_t kBits = sizeof(Word) * 8;
  static constexpr size_t kWords = (N + kBits - 1) / kBits;

 public:
  constexpr EnumSet() noexcept = default;
  constexpr EnumSet(std::initializer_list<E> items) noexcept {
    for (E e : items) Include(e);
  }

  constexpr bool Has(E e) const noexcept {
    size_t n = size_t(e);
    // The range test comes first, so an enumerator cast from a bad number, negative ones included,
    // reads as absent instead of indexing past the array.
    return n < N && ((w_[n / kBits] >> (n % kBits)) & 1) != 0;
  }
  constexpr bool has(E e) const noexcept { return Has(e); }
  constexpr EnumSet& Include(E e) noexcept {
    size_t n = size_t(e);
    // The 1 is widened to Word before the shift; a plain int could not reach bits 32..63.
    if (n < N) w_[n / kBits] |= Word(Word(1) << (n % kBits));
    return *this;
  }
  constexpr EnumSet& Exclude(E e) noexcept {
    size_t n = size_t(e);
    if (n < N) w_[n / kBits] &= Word(~(Word(1) << (n % kBits)));
    return *this;
  }
  constexpr bool Empty() const noexcept {
    for (size_t i = 0; i < kWords; ++i)
      if (w_[i]) return false;
    return true;
  }
  constexpr size_t Count() const noexcept {
    size_t c = 0;
    for (size_t i = 0; i < kWords; ++i) c += size_t(__builtin_popcountll(uint64_t(w_[i])));
    return c;
  }

  friend constexpr EnumSet operator|(EnumSet a, const EnumSet& b) noexcept {
    for (size_t i = 0; i < kWords; ++i) a.w_[i] |= b.w_[i];
    return a;
  }
  friend constexpr EnumSet operator&(EnumSet a, const EnumSet& b) noexcept {
    for (size_t i = 0; i < kWords; ++i) a.w_[i] &= b.w_[i];
    return a;
  }
  friend constexpr EnumSet operator-(EnumSet a, const EnumSet& b) noexcept {
    // Small words are promoted to int by ~, hence the cast back.
    for (size_t i = 0; i < kWords; ++i) a.w_[i] &= Word(~b.w_[i]);
    return a;
  }
  friend constexpr bool operator==(const EnumSet& a, const EnumSet& b) noexcept {
    for (size_t i = 0; i < kWords; ++i)
      if (a.w_[i] != b.w_[i]) return false;
    return true;
  }
  constexpr EnumSet& operator|=(const EnumSet& b) noexcept { return *this = *this | b; }
  constexpr EnumSet& operator&=(const EnumSet& b) noexcept { return *this = *this & b; }
  constexpr EnumSet& operator-=(const EnumSet& b) noexcept { return *this = *this - b; }

 private:
  Word w_[kWords] = {};
};

}  // namespace zym
