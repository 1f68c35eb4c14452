// Cost of method calls and of Self field reads against their plain
// counterparts, from compiled scripts. Every loop runs kLoop iterations of
//
//   plain:     s := s + Plain(i)          a global function
//   static:    s := s + o.GetS(i)         a static method, o a variable
//   virtual:   s := s + o.Get(i)          o: TBase holding a TDer, overridden
//   interface: s := s + n.Get(i)          n: IGet
//   self:      s := s + F                 inside a method, F a field of Self
//   record:    s := s + r.F               r a local record
//   loop:      s := s + i                 the bare loop
//
// Items are loop iterations. Each benchmark also reports "ratio": its CPU
// time per iteration over its reference's (the plain call for the calls,
// the record field for Self), when the reference ran before it in this
// process. CPU time, since the machine is shared and wall time varies with
// its load.
#include <benchmark/benchmark.h>

#include <time.h>

#include <map>
#include <string>

#include "zym/front/internal_unit.h"
#include "zym/front/system_unit.h"
#include "support/compile_world.h"

using namespace zym;

namespace {

constexpr int64_t kLoop = 100000;

const char16_t* const kDeclarations = uR"(
type TBase = class
  F: Integer;
  function Get(a: Integer): Integer; virtual;
  function GetS(a: Integer): Integer;
  function ReadF(n: Integer): Integer;
end;
type TDer = class(TBase)
  function Get(a: Integer): Integer; override;
end;
type IGet = interface
  function Get(a: Integer): Integer;
end;
type TImpl = class(TObject, IGet)
  function Get(a: Integer): Integer;
end;
type TRec = record
  F: Integer;
end;
function TBase.Get(a: Integer): Integer; begin Result := a; end;
function TBase.GetS(a: Integer): Integer; begin Result := a; end;
function TBase.ReadF(n: Integer): Integer;
var i, s: Integer;
begin
  s := 0;
  for i := 1 to n do s := s + F;
  Result := s;
end;
function TDer.Get(a: Integer): Integer; begin Result := a + 1; end;
function TImpl.Get(a: Integer): Integer; begin Result := a; end;
function Plain(a: Integer): Integer; begin Result := a; end;
function RecRead(n: Integer): Integer;
var i, s: Integer;
var r: TRec;
begin
  r.F := 1;
  s := 0;
  for i := 1 to n do s := s + r.F;
  Result := s;
end;
var o: TBase := TDer.Create;
var n: IGet := TImpl.Create;
var i, s: Integer;
o.F := 1;
)";

struct TBenchWorld : testing::TCompileWorld {
  TBenchWorld() {
    Setup.SystemTable = system.get();
    Setup.SystemOperators = SystemOperatorsOf(system.get());
    Setup.Units.push_back(Ref<IzymUnit>(&InternalUnit()));
  }
  Ref<TSystemSymbols> system = BuildSystemTable();
};

double ThreadCpuNanoseconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// CPU nanoseconds per iteration of the benchmarks that ran, by name.
std::map<std::string, double>& Measured() {
  static std::map<std::string, double> m;
  return m;
}

// Runs `statement` (which leaves its total in s) and checks the total.
void RunLoop(benchmark::State& state, const char* name, const char* reference, const char16_t* statement,
             int64_t expected) {
  TBenchWorld w;
  UnicodeString source = UnicodeString(kDeclarations) + statement + u"\n";
  Ref<TzymMainProgram> prog = w.Compile(source);
  if (prog->Msgs().Count() > 0) {
    state.SkipWithError(testing::TCompileWorld::Messages(*prog).c_str());
    return;
  }
  int64_t runs = 0;
  const double t0 = ThreadCpuNanoseconds();
  for (auto _ : state) {
    testing::TCompiledRun run(*prog);
    const Variant& s = run.Global(u"s");
    if (s.vt != varInt64 || s.u.i != expected) {
      state.SkipWithError(("wrong total: " + run.RuntimeMessages()).c_str());
      return;
    }
    ++runs;
  }
  const double ns = (ThreadCpuNanoseconds() - t0) / double(runs * kLoop);
  Measured()[name] = ns;
  if (reference) {
    auto ref = Measured().find(reference);
    if (ref != Measured().end()) state.counters["ratio"] = ns / ref->second;
  }
  state.SetItemsProcessed(state.iterations() * kLoop);
}

constexpr int64_t kSum = kLoop * (kLoop + 1) / 2;
#define LOOP u"for i := 1 to 100000 do "

void BM_Loop(benchmark::State& state) { RunLoop(state, "loop", nullptr, LOOP u"s := s + i;", kSum); }
void BM_PlainCall(benchmark::State& state) { RunLoop(state, "plain", nullptr, LOOP u"s := s + Plain(i);", kSum); }
void BM_StaticMethod(benchmark::State& state) {
  RunLoop(state, "static", "plain", LOOP u"s := s + o.GetS(i);", kSum);
}
void BM_VirtualMethod(benchmark::State& state) {
  RunLoop(state, "virtual", "plain", LOOP u"s := s + o.Get(i);", kSum + kLoop);
}
void BM_InterfaceMethod(benchmark::State& state) {
  RunLoop(state, "interface", "plain", LOOP u"s := s + n.Get(i);", kSum);
}
void BM_RecordField(benchmark::State& state) { RunLoop(state, "record", nullptr, u"s := RecRead(100000);", kLoop); }
void BM_SelfField(benchmark::State& state) { RunLoop(state, "self", "record", u"s := o.ReadF(100000);", kLoop); }

}  // namespace

BENCHMARK(BM_Loop);
BENCHMARK(BM_PlainCall);
BENCHMARK(BM_StaticMethod);
BENCHMARK(BM_VirtualMethod);
BENCHMARK(BM_InterfaceMethod);
BENCHMARK(BM_RecordField);
BENCHMARK(BM_SelfField);
BENCHMARK_MAIN();
