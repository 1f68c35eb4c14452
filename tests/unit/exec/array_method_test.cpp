// The array-method nodes and `new T[...]`: results, bound checks with
// their exact messages, evaluation order and values that touch the array.
#include <gtest/gtest.h>

#include <optional>

#include "zym/exec/array_method_exprs.h"
#include "object_fixture.h"

namespace zym::testing {
namespace {

// Runs a callback each time its Integer value is read.
class TSideEffectInt final : public TTypedExpr {
 public:
  // The callback is passed by value and kept in the node, so a lambda given here must not outlive
  // the locals it captures by reference.
  TSideEffectInt(TTypeSymbol* type, std::function<int64_t()> f) : f_(std::move(f)) { SetExprType(type); }
  // Forwards to EvaluateInteger, so the callback runs exactly once whichever of the two ways the
  // value is read.
  Variant Evaluate(TzymExecution& e) const override { return Variant::Int(EvaluateInteger(e)); }
  int64_t EvaluateInteger(TzymExecution&) const override { return f_(); }

 private:
  std::function<int64_t()> f_;
};

// Fixture whose main array has two owners: `arr` and the global cell that `var` reads. Nodes work
// through `var` while tests fill and inspect the same object through `arr`, so a test must not put
// another array into that cell and still expect Values() to see it.
struct ArrayMethods : ::testing::Test, TObjectFixture {
  static constexpr int32_t kArrayCell = 40;  // below: frame temporaries

  ArrayMethods() {
    arr = TScriptDynamicArray::Create(Integer.get());
    var = GlobalVar(intArray, kArrayCell);
    // Must come after GlobalVar, which leaves an array of its own in the cell (RecordArray relies
    // on that). This replaces it with `arr`, so that both names lead to one object.
    Cell(kArrayCell).SetObject(arr.get());
  }
  // Empties and refills the existing object instead of making a new one, so nodes already built on
  // `var` stay usable between cases.
  void Fill(std::vector<int64_t> values) {
    arr->SetArrayLength(0);
    for (int64_t v : values) arr->AppendEmpty(1)->SetInt(v);
  }
  // Flattens the array into its cells, so records appear field after field: two records of two
  // fields give four numbers. Null stands for the fixture's own array.
  std::vector<int64_t> Values(const TScriptDynamicArray* a = nullptr) const {
    if (!a) a = arr.get();
    std::vector<int64_t> out;
    for (int32_t i = 0; i < a->ArrayLength() * a->ElementSize(); ++i) out.push_back(a->Data[i].ToInt64());
    return out;
  }
  // The message of the script error `f` raises with the line it carries;
  // OutOfBounds tells whether it was an EScriptOutOfBounds.
  struct Failure {
    UnicodeString message;
    int32_t line = 0;
    bool outOfBounds = false;
  };
  // Without an exception the result is a default Failure with an empty message, which is what the
  // success rows of the case tables compare against. Exceptions outside EScriptError are not
  // caught here and reach the test framework.
  template <class F>
  Failure Fail(F&& f) {
    try {
      f();
    } catch (const EScriptError& e) {
      return {e.Message(), e.Pos.Line, e.Class().InheritsFrom(EScriptOutOfBounds::StaticClass())};
    }
    return {};
  }
  // Null stands for an argument left out in the script, which the nodes treat differently from an
  // explicit zero.
  Ref<TTypedExpr> Opt(std::optional<int64_t> v) { return v ? Int(*v) : nullptr; }
  // A record array variable at `cell` holding records (tag, 10 x tag).
  Ref<TVarExpr> RecordArray(int32_t cell, int n) {
    // GlobalVar has to run first because it puts the array into the cell that the next line reads.
    // With n = 3 the six data cells become 0, 0, 1, 10, 2, 20.
    auto v = GlobalVar(recArray, cell);
    auto* a = static_cast<TScriptDynamicArray*>(Cell(cell).AsObject());
    a->SetArrayLength(n);
    for (int i = 0; i < n; ++i) {
      a->ElementCells(i)[0].SetInt(i);
      a->ElementCells(i)[1].SetInt(10 * i);
    }
    return v;
  }
  // The cast is unchecked and the pointer holds no reference: the cell must contain a dynamic
  // array and keep it for as long as the result is used.
  TScriptDynamicArray* ArrayAt(int32_t cell) { return static_cast<TScriptDynamicArray*>(Cell(cell).AsObject()); }

