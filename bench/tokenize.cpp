// Tokenizer throughput: scans a generated ~10 MB script with the Pascal
// rules and prints MB/s and tokens/s, best of several runs.
//
//   bench_tokenize                 run the benchmark
//   bench_tokenize --summary FILE  print the token summary of FILE instead
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "zym/lexer/pascal_rules.h"
#include "zym/lexer/token_summary.h"
#include "zym/util/exceptions.h"

using namespace zym;

namespace {

// This is 10,485,760 characters. The generator tests it only between routines, so the script ends
// somewhat beyond it.
constexpr size_t kTargetChars = 10u << 20;
constexpr int kRuns = 5;

// Widens char by char, which is correct for ASCII only; the callers pass digits and a decimal
// point.
std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A script of plausible statements: declarations, assignments with mixed
// operators, calls, loops, strings and all comment kinds.
std::u16string GenerateSource() {
  static const char16_t* const kNames[] = {u"Count",  u"Result", u"Index", u"aValue", u"Total_2",
                                           u"FItems", u"x",      u"yPos",  u"Buffer", u"LongerIdentifierName"};
  static const char16_t* const kOps[] = {u" + ", u" - ", u" * ", u" / ", u" div ", u" mod ", u" and ", u" shl "};
  // A fixed seed repeats the same sequence of draws, which keeps results comparable. Adding or
  // removing a draw changes all the text generated after it.
  std::mt19937 rng(12345);
  // Taking the table by reference keeps its array type, which std::size needs; a decayed pointer
  // would not compile.
  auto pick = [&](auto& table) { return table[rng() % std::size(table)]; };
  // One in five is a "$" number of four digits, one a decimal such as 123.45, one a single digit;
  // the remaining two are integers of up to five digits.
  auto number = [&]() -> std::u16string {
    switch (rng() % 5) {
      case 0: return u"$" + Ascii(std::to_string(rng() % 9000 + 1000));
      case 1: return Ascii(std::to_string(rng() % 100000) + "." + std::to_string(rng() % 1000));
      case 2: return Ascii(std::to_string(rng() % 10));
      default: return Ascii(std::to_string(rng() % 100000));
    }
  };

  std::u16string s;
  // The extra room holds the routine that crosses the target and the closing line, so the string
  // does not reallocate while it grows.
  s.reserve(kTargetChars + 4096);
  s += u"unit Generated;\r\n\r\ninterface\r\n\r\nimplementation\r\n\r\n";
  int routine = 0;
  while (s.size() < kTargetChars) {
    s += u"{ Routine number ";
    s += Ascii(std::to_string(routine));
    s += u" }\r\nfunction Compute";
    s += Ascii(std::to_string(routine++));
    s += u"(const aValue: Integer; var Buffer: String): Float;\r\nvar\r\n  Count, Index: Integer;\r\nbegin\r\n";
    // Twelve statements per routine, each drawn from six equally likely kinds.
    for (int stmt = 0; stmt < 12; ++stmt) {
      switch (rng() % 6) {
        case 0:
          s += u"  ";
          s += pick(kNames);
          s += u" := ";
          s += pick(kNames);
          s += pick(kOps);
          s += number();
          s += u";\r\n";
          break;
        case 1:
          s += u"  if (";
          s += pick(kNames);
          s += u" >= ";
          s += number();
          s += u") and not Assigned(";
          s += pick(kNames);
          s += u") then\r\n    Exit;\r\n";
          break;
        case 2:
          s += u"  for Index := 0 to High(FItems) do // walk the items\r\n    Inc(Count);\r\n";
          break;
        case 3:
          // Covers doubled quotes inside a string literal and character codes written with "#".
          s += u"  Buffer := Buffer + 'item ''' + IntToStr(Index) + ''' done' + #13#10;\r\n";
          break;
        case 4:
          s += u"  (* keep the total in range *) Result := Result * 1.5e2 / (Count + 1);\r\n";
          break;
        default:
          s += u"  while ";
          s += pick(kNames);
          s += u" <> 0 do begin /* shift */ ";
          s += pick(kNames);
          s += u" := ";
          s += pick(kNames);
          s += u" shr 1; end;\r\n";
          break;
      }
    }
    s += u"end;\r\n\r\n";
  }
  s += u"end.\r\n";
  return s;
}

int Benchmark() {
  const UnicodeString code(GenerateSource());
  auto rules = MakePascalRules();
  TSourceList sources;
  // The source is added once and shared by all runs; only the tokenizer and its message list are
  // made anew, so no run starts with state left by the one before.
  TSourceFile* file = sources.Add(UnicodeString(kMainModuleName), code);
  // Counts each character as one byte, as the ASCII text would take in a file, not its size in
  // memory.
  const double mb = double(code.Length()) / double(1 << 20);
  std::printf("source: %.1f MB (%d characters)\n", mb, code.Length());

  double best = 1e100;
  long tokens = 0;
  for (int run = 0; run < kRuns; ++run) {
    TzymCompileMessageList msgs;
    auto tk = rules->NewTokenizer(&msgs);
    tk->OpenSource(file);
    long n = 0;
    // The clock starts after the tokenizer is made and the source opened, so only the scan is
    // timed.
    const auto start = std::chrono::steady_clock::now();
    while (tk->HasMore()) {
      ++n;
      tk->DropToken();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A message means the rules did not accept the generated text, so the benchmark ends with exit
    // code 1 and prints no speed.
    if (msgs.Count() != 0) {
      std::fprintf(stderr, "unexpected messages:\n%s", msgs.Describe().ToUtf8().c_str());
      return 1;
    }
    // Every run scans the same source, so the count of the last run stands for all of them.
    tokens = n;
    if (seconds < best) best = seconds;
  }
  std::printf("tokens: %ld\n", tokens);
  std::printf("best of %d: %.3f s, %.1f MB/s, %.1f M tokens/s\n", kRuns, best, mb / best,
              double(tokens) / best / 1e6);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The summary mode needs exactly one file name. Any other arguments print the usage and return
  // 2; none at all runs the benchmark.
  if (argc == 3 && std::strcmp(argv[1], "--summary") == 0) return PrintTokenSummaryOfFile(argv[2], stdout, stderr);
  if (argc != 1) {
    std::fprintf(stderr, "usage: bench_tokenize [--summary FILE]\n");
    return 2;
  }
  return Benchmark();
}
