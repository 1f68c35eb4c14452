// Compile time of a generated 50,000-line script through the engine's front
// door: records, constants, globals, routines with locals, loops,
// conditions and calls, repeated in blocks of 25 lines. Each iteration is
// one whole compilation (tokenizing, symbols, nodes and folding); the
// program is closed again so that nothing accumulates.
#include <benchmark/benchmark.h>

#include "zym/exec/program.h"
#include "zym/front/engine.h"

using namespace zym;

namespace {

UnicodeString GeneratedScript(int32_t lines) {
  std::u16string s;
  int32_t written = 0;
  for (int32_t i = 0; written < lines; ++i) {
    const std::u16string n(UnicodeString::FromInt(i).view());
    s += u"type TRec" + n + u" = record X, Y: Float; Name: String; end;\n";
    s += u"const K" + n + u" = " + n + u" * 2 + 1;\n";
    s += u"var G" + n + u": Integer := K" + n + u";\n";
    s += u"function F" + n + u"(a: Integer; const b: Float): Float;\n";
    s += u"var i: Integer;\n";
    s += u"    r: TRec" + n + u";\n";
    s += u"begin\n";
    s += u"  r.X := b;\n";
    s += u"  r.Name := 'f' + IntToStr(a);\n";
    s += u"  Result := 0;\n";
    s += u"  for i := 1 to a do\n";
    s += u"  begin\n";
    s += u"    if (i mod 3 = 0) and (r.X > 0.5) then\n";
    s += u"      Result := Result + Sqrt(i) * r.X\n";
    s += u"    else\n";
    s += u"      Result := Result - i / 2;\n";
    s += u"  end;\n";
    s += u"  while Result > 1000 do Result := Result / 10;\n";
    s += u"  case a of 0: Result := -1; 1..9: Result := Result + 1; end;\n";
    s += u"end;\n";
    s += u"procedure P" + n + u"(var x: Integer);\n";
    s += u"begin\n";
    s += u"  x := x + Round(F" + n + u"(3, 1.5));\n";
    s += u"end;\n";
    s += u"P" + n + u"(G" + n + u");\n";
    written += 25;
  }
  return UnicodeString(s);
}

void BM_Compile50kLines(benchmark::State& state) {
  const UnicodeString source = GeneratedScript(50000);
  Ref<TZymScript> engine = MakeRef<TZymScript>();
  for (auto _ : state) {
    Ref<IzymProgram> program = engine->Compile(source);
    if (program->Msgs().Count() > 0) {
      state.SkipWithError(program->Msgs().Describe().ToUtf8().c_str());
      break;
    }
    program->Close();
  }
  state.counters["lines"] = 50000;
}
BENCHMARK(BM_Compile50kLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same compile keeping the symbol dictionary and the source context map
// (what an editor or a language server asks for).
void BM_Compile50kLinesWithNavigation(benchmark::State& state) {
  const UnicodeString source = GeneratedScript(50000);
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
  state.counters["lines"] = 50000;
}
BENCHMARK(BM_Compile50kLinesWithNavigation)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