  TScriptPos at{nullptr, 12, 5};
  TDynamicArraySymbol* intArray = Dynamic(Integer.get());
  // Has to stay above recArray, whose initializer uses it; members are initialized in the order
  // they are declared.
  TRecordSymbol* rec = Record({{u"a", Integer.get()}, {u"b", Integer.get()}});
  TDynamicArraySymbol* recArray = Dynamic(rec);
  Ref<TScriptDynamicArray> arr;
  Ref<TVarExpr> var;
};

TEST_F(ArrayMethods, LengthAndHighOfVariablesValuesAndOpenArrays) {
  Fill({1, 2, 3});
  struct Case {
    Ref<TTypedExpr> array;
    // Added to the length: 0 gives Length and -1 gives High. A nil array counts as length 0, so
    // its High is -1.
    int32_t delta;
    int64_t expected;
  } cases[] = {
      {var, 0, 3}, {var, -1, 2}, {ObjLeaf(intArray, arr), 0, 3}, {ObjLeaf(intArray, nullptr), -1, -1}};
  for (const Case& c : cases) {
    auto n = MakeRef<TArrayLengthExpr>(*Prog, c.array, c.delta);
    EXPECT_EQ(n->EvaluateInteger(*Exec), c.expected);
    EXPECT_EQ(n->Evaluate(*Exec).ToInt64(), c.expected);
  }

  // An open-array parameter refers to the third cell of a five-cell block.
  TData block(5);
  // The reference starts at offset 2 of five cells, which leaves 5 - 2 = 3 elements and a highest
  // index of 2. The length therefore comes from the rest of the block, not from its full size.
  auto* open = Own(MakeRef<TOpenArraySymbol>(u"", Integer.get(), Integer.get()));
  auto* param = Var(open, 41);
  Cell(41) = Variant::BlockRef(block.Block(), 2);
  auto ref = TVarParamExpr::Create(param);
  EXPECT_EQ(MakeRef<TOpenArrayLengthExpr>(*Prog, ref, 0)->EvaluateInteger(*Exec), 3);
  EXPECT_EQ(MakeRef<TOpenArrayLengthExpr>(*Prog, ref, -1)->EvaluateInteger(*Exec), 2);
}

TEST_F(ArrayMethods, SetLengthAndClear) {
  Fill({1, 2, 3});
  // Growing keeps the three old elements and gives the two new ones the Integer default, 0.
  MakeRef<TArraySetLengthExpr>(at, var, Int(5))->Execute(*Exec);
  EXPECT_EQ(Values(), (std::vector<int64_t>{1, 2, 3, 0, 0}));
  MakeRef<TArraySetLengthExpr>(at, var, Int(0))->Execute(*Exec);
  EXPECT_EQ(arr->ArrayLength(), 0);
  Failure f = Fail([&] { MakeRef<TArraySetLengthExpr>(at, var, Int(-1))->Execute(*Exec); });
  EXPECT_EQ(f.message, u"Array length is incorrect (-1)");
  EXPECT_EQ(f.line, 12);
  EXPECT_TRUE(f.outOfBounds);
  // Not the low 32 bits: 2^32 + 1 is too large, not 1.
  EXPECT_THROW(MakeRef<TArraySetLengthExpr>(at, var, Int(4294967297))->Execute(*Exec), EDataSizeExceeded);
  // The refused length must leave the array as it was, still empty from the earlier call.
  EXPECT_EQ(arr->ArrayLength(), 0);
}

TEST_F(ArrayMethods, AddAppendsValuesArraysAndStaticArraysInOrder) {
  Fill({1});
  auto length = MakeRef<TArrayLengthExpr>(*Prog, var, 0);
  // Starting from one element, 2 is appended first; the same length node then reads 2, and after
  // that append reads 3.
  MakeRef<TArrayAddExpr>(at, var, std::vector<Ref<TTypedExpr>>{Int(2), length, length})->Execute(*Exec);
  // Each value is read before it is appended, after the previous ones.
  EXPECT_EQ(Values(), (std::vector<int64_t>{1, 2, 2, 3}));

  auto other = TScriptDynamicArray::Create(Integer.get());
  other->AppendEmpty(1)->SetInt(8);
  // The array is also added to itself. By then 8 has been appended, so it has five elements, and
  // exactly those five are copied: the source length must be fixed before growing, or the copy
  // would chase its own end.
  MakeRef<TArrayAddExpr>(at, var, std::vector<Ref<TTypedExpr>>{ObjLeaf(intArray, other), var})->Execute(*Exec);
  EXPECT_EQ(Values(), (std::vector<int64_t>{1, 2, 2, 3, 8, 1, 2, 2, 3, 8}));

  TStaticArraySymbol* three = Static(Integer.get(), 0, 2);
  auto fixed = GlobalVar(three, 50);
  for (int i = 0; i < 3; ++i) Cell(50 + i).SetInt(100 + i);
  Fill({});
  // A static array contributes its three elements one by one, and the scalar after it lands behind
  // them.
  MakeRef<TArrayAddExpr>(at, var, std::vector<Ref<TTypedExpr>>{fixed, Int(7)})->Execute(*Exec);
  EXPECT_EQ(Values(), (std::vector<int64_t>{100, 101, 102, 7}));

  // Values that are neither elements nor arrays of them are refused when
  // the node is built.
  ExpectAssertion([&] { MakeRef<TArrayAddExpr>(at, var, std::vector<Ref<TTypedExpr>>{Str(u"x")}); }, u"zymExprs");
  // A record array matches neither the Integer element nor an array of Integers. Only its type
  // matters here, as the leaf's value is nil and the node is not executed.
  ExpectAssertion(
      [&] { MakeRef<TArrayAddExpr>(at, var, std::vector<Ref<TTypedExpr>>{ObjLeaf(recArray, nullptr)}); },
      u"zymExprs");

  // Float elements keep Float cells for Integer-typed values.
  auto floats = TScriptDynamicArray::Create(Float.get());
  auto fvar = GlobalVar(Dynamic(Float.get()), 54);
  Cell(54).SetObject(floats.get());
  MakeRef<TArrayAddExpr>(at, fvar, std::vector<Ref<TTypedExpr>>{Flt(1.5)})->Execute(*Exec);
  EXPECT_EQ(floats->Data[0].vt, varDouble);
}

TEST_F(ArrayMethods, AddingARecordOfTheSameArrayCopiesItBeforeGrowing) {
  auto recs = RecordArray(44, 3);
  // Three records fill the block, so the first append reallocates it while
  // the source lies in it.
  ASSERT_EQ(ArrayAt(44)->Data.Block()->cap, 6);
  auto first = TDynamicArrayExpr::Create(at, rec, recs, Int(0));
  auto last = TDynamicArrayExpr::Create(at, rec, recs, Int(2));
  // After the first append there are four records, but index 2 still names (2, 20), so the
  // appended records are (0, 0) and (2, 20). Reading the source cells after the reallocation would
  // read freed memory.
  MakeRef<TArrayAddExpr>(at, recs, std::vector<Ref<TTypedExpr>>{first, last})->Execute(*Exec);
  EXPECT_EQ(Values(ArrayAt(44)), (std::vector<int64_t>{0, 0, 1, 10, 2, 20, 0, 0, 2, 20}));
}

TEST_F(ArrayMethods, PeekAndPopReadTheLastElement) {
  Fill({4, 5, 6});
  auto peek = TArrayPeekExpr::Create(*Prog, at, var);
  auto pop = TArrayPopExpr::Create(*Prog, at, var);
  // Peeking leaves the length at 3, so the two reads give the same 6. Evaluating the pop node
  // removes an element every time, which makes the order of the calls below significant: 6, then 5
  // as a float, then 4.
  EXPECT_EQ(peek->EvaluateInteger(*Exec), 6);
  EXPECT_EQ(peek->Evaluate(*Exec).ToInt64(), 6);
  EXPECT_EQ(arr->ArrayLength(), 3);
  EXPECT_EQ(pop->EvaluateInteger(*Exec), 6);
  EXPECT_EQ(pop->EvaluateFloat(*Exec), 5.0);
  EXPECT_EQ(Values(), std::vector<int64_t>{4});
  EXPECT_FALSE(pop->CanWrite());
  EXPECT_EQ(pop->ExprType(), Integer.get());
  // As a data node the value sits in the node's frame cells.
  TDataPtr cells = pop->DataPointer(*Exec);
  // The element has left the array, so its value needs storage that outlasts the removal. The
  // pointer leads to that frame cell, and the length checked below shows that DataPointer pops as
  // well.
  EXPECT_EQ(cells.p, &Cell(pop->FrameOffset()));
  EXPECT_EQ(cells.p->ToInt64(), 4);
  EXPECT_EQ(arr->ArrayLength(), 0);
  // With no elements the last index would be -1, yet both nodes report index 0 as beyond the upper
  // bound.
  for (auto* node : {static_cast<TArrayDataExpr*>(peek.get()), static_cast<TArrayDataExpr*>(pop.get())}) {
    Failure f = Fail([&] { node->EvaluateInteger(*Exec); });
    EXPECT_EQ(f.message, u"Upper bound exceeded! Index 0");
    EXPECT_EQ(f.line, 12);
    EXPECT_TRUE(f.outOfBounds);
  }

  // Records: whole elements through the temporary cells.
  auto recs = RecordArray(44, 2);
  auto recPop = TArrayPopExpr::Create(*Prog, at, recs);
  TDataPtr p = recPop->DataPointer(*Exec);
  EXPECT_EQ(p.p[0].ToInt64(), 1);
  EXPECT_EQ(p.p[1].ToInt64(), 10);
  EXPECT_EQ(ArrayAt(44)->ArrayLength(), 1);
  // Two nodes must not share temporary cells, or evaluating one would overwrite a value still
  // being read through the other's pointer.
  EXPECT_NE(recPop->FrameOffset(), pop->FrameOffset());

  // A popped object stays alive while its value is held.
  TClassSymbol* c = Class(u"TC");
  CountFrees(c);
  auto objs = GlobalVar(Dynamic(c), 46);
  // The reference returned by New ends with this statement, so the array's cell is then the only
  // owner and the free count below depends on the pop alone.
  ArrayAt(46)->AppendEmpty(1)->SetObject(New(c).get());
  Ref<TScriptObj> popped;
  // The reference passes from the array to `popped`. Nothing is freed until that last holder is
  // reset below.
  TArrayPopExpr::Create(*Prog, at, objs)->EvaluateObject(*Exec, popped);
  EXPECT_EQ(Freed, 0);
  EXPECT_EQ(ArrayAt(46)->ArrayLength(), 0);
  popped.reset();
  EXPECT_EQ(Freed, 1);
}

TEST_F(ArrayMethods, DeleteChecksTheIndexAndTheLastDeletedElement) {
  // The last deleted index is index + count - 1: 4 and 2 give 5, outside a length of 5. For index
  // 1 with the largest 64-bit count the sum is that same number, but adding 1 to the count first
  // would overflow. Index 5 fails even with count 0, while index 0 with count 0 is a valid
  // deletion of nothing.
  struct Case {
    // Kept at 64 bits because 4294967296 has zero in its low 32 bits; a narrowed index would
    // delete element 0 instead of failing.
    int64_t index;
    // When left out, one element is deleted: index 2 alone turns 0, 1, 2, 3, 4 into 0, 1, 3, 4.
    std::optional<int64_t> count;
    std::vector<int64_t> after;
    const char16_t* error;
  } cases[] = {
      {1, 2, {0, 3, 4}, nullptr},
      {2, std::nullopt, {0, 1, 3, 4}, nullptr},
      {0, 0, {0, 1, 2, 3, 4}, nullptr},
      {3, 2, {0, 1, 2}, nullptr},
      {4, 2, {0, 1, 2, 3, 4}, u"Upper bound exceeded! Index 5"},
      {5, 0, {0, 1, 2, 3, 4}, u"Upper bound exceeded! Index 5"},
      {-1, 1, {0, 1, 2, 3, 4}, u"Lower bound exceeded! Index -1"},
      {4294967296, 1, {0, 1, 2, 3, 4}, u"Upper bound exceeded! Index 4294967296"},
      {0, -1, {0, 1, 2, 3, 4}, u"Positive count expected (got -1)"},
      {1, 9223372036854775807, {0, 1, 2, 3, 4}, u"Upper bound exceeded! Index 9223372036854775807"},
  };
  for (const Case& c : cases) {
    Fill({0, 1, 2, 3, 4});
    auto node = MakeRef<TArrayDeleteExpr>(at, var, Int(c.index), Opt(c.count));
    Failure f = Fail([&] { node->Execute(*Exec); });
    EXPECT_EQ(f.message, c.error ? UnicodeString(c.error) : UnicodeString()) << c.index;
    if (c.error) {
      EXPECT_EQ(f.line, 12);
    }
    // Also checked for the failing rows: the bounds are tested before anything is removed, so an
    // error leaves the five elements in place.
    EXPECT_EQ(Values(), c.after) << c.index;
  }
  Fill({0});
  Failure f = Fail([&] { MakeRef<TArrayDeleteExpr>(at, var, Int(0), Int(-2))->Execute(*Exec); });
  EXPECT_FALSE(f.outOfBounds);  // a count error is a plain script error
}

TEST_F(ArrayMethods, CopyMakesANewArrayOfTheChosenElements) {
  // Without an index the copy starts at 0, and without a count it runs to the end. The last index,
  // index + count - 1, is checked too: 3 and 3 give 5, which is refused. Count 0 at index 2 ends
  // at 1 and yields an empty array, but at index 0 it ends at -1 and reports the lower bound,
  // unlike Delete.
  struct Case {
    std::optional<int64_t> index, count;
    std::vector<int64_t> copied;
    const char16_t* error;
  } cases[] = {
      {std::nullopt, std::nullopt, {0, 1, 2, 3, 4}, nullptr},
      {2, std::nullopt, {2, 3, 4}, nullptr},
      {1, 2, {1, 2}, nullptr},
      {4, 1, {4}, nullptr},
      {2, 0, {}, nullptr},
      {0, 0, {}, u"Lower bound exceeded! Index -1"},
      {5, std::nullopt, {}, u"Upper bound exceeded! Index 5"},
      {3, 3, {}, u"Upper bound exceeded! Index 5"},
      {-2, 1, {}, u"Lower bound exceeded! Index -2"},
      {1, -1, {}, u"Positive count expected (got -1)"},
  };
  for (const Case& c : cases) {
    Fill({0, 1, 2, 3, 4});
    auto node = MakeRef<TArrayCopyExpr>(at, var, Opt(c.index), Opt(c.count));
    Ref<TScriptObj> out;
    Failure f = Fail([&] { node->EvaluateObject(*Exec, out); });
    EXPECT_EQ(f.message, c.error ? UnicodeString(c.error) : UnicodeString());
    // A failed copy gives no object to inspect, so the checks below apply to the successful rows.
    if (c.error) continue;
    ASSERT_TRUE(out);
    auto* copy = static_cast<TScriptDynamicArray*>(out.get());
    EXPECT_NE(copy, arr.get());
    EXPECT_EQ(copy->ElementType(), Integer.get());
    EXPECT_EQ(Values(copy), c.copied);
  }
  // Copy of an empty array; the copy is independent of the original.
  Fill({});
  // The Variant returned by Evaluate owns the copy and lives until the end of this full
  // expression, so the length has to be read within it.
  EXPECT_EQ(static_cast<TScriptDynamicArray*>(
                MakeRef<TArrayCopyExpr>(at, var, nullptr, nullptr)->Evaluate(*Exec).AsObject())
                ->ArrayLength(),
            0);
  Fill({1, 2});
  Variant v;
  MakeRef<TArrayCopyExpr>(at, var, nullptr, nullptr)->EvaluateIntoVariant(*Exec, v);
  // `v` owns the copy, so the write of 9 goes to its cells while the original keeps 1 and 2.
  static_cast<TScriptDynamicArray*>(v.AsObject())->ElementCells(0)->SetInt(9);
  EXPECT_EQ(Values(), (std::vector<int64_t>{1, 2}));
}

TEST_F(ArrayMethods, IndexOfSearchesFromTheStart) {
  Fill({5, 7, 5});
  // A negative start acts as 0, so -3 still finds 7 at index 1. A start at or past the length
  // finds nothing and raises no error. 1099511627776 is 2^40, whose low 32 bits are zero: a
  // narrowed start would wrongly find the 5 at index 0.
  struct Case {
    int64_t value;
    std::optional<int64_t> start;
    int64_t found;
  } cases[] = {{5, std::nullopt, 0}, {5, 1, 2},  {5, 3, -1},          {7, -3, 1},
               {9, std::nullopt, -1}, {5, 4, -1}, {5, 1099511627776, -1}};
  for (const Case& c : cases) {
    auto node = MakeRef<TArrayIndexOfExpr>(*Prog, at, var, Int(c.value), Opt(c.start));
    EXPECT_EQ(node->EvaluateInteger(*Exec), c.found) << c.value;
  }

  // Variants compare by kind: 1.0 is not the Integer 1.
  auto variants = GlobalVar(Dynamic(VariantType.get()), 45);
  // Two numerically equal values of different kinds: the search for the Float must pass over index
  // 0 and return 1, while the search for the Integer stops at 0.
  ArrayAt(45)->AppendEmpty(1)->SetInt(1);
  ArrayAt(45)->AppendEmpty(1)->SetDouble(1.0);
  auto v = [&](Variant x) { return MakeRef<TLit>(VariantType.get(), std::move(x)); };
  EXPECT_EQ(MakeRef<TArrayIndexOfExpr>(*Prog, at, variants, v(Variant::Float(1.0)), nullptr)->EvaluateInteger(*Exec),
            1);
  EXPECT_EQ(MakeRef<TArrayIndexOfExpr>(*Prog, at, variants, v(Variant::Int(1)), nullptr)->EvaluateInteger(*Exec), 0);

  // Records compare all their cells.
  auto recs = RecordArray(44, 3);
  // The probe record fills cells 56 and 57, one for each field, and (2, 20) equals the record at
  // index 2.
  auto probe = GlobalVar(rec, 56);
  Cell(56).SetInt(2);
  Cell(57).SetInt(20);
  EXPECT_EQ(MakeRef<TArrayIndexOfExpr>(*Prog, at, recs, probe, nullptr)->EvaluateInteger(*Exec), 2);
  // Only the second field changes. A comparison that stopped after the first would still return 2.
  Cell(57).SetInt(21);
  EXPECT_EQ(MakeRef<TArrayIndexOfExpr>(*Prog, at, recs, probe, nullptr)->EvaluateInteger(*Exec), -1);

  // Routine values: the same routine, or the first empty one.
  auto* routineType = Own(MakeRef<TSourceFuncSymbol>(u"", rkProcedure, int16_t(0)));
  auto routines = GlobalVar(Dynamic(routineType), 47);
  auto f = MakeRef<TScriptObj>();
  // Elements 0 and 1 stay empty and only element 2 gets a routine. The empty search below starts
  // at 1, so it returns 1 and not 0.
  ArrayAt(47)->SetArrayLength(3);
  ArrayAt(47)->ElementCells(2)->SetObject(f.get());
  auto routine = [&](TScriptObj* o) { return MakeRef<TLit>(routineType, Variant::Obj(o)); };
  EXPECT_EQ(MakeRef<TArrayIndexOfExpr>(*Prog, at, routines, routine(f.get()), nullptr)->EvaluateInteger(*Exec), 2);
  EXPECT_EQ(MakeRef<TArrayIndexOfExpr>(*Prog, at, routines, routine(nullptr), Int(1))->EvaluateInteger(*Exec), 1);
}

TEST_F(ArrayMethods, InsertAppendsAtTheLengthAndChecksOtherIndexes) {
  // An index equal to the length is valid here, unlike in Delete: 3 appends to a three-element
  // array, and 4 is the first one refused.
  struct Case {
    int64_t index;
    std::vector<int64_t> after;
    const char16_t* error;
  } cases[] = {
      {0, {9, 1, 2, 3}, nullptr},
      {2, {1, 2, 9, 3}, nullptr},
      {3, {1, 2, 3, 9}, nullptr},
      {4, {1, 2, 3}, u"Upper bound exceeded! Index 4"},
      {-1, {1, 2, 3}, u"Lower bound exceeded! Index -1"},
  };
  for (const Case& c : cases) {
    Fill({1, 2, 3});
    Failure f = Fail([&] { MakeRef<TArrayInsertExpr>(at, var, Int(c.index), Int(9))->Execute(*Exec); });
    EXPECT_EQ(f.message, c.error ? UnicodeString(c.error) : UnicodeString()) << c.index;
    EXPECT_EQ(Values(), c.after) << c.index;
  }
  // The value is read before the array changes.
  Fill({1, 2, 3});
  // The inserted value is 3, the length before the insertion; reading it after making room would
  // give 4.
  MakeRef<TArrayInsertExpr>(at, var, Int(0), MakeRef<TArrayLengthExpr>(*Prog, var, 0))->Execute(*Exec);
  EXPECT_EQ(Values(), (std::vector<int64_t>{3, 1, 2, 3}));
  // A value that empties the array fails the index check made after it.
  auto shrink = MakeRef<TSideEffectInt>(Integer.get(), [&] {
    arr->SetArrayLength(0);
    return 5;
  });
  // Index 2 was valid when the call began, but the callback leaves a length of 0. Checking before
  // evaluating the value would let the insertion go ahead at a position that no longer exists.
  Failure f = Fail([&] { MakeRef<TArrayInsertExpr>(at, var, Int(2), shrink)->Execute(*Exec); });
  EXPECT_EQ(f.message, u"Upper bound exceeded! Index 2");

  // A record of the array itself, inserted in front of it.
  auto recs = RecordArray(44, 2);
  // Making room at the front moves the source record (1, 10) from index 1 to index 2, so its cells
  // must be copied first. Read afterwards, index 1 would hold (0, 0).
  MakeRef<TArrayInsertExpr>(at, recs, Int(0), TDynamicArrayExpr::Create(at, rec, recs, Int(1)))->Execute(*Exec);
  EXPECT_EQ(Values(ArrayAt(44)), (std::vector<int64_t>{1, 10, 0, 0, 1, 10}));
}

TEST_F(ArrayMethods, SwapAndReverseExchangeWholeElements) {
  auto recs = RecordArray(44, 3);
  MakeRef<TArraySwapExpr>(at, recs, Int(0), Int(2))->Execute(*Exec);
  EXPECT_EQ(Values(ArrayAt(44)), (std::vector<int64_t>{2, 20, 1, 10, 0, 0}));
  // With three elements only the outer pair changes places, so this undoes the swap above and the
  // middle record stays put.
  MakeRef<TArrayReverseExpr>(at, recs)->Execute(*Exec);
  EXPECT_EQ(Values(ArrayAt(44)), (std::vector<int64_t>{0, 0, 1, 10, 2, 20}));
  struct Case {
    int64_t i, j;
    const char16_t* error;
  } cases[] = {{0, 3, u"Upper bound exceeded! Index 3"},
               {-1, 0, u"Lower bound exceeded! Index -1"},
               {0, 4294967296, u"Upper bound exceeded! Index 4294967296"}};
  for (const Case& c : cases) {
    Failure f = Fail([&] { MakeRef<TArraySwapExpr>(at, recs, Int(c.i), Int(c.j))->Execute(*Exec); });
    EXPECT_EQ(f.message, c.error);
    EXPECT_EQ(f.line, 12);
  }
  // The three refused swaps must have changed nothing, which requires both indexes to be checked
  // before any cell moves.
  EXPECT_EQ(Values(ArrayAt(44)), (std::vector<int64_t>{0, 0, 1, 10, 2, 20}));
}

TEST_F(ArrayMethods, NewArrayBuildsEveryDimension) {
  TDynamicArraySymbol* matrix = Dynamic(intArray);
  Ref<TScriptObj> out;
  // One length is given per dimension, outermost first: two rows of three Integers each.
  MakeRef<TNewArrayExpr>(at, matrix, std::vector<Ref<TTypedExpr>>{Int(2), Int(3)})->EvaluateObject(*Exec, out);
  auto* outer = static_cast<TScriptDynamicArray*>(out.get());
  ASSERT_EQ(outer->ArrayLength(), 2);
  EXPECT_EQ(outer->ElementType(), intArray);
  auto* row0 = static_cast<TScriptDynamicArray*>(outer->Data[0].AsObject());
  auto* row1 = static_cast<TScriptDynamicArray*>(outer->Data[1].AsObject());
  ASSERT_TRUE(row0 && row1);
  // Rows must be separate objects; a shared one would make a write to one row show in the other.
  EXPECT_NE(row0, row1);
  EXPECT_EQ(Values(row0), (std::vector<int64_t>{0, 0, 0}));
  EXPECT_EQ(row1->ElementType(), Integer.get());

  // The inner length is evaluated for each row.
  int64_t next = 0;
  // Returns 1, 2 and 3 on successive reads, so row i must have length i + 1. A length read once
  // and reused would make the rows equally long.
  auto growing = MakeRef<TSideEffectInt>(Integer.get(), [&] { return ++next; });
  MakeRef<TNewArrayExpr>(at, matrix, std::vector<Ref<TTypedExpr>>{Int(3), growing})->EvaluateObject(*Exec, out);
  // `out` now holds another array, so the pointers taken from the first matrix, including the
  // rows, must not be used from here on.
  outer = static_cast<TScriptDynamicArray*>(out.get());
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_EQ(static_cast<TScriptDynamicArray*>(outer->Data[i].AsObject())->ArrayLength(), i + 1);

  // The dimension in the message counts from 0. With lengths 0 and -3 there are no rows, so the
  // inner length is not reached and no error is raised.
  struct Case {
    std::vector<int64_t> lengths;
    const char16_t* error;
  } cases[] = {{{-1}, u"Array length is incorrect (-1) for dimension 0"},
               {{2, -3}, u"Array length is incorrect (-3) for dimension 1"},
               {{0, -3}, nullptr}};
  for (const Case& c : cases) {
    std::vector<Ref<TTypedExpr>> lengths;
    for (int64_t n : c.lengths) lengths.push_back(Int(n));
    // The type must be nested as deeply as there are lengths: the plain Integer array for one, the
    // matrix for two.
    auto node = MakeRef<TNewArrayExpr>(at, c.lengths.size() == 1 ? intArray : matrix, lengths);
    Failure f = Fail([&] { node->Evaluate(*Exec); });
    EXPECT_EQ(f.message, c.error ? UnicodeString(c.error) : UnicodeString());
    if (c.error) {
      EXPECT_TRUE(f.outOfBounds);
    }
  }
}

}  // namespace
}  // namespace zym::testing

