#!/usr/bin/env bash
# Runs CHECK (x11_window_check.cpp) under three X servers: Xvfb of depth 24
# with its default DirectColor visual and with a TrueColor one, and of
# depth 16.
#
#   x11_window_check.sh CHECK
#
# Exit code 77 (skipped) when Xvfb is missing.
set -uo pipefail
check=$1
command -v Xvfb >/dev/null 2>&1 || { echo "SKIP: Xvfb is not installed"; exit 77; }
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
failures=0
run() {  # XVFB_ARGS...
  local work xvfb
  work=$(mktemp -d)
  exec 3>"$work/display"
  Xvfb -displayfd 3 -nolisten tcp -noreset "$@" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  if [ ! -s "$work/display" ]; then
    echo "FAIL: Xvfb $* did not start: $(cat "$work/xvfb.log")"
    failures=$((failures + 1))
  else
    echo "Xvfb $*"
    DISPLAY=":$(head -n1 "$work/display")" "$check" || failures=$((failures + 1))
  fi
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
run -screen 0 2000x1600x24
run -screen 0 2000x1600x24 -cc 4
run -screen 0 2000x1600x16
[ "$failures" -eq 0 ] || { echo "$failures server(s) failed"; exit 1; }
echo "all X11 window checks passed"
