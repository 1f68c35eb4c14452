// Assignment statements: the plain and typed paths, the substitutions of
// Simplify, compound assignments, in-place updates, block copies, swaps and
// data initialisation.
#include "data_fixture.h"
#include "zym/exec/dynarray.h"

using namespace zym;
using namespace zym::testing;

namespace {

// Builds assignment nodes by hand over numbered cells of a test stack, runs them and checks what
// the cells hold afterwards. The usual path is that f.Var ties a symbol to a cell index, a factory
// or MakeRef creates the node, Simplify may hand back a different and narrower node, and Execute
// writes cells that f.Cell then reads. Where the rewritten class is under test, the node returned
// by Simplify is the one to run, not the one passed in. Tests of aggregates rely on cell layout: a
// record or static array occupies consecutive cells from its variable's index.
struct TAssignFixture : TDataFixture {
  Ref<TProgramExpr> Simplified(Ref<TNoResultPosExpr> node) { return node->Simplify(*Prog, *Exec); }
  Ref<TNoResultPosExpr> Assign(Ref<TDataExpr> target, Ref<TTypedExpr> value) {
    return TAssignExpr::Create(*Prog, NullPos, std::move(target), std::move(value));
  }
};

// Tests compare the exact class name, so a node of a derived class fails where a cast would accept
// it.
UnicodeString NameOf(const Ref<TProgramExpr>& n) { return UnicodeString(n->ClassName()); }

// x := constant becomes a store of the value's kind, which needs no
// evaluation at run time.
TEST(AssignExprs, ConstantValuesBecomeConstantStores) {
  TAssignFixture f;
  auto i = TVarExpr::Create(f.Var(f.Integer.get(), 0));
  auto x = TVarExpr::Create(f.Var(f.Float.get(), 1));
  auto b = TVarExpr::Create(f.Var(f.Boolean.get(), 2));
  auto s = TVarExpr::Create(f.Var(f.String.get(), 3));
  auto v = TVarExpr::Create(f.Var(f.VariantType.get(), 4));
  // Only the Float literal is given this counter, so the zero checked at the end covers both
  // Simplify and Execute for that row.
  int evaluations = 0;
  // The last row has a Variant target and still expects the Integer store, because the value's
  // kind picks the class and not the target's type.
  struct {
    Ref<TVarExpr> target;
    Ref<TTypedExpr> value;
    const char16_t* cls;
    Variant expect;
  } cases[] = {
      {i, f.Int(42), u"TAssignConstToIntegerVarExpr", Variant::Int(42)},
      {x, f.Flt(0.5, &evaluations), u"TAssignConstToFloatVarExpr", Variant::Float(0.5)},
      {b, f.Bool(true), u"TAssignConstToBoolVarExpr", Variant::Bool(true)},
      {s, f.Str(u"hi"), u"TAssignConstToStringVarExpr", Variant::Str(UnicodeString(u"hi"))},
      {v, f.Int(3), u"TAssignConstToIntegerVarExpr", Variant::Int(3)},
  };
  for (auto& c : cases) {
    Ref<TProgramExpr> node = f.Simplified(f.Assign(c.target, c.value));
    EXPECT_EQ(NameOf(node), c.cls);
    node->Execute(*f.Exec);
    // Reading through the target's own DataPointer keeps cell indexes out of the table. Each
    // target has a cell of its own, so one row's store cannot satisfy another row's check.
    EXPECT_TRUE(SameCell(*c.target->DataPointer(*f.Exec).p, c.expect)) << NameOf(node).ToUtf8();
  }
  EXPECT_EQ(evaluations, 0);
  // A non-constant value keeps the plain assignment.
  EXPECT_EQ(NameOf(f.Simplified(f.Assign(i, i))), u"TAssignExpr");
}

TEST(AssignExprs, NilStoresOfClassAndClassReferenceVariables) {
  TAssignFixture f;
  auto* cls = f.Own(MakeRef<TClassSymbol>(u"TThing", nullptr));
  auto* meta = f.Own(MakeRef<TClassOfSymbol>(u"TThingClass", cls));
  auto o = TVarExpr::Create(f.Var(cls, 0));
  auto m = TVarExpr::Create(f.Var(meta, 1));
  auto nil = MakeRef<TLit>(f.Nil.get(), Variant());
  auto obj = MakeRef<TScriptObj>();
  // The cell takes a reference beside the one obj holds. The count of 1 after the nil store shows
  // that the store released the old object instead of merely overwriting the pointer.
  o->AssignObject(*f.Exec, obj.get());
  // A nonzero leftover, so that the 0 read at the end can only come from the nil store.
  f.Cell(1) = Variant::Int(77);
  Ref<TProgramExpr> toObj = f.Simplified(f.Assign(o, nil));
  Ref<TProgramExpr> toMeta = f.Simplified(f.Assign(m, nil));
  EXPECT_EQ(NameOf(toObj), u"TAssignNilToVarExpr");
  EXPECT_EQ(NameOf(toMeta), u"TAssignNilClassToVarExpr");
  toObj->Execute(*f.Exec);
  toMeta->Execute(*f.Exec);
  EXPECT_EQ(obj->RefCount(), 1);
  // The two nils look different in a cell: an object variable keeps the kind varUnknown with a
  // null pointer, while a class reference reads back as the integer 0.
  EXPECT_EQ(f.Cell(0).VType(), varUnknown);
  EXPECT_EQ(f.Cell(0).AsObject(), nullptr);
  EXPECT_EQ(f.Cell(1).AsInt(), 0);
}

TEST(AssignExprs, PlainAssignmentConvertsToTheTargetKind) {
  TAssignFixture f;
  auto x = TVarExpr::Create(f.Var(f.Float.get(), 0));
  auto i = TVarExpr::Create(f.Var(f.Integer.get(), 1));
  f.Init(*x);
  f.Cell(1) = Variant::Int(6);
  // Cell 0 holds a Float default and cell 1 an Integer 6. Copying the cell as it is would leave an
  // Integer in x, so the kind is checked as well as the value 6.0.
  f.Assign(x, i)->Execute(*f.Exec);
  EXPECT_EQ(f.Cell(0).VType(), varDouble);
  EXPECT_EQ(f.Cell(0).AsFloat(), 6.0);
}

// Compound assignments read the target, then evaluate the value, then
// write; integer arithmetic wraps and the target is the left operand.
TEST(AssignExprs, CompoundAssignments) {
  TAssignFixture f;
  const TAssignFactories& k = AssignFactories();
  const int64_t big = INT64_MAX;
  // The wrapping rows work modulo 2^64: INT64_MAX * 2 is 2^64 - 2, which reads as -2. In the rows
  // that store a Float result into an Integer, 7 / 2 = 3.5 gives 4 and 1 + 0.5 = 1.5 gives 2, so
  // the conversion rounds and does not truncate.
  struct {
    TAssignFactory make;
    // Describes the target's element type, not the operation: the last two rows run Float
    // arithmetic on an Integer target.
    bool isFloat;
    Variant start;
    Ref<TTypedExpr> value;
    Variant expect;
    const char16_t* cls;
  } cases[] = {
      {k.PlusAssignInt, false, Variant::Int(big), f.Int(1), Variant::Int(INT64_MIN), u"TPlusAssignIntExpr"},
      {k.MinusAssignInt, false, Variant::Int(INT64_MIN), f.Int(1), Variant::Int(big), u"TMinusAssignIntExpr"},
      {k.MinusAssignInt, false, Variant::Int(10), f.Int(3), Variant::Int(7), u"TMinusAssignIntExpr"},
      {k.MultAssignInt, false, Variant::Int(big), f.Int(2), Variant::Int(-2), u"TMultAssignIntExpr"},
      {k.PlusAssignFloat, true, Variant::Float(1.5), f.Int(2), Variant::Float(3.5), u"TPlusAssignFloatExpr"},
      {k.MinusAssignFloat, true, Variant::Float(1.0), f.Flt(0.25), Variant::Float(0.75), u"TMinusAssignFloatExpr"},
      {k.MultAssignFloat, true, Variant::Float(1.5), f.Flt(3.0), Variant::Float(4.5), u"TMultAssignFloatExpr"},
      {k.DivideAssign, true, Variant::Float(1.0), f.Flt(4.0), Variant::Float(0.25), u"TDivideAssignExpr"},
      // Integer target, Float result: stored through the Integer conversion.
      {k.DivideAssign, false, Variant::Int(7), f.Int(2), Variant::Int(4), u"TDivideAssignExpr"},
      {k.PlusAssignFloat, false, Variant::Int(1), f.Flt(0.5), Variant::Int(2), u"TPlusAssignFloatExpr"},
  };
  for (auto& c : cases) {
    // The target is an array element so that Simplify leaves the node alone.
    auto* arr = f.Static(c.isFloat ? static_cast<TTypeSymbol*>(f.Float.get()) : f.Integer.get(), 0, 0);
    auto v = TVarExpr::Create(f.Var(arr, 0));
    // The bounds 0..0 give an array of one element, so the element is cell 0 itself and f.Cell(0)
    // can both set the start value and read the result.
    auto el = TStaticArrayExpr::Create(NullPos, arr, v, f.Int(0));
    f.Cell(0) = c.start;
    Ref<TNoResultPosExpr> node = c.make(*f.Prog, NullPos, el, c.value);
    Ref<TProgramExpr> same = node->Simplify(*f.Prog, *f.Exec);
    // Compares pointers, because Simplify has to return this very node and not an equal copy. The
    // name checked next is therefore that of the node executed below.
    EXPECT_EQ(same.get(), node.get());
    EXPECT_EQ(NameOf(same), c.cls);
    node->Execute(*f.Exec);
    EXPECT_TRUE(SameCell(f.Cell(0), c.expect)) << NameOf(same).ToUtf8();
  }
  UnicodeString s;
  auto sv = TVarExpr::Create(f.Var(f.String.get(), 1));
  auto* rec = f.Record({{u"t", f.String.get()}});
  auto r = TVarExpr::Create(f.Var(rec, 2));
  // A record field serves here as the array element did above: it is not a plain variable, so
  // Simplify keeps the compound node. The record has a single field, so the field is cell 2.
  auto t = TRecordExpr::Create(NullPos, r, f.Field(rec, u"t"));
  f.Cell(2).SetString(UnicodeString(u"ab"));
  Ref<TNoResultPosExpr> plusStr = k.PlusAssignStr(*f.Prog, NullPos, t, f.Str(u"cd"));
  EXPECT_EQ(NameOf(plusStr->Simplify(*f.Prog, *f.Exec)), u"TPlusAssignStrExpr");
  plusStr->Execute(*f.Exec);
  EXPECT_EQ(f.Cell(2).AsString(), u"abcd");
}

TEST(AssignExprs, CompoundAssignmentReadsTheTargetFirst) {
  TAssignFixture f;
  std::string log;
  auto* arr = f.Static(f.Integer.get(), 0, 3);
  auto v = TVarExpr::Create(f.Var(arr, 0));
  f.Init(*v);
  f.Cell(2) = Variant::Int(100);
  // Each evaluation of this index logs 't' and gives 2, so the log shows how often the target is
  // located. It is located once to read and again to write, which means a side effect in an index
  // expression happens twice. Cell 2 goes from 100 to 100 - 5 = 95.
  auto el = TStaticArrayExpr::Create(NullPos, arr, v, MakeRef<TLoggedInt>(f.Integer.get(), 2, &log, 't'));
  auto value = MakeRef<TLoggedInt>(f.Integer.get(), 5, &log, 'v');
  AssignFactories().MinusAssignInt(*f.Prog, NullPos, el, value)->Execute(*f.Exec);
  EXPECT_EQ(log, "tvt");  // read the target, the value, then write the target
  EXPECT_EQ(f.Cell(2).AsInt(), 95);
}

// x := x + n, x := x - n, s := s + t and the compound forms on variables of
// exactly those classes become in-place updates; other shapes stay.
TEST(AssignExprs, CompoundFormsOnVariablesUpdateInPlace) {
  TAssignFixture f;
  auto x = TVarExpr::Create(f.Var(f.Integer.get(), 0));
  auto s = TVarExpr::Create(f.Var(f.String.get(), 1));
  f.Cell(0) = Variant::Int(INT64_MAX);
  f.Cell(1).SetString(UnicodeString(u"a"));
  const TAssignFactories& k = AssignFactories();
  Ref<TProgramExpr> inc = k.PlusAssignInt(*f.Prog, NullPos, x, f.Int(1))->Simplify(*f.Prog, *f.Exec);
  Ref<TProgramExpr> dec = k.MinusAssignInt(*f.Prog, NullPos, x, f.Int(3))->Simplify(*f.Prog, *f.Exec);
  Ref<TProgramExpr> app = k.PlusAssignStr(*f.Prog, NullPos, s, f.Str(u"bc"))->Simplify(*f.Prog, *f.Exec);
  EXPECT_EQ(NameOf(inc), u"TIncIntVarExpr");
  EXPECT_EQ(NameOf(dec), u"TDecIntVarExpr");
  EXPECT_EQ(NameOf(app), u"TAppendStringVarExpr");
  inc->Execute(*f.Exec);
  EXPECT_EQ(f.Cell(0).AsInt(), INT64_MIN);
  // The nodes share cell 0, so this one continues from the wrapped INT64_MIN. Subtracting 1 wraps
  // back to INT64_MAX, and the remaining 2 give INT64_MAX - 2.
  dec->Execute(*f.Exec);
  EXPECT_EQ(f.Cell(0).AsInt(), INT64_MAX - 2);
  app->Execute(*f.Exec);
  EXPECT_EQ(f.Cell(1).AsString(), u"abc");
  // Another class of target keeps the compound node.
  auto param = TVarParamExpr::Create(f.Var(f.Integer.get(), 2));
  f.Cell(3) = Variant::Int(1);
  // The parameter's cell holds a reference to cell 3, where the integer really is. The node is
  // only simplified, never executed.
  f.Cell(2) = Variant::StackRef(&f.Cell(3));
  EXPECT_EQ(NameOf(k.PlusAssignInt(*f.Prog, NullPos, param, f.Int(1))->Simplify(*f.Prog, *f.Exec)),
            u"TPlusAssignIntExpr");
}

TEST(AssignExprs, InPlaceNodesRequireVariableTargets) {
  TAssignFixture f;
  auto* arr = f.Static(f.Integer.get(), 0, 0);
  auto el = TStaticArrayExpr::Create(NullPos, arr, TVarExpr::Create(f.Var(arr, 0)), f.Int(0));
  // The lambdas only construct the nodes, so the assertion has to come from construction, before
  // anything runs. MakeRef is used directly because Simplify leaves an array element target with
  // its compound node.
  ExpectAssertion([&] { MakeRef<TIncIntVarExpr>(*f.Prog, NullPos, el, f.Int(1)); }, u"zymExprs");
  ExpectAssertion([&] { MakeRef<TAppendStringVarExpr>(*f.Prog, NullPos, el, f.Str(u"x")); }, u"zymExprs");
}

// Appending to a string held only by the variable reuses its buffer: the
// buffer is replaced a logarithmic number of times, and a string shared
// with another holder is copied before the append.
TEST(AssignExprs, AppendIsAmortisedInPlace) {
  TAssignFixture f;
  auto s = TVarExpr::Create(f.Var(f.String.get(), 0));
  f.Init(*s);
  // The null pointer stands where TAppendStringVarExpr takes its value expression; this node gets
  // its text from the last argument instead.
  auto chunk = MakeRef<TAppendConstStringVarExpr>(*f.Prog, NullPos, s, nullptr, UnicodeString(u"xy"));
  const StrRep* last = nullptr;
  int moves = 0;
  chunk->Execute(*f.Exec);
  EXPECT_EQ(f.Cell(0).managed, 1);  // the empty cell now owns a buffer
  // With the append before the loop this makes 20000 appends of two characters, 40000 in all. A
  // buffer that doubles needs about 16 replacements for that, well under the limit of 40, while
  // one replaced at every append would need thousands. The first pass always counts as a move,
  // since last is still null.
  for (int i = 1; i < 20000; ++i) {
    chunk->Execute(*f.Exec);
    // The old pointer is only compared, never read through, because its buffer may already have
    // been released.
    if (f.Cell(0).u.s != last) ++moves;
    last = f.Cell(0).u.s;
  }
  EXPECT_EQ(f.Cell(0).StringView().size(), 40000u);
  EXPECT_LT(moves, 40);
  // This second holder has to keep its 40000 characters while the cell grows to 40001, which fails
  // if the append writes into the shared buffer.
  UnicodeString held = f.Cell(0).AsString();
  MakeRef<TAppendStringVarExpr>(*f.Prog, NullPos, s, f.Str(u"!"))->Execute(*f.Exec);
  EXPECT_EQ(held.Length(), 40000);
  EXPECT_EQ(f.Cell(0).StringView().size(), 40001u);
  // s := s + s reads the value before appending.
  f.Cell(0).SetString(UnicodeString(u"ab"));
  MakeRef<TAppendStringVarExpr>(*f.Prog, NullPos, s, s)->Execute(*f.Exec);
  EXPECT_EQ(f.Cell(0).AsString(), u"abab");
}

TEST(AssignExprs, BlockAssignmentsCopyAllCells) {
  TAssignFixture f;
  auto* rec = f.Record({{u"a", f.Integer.get()}, {u"s", f.String.get()}, {u"x", f.Float.get()}});
  auto p = TVarExpr::Create(f.Var(rec, 0));
  auto q = TVarExpr::Create(f.Var(rec, 3));
  f.Init(*q);
  f.Cell(0) = Variant::Int(1);
  f.Cell(1).SetString(UnicodeString(u"one"));
  f.Cell(2) = Variant::Float(1.5);
  auto copy = MakeRef<TAssignDataExpr>(*f.Prog, NullPos, q, p);
  // Size counts cells, not bytes. Each of the three fields takes one cell, so p covers cells 0 to
  // 2 and q covers 3 to 5.
  EXPECT_EQ(copy->Size, 3);
  copy->Execute(*f.Exec);
  EXPECT_TRUE(SameCells(&f.Cell(0), &f.Cell(3), 3));
  // A const parameter target is refused.
  f.Cell(10) = Variant::StackRef(&f.Cell(0));
  auto c = TConstParamExpr::Create(f.Var(rec, 10));
  // The parameter refers to p's cells, so a write that got through would change p. Construction
  // and Execute are both inside the lambda, so the test does not fix which of them raises the
  // error.
  EXPECT_EQ(f.ErrorOf([&] { MakeRef<TAssignDataExpr>(*f.Prog, NullPos, c, q)->Execute(*f.Exec); }),
            u"Cannot assign to TConstParamExpr");
  // The plain assignment has to refuse with the same message, even though an Integer is not a
  // value for a record target.
  EXPECT_EQ(f.ErrorOf([&] { f.Assign(c, f.Int(1))->Execute(*f.Exec); }), u"Cannot assign to TConstParamExpr");
}

TEST(AssignExprs, ArrayConstantIntoAStaticArray) {
  TAssignFixture f;
  auto* arr = f.Static(f.Float.get(), 1, 3);
  auto target = TVarExpr::Create(f.Var(arr, 0));
  f.Init(*target);
  // The bounds 0..-1 describe an array with no elements yet; they are added below, once the
  // constant exists.
  auto* type = f.Own(MakeRef<TStaticArraySymbol>(u"", f.Nil.get(), f.Integer.get(), 0, -1));
  auto k = MakeRef<TArrayConstantExpr>(NullPos, type);
  for (auto e : {f.Int(1), f.Flt(2.5), f.Int(3)}) k->AddElement(*f.Prog, e);
  TStackAllocator globals = TStackAllocator::Upward(40, 0);
  // Settle runs after the last element is added and before the assignment, and is given the
  // target's element type. The elements mix Integer and Float, so the check for varDouble in each
  // cell catches an Integer that was copied over unconverted.
  k->Settle(*f.Prog, f.Float.get(), globals);
  MakeRef<TAssignArrayConstantExpr>(*f.Prog, NullPos, target, k)->Execute(*f.Exec);
  const double want[] = {1.0, 2.5, 3.0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f.Cell(i).VType(), varDouble);
    EXPECT_EQ(f.Cell(i).AsFloat(), want[i]);
  }
}

