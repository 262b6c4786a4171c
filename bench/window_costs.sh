#!/usr/bin/env bash
# What the window host costs, measured under Xvfb with the demo menu:
#   - CPU while idle on the desktop and in the screen saver, over 30 s each
#     (target: at most 0.5% of one core);
#   - peak memory (VmHWM) after a short session (target: at most 24 MiB);
#   - time from start to the first presented frame, against a minimal SDL2
#     program that presents one 640x480 frame by the same path, in the same
#     run (target: at most 1.5 times).
#
#   bench/window_costs.sh [BUILD_DIR] [SECONDS]
#
# SECONDS (default 30) is the length of each idle measurement; 0 measures the
# start-up alone.
# Needs Xvfb and xdotool; builds nothing but the yardstick program (with c++
# and sdl2-config).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
seconds="${2:-30}"
kestran="$build/app/kestran"
demo="$build/demo"
for tool in Xvfb xdotool c++ sdl2-config; do
  command -v "$tool" >/dev/null || { echo "window_costs: $tool is missing" >&2; exit 1; }
done
[ -x "$kestran" ] || { echo "window_costs: no $kestran (build first)" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
pids+=("$xvfb")
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_AUDIODRIVER=dummy

# Nanoseconds on the CPU of every thread of a process.
cpu_ns() {
  local total=0 task
  for task in /proc/"$1"/task/*; do
    total=$((total + $(cut -d' ' -f1 "$task/schedstat")))
  done
  echo "$total"
}

idle_percent() {  # PID SECONDS
  local before after
  before=$(cpu_ns "$1")
  sleep "$2"
  after=$(cpu_ns "$1")
  awk -v ns=$((after - before)) -v s="$2" 'BEGIN { printf "%.3f", ns / (s * 1e9) * 100 }'
}

echo "kestran: $("$kestran" --version)   SDL: $(sdl2-config --version)   display: Xvfb 1024x768x24"

# --- Idle CPU and memory ---------------------------------------------------
if [ "$seconds" != "0" ]; then
"$kestran" --drive "C=$demo" 'C:\MAIN' >/dev/null 2>&1 </dev/null &
shell=$!
pids+=("$shell")
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Kestran$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "window_costs: no window" >&2; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key Return
sleep 3
# A little use before the idle measurement: pages, the highlight, the pointer.
xdotool key Next Prior Right Down Home
xdotool mousemove --window "$window" 300 300 mousemove --window "$window" 320 240
sleep 3
desktop=$(idle_percent "$shell" "$seconds")
xvfb_desktop=$(idle_percent "$xvfb" 5)
xdotool key Tab
sleep 3
# The screen saver blanks the status bar (blue on the desktop).
saver_note="(the status bar is still there: the screen saver did not start)"
if command -v convert >/dev/null; then
  bar=$(xwd -silent -id "$window" | convert xwd:- -crop 1x1+300+470 -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n1)
  [ "$bar" = "#0000AA" ] || saver_note=""
else
  saver_note="(not checked that the saver runs: no ImageMagick)"
fi
saver=$(idle_percent "$shell" "$seconds")
peak_kib=$(awk '/VmHWM/ {print $2}' /proc/"$shell"/status)
threads=$(ls /proc/"$shell"/task | wc -l)
kill "$shell"

echo "idle CPU on the desktop over ${seconds} s:       ${desktop}% of one core (the X server: ${xvfb_desktop}%)"
echo "idle CPU after Tab (screen saver) over ${seconds} s: ${saver}% of one core ${saver_note}"
awk -v k="$peak_kib" -v t="$threads" 'BEGIN { printf "peak memory (VmHWM): %.1f MiB, %d threads\n", k / 1024, t }'
fi

# --- Start to the first frame ----------------------------------------------
c++ -O2 -o "$work/minimal_frame" "$here/bench/window/minimal_frame.cpp" $(sdl2-config --cflags --libs)
now_ns() { date +%s%N; }
runs=15
minimal=()
host=()
for _ in $(seq "$runs"); do
  t0=$(now_ns); "$work/minimal_frame"; t1=$(now_ns)
  minimal+=($(( (t1 - t0) / 1000 )))
  t0=$(now_ns)
  KESTRAN_EXIT_AFTER_FIRST_FRAME=1 "$kestran" --drive "C=$demo" 'C:\MAIN' >/dev/null 2>&1 </dev/null
  t1=$(now_ns)
  host+=($(( (t1 - t0) / 1000 )))
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
m=$(median "${minimal[@]}")
k=$(median "${host[@]}")
awk -v m="$m" -v k="$k" -v n="$runs" 'BEGIN {
  printf "start to first frame (median of %d): kestran %.1f ms, minimal SDL2 program %.1f ms, ratio %.2f\n",
         n, k / 1000, m / 1000, k / m }'
