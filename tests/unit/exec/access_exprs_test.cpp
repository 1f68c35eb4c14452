// Record fields, array elements with their bound checks, open arrays,
// character stores, array constants and record literals.
#include "data_fixture.h"

using namespace zym;
using namespace zym::testing;

namespace {

// These tests build expression nodes by hand over a data fixture and check which cells they read
// and write, which errors they raise and whether they accept assignment. Each test lays out types
// with the fixture, binds variables to fixed cell numbers, wraps them in field or element nodes,
// and compares the result with the raw cells. Address nodes nest, so a field of an element of a
// field resolves through its base down to one cell. Array constants follow a different path:
// elements are added, the constant is settled to give it a type and cells, and only then is it
// evaluated. Errors are compared by their exact text.
TEST(AccessExprs, RecordFieldsAddressTheirCells) {
  TDataFixture f;
  auto* inner = f.Record({{u"x", f.Float.get()}, {u"y", f.Float.get()}});
  // Fields are laid end to end from cell 10: name is 10, pos takes 11 and 12, flag is 13. So pos.y
  // is 10 + 1 + 1 = 12.
  auto* outer = f.Record({{u"name", f.String.get()}, {u"pos", inner}, {u"flag", f.Boolean.get()}});
  auto v = TVarExpr::Create(f.Var(outer, 10));
  f.Init(*v);
  auto pos = TRecordExpr::Create(NullPos, v, f.Field(outer, u"pos"));
  auto y = TRecordExpr::Create(NullPos, pos, f.Field(inner, u"y"));
  auto flag = TRecordExpr::Create(NullPos, v, f.Field(outer, u"flag"));
  EXPECT_EQ(UnicodeString(y->ClassName()), u"TRecordExpr");
  y->AssignFloat(*f.Exec, 2.5);
  // The right side is read in full before the node is written, so 2.5 is doubled and 5.0 lands in
  // the same cell.
  y->AssignFromExpr(*f.Exec, *f.Flt(y->EvaluateFloat(*f.Exec) * 2));
  flag->AssignBoolean(*f.Exec, true);
  EXPECT_EQ(f.Cell(12).VType(), varDouble);
  EXPECT_EQ(f.Cell(12).AsFloat(), 5.0);
  // The neighbour x still holds the default from Init, which shows that writing y did not spill
  // into the cell before it.
  EXPECT_EQ(f.Cell(11).AsFloat(), 0.0);
  EXPECT_TRUE(f.Cell(13).AsBool());
  EXPECT_EQ(pos->DataPointer(*f.Exec).p, &f.Cell(11));
  EXPECT_TRUE(y->CanWrite());
}

TEST(AccessExprs, FieldOfAConstParameterIsReadOnly) {
  TDataFixture f;
  auto* rec = f.Record({{u"a", f.Integer.get()}, {u"b", f.Integer.get()}});
  rec->FillDefault({&f.Cell(1), nullptr});
  // The parameter's own cell 0 holds only a reference; the record itself sits in cells 1 and 2,
  // filled with defaults just before. Reading b therefore has to follow the reference and yields
  // 0.
  f.Cell(0) = Variant::StackRef(&f.Cell(1));
  auto p = TConstParamExpr::Create(f.Var(rec, 0));
  auto b = TRecordExpr::Create(NullPos, p, f.Field(rec, u"b"));
  // The field has no read-only mark of its own; it takes the answer from its base, and an
  // assignment is refused with an error naming the field's class.
  EXPECT_FALSE(b->CanWrite());
  EXPECT_EQ(b->EvaluateInteger(*f.Exec), 0);
  EXPECT_EQ(f.ErrorOf([&] { b->AssignInteger(*f.Exec, 1); }), u"Cannot assign to TRecordExpr");
}

struct BoundCase {
  int64_t index;
  const char16_t* error;  // empty: in bounds
  int32_t cell;           // the element's cell when in bounds
};

// array [1..3] of Integer at cells 20..22; each index is given as a
// constant and as an Integer variable (cell 40), which is read in place.
TEST(AccessExprs, StaticArrayBounds) {
  TDataFixture f;
  auto* arr = f.Static(f.Integer.get(), 1, 3);
  auto v = TVarExpr::Create(f.Var(arr, 20));
  f.Init(*v);
  auto iv = TVarExpr::Create(f.Var(f.Integer.get(), 40));
  f.Init(*iv);
  // The second half of each case is meant to go through this exact class, so the test stops here
  // if Create picks another one for an Integer variable.
  ASSERT_TRUE(IsExactly<TIntVarExpr>(*iv));
  // In bounds the cell is 20 + (index - 1), so index 3 gives cell 22. Out of bounds the cell
  // column is unused and stays 0.
  BoundCase cases[] = {
      {1, u"", 20},
      {3, u"", 22},
      {0, u"Lower bound exceeded! Index 0", 0},
      {4, u"Upper bound exceeded! Index 4", 0},
      {-2147483647 - 1, u"Lower bound exceeded! Index -2147483648", 0},
      {2147483647, u"Upper bound exceeded! Index 2147483647", 0},
      // The whole 64-bit index counts: 2^32 + 2 is not 2.
      {(int64_t(1) << 32) + 2, u"Upper bound exceeded! Index 4294967298", 0},
      {(int64_t(1) << 32), u"Upper bound exceeded! Index 4294967296", 0},
      {-(int64_t(1) << 32) + 2, u"Lower bound exceeded! Index -4294967294", 0},
      {INT64_MIN, u"Lower bound exceeded! Index -9223372036854775808", 0},
      {INT64_MAX, u"Upper bound exceeded! Index 9223372036854775807", 0},
  };
  for (auto& c : cases) {
    // The variable node reads cell 40 when it is evaluated, so the index must be stored before
    // either element is used.
    f.Cell(40).SetInt(c.index);
    for (const Ref<TTypedExpr>& index : {f.Int(c.index), Ref<TTypedExpr>(iv)}) {
      SCOPED_TRACE(UnicodeString(index->ClassName()).ToUtf8());
      auto el = TStaticArrayExpr::Create(NullPos, arr, v, index);
      EXPECT_EQ(UnicodeString(el->ClassName()), u"TStaticArrayExpr");
      // Both passes write the same number to the same cell. Without this reset the second pass
      // could succeed on the value left by the first.
      if (!*c.error) f.Cell(c.cell).SetInt(0);
      UnicodeString err = f.ErrorOf([&] { el->AssignInteger(*f.Exec, c.index); });
      EXPECT_EQ(err, c.error) << c.index;
      if (err.IsEmpty()) {
        EXPECT_EQ(f.Cell(c.cell).AsInt(), c.index);
        EXPECT_EQ(el->EvaluateInteger(*f.Exec), c.index);
      } else {
        // Reading must raise the same error as writing, since both go through the bound check.
        EXPECT_EQ(f.ErrorOf([&] { el->EvaluateInteger(*f.Exec); }), c.error);
      }
    }
  }
}

// Elements of two cells, nested in a record, written through a field of the
// element: the offset is (index - low) x element size + field offset.
TEST(AccessExprs, ArrayOfRecordsInsideARecord) {
  TDataFixture f;
  auto* pt = f.Record({{u"x", f.Float.get()}, {u"y", f.Float.get()}});
  auto* arr = f.Static(pt, -1, 1);
  // With the record at cell 30, n is 30 and pts covers 31 to 36. For i = 0 the y cell is 31 + (0 -
  // -1) x 2 + 1 = 34.
  auto* holder = f.Record({{u"n", f.Integer.get()}, {u"pts", arr}});
  auto v = TVarExpr::Create(f.Var(holder, 30));
  f.Init(*v);
  auto pts = TRecordExpr::Create(NullPos, v, f.Field(holder, u"pts"));
  for (int i = -1; i <= 1; ++i) {
    auto el = TStaticArrayExpr::Create(NullPos, arr, pts, f.Int(i));
    auto y = TRecordExpr::Create(NullPos, el, f.Field(pt, u"y"));
    y->AssignFloat(*f.Exec, i * 10.0);
  }
  EXPECT_EQ(f.Cell(31 + 1).AsFloat(), -10.0);
  EXPECT_EQ(f.Cell(31 + 3).AsFloat(), 0.0);
  EXPECT_EQ(f.Cell(31 + 5).AsFloat(), 10.0);
  // This is x of the last element, between two written y cells, and it must keep its default.
  EXPECT_EQ(f.Cell(31 + 4).AsFloat(), 0.0);
}

// r.pts[i].y and r.pts[i] over every kind of base: a global, a local, a var
// parameter referring to a stack cell and one referring to a heap block, a
// const parameter. Each lands on the same cell of the storage.
TEST(AccessExprs, FieldsAndElementsOverEveryBase) {
  TDataFixture f;
  auto* pt = f.Record({{u"x", f.Float.get()}, {u"y", f.Float.get()}});
  auto* arr = f.Static(pt, 1, 3);
  auto* holder = f.Record({{u"n", f.Integer.get()}, {u"pts", arr}});
  TStackMixIn& st = f.Exec->Stack;
  // Two spare cells come before the record so that it starts at offset 2. A reference that dropped
  // its offset would then miss the expected address.
  TData heap(holder->Size() + 2);
  holder->FillDefault({heap.Cells() + 2, nullptr});
  holder->FillDefault({&f.Cell(0), nullptr});  // the global
  // Both parameter cells are reserved before the frame is entered, which puts them just below its
  // base, at offsets -2 and -1. The first refers to the global record, the second to the heap one.
  st.Reserve(2)[0] = Variant::StackRef(&f.Cell(0));
  st.Cells[TDataFixture::kGlobals + 1] = Variant::BlockRef(heap.Block(), 2);
  int32_t old = st.EnterFrame(0);
  // The local is reserved after EnterFrame, so it starts at the frame base and is addressed with
  // offset 0.
  holder->FillDefault({st.Reserve(holder->Size()), nullptr});  // the local
  struct {
    TDataSymbol* sym;
    bool param, isConst;
    Variant* storage;
  } cases[] = {
      {f.Var(holder, 0, 0), false, false, &f.Cell(0)},
      {f.Var(holder, 0, 1), false, false, st.FrameBaseRef},
      {f.Var(holder, -2, 1), true, false, &f.Cell(0)},
      {f.Var(holder, -1, 1), true, false, heap.Cells() + 2},
      {f.Var(holder, -1, 1), true, true, heap.Cells() + 2},
  };
  // Each writable case stores a new number, 1 to 4, so a value left by an earlier case can't pass
  // for a fresh one.
  double value = 1.0;
  for (auto& c : cases) {
    Ref<TDataExpr> base = !c.param     ? TVarExpr::Create(c.sym)
                          : c.isConst ? TConstParamExpr::Create(c.sym)
                                      : TVarParamExpr::Create(c.sym);
    auto pts = TRecordExpr::Create(NullPos, base, f.Field(holder, u"pts"));
    auto el = TStaticArrayExpr::Create(NullPos, arr, pts, f.Int(3));
    auto y = TRecordExpr::Create(NullPos, el, f.Field(pt, u"y"));
    // Element 3 starts after n and two elements of two cells, 1 + 4, and y adds one more: storage
    // cell 6, the one checked directly below.
    EXPECT_EQ(y->DataPointer(*f.Exec).p, c.storage + 1 + 4 + 1);
    EXPECT_EQ(el->DataPointer(*f.Exec).p, c.storage + 1 + 4);
    EXPECT_EQ(y->CanWrite(), !c.isConst);
    EXPECT_EQ(UnicodeString(y->ClassName()), u"TRecordExpr");
    EXPECT_EQ(UnicodeString(el->ClassName()), u"TStaticArrayExpr");
    if (c.isConst) {
      EXPECT_EQ(f.ErrorOf([&] { y->AssignFloat(*f.Exec, 0); }), u"Cannot assign to TRecordExpr");
      // The const case shares the heap record with the var parameter before it, so it must come
      // after that case. It reads the last number written there, which is value - 1.
      EXPECT_EQ(y->EvaluateFloat(*f.Exec), value - 1);
      continue;
    }
    y->AssignFloat(*f.Exec, value);
    EXPECT_EQ(c.storage[6].AsFloat(), value);
    EXPECT_EQ(y->EvaluateFloat(*f.Exec), value);
    // The bound check belongs to the element node, and its error has to come out through the field
    // node wrapped around it.
    auto bad = TRecordExpr::Create(NullPos, TStaticArrayExpr::Create(NullPos, arr, pts, f.Int(4)), f.Field(pt, u"x"));
    EXPECT_EQ(f.ErrorOf([&] { bad->EvaluateFloat(*f.Exec); }), u"Upper bound exceeded! Index 4");
    value += 1;
  }
  // Teardown runs in reverse: the frame goes first with the base saved on entry, then the two
  // parameter cells beneath it.
  st.LeaveFrame(0, old);
  st.Drop(2);
}

TEST(AccessExprs, BooleanIndexedArray) {
  TDataFixture f;
  auto* arr = f.Static(f.String.get(), 0, 1, f.Boolean.get());
  auto v = TVarExpr::Create(f.Var(arr, 4));
  f.Init(*v);
  auto no = TStaticArrayExpr::Create(NullPos, arr, v, f.Bool(false));
  auto yes = TStaticArrayExpr::Create(NullPos, arr, v, f.Bool(true));
  // A Boolean index makes Create return a separate class. False selects the first cell, 4, and
  // true the next, 5.
  EXPECT_EQ(UnicodeString(no->ClassName()), u"TStaticArrayBoolExpr");
  no->AssignString(*f.Exec, UnicodeString(u"no"));
  yes->AssignString(*f.Exec, UnicodeString(u"yes"));
  EXPECT_EQ(f.Cell(4).AsString(), u"no");
  EXPECT_EQ(f.Cell(5).AsString(), u"yes");
}

// The element's index is evaluated before the base's address is taken (an
// index with a side effect on the base's index runs first).
TEST(AccessExprs, IndexIsEvaluatedBeforeTheBase) {
  TDataFixture f;
  auto* row = f.Static(f.Integer.get(), 0, 1);
  auto* grid = f.Static(row, 0, 1);
  auto g = TVarExpr::Create(f.Var(grid, 40));
  f.Init(*g);
  std::string log;
  auto r = TStaticArrayExpr::Create(NullPos, grid, g, MakeRef<TLoggedInt>(f.Integer.get(), 1, &log, 'r'));
  auto c = TStaticArrayExpr::Create(NullPos, row, r, MakeRef<TLoggedInt>(f.Integer.get(), 0, &log, 'c'));
  c->AssignInteger(*f.Exec, 5);
  // The outer node evaluates its own index, then asks its base for an address, which evaluates the
  // row index. The log also shows that each index runs exactly once.
  EXPECT_EQ(log, "cr");
  // Row 1 starts at 40 + 1 x 2 and column 0 adds nothing, hence cell 42.
  EXPECT_EQ(f.Cell(42).AsInt(), 5);
}

// An open-array parameter refers to a block whose cells are the elements.
TEST(AccessExprs, OpenArrayBoundsAndReadOnly) {
  TDataFixture f;
  TData elements(3);
  for (int i = 0; i < 3; ++i) elements[i] = Variant::Int(i * 100);
  CellBlock* none = CellBlock::Allocate(0, 0);
  f.Cell(0) = Variant::BlockRef(elements.Block(), 0);
  f.Cell(1) = Variant::BlockRef(none, 0);
  // The local hold on the empty block is given up only after cell 1 refers to it, because the zero
  // cases still read through that cell.
  none->Release();
  auto* open = f.Own(MakeRef<TOpenArraySymbol>(u"", f.VariantType.get(), f.Integer.get()));
  auto three = TConstParamExpr::Create(f.Var(open, 0));
  auto zero = TConstParamExpr::Create(f.Var(open, 1));
  // The high bound is the length minus one. For the empty block that is -1, so index 0 is already
  // too high, while -1 fails on the lower bound alone.
  struct {
    TDataExpr* base;
    int64_t index;
    const char16_t* error;
  } cases[] = {
      {three.get(), 0, u""},
      {three.get(), 2, u""},
      {three.get(), 3, u"Upper bound exceeded! Index 3"},
      {three.get(), -1, u"Lower bound exceeded! Index -1"},
      {zero.get(), 0, u"Upper bound exceeded! Index 0"},
      {zero.get(), -1, u"Lower bound exceeded! Index -1"},
  };
  for (auto& c : cases) {
    auto el = TOpenArrayExpr::Create(NullPos, f.VariantType.get(), Ref<TDataExpr>(c.base), f.Int(c.index));
    Variant got;
    UnicodeString err = f.ErrorOf([&] { got = el->Evaluate(*f.Exec); });
    EXPECT_EQ(err, c.error) << c.index;
    // A failed evaluation never reaches the assignment to got, so its value means something only
    // when there was no error.
    if (err.IsEmpty()) {
      EXPECT_EQ(got.AsInt(), c.index * 100);
    }
  }
  auto el = TOpenArrayExpr::Create(NullPos, f.VariantType.get(), three, f.Int(1));
  EXPECT_FALSE(el->CanWrite());
  EXPECT_EQ(f.ErrorOf([&] { el->AssignVariant(*f.Exec, Variant::Int(1)); }), u"Cannot assign to TOpenArrayExpr");
  EXPECT_EQ(elements[1].AsInt(), 100);
}

// s[i] := c on a string expression (a private copy assigned back) and on a
// String variable (in place); the checks come in different orders.
TEST(AccessExprs, CharacterStores) {
  TDataFixture f;
  auto s = TVarExpr::Create(f.Var(f.String.get(), 0));
  // A field is not a plain String variable, so t serves the general store, while the variable in
  // cell 0 serves the in-place one.
  auto* rec = f.Record({{u"t", f.String.get()}});
  auto r = TVarExpr::Create(f.Var(rec, 1));
  auto t = TRecordExpr::Create(NullPos, r, f.Field(rec, u"t"));
  // The cast is unchecked and relies on Create returning a TStrVarExpr for a String variable.
  Ref<TStrVarExpr> sv(static_cast<TStrVarExpr*>(s.get()));
  // Both stores test the lower bound before the value's length. They part on index 9 with an empty
  // value: the general store reports the upper bound, the in-place one the length.
  struct {
    bool inPlace;
    int64_t index;
    const char16_t* value;
    const char16_t* error;
  } cases[] = {
      {false, 2, u"X", u""},
      {false, 0, u"X", u"Lower bound exceeded! Index 0"},
      {false, 4, u"X", u"Upper bound exceeded! Index 4"},
      {false, 1, u"xy", u"Input data of invalid size: 2 instead of 1"},
      {false, 0, u"xy", u"Lower bound exceeded! Index 0"},
      {false, 9, u"", u"Upper bound exceeded! Index 9"},
      {true, 2, u"X", u""},
      {true, 0, u"X", u"Lower bound exceeded! Index 0"},
      {true, 4, u"X", u"Upper bound exceeded! Index 4"},
      {true, 1, u"xy", u"Input data of invalid size: 2 instead of 1"},
      {true, 0, u"xy", u"Lower bound exceeded! Index 0"},
      {true, 9, u"", u"Input data of invalid size: 0 instead of 1"},
  };
  for (auto& c : cases) {
    UnicodeString original(u"abc");
    UnicodeString held = original;  // another holder of the same string
    Ref<TNoResultPosExpr> store;
    if (c.inPlace) {
      f.Cell(0).SetString(original);
      store = MakeRef<TVarStringArraySetExpr>(NullPos, sv, f.Int(c.index), f.Str(c.value));
    } else {
      f.Cell(1).SetString(original);
      store = MakeRef<TStringArraySetExpr>(NullPos, t, f.Int(c.index), f.Str(c.value));
    }
    EXPECT_EQ(f.ErrorOf([&] { store->Execute(*f.Exec); }), c.error) << c.index;
    UnicodeString now = f.Cell(c.inPlace ? 0 : 1).AsString();
    // Indexes count from 1, so index 2 replaces the b. After any error the string must be
    // unchanged.
    EXPECT_EQ(now, *c.error ? u"abc" : u"aXc");
    // The second holder shares the string at the time of the store, so even the in-place store
    // must detach its copy before writing.
    EXPECT_EQ(held, u"abc");
  }
}

// ---------------------------------------------------------------- array constants

struct TConstantFixture : TDataFixture {
  // Each constant gets its own type symbol, starting empty with bounds 0 to -1 and element type
  // Nil; AddElement then widens it. The returned reference stays valid when the vector grows,
  // since only the Refs move and not the nodes, so a test can hold several constants at once.
  TArrayConstantExpr& Make(std::vector<Ref<TTypedExpr>> elements) {
    auto* type = Own(MakeRef<TStaticArraySymbol>(u"", Nil.get(), Integer.get(), 0, -1));
    constants.push_back(MakeRef<TArrayConstantExpr>(NullPos, type));
    for (auto& e : elements) constants.back()->AddElement(*Prog, e);
    return *constants.back();
  }
  // Settle takes cells from here upward, starting 16 below kGlobals, which keeps constants away
  // from the low cells the tests use for variables.
  TStackAllocator globals = TStackAllocator::Upward(kGlobals - 16, 0);
  std::vector<Ref<TArrayConstantExpr>> constants;
};

TEST(AccessExprs, ArrayConstantElementType) {
  TConstantFixture f;
  // Integer and Float meet in Float in either order, while Integer and String meet in Variant.
  // Once Variant, a further Integer does not narrow the type again, and an empty constant keeps
  // Nil.
  struct {
    std::vector<Ref<TTypedExpr>> elements;
    TTypeSymbol* type;
  } cases[] = {
      {{f.Int(1), f.Flt(2.5)}, f.Float.get()},
      {{f.Flt(2.5), f.Int(1)}, f.Float.get()},
      {{f.Int(1), f.Str(u"a")}, f.VariantType.get()},
      {{f.Int(1), f.Str(u"a"), f.Int(2)}, f.VariantType.get()},
      {{f.Str(u"a"), f.Str(u"b")}, f.String.get()},
      {{}, f.Nil.get()},
  };
  for (auto& c : cases) {
    TArrayConstantExpr& k = f.Make(c.elements);
    EXPECT_EQ(k.ArrayType()->ElementType(), c.type);
    EXPECT_EQ(k.ArrayType()->ElementCount(), int32_t(c.elements.size()));
    EXPECT_EQ(k.ArrayType()->HighBound(), int32_t(c.elements.size()) - 1);
  }
}

// [1, 2.5] stores both elements as doubles, in the reserved cells and in a
// fresh block.
TEST(AccessExprs, ArrayConstantStoresTypedCells) {
  TConstantFixture f;
  TArrayConstantExpr& k = f.Make({f.Int(1), f.Flt(2.5)});
  // With no target type, the element type worked out while adding elements stands, here Float.
  // Settling also assigns the cells, and the first constant gets the allocator's first one.
  k.Settle(*f.Prog, nullptr, f.globals);
  EXPECT_EQ(k.CellIndex(), TDataFixture::kGlobals - 16);
  TDataPtr p = k.DataPointer(*f.Exec);
  EXPECT_EQ(p.p, &f.Cell(k.CellIndex()));
  EXPECT_EQ(p[0].VType(), varDouble);
  EXPECT_EQ(p[0].AsFloat(), 1.0);
  EXPECT_EQ(p[1].AsFloat(), 2.5);
  TData block = k.EvaluateIntoBlock(*f.Exec);
  ASSERT_EQ(block.Length(), 2);
  EXPECT_EQ(block[0].VType(), varDouble);
  EXPECT_FALSE(k.CanWrite());
  EXPECT_TRUE(k.HasConstantValue());
}

// Settling against a Float target turns an Integer constant into a Float
// one; nested constants follow the element type.
TEST(AccessExprs, ArrayConstantSettlesAgainstTheTarget) {
  TConstantFixture f;
  TArrayConstantExpr& flat = f.Make({f.Int(1), f.Int(2)});
  // Left alone, two Integers would give an Integer array. The target overrides that, so the stored
  // 2 becomes a double.
  flat.Settle(*f.Prog, f.Float.get(), f.globals);
  EXPECT_EQ(flat.ArrayType()->ElementType(), f.Float.get());
  EXPECT_EQ(flat.DataPointer(*f.Exec)[1].VType(), varDouble);

  TArrayConstantExpr& a = f.Make({f.Int(1), f.Int(2)});
  TArrayConstantExpr& b = f.Make({f.Int(3), f.Int(4)});
  TArrayConstantExpr& nested = f.Make({Ref<TTypedExpr>(&a), Ref<TTypedExpr>(&b)});
  auto* row = f.Static(f.Float.get(), 0, 1);
  // Only the outer constant is settled. It passes the row type down, which is why the element type
  // of a changes to Float as well.
  nested.Settle(*f.Prog, row, f.globals);
  EXPECT_TRUE(IsSameType(nested.ArrayType()->ElementType(), row));
  EXPECT_EQ(a.ArrayType()->ElementType(), f.Float.get());
  // Two rows of two cells make 4, and the block holds them flat, row after row, as 1, 2, 3, 4.
  EXPECT_EQ(nested.ArrayType()->Size(), 4);
  TData block = nested.EvaluateIntoBlock(*f.Exec);
  ASSERT_EQ(block.Length(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(block[i].VType(), varDouble);
    EXPECT_EQ(block[i].AsFloat(), i + 1.0);
  }
}

// Elements that are variables are read at every evaluation.
TEST(AccessExprs, ArrayConstantReadsCurrentValues) {
  TConstantFixture f;
  auto x = TVarExpr::Create(f.Var(f.Integer.get(), 3));
  TArrayConstantExpr& k = f.Make({f.Int(1), x});
  EXPECT_FALSE(k.HasConstantValue());
  k.Settle(*f.Prog, nullptr, f.globals);
  // The constant was settled once, before the loop. Both ways of evaluating must still pick up 10
  // and then 20, so neither may reuse cells filled earlier.
  for (int64_t v : {10, 20}) {
    f.Cell(3) = Variant::Int(v);
    EXPECT_EQ(k.DataPointer(*f.Exec)[1].AsInt(), v);
    EXPECT_EQ(k.EvaluateIntoBlock(*f.Exec)[1].AsInt(), v);
  }
}

TEST(AccessExprs, UnsettledArrayConstantIsAnInternalFault) {
  TConstantFixture f;
  TArrayConstantExpr& k = f.Make({f.Int(1)});
  // Settle is what gives a constant its cells, so asking for its address before that must end in
  // an assertion and not in a stray pointer.
  ExpectAssertion([&] { k.DataPointer(*f.Exec); }, u"zymExprs");
}

// ---------------------------------------------------------------- record literals

TEST(AccessExprs, DynamicRecordInitialisesItsFieldsEachTime) {
  TDataFixture f;
  auto* rec = f.Own(MakeRef<TRecordSymbol>(u"", nullptr));
  auto x = TVarExpr::Create(f.Var(f.Integer.get(), 2));
  auto a = MakeRef<TFieldSymbol>(u"a", f.Integer.get(), cvPublic);
  a->SetDefaultValueNode(x.get());
  auto b = MakeRef<TFieldSymbol>(u"b", f.String.get(), cvPublic);
  auto c = MakeRef<TFieldSymbol>(u"c", f.Float.get(), cvPublic);
  c->SetDefaultValueNode(f.Flt(0.5).get());
  // The order of adding sets the layout: with the temporary at cell 20, a is 20, b is 21 and c is
  // 22.
  for (auto* fs : {a.get(), b.get(), c.get()}) rec->AddField(fs);
  TDynamicRecordExpr lit(NullPos, rec, 20);
  for (int64_t v : {7, 8}) {
    f.Cell(2) = Variant::Int(v);
    // b has no default node, so it must be reset to its type's default on each evaluation. An
    // Integer left here would show up in the type check below.
    f.Cell(21) = Variant::Int(99);  // stale content of the temporary
    TDataPtr p = lit.DataPointer(*f.Exec);
    EXPECT_EQ(p.p, &f.Cell(20));
    // The default of a is an expression reading cell 2, so it is evaluated anew on every call and
    // gives 7, then 8, in the same temporary.
    EXPECT_EQ(p[0].AsInt(), v);
    EXPECT_EQ(p[1].VType(), varString);
    EXPECT_EQ(p[2].AsFloat(), 0.5);
  }
}

}  // namespace
