// The interpreter's hot loop with the engine's real nodes:
//
//   for i := 1 to 10000000 do s += Float(i) * 2.5;
//
// (and its Integer counterpart k := k + i * 3)
// TForUpwardExpr over a TIntVarExpr, TPlusAssignFloatExpr (or the plain
// TAssignExpr of s := s + ...) on a TFloatVarExpr, TConvFloatExpr of the
// Integer variable, TMultFloatExpr by a shared TConstFloatExpr. The loop
// runs once on locals of a routine frame and once as a whole main program
// through BeginProgram / RunBody / FinishProgram on globals.
//
// Reports "sec/iter", the time of one loop iteration (printed with an SI
// prefix: "12.3n" is 12.3 nanoseconds). Not a test: the
// figures are for reading (and the profile), nothing asserts them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "zym/exec/assign_exprs.h"
#include "zym/exec/constants.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/execution.h"
#include "zym/exec/flow_exprs.h"
#include "zym/exec/op_exprs.h"
#include "zym/exec/program.h"
#include "zym/lexer/messages.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"

using namespace zym;

namespace {

constexpr int64_t kIterations = 10'000'000;
constexpr double kExpected = 2.5 * double(kIterations) * double(kIterations + 1) / 2.0;

// An execution standing in a routine frame, as a call would leave it.
class TBenchExecution final : public TzymExecution {
 public:
  TBenchExecution() {
    TStackParameters p;
    p.DeepestLevel = 2;
    Stack.Configure(p);
    Stack.Restart();
    Stack.PushSavedBase(0, 0);
    Stack.EnterFrame(1);
    Stack.Reserve(2);
    SetProgramState(psRunning);
  }
  TzymMessageList& Msgs() override { return msgs_; }

 private:
  TzymRuntimeMessageList msgs_;
};

class TBenchResultType final : public TzymResultType {
 public:
  Ref<TzymResult> NewOutput() override { return nullptr; }
};

// The base types, a main program that caches them, and the two variables.
struct TSumWorld {
  explicit TSumWorld(int16_t level) {
    TStackParameters limits;
    limits.DeepestLevel = 2;
    Prog = MakeRef<TzymMainProgram>(nullptr, &results, limits);
    Prog->TypInteger = Integer.get();
    Prog->TypFloat = Float.get();
    table->AddSymbol(Integer.get());
    table->AddSymbol(Float.get());
    I = Declare(u"i", Integer.get(), 0, level);
    S = Declare(u"s", Float.get(), 1, level);
    if (level == 0) Prog->ReserveGlobalCells(2);
  }

  TDataSymbol* Declare(const char16_t* name, TTypeSymbol* type, int32_t offset, int16_t level) {
    auto sym = MakeRef<TDataSymbol>(UnicodeString(name), type);
    sym->SetFrameOffset(offset);
    sym->SetNestLevel(level);
    table->AddSymbol(sym.get());
    return sym.get();
  }

  // for i := 1 to kIterations do <assignment of s>, built as the compiler
  // builds it: variable nodes from their symbols, constants shared through
  // the program's list, the assignment simplified.
  Ref<TProgramExpr> Loop(bool compound) {
    TzymProgram& p = *Prog;
    Ref<TDataExpr> i = TVarExpr::Create(I);
    Ref<TDataExpr> s = TVarExpr::Create(S);
    Ref<TTypedExpr> product = MakeRef<TMultFloatExpr>(
        p, MakeRef<TConvFloatExpr>(p, i), CreateConstant(p, Float.get(), Variant::Float(2.5)));
    Ref<TProgramExpr> body;
    if (compound) {
      body = TPlusAssignFloatExpr::Create(p, NullPos, s, product);
    } else {
      Ref<TTypedExpr> sum = MakeRef<TAddFloatExpr>(p, s, product);
      body = TAssignExpr::Create(p, NullPos, s, sum);
    }
    auto compiler = MakeRef<TzymCompilerExecution>(nullptr, nullptr);
    body = body->Simplify(p, *compiler);
    return MakeRef<TForUpwardExpr>(NullPos, i, CreateConstant(p, Integer.get(), Variant::Int(1)),
                                   CreateConstant(p, Integer.get(), Variant::Int(kIterations)), body);
  }

