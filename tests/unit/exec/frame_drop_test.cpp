// Frames whose cells can hold no counted value are popped without clears;
// every other frame is cleared. The cells such a frame leaves above the
// top must be safe for whatever reserves them next.
#include "call_test_world.h"
#include "flow_test_nodes.h"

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
    bool unmanagedButReferences;
  };
  const TCase cases[] = {
      {"Integer and Float by value", {w.P(u"a", integer), w.P(u"b", flt)}, flt, {integer, w.Boolean.get()}, 0, true, true},
      {"records and arrays of scalars", {w.P(u"v", vec), w.P(u"w", nested)}, vec, {vecs}, 0, true, true},
      {"a String parameter", {w.P(u"s", w.String.get())}, integer, {}, 0, false, false},
      {"a String result", {w.P(u"a", integer)}, w.String.get(), {}, 0, false, false},
      {"a var parameter", {w.VarP(u"r", vec), w.P(u"a", vec)}, nullptr, {flt}, 0, false, true},
      {"a const record parameter", {w.ConstP(u"v", vec)}, nullptr, {}, 0, false, true},
      {"a var parameter and a String", {w.VarP(u"r", vec), w.P(u"s", w.String.get())}, nullptr, {}, 0, false, false},
      {"a lazy parameter", {w.LazyP(u"a", integer)}, integer, {}, 0, false, false},
      {"a Variant local", {w.P(u"a", integer)}, integer, {w.VariantType.get()}, 0, false, false},
      {"an array of records with a String", {}, nullptr, {names}, 0, false, false},
      {"temporaries of the body", {w.P(u"a", integer)}, integer, {}, 1, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = w.Script(u"R", c.result, c.params);
    for (TTypeSymbol* t : c.locals) w.Local(r, t);
    if (c.temporaries) r.Body->ReserveFrameCells(c.temporaries);
    EXPECT_EQ(r.Body->FrameStaysUnmanaged(), c.unmanaged);
    EXPECT_EQ(r.Body->FrameUnmanagedButReferences(), c.unmanagedButReferences);
  }
}

// A var parameter over a cell of a heap block holds a counted reference to
// the block: a frame that is otherwise popped without clears still clears
// that cell, so the block is held by its owner alone after the call.
TEST(FrameDrop, ReferenceCellsAreClearedInAnUnmanagedFrame) {
  TCallWorld w;
  auto bump = w.Script(u"Bump", w.Integer.get(), {w.VarP(u"r", w.Integer.get()), w.P(u"by", w.Integer.get())});
  w.Add(bump, w.Assign(w.Node(bump.Param(0)), MakeRef<TAddIntExpr>(*w.Prog, w.Node(bump.Param(0)),
                                                                     w.Node(bump.Param(1)))));
  w.Add(bump, w.Assign(w.Node(bump.Result()), w.Node(bump.Param(0))));
  ASSERT_TRUE(bump.Body->FrameUnmanagedButReferences());
  ASSERT_FALSE(bump.Body->FrameStaysUnmanaged());

  auto heap = MakeRef<flow::THeapIntVar>(w.Integer.get());
  heap->AssignInteger(*w.Exec, 40);
  CellBlock* block = heap->DataPointer(*w.Exec).owner;
  const int32_t top = w.Exec->Stack.TopIndex;
  auto call = w.Call(bump, {heap, w.Int(2)});
  for (int64_t expected : {42, 44}) {
    EXPECT_EQ(call->EvaluateInteger(*w.Exec), expected);
    EXPECT_EQ(block->refs.load(), 1);
    EXPECT_EQ(w.Exec->Stack.TopIndex, top);
    for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(w.Exec->Stack.Cells[top + i].managed) << i;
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

// An Integer argument that raises when it is read.
class TFailingInt final : public TTypedExpr {
 public:
  explicit TFailingInt(TTypeSymbol* type) { SetExprType(type); }
  Variant Evaluate(TzymExecution& e) const override { return Variant::Int(EvaluateInteger(e)); }
  int64_t EvaluateInteger(TzymExecution&) const override { throw EConvertError(UnicodeString(u"argument")); }
};

// Frames of Integers unwind from every stage of a call: an argument that
// raises, a body that raises two calls deep (after setting an exit), and a
// call refused at the recursion limit. The execution is left as it was,
// the flow status too, and the failing call is the failure point.
TEST(FrameDrop, UnmanagedFramesUnwindFromEveryStage) {
  TStackParameters p = TCallWorld::DefaultParams();
  p.MaxRecursionDepth = 4;
  TCallWorld w(p);
  auto fail = w.Script(u"Fail", w.Integer.get(), {w.P(u"n", w.Integer.get())});
  w.Add(fail, w.Stmt([](TzymExecution& e) {
    e.FlowStatus = fsExit;
    throw EConvertError(UnicodeString(u"deep"));
  }));
  auto mid = w.Script(u"Mid", w.Integer.get(), {w.P(u"n", w.Integer.get())});
  auto midCall = w.CallFrom(mid, fail, {w.Node(mid.Param(0))});
  w.Add(mid, w.Assign(w.Node(mid.Result()), midCall));
  auto badArg = w.CallFrom(mid, fail, {MakeRef<TFailingInt>(w.Integer.get())});
  // Deep(n) calls itself while n > 0: the limit refuses the fourth call.
  auto deep = w.Script(u"Deep", w.Integer.get(), {w.P(u"n", w.Integer.get())});
  auto deepCall = w.CallFrom(deep, deep, {MakeRef<TSubIntExpr>(*w.Prog, w.Node(deep.Param(0)), w.Int(1))});
  w.Add(deep, MakeRef<TIfThenExpr>(NullPos, MakeRef<TRelGreaterIntExpr>(*w.Prog, w.Node(deep.Param(0)), w.Int(0)),
                                   w.Assign(w.Node(deep.Result()), deepCall)));
  ASSERT_TRUE(fail.Body->FrameStaysUnmanaged());
  ASSERT_TRUE(mid.Body->FrameStaysUnmanaged());

  struct TCase {
    const char* name;
    Ref<TFuncExpr> call;
    const TExprBase* failurePoint;
    const char16_t* message;
  };
  const TCase cases[] = {
      {"the body raises", w.Call(mid, {w.Int(1)}), midCall.get(), u"deep"},
      {"an argument raises", badArg, badArg.get(), u"argument"},
      {"past the recursion limit", w.Call(deep, {w.Int(10)}), deepCall.get(), u"Maximal recursion exceeded (4 calls)"},
  };
  TExecSnapshot before = TExecSnapshot::Of(*w.Exec);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(TCallWorld::MessageOf([&] { c.call->EvaluateInteger(*w.Exec); }), c.message);
      before.ExpectSame(*w.Exec);
      EXPECT_EQ(w.Exec->FailurePoint(), c.failurePoint);
      w.Exec->ForgetFailurePoint();
    }
  }
  // The stack still runs calls as before.
  EXPECT_EQ(w.Call(deep, {w.Int(2)})->EvaluateInteger(*w.Exec), 0);
  before.ExpectSame(*w.Exec);
}

}  // namespace
}  // namespace zym::testing
