#!/usr/bin/env bash
# Builds zym, times the dialect benchmarks against their peer ports with the
# shared run-peers.sh, and prints the ratio table: zym's time divided by each
# peer's time (below 1.0: zym is faster), same machine, same run. LuaJIT
# runs twice: with its JIT (luajit) and as an interpreter (luajit-joff).
#
#   bench/compare.sh [run-peers.sh arguments...]
# Environment: BENCH_DIR, the folder of run-peers.sh (default: shared/bench
# beside the project folder); RUNS and PEERS as run-peers.sh takes them.
set -euo pipefail
source "$(dirname "$0")/../scripts/setup.sh"

BENCH_DIR=${BENCH_DIR:-"$ZYM_ROOT/../shared/bench"}
if [[ ! -x "$BENCH_DIR/run-peers.sh" && ! -f "$BENCH_DIR/run-peers.sh" ]]; then
  echo "compare.sh: no run-peers.sh in $BENCH_DIR (set BENCH_DIR)" >&2
  exit 66
fi

zym_install_missing
# The interpreters of the comparison: Lua 5.4, and LuaJIT, whose interpreter
# alone (-joff, the column luajit-joff) is the fastest one without a JIT.
# Without them the table leaves their columns out.
build_packages=("${ZYM_PACKAGES[@]}")
ZYM_PACKAGES=(lua5.4 luajit)
zym_install_missing || echo "compare.sh: could not install ${ZYM_PACKAGES[*]}; their columns are left out" >&2
ZYM_PACKAGES=("${build_packages[@]}")
zym_build build >/dev/null

log=$(mktemp)
trap 'rm -f "$log"' EXIT
ZYM="$ZYM_ROOT/build/cli/zym" bash "$BENCH_DIR/run-peers.sh" "$@" | tee "$log"

echo
echo "ratios: zym time / peer time"
awk '
  /^== / { bench = $2; next }
  /^name / || NF < 2 || $2 !~ /^[0-9.]+$/ { next }
  {
    if (!(bench in seen)) { seen[bench] = 1; order[++n] = bench }
    t[bench, $1] = $2
    if (!($1 in isPeer) && $1 != "zym") { isPeer[$1] = 1; peers[++m] = $1 }
  }
  END {
    printf "%-14s", "benchmark"
    for (j = 1; j <= m; j++) printf " %12s", peers[j]
    printf "\n"
    for (i = 1; i <= n; i++) {
      b = order[i]
      printf "%-14s", b
      for (j = 1; j <= m; j++) {
        p = peers[j]
        if ((b, "zym") in t && (b, p) in t && t[b, p] > 0)
          printf " %12.2f", t[b, "zym"] / t[b, p]
        else
          printf " %12s", "-"
      }
      printf "\n"
    }
  }' "$log"
