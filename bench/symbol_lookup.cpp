// Symbol lookup cost: fills a table with N symbols of random names and
// prints the nanoseconds per LookupHere (hits and misses alternating) for
// N = 1,000, 10,000 and 100,000, best of several runs. Bisection makes the
// cost grow with log2 N (the number of steps, also printed), not with N; the
// cost per step rises as the table outgrows the caches.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "zym/symbols/symbol_table.h"

using namespace zym;

namespace {

constexpr int kLookups = 2'000'000;
constexpr int kRuns = 5;

std::u16string RandomName(std::mt19937& rng) {
  static const char16_t kFirst[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
  static const char16_t kRest[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
  std::u16string name(1, kFirst[rng() % (std::size(kFirst) - 1)]);
  const int length = 4 + int(rng() % 12);
  for (int i = 1; i < length; ++i) name += kRest[rng() % (std::size(kRest) - 1)];
  return name;
}

// Best-of-runs nanoseconds per lookup in a table of `count` symbols.
double MeasureTable(int count, std::mt19937& rng) {
  auto table = MakeRef<TSymbolTable>();
  std::vector<UnicodeString> hits, misses;
  for (int i = 0; i < count; ++i) {
    UnicodeString name(RandomName(rng));
    table->AddSymbol(MakeRef<TSymbol>(name, nullptr).get());
    hits.push_back(name);
  }
  // Misses share the names' shape but carry a character no name has.
  for (int i = 0; i < count; ++i) misses.push_back(UnicodeString(RandomName(rng) + u"$"));
  std::shuffle(hits.begin(), hits.end(), rng);

  double best = 1e30;
  size_t found = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kLookups; ++i) {
      const size_t k = size_t(i >> 1) % size_t(count);
      found += table->LookupHere(i & 1 ? misses[k] : hits[k]) != nullptr;
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count() / kLookups);
  }
  // Every hit is found and no miss is: half the lookups of every run.
  if (found != size_t(kRuns) * kLookups / 2) std::fprintf(stderr, "unexpected lookup results: %zu\n", found);
  return best;
}

}  // namespace

int main() {
  std::mt19937 rng(20240601);
  std::printf("symbols    ns/lookup    steps    ns/step\n");
  for (int count : {1'000, 10'000, 100'000}) {
    const double ns = MeasureTable(count, rng);
    const double steps = std::ceil(std::log2(double(count)));
    std::printf("%7d    %9.1f    %5.0f    %7.1f\n", count, ns, steps, ns / steps);
  }
  return 0;
}
