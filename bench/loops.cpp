// Loop throughput of the tree interpreter: a hand-built
//
//   for i := 1 to 10000000 do s := s + i * 2.5;
//
// over local variables, with small stand-in nodes for the variables, the
// Float arithmetic and the assignment (typed paths, cells written in
// place). Prints nanoseconds per iteration, best of several runs, for that
// loop and for a few variants of its body.
#include <chrono>
#include <cstdio>
#include <functional>

#include "zym/exec/execution.h"
#include "zym/exec/flow_exprs.h"
#include "zym/lexer/messages.h"

using namespace zym;

namespace {

// Also the divisor in NsPerIteration, so a loop timed there must run exactly this many times.
constexpr int64_t kIterations = 10000000;
constexpr int kRuns = 5;

// An execution set up by hand to the running state, so that nodes can be executed directly with no
// program behind them.
class TBenchExecution final : public TzymExecution, public TFlowStateHolder {
 public:
  TBenchExecution() {
    Stack.Configure({});
    Stack.Restart();
    Stack.PushSavedBase(0, 0);
    // Room for the locals, addressed by LocalCell: offset 0 holds i and offset 1 holds s.
    Stack.Reserve(4);
    SetProgramState(psRunning);
  }
  TzymMessageList& Msgs() override { return msgs_; }

 private:
  TzymRuntimeMessageList msgs_;
};

// A local Integer variable: a cell at an offset from the frame base.
class TIntLocal final : public TDataExpr {
 public:
  explicit TIntLocal(int32_t offset) : offset_(offset) {}
  TDataPtr DataPointer(TzymExecution& exec) const override {
    return {&exec.Stack.LocalCell(offset_), nullptr};
  }
  int64_t EvaluateInteger(TzymExecution& exec) const override {
    return exec.Stack.LocalCell(offset_).ToInt64();
  }
  // Converts the Integer on reading, so i * 2.5 needs no conversion node between the variable and
  // the multiplication. Exact for values up to 2^53, far above the loop's limit.
  double EvaluateFloat(TzymExecution& exec) const override {
    return double(exec.Stack.LocalCell(offset_).ToInt64());
  }
  void AssignInteger(TzymExecution& exec, int64_t v) const override {
    exec.Stack.LocalCell(offset_).SetInt(v);
  }

 private:
  int32_t offset_;
};

// A local Float variable.
class TFloatLocal final : public TDataExpr {
 public:
  explicit TFloatLocal(int32_t offset) : offset_(offset) {}
  TDataPtr DataPointer(TzymExecution& exec) const override {
    return {&exec.Stack.LocalCell(offset_), nullptr};
  }
  double EvaluateFloat(TzymExecution& exec) const override {
    return exec.Stack.LocalCell(offset_).ToDouble();
  }
  // Writes the double straight into the cell, with no Variant built on the way.
  void AssignFloat(TzymExecution& exec, double v) const override {
    exec.Stack.LocalCell(offset_).SetDouble(v);
  }

 private:
  int32_t offset_;
};

class TFloatConst final : public TTypedExpr {
 public:
  explicit TFloatConst(double v) : v_(v) {}
  Variant Evaluate(TzymExecution&) const override { return Variant::Float(v_); }
  double EvaluateFloat(TzymExecution&) const override { return v_; }
  bool HasConstantValue() const override { return true; }

 private:
  double v_;
};

class TIntConst final : public TTypedExpr {
 public:
  explicit TIntConst(int64_t v) : v_(v) {}
  Variant Evaluate(TzymExecution&) const override { return Variant::Int(v_); }
  int64_t EvaluateInteger(TzymExecution&) const override { return v_; }
  bool HasConstantValue() const override { return true; }

 private:
  int64_t v_;
};

// Op is a stateless functor such as std::plus<double>. It is fixed at compile time, so evaluating
// a node takes no branch on the operator.
template <class Op>
class TFloatBin final : public TTypedExpr {
 public:
  TFloatBin(Ref<TTypedExpr> l, Ref<TTypedExpr> r) : l_(std::move(l)), r_(std::move(r)) {}
  Variant Evaluate(TzymExecution& exec) const override { return Variant::Float(EvaluateFloat(exec)); }
  double EvaluateFloat(TzymExecution& exec) const override {
    // C++ leaves the order of these two calls open. That does not matter with the operands used
    // here, which only read cells and constants.
    return Op{}(l_->EvaluateFloat(exec), r_->EvaluateFloat(exec));
  }

