// The typed paths are real: an Integer, Float or Boolean node asked for its
// typed result asks its operands for theirs and never for a Variant; a
// variable node reads the payload of its frame cell; the specialised
// assignments update cells in place; and a typed loop allocates nothing.
// Each of these would regress silently (the results stay right, only slower),
// so each has a test here.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "data_fixture.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/op_exprs.h"

// ---------------------------------------------------------------- counting heap allocations

namespace {
// Constant-initialised, so operator new below may already run while other static objects are being
// constructed. The count is atomic because the replaced operator serves every thread of the
// binary.
std::atomic<int64_t> gAllocations{0};
// Off by default and separate for each thread, so allocations made by a thread that did not ask
// for counting never reach the count.
thread_local bool gCountAllocations = false;
}  // namespace

// Counts the allocations of the thread that asked for it. Replaces the
// global operator new of this test binary, plain and nothrow forms (the
// aligned forms keep the library's own pairs); deletion is their
// counterpart, free. Not inlined, so that the compiler sees matching pairs
// only.
[[gnu::noinline]] void* operator new(std::size_t n) {
  // Relaxed order is enough: only the total matters, and no other data is published through it.
  if (gCountAllocations) gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like exhausted memory here, while operator new
  // must return a real pointer even for size 0. Asking for one byte avoids that.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, which does the counting, so an array allocation is counted
// once and not twice.
[[gnu::noinline]] void* operator new[](std::size_t n) { return ::operator new(n); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
// The size is ignored because free finds the extent of the block itself.
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// Counts for itself, since it goes straight to malloc and not through the throwing form. Failure
// is reported as null, as nothrow callers expect.
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (gCountAllocations) gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
[[gnu::noinline]] void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
// The language calls this form when a constructor throws inside a nothrow new expression. It must
// release with free like the others, because the memory came from malloc.
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace zym;
using namespace zym::testing;

namespace {

// Heap allocations made by `f` on this thread.
int64_t AllocationsOf(const std::function<void()>& f) {
  // Starting from zero makes each call independent of earlier ones. The std::function parameter
  // was built by the caller before this point, so any storage it needed for captures is not
  // counted.
  gAllocations = 0;
  gCountAllocations = true;
  f();
  // Counting ends before the result goes back, so whatever the test framework allocates to compare
  // or print it stays out.
  gCountAllocations = false;
  return gAllocations.load();
}

// Proves that the counter works. Without this test, an operator new that was not replaced would
// let the zero-allocation tests below pass while measuring nothing.
TEST(TypedPaths, TheAllocationCounterSeesAllocations) {
  // Declared outside the counted lambda and still without a buffer, so the first push_back has to
  // allocate.
  std::vector<int> grown;
  const int64_t n = AllocationsOf([&] {
    ::operator delete(::operator new(16));
    grown.push_back(1);
  });
  // One allocation from the direct call to operator new and one from the vector's first element
  // make 2. The empty lambda on the next line must then give 0, which also shows that the count
  // was reset.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(AllocationsOf([] {}), 0);
}

// A leaf that counts how it was asked: through a typed operation or
// through the Variant path.
class TCountingLeaf final : public TTypedExpr {
 public:
  // The expression type and the value are passed separately and must agree; the helpers of
  // TTypedWorld pair them.
  TCountingLeaf(TTypeSymbol* type, Variant v) : v_(std::move(v)) { SetExprType(type); }
  Variant Evaluate(TzymExecution&) const override {
    ++VariantCalls;
    return v_;
  }
  void EvaluateIntoVariant(TzymExecution&, Variant& out) const override {
    ++VariantCalls;
    out = v_;
  }
  // The typed operations convert the value instead of insisting on its kind. An Integer leaf can
  // therefore also answer EvaluateFloat, whichever of the two a Float operator chooses for an
  // Integer operand.
  int64_t EvaluateInteger(TzymExecution&) const override {
    ++TypedCalls;
    return v_.ToInt64();
  }
  double EvaluateFloat(TzymExecution&) const override {
    ++TypedCalls;
    return v_.ToDouble();
  }
  bool EvaluateBoolean(TzymExecution&) const override {
    ++TypedCalls;
    return v_.ToBoolean();
  }
  // Mutable because the evaluation methods are const.
  mutable int VariantCalls = 0;
  // Shared by the three typed operations: the tests check that a typed path was taken, not which
  // one.
  mutable int TypedCalls = 0;

 private:
  Variant v_;
};

// Gives each leaf a type symbol and a value of the same kind. The helpers return the concrete leaf
// type so that a test can keep the reference and read the counters after a node has taken the leaf
// as an operand.
struct TTypedWorld : TDataFixture {
  Ref<TCountingLeaf> IntLeaf(int64_t v) { return MakeRef<TCountingLeaf>(Integer.get(), Variant::Int(v)); }
  Ref<TCountingLeaf> FloatLeaf(double v) { return MakeRef<TCountingLeaf>(Float.get(), Variant::Float(v)); }
  Ref<TCountingLeaf> BoolLeaf(bool v) { return MakeRef<TCountingLeaf>(Boolean.get(), Variant::Bool(v)); }
};

// Gives every binary node class the same function signature, so that its constructor call can be
// stored in a table as a Build.
template <class T>
Ref<TTypedExpr> Bin(TTypedWorld& w, Ref<TTypedExpr> l, Ref<TTypedExpr> r) {
  return MakeRef<T>(*w.Prog, std::move(l), std::move(r));
}
// The counterpart of Bin for nodes with a single operand.
template <class T>
Ref<TTypedExpr> Un(TTypedWorld& w, Ref<TTypedExpr> operand) {
  return MakeRef<T>(*w.Prog, std::move(operand));
}

// ---------------------------------------------------------------- operators

enum TAsk { kInteger, kFloat, kBoolean };

// Each row builds one operator over two counting leaves, asks it for one typed result and then
// looks at how the leaves were asked. The numeric leaves are 6 and 3, so 6 and 3 is 110 and 011 in
// binary: "and" gives 2, "or" 7, "xor" 5, and 6 shl 3 is 48. The order of the operands matters
// too: 6 - 3 is 3, swapped it would be -3.
TEST(TypedPaths, OperatorsAskTheirOperandsForTypedValuesOnly) {
  using Build = std::function<Ref<TTypedExpr>(TTypedWorld&, Ref<TTypedExpr>, Ref<TTypedExpr>)>;
  struct Case {
    const char* name;
    Build build;
    char operands;  // 'i' Integer, 'f' Float, 'b' Boolean
    // The question put to the node itself, independent of the kind of its operands. The rows "as
    // Float" ask an Integer operator for a Float, which must not fall back to a Variant either.
    TAsk ask;
    double expected;  // the result, as a double (Booleans as 0 and 1)
  } cases[] = {
      {"TAddIntExpr", Bin<TAddIntExpr>, 'i', kInteger, 9},
      {"TSubIntExpr", Bin<TSubIntExpr>, 'i', kInteger, 3},
      {"TMultIntExpr", Bin<TMultIntExpr>, 'i', kInteger, 18},
      {"TDivExpr", Bin<TDivExpr>, 'i', kInteger, 2},
      {"TModExpr", Bin<TModExpr>, 'i', kInteger, 0},
      {"TIntAndExpr", Bin<TIntAndExpr>, 'i', kInteger, 2},
      {"TIntOrExpr", Bin<TIntOrExpr>, 'i', kInteger, 7},
      {"TIntXorExpr", Bin<TIntXorExpr>, 'i', kInteger, 5},
      {"TShlExpr", Bin<TShlExpr>, 'i', kInteger, 48},
      {"TShrExpr", Bin<TShrExpr>, 'i', kInteger, 0},
      {"TSarExpr", Bin<TSarExpr>, 'i', kInteger, 0},
      {"TAddIntExpr as Float", Bin<TAddIntExpr>, 'i', kFloat, 9},
      {"TMultIntExpr as Float", Bin<TMultIntExpr>, 'i', kFloat, 18},
      {"TAddFloatExpr", Bin<TAddFloatExpr>, 'f', kFloat, 9},
      {"TSubFloatExpr", Bin<TSubFloatExpr>, 'f', kFloat, 3},
      {"TMultFloatExpr", Bin<TMultFloatExpr>, 'f', kFloat, 18},
      {"TDivideExpr", Bin<TDivideExpr>, 'f', kFloat, 2},
      {"TAddFloatExpr of Integers", Bin<TAddFloatExpr>, 'i', kFloat, 9},
      {"TMultFloatExpr of Integers", Bin<TMultFloatExpr>, 'i', kFloat, 18},
      {"TDivideExpr of Integers", Bin<TDivideExpr>, 'i', kFloat, 2},
      {"TRelEqualIntExpr", Bin<TRelEqualIntExpr>, 'i', kBoolean, 0},
      {"TRelLessIntExpr", Bin<TRelLessIntExpr>, 'i', kBoolean, 0},
      {"TRelGreaterIntExpr", Bin<TRelGreaterIntExpr>, 'i', kBoolean, 1},
      {"TRelLessEqualFloatExpr", Bin<TRelLessEqualFloatExpr>, 'f', kBoolean, 0},
      {"TRelGreaterEqualFloatExpr", Bin<TRelGreaterEqualFloatExpr>, 'f', kBoolean, 1},
      {"TRelNotEqualFloatExpr", Bin<TRelNotEqualFloatExpr>, 'f', kBoolean, 1},
      {"TBoolXorExpr", Bin<TBoolXorExpr>, 'b', kBoolean, 1},
      {"TRelEqualBoolExpr", Bin<TRelEqualBoolExpr>, 'b', kBoolean, 0},
  };
  for (const Case& c : cases) {
    // A new world and new leaves for each row, so the counters start at zero.
    TTypedWorld w;
    Ref<TCountingLeaf> l, r;
    switch (c.operands) {
      case 'i': l = w.IntLeaf(6), r = w.IntLeaf(3); break;
      case 'f': l = w.FloatLeaf(6), r = w.FloatLeaf(3); break;
      default: l = w.BoolLeaf(true), r = w.BoolLeaf(false); break;
    }
    // The leaves are passed as copies of the references; l and r stay valid here for reading the
    // counters afterwards.
    Ref<TTypedExpr> node = c.build(w, l, r);
    TzymExecution& e = *w.Exec;
    double got = 0;
    switch (c.ask) {
      case kInteger: got = double(node->EvaluateInteger(e)); break;
      case kFloat: got = node->EvaluateFloat(e); break;
      case kBoolean: got = node->EvaluateBoolean(e) ? 1 : 0; break;
    }
    // Exact comparison is fine, as all expected values are small whole numbers.
    EXPECT_EQ(got, c.expected) << c.name;
    EXPECT_EQ(l->VariantCalls + r->VariantCalls, 0) << c.name;
    // One typed call for each operand. An operand evaluated again would raise the sum. The table
    // has no short-circuit operators, which may leave their right operand unasked and would need
    // another count.
    EXPECT_EQ(l->TypedCalls + r->TypedCalls, 2) << c.name;
  }
}

// The same check for nodes with one operand, 5 or true. The bitwise "not" of 5 is -6 in two's
// complement.
TEST(TypedPaths, UnaryOperatorsAndConversionsAskForTypedValuesOnly) {
  using Build = std::function<Ref<TTypedExpr>(TTypedWorld&, Ref<TTypedExpr>)>;
  struct Case {
    const char* name;
    Build build;
    char operand;
    TAsk ask;
    double expected;
  } cases[] = {
      {"TNegIntExpr", Un<TNegIntExpr>, 'i', kInteger, -5},
      {"TAbsIntExpr", Un<TAbsIntExpr>, 'i', kInteger, 5},
      {"TSqrIntExpr", Un<TSqrIntExpr>, 'i', kInteger, 25},
      {"TNotIntExpr", Un<TNotIntExpr>, 'i', kInteger, -6},
      {"TConvIntegerExpr", Un<TConvIntegerExpr>, 'i', kInteger, 5},
      {"TNegFloatExpr", Un<TNegFloatExpr>, 'f', kFloat, -5},
      {"TAbsFloatExpr", Un<TAbsFloatExpr>, 'f', kFloat, 5},
      {"TSqrFloatExpr", Un<TSqrFloatExpr>, 'f', kFloat, 25},
      {"TConvFloatExpr of a Float", Un<TConvFloatExpr>, 'f', kFloat, 5},
      {"TConvFloatExpr of an Integer", Un<TConvFloatExpr>, 'i', kFloat, 5},
      {"TNotBoolExpr", Un<TNotBoolExpr>, 'b', kBoolean, 0},
      {"TConvBoolExpr", Un<TConvBoolExpr>, 'b', kBoolean, 1},
  };
  for (const Case& c : cases) {
    TTypedWorld w;
    Ref<TCountingLeaf> leaf = c.operand == 'i' ? w.IntLeaf(5) : c.operand == 'f' ? w.FloatLeaf(5) : w.BoolLeaf(true);
    Ref<TTypedExpr> node = c.build(w, leaf);
    TzymExecution& e = *w.Exec;
    double got = 0;
    switch (c.ask) {
      case kInteger: got = double(node->EvaluateInteger(e)); break;
      case kFloat: got = node->EvaluateFloat(e); break;
      case kBoolean: got = node->EvaluateBoolean(e) ? 1 : 0; break;
    }
    EXPECT_EQ(got, c.expected) << c.name;
    EXPECT_EQ(leaf->VariantCalls, 0) << c.name;
    // A single call also means that TSqrIntExpr and TSqrFloatExpr evaluate their operand once and
    // multiply the result by itself, instead of evaluating it twice to get 25.
    EXPECT_EQ(leaf->TypedCalls, 1) << c.name;
  }
}

// ---------------------------------------------------------------- variables and constants

// A typed read takes the payload of the cell, which the cell invariant
// guarantees to be of the variable's kind; the Variant path would convert
// whatever the cell holds. A cell of the wrong kind therefore tells the two
// apart: the typed read fails its internal check.
TEST(TypedPaths, VariableReadsTakeThePayloadOfTheirCell) {
  struct Case {
    const char* name;
    char type;     // 'i' Integer or 'f' Float variable
    TAsk ask;
    // The value 2 converts between Integer and Float without loss, so a read that converted would
    // succeed unnoticed; only the check on the cell's kind can fail.
    Variant cell;  // of the wrong kind
  } cases[] = {
      {"Integer read of an Integer variable", 'i', kInteger, Variant::Float(2)},
      {"Float read of an Integer variable", 'i', kFloat, Variant::Float(2)},
      {"Float read of a Float variable", 'f', kFloat, Variant::Int(2)},
  };
  for (const Case& c : cases) {
    TTypedWorld w;
    // The cast gives both branches of the conditional a common pointer type.
    auto var = TVarExpr::Create(w.Var(c.type == 'i' ? static_cast<TTypeSymbol*>(w.Integer.get()) : w.Float.get(), 7));
    TzymExecution& e = *w.Exec;
    // Replaces the cell's kind along with its value and so breaks the invariant on purpose.
    w.Cell(7) = c.cell;
    ExpectAssertion(
        [&] {
          if (c.ask == kInteger) {
            var->EvaluateInteger(e);
          } else {
            var->EvaluateFloat(e);
          }
        },
        u"zymStack");
    // With the invariant kept the read answers the payload.
    w.Init(*var);
    // Init has to come first, because the cell still holds the wrong kind from above. In the
    // Integer rows the 4 passes through an Integer variable and is read back as 4.0; being whole,
    // it loses nothing.
    var->AssignFloat(e, 4);
    EXPECT_EQ(var->EvaluateFloat(e), 4.0) << c.name;
  }
}

// A local is the cell at its offset from the current frame base, a global
// the cell at its index: moving the frame base moves every local read.
TEST(TypedPaths, AVariableReadIsAnIndexIntoTheFrame) {
  TTypedWorld w;
  TzymExecution& e = *w.Exec;
  // Both variables have offset 2 and differ only in the last argument, the level: 1 makes the
  // variable local, 0 global.
  auto local = TVarExpr::Create(w.Var(w.Integer.get(), 2, 1));
  auto global = TVarExpr::Create(w.Var(w.Integer.get(), 2, 0));
  // Each cell holds 100 plus its index, so a value read tells which cell it came from. Forty cells
  // cover the highest one used below, 30 + 2 = 32.
  for (int32_t i = 0; i < 40; ++i) w.Cell(i).SetInt(100 + i);
  EXPECT_EQ(local->EvaluateInteger(e), 102);  // frame base 0
  // The frame is moved by hand, without EnterFrame, so the index and the pointer on the next line
  // must be set together to name the same cell. The local then reads cell 30 + 2 and answers 132,
  // while the global stays at cell 2 with 102.
  e.Stack.FrameBase = 30;
  e.Stack.FrameBaseRef = e.Stack.Cells + 30;
  EXPECT_EQ(local->EvaluateInteger(e), 132);
  EXPECT_EQ(global->EvaluateInteger(e), 102);
  EXPECT_EQ(local->DataPointer(e).p, &w.Cell(32));
  EXPECT_EQ(local->DataPointer(e).owner, nullptr);
}

// CreateConstant picks the node class from the type. The class name is compared because a generic
// constant node would give the same values and go unnoticed.
TEST(TypedPaths, ConstantsOfBaseTypesAreTypedNodes) {
  TTypedWorld w;
  struct Case {
    TTypeSymbol* type;
    Variant value;
    const char16_t* cls;
  } cases[] = {
      {w.Integer.get(), Variant::Int(3), u"TConstIntExpr"},
      {w.Float.get(), Variant::Float(2.5), u"TConstFloatExpr"},
      {w.Boolean.get(), Variant::Bool(true), u"TConstBooleanExpr"},
      {w.String.get(), Variant::Str(UnicodeString(u"s")), u"TConstStringExpr"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UnicodeString(CreateConstant(*w.Prog, c.type, c.value)->ClassName()), c.cls);
}

// ---------------------------------------------------------------- assignments

// The specialised assignments write the target cell's payload in place:
// the cell keeps its kind and only the typed operations of the value run.
TEST(TypedPaths, SpecialisedAssignmentsUpdateTheCellInPlace) {
  using Build = std::function<Ref<TProgramExpr>(TTypedWorld&, Ref<TDataExpr>, Ref<TTypedExpr>)>;
  // Simplify may return a different node from the one it is called on, so its result is what gets
  // checked and executed.
  auto simplified = [](TTypedWorld& w, Ref<TNoResultPosExpr> stmt) -> Ref<TProgramExpr> {
    return stmt->Simplify(*w.Prog, *w.Exec);
  };
  struct Case {
    const char* name;
    char type;
    Build build;
    const char16_t* cls;  // the class the statement ends up as
    // Integer rows cast these to int64_t. The fractions used are halves, which are exact in
    // binary, so 1.5 + 2 can be compared with 3.5 directly.
    double before, value, after;
  } cases[] = {
      {"x += v", 'f',
       [&](TTypedWorld& w, Ref<TDataExpr> t, Ref<TTypedExpr> v) {
         return simplified(w, TPlusAssignFloatExpr::Create(*w.Prog, NullPos, t, v));
       },
       u"TPlusAssignFloatExpr", 1.5, 2, 3.5},
      {"x -= v", 'f',
       [&](TTypedWorld& w, Ref<TDataExpr> t, Ref<TTypedExpr> v) {
         return simplified(w, TMinusAssignFloatExpr::Create(*w.Prog, NullPos, t, v));
       },
       u"TMinusAssignFloatExpr", 1.5, 2, -0.5},
      {"x *= v", 'f',
       [&](TTypedWorld& w, Ref<TDataExpr> t, Ref<TTypedExpr> v) {
         return simplified(w, TMultAssignFloatExpr::Create(*w.Prog, NullPos, t, v));
       },
       u"TMultAssignFloatExpr", 1.5, 2, 3},
      {"x := v", 'f',
       [&](TTypedWorld& w, Ref<TDataExpr> t, Ref<TTypedExpr> v) {
         return simplified(w, TAssignExpr::Create(*w.Prog, NullPos, t, v));
       },
       u"TAssignExpr", 1.5, 2, 2},
      {"i += v", 'i',
       [&](TTypedWorld& w, Ref<TDataExpr> t, Ref<TTypedExpr> v) {
         return simplified(w, TPlusAssignIntExpr::Create(*w.Prog, NullPos, t, v));
       },
       u"TIncIntVarExpr", 5, 2, 7},
      {"i -= v", 'i',
       [&](TTypedWorld& w, Ref<TDataExpr> t, Ref<TTypedExpr> v) {
         return simplified(w, TMinusAssignIntExpr::Create(*w.Prog, NullPos, t, v));
       },
       u"TDecIntVarExpr", 5, 2, 3},
      {"i *= v", 'i',
       [&](TTypedWorld& w, Ref<TDataExpr> t, Ref<TTypedExpr> v) {
         // Unlike += and -=, multiplication has no separate form for a plain Integer variable, so
         // this statement keeps its class.
         return simplified(w, TMultAssignIntExpr::Create(*w.Prog, NullPos, t, v));
       },
       u"TMultAssignIntExpr", 5, 2, 10},
      {"i := i + v", 'i',
       [&](TTypedWorld& w, Ref<TDataExpr> t, Ref<TTypedExpr> v) {
         // The target also serves as the left operand of the sum. This is the shape that Simplify
         // turns into the same node as i += v.
         return simplified(w, TAssignExpr::Create(*w.Prog, NullPos, t, Bin<TAddIntExpr>(w, t, v)));
       },
       u"TIncIntVarExpr", 5, 2, 7},
      {"i := i - v", 'i',
       [&](TTypedWorld& w, Ref<TDataExpr> t, Ref<TTypedExpr> v) {
         return simplified(w, TAssignExpr::Create(*w.Prog, NullPos, t, Bin<TSubIntExpr>(w, t, v)));
       },
       u"TDecIntVarExpr", 5, 2, 3},
  };
  for (const Case& c : cases) {
    TTypedWorld w;
    TzymExecution& e = *w.Exec;
    Ref<TDataExpr> target = TVarExpr::Create(w.Var(c.type == 'i' ? static_cast<TTypeSymbol*>(w.Integer.get()) : w.Float.get(), 4));
    Ref<TCountingLeaf> value = c.type == 'i' ? w.IntLeaf(int64_t(c.value)) : w.FloatLeaf(c.value);
    Ref<TProgramExpr> stmt = c.build(w, target, value);
    EXPECT_EQ(UnicodeString(stmt->ClassName()), c.cls) << c.name;
    // A reference and not a copy, so the checks after Execute see what the statement wrote.
    Variant& cell = w.Cell(4);
    if (c.type == 'i') {
      cell.SetInt(int64_t(c.before));
    } else {
      cell.SetDouble(c.before);
    }
    stmt->Execute(e);
    // The cell must still be of the variable's kind, since later typed reads take its payload
    // without converting.
    EXPECT_EQ(cell.VType(), c.type == 'i' ? varInt64 : varDouble) << c.name;
    EXPECT_EQ(c.type == 'i' ? double(cell.AsInt()) : cell.AsFloat(), c.after) << c.name;
    EXPECT_EQ(value->VariantCalls, 0) << c.name;
    // The value is evaluated exactly once, also where the statement was written as i := i + v.
    EXPECT_EQ(value->TypedCalls, 1) << c.name;
  }
}

// s := s + t appends to the variable's string in place: the cell keeps its
// buffer when it holds the string alone. Other shapes stay plain
// assignments.
TEST(TypedPaths, StringSelfAppendsBecomeInPlaceAppends) {
  struct Case {
    const char* name;
    // Only a sum with the target on the left can be an append: s + t extends s at its end, whereas
    // t + s puts text in front of it and stays a TAssignExpr.
    bool leftIsTarget, constantRight;
    const char16_t* cls;
  } cases[] = {
      {"s := s + t", true, false, u"TAppendStringVarExpr"},
      {"s := s + 'lit'", true, true, u"TAppendConstStringVarExpr"},
      {"s := t + s", false, false, u"TAssignExpr"},
  };
  for (const Case& c : cases) {
    TTypedWorld w;
    TzymExecution& e = *w.Exec;
    TDataSymbol* sSym = w.Var(w.String.get(), 5);
    TDataSymbol* tSym = w.Var(w.String.get(), 6);
    Ref<TDataExpr> sVar = TVarExpr::Create(sSym);
    Ref<TTypedExpr> t = c.constantRight ? CreateConstant(*w.Prog, w.String.get(), Variant::Str(UnicodeString(u"!")))
                                        : Ref<TTypedExpr>(TVarExpr::Create(tSym));
    // The operand is a variable node from its own Create call, not sVar, so the self-append has to
    // be recognised without the test handing over the same node twice.
    Ref<TTypedExpr> sum = c.leftIsTarget ? Bin<TAddStrExpr>(w, TVarExpr::Create(sSym), t)
                                         : Bin<TAddStrExpr>(w, t, TVarExpr::Create(sSym));
    Ref<TProgramExpr> stmt = TAssignExpr::Create(*w.Prog, NullPos, sVar, sum)->Simplify(*w.Prog, e);
    EXPECT_EQ(UnicodeString(stmt->ClassName()), c.cls) << c.name;
    UnicodeString start(u"abc");
    // Gives the string a buffer of its own; with the room reserved next, adding one character to
    // "abc" needs no new buffer.
    start.MakeUnique();
    start.Reserve(64);
    // Moved, not copied: a second reference left in start would make the buffer shared, and copy
    // on write would then force the append into a new one.
    w.Cell(5).SetString(std::move(start));
    w.Cell(6).SetString(UnicodeString(u"!"));
    // Taken once the string is in its cell and before the statement runs, as the address to
    // compare with afterwards.
    const char16_t* buffer = w.Cell(5).AsString().data();
    stmt->Execute(e);
    EXPECT_EQ(w.Cell(5).AsString(), c.leftIsTarget ? u"abc!" : u"!abc") << c.name;
    if (c.leftIsTarget) {
      EXPECT_EQ(w.Cell(5).AsString().data(), buffer) << c.name;  // in place
    }
  }
}

// ---------------------------------------------------------------- loops allocate nothing

// for i := 1 to n do <body>, with i at cell 0 and the body's variable at
// cell 1 of the frame, both of level 1.
struct TLoopWorld : TTypedWorld {
  // These initialisers run after the base class is constructed, so the type symbols they use
  // already exist.
  TDataSymbol* I = Var(Integer.get(), 0, 1);
  TDataSymbol* S = Var(Float.get(), 1, 1);
  // Shares cell 1 with S. A loop body may use only one of the two, and the cell must be given the
  // matching kind before the loop runs.
  TDataSymbol* K = Var(Integer.get(), 1, 1);

  // Both bounds are included: i runs from 1 to n.
  Ref<TProgramExpr> Loop(int64_t n, Ref<TProgramExpr> body) {
    return MakeRef<TForUpwardExpr>(NullPos, TVarExpr::Create(I), IntC(1), IntC(n), std::move(body));
  }
  Ref<TTypedExpr> IntC(int64_t v) { return CreateConstant(*Prog, Integer.get(), Variant::Int(v)); }
  Ref<TTypedExpr> FloatC(double v) { return CreateConstant(*Prog, Float.get(), Variant::Float(v)); }
  // Float(i) * 2.5
  Ref<TTypedExpr> Product() {
    // Each call builds a new tree. It covers the step from an Integer variable to a Float result,
    // which must also work without a Variant.
    return Bin<TMultFloatExpr>(*this, Un<TConvFloatExpr>(*this, TVarExpr::Create(I)), FloatC(2.5));
  }
  Ref<TProgramExpr> Simplified(Ref<TNoResultPosExpr> stmt) { return stmt->Simplify(*Prog, *Exec); }
};

TEST(TypedPaths, TypedLoopsAllocateNothing) {
  // Large enough that even one allocation in each pass would be obvious, though the test accepts
  // none at all.
  constexpr int64_t kN = 100000;
  struct Case {
    const char* name;
    // A function and not a finished node, because the body needs the symbols of the world that is
    // created for its row.
    std::function<Ref<TProgramExpr>(TLoopWorld&)> body;
    // The sum of 1 to n is n(n+1)/2, here 5000050000; times 2.5 that is 12500125000. All partial
    // sums are multiples of 0.5 far below 2^53, so the Float loops add up exactly and can be
    // compared for equality.
    double expected;  // the value left in cell 1
  } cases[] = {
      {"s += Float(i) * 2.5",
       [](TLoopWorld& w) {
         return w.Simplified(TPlusAssignFloatExpr::Create(*w.Prog, NullPos, TVarExpr::Create(w.S), w.Product()));
       },
       2.5 * double(kN) * double(kN + 1) / 2},
      {"s := s + Float(i) * 2.5",
       [](TLoopWorld& w) {
         Ref<TTypedExpr> sum = Bin<TAddFloatExpr>(w, TVarExpr::Create(w.S), w.Product());
         return w.Simplified(TAssignExpr::Create(*w.Prog, NullPos, TVarExpr::Create(w.S), sum));
       },
       2.5 * double(kN) * double(kN + 1) / 2},
      {"k := k + i * 3",
       [](TLoopWorld& w) {
         Ref<TTypedExpr> sum =
             Bin<TAddIntExpr>(w, TVarExpr::Create(w.K), Bin<TMultIntExpr>(w, TVarExpr::Create(w.I), w.IntC(3)));
         return w.Simplified(TAssignExpr::Create(*w.Prog, NullPos, TVarExpr::Create(w.K), sum));
       },
       3.0 * double(kN) * double(kN + 1) / 2},
  };
  for (const Case& c : cases) {
    TLoopWorld w;
    // The name of the row selects the kind of cell 1: names starting with s use the Float
    // variable, others the Integer one. A new row has to follow this.
    const bool isFloat = c.name[0] == 's';
    if (isFloat) {
      w.Cell(1).SetDouble(0);
    } else {
      w.Cell(1).SetInt(0);
    }
    // The loop variable's cell must be an Integer before the typed loop works on it.
    w.Cell(0).SetInt(0);
    // Built outside the counted call, since creating the nodes allocates; only Execute is
    // measured.
    Ref<TProgramExpr> loop = w.Loop(kN, c.body(w));
    const int64_t allocations = AllocationsOf([&] { loop->Execute(*w.Exec); });
    EXPECT_EQ(allocations, 0) << c.name;
    EXPECT_EQ(isFloat ? w.Cell(1).AsFloat() : double(w.Cell(1).AsInt()), c.expected) << c.name;
  }
}

// The same loop as a whole main program: RunBody itself adds no allocation,
// so a run of the loop allocates nothing at all.
TEST(TypedPaths, RunBodyOfATypedLoopAllocatesNothing) {
  TRunWorld w;
  // Returns the index of the first reserved cell; i takes it and s the one after.
  const int32_t first = w.Prog->ReserveGlobalCells(2);
  auto i = MakeRef<TDataSymbol>(UnicodeString(u"i"), w.Integer.get());
  i->SetFrameOffset(first);
  auto s = MakeRef<TDataSymbol>(UnicodeString(u"s"), w.Float.get());
  s->SetFrameOffset(first + 1);
  TzymMainProgram& p = *w.Prog;
  auto product = MakeRef<TMultFloatExpr>(p, MakeRef<TConvFloatExpr>(p, TVarExpr::Create(i.get())),
                                         CreateConstant(p, w.Float.get(), Variant::Float(2.5)));
  auto body = TPlusAssignFloatExpr::Create(p, NullPos, TVarExpr::Create(s.get()), product);
  p.MainBlock = MakeRef<TForUpwardExpr>(NullPos, TVarExpr::Create(i.get()),
                                        CreateConstant(p, w.Integer.get(), Variant::Int(1)),
                                        CreateConstant(p, w.Integer.get(), Variant::Int(10000)), body);
  // The initial assignments give both cells the kind of their variable, which the typed reads in
  // the loop rely on.
  p.InitBlock->AddStatement(MakeRef<TAssignConstToFloatVarExpr>(p, NullPos, TVarExpr::Create(s.get()), nullptr, 0.0));
  p.InitBlock->AddStatement(MakeRef<TAssignConstToIntegerVarExpr>(p, NullPos, TVarExpr::Create(i.get()), nullptr, 0));
  auto exec = w.NewExec();
  // Kept outside the counted lambda, so that only RunBody is measured.
  exec->BeginProgram();
  const int64_t allocations = AllocationsOf([&] { exec->RunBody(); });
  EXPECT_EQ(allocations, 0);
  // A run that stopped early with an error could also show zero allocations; no messages and the
  // full sum below rule that out.
  EXPECT_EQ(exec->Msgs().Count(), 0);
  // Read before FinishProgram, while the program's cells are still in place. The sum is 50005000
  // times 2.5, or 125012500.
  EXPECT_EQ(exec->Stack.Cell(first + 1).AsFloat(), 2.5 * 10000.0 * 10001.0 / 2);
  exec->FinishProgram();
}

}  // namespace
