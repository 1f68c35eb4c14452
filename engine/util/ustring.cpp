/*
 * Implements the storage and editing of the counted UTF-16 string, its UTF-8 and Latin-1
 * conversions, and the script's 1-based helpers. Text is copied or decoded into one malloc block
 * that starts with a count of 1 and is handed to a string. Editing in place needs a count of
 * exactly 1, so shared and immortal blocks are copied first, and the length and terminator are
 * then updated together. An empty string is usually a null pointer, but Reserve and Assign can
 * leave a block of length 0, so test the length, not the pointer. The list of immortal blocks is
 * the one shared mutable state here and has its own mutex.
 */
#include "zym/util/ustring.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>
#include <ostream>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zym {

namespace {

// 1073741808 units. Two lengths at this limit still add up within int32_t (2147483616), but a
// block's byte size does not fit, so sizes are computed in size_t.
constexpr int32_t kMaxLength = 0x3FFFFFF0;

[[noreturn, gnu::cold, gnu::noinline]] void ThrowTooLong() { throw std::bad_alloc(); }

// Gives null for empty text, so it costs no allocation. Otherwise the caller owns the single
// reference. The size is checked before it is narrowed to int32_t.
StrRep* NewRep(std::u16string_view s) {
  if (s.empty()) return nullptr;
  if (s.size() > size_t(kMaxLength)) ThrowTooLong();
  StrRep* r = StrRep::Allocate(int32_t(s.size()));
  std::memcpy(r->Data(), s.data(), s.size() * sizeof(char16_t));
  r->len = int32_t(s.size());
  r->Data()[r->len] = 0;
  return r;
}

}  // namespace

// Header, units and terminator share one block: a capacity of 5 takes 16 + 6 * 2 = 28 bytes. It
// must come from malloc, because GrowForAppend and FromUtf8 resize it with realloc and Free uses
// free.
StrRep* StrRep::Allocate(int32_t cap) {
  if (cap < 0 || cap > kMaxLength) ThrowTooLong();
  void* mem = std::malloc(sizeof(StrRep) + (size_t(cap) + 1) * sizeof(char16_t));
  if (!mem) throw std::bad_alloc();
  StrRep* r = static_cast<StrRep*>(mem);
  new (&r->refs) std::atomic<int32_t>(1);
  r->len = 0;
  r->cap = cap;
  r->spare = 0;
  r->Data()[0] = 0;
  return r;
}

void StrRep::Free(StrRep* r) noexcept { std::free(r); }

// The null test comes first because building a view from a null pointer is undefined.
UnicodeString::UnicodeString(const char16_t* s)
    : r_(s ? NewRep(std::u16string_view(s)) : nullptr) {}
UnicodeString::UnicodeString(std::u16string_view s) : r_(NewRep(s)) {}
UnicodeString::UnicodeString(const char16_t* s, int32_t len)
    : r_(NewRep(std::u16string_view(s, size_t(len)))) {}
UnicodeString::UnicodeString(int32_t count, char16_t fill) {
  if (count <= 0) return;
  r_ = StrRep::Allocate(count);
  for (int32_t i = 0; i < count; ++i) r_->Data()[i] = fill;
  r_->len = count;
  r_->Data()[count] = 0;
}

// Immortal strings are never freed; they stay listed here so that leak
// checkers see them as reachable. Make them only for text that lives as
// long as the process (literals of static tables, unified identifiers).
UnicodeString UnicodeString::MakeImmortal(std::u16string_view s) {
  UnicodeString u(s);
  if (u.r_) {
    static std::mutex lock;
    static auto* immortals = new std::vector<StrRep*>();
    std::lock_guard<std::mutex> guard(lock);
    // Listing comes before marking: if push_back throws, the count is still 1 and u's destructor
    // frees the block. Once it is -1, Retain and Release leave it alone and IsUnique is false, so
    // writers copy it.
    immortals->push_back(u.r_);
    u.r_->refs.store(-1, std::memory_order_relaxed);
  }
  return u;
}

UnicodeString UnicodeString::FromLatin1(std::string_view s) {
  UnicodeString u;
  if (s.empty()) return u;
  u.r_ = StrRep::Allocate(int32_t(s.size()));
  // Going through uint8_t prevents sign extension: byte 0xE9 becomes U+00E9, not 0xFFE9.
  for (size_t i = 0; i < s.size(); ++i) u.r_->Data()[i] = char16_t(uint8_t(s[i]));
  u.r_->len = int32_t(s.size());
  u.r_->Data()[u.r_->len] = 0;
  return u;
}

