// Cost of a script call, on hand-built trees:
//
//   function Add2(a, b: Float): Float; begin Result := a + b; end;
//     ... x := Add2(x, 0.5) ...
//   function Sum(var v: TVec3): Float; begin Result := v.x + v.y + v.z; end;
//     ... s := Sum(g) ...          (g a global record of three Floats)
//
// Each iteration runs one call through the call node, frame included. The
// "allocs" counter is the number of heap allocations per call (global
// operator new is counted), which must stay 0.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "zym/exec/assign_exprs.h"
#include "zym/exec/call_exprs.h"
#include "zym/exec/data_exprs.h"
#include "zym/exec/op_exprs.h"
#include "zym/exec/program.h"
#include "zym/lexer/messages.h"
#include "zym/symbols/symbol_table.h"
#include "zym/symbols/types.h"

namespace {
// Relaxed counting is enough: only the total is read, and no other data is passed between threads
// through it.
std::atomic<int64_t> gAllocations{0};
}  // namespace

// Replacing the global allocation functions pairs malloc with free, which
// this warning cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  // Counted before malloc, so a failed request counts as well. The default array and nothrow forms
  // of new forward to this one and are counted too; a direct malloc call is not.
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be taken for failure here, so a request for 0 bytes
  // asks for 1.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The memory came from malloc, so both forms of delete must hand it to free; the sized one ignores
// its size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace zym;

namespace {

class TBenchExecution final : public TzymExecution {
 public:
  TBenchExecution() {
    TStackParameters p;
    p.DeepestLevel = 2;
    Stack.Configure(p);
    Stack.Restart();
    Stack.PushSavedBase(0, 0);
    SetProgramState(psRunning);
  }
  TzymMessageList& Msgs() override { return msgs_; }

 private:
  TzymRuntimeMessageList msgs_;
};

// Evaluate wraps the value in a Variant, while EvaluateFloat returns the bare double for callers
// that already know the type is Float.
class TFloatConst final : public TTypedExpr {
 public:
  TFloatConst(TTypeSymbol* t, double v) : v_(v) { SetExprType(t); }
  Variant Evaluate(TzymExecution&) const override { return Variant::Float(v_); }
  double EvaluateFloat(TzymExecution&) const override { return v_; }

 private:
  double v_;
};

// The member initializers below run before the constructor body, so the symbols, program and
// execution exist when they are wired together. Destruction goes in reverse order: the execution's
// reference is dropped before the program's, and the type symbols go last.
struct TWorld {
  TWorld() {
    prog->TypFloat = flt.get();
    prog->TypInteger = integer.get();
    exec->ActiveProgram = prog.get();
    // Reserved first, so that global offset n is simply Stack.Cells[n]. The benchmarks use cells 0
    // to 4 at most.
    exec->Stack.Reserve(16);  // the globals
  }
  // Offsets are not checked for overlap: the caller must leave room for the size of each type. The
  // table keeps the symbol alive after the local reference ends.
  TDataSymbol* Global(TTypeSymbol* type, int32_t offset) {
    auto sym = MakeRef<TDataSymbol>(u"g", type);
    sym->SetFrameOffset(offset);
    table->AddSymbol(sym.get());
    return sym.get();
  }
  // A level-1 routine whose body is `Result := value(params)`.
  TFuncSymbol* Routine(std::vector<Ref<TParamSymbol>> params) {
    auto f = MakeRef<TSourceFuncSymbol>(UnicodeString(u"f"), rkFunction, int16_t(1));
    for (auto& p : params) f->AddParam(p.get());
    f->SetResultType(flt.get());
    table->AddSymbol(f.get());
    auto body = MakeRef<TzymProcedure>(*prog);
    body->AttachTo(f.get());
    bodies.push_back(body);
    return f.get();
  }
  // Call this after Routine, which attaches the procedure and sets the result type that
  // f->Result() depends on. It is a separate step because the value's nodes are built from the
  // parameter symbols. The const_cast is legal because Routine created the procedure as a
  // non-const object.
  void SetBody(TFuncSymbol* f, Ref<TTypedExpr> value) {
    auto* body = static_cast<TzymProcedureExecutable*>(f->Executable())->Body();
    const_cast<TzymProcedure*>(body)->MainBlock =
        TAssignExpr::Create(*prog, NullPos, TVarExpr::Create(f->Result()), std::move(value));
  }

