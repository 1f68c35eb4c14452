// Dynamic-array storage: resizing with defaults, insertion, deletion,
// swapping, reversal, copies, appends, shared blocks and the searches.
#include <gtest/gtest.h>

#include <limits>

#include "object_fixture.h"

namespace zym::testing {
namespace {

// Exercises the script dynamic array directly on its storage and compares the outcome with plain
// vectors. An array is a flat run of cells, with each element taking as many cells as its type
// needs, so the tests use both one-cell integers and two-cell records to catch moves that split an
// element. Ints and Values serve the first kind, Records and Tags the second. Objects stored in
// records are counted in Freed when they die, which shows whether a dropped element gave up its
// reference. The last test runs a long random sequence against a vector model.
struct DynArray : ::testing::Test, TObjectFixture {
  // A record of an Integer and an object of class TC.
  DynArray() {
    // The class and record symbols already exist here, since default member initialisers run
    // before the constructor body.
    CountFrees(cls);
    AddField(cls, u"n", Integer.get());
  }
  Ref<TScriptDynamicArray> Ints(std::vector<int64_t> values) {
    auto a = TScriptDynamicArray::Create(Integer.get());
    a->SetArrayLength(int32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i) a->ElementCells(int32_t(i))->SetInt(values[i]);
    return a;
  }
  static std::vector<int64_t> Values(const TScriptDynamicArray& a) {
    std::vector<int64_t> out;
    // Walks cells, not elements, so it suits one-cell element types; a record array would list
    // every field.
    for (int32_t i = 0; i < a.ArrayLength() * a.ElementSize(); ++i) out.push_back(a.Data[i].ToInt64());
    return out;
  }
  // Records (tag, object) with tags 0, 1, ...
  Ref<TScriptDynamicArray> Records(int n) {
    auto a = TScriptDynamicArray::Create(pair);
    a->SetArrayLength(n);
    for (int i = 0; i < n; ++i) {
      a->ElementCells(i)[0].SetInt(i);
      // The temporary reference from New ends with this statement. The array cell is then the
      // object's holder, and dropping the element frees the object.
      a->ElementCells(i)[1].SetObject(New(cls).get());
    }
    return a;
  }
  static std::vector<int64_t> Tags(const TScriptDynamicArray& a) {
    std::vector<int64_t> out;
    for (int32_t i = 0; i < a.ArrayLength(); ++i) out.push_back(a.ElementCells(i)[0].ToInt64());
    return out;
  }

