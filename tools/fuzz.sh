#!/usr/bin/env bash
# tools/fuzz.sh MINUTES: fuzzes compile-and-run for MINUTES minutes with
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer.
#
# Installs clang and its runtimes when missing, builds build-fuzz with
# ZYM_FUZZ, and seeds the corpus (build-fuzz/corpus, kept between runs)
# from the golden scripts and the kept regression inputs. Runs
# ZYM_FUZZ_JOBS worker processes (default 3) that go on past a finding.
# Each new crash is copied into tests/fuzz/regressions/ as a regression
# input, which ctest replays through the ordinary build; time-outs and
# out-of-memory inputs stay in build-fuzz/findings/ for a look.
set -euo pipefail
source "$(dirname "$0")/../scripts/setup.sh"

if [[ $# -ne 1 || ! $1 =~ ^[0-9]+$ || $1 -eq 0 ]]; then
  echo "usage: tools/fuzz.sh MINUTES" >&2
  exit 2
fi
minutes=$1
jobs=${ZYM_FUZZ_JOBS:-3}

zym_install_fuzz_tools
dir="$ZYM_ROOT/build-fuzz"
CC=clang-14 CXX=clang++-14 cmake -S "$ZYM_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZYM_FUZZ=ON -DZYM_BENCH=OFF >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target zym_fuzz_compile_run

corpus="$dir/corpus"
findings="$dir/findings"
regressions="$ZYM_ROOT/tests/fuzz/regressions"
mkdir -p "$corpus" "$findings" "$regressions"
find "$ZYM_ROOT/tests/scripts" -name '*.pas' -exec cp -n {} "$corpus/" \;
find "$regressions" -type f -exec cp -n {} "$corpus/" \;

before=$(mktemp)
trap 'rm -f "$before"' EXIT
ls "$findings" >"$before"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0:handle_abort=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$dir"
status=0
./tests/fuzz/zym_fuzz_compile_run -max_total_time=$((minutes * 60)) -fork="$jobs" \
  -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -dict="$ZYM_ROOT/tests/fuzz/zymscript.dict" -max_len=65536 -timeout=20 -rss_limit_mb=3072 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" 2>&1 | tee "$dir/fuzz.log" || status=$?

kept=0
for f in "$findings"/crash-* "$findings"/leak-*; do
  [[ -e $f ]] || continue
  name=$(basename "$f")
  grep -qxF "$name" "$before" && continue
  cp -n "$f" "$regressions/$name"
  kept=$((kept + 1))
done
echo "fuzz: $kept new crash input(s) kept in tests/fuzz/regressions; log in build-fuzz/fuzz.log"
exit "$status"
