#!/usr/bin/env bash
# A debugger sees the window host: a breakpoint set in gdb on the function
# that shows the picture fires at the first frame, in the real kestran under
# a real X server (Xvfb).
#
#   debugger_test.sh KESTRAN DEMO_DIR
#
# Exit code 77 (skipped) when gdb or Xvfb is missing. Every wait has a limit.
set -uo pipefail
source "$(dirname "$0")/xvfb_server.sh"
kestran=$1
demo=$2
for tool in gdb Xvfb timeout; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work" 1024x768x24
export SDL_AUDIODRIVER=dummy
cp -r "$demo"/. "$work/drive"

timeout 120 gdb -batch -nx \
  -ex 'set breakpoint pending on' \
  -ex 'break kestran::sdl::WindowPresenter::PresentIfChanged' \
  -ex run -ex 'bt 2' -ex kill \
  --args "$kestran" --drive "C=$work/drive" 'C:\MAIN' </dev/null >"$work/gdb.log" 2>&1
# gdb names the thread where the program has more than one (the stall watch's).
if grep -Eq '^(Thread [0-9]+ "[^"]*" hit )?Breakpoint 1, kestran::sdl::WindowPresenter::PresentIfChanged' "$work/gdb.log"; then
  echo "the breakpoint fired"
  exit 0
fi
echo "FAIL: the breakpoint on WindowPresenter::PresentIfChanged did not fire:"
cat "$work/gdb.log"
exit 1
