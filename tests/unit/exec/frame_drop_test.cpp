// Frames whose cells can hold no counted value are popped without clears;
// every other frame is cleared. The cells such a frame leaves above the
// top must be safe for whatever reserves them next.
#include "call_test_world.h"

namespace zym::testing {
namespace {

// Which frames are decided unmanaged, from the parameters, the result, the
// locals and the temporaries of the routine.
TEST(FrameDrop, UnmanagedFramesAreDecidedFromEveryCell) {
  TCallWorld w;
  TTypeSymbol* integer = w.Integer.get();
  TTypeSymbol* flt = w.Float.get();
  TRecordSymbol* vec = w.Record({{u"x", flt}, {u"y", flt}, {u"n", integer}});
  TRecordSymbol* named = w.Record({{u"x", flt}, {u"name", w.String.get()}});
  TRecordSymbol* nested = w.Record({{u"v", vec}, {u"ok", w.Boolean.get()}});
  TStaticArraySymbol* vecs = w.Static(vec, 0, 2);
  TStaticArraySymbol* names = w.Static(named, 0, 2);
  EXPECT_TRUE(CellsStayUnmanaged(nested));
  EXPECT_FALSE(CellsStayUnmanaged(named));

  struct TCase {
    const char* name;
    std::vector<Ref<TParamSymbol>> params;
    TTypeSymbol* result;
    std::vector<TTypeSymbol*> locals;
    int32_t temporaries;
    bool unmanaged;
  };
  const TCase cases[] = {
      {"Integer and Float by value", {w.P(u"a", integer), w.P(u"b", flt)}, flt, {integer, w.Boolean.get()}, 0, true},
      {"records and arrays of scalars", {w.P(u"v", vec), w.P(u"w", nested)}, vec, {vecs}, 0, true},
      {"a String parameter", {w.P(u"s", w.String.get())}, integer, {}, 0, false},
      {"a String result", {w.P(u"a", integer)}, w.String.get(), {}, 0, false},
      {"a var parameter", {w.VarP(u"a", integer)}, nullptr, {}, 0, false},
      {"a const record parameter", {w.ConstP(u"v", vec)}, nullptr, {}, 0, false},
      {"a lazy parameter", {w.LazyP(u"a", integer)}, integer, {}, 0, false},
      {"a Variant local", {w.P(u"a", integer)}, integer, {w.VariantType.get()}, 0, false},
      {"an array of records with a String", {}, nullptr, {names}, 0, false},
      {"temporaries of the body", {w.P(u"a", integer)}, integer, {}, 1, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = w.Script(u"R", c.result, c.params);
    for (TTypeSymbol* t : c.locals) w.Local(r, t);
    if (c.temporaries) r.Body->ReserveFrameCells(c.temporaries);
    EXPECT_EQ(r.Body->FrameStaysUnmanaged(), c.unmanaged);
  }
}

// A frame of Floats leaves its cells above the top; a frame with a String
// and a Variant local reserved over them next starts with the locals'
// defaults, and its counted cells are released and cleared on return.
TEST(FrameDrop, CellsLeftByAnUnmanagedFrameAreSafeForTheNextFrame) {
  TCallWorld w;
  auto sum = w.Script(u"Sum", w.Float.get(), {w.P(u"a", w.Float.get()), w.P(u"b", w.Float.get())});
  TDataSymbol* t = w.Local(sum, w.Float.get());
  w.Add(sum, w.Assign(w.Node(t), MakeRef<TAddFloatExpr>(*w.Prog, w.Node(sum.Param(0)), w.Node(sum.Param(1)))));
  w.Add(sum, w.Assign(w.Node(sum.Result()), w.Node(t)));
  ASSERT_TRUE(sum.Body->FrameStaysUnmanaged());

  auto keep = w.Script(u"Keep", w.Integer.get(), {w.P(u"s", w.String.get())});
  TDataSymbol* copy = w.Local(keep, w.String.get());
  TDataSymbol* any = w.Local(keep, w.VariantType.get());
  keep.Body->InitBlock->AddStatement(MakeRef<TInitDataExpr>(NullPos, w.Node(copy)));
  keep.Body->InitBlock->AddStatement(MakeRef<TInitDataExpr>(NullPos, w.Node(any)));
  bool anyWasEmpty = false;
  UnicodeString copyAtStart(u"not read");
  w.Add(keep, w.Stmt([&](TzymExecution& e) {
    anyWasEmpty = e.Stack.LocalCell(any->FrameOffset()).IsEmpty();
    copyAtStart = e.Stack.LocalCell(copy->FrameOffset()).ToString();
  }));
  w.Add(keep, w.Assign(w.Node(copy), w.Node(keep.Param(0))));
  w.Add(keep, w.Assign(w.Node(any), w.Node(keep.Param(0))));
  w.Add(keep, w.Assign(w.Node(keep.Result()), w.Int(7)));
  ASSERT_FALSE(keep.Body->FrameStaysUnmanaged());

  UnicodeString text = UnicodeString(u"counted ") + u"text";
  const int32_t top = w.Exec->Stack.TopIndex;
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(w.Call(sum, {w.Flt(1.5), w.Flt(2.25)})->EvaluateFloat(*w.Exec), 3.75);
    EXPECT_EQ(w.Exec->Stack.TopIndex, top);
    for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(w.Exec->Stack.Cells[top + i].managed) << i;

    EXPECT_EQ(w.Call(keep, {MakeRef<TLit>(w.String.get(), Variant::Str(text))})->EvaluateInteger(*w.Exec), 7);
    EXPECT_TRUE(anyWasEmpty);
    EXPECT_EQ(copyAtStart, u"");
    EXPECT_EQ(w.Exec->Stack.TopIndex, top);
    for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(w.Exec->Stack.Cells[top + i].IsEmpty()) << i;
  }
  EXPECT_EQ(text.Rep()->refs.load(), 1);
}

}  // namespace
}  // namespace zym::testing
