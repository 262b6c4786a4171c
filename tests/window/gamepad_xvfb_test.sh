#!/usr/bin/env bash
# The gamepad test (gamepad_test.cpp) in a real X server: the window host on
# SDL's x11 driver under Xvfb, a virtual gamepad's buttons and stick.
#
#   gamepad_xvfb_test.sh WINDOW_TESTS
#
# Exit code 77 (skipped) when Xvfb is missing.
set -uo pipefail
tests=$1
command -v Xvfb >/dev/null 2>&1 || { echo "SKIP: Xvfb is not installed"; exit 77; }
work=$(mktemp -d)
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "SKIP: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 77; }
DISPLAY=":$(head -n1 "$work/display")" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  "$tests" --gtest_filter='GamepadPluggedIn.*'