namespace zym::testing {
namespace {

// The array of a variable is used in place; an element's destructor that
// drops the array's last reference runs only once the node is done with it.
TEST_F(ArrayMethods, AnElementsDestructorMayDropTheArrayBeingChanged) {
  TDestructorStandIn destructors;
  TClassSymbol* c = Class(u"TC");
  Destroy(c);
  CountFrees(c);
  auto objs = GlobalVar(Dynamic(c), 48);
  // `fresh` gives up its reference when the lambda returns, leaving cell 48 as the array's only
  // owner. That is what allows the destructor callback to drop the last reference.
  auto fill = [&] {
    auto fresh = TScriptDynamicArray::Create(c);
    for (int i = 0; i < 3; ++i) fresh->AppendEmpty(1)->SetObject(New(c).get());
    Cell(48).SetObject(fresh.get());
  };
  // Runs while the node is still removing elements. Unless the node holds its own reference to the
  // array, clearing the cell here would free the data it is working on.
  destructors.OnDestroy = [&](TzymExecution&, TScriptObjInstance&) { Cell(48).SetObject(nullptr); };
  auto zero = GlobalVar(Integer.get(), 49);
  // The same variable serves as the index to delete and as the new length, so one node removes a
  // single element and the other removes the lot.
  Ref<TNoResultExpr> nodes[] = {MakeRef<TArrayDeleteExpr>(at, objs, zero, nullptr),
                                MakeRef<TArraySetLengthExpr>(at, objs, zero)};
  for (auto& node : nodes) {
    fill();
    node->Execute(*Exec);
    EXPECT_EQ(Cell(48).AsObject(), nullptr);
  }
  // Two rounds of three objects. Delete removes just one itself; the other two are freed when the
  // array goes, once the node lets go of it.
  EXPECT_EQ(Freed, 6);
  EXPECT_EQ(Objects.Count(), 0);
}

}  // namespace
}  // namespace zym::testing

