// Text comparison and case mapping: the engine's case-insensitive name
// comparison (fast for ASCII), byte-string conversions, Unicode simple case
// mapping over the BMP, and sorted string lists built on these comparisons.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zym/util/classinfo.h"
#include "zym/util/refcount.h"
#include "zym/util/ustring.h"

namespace zym {

namespace casefold_detail {

// The generated tables (casefold_table.cpp, from tools/gen_casefold.py). Each
// maps a code unit c to c + delta, with the delta taken from a shared block.
inline constexpr int kCaseBlockShift = 6;
inline constexpr int kCaseBlockMask = (1 << kCaseBlockShift) - 1;
extern const uint16_t kCaseDeltaBlocks[][1 << kCaseBlockShift];
extern const uint8_t kCompareFoldIndex[0x10000 >> kCaseBlockShift];
extern const uint8_t kUpperIndex[0x10000 >> kCaseBlockShift];
extern const uint8_t kLowerIndex[0x10000 >> kCaseBlockShift];

inline char16_t MapChar(const uint8_t* index, char16_t c) noexcept {
  return char16_t(c + kCaseDeltaBlocks[index[c >> kCaseBlockShift]][c & kCaseBlockMask]);
}

}  // namespace casefold_detail

// The key a code unit compares by in CompareTextFast: its Unicode simple case
// folding, with ASCII a-z then taken to A-Z (surrogates unchanged).
inline char16_t CompareFoldChar(char16_t c) noexcept {
  return casefold_detail::MapChar(casefold_detail::kCompareFoldIndex, c);
}
// Unicode simple upper / lower case mapping of one BMP code unit.
inline char16_t UnicodeUpperChar(char16_t c) noexcept {
  return casefold_detail::MapChar(casefold_detail::kUpperIndex, c);
}
inline char16_t UnicodeLowerChar(char16_t c) noexcept {
  return casefold_detail::MapChar(casefold_detail::kLowerIndex, c);
}

// Case-insensitive comparison: negative, 0 or positive. ASCII letters fold to
// upper case; other characters compare by their simple case folding. Equal
// keys up to the shorter length make the shorter string the smaller one.
int CompareTextFast(std::u16string_view a, std::u16string_view b) noexcept;

// Case-insensitive equality (every script-visible name comparison).
// Names read from a source are unified (the tokenizer hands out one
// instance per spelling), so sharing storage is the common way to be equal.
inline bool SameTextFast(std::u16string_view a, std::u16string_view b) noexcept {
  return a.size() == b.size() && (a.data() == b.data() || CompareTextFast(a, b) == 0);
}

// True when `text` begins with `prefix` under CompareTextFast; an empty
// prefix, or one longer than the text, never matches.
bool StartsWithText(std::u16string_view text, std::u16string_view prefix) noexcept;

// One byte per code unit (its low 8 bits).
std::string ToByteString(std::u16string_view text);
// One code unit per byte, of the byte's value.
UnicodeString FromByteString(std::string_view bytes);

// Unicode simple case mapping, code unit by code unit; characters outside the
// BMP (surrogate pairs) are left unchanged.
UnicodeString UnicodeUpperCase(std::u16string_view text);
UnicodeString UnicodeLowerCase(std::u16string_view text);

// A sorted list of strings, each with an associated object pointer. The order
// comes from CompareStrings, the subclass's choice of comparison.
class TSortedStringList {
 public:
  TSortedStringList() = default;
  TSortedStringList(const TSortedStringList&) = delete;
  TSortedStringList& operator=(const TSortedStringList&) = delete;
  virtual ~TSortedStringList();

  virtual int CompareStrings(std::u16string_view a, std::u16string_view b) const noexcept = 0;

  // When set, adding a string already present adds nothing and answers the
  // index of the present one; otherwise the new one goes in front of its equals.
  bool IgnoreDuplicates() const noexcept { return ignore_duplicates_; }
  void SetIgnoreDuplicates(bool v) noexcept { ignore_duplicates_ = v; }

  // Inserts at the sorted position; answers the index of the entry.
  int32_t Add(const UnicodeString& s, void* object = nullptr);
  // Binary search: true when found, `index` then being the first equal entry;
  // otherwise `index` is where the string would be inserted.
  bool Find(std::u16string_view s, int32_t& index) const noexcept;
  // Index of the first equal entry, or -1.
  int32_t IndexOf(std::u16string_view s) const noexcept;

  int32_t Count() const noexcept { return int32_t(entries_.size()); }
  const UnicodeString& operator[](int32_t i) const { return entries_[CheckIndex(i)].text; }
  const UnicodeString& Strings(int32_t i) const { return (*this)[i]; }
  void* Objects(int32_t i) const { return entries_[CheckIndex(i)].object; }
  void SetObject(int32_t i, void* object) { entries_[CheckIndex(i)].object = object; }
  void Delete(int32_t i);
  void Clear() noexcept { entries_.clear(); }

 private:
  struct Entry {
    UnicodeString text;
    void* object;
  };
  size_t CheckIndex(int32_t i) const;

  std::vector<Entry> entries_;
  bool ignore_duplicates_ = false;
};

// Sorted by ordinal, case-sensitive comparison of the code units.
class TFastCompareStringList : public TSortedStringList {
 public:
  int CompareStrings(std::u16string_view a, std::u16string_view b) const noexcept override;
};

// Sorted by CompareTextFast.
class TFastCompareTextList : public TSortedStringList {
 public:
  int CompareStrings(std::u16string_view a, std::u16string_view b) const noexcept override;
};

// A reference-counted holder of one string list, freed with the holder; lets a
// string list be shared by reference.
class TAutoStrings : public TRefCountedObject {
  ZYM_CLASS(TAutoStrings, TRefCountedObject)
 public:
  // Owns a new case-insensitive list.
  TAutoStrings();
  // Owns `list`; a null list stands for a new case-insensitive one.
  explicit TAutoStrings(std::unique_ptr<TSortedStringList> list);

  TSortedStringList& Value() const noexcept { return *list_; }

 protected:
  ~TAutoStrings() override;

 private:
  std::unique_ptr<TSortedStringList> list_;
};

}  // namespace zym
