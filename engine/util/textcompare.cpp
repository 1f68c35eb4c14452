#include "zym/util/textcompare.h"

#include <algorithm>

#include "zym/util/exceptions.h"

namespace zym {

/* One loop serves both cases. Equal code units go on; two ASCII units compare
   with a-z folded to A-Z; otherwise the units compare by their folding keys.
   The folding key of an ASCII unit is its ASCII upper case, so comparing the
   remaining ASCII units by the fast rule is the same as comparing them by the
   key: the result is the lexicographic order of the key sequences, then of
   the lengths, which is one total order (sorting and bisection agree). */
int CompareTextFast(std::u16string_view a, std::u16string_view b) noexcept {
  const size_t n = std::min(a.size(), b.size());
  const char16_t* pa = a.data();
  const char16_t* pb = b.data();
  for (size_t i = 0; i < n; ++i) {
    const char16_t ca = pa[i];
    const char16_t cb = pb[i];
    if (ca == cb) continue;
    int d;
    if ((ca | cb) < 128) {
      const int ua = (ca >= u'a' && ca <= u'z') ? ca - 32 : ca;
      const int ub = (cb >= u'a' && cb <= u'z') ? cb - 32 : cb;
      d = ua - ub;
    } else {
      d = int(CompareFoldChar(ca)) - int(CompareFoldChar(cb));
    }
    if (d != 0) return d;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool StartsWithText(std::u16string_view text, std::u16string_view prefix) noexcept {
  if (prefix.empty() || prefix.size() > text.size()) return false;
  return CompareTextFast(text.substr(0, prefix.size()), prefix) == 0;
}

std::string ToByteString(std::u16string_view text) {
  std::string bytes(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = char(uint8_t(text[i]));
  return bytes;
}

UnicodeString FromByteString(std::string_view bytes) { return UnicodeString::FromLatin1(bytes); }

namespace {

UnicodeString MapText(std::u16string_view text, const uint8_t* index) {
  UnicodeString result(text);
  if (text.empty()) return result;
  char16_t* p = result.MakeUnique();
  for (size_t i = 0; i < text.size(); ++i) p[i] = casefold_detail::MapChar(index, p[i]);
  return result;
}

}  // namespace

UnicodeString UnicodeUpperCase(std::u16string_view text) {
  return MapText(text, casefold_detail::kUpperIndex);
}

UnicodeString UnicodeLowerCase(std::u16string_view text) {
  return MapText(text, casefold_detail::kLowerIndex);
}

TSortedStringList::~TSortedStringList() = default;

size_t TSortedStringList::CheckIndex(int32_t i) const {
  if (uint32_t(i) >= entries_.size()) RaiseListIndexOutOfBounds();
  return size_t(i);
}

bool TSortedStringList::Find(std::u16string_view s, int32_t& index) const noexcept {
  // First position whose entry compares >= s.
  size_t lo = 0, hi = entries_.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (CompareStrings(entries_[mid].text, s) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  index = int32_t(lo);
  return lo < entries_.size() && CompareStrings(entries_[lo].text, s) == 0;
}

int32_t TSortedStringList::IndexOf(std::u16string_view s) const noexcept {
  int32_t index;
  return Find(s, index) ? index : -1;
}

int32_t TSortedStringList::Add(const UnicodeString& s, void* object) {
  int32_t index;
  if (Find(s, index) && ignore_duplicates_) return index;
  entries_.insert(entries_.begin() + index, Entry{s, object});
  return index;
}

void TSortedStringList::Delete(int32_t i) { entries_.erase(entries_.begin() + CheckIndex(i)); }

int TFastCompareStringList::CompareStrings(std::u16string_view a,
                                           std::u16string_view b) const noexcept {
  return a.compare(b);
}

int TFastCompareTextList::CompareStrings(std::u16string_view a,
                                         std::u16string_view b) const noexcept {
  return CompareTextFast(a, b);
}

TAutoStrings::TAutoStrings() : list_(std::make_unique<TFastCompareTextList>()) {}

TAutoStrings::TAutoStrings(std::unique_ptr<TSortedStringList> list)
    : list_(list ? std::move(list) : std::make_unique<TFastCompareTextList>()) {}

TAutoStrings::~TAutoStrings() = default;

}  // namespace zym
