// The data stack: chunked growth, the cell limit, frames and cell access.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <unistd.h>

#include <fstream>
#include <memory>
#include <vector>

#include "zym/exec/script_errors.h"
#include "zym/exec/stack.h"

using namespace zym;

namespace {

TStackMixIn& Fresh(TStackMixIn& s, int32_t maxBytes = 0, int32_t chunk = 4096, int32_t levels = 2) {
  TStackParameters p;
  p.MaxDataSize = maxBytes;
  p.StackChunkSize = chunk;
  p.DeepestLevel = levels;
  s.Configure(p);
  s.Restart();
  return s;
}

TEST(DataStack, GrowsInWholeChunks) {
  struct {
    int64_t desired;
    int32_t capacity;
  } cases[] = {{5000, 8192}, {4096, 8192}, {4095, 4096}, {1, 4096}};
  for (auto& c : cases) {
    TStackMixIn s;
    Fresh(s);
    s.EnsureCells(c.desired);
    EXPECT_EQ(s.Capacity, c.capacity) << c.desired;
  }
}

TEST(DataStack, DefaultLimitAndExactLimitRequest) {
  TStackMixIn s;
  Fresh(s);
  EXPECT_EQ(s.CellLimit, 134217727);
  TStackMixIn small;
  Fresh(small, 65536);
  EXPECT_EQ(small.CellLimit, 4096);
  small.EnsureCells(4096);  // exactly the limit: capped, no error
  EXPECT_EQ(small.Capacity, 4096);
}

TEST(DataStack, BeyondTheLimitRaisesAndLeavesTheStack) {
  TStackMixIn s;
  Fresh(s, 65536);
  s.Reserve(10)[3] = Variant::Int(42);
  try {
    s.Reserve(5000);
    FAIL() << "no exception";
  } catch (const EScriptStackException& e) {
    EXPECT_EQ(e.Message(), u"Maximal data size exceeded (4096 Variants)");
  }
  EXPECT_EQ(s.TopIndex, 10);
  EXPECT_EQ(s.Cell(3).AsInt(), 42);
}

TEST(DataStack, CellsNeverMoveWhileGrowing) {
  TStackMixIn s;
  Fresh(s, 0, 16);
  Variant* first = s.Reserve(1);
  *first = Variant::Str(UnicodeString(u"kept"));
  for (int i = 0; i < 100; ++i) s.Reserve(1000);
  EXPECT_EQ(first, s.Cells);
  EXPECT_EQ(first->ToString(), u"kept");
  EXPECT_TRUE(s.Cell(s.TopIndex - 1).IsEmpty());  // new cells are empty
}

// Sets the address-space limit to what the process uses now plus `spare`
// bytes for as long as it lives.
class TAddressSpaceLimit {
 public:
  explicit TAddressSpaceLimit(size_t spare) {
    getrlimit(RLIMIT_AS, &old_);
    size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limit = old_;
    limit.rlim_cur = rlim_t(pages * size_t(sysconf(_SC_PAGESIZE)) + spare);
    set_ = setrlimit(RLIMIT_AS, &limit) == 0;
  }
  ~TAddressSpaceLimit() { setrlimit(RLIMIT_AS, &old_); }
  bool Set() const { return set_; }

