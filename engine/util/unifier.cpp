#include "zym/util/unifier.h"

#include <mutex>
#include <set>

#include "zym/util/critical_section.h"

namespace zym {

namespace {

// Orders the stored strings by their code units; lookups by a view need no
// string of their own.
struct TCodeUnitOrder {
  using is_transparent = void;
  bool operator()(const UnicodeString& a, const UnicodeString& b) const noexcept { return a.view() < b.view(); }
  bool operator()(const UnicodeString& a, std::u16string_view b) const noexcept { return a.view() < b; }
  bool operator()(std::u16string_view a, const UnicodeString& b) const noexcept { return a < b.view(); }
};

// One of the 128 lists, chosen by the low 7 bits of the first code unit. A
// tree keeps it sorted: a sorted array would move half of its strings for
// each new one, which makes a text of many distinct names quadratic.
struct TUnifierList {
  TFixedCriticalSection lock;
  std::set<UnicodeString, TCodeUnitOrder> strings;
};

constexpr int kUnifierLists = 128;

/* Created on first use and never destroyed: there is no static-init order to
   depend on, ShareString stays usable from other statics' destructors, and
   the immortal strings stay reachable until the process ends. */
TUnifierList* UnifierLists() {
  static TUnifierList* const lists = new TUnifierList[kUnifierLists];
  return lists;
}

}  // namespace

UnicodeString ShareString(std::u16string_view text) {
  if (text.empty()) return UnicodeString();
  TUnifierList& list = UnifierLists()[text[0] & (kUnifierLists - 1)];
  std::lock_guard<TFixedCriticalSection> guard(list.lock);
  auto it = list.strings.find(text);
  if (it != list.strings.end()) return *it;
  return *list.strings.insert(it, UnicodeString::MakeImmortal(text));
}

UnicodeString ShareString(const UnicodeString& text) { return ShareString(text.view()); }

}  // namespace zym
