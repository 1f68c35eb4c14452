// What an editor waits for after a keystroke in a 5,000-line script: the
// language service compiles the changed text with the symbol dictionary
// and the context map, and the diagnostics are read. The text alternates
// between two versions (one character apart), as typing does, so that no
// iteration finds the previous one's answers. Also the questions asked
// after it (hover, completion, signature help) on the same document.
#include <benchmark/benchmark.h>

#include <zym/zym.h>

#include "generated_script.h"

using namespace zym;

namespace {

// The generated script with a last line that tells the two versions apart.
UnicodeString Script(int32_t lines, char16_t variant) {
  std::u16string s = bench::GeneratedScriptText(lines);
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
