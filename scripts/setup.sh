# Shared set-up for ./run and ./test: install what is missing, then configure
# and build one build folder. Sourced, not executed.
set -euo pipefail

ZYM_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZYM_PACKAGES=(g++ cmake ninja-build libgtest-dev libbenchmark-dev
  # The workbench's windows (Qt 6 Widgets, the QScintilla editor) and the
  # X server its real-window test runs under.
  qt6-base-dev libqscintilla2-qt6-dev xvfb xauth
  # The JSON library of the language server zym-lsp.
  nlohmann-json3-dev)

zym_install_missing() {
  local missing=()
  for pkg in "${ZYM_PACKAGES[@]}"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
  done
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}" >&2
    local sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update
    $sudo apt-get install -y "${missing[@]}"
  fi
}

# Optional tools, never needed by ./test: clang with its libFuzzer and
# sanitizer runtimes, for tools/fuzz.sh.
ZYM_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

zym_install_fuzz_tools() {
  local saved=("${ZYM_PACKAGES[@]}")
  ZYM_PACKAGES=("${ZYM_FUZZ_PACKAGES[@]}")
  zym_install_missing
  ZYM_PACKAGES=("${saved[@]}")
}

# zym_build DIR [cmake options...]
zym_build() {
  local dir="$1"; shift
  cmake -S "$ZYM_ROOT" -B "$ZYM_ROOT/$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$ZYM_ROOT/$dir" --parallel "$(nproc)"
}
