#!/usr/bin/env bash
# Starts lumarc on a private Xvfb display, where it runs the default script
# (as F9 does), searches the editor and grabs the screen with its three
# windows (main, picture, find) into a PNG for a person to look at.
#
#   tools/lumarc-screenshot.sh LUMARC OUT.png [CHECKER]
#
# With CHECKER (the test's checking program) the grab is then checked: the
# picture window shows the rendered scene and the editor shows text.
# Exit code 77 when Xvfb is not installed (the test is then skipped).
set -euo pipefail
lumarc=${1:?usage: lumarc-screenshot.sh LUMARC OUT.png [CHECKER]}
out=${2:?usage: lumarc-screenshot.sh LUMARC OUT.png [CHECKER]}
checker=${3:-}
if ! command -v Xvfb >/dev/null; then
  echo "skipped: Xvfb is not installed (apt-get install xvfb xauth)" >&2
  exit 77
fi

# Xvfb picks a free display itself and writes its number to the pipe, so
# that runs in parallel never share a display.
displayfile=$(mktemp)
trap 'rm -f "$displayfile"' EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; rm -f "$displayfile"' EXIT
display=""
for _ in $(seq 100); do
  display=$(tr -dc 0-9 <"$displayfile")
  [[ -n $display ]] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
[[ -n $display ]] || { echo "Xvfb did not start" >&2; exit 1; }

geometry="$out.geometry"
# Bounded, so that a hung window cannot keep the display (and a test) forever.
DISPLAY=":$display" QT_QPA_PLATFORM=xcb timeout 600 "$lumarc" --screenshot "$out" >"$geometry"
echo "screenshot: $out"
if [[ -n $checker ]]; then "$checker" "$out" "$geometry"; fi
