// Data-access throughput: a hand-built loop body of float updates on record
// fields, static-array elements and a var parameter, in the shape of a path
// tracer's inner loop, run 10M times inside a routine frame. Prints the best
// of several runs in ns per iteration.
//
//   v.x := v.x * 0.5 + a[i and 63].y * 2.5;
//   a[i and 63].z := a[i and 63].z * 0.75 + v.x;
//   v.y := v.y + v.x * 0.001;
//   i := i + 1;
//
// `v` is a var parameter referring to a global record, `a` a global array
// [0..63] of records, `i` a local Integer. The arithmetic nodes are minimal
// stand-ins so the figure measures the data nodes.
#include <chrono>
#include <cstdio>

#include "zym/exec/assign_exprs.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/program.h"
#include "zym/lexer/messages.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"

using namespace zym;

namespace {

constexpr int64_t kIterations = 10'000'000;
constexpr int kRuns = 5;

class TBenchExecution final : public TzymExecution {
 public:
  TBenchExecution() {
    TStackParameters p;
    Stack.Configure(p);
    Stack.Restart();
    Stack.PushSavedBase(0, 0);
    SetProgramState(psRunning);
  }
  TzymMessageList& Msgs() override { return msgs_; }

 private:
  TzymRuntimeMessageList msgs_;
};

class TFloatConst final : public TTypedExpr {
 public:
  TFloatConst(TTypeSymbol* t, double v) : v_(v) { SetExprType(t); }
  Variant Evaluate(TzymExecution&) const override { return Variant::Float(v_); }
  double EvaluateFloat(TzymExecution&) const override { return v_; }

 private:
  double v_;
};

template <bool Multiply>
class TFloatOp final : public TTypedExpr {
 public:
  TFloatOp(TTypeSymbol* t, Ref<TTypedExpr> l, Ref<TTypedExpr> r) : l_(std::move(l)), r_(std::move(r)) {
    SetExprType(t);
  }
  Variant Evaluate(TzymExecution& e) const override { return Variant::Float(EvaluateFloat(e)); }
  double EvaluateFloat(TzymExecution& e) const override {
    double a = l_->EvaluateFloat(e);
    double b = r_->EvaluateFloat(e);
    return Multiply ? a * b : a + b;
  }

 private:
  Ref<TTypedExpr> l_, r_;
};

class TMask final : public TTypedExpr {
 public:
  TMask(TTypeSymbol* t, Ref<TTypedExpr> v, int64_t mask) : v_(std::move(v)), mask_(mask) { SetExprType(t); }
  Variant Evaluate(TzymExecution& e) const override { return Variant::Int(EvaluateInteger(e)); }
  int64_t EvaluateInteger(TzymExecution& e) const override { return v_->EvaluateInteger(e) & mask_; }

 private:
  Ref<TTypedExpr> v_;
  int64_t mask_;
};

class TIntConst final : public TTypedExpr {
 public:
  TIntConst(TTypeSymbol* t, int64_t v) : v_(v) { SetExprType(t); }
  Variant Evaluate(TzymExecution&) const override { return Variant::Int(v_); }
  int64_t EvaluateInteger(TzymExecution&) const override { return v_; }

 private:
  int64_t v_;
};

}  // namespace

int main() {
  Ref<TSymbolTable> owner = MakeRef<TSymbolTable>();
  auto own = [&](auto ref) {
    owner->AddSymbol(ref.get());
    return ref.get();
  };
  auto* integer = own(MakeRef<TBaseIntegerSymbol>());
  auto* flt = own(MakeRef<TBaseFloatSymbol>());
  auto* vec = own(MakeRef<TRecordSymbol>(u"TVec", nullptr));
  for (const char16_t* n : {u"x", u"y", u"z"}) vec->AddField(MakeRef<TFieldSymbol>(n, flt, cvPublic).get());
  auto field = [&](const char16_t* n) { return static_cast<TFieldSymbol*>(vec->Members()->LookupHere(n)); };
  auto* arrType = own(MakeRef<TStaticArraySymbol>(u"", vec, integer, 0, 63));
  auto dataSym = [&](TTypeSymbol* t, int32_t offset, int16_t level) {
    auto* s = own(MakeRef<TDataSymbol>(u"d", t));
    s->SetFrameOffset(offset);
    s->SetNestLevel(level);
    return s;
  };

  auto prog = MakeRef<TzymProgram>();
  auto exec = MakeRef<TBenchExecution>();
  TStackMixIn& st = exec->Stack;

  // Globals: the record the parameter refers to at 0, the array at 3.
  const int32_t globals = 3 + arrType->Size();
  st.Reserve(globals);
  vec->FillDefault({st.Cells, nullptr});
  arrType->FillDefault({st.Cells + 3, nullptr});
  for (int k = 0; k < 64; ++k) st.Cells[3 + 3 * k + 1].SetDouble(k * 0.01);

  // The routine's frame: the var parameter at -1, the counter at 0.
  st.Reserve(1)[0] = Variant::StackRef(st.Cells);
  int32_t oldBase = st.EnterFrame(0);
  st.Reserve(1);

  Ref<TDataExpr> v = TVarParamExpr::Create(dataSym(vec, -1, 1));
  Ref<TDataExpr> a = TVarExpr::Create(dataSym(arrType, 3, 0));
  Ref<TDataExpr> i = TVarExpr::Create(dataSym(integer, 0, 1));
  auto c = [&](double x) { return MakeRef<TFloatConst>(flt, x); };
  auto add = [&](Ref<TTypedExpr> l, Ref<TTypedExpr> r) { return MakeRef<TFloatOp<false>>(flt, l, r); };
  auto mul = [&](Ref<TTypedExpr> l, Ref<TTypedExpr> r) { return MakeRef<TFloatOp<true>>(flt, l, r); };
  auto vf = [&](const char16_t* n) { return TRecordExpr::Create(NullPos, v, field(n)); };
  auto af = [&](const char16_t* n) {
    auto el = TStaticArrayExpr::Create(NullPos, arrType, a, MakeRef<TMask>(integer, i, 63));
    return TRecordExpr::Create(NullPos, el, field(n));
  };

  auto body = MakeRef<TBlockRawExpr>(NullPos);
  body->AddStatement(TAssignExpr::Create(*prog, NullPos, vf(u"x"), add(mul(vf(u"x"), c(0.5)), mul(af(u"y"), c(2.5)))));
  body->AddStatement(TAssignExpr::Create(*prog, NullPos, af(u"z"), add(mul(af(u"z"), c(0.75)), vf(u"x"))));
  body->AddStatement(TAssignExpr::Create(*prog, NullPos, vf(u"y"), add(vf(u"y"), mul(vf(u"x"), c(0.001)))));
  body->AddStatement(MakeRef<TIncIntVarExpr>(*prog, NullPos, i, MakeRef<TIntConst>(integer, 1)));

  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    i->AssignInteger(*exec, 0);
    auto t0 = std::chrono::steady_clock::now();
    for (int64_t n = 0; n < kIterations; ++n) body->Execute(*exec);
    auto t1 = std::chrono::steady_clock::now();
    double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / double(kIterations);
    if (ns < best) best = ns;
  }
  std::printf("data access: %.2f ns per iteration (4 statements, best of %d x %lld)\n", best, kRuns,
              static_cast<long long>(kIterations));
  std::printf("check: v.x=%.6f v.y=%.6f i=%lld\n", st.Cells[0].AsFloat(), st.Cells[1].AsFloat(),
              static_cast<long long>(i->EvaluateInteger(*exec)));

  st.LeaveFrame(0, oldBase);
  st.Drop(1);
  return 0;
}