  Ref<TBaseFloatSymbol> flt = MakeRef<TBaseFloatSymbol>();
  Ref<TBaseIntegerSymbol> integer = MakeRef<TBaseIntegerSymbol>();
  Ref<TSymbolTable> table = MakeRef<TSymbolTable>();
  Ref<TzymProgram> prog = MakeRef<TzymProgram>();
  Ref<TBenchExecution> exec = MakeRef<TBenchExecution>();
  std::vector<Ref<TzymProcedure>> bodies;
};

void ReportAllocations(benchmark::State& state, int64_t before) {
  // kAvgIterations divides by the iteration count: 5 allocations over 1,000 iterations would show
  // as 0.005.
  state.counters["allocs"] =
      benchmark::Counter(double(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}

void BM_TwoFloatParamsFloatResult(benchmark::State& state) {
  TWorld w;
  auto a = MakeRef<TParamSymbol>(u"a", w.flt.get());
  auto b = MakeRef<TParamSymbol>(u"b", w.flt.get());
  TFuncSymbol* add2 = w.Routine({a, b});
  w.SetBody(add2, MakeRef<TAddFloatExpr>(*w.prog, TVarExpr::Create(a.get()), TVarExpr::Create(b.get())));
  TDataSymbol* x = w.Global(w.flt.get(), 0);
  w.exec->Stack.Cells[0].SetDouble(0);
  auto call = MakeRef<TFuncExpr>(*w.prog, NullPos, add2);
  call->AddArg(TVarExpr::Create(x));
  call->AddArg(MakeRef<TFloatConst>(w.flt.get(), 0.5));
  call->Initialize(*w.prog);
  // The result goes back into the argument's cell, so each call depends on the one before: x
  // becomes 0.5, then 1.0, then 1.5.
  auto loopBody = TAssignExpr::Create(*w.prog, NullPos, TVarExpr::Create(x), call);

  // Read after the whole tree is built, so that its own allocations stay out of the figure.
  const int64_t before = gAllocations.load();
  for (auto _ : state) loopBody->Execute(*w.exec);
  ReportAllocations(state, before);
  benchmark::DoNotOptimize(w.exec->Stack.Cells[0].AsFloat());
}
BENCHMARK(BM_TwoFloatParamsFloatResult);

void BM_VarRecordOfThreeFloats(benchmark::State& state) {
  TWorld w;
  auto rec = MakeRef<TRecordSymbol>(u"TVec3", nullptr);
  for (const char16_t* n : {u"x", u"y", u"z"}) rec->AddField(MakeRef<TFieldSymbol>(n, w.flt.get(), cvPublic).get());
  w.table->AddSymbol(rec.get());
  auto v = MakeRef<TVarParamSymbol>(u"v", rec.get());
  TFuncSymbol* sum = w.Routine({v});
  // Builds a new access node at each use. The downcast holds because only TFieldSymbols were added
  // to the record.
  auto field = [&](const char16_t* n) {
    auto* f = static_cast<TFieldSymbol*>(rec->Members()->LookupHere(n));
    return TRecordExpr::Create(NullPos, TVarParamExpr::Create(v.get()), f);
  };
  w.SetBody(sum, MakeRef<TAddFloatExpr>(*w.prog, MakeRef<TAddFloatExpr>(*w.prog, field(u"x"), field(u"y")),
                                        field(u"z")));
  // Three Float fields take three cells, so g covers cells 1 to 3 and s below goes to cell 4.
  TDataSymbol* g = w.Global(rec.get(), 1);
  // Must come before the SetDouble calls, or the defaults would overwrite 1, 2 and 3. With these
  // values each call yields (1 + 2) + 3 = 6.
  rec->FillDefault(TDataPtr{&w.exec->Stack.Cells[1], nullptr});
  w.exec->Stack.Cells[1].SetDouble(1);
  w.exec->Stack.Cells[2].SetDouble(2);
  w.exec->Stack.Cells[3].SetDouble(3);
  TDataSymbol* s = w.Global(w.flt.get(), 4);
  w.exec->Stack.Cells[4].SetDouble(0);
  auto call = MakeRef<TFuncExpr>(*w.prog, NullPos, sum);
  call->AddArg(TVarExpr::Create(g));
  call->Initialize(*w.prog);
  auto loopBody = TAssignExpr::Create(*w.prog, NullPos, TVarExpr::Create(s), call);

  const int64_t before = gAllocations.load();
  for (auto _ : state) loopBody->Execute(*w.exec);
  ReportAllocations(state, before);
  benchmark::DoNotOptimize(w.exec->Stack.Cells[4].AsFloat());
}
BENCHMARK(BM_VarRecordOfThreeFloats);

}  // namespace

BENCHMARK_MAIN();