namespace zym::testing {
namespace {

// Inside a run, an array error ends the run as a run-time message at the
// method's position, and the objects the run made are gone afterwards.
TEST(ArrayMethodsInARun, AnErrorBecomesAPositionedRunTimeMessage) {
  TRunWorld w;
  auto owner = MakeRef<TSymbolTable>();
  auto ints = MakeRef<TDynamicArraySymbol>(u"", w.Integer.get(), w.Integer.get());
  owner->AddSymbol(ints.get());
  auto sym = MakeRef<TDataSymbol>(u"a", ints.get());
  owner->AddSymbol(sym.get());
  // The variable needs its global cell reserved in the program before an execution is created and
  // statements address it.
  sym->SetFrameOffset(w.Prog->ReserveGlobalCells(1));
  sym->SetNestLevel(0);
  auto var = TVarExpr::Create(sym.get());
  auto five = MakeRef<TLit>(w.Integer.get(), Variant::Int(5));
  auto two = MakeRef<TLit>(w.Integer.get(), Variant::Int(2));
  auto four = MakeRef<TLit>(w.Integer.get(), Variant::Int(4));
  // The first statement gives the variable its default array during the run; SetLength and Delete
  // below need an array in that cell. The lambda captures by reference, so `ints` and `var` must
  // live until the run has ended.
  w.Add(w.At(1, 1), [&](TzymExecution& e) { ints->FillDefault(var->DataPointer(e)); });
  w.Main().AddStatement(MakeRef<TArraySetLengthExpr>(w.At(2, 3), var, five));
  w.Main().AddStatement(MakeRef<TArrayDeleteExpr>(w.At(3, 3), var, four, two));
  auto exec = w.NewExec();
  exec->RunWhole();
  // Asserted, not just expected, because the next line reads message 0.
  ASSERT_EQ(exec->Msgs().Count(), 1);
  auto* msg = static_cast<TScriptMessage*>(exec->Msgs().Msgs(0));
  EXPECT_EQ(msg->Text(), u"Upper bound exceeded! Index 5");
  EXPECT_EQ(msg->Pos().Line, 3);
  EXPECT_EQ(msg->Pos().Column, 3);
  // The array was still held by the global variable when the error ended the run, so the count
  // reaches 0 only if global cells are released on that path too.
  EXPECT_EQ(exec->LiveObjectCount(), 0);
}

}  // namespace
}  // namespace zym::testing
