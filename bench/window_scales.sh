#!/usr/bin/env bash
# The window host at every kind of scale, under Xvfb on the bench menu: a key
# answered on the screen (key_answer_watch: Right and Left in turns moving
# the highlight, from the key to the first drawing in the window), at 1x
# (--scale 1), in the window at its fit (1024x768: 1.5x), full screen at an
# exact fit (1366x768: 1.6x) and at a whole scale (1920x1080: 2x); full
# screen at 1920x1080 also its idle CPU and wake-ups on the desktop and its
# private dirty memory beside the 1x window's on the same screen.
#
#   bench/window_scales.sh BUILD_DIR MENU_DIR [SECONDS] [ROUNDS]
#
# Prints one line a figure for bench/run, as window_costs.sh does. Needs
# Xvfb, dbus-daemon, xdotool, c++, pkg-config (x11, xdamage, xtst).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
menus="$2"
seconds="${3:-30}"
rounds="${4:-20}"
kestran="$build/app/kestran"
for tool in Xvfb dbus-daemon xdotool c++ pkg-config; do
  command -v "$tool" >/dev/null || { echo "window_scales: $tool is missing" >&2; exit 1; }
done
[ -x "$kestran" ] || { echo "window_scales: no $kestran (build first)" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy
c++ -std=c++20 -O2 -I"$here" -o "$work/key_answer_watch" "$here/bench/window/key_answer_watch.cpp" \
  "$here/hosts/common/picture_fit.cpp" $(pkg-config --cflags --libs x11 xdamage xtst)
# A session bus, as a desktop session has one (else SDL forks dbus-launch).
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/bus"
pids+=("$(sed -n 2p "$work/bus")")
export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/bus")"

figure() { echo "figure|$1|$2|$3|$4|$5"; }
xvfb=""
start_screen() {  # WxH
  [ -n "$xvfb" ] && { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; }
  rm -f "$work/display"
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$work/display")"
}
# Starts the shell (ARGS...) past its notice, on the desktop: `shell`, `window`.
start_shell() {
  "$kestran" "$@" --drive "C=$menus" 'C:\MAIN' >/dev/null 2>"$work/shell.log" </dev/null &
  shell=$!
  pids+=("$shell")
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Kestran$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { echo "window_scales: no Kestran window: $(cat "$work/shell.log")" >&2; exit 1; }
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key Return
  sleep 2
}
stop_shell() {
  kill "$shell" 2>/dev/null || true
  wait "$shell" 2>/dev/null || true
}
# The key's answer, median (target: a frame at 60 Hz) and worst (information).
key_answer() {  # NAME
  local answer
  answer=$("$work/key_answer_watch" "$window" "$rounds") || { echo "window_scales: $1: no answer" >&2; exit 1; }
  figure "key answered, $1" "${answer% *}" ms - 16.7
  figure "key answered, worst, $1" "${answer#* }" ms - -
}
dirty() { awk '$1 == "Private_Dirty:" { print $2 }' /proc/"$1"/smaps_rollup; }
cpu_ns() {
  local total=0 task
  for task in /proc/"$1"/task/*; do total=$((total + $(cut -d' ' -f1 "$task/schedstat"))); done
  echo "$total"
}
wakeups() {
  local total=0 task
  for task in /proc/"$1"/task/*; do
    total=$((total + $(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status")))
  done
  echo "$total"
}

start_screen 1024x768
start_shell --scale 1
key_answer "1x window"
stop_shell
start_shell
key_answer "window at its fit, 1024x768 (1.5x)"
stop_shell

start_screen 1366x768
start_shell --fullscreen
key_answer "full screen 1366x768 (1.6x)"
stop_shell

start_screen 1920x1080
start_shell --scale 1
one_x=$(dirty "$shell")
stop_shell
start_shell --fullscreen
key_answer "full screen 1920x1080 (2x)"
figure "private dirty memory, full screen 1920x1080" "$(dirty "$shell")" KiB "$one_x" -
cpu0=$(cpu_ns "$shell"); wake0=$(wakeups "$shell")
sleep "$seconds"
cpu1=$(cpu_ns "$shell"); wake1=$(wakeups "$shell")
figure "idle CPU, desktop, full screen 1920x1080 (${seconds} s)" \
  "$(awk -v ns=$((cpu1 - cpu0)) -v s="$seconds" 'BEGIN { printf "%.3f", ns / (s * 1e9) * 100 }')" "% core" - 0.1
figure "wake-ups a second, desktop, full screen 1920x1080" \
  "$(awk -v n=$((wake1 - wake0)) -v s="$seconds" 'BEGIN { printf "%.2f", n / s }')" /s - 2
stop_shell
exit 0