  // Must stay declared before the record symbol, whose initialiser uses this class as a field
  // type.
  TClassSymbol* cls = Class(u"TC");
  TRecordSymbol* pair = Record({{u"tag", Integer.get()}, {u"obj", cls}});
};

TEST_F(DynArray, SetLengthFillsWholeRecordsAndReleasesDroppedOnes) {
  TRecordSymbol* rec = Record({{u"i", Integer.get()}, {u"s", String.get()}});
  auto a = TScriptDynamicArray::Create(rec);
  EXPECT_EQ(a->ElementSize(), 2);
  a->SetArrayLength(3);
  ASSERT_EQ(a->Data.Length(), 6);
  // Three records of two cells alternate, so even cells are the Integer field and odd cells the
  // String field.
  for (int32_t c = 0; c < 6; ++c) EXPECT_EQ(a->Data[c].vt, c % 2 ? varString : varInt64) << c;

  auto recs = Records(3);
  EXPECT_EQ(Objects.Count(), 3);
  recs->SetArrayLength(1);
  EXPECT_EQ(recs->Data.Length(), 2);
  // Going from three records to one drops two elements, and their objects die with them.
  EXPECT_EQ(Freed, 2);
  EXPECT_EQ(Tags(*recs), std::vector<int64_t>{0});
  recs->SetArrayLength(2);
  // This position held tag 1 before the shrink, so reading 0 shows that regrown elements are
  // filled afresh and old contents do not reappear.
  EXPECT_EQ(recs->ElementCells(1)[0].ToInt64(), 0);
  EXPECT_EQ(recs->ElementCells(1)[1].vt, varUnknown);
  EXPECT_EQ(recs->ElementCells(1)[1].AsObject(), nullptr);

  // Arrays of arrays get a new empty array per element.
  auto nested = TScriptDynamicArray::Create(Dynamic(Integer.get()));
  nested->SetArrayLength(2);
  EXPECT_NE(nested->Data[0].AsObject(), nullptr);
  // Each element needs an array of its own; one shared default would make a write to one element
  // show in the other.
  EXPECT_NE(nested->Data[0].AsObject(), nested->Data[1].AsObject());
}

TEST_F(DynArray, SizesBeyondTheCellLimitAreRefusedAndLeaveTheArrayAlone) {
  auto a = Records(2);
  // With two cells per record this asks for 4294967294 cells, more than a 32-bit signed count
  // holds. The refusal must come before any cell is touched.
  EXPECT_THROW(a->SetArrayLength(2147483647), EDataSizeExceeded);
  EXPECT_EQ(a->ArrayLength(), 2);
  EXPECT_EQ(Tags(*a), (std::vector<int64_t>{0, 1}));
}

TEST_F(DynArray, InsertDeleteSwapAndReverseMoveWholeElements) {
  auto a = Ints({0, 1, 2, 3, 4});
  // The arguments are a start index and a count, so the values 1 and 2 go.
  a->DeleteElements(1, 2);
  EXPECT_EQ(Values(*a), (std::vector<int64_t>{0, 3, 4}));
  a->InsertElement(1);
  EXPECT_EQ(Values(*a), (std::vector<int64_t>{0, 0, 3, 4}));
  // An index equal to the length is allowed and appends.
  a->InsertElement(4);
  EXPECT_EQ(Values(*a), (std::vector<int64_t>{0, 0, 3, 4, 0}));
  // A zero count is a valid request that changes nothing.
  a->DeleteElements(0, 0);
  EXPECT_EQ(a->ArrayLength(), 5);

  auto r = Records(5);
  // A plain pointer without a reference of its own: the array keeps the object alive, and the
  // pointer serves to follow it through the moves.
  TScriptObj* obj0 = static_cast<TScriptObj*>(r->ElementCells(0)[1].AsObject());
  r->SwapElements(0, 4);
  EXPECT_EQ(Tags(*r), (std::vector<int64_t>{4, 1, 2, 3, 0}));
  EXPECT_EQ(r->ElementCells(4)[1].AsObject(), obj0);
  r->Reverse();
  EXPECT_EQ(Tags(*r), (std::vector<int64_t>{0, 3, 2, 1, 4}));
  // The object arrives at index 0 together with tag 0, so both cells of the record moved.
  EXPECT_EQ(r->ElementCells(0)[1].AsObject(), obj0);
  r->InsertElement(2);
  EXPECT_EQ(Tags(*r), (std::vector<int64_t>{0, 3, 0, 2, 1, 4}));
  EXPECT_EQ(r->ElementCells(2)[1].AsObject(), nullptr);
  r->DeleteElements(3, 3);
  EXPECT_EQ(Tags(*r), (std::vector<int64_t>{0, 3, 0}));
  // The three deleted records account for all the frees: swapping, reversing and inserting
  // released nothing.
  EXPECT_EQ(Freed, 3);

  struct Case {
    // Covers empty, single, even and odd lengths; with an odd length the middle element stays
    // where it is.
    std::vector<int64_t> in, reversed;
  } cases[] = {{{}, {}}, {{7}, {7}}, {{1, 2}, {2, 1}}, {{1, 2, 3}, {3, 2, 1}}, {{1, 2, 3, 4}, {4, 3, 2, 1}}};
  for (const Case& c : cases) {
    auto x = Ints(c.in);
    x->Reverse();
    EXPECT_EQ(Values(*x), c.reversed);
  }
}

// An element's object whose destructor looks at the array finds it
// consistent: the cells are released only after the array shrank.
TEST_F(DynArray, ReleasedElementsSeeTheArrayAlreadyChanged) {
  TDestructorStandIn destructors;
  Destroy(cls);
  auto a = Records(4);
  std::vector<int32_t> lengths;
  destructors.OnDestroy = [&](TzymExecution&, TScriptObjInstance&) {
    lengths.push_back(a->ArrayLength());
    // The surviving elements must be readable from inside a destructor, with no half-moved cells.
    for (int32_t i = 0; i < a->ArrayLength(); ++i) EXPECT_EQ(a->ElementCells(i)[0].vt, varInt64);
  };
  a->DeleteElements(1, 2);
  a->SetArrayLength(1);
  // Deleting two of four elements runs two destructors that both see length 2. Shrinking to one
  // then runs a third, which sees length 1.
  EXPECT_EQ(lengths, (std::vector<int32_t>{2, 2, 1}));
  EXPECT_EQ(Tags(*a), std::vector<int64_t>{0});
  // The vector of lengths is declared after the array and so is destroyed before it. A hook left
  // in place would still write to that vector when the last object goes.
  destructors.OnDestroy = nullptr;  // `a` itself goes next
}

TEST_F(DynArray, CopiesAppendsAndSharedBlocks) {
  auto src = Ints({10, 11, 12, 13});
  auto copy = TScriptDynamicArray::Create(Integer.get());
  // Takes a start index and a count: two elements from index 1 are 11 and 12.
  copy->CopyFrom(*src, 1, 2);
  EXPECT_EQ(Values(*copy), (std::vector<int64_t>{11, 12}));
  copy->ElementCells(0)->SetInt(99);
  EXPECT_EQ(Values(*src), (std::vector<int64_t>{10, 11, 12, 13}));
  // Copying nothing still replaces the old contents, so the array ends up empty.
  copy->CopyFrom(*src, 0, 0);
  EXPECT_EQ(copy->ArrayLength(), 0);

  copy->AddArray(*src);
  copy->AddArray(*TScriptDynamicArray::Create(Integer.get()));
  EXPECT_EQ(Values(*copy), (std::vector<int64_t>{10, 11, 12, 13}));
  // The source grows while it is being read, so the append must take the original four elements
  // and not follow the new length.
  copy->AddArray(*copy);  // itself
  EXPECT_EQ(Values(*copy), (std::vector<int64_t>{10, 11, 12, 13, 10, 11, 12, 13}));

  // A block taken over is shared: writes through either holder are seen by
  // both; resizing makes the array's own copy.
  TData cells(3);
  for (int32_t i = 0; i < 3; ++i) cells[i].SetInt(i);
  auto shared = TScriptDynamicArray::Create(Integer.get());
  shared->ReplaceData(cells);
  EXPECT_EQ(shared->ArrayLength(), 3);
  EXPECT_TRUE(shared->SharedCells().SameBlock(cells));
  cells[0].SetInt(42);
  EXPECT_EQ(shared->ElementCells(0)->ToInt64(), 42);
  // The array has to separate from the shared block before it moves cells. The other holder keeps
  // all three, including the 42 that is deleted here.
  shared->DeleteElements(0, 1);
  EXPECT_EQ(Values(*shared), (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(cells.Length(), 3);
  EXPECT_EQ(cells[0].ToInt64(), 42);
  shared->SetArrayLength(4);
  EXPECT_EQ(cells.Length(), 3);

  auto records = TScriptDynamicArray::Create(pair);
  records->ReplaceData(TData(5));
  // Five cells make two whole records; the odd cell left over does not count as an element.
  EXPECT_EQ(records->ArrayLength(), 2);  // cells div element size
}

TEST_F(DynArray, AppendingManyElementsOneByOneKeepsEachValue) {
  auto a = TScriptDynamicArray::Create(Integer.get());
  // The returned pointer is used at once, since a later append may move the cells.
  for (int i = 0; i < 100000; ++i) a->AppendEmpty(1)->SetInt(i);
  ASSERT_EQ(a->ArrayLength(), 100000);
  EXPECT_EQ(a->ElementCells(0)->ToInt64(), 0);
  EXPECT_EQ(a->ElementCells(99999)->ToInt64(), 99999);
  // Its own cells as the source of an append.
  a->AddCells(a->ElementCells(1), 2);
  // The source cells lay inside the array's own block, which growth may replace, so their values
  // have to survive the move.
  EXPECT_EQ(a->ElementCells(100000)->ToInt64(), 1);
  EXPECT_EQ(a->ElementCells(100001)->ToInt64(), 2);
}

TEST_F(DynArray, SearchesCompareCellsByKindAndHonourTheStart) {
  auto ints = Ints({5, 7, 5});
  struct Case {
    int64_t value;
    int32_t start;
    int32_t found;
  } cases[] = {{5, 0, 0}, {5, 1, 2}, {5, 3, -1}, {5, 100, -1}, {5, -4, 0}, {9, 0, -1}, {7, 1, 1}, {7, 2, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(ints->FindValue(Variant::Int(c.value), c.start), c.found) << c.value << " from " << c.start;

  auto variants = TScriptDynamicArray::Create(VariantType.get());
  variants->SetArrayLength(3);
  variants->ElementCells(0)->SetInt(1);
  variants->ElementCells(1)->SetDouble(1.0);
  variants->ElementCells(2)->SetString(UnicodeString(u"1"));
  // Index 0 holds the integer 1, which is numerically equal but of another kind, so the search
  // passes it and stops at the float.
  EXPECT_EQ(variants->FindValue(Variant::Float(1.0), 0), 1);
  EXPECT_EQ(variants->FindValue(Variant::Int(1), 0), 0);
  EXPECT_EQ(variants->FindValue(Variant::Str(UnicodeString(u"1")), 0), 2);
  EXPECT_EQ(variants->FindValue(Variant::Bool(true), 0), -1);

  // Doubles compare numerically: NaN finds nothing, -0.0 finds 0.0.
  auto floats = TScriptDynamicArray::Create(Float.get());
  floats->SetArrayLength(2);
  // Element 0 keeps its default 0.0, which the -0.0 search below has to find.
  floats->ElementCells(1)->SetDouble(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(floats->FindValue(Variant::Float(std::numeric_limits<double>::quiet_NaN()), 0), -1);
  EXPECT_EQ(floats->FindValue(Variant::Float(-0.0), 0), 0);
  // An integer zero does not match a float zero, even in an array of floats.
  EXPECT_EQ(floats->FindValue(Variant::Int(0), 0), -1);

  auto recs = Records(3);
  // One probe cell for each cell of the record, in field order.
  Variant probe[2];
  probe[0].SetInt(2);
  probe[1] = recs->ElementCells(2)[1];
  EXPECT_EQ(recs->FindCells(probe, 0), 2);
  EXPECT_EQ(recs->FindCells(probe, 3), -1);
  probe[1].SetObject(nullptr);
  // The tag still matches element 2 but the object does not; a record is found when all its cells
  // agree.
  EXPECT_EQ(recs->FindCells(probe, 0), -1);
  // A single value cannot be compared with a two-cell element, so this search demands elements of
  // one cell.
  ExpectAssertion([&] { recs->FindValue(Variant::Int(0), 0); }, u"zymExprs");
}

TEST_F(DynArray, RoutineSearchesUseTheRoutineTestOrFindAnEmptyReference) {
  auto routineType = Own(MakeRef<TSourceFuncSymbol>(u"", rkProcedure, int16_t(0)));
  auto a = TScriptDynamicArray::Create(routineType);
  a->SetArrayLength(4);
  auto f = MakeRef<TScriptObj>();
  auto g = MakeRef<TScriptObj>();
  a->ElementCells(0)->SetObject(f.get());
  a->ElementCells(2)->SetObject(g.get());
  a->ElementCells(3)->SetObject(g.get());
  // The elements are now f, empty, g, g, which explains the indexes expected below.
  a->ElementCells(1)->SetObject(nullptr);
  EXPECT_EQ(a->FindRoutineValue(Variant::Obj(g.get()), 0), 2);
  EXPECT_EQ(a->FindRoutineValue(Variant::Obj(g.get()), 3), 3);
  EXPECT_EQ(a->FindRoutineValue(Variant::Obj(nullptr), 0), 1);
  EXPECT_EQ(a->FindRoutineValue(Variant::Obj(nullptr), 2), -1);

  // The installed test decides what is the same routine.
  SetSameRoutineTest([](TRefCountedObject*, TRefCountedObject*) { return true; });
  // With a test that accepts any pair, the search for g already stops at f in element 0.
  EXPECT_EQ(a->FindRoutineValue(Variant::Obj(g.get()), 0), 0);
  // The setter names no array, so the test is not tied to this one and has to be removed before it
  // reaches other searches.
  SetSameRoutineTest(nullptr);
  EXPECT_EQ(a->FindRoutineValue(Variant::Obj(g.get()), 0), 2);
}

}  // namespace
}  // namespace zym::testing

namespace zym::testing {
namespace {

// Deleting down to nothing keeps the block for the next push; SetLength(0)
// gives it up, and a block shared with another holder stays intact for it.
TEST_F(DynArray, EmptyingByDeleteKeepsTheBlockClearingDropsIt) {
  auto a = Ints({1, 2});
  // Kept for its address alone, to tell whether later steps still use the same block.
  CellBlock* block = a->Data.Block();
  a->DeleteElements(0, 2);
  EXPECT_EQ(a->ArrayLength(), 0);
  EXPECT_EQ(a->Data.Length(), 0);
  EXPECT_EQ(a->Data.Block(), block);
  a->AppendEmpty(1)->SetInt(5);
  EXPECT_EQ(a->Data.Block(), block);
  EXPECT_EQ(Values(*a), std::vector<int64_t>{5});

  // Adds a second holder, so giving up the block below must leave this one's cell untouched.
  TData other = a->SharedCells();
  a->SetArrayLength(0);
  EXPECT_EQ(a->Data.Block(), nullptr);
  ASSERT_EQ(other.Length(), 1);
  EXPECT_EQ(other[0].ToInt64(), 5);
  auto recs = Records(2);
  recs->SetArrayLength(0);
  // Clearing the whole array releases the objects of all its elements.
  EXPECT_EQ(Freed, 2);
}

}  // namespace
}  // namespace zym::testing

namespace zym::testing {
namespace {

// Random storage operations on an array of (Integer, String) records,
// checked against a vector after each step.
TEST_F(DynArray, RandomOperationsMatchAVectorModel) {
  TRecordSymbol* rec = Record({{u"n", Integer.get()}, {u"s", String.get()}});
  auto a = TScriptDynamicArray::Create(rec);
  std::vector<std::pair<int64_t, std::u16string>> model;
  // A fixed seed makes each run repeat the same steps, so a reported step number can be replayed.
  // It must not be zero, because the shifts and xors below would then yield zero forever.
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto next = [&](uint64_t bound) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return bound ? seed % bound : 0;
  };
  int64_t tag = 0;
  // Writes the same new record to both sides; element i must already exist in the array and in the
  // model.
  auto set = [&](int32_t i) {
    ++tag;
    // The length cycles through 0 to 4 and the letter through the alphabet: tag 7 gives "hh", tag
    // 10 an empty string.
    std::u16string s(size_t(tag % 5), u'a' + char16_t(tag % 26));
    a->ElementCells(i)[0].SetInt(tag);
    a->ElementCells(i)[1].SetString(UnicodeString(s));
    model[size_t(i)] = {tag, s};
  };
  for (int step = 0; step < 4000; ++step) {
    const int32_t n = int32_t(model.size());
    switch (next(8)) {
      case 0: {  // SetLength
        const int32_t len = int32_t(next(40));
        a->SetArrayLength(len);
        model.resize(size_t(len), {0, u""});
        break;
      }
      case 1: {  // Insert then set
        // The bound is n + 1, so inserting at the end is among the cases and an empty array can be
        // used too.
        const int32_t at = int32_t(next(uint64_t(n) + 1));
        a->InsertElement(at);
        model.insert(model.begin() + at, {0, u""});
        set(at);
        break;
      }
      case 2:
        if (n > 0) {  // Delete
          const int32_t at = int32_t(next(uint64_t(n)));
          // The count runs from 0 to all elements from the start on, so it never reaches past the
          // end.
          const int32_t count = int32_t(next(uint64_t(n - at) + 1));
          a->DeleteElements(at, count);
          model.erase(model.begin() + at, model.begin() + at + count);
        }
        break;
      case 3:
        if (n > 0) {  // Swap
          const int32_t i = int32_t(next(uint64_t(n))), j = int32_t(next(uint64_t(n)));
          a->SwapElements(i, j);
          std::swap(model[size_t(i)], model[size_t(j)]);
        }
        break;
      case 4:
        a->Reverse();
        std::reverse(model.begin(), model.end());
        break;
      case 5:
        // Adding an array to itself doubles it; the limit keeps repeated doubling from growing
        // without bound.
        if (n < 200) {  // Add itself
          a->AddArray(*a);
          // A vector may not insert a range of itself, so the model goes through a copy.
          const auto before = model;
          model.insert(model.end(), before.begin(), before.end());
        }
        break;
      case 6:
        if (n > 0) {  // Copy a slice of a copy back
          auto copy = TScriptDynamicArray::Create(rec);
          const int32_t at = int32_t(next(uint64_t(n)));
          const int32_t count = int32_t(next(uint64_t(n - at) + 1));
          copy->CopyFrom(*a, at, count);
          // Hands over a fresh copy of the cells, so the block is not shared with the temporary
          // array.
          a->ReplaceData(copy->Data.Copy());
          model = std::vector<std::pair<int64_t, std::u16string>>(model.begin() + at, model.begin() + at + count);
        }
        break;
      default: {  // Append then set
        a->AppendEmpty(1);
        model.push_back({0, u""});
        set(int32_t(model.size()) - 1);
        break;
      }
    }
    ASSERT_EQ(a->ArrayLength(), int32_t(model.size())) << "step " << step;
    // Each record takes two cells, so this catches a cell count that drifts from the element
    // count.
    ASSERT_EQ(a->Data.Length(), 2 * a->ArrayLength()) << "step " << step;
    for (int32_t i = 0; i < a->ArrayLength(); ++i) {
      // Checking the kind first catches a cell that was cleared or swapped with a string cell
      // before its value is converted.
      ASSERT_EQ(a->ElementCells(i)[0].vt, varInt64) << "step " << step;
      ASSERT_EQ(a->ElementCells(i)[0].ToInt64(), model[size_t(i)].first) << "step " << step;
      ASSERT_EQ(std::u16string(a->ElementCells(i)[1].StringView()), model[size_t(i)].second) << "step " << step;
    }
  }
}

}  // namespace
}  // namespace zym::testing
