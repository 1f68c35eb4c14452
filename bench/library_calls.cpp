// Cost of a built-in routine's call from a compiled script:
//
//   for i := 1 to 10000 do s := s + Sqrt(i);
//
// once with Sqrt as registered (a magic call: the node evaluates the
// argument and calls the routine, no frame), once with the same C++ function
// registered as an ordinary internal function (PlainSqrt: a frame, the
// argument pushed into it and read back through the program info), and once
// with no call at all (s := s + i) for the loop's own cost. Items are loop
// iterations; ns per call is 1e9 / items_per_second, minus the bare loop's.
#include <benchmark/benchmark.h>

#include "zym/front/internal_functions.h"
#include "zym/front/internal_unit.h"
#include "zym/front/library_registration.h"
#include "zym/front/system_unit.h"
#include "zym/lib/math_float.h"
#include "support/compile_world.h"

using namespace zym;

namespace {

constexpr int64_t kLoop = 10000;

// Sqrt through a frame.
class TPlainSqrt final : public TInternalFunction {
  ZYM_CLASS(TPlainSqrt, TInternalFunction)
 public:
  void Perform(TProgramInfo& info) override { lib::CallTyped(&lib::Sqrt, info); }
};

struct TBenchWorld : testing::TCompileWorld {
  TBenchWorld() {
    // Registered once, before the unit's first table is built for this
    // system table (a new system table rebuilds it).
    static const bool registered = [] {
      EnsureInternalRegistrations();
      InternalUnit().RegisterFloatRoutine(InternalClass<TPlainSqrt>(), u"PlainSqrt", {u"v", u"Float"}, 0);
      return true;
    }();
    (void)registered;
    Setup.SystemTable = system.get();
    Setup.SystemOperators = SystemOperatorsOf(system.get());
    Setup.Units.push_back(Ref<IzymUnit>(&InternalUnit()));
  }
  Ref<TSystemSymbols> system = BuildSystemTable();
};

void RunLoop(benchmark::State& state, const char16_t* body) {
  TBenchWorld w;
  UnicodeString source = u"var s: Float; var i: Integer; for i := 1 to " + UnicodeString::FromInt(kLoop) +
                         u" do s := s + " + body + u";";
  Ref<TzymMainProgram> prog = w.Compile(source);
  if (prog->Msgs().Count() > 0) {
    state.SkipWithError(testing::TCompileWorld::Messages(*prog).c_str());
    return;
  }
  for (auto _ : state) {
    testing::TCompiledRun run(*prog);
    benchmark::DoNotOptimize(run.Global(u"s").u.d);
  }
  state.SetItemsProcessed(state.iterations() * kLoop);
}

void BM_MagicSqrt(benchmark::State& state) { RunLoop(state, u"Sqrt(i)"); }
void BM_PlainFrameSqrt(benchmark::State& state) { RunLoop(state, u"PlainSqrt(i)"); }
void BM_NoCall(benchmark::State& state) { RunLoop(state, u"i"); }

}  // namespace

BENCHMARK(BM_MagicSqrt);
BENCHMARK(BM_PlainFrameSqrt);
BENCHMARK(BM_NoCall);
BENCHMARK_MAIN();
