// What an editor waits for after a keystroke in a 5,000-line script: the
// language service compiles the changed text with the symbol dictionary
// and the context map, and the diagnostics are read. The text alternates
// between two versions (one character apart), as typing does, so that no
// iteration finds the previous one's answers. Also the questions asked
// after it (hover, completion, signature help) on the same document.
#include <benchmark/benchmark.h>

#include <zym/zym.h>

using namespace zym;

namespace {

// Blocks of 25 lines: a record, a constant, a global, a function with
// locals, loops and conditions, a procedure and a call.
UnicodeString Script(int32_t lines, char16_t variant) {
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
  s += u"PrintLn(";
  s += variant;
  s += u");\n";
  return UnicodeString(s);
}

constexpr int32_t kLines = 5000;

void BM_DiagnosticsAfterAChange5kLines(benchmark::State& state) {
  const UnicodeString texts[2] = {Script(kLines, u'1'), Script(kLines, u'2')};
  TzymCodeInsight insight;
  int turn = 0;
  for (auto _ : state) {
    insight.Update(u"bench.pas", texts[turn ^= 1]);
    std::vector<TInsightDiagnostic> d = insight.Diagnostics(u"bench.pas");
    benchmark::DoNotOptimize(d.data());
    if (!d.empty() && d[0].Severity == isError) {
      state.SkipWithError(d[0].Text.ToUtf8().c_str());
      break;
    }
  }
  state.counters["lines"] = kLines;
}
BENCHMARK(BM_DiagnosticsAfterAChange5kLines)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The questions of one keystroke near the end of the script, after its compile.
void BM_QuestionsAfterACompile5kLines(benchmark::State& state) {
  TzymCodeInsight insight;
  insight.Update(u"bench.pas", Script(kLines, u'1'));
  // Line 4,998 of the last block reads "  x := x + Round(F199(3, 1.5));".
  const TInsightPos inCall{kLines - 2, 22};
  for (auto _ : state) {
    benchmark::DoNotOptimize(insight.Hover(u"bench.pas", inCall));
    benchmark::DoNotOptimize(insight.Completion(u"bench.pas", {kLines - 2, 13}));
    benchmark::DoNotOptimize(insight.SignatureHelp(u"bench.pas", inCall));
  }
}
BENCHMARK(BM_QuestionsAfterACompile5kLines)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