// The copy is allocated before the old reference is dropped, so a failed allocation leaves the
// string as it was. The copy's capacity is just the length; spare room is not carried over.
char16_t* UnicodeString::MakeUnique() {
  if (!r_) return nullptr;
  if (!r_->IsUnique()) {
    StrRep* copy = StrRep::Allocate(r_->len);
    std::memcpy(copy->Data(), r_->Data(), (size_t(r_->len) + 1) * sizeof(char16_t));
    copy->len = r_->len;
    r_->Release();
    r_ = copy;
  }
  return r_->Data();
}

void UnicodeString::Assign(std::u16string_view s) {
  // The buffer is reused only if `s` lies outside it, since memcpy must not overlap. Otherwise the
  // assignment below copies `s` into a new block before the old one is released.
  if (r_ && r_->IsUnique() && r_->cap >= int32_t(s.size()) &&
      !(s.data() >= r_->Data() && s.data() <= r_->Data() + r_->cap)) {
    std::memcpy(r_->Data(), s.data(), s.size() * sizeof(char16_t));
    r_->len = int32_t(s.size());
    r_->Data()[r_->len] = 0;
    return;
  }
  *this = UnicodeString(s);
}

void UnicodeString::Reserve(int32_t cap) {
  // Returns even when the storage is shared, so Reserve does not promise a unique buffer. Where it
  // does allocate, the capacity is exactly `cap`.
  if (cap <= Length()) return;
  if (r_ && r_->IsUnique() && r_->cap >= cap) return;
  StrRep* n = StrRep::Allocate(cap);
  if (r_) {
    std::memcpy(n->Data(), r_->Data(), (size_t(r_->len) + 1) * sizeof(char16_t));
    n->len = r_->len;
    r_->Release();
  }
  r_ = n;
}

void UnicodeString::SetLength(int32_t len) {
  if (len <= 0) {
    Clear();
    return;
  }
  int32_t old = Length();
  if (len > old) {
    // GrowForAppend leaves len at the old value; the new units are zeroed here, and the length and
    // terminator are set at the end for both branches.
    GrowForAppend(len - old);
    std::memset(r_->Data() + old, 0, size_t(len - old) * sizeof(char16_t));
  } else {
    MakeUnique();
  }
  r_->len = len;
  r_->Data()[len] = 0;
}

// Ensures a unique representation with room for `extra` more units.
void UnicodeString::GrowForAppend(int32_t extra) {
  int32_t len = Length();
  // Added in 64 bits so that the sum cannot wrap before the check.
  if (int64_t(len) + extra > kMaxLength) ThrowTooLong();
  int32_t need = len + extra;
  if (r_ && r_->IsUnique() && r_->cap >= need) return;
  int32_t cap = need;
  if (r_ && r_->IsUnique()) {
    // With capacity 8 full and one more unit, need is 9 and grown is 12, so 12 is taken. With
    // capacity 100 full and 100 more, need (200) beats grown (150). Shared or null storage gets
    // just the need, at least 8.
    int64_t grown = int64_t(r_->cap) + r_->cap / 2;
    if (grown > cap) cap = int32_t(grown > kMaxLength ? kMaxLength : grown);
  }
  if (cap < 8) cap = 8;
  if (r_ && r_->IsUnique()) {
    // Moving the block is allowed because this string holds the only reference. If realloc fails,
    // the old block is untouched and r_ still owns it.
    void* mem = std::realloc(r_, sizeof(StrRep) + (size_t(cap) + 1) * sizeof(char16_t));
    if (!mem) throw std::bad_alloc();
    r_ = static_cast<StrRep*>(mem);
    r_->cap = cap;
    return;
  }
  StrRep* n = StrRep::Allocate(cap);
  if (r_) {
    std::memcpy(n->Data(), r_->Data(), size_t(len) * sizeof(char16_t));
    r_->Release();
  }
  n->len = len;
  n->Data()[len] = 0;
  r_ = n;
}

UnicodeString& UnicodeString::Append(char16_t c) {
  GrowForAppend(1);
  char16_t* d = r_->Data();
  d[r_->len++] = c;
  d[r_->len] = 0;
  return *this;
}

UnicodeString& UnicodeString::Append(std::u16string_view s) {
  if (s.empty()) return *this;
  if (!r_) {
    r_ = NewRep(s);
    return *this;
  }
  // `s` may point into our own storage, which growing can move.
  if (s.data() >= r_->Data() && s.data() <= r_->Data() + r_->len) {
    // The copy lives in another block, so the nested call does not come back to this branch. This
    // also makes appending a string to itself work.
    UnicodeString keep(s);
    return Append(keep.view());
  }
  GrowForAppend(int32_t(s.size()));
  std::memcpy(r_->Data() + r_->len, s.data(), s.size() * sizeof(char16_t));
  r_->len += int32_t(s.size());
  r_->Data()[r_->len] = 0;
  return *this;
}

