#!/usr/bin/env bash
# The gamepad test (gamepad_test.cpp) in a real X server: the window host on
# SDL's x11 driver under Xvfb, a virtual gamepad's buttons and stick.
#
#   gamepad_xvfb_test.sh WINDOW_TESTS
#
# Exit code 77 (skipped) when Xvfb is missing.
set -uo pipefail
source "$(dirname "$0")/xvfb_server.sh"
tests=$1
command -v Xvfb >/dev/null 2>&1 || { echo "SKIP: Xvfb is not installed"; exit 77; }
work=$(mktemp -d)
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
start_xvfb "$work" 1024x768x24
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$tests" --gtest_filter='GamepadPluggedIn.*'
