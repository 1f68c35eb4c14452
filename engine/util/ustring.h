// UnicodeString: the script's string type.
//
// UTF-16 code units, reference counted and copy-on-write, one pointer wide
// (null means the empty string), so a Variant cell stays 16 bytes and copying
// a string is one count increment. A uniquely held string grows in place when
// appended to (capacity x 1.5), which makes repeated appends amortised O(1).
// A count of -1 marks an immortal string (literals, unified identifiers):
// copies of it never touch the count, so it can be shared across threads
// without atomic traffic.
#pragma once

#include <atomic>
#include <iosfwd>
#include <cstdint>
#include <string>
#include <string_view>

namespace zym {

// Heap representation; the code units follow the header, NUL-terminated.
struct StrRep {
  std::atomic<int32_t> refs;  // -1 = immortal
  int32_t len;
  int32_t cap;  // code units available, not counting the terminator
  int32_t spare;

  char16_t* Data() noexcept { return reinterpret_cast<char16_t*>(this + 1); }
  const char16_t* Data() const noexcept { return reinterpret_cast<const char16_t*>(this + 1); }

  void Retain() noexcept {
    if (refs.load(std::memory_order_relaxed) >= 0) refs.fetch_add(1, std::memory_order_relaxed);
  }
  void Release() noexcept {
    if (refs.load(std::memory_order_relaxed) >= 0 &&
        refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
      Free(this);
  }
  bool IsUnique() const noexcept { return refs.load(std::memory_order_acquire) == 1; }

  static StrRep* Allocate(int32_t cap);  // refs 1, len 0
  static void Free(StrRep* r) noexcept;
};
static_assert(sizeof(StrRep) == 16);

class UnicodeString {
 public:
  using size_type = int32_t;

