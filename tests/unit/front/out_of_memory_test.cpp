// Out of memory while compiling: whichever allocation fails, the compile
// ends with "Out of memory" at a place of the source instead of raising or
// aborting (only making the program object itself may raise bad_alloc to
// the host). The test binary's operator new can be armed to fail the n-th
// allocation from now; disarmed it is the ordinary one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "zym/exec/program.h"
#include "zym/front/engine.h"

namespace {

std::atomic<long> allocationsLeft{-1};  // -1: disarmed

void* Allocate(std::size_t n) {
  if (allocationsLeft.load(std::memory_order_relaxed) >= 0 && allocationsLeft.fetch_sub(1) == 0) {
    allocationsLeft = -1;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

// Every plain form is replaced, so that what one allocates another frees
// (the aligned forms are left to the library as a pair).
void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace zym;

namespace {

constexpr char16_t kScript[] =
    u"type TPoint = record X, Y: Integer; end;\r\n"
    u"function Sum(a: array of Integer): Integer;\r\n"
    u"var i: Integer;\r\n"
    u"begin\r\n"
    u"  Result := 0;\r\n"
    u"  for i := 0 to High(a) do Result += a[i];\r\n"
    u"end;\r\n"
    u"var p: TPoint;\r\n"
    u"p.X := 1; p.Y := 2;\r\n"
    u"var s := 'total: ' + IntToStr(Sum([p.X, p.Y, 3]));\r\n"
    u"PrintLn(s);\r\n";

TEST(OutOfMemory, AFailedAllocationWhileCompilingIsAMessageAtAPlace) {
  Ref<TZymScript> engine = MakeRef<TZymScript>();
  // A first compile builds the system table and warms what is cached.
  {
    Ref<IzymProgram> warm = engine->Compile(UnicodeString(kScript));
    ASSERT_FALSE(warm->Msgs().ErrorsFound()) << warm->Msgs().Describe().ToUtf8();
    warm->Close();
  }
  // A compile that fails halfway must release what it built: the sanitizer
  // build reports any leak at exit.
  int outOfMemory = 0, positionedOutOfMemory = 0, atTheScan = 0;
  bool completed = false;
  for (long n = 0; n < 100000 && !completed; n += 1 + n / 64) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    Ref<IzymProgram> prog;
    allocationsLeft = n;
    try {
      prog = engine->Compile(UnicodeString(kScript));
    } catch (const std::bad_alloc&) {
      allocationsLeft = -1;
      // Only while the program itself is being made, before any failure
      // could become one of its messages.
      EXPECT_EQ(outOfMemory, 0);
      continue;
    } catch (const std::exception& e) {
      allocationsLeft = -1;
      FAIL() << "raised " << e.what();
    }
    const bool failed = allocationsLeft.exchange(-1) == -1;
    TzymCompileMessageList& msgs = prog->Msgs();
    if (!failed) {
      completed = true;
      EXPECT_FALSE(msgs.ErrorsFound()) << msgs.Describe().ToUtf8();
    } else if (msgs.ErrorsFound()) {
      const std::string text = msgs.Describe().ToUtf8();
      EXPECT_EQ(text.find("std::"), std::string::npos) << text;
      if (text.find("Out of memory") != std::string::npos) {
        ++outOfMemory;
        // Only while the compile is being set up, before the source is
        // registered, is there no place to name.
        const bool positioned = text.find("Out of memory [line: ") != std::string::npos;
        if (positioned) {
          ++positionedOutOfMemory;
          if (text.find("Out of memory [line: 1, column: 1]") == std::string::npos) ++atTheScan;
        } else {
          EXPECT_EQ(positionedOutOfMemory, 0) << text;
        }
      }
    }
    prog->Close();
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(outOfMemory, 10);
  // Most failures happen while the source is read, and stand where the
  // scan was.
  EXPECT_GT(atTheScan, outOfMemory / 2) << atTheScan << " of " << outOfMemory;
}

}  // namespace