UnicodeString& UnicodeString::Append(const UnicodeString& s) {
  if (!r_) return *this = s;  // share instead of copying
  return Append(s.view());
}

UnicodeString operator+(const UnicodeString& a, std::u16string_view b) {
  if (b.empty()) return a;
  UnicodeString r;
  // One exact allocation serves both appends. It also makes r_ non-null, so Append fills this
  // buffer instead of replacing it.
  r.Reserve(a.Length() + int32_t(b.size()));
  r.Append(a.view());
  r.Append(b);
  return r;
}

UnicodeString operator+(std::u16string_view a, const UnicodeString& b) {
  if (a.empty()) return b;
  UnicodeString r;
  r.Reserve(int32_t(a.size()) + b.Length());
  r.Append(a);
  r.Append(b.view());
  return r;
}

UnicodeString operator+(const UnicodeString& a, const UnicodeString& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return a + b.view();
}

// The order is by code unit, not code point: U+10000 starts with 0xD800 and so sorts before
// U+FF21.
int UnicodeString::Compare(std::u16string_view o) const noexcept {
  std::u16string_view me = view();
  size_t n = me.size() < o.size() ? me.size() : o.size();
  for (size_t i = 0; i < n; ++i)
    if (me[i] != o[i]) return me[i] < o[i] ? -1 : 1;
  return me.size() < o.size() ? -1 : (me.size() > o.size() ? 1 : 0);
}

uint32_t UnicodeString::Hash() const noexcept {
  uint32_t h = 2166136261u;
  const char16_t* d = data();
  for (int32_t i = 0, n = Length(); i < n; ++i) {
    // Mixes in a whole 16-bit unit per step, so values differ from a byte-wise FNV-1a of the same
    // text.
    h ^= d[i];
    h *= 16777619u;
  }
  return h ? h : 1;
}

UnicodeString UnicodeString::FromInt(int64_t v) {
  // The longest result, -9223372036854775808, has 20 characters, so to_chars cannot run out of
  // room. It writes no terminator; res.ptr marks the end.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return FromLatin1(std::string_view(buf, size_t(res.ptr - buf)));
}

void PrintTo(const UnicodeString& s, std::ostream* os) { *os << '"' << s.ToUtf8() << '"'; }