TEST(AssignExprs, SwapExchangesScalarsAndRecords) {
  TAssignFixture f;
  auto a = TVarExpr::Create(f.Var(f.Integer.get(), 0));
  auto b = TVarExpr::Create(f.Var(f.Integer.get(), 1));
  f.Cell(0) = Variant::Int(1);
  f.Cell(1) = Variant::Int(2);
  // Two plain assignments in a row would leave 2 in both cells, so the old value of one side has
  // to be kept while the other is written.
  MakeRef<TSwapExpr>(NullPos, a, b)->Execute(*f.Exec);
  EXPECT_EQ(f.Cell(0).AsInt(), 2);
  EXPECT_EQ(f.Cell(1).AsInt(), 1);

  auto* rec = f.Record({{u"n", f.Integer.get()}, {u"s", f.String.get()}});
  // Each record takes two cells, r at 4 and 5 and q at 6 and 7. A swap of the first cell alone
  // would pass the Integer checks and fail on the strings.
  auto r = TVarExpr::Create(f.Var(rec, 4));
  auto q = TVarExpr::Create(f.Var(rec, 6));
  f.Cell(4) = Variant::Int(4);
  f.Cell(5).SetString(UnicodeString(u"four"));
  f.Cell(6) = Variant::Int(6);
  f.Cell(7).SetString(UnicodeString(u"six"));
  MakeRef<TSwapExpr>(NullPos, r, q)->Execute(*f.Exec);
  EXPECT_EQ(f.Cell(4).AsInt(), 6);
  EXPECT_EQ(f.Cell(5).AsString(), u"six");
  EXPECT_EQ(f.Cell(6).AsInt(), 4);
  EXPECT_EQ(f.Cell(7).AsString(), u"four");
}