 private:
  Ref<TTypedExpr> l_, r_;
};

// target := value, for a Float target.
class TAssignFloat final : public TNoResultPosExpr {
 public:
  TAssignFloat(Ref<TDataExpr> target, Ref<TTypedExpr> value)
      : TNoResultPosExpr(NullPos), target_(std::move(target)), value_(std::move(value)) {}
  void Execute(TzymExecution& exec) const override {
    // The value is fully computed before the target is written, so s := s + i * 2.5 reads the old
    // s.
    target_->AssignFloat(exec, value_->EvaluateFloat(exec));
  }

 private:
  Ref<TDataExpr> target_;
  Ref<TTypedExpr> value_;
};

// Best time per iteration over kRuns runs of `loop`.
double NsPerIteration(TBenchExecution& exec, const TProgramExpr& loop, const std::function<void()>& reset) {
  // Larger than any real timing, so the first run always replaces it. The minimum is kept because
  // interruptions by the system can only add time.
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    // Outside the timed span, so its cost is not measured. Without it s would carry over from run
    // to run.
    reset();
    auto t0 = std::chrono::steady_clock::now();
    // One Execute is the entire script loop: a run of 0.2 s is 2e8 ns, which over 10,000,000
    // iterations gives 20 ns.
    loop.Execute(exec);
    auto t1 = std::chrono::steady_clock::now();
    double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / double(kIterations);
    if (ns < best) best = ns;
  }
  return best;
}

}  // namespace

int main() {
  auto exec = MakeRef<TBenchExecution>();
  auto i = MakeRef<TIntLocal>(0);
  auto s = MakeRef<TFloatLocal>(1);
  // Only s needs clearing, since the loop itself starts i again at 1.
  auto reset = [&] { exec->Stack.LocalCell(1).SetDouble(0.0); };
  auto from = MakeRef<TIntConst>(1), to = MakeRef<TIntConst>(kIterations);

  // s := s + i * 2.5
  auto assign = MakeRef<TAssignFloat>(
      s, MakeRef<TFloatBin<std::plus<double>>>(
             s, MakeRef<TFloatBin<std::multiplies<double>>>(i, MakeRef<TFloatConst>(2.5))));
  auto loop = MakeRef<TForUpwardExpr>(NullPos, i, from, to, assign);
  // s is reset before a run and not after it, so cell 1 still holds the last run's sum for the
  // check below.
  double main = NsPerIteration(*exec, *loop, reset);
  double expected = 2.5 * double(kIterations) * double(kIterations + 1) / 2.0;
  double got = exec->Stack.LocalCell(1).ToDouble();
  // Exact comparison is valid here: the partial sums are multiples of 0.5 and end at
  // 125,000,012,500,000, well within what a double holds without rounding.
  if (got != expected) {
    std::fprintf(stderr, "wrong result: %.17g, expected %.17g\n", got, expected);
    return 1;
  }
  std::printf("for i := 1 to %lld do s := s + i * 2.5: %.2f ns/iteration\n", (long long)kIterations, main);

  // The cost of the loop node alone; subtracting it from the first figure leaves roughly the cost
  // of the assignment.
  auto empty = MakeRef<TForUpwardExpr>(NullPos, i, from, to, MakeRef<TNullExpr>(NullPos));
  std::printf("  empty body:                     %.2f ns/iteration\n", NsPerIteration(*exec, *empty, reset));

  auto pair = MakeRef<TBlockExprNoTable2>(NullPos);
  // The same assignment node is shared by several trees. It keeps no state between executions, so
  // the variants differ only in what surrounds it.
  pair->AddStatement(assign);
  pair->AddStatement(MakeRef<TNullExpr>(NullPos));
  auto inPair = MakeRef<TForUpwardExpr>(NullPos, i, from, to, pair);
  std::printf("  body in a 2-statement block:    %.2f ns/iteration\n", NsPerIteration(*exec, *inPair, reset));

  auto table = MakeRef<TBlockExpr>(NullPos, nullptr);
  table->AddStatement(assign);
  auto inTable = MakeRef<TForUpwardExpr>(NullPos, i, from, to, table);
  std::printf("  body in a block with a table:   %.2f ns/iteration\n",
              NsPerIteration(*exec, *inTable, reset));

  // With step 1 the body runs as often as in the plain loop, so the figures compare directly. A
  // step of 2 would halve the iterations and make the division by kIterations wrong.
  auto step = MakeRef<TForUpwardStepExpr>(NullPos, i, from, to, MakeRef<TIntConst>(1), assign);
  std::printf("  with step 1:                    %.2f ns/iteration\n", NsPerIteration(*exec, *step, reset));
  return 0;
}
