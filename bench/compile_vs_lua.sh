#!/usr/bin/env bash
# Compile time and peak memory of the generated 50,000-line script
# (bench/compile.cpp) against Lua 5.4 compiling the same program in Lua.
# Each side runs as a whole process RUNS times (default 5) under
# /usr/bin/time; the table shows the fastest wall time, the smallest peak
# resident set and zym's figure divided by Lua's.
#
#   bench/compile_vs_lua.sh [BUILD_DIR]     (default: build)
#   ZYM=path/to/other/zym bench/compile_vs_lua.sh   adds that runner as a row
#
# zym runs the script (compiling it is nearly all of the run: each of the
# 2,000 blocks makes one call with a three-step loop); Lua only compiles
# (luac5.4 -p, and lua5.4 loading the file without running it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
[[ $build == /* ]] || build="$root/$build"
RUNS=${RUNS:-5}

for tool in "$build/cli/zym" "$build/bench/bench_compile" /usr/bin/time; do
  [[ -x $tool ]] || { echo "compile_vs_lua.sh: missing $tool (build first)" >&2; exit 66; }
done
command -v lua5.4 >/dev/null && command -v luac5.4 >/dev/null ||
  { echo "compile_vs_lua.sh: needs lua5.4 and luac5.4 (Debian package lua5.4)" >&2; exit 66; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/bench_compile" --write "$work/gen.pas" "$work/gen.lua"

# measure NAME CMD...: best wall seconds and smallest peak KiB over RUNS
# runs (the wall time from bash, in milliseconds; the peak from time -v)
measure() {
  local name=$1; shift
  local best_t="" best_m="" i t m rc
  local TIMEFORMAT='%3R'
  for ((i = 0; i < RUNS; i++)); do
    rc=0
    { time /usr/bin/time -f '%M' -o "$work/mem.txt" "$@" >"$work/out.txt" 2>&1; } 2>"$work/wall.txt" || rc=$?
    if ((rc != 0)); then
      echo "compile_vs_lua.sh: $name failed (exit $rc):" >&2
      tail -n 5 "$work/out.txt" >&2
      exit 1
    fi
    t=$(tail -n 1 "$work/wall.txt")
    m=$(tail -n 1 "$work/mem.txt")
    if [[ -z $best_t ]] || awk -v a="$t" -v b="$best_t" 'BEGIN { exit !(a < b) }'; then best_t=$t; fi
    if [[ -z $best_m ]] || ((m < best_m)); then best_m=$m; fi
  done
  printf '%-22s %8s s %9s KiB\n' "$name" "$best_t" "$best_m"
  results+=("$name $best_t $best_m")
}

results=()
echo "50,000-line script, $(wc -c <"$work/gen.pas") bytes; Lua equivalent $(wc -c <"$work/gen.lua") bytes (best of $RUNS)"
measure "zym" "$build/cli/zym" "$work/gen.pas"
if [[ -n ${ZYM:-} ]]; then measure "zym (\$ZYM)" "$ZYM" "$work/gen.pas"; fi
measure "luac5.4 -p" luac5.4 -p "$work/gen.lua"
measure "lua5.4 loadfile" lua5.4 -e "assert(loadfile('$work/gen.lua'))"

read -r _ zt zm <<<"${results[0]}"
echo
echo "ratios: zym / peer (time, peak memory)"
for r in "${results[@]:1}"; do
  name=${r% * *}
  read -r lt lm <<<"${r#"$name" }"
  awk -v n="$name" -v zt="$zt" -v zm="$zm" -v lt="$lt" -v lm="$lm" \
    'BEGIN { printf "%-22s %8s   %8.2f\n", n, (lt > 0 ? sprintf("%.2f", zt / lt) : "-"), zm / lm }'
done
