// Compile time of a generated 50,000-line script through the engine's front
// door: records, constants, globals, routines with locals, loops,
// conditions and calls, repeated in blocks of 25 lines. Each iteration is
// one whole compilation (tokenizing, symbols, nodes and folding); the
// program is closed again so that nothing accumulates.
//
//   bench_compile                   run the benchmarks
//   bench_compile --write PAS LUA   write the script and its Lua equivalent
//                                   (bench/compile_vs_lua.sh compares the two)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "zym/exec/program.h"
#include "zym/front/engine.h"
#include "generated_script.h"

using namespace zym;

namespace {

constexpr int32_t kLines = 50000;

UnicodeString GeneratedScript(int32_t lines) { return UnicodeString(bench::GeneratedScriptText(lines)); }

// The same program block by block in Lua 5.4: the record type becomes a
// constructor, constants and globals become globals (a chunk holds at most
// 200 locals), the var parameter a returned value.
std::string GeneratedLua(int32_t lines) {
  std::string s;
  int32_t written = 0;
  for (int32_t i = 0; written < lines; ++i) {
    const std::string n = std::to_string(i);
    s += "function TRec" + n + "() return {X = 0.0, Y = 0.0, Name = ''} end\n";
    s += "K" + n + " = " + n + " * 2 + 1\n";
    s += "G" + n + " = K" + n + "\n";
    s += "function F" + n + "(a, b)\n";
    s += "  local i\n";
    s += "  local r = TRec" + n + "()\n";
    s += "  r.X = b\n";
    s += "  r.Name = 'f' .. tostring(a)\n";
    s += "  local Result = 0\n";
    s += "  for i = 1, a do\n";
    s += "    if (i % 3 == 0) and (r.X > 0.5) then\n";
    s += "      Result = Result + math.sqrt(i) * r.X\n";
    s += "    else\n";
    s += "      Result = Result - i / 2\n";
    s += "    end\n";
    s += "  end\n";
    s += "  while Result > 1000 do Result = Result / 10 end\n";
    s += "  if a == 0 then Result = -1 elseif a >= 1 and a <= 9 then Result = Result + 1 end\n";
    s += "  return Result\n";
    s += "end\n";
    s += "function P" + n + "(x)\n";
    s += "  return x + math.floor(F" + n + "(3, 1.5) + 0.5)\n";
    s += "end\n";
    s += "G" + n + " = P" + n + "(G" + n + ")\n";
    written += bench::kLinesPerBlock;
  }
  return s;
}

bool WriteFile(const char* path, const std::string& text) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

void BM_Compile50kLines(benchmark::State& state) {
  const UnicodeString source = GeneratedScript(kLines);
  Ref<TZymScript> engine = MakeRef<TZymScript>();
  for (auto _ : state) {
    Ref<IzymProgram> program = engine->Compile(source);
    if (program->Msgs().Count() > 0) {
      state.SkipWithError(program->Msgs().Describe().ToUtf8().c_str());
      break;
    }
    program->Close();
  }
  state.counters["lines"] = kLines;
}
BENCHMARK(BM_Compile50kLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same compile keeping the symbol dictionary and the source context map
// (what an editor or a language server asks for).
void BM_Compile50kLinesWithNavigation(benchmark::State& state) {
  const UnicodeString source = GeneratedScript(kLines);
  Ref<TZymScript> engine = MakeRef<TZymScript>();
  TCompilerOptions options = engine->Config().CompilerOptions();
  options.Include(coSymbolDictionary);
  options.Include(coContextMap);
  engine->Config().SetCompilerOptions(options);
  for (auto _ : state) {
    Ref<IzymProgram> program = engine->Compile(source);
    if (program->Msgs().ErrorsFound()) {
      state.SkipWithError(program->Msgs().Describe().ToUtf8().c_str());
      break;
    }
    program->Close();
  }
  state.counters["lines"] = kLines;
}
BENCHMARK(BM_Compile50kLinesWithNavigation)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--write") == 0) {
    if (argc != 4) {
      std::fprintf(stderr, "usage: bench_compile --write PAS LUA\n");
      return 2;
    }
    if (!WriteFile(argv[2], GeneratedScript(kLines).ToUtf8()) || !WriteFile(argv[3], GeneratedLua(kLines))) {
      std::fprintf(stderr, "bench_compile: cannot write %s or %s\n", argv[2], argv[3]);
      return 1;
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