  TBenchResultType results;
  Ref<TBaseIntegerSymbol> Integer = MakeRef<TBaseIntegerSymbol>();
  Ref<TBaseFloatSymbol> Float = MakeRef<TBaseFloatSymbol>();
  Ref<TSymbolTable> table = MakeRef<TSymbolTable>();
  Ref<TzymMainProgram> Prog;
  TDataSymbol* I = nullptr;
  TDataSymbol* S = nullptr;
};

void Check(double got) {
  if (got != kExpected) {
    std::fprintf(stderr, "wrong sum: %.17g, expected %.17g\n", got, kExpected);
    std::exit(1);
  }
}

void ReportPerIteration(benchmark::State& state) {
  state.counters["sec/iter"] = benchmark::Counter(double(kIterations),
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

// The loop on locals of a routine frame.
void BM_SumLoopLocals(benchmark::State& state) {
  TSumWorld w(1);
  Ref<TProgramExpr> loop = w.Loop(state.range(0) != 0);
  auto exec = MakeRef<TBenchExecution>();
  for (auto _ : state) {
    exec->Stack.LocalCell(0).SetInt(0);
    exec->Stack.LocalCell(1).SetDouble(0.0);
    loop->Execute(*exec);
    benchmark::DoNotOptimize(exec->Stack.LocalCell(1).AsFloat());
  }
  Check(exec->Stack.LocalCell(1).AsFloat());
  ReportPerIteration(state);
}
BENCHMARK(BM_SumLoopLocals)->ArgName("compound")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The Integer counterpart, for i := 1 to n do k := k + i * 3, built as
// s := s + ... above (a plain assignment, simplified: it becomes the
// in-place TIncIntVarExpr).
void BM_IntSumLoopLocals(benchmark::State& state) {
  TSumWorld w(1);
  TzymProgram& p = *w.Prog;
  Ref<TDataExpr> i = TVarExpr::Create(w.I);
  TDataSymbol* kSym = w.Declare(u"k", w.Integer.get(), 1, 1);
  Ref<TDataExpr> k = TVarExpr::Create(kSym);
  Ref<TTypedExpr> sum =
      MakeRef<TAddIntExpr>(p, k, MakeRef<TMultIntExpr>(p, i, CreateConstant(p, w.Integer.get(), Variant::Int(3))));
  auto compiler = MakeRef<TzymCompilerExecution>(nullptr, nullptr);
  Ref<TProgramExpr> body = TAssignExpr::Create(p, NullPos, k, sum)->Simplify(p, *compiler);
  Ref<TProgramExpr> loop =
      MakeRef<TForUpwardExpr>(NullPos, i, CreateConstant(p, w.Integer.get(), Variant::Int(1)),
                              CreateConstant(p, w.Integer.get(), Variant::Int(kIterations)), body);
  auto exec = MakeRef<TBenchExecution>();
  for (auto _ : state) {
    exec->Stack.LocalCell(0).SetInt(0);
    exec->Stack.LocalCell(1).SetInt(0);
    loop->Execute(*exec);
    benchmark::DoNotOptimize(exec->Stack.LocalCell(1).AsInt());
  }
  if (exec->Stack.LocalCell(1).AsInt() != 3 * kIterations * (kIterations + 1) / 2) {
    std::fprintf(stderr, "wrong integer sum\n");
    std::exit(1);
  }
  state.SetLabel(body->ClassName() == std::u16string_view(u"TIncIntVarExpr") ? "in place" : "plain assignment");
  ReportPerIteration(state);
}
BENCHMARK(BM_IntSumLoopLocals)->Unit(benchmark::kMillisecond);

// The whole main program on globals, through the run protocol.
void BM_SumLoopProgram(benchmark::State& state) {
  TSumWorld w(0);
  w.Prog->MainBlock = w.Loop(true);
  w.Prog->InitBlock->AddStatement(
      MakeRef<TAssignConstToFloatVarExpr>(*w.Prog, NullPos, TVarExpr::Create(w.S), nullptr, 0.0));
  w.Prog->InitBlock->AddStatement(
      MakeRef<TAssignConstToIntegerVarExpr>(*w.Prog, NullPos, TVarExpr::Create(w.I), nullptr, 0));
  Ref<IzymProgramExecution> exec = w.Prog->NewExecution();
  double sum = 0;
  for (auto _ : state) {
    exec->BeginProgram();
    exec->RunBody();
    sum = exec->Stack.Cell(1).AsFloat();
    exec->FinishProgram();
  }
  if (exec->Msgs().Count() != 0) {
    std::fprintf(stderr, "run failed: %s\n", exec->Msgs().GetMsg(0)->Text().ToUtf8().c_str());
    std::exit(1);
  }
  Check(sum);
  ReportPerIteration(state);
}
BENCHMARK(BM_SumLoopProgram)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