 private:
  rlimit old_{};
  bool set_ = false;
};

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// With the default 2 GiB cell limit and far less address space left, the
// stack reserves what it can get and grows within it; a growth beyond that
// is the usual data-size error, never a crash.
TEST(DataStack, AnAddressSpaceLimitBelowTheCellLimitStillRuns) {
  if (UnderAddressSanitizer()) GTEST_SKIP() << "the sanitizer's shadow memory needs the address space";
  std::vector<std::unique_ptr<TStackMixIn>> stacks;
  {
    TAddressSpaceLimit limit(size_t(512) << 20);
    ASSERT_TRUE(limit.Set());
    // Several executions at once each get their share.
    for (int i = 0; i < 3; ++i) {
      stacks.push_back(std::make_unique<TStackMixIn>());
      TStackMixIn& s = Fresh(*stacks.back());
      ASSERT_EQ(s.CellLimit, 134217727);
      ASSERT_NO_THROW(s.EnsureCells(0));
      Variant* first = s.Reserve(1);
      *first = Variant::Int(7);
      s.Reserve(1'000'000);  // 16 MB
      s.Cell(1'000'000) = Variant::Int(8);
      EXPECT_EQ(first, s.Cells);
      try {
        s.Reserve(100'000'000);  // 1.6 GB: more than the limit
        ADD_FAILURE() << "grew beyond the address-space limit";
      } catch (const EScriptStackException& e) {
        EXPECT_EQ(e.Message().ToUtf8().rfind("Maximal data size exceeded (", 0), 0u) << e.Message().ToUtf8();
      }
      EXPECT_EQ(s.TopIndex, 1'000'001);
      EXPECT_EQ(s.Cell(0).AsInt() + s.Cell(1'000'000).AsInt(), 15);
    }
  }
  stacks.clear();

  // With not even one chunk of address space left, the stack says so.
  TStackMixIn none;
  Fresh(none);
  std::string message;
  {
    TAddressSpaceLimit limit(size_t(8) << 10);
    ASSERT_TRUE(limit.Set());
    try {
      none.EnsureCells(0);
    } catch (const EScriptStackException& e) {
      message = e.Message().ToUtf8();
    }
  }
  EXPECT_EQ(message, "Not enough address space for the data stack (65536 bytes)");
}

TEST(DataStack, DropClearsSoReferencesGoAtOnce) {
  TStackMixIn s;
  Fresh(s);
  UnicodeString text(u"held");
  Variant* c = s.Reserve(3);
  c[0] = Variant::Str(text);
  c[2] = Variant::Str(text);
  EXPECT_EQ(text.Rep()->refs.load(), 3);
  s.Drop(3);
  EXPECT_EQ(text.Rep()->refs.load(), 1);
  EXPECT_EQ(s.TopIndex, 0);
  EXPECT_TRUE(c[0].IsEmpty());
}

TEST(DataStack, FramesAndSavedBasesPerLevel) {
  TStackMixIn s;
  Fresh(s, 0, 4096, 2);
  s.Reserve(5);  // globals
  // A level-1 routine calls itself twice; each activation has one local.
  int32_t outer = s.EnterFrame(1);
  s.Reserve(1);
  s.LocalCell(0) = Variant::Int(1);
  int32_t b1 = s.FrameBase;
  s.PushSavedBase(1, b1);  // the level-1 frame makes a call
  int32_t mid = s.EnterFrame(1);
  s.Reserve(1);
  s.LocalCell(0) = Variant::Int(2);
  int32_t b2 = s.FrameBase;
  s.PushSavedBase(1, b2);
  // A nested level-2 routine reads its parent's local: the latest activation.
  int32_t inner = s.EnterFrame(2);
  EXPECT_EQ(s.Cell(s.SavedFrameBase(1)).AsInt(), 2);
  s.LeaveFrame(2, inner);
  s.PopSavedBase(1);
  EXPECT_EQ(s.FrameBase, b2);
  s.Drop(0);
  s.LeaveFrame(1, mid);
  s.PopSavedBase(1);
  EXPECT_EQ(s.FrameBase, b1);
  EXPECT_EQ(s.LocalCell(0).AsInt(), 1);
  s.LeaveFrame(1, outer);
  EXPECT_EQ(s.FrameBase, 0);
  EXPECT_EQ(s.TopIndex, 5);
  EXPECT_THROW(s.EnterFrame(3), EAssertionFailed);  // beyond the deepest level
}

TEST(DataStack, TypedCellAccess) {
  TStackMixIn s;
  Fresh(s);
  s.Reserve(3);
  s.Cell(0) = Variant::Int(7);
  s.IntCellRef(0) += 1;
  EXPECT_EQ(s.Cell(0).AsInt(), 8);
  EXPECT_THROW(s.IntCellRef(1), EAssertionFailed);
  s.Cell(1) = Variant::Str(UnicodeString(u"abc"));
  UnicodeString alias = s.CellAsString(1);
  EXPECT_TRUE(s.SetCharInCell(1, 2, u'X'));
  EXPECT_EQ(s.CellAsString(1), u"aXc");
  EXPECT_EQ(alias, u"abc");  // copy on write
  EXPECT_FALSE(s.SetCharInCell(1, 4, u'Y'));
  EXPECT_EQ(s.CellAsString(1), u"aXc");
  s.Cell(2) = Variant::Bool(true);
  EXPECT_TRUE(s.CellAsBoolean(2));
}

TEST(DataStack, ResizeBaseFrameNeedsTheBaseFrame) {
  TStackMixIn s;
  Fresh(s);
  s.PushSavedBase(0, 0);  // what beginning a program does
  s.Reserve(4);
  s.ResizeBaseFrame(10000);
  EXPECT_EQ(s.TopIndex, 10000);
  EXPECT_GE(s.Capacity, 10000);
  s.EnterFrame(1);
  EXPECT_THROW(s.ResizeBaseFrame(20000), EAssertionFailed);
}

TEST(DataStack, RestartReleasesEverything) {
  TStackMixIn s;
  Fresh(s);
  UnicodeString text(u"x");
  s.Reserve(100)[50] = Variant::Str(text);
  s.Restart();
  EXPECT_EQ(text.Rep()->refs.load(), 1);
  EXPECT_EQ(s.Capacity, 0);
  EXPECT_EQ(s.TopIndex, 0);
  EXPECT_TRUE(s.Reserve(100)[50].IsEmpty());  // recommitted pages are empty
}

}  // namespace
