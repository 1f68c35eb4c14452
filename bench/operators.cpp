// Operator-node throughput: evaluates hand-built trees over stack-cell
// variables and shared constants 10M times each and prints the time per
// evaluation, best of several runs.
//
//   Float:   (a * 2.5 + b) / c
//   Integer: (i * 3 + j) div k
#include <chrono>
#include <cstdio>

#include "zym/exec/execution.h"
#include "zym/exec/op_exprs.h"
#include "zym/exec/program.h"
#include "zym/lexer/messages.h"
#include "zym/symbols/types.h"

using namespace zym;

namespace {

// Both the loop bound and the divisor of the run time, so the two must change together.
constexpr int kEvaluations = 10'000'000;
constexpr int kRuns = 5;

class TBenchExecution final : public TzymExecution {
 public:
  // Prepares a frame by hand, as no program is run here. The base must be pushed before main uses
  // LocalCell, and the reserved 8 cells cover the offsets 0 to 5 that it fills.
  TBenchExecution() {
    Stack.Configure({});
    Stack.Restart();
    Stack.PushSavedBase(0, 0);
    Stack.Reserve(8);
    SetProgramState(psRunning);
  }
  TzymMessageList& Msgs() override { return msgs_; }

 private:
  TzymRuntimeMessageList msgs_;
};

// A variable of the current frame, read the way typed variable nodes read
// their cell: through the frame base, without a kind check.
class TFloatCellExpr final : public TDataExpr {
 public:
  TFloatCellExpr(TTypeSymbol* type, int32_t offset) : offset_(offset) { SetExprType(type); }
  TDataPtr DataPointer(TzymExecution& exec) const override { return {&exec.Stack.LocalCell(offset_), nullptr}; }
  double EvaluateFloat(TzymExecution& exec) const override { return exec.Stack.FrameBaseRef[offset_].AsFloat(); }

 private:
  int32_t offset_;
};

// The integer counterpart of the node above. Its cell must already hold an integer when it is
// evaluated, as cells 3 to 5 do.
class TIntCellExpr final : public TDataExpr {
 public:
  TIntCellExpr(TTypeSymbol* type, int32_t offset) : offset_(offset) { SetExprType(type); }
  TDataPtr DataPointer(TzymExecution& exec) const override { return {&exec.Stack.LocalCell(offset_), nullptr}; }
  int64_t EvaluateInteger(TzymExecution& exec) const override { return exec.Stack.FrameBaseRef[offset_].AsInt(); }

 private:
  int32_t offset_;
};

// Times whole passes, so the clock calls are spread over all evaluations of a run. The callable
// runs kRuns times, and the sums it captures grow across all of them.
template <class F>
double BestNsPerEvaluation(F evaluateAll) {
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    evaluateAll();
    auto t1 = std::chrono::steady_clock::now();
    double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / kEvaluations;
    if (ns < best) best = ns;
  }
  return best;
}

}  // namespace

int main() {
  auto integer = MakeRef<TBaseIntegerSymbol>();
  auto floatT = MakeRef<TBaseFloatSymbol>();
  auto string = MakeRef<TBaseStringSymbol>();
  auto boolean = MakeRef<TBaseBooleanSymbol>();
  auto variant = MakeRef<TBaseVariantSymbol>();
  auto prog = MakeRef<TzymProgram>();
  // The types are set before any tree is built, because CreateConstant and the operator nodes are
  // given the program.
  prog->TypInteger = integer.get();
  prog->TypFloat = floatT.get();
  prog->TypString = string.get();
  prog->TypBoolean = boolean.get();
  prog->TypVariant = variant.get();
  auto exec = MakeRef<TBenchExecution>();
  TzymProgram& p = *prog;
  TzymExecution& e = *exec;

  // Cells 0 to 2 are a, b and c, giving (1.5 * 2.5 + 0.25) / 3 = 4 / 3. Cells 3 to 5 are i, j and
  // k, giving (7 * 3 + 5) div 3 = 26 div 3 = 8.
  e.Stack.LocalCell(0) = Variant::Float(1.5);
  e.Stack.LocalCell(1) = Variant::Float(0.25);
  e.Stack.LocalCell(2) = Variant::Float(3.0);
  e.Stack.LocalCell(3) = Variant::Int(7);
  e.Stack.LocalCell(4) = Variant::Int(5);
  e.Stack.LocalCell(5) = Variant::Int(3);

  Ref<TTypedExpr> a = MakeRef<TFloatCellExpr>(floatT.get(), 0);
  Ref<TTypedExpr> b = MakeRef<TFloatCellExpr>(floatT.get(), 1);
  Ref<TTypedExpr> c = MakeRef<TFloatCellExpr>(floatT.get(), 2);
  Ref<TTypedExpr> k25 = CreateConstant(p, floatT.get(), Variant::Float(2.5));
  // Nested from the inside out: the product, then the sum, then the quotient as root. One
  // evaluation covers seven nodes, three operators and four leaves.
  Ref<TTypedExpr> floatTree =
      MakeRef<TDivideExpr>(p, MakeRef<TAddFloatExpr>(p, MakeRef<TMultFloatExpr>(p, a, k25), b), c);

  Ref<TTypedExpr> i = MakeRef<TIntCellExpr>(integer.get(), 3);
  Ref<TTypedExpr> j = MakeRef<TIntCellExpr>(integer.get(), 4);
  Ref<TTypedExpr> k = MakeRef<TIntCellExpr>(integer.get(), 5);
  Ref<TTypedExpr> k3 = CreateConstant(p, integer.get(), Variant::Int(3));
  Ref<TTypedExpr> intTree = MakeRef<TDivExpr>(p, MakeRef<TAddIntExpr>(p, MakeRef<TMultIntExpr>(p, i, k3), j), k);

  double floatSum = 0;
  double floatNs = BestNsPerEvaluation([&] {
    // The root pointer is fetched once, outside the loop, so the loop holds little besides the
    // evaluation and the addition.
    TTypedExpr* root = floatTree.get();
    for (int n = 0; n < kEvaluations; ++n) floatSum += root->EvaluateFloat(e);
  });
  int64_t intSum = 0;
  double intNs = BestNsPerEvaluation([&] {
    TTypedExpr* root = intTree.get();
    // All runs together add 8 * 50,000,000 = 400,000,000, far within the range of int64_t.
    for (int n = 0; n < kEvaluations; ++n) intSum += root->EvaluateInteger(e);
  });

  // The check is the mean over all runs, 1.33333 for these cell values. Printing it also keeps the
  // summed results in use, so the loop cannot be removed.
  std::printf("Float   (a * 2.5 + b) / c : %6.2f ns per evaluation (%d evaluations, check %.6g)\n", floatNs,
              kEvaluations, floatSum / (double(kEvaluations) * kRuns));
  // Here the mean is 400,000,000 / 50,000,000 = 8.
  std::printf("Integer (i * 3 + j) div k : %6.2f ns per evaluation (%d evaluations, check %lld)\n", intNs,
              kEvaluations, static_cast<long long>(intSum / (int64_t(kEvaluations) * kRuns)));
  return 0;
}