  UnicodeString() noexcept = default;
  UnicodeString(const char16_t* s);  // NUL-terminated
  UnicodeString(std::u16string_view s);
  UnicodeString(const char16_t* s, int32_t len);
  UnicodeString(int32_t count, char16_t fill);
  UnicodeString(const UnicodeString& o) noexcept : r_(o.r_) {
    if (r_) r_->Retain();
  }
  UnicodeString(UnicodeString&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  ~UnicodeString() {
    if (r_) r_->Release();
  }
  UnicodeString& operator=(const UnicodeString& o) noexcept {
    if (o.r_) o.r_->Retain();
    StrRep* old = r_;
    r_ = o.r_;
    if (old) old->Release();
    return *this;
  }
  UnicodeString& operator=(UnicodeString&& o) noexcept {
    if (this != &o) {
      StrRep* old = r_;
      r_ = o.r_;
      o.r_ = nullptr;
      if (old) old->Release();
    }
    return *this;
  }

  // Conversions at the edges (files, console, host): UTF-8 in and out.
  // Invalid UTF-8 input becomes U+FFFD; lone surrogates are written as U+FFFD.
  static UnicodeString FromUtf8(std::string_view s);
  std::string ToUtf8() const;
  // ASCII / Latin-1 text from a narrow literal (each byte one code unit).
  static UnicodeString FromLatin1(std::string_view s);
  // A string whose storage is never freed and whose copies never count.
  static UnicodeString MakeImmortal(std::u16string_view s);

  // Raw representation, for the Variant cell.
  StrRep* Rep() const noexcept { return r_; }
  [[nodiscard]] StrRep* DetachRep() noexcept {
    StrRep* r = r_;
    r_ = nullptr;
    return r;
  }
  static UnicodeString AdoptRep(StrRep* r) noexcept {  // takes over one reference
    UnicodeString s;
    s.r_ = r;
    return s;
  }
  static UnicodeString ShareRep(StrRep* r) noexcept {  // adds a reference
    if (r) r->Retain();
    return AdoptRep(r);
  }

  int32_t Length() const noexcept { return r_ ? r_->len : 0; }
  int32_t size() const noexcept { return Length(); }
  bool IsEmpty() const noexcept { return !r_ || r_->len == 0; }
  bool empty() const noexcept { return IsEmpty(); }
  // Never null; NUL-terminated.
  const char16_t* data() const noexcept { return r_ ? r_->Data() : u""; }
  const char16_t* c_str() const noexcept { return data(); }
  std::u16string_view view() const noexcept { return {data(), size_t(Length())}; }
  operator std::u16string_view() const noexcept { return view(); }
  char16_t operator[](int32_t i) const noexcept { return r_->Data()[i]; }  // 0-based

  void Clear() noexcept {
    StrRep* old = r_;
    r_ = nullptr;
    if (old) old->Release();
  }
  // Makes the storage unique and writable (copy-on-write); null when empty.
  char16_t* MakeUnique();
  void SetChar(int32_t index0, char16_t c) { MakeUnique()[index0] = c; }
  // Replaces the content, reusing a unique buffer that is large enough (so a
  // recycled string costs no allocation).
  void Assign(std::u16string_view s);
  // Empties the string but keeps a unique buffer for reuse.
  void Truncate() noexcept {
    if (r_ && r_->IsUnique()) {
      r_->len = 0;
      r_->Data()[0] = 0;
    } else {
      Clear();
    }
  }
  // Resizes; new units are zero. Keeps the content up to the new length.
  void SetLength(int32_t len);
  void Reserve(int32_t cap);

  UnicodeString& Append(char16_t c);
  UnicodeString& Append(std::u16string_view s);
  UnicodeString& Append(const UnicodeString& s);
  UnicodeString& Append(const char16_t* s) { return Append(std::u16string_view(s)); }
  UnicodeString& operator+=(char16_t c) { return Append(c); }
  UnicodeString& operator+=(std::u16string_view s) { return Append(s); }
  UnicodeString& operator+=(const UnicodeString& s) { return Append(s); }
  UnicodeString& operator+=(const char16_t* s) { return Append(s); }
  friend UnicodeString operator+(const UnicodeString& a, std::u16string_view b);
  friend UnicodeString operator+(std::u16string_view a, const UnicodeString& b);
  friend UnicodeString operator+(const UnicodeString& a, const UnicodeString& b);
  friend UnicodeString operator+(const UnicodeString& a, const char16_t* b) {
    return a + std::u16string_view(b);
  }
  friend UnicodeString operator+(const char16_t* a, const UnicodeString& b) {
    return std::u16string_view(a) + b;
  }

  // Ordinal comparison of code units: negative, 0 or positive.
  int Compare(std::u16string_view o) const noexcept;
  bool SameInstance(const UnicodeString& o) const noexcept { return r_ == o.r_; }
  friend bool operator==(const UnicodeString& a, const UnicodeString& b) noexcept {
    return a.r_ == b.r_ || a.view() == b.view();
  }
  friend bool operator==(const UnicodeString& a, std::u16string_view b) noexcept {
    return a.view() == b;
  }
  friend bool operator==(const UnicodeString& a, const char16_t* b) noexcept {
    return a.view() == std::u16string_view(b);
  }
  friend auto operator<=>(const UnicodeString& a, const UnicodeString& b) noexcept {
    return a.view() <=> b.view();
  }
  // FNV-1a over the code units; never 0.
  uint32_t Hash() const noexcept;

  static UnicodeString FromInt(int64_t v);

 private:
  void GrowForAppend(int32_t extra);
  StrRep* r_ = nullptr;
};

// Test and debug printing (UTF-8); found by GoogleTest through ADL.
void PrintTo(const UnicodeString& s, std::ostream* os);

// UTF-8 helpers on views, for streams and host text.
std::string Utf16ToUtf8(std::u16string_view s);
UnicodeString Utf8ToUtf16(std::string_view s);

// 1-based helpers in the script's conventions. Indices and counts are in code
// units; out-of-range parts are clipped, never an error.
UnicodeString StrCopy(const UnicodeString& s, int64_t index1, int64_t count);
// Position (1-based) of `sub` in `s` starting the search at `from1`; 0 = none.
int32_t StrPos(std::u16string_view sub, std::u16string_view s, int64_t from1 = 1);
void StrDelete(UnicodeString& s, int64_t index1, int64_t count);
void StrInsert(std::u16string_view sub, UnicodeString& s, int64_t index1);
// ASCII-only case mapping (Unicode mapping lives with the case-folding table).
UnicodeString AsciiUpperCase(std::u16string_view s);
UnicodeString AsciiLowerCase(std::u16string_view s);

}  // namespace zym

// Lets UnicodeString key std::unordered_map in tools and tests.
template <>
struct std::hash<zym::UnicodeString> {
  size_t operator()(const zym::UnicodeString& s) const noexcept { return s.Hash(); }
};
