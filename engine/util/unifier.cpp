#include "zym/util/unifier.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "zym/util/critical_section.h"

namespace zym {

namespace {

// One of 128 shards, chosen by the low 7 bits of the text's hash: an
// open-addressing table (a power of two in size, at most half full) of the
// immortal strings, probed from the hash's higher bits.
struct TUnifierShard {
  TFixedCriticalSection lock;
  struct TSlot {
    uint32_t code = 0;  // the full hash; 0 only in an empty slot
    StrRep* rep = nullptr;
  };
  std::vector<TSlot> slots;
  size_t count = 0;
};

constexpr int kUnifierShards = 128;

/* Created on first use and never destroyed: there is no static-init order to
   depend on, ShareString stays usable from other statics' destructors, and
   the immortal strings stay reachable until the process ends. */
TUnifierShard* UnifierShards() {
  static TUnifierShard* const shards = new TUnifierShard[kUnifierShards];
  return shards;
}

uint32_t TextCode(std::u16string_view text) noexcept {
  uint32_t h = 2166136261u;
  for (char16_t c : text) h = (h ^ c) * 16777619u;
  h ^= h >> 16;
  return h ? h : 1;
}

bool SameUnits(const StrRep* rep, std::u16string_view text) noexcept {
  return size_t(rep->len) == text.size() && std::memcmp(rep->Data(), text.data(), text.size() * sizeof(char16_t)) == 0;
}

}  // namespace

UnicodeString ShareString(std::u16string_view text) {
  if (text.empty()) return UnicodeString();
  const uint32_t code = TextCode(text);
  TUnifierShard& shard = UnifierShards()[code & (kUnifierShards - 1)];
  std::lock_guard<TFixedCriticalSection> guard(shard.lock);
  if (!shard.slots.empty()) {
    const size_t mask = shard.slots.size() - 1;
    for (size_t i = (code >> 7) & mask; shard.slots[i].code != 0; i = (i + 1) & mask)
      if (shard.slots[i].code == code && SameUnits(shard.slots[i].rep, text))
        return UnicodeString::ShareRep(shard.slots[i].rep);
  }
  if ((shard.count + 1) * 2 > shard.slots.size()) {
    std::vector<TUnifierShard::TSlot> grown(shard.slots.empty() ? 64 : shard.slots.size() * 2);
    const size_t mask = grown.size() - 1;
    for (const TUnifierShard::TSlot& slot : shard.slots) {
      if (slot.code == 0) continue;
      size_t i = (slot.code >> 7) & mask;
      while (grown[i].code != 0) i = (i + 1) & mask;
      grown[i] = slot;
    }
    shard.slots.swap(grown);
  }
  UnicodeString kept = UnicodeString::MakeImmortal(text);
  const size_t mask = shard.slots.size() - 1;
  size_t i = (code >> 7) & mask;
  while (shard.slots[i].code != 0) i = (i + 1) & mask;
  shard.slots[i] = {code, kept.Rep()};
  ++shard.count;
  return kept;
}

UnicodeString ShareString(const UnicodeString& text) { return ShareString(text.view()); }

}  // namespace zym
