#include "util/unifier.h"

#include <mutex>

#include "util/critical_section.h"
#include "util/textcompare.h"

namespace zym {

namespace {

// One of the 128 lists, chosen by the low 7 bits of the first code unit.
struct TUnifierList {
  TFixedCriticalSection lock;
  TFastCompareStringList strings;

  TUnifierList() { strings.SetIgnoreDuplicates(true); }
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
  int32_t index;
  if (list.strings.Find(text, index)) return list.strings[index];
  UnicodeString stored = UnicodeString::MakeImmortal(text);
  list.strings.Add(stored);
  return stored;
}

UnicodeString ShareString(const UnicodeString& text) { return ShareString(text.view()); }

}  // namespace zym
