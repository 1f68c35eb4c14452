// Scanning allocates nothing per token once the tokenizer is warmed up.
//
// This file replaces the global allocation functions of the whole lexer test
// binary with counting ones; counting is switched on only around the measured
// loop. Without a sanitizer the C allocation functions are counted too (that
// is where strings get their storage); a sanitizer build brings its own
// allocator, so there only operator new is counted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "lexer_test_util.h"

namespace {
bool g_counting = false;
long g_mallocs = 0;
long g_news = 0;
}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
#define ZYM_COUNTS_MALLOC 1
extern "C" {
void* __libc_malloc(size_t);
void* __libc_realloc(void*, size_t);
void* __libc_calloc(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
  if (g_counting) ++g_mallocs;
  return __libc_malloc(n);
}
void* realloc(void* p, size_t n) {
  if (g_counting) ++g_mallocs;
  return __libc_realloc(p, n);
}
void* calloc(size_t count, size_t n) {
  if (g_counting) ++g_mallocs;
  return __libc_calloc(count, n);
}
void free(void* p) { __libc_free(p); }
}
#else
#define ZYM_COUNTS_MALLOC 0
#endif

void* operator new(size_t n) {
  if (g_counting) ++g_news;
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  if (g_counting) ++g_news;
  return std::malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
// Out of line, so the compiler does not pair an inlined new with free.
[[gnu::noinline]] static void ReleaseBlock(void* p) noexcept { std::free(p); }
void operator delete(void* p) noexcept { ReleaseBlock(p); }
void operator delete[](void* p) noexcept { ReleaseBlock(p); }
void operator delete(void* p, size_t) noexcept { ReleaseBlock(p); }
void operator delete[](void* p, size_t) noexcept { ReleaseBlock(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { ReleaseBlock(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { ReleaseBlock(p); }

using namespace zym;
using namespace zym::testing;

namespace {

struct Counting {
  Counting() {
    g_mallocs = g_news = 0;
    g_counting = true;
  }
  ~Counting() { g_counting = false; }
};

TEST(Allocation, CountersSeeAllocations) {
  long news, mallocs;
  {
    Counting on;
    int* p = new int(3);
    UnicodeString s(u"a string long enough to need its own storage");
    news = g_news;
    mallocs = g_mallocs;
    delete p;
  }
  EXPECT_GE(news, 1);
  if (ZYM_COUNTS_MALLOC) {
    EXPECT_GE(mallocs, 2);
  }
}

TEST(Allocation, ScanningAllocatesNothingPerToken) {
  std::u16string line =
      u"  if Count123 >= $FF then Result := Total + 42 * 3.5 else Begin x[i] := y div 7 - 0b101 End;\r\n"
      u"  value := 'text' + #65 + Name_2; {comment} z := (a <> b) and not c; // note\r\n"
      u"  for i := 1 to 100 do WriteLn(i); (* block *) s := \"dq\" + 1e5; p^.q := @r;\r\n";
  std::u16string code;
  for (int i = 0; i < 2000; ++i) code += line;

  Scanner s(code);
  // Warm up: the pool, the buffer and the record texts reach their sizes.
  long warm = 0;
  for (; warm < 500 && s.tk->HasMore(); ++warm) s.tk->DropToken();

  long tokens = 0;
  long news, mallocs;
  {
    Counting on;
    while (s.tk->HasMore()) {
      ++tokens;
      s.tk->DropToken();
    }
    news = g_news;
    mallocs = g_mallocs;
  }
  EXPECT_GT(tokens, 100000);
  EXPECT_EQ(news, 0) << "operator new calls while scanning " << tokens << " tokens";
  EXPECT_EQ(mallocs, 0) << "malloc calls while scanning " << tokens << " tokens";
  EXPECT_EQ(s.msgs.Count(), 0);
}

}  // namespace
