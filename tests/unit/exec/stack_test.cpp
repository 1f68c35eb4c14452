// The data stack: chunked growth, the cell limit, frames and cell access.
#include <gtest/gtest.h>

#include "exec/script_errors.h"
#include "exec/stack.h"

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