std::string UnicodeString::ToUtf8() const { return Utf16ToUtf8(view()); }
// Decodes straight into one buffer of s.size() units (UTF-8 never takes
// fewer bytes than UTF-16 takes units), with a fast path over runs of ASCII:
// whole sources pass through here.
UnicodeString UnicodeString::FromUtf8(std::string_view s) {
  UnicodeString out;
  if (s.empty()) return out;
  if (s.size() > size_t(kMaxLength)) ThrowTooLong();
  out.r_ = StrRep::Allocate(int32_t(s.size()));
  char16_t* const begin = out.r_->Data();
  char16_t* d = begin;
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const auto* const e = p + s.size();
  // The bound is tested before the byte is read, so a sequence cut off by the end of input fails
  // here and becomes U+FFFD.
  auto cont = [&](const uint8_t* k) { return k < e && (*k & 0xC0) == 0x80; };
  while (p < e) {
    // Eight ASCII bytes at a time while they last.
    while (e - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      // A set high bit in one of the eight bytes means non-ASCII. The code below then decodes one
      // character and the fast loop is tried again.
      if (w & 0x8080808080808080ull) break;
#if defined(__SSE2__)
      const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
      // Interleaving with zero bytes widens each byte to a little-endian unit: 0x41 becomes
      // 0x0041.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
#else
      for (int k = 0; k < 8; ++k) d[k] = char16_t(p[k]);
#endif
      d += 8;
      p += 8;
    }
    if (p == e) break;
    const uint8_t b = *p;
    uint32_t c;
    size_t len;
    if (b < 0x80) {
      c = b;
      len = 1;
    } else if (b >= 0xC2 && b < 0xE0 && cont(p + 1)) {
      // C3 A9 gives (3 << 6) | 0x29 = 0xE9. Lead bytes C0 and C1 are refused above because they
      // could only encode ASCII in overlong form.
      c = ((b & 0x1Fu) << 6) | (p[1] & 0x3F);
      len = 2;
    } else if (b >= 0xE0 && b < 0xF0 && cont(p + 1) && cont(p + 2)) {
      c = ((b & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3F);
      len = 3;
      // An overlong form or an encoded surrogate gives one U+FFFD for all three bytes.
      if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    } else if (b >= 0xF0 && b < 0xF5 && cont(p + 1) && cont(p + 2) && cont(p + 3)) {
      c = ((b & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3F);
      len = 4;
      if (c < 0x10000 || c > 0x10FFFF) c = 0xFFFD;
    } else {
      // Skips a single byte so that decoding resumes at the next one: a trailing E2 82 gives two
      // U+FFFD.
      c = 0xFFFD;
      len = 1;
    }
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00. Four bytes became two units, still
      // within the buffer.
      c -= 0x10000;
      *d++ = char16_t(0xD800 + (c >> 10));
      *d++ = char16_t(0xDC00 + (c & 0x3FF));
    } else {
      *d++ = char16_t(c);
    }
    p += len;
  }
  // Must be taken before the realloc below, which can move the block and leave `begin` and `d`
  // dangling.
  const int32_t len = int32_t(d - begin);
  // Mostly non-ASCII text decodes into far fewer units than bytes.
  if (len < out.r_->cap / 2) {
    void* mem = std::realloc(out.r_, sizeof(StrRep) + (size_t(len) + 1) * sizeof(char16_t));
    // Shrinking is optional: on failure the larger block stays valid and keeps its old cap.
    if (mem) {
      out.r_ = static_cast<StrRep*>(mem);
      out.r_->cap = len;
    }
  }
  out.r_->len = len;
  out.r_->Data()[len] = 0;
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of `i` consumes
      // the low surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // lone surrogate
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

UnicodeString Utf8ToUtf16(std::string_view s) { return UnicodeString::FromUtf8(s); }

UnicodeString StrCopy(const UnicodeString& s, int64_t index1, int64_t count) {
  int64_t len = s.Length();
  // An index below 1 counts as 1 and takes nothing off the count:
  // Copy('abc', 0, 2) is 'ab'.
  if (index1 < 1) index1 = 1;
  if (count <= 0 || index1 > len) return {};
  if (index1 == 1 && count >= len) return s;
  // Compares with what remains instead of adding index1 and count, which could overflow for a huge
  // count. For 'abcdef', index 5 and count 100, it leaves 2: 'ef'.
  if (count > len - index1 + 1) count = len - index1 + 1;
  return UnicodeString(s.data() + index1 - 1, int32_t(count));
}

int32_t StrPos(std::u16string_view sub, std::u16string_view s, int64_t from1) {
  // Empty `sub` needs its own test, because find would report a match for it.
  if (sub.empty() || from1 < 1 || from1 > int64_t(s.size())) return 0;
  size_t p = s.find(sub, size_t(from1 - 1));
  return p == std::u16string_view::npos ? 0 : int32_t(p + 1);
}

void StrDelete(UnicodeString& s, int64_t index1, int64_t count) {
  int64_t len = s.Length();
  // Unlike StrCopy and StrInsert, an index below 1 is not moved to 1; nothing is deleted.
  if (index1 < 1 || index1 > len || count <= 0) return;
  if (count > len - index1 + 1) count = len - index1 + 1;
  char16_t* d = s.MakeUnique();
  // The ranges can overlap, hence memmove. Deleting 3 units at 2 from 'abcdef' moves 'ef' to
  // offset 1, and SetLength(3) leaves 'aef'.
  std::memmove(d + index1 - 1, d + index1 - 1 + count, size_t(len - index1 + 1 - count) * sizeof(char16_t));
  s.SetLength(int32_t(len - count));
}

void StrInsert(std::u16string_view sub, UnicodeString& s, int64_t index1) {
  if (sub.empty()) return;
  int64_t len = s.Length();
  if (index1 < 1) index1 = 1;
  if (index1 > len + 1) index1 = len + 1;
  // Built apart from `s`, which is replaced only at the end, so `sub` may be a view into `s`.
  UnicodeString r;
  r.Reserve(int32_t(len + int64_t(sub.size())));
  r.Append(s.view().substr(0, size_t(index1 - 1)));
  r.Append(sub);
  r.Append(s.view().substr(size_t(index1 - 1)));
  s = std::move(r);
}

UnicodeString AsciiUpperCase(std::u16string_view s) {
  // A fresh copy with a count of 1, so SetChar writes in place without copying again.
  UnicodeString r(s);
  for (int32_t i = 0; i < r.Length(); ++i)
    if (r[i] >= u'a' && r[i] <= u'z') r.SetChar(i, char16_t(r[i] - 32));
  return r;
}

UnicodeString AsciiLowerCase(std::u16string_view s) {
  UnicodeString r(s);
  for (int32_t i = 0; i < r.Length(); ++i)
    if (r[i] >= u'A' && r[i] <= u'Z') r.SetChar(i, char16_t(r[i] + 32));
  return r;
}

}  // namespace zym