TEST(AssignExprs, InitDataWritesTheTypesDefault) {
  TAssignFixture f;
  auto* inner = f.Record({{u"x", f.Float.get()}, {u"ok", f.Boolean.get()}});
  auto* arr = f.Static(inner, 0, 1);
  // The layout is flat: s is cell 0, then x and ok of the first element are cells 1 and 2, and
  // those of the second are cells 3 and 4. The list of expected kinds follows this order.
  auto* rec = f.Record({{u"s", f.String.get()}, {u"pts", arr}});
  auto v = TVarExpr::Create(f.Var(rec, 0));
  // Integer is none of the expected kinds, so a cell that the node skips shows up as a wrong kind.
  for (int i = 0; i < 5; ++i) f.Cell(i) = Variant::Int(9);
  MakeRef<TInitDataExpr>(NullPos, v)->Execute(*f.Exec);
  const uint16_t kinds[] = {varString, varDouble, varBoolean, varDouble, varBoolean};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.Cell(i).VType(), kinds[i]) << i;
  EXPECT_EQ(f.Cell(3).AsFloat(), 0.0);
}

// Defaults without counted payloads are kept as an image that each run
// copies over whatever the cells held; a larger type, and one whose default
// is a fresh object or that has none, fill as they always did.
TEST(AssignExprs, InitDataKeepsAnImageOfPlainDefaults) {
  TAssignFixture f;
  auto* inner = f.Record({{u"x", f.Float.get()}, {u"ok", f.Boolean.get()}});
  auto* pair = f.Static(inner, 0, 1);
  auto* rec = f.Record({{u"s", f.String.get()}, {u"n", f.Integer.get()}, {u"pts", pair},
                        {u"v", f.VariantType.get()}});
  // One Float per cell and kMaxImage + 1 elements put this type a single cell over the image
  // limit.
  auto* big = f.Static(f.Float.get(), 1, TInitDataExpr::kMaxImage + 1);
  auto* noDefault = f.Own(MakeRef<TTypeSymbol>(UnicodeString(u"NoDefault"), nullptr));
  // Has to come before the loop, which writes as many cells as the largest type has.
  f.Exec->Stack.Reserve(TInitDataExpr::kMaxImage + 1);
  // The record contains a String and a Variant and still expects an image, since what counts is
  // the default value and not what the type could hold later.
  struct {
    TTypeSymbol* type;
    bool image;
  } cases[] = {{f.Integer.get(), true}, {f.String.get(), true}, {f.VariantType.get(), true},
               {rec, true},             {pair, true},           {big, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(UnicodeString(c.type->Name()).ToUtf8());
    const int32_t size = c.type->Size();
    TData expected(size);
    // The type's own fill, made in a separate block, is the reference for both ways of
    // initialising, so an image may not differ from a fill in any cell.
    c.type->FillDefault(TDataPtr{expected.Cells(), expected.Block()});
    auto node = MakeRef<TInitDataExpr>(NullPos, TVarExpr::Create(f.Var(c.type, 0)));
    EXPECT_EQ(node->HasImage(), c.image);
    // The second round shows that the first run left the image intact and that old strings are
    // replaced again.
    for (int round = 0; round < 2; ++round) {
      for (int32_t i = 0; i < size; ++i) f.Cell(i).SetString(UnicodeString(u"old ") + u"text");
      node->Execute(*f.Exec);
      EXPECT_TRUE(SameCells(f.Exec->Stack.Cells, expected.Cells(), size)) << round;
    }
  }
  // Each run gives a dynamic array an array of its own.
  InstallDynamicArrayFactory();
  auto* dyn = f.Own(MakeRef<TDynamicArraySymbol>(u"TInts", f.Integer.get(), f.Integer.get()));
  auto fresh = MakeRef<TInitDataExpr>(NullPos, TVarExpr::Create(f.Var(dyn, 0)));
  EXPECT_FALSE(fresh->HasImage());
  fresh->Execute(*f.Exec);
  // This copy holds on to the first array during the second run. Otherwise that array could be
  // freed and the new one placed at the same address, and comparing the pointers would prove
  // nothing.
  Variant first = f.Cell(0);
  fresh->Execute(*f.Exec);
  ASSERT_TRUE(first.IsInterface() && f.Cell(0).IsInterface());
  EXPECT_NE(first.u.obj, f.Cell(0).u.obj);

  // A type without a default can still be given a node; the assertion comes only when the node is
  // executed.
  auto none = MakeRef<TInitDataExpr>(NullPos, TVarExpr::Create(f.Var(noDefault, 0)));
  EXPECT_FALSE(none->HasImage());
  EXPECT_THROW(none->Execute(*f.Exec), EAssertionFailed);
}

// The variant forms follow the variant arithmetic: the kind of the result
// depends on both operands, and strings concatenate.
TEST(AssignExprs, VariantCompoundAssignments) {
  TAssignFixture f;
  const TAssignFactories& k = AssignFactories();
  // In the first row 5 + 0.5 turns an Integer cell into the Float 5.5. A Variant target takes the
  // kind of the result, whereas the Integer targets of the earlier table round it.
  struct {
    TAssignFactory make;
    Variant start;
    Ref<TTypedExpr> value;
    Variant expect;
    const char16_t* cls;
  } cases[] = {
      {k.PlusAssign, Variant::Int(5), f.Flt(0.5), Variant::Float(5.5), u"TPlusAssignExpr"},
      {k.PlusAssign, Variant::Str(UnicodeString(u"ab")), f.Str(u"cd"), Variant::Str(UnicodeString(u"abcd")),
       u"TPlusAssignExpr"},
      {k.MinusAssign, Variant::Int(5), f.Int(7), Variant::Int(-2), u"TMinusAssignExpr"},
      {k.MultAssign, Variant::Float(1.5), f.Int(4), Variant::Float(6.0), u"TMultAssignExpr"},
  };
  for (auto& c : cases) {
    // Stops the test here, because the factory is a pointer that is called a few lines below.
    ASSERT_NE(c.make, nullptr) << UnicodeString(c.cls).ToUtf8();
    auto v = TVarExpr::Create(f.Var(f.VariantType.get(), 4));
    f.Cell(4) = c.start;
    Ref<TNoResultPosExpr> node = c.make(*f.Prog, NullPos, v, c.value);
    EXPECT_EQ(NameOf(node), c.cls);
    node->Execute(*f.Exec);
    EXPECT_TRUE(SameCell(f.Cell(4), c.expect)) << UnicodeString(c.cls).ToUtf8();
  }
}

TEST(AssignExprs, FactoriesBuildTheirClasses) {
  TAssignFixture f;
  auto x = TVarExpr::Create(f.Var(f.Float.get(), 0));
  const TAssignFactories& k = AssignFactories();
  struct {
    TAssignFactory make;
    const char16_t* cls;
  } cases[] = {
      {k.PlusAssignInt, u"TPlusAssignIntExpr"},   {k.PlusAssignFloat, u"TPlusAssignFloatExpr"},
      {k.PlusAssignStr, u"TPlusAssignStrExpr"},   {k.MinusAssignInt, u"TMinusAssignIntExpr"},
      {k.MinusAssignFloat, u"TMinusAssignFloatExpr"}, {k.MultAssignInt, u"TMultAssignIntExpr"},
      {k.MultAssignFloat, u"TMultAssignFloatExpr"}, {k.DivideAssign, u"TDivideAssignExpr"},
  };
  for (auto& c : cases) {
    ASSERT_NE(c.make, nullptr) << UnicodeString(c.cls).ToUtf8();
    // The nodes are built but never executed, so one Float variable and one Float literal serve
    // even for the Integer and String factories.
    Ref<TNoResultPosExpr> n = c.make(*f.Prog, NullPos, x, f.Flt(1));
    EXPECT_EQ(UnicodeString(n->ClassName()), c.cls);
    // Beyond the exact name, each class has to descend from TOpAssignExpr. The three variant
    // factories are not in this table; the test above checks their class names.
    EXPECT_TRUE(n->Class().InheritsFrom(TOpAssignExpr::StaticClass()));
  }
}

}  // namespace
