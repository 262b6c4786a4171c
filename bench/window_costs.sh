#!/usr/bin/env bash
# What the window host costs, measured under Xvfb on the bench menu:
#   - time from start to the first presented frame and peak memory (VmHWM)
#     on the desktop, each beside a minimal SDL2 program that presents one
#     640x480 frame by the same path, in the same run (medians of RUNS starts
#     and of up to five sessions);
#   - CPU and wake-ups a second (voluntary context switches) while idle on the
#     desktop and in the screen saver, SECONDS each;
#   - CPU while idle in the calendar, SECONDS;
#   - CPU while wallpaper patterns are laid at their pace (0.7 s each), one
#     after the other for SECONDS: page turns typed ahead, each page drawn over
#     a pattern.
#
#   bench/window_costs.sh BUILD_DIR MENU_DIR [SECONDS] [RUNS]
#
# Prints one line a figure for bench/run: "figure|NAME|VALUE|UNIT|FLOOR|TARGET",
# FLOOR "-" where the target is a plain bound. Needs Xvfb, xdotool, c++,
# sdl2-config and pkg-config (x11).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
menus="$2"
seconds="${3:-30}"
runs="${4:-15}"
kestran="$build/app/kestran"
for tool in Xvfb xdotool c++ sdl2-config pkg-config; do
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
pids+=("$!")
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_AUDIODRIVER=dummy

figure() { echo "figure|$1|$2|$3|$4|$5"; }

# Nanoseconds on the CPU, and voluntary context switches, of every thread of a process.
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
# Idle CPU (percent of one core) and wake-ups a second of PID over SECONDS.
idle_figures() {  # PID SECONDS NAME
  local cpu0 cpu1 wake0 wake1
  cpu0=$(cpu_ns "$1"); wake0=$(wakeups "$1")
  sleep "$2"
  cpu1=$(cpu_ns "$1"); wake1=$(wakeups "$1")
  figure "${4:-idle CPU}, $3 (${2} s)" \
    "$(awk -v ns=$((cpu1 - cpu0)) -v s="$2" 'BEGIN { printf "%.3f", ns / (s * 1e9) * 100 }')" "% core" - "${5:-0.1}"
  echo "$((wake1 - wake0))" >"$work/wakeups"
}

c++ -O2 -o "$work/minimal_frame" "$here/bench/window/minimal_frame.cpp" $(sdl2-config --cflags --libs) \
  $(pkg-config --cflags --libs x11)

# --- Start to the first frame, and peak memory ---------------------------------
now_ns() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
minimal=()
host=()
for _ in $(seq "$runs"); do
  t0=$(now_ns); "$work/minimal_frame"; t1=$(now_ns)
  minimal+=($(( (t1 - t0) / 1000 )))
  t0=$(now_ns)
  KESTRAN_EXIT_AFTER_FIRST_FRAME=1 "$kestran" --drive "C=$menus" 'C:\MAIN' >/dev/null 2>&1 </dev/null || true
  t1=$(now_ns)
  host+=($(( (t1 - t0) / 1000 )))
done
m=$(median "${minimal[@]}")
k=$(median "${host[@]}")
figure "start to first frame, window" "$(awk -v k="$k" 'BEGIN { printf "%.2f", k / 1000 }')" ms \
  "$(awk -v m="$m" 'BEGIN { printf "%.2f", m / 1000 }')" 1.1

# --- Peak memory ------------------------------------------------------------------
# Both peaks move by some 0.5 MiB from one run to the next (where the loader
# puts the libraries decides which of their 64 KiB blocks a run touches): the
# figure is the median of PEAK_RUNS short sessions of the host on the
# desktop, each with the same little use as below, beside the median of as
# many runs of the minimal program, each taken just before the session.
wait_for_window() {  # prints the shell's window, or nothing after 10 s
  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Kestran$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
    sleep 0.1
  done
  echo "$window"
}
# Starts the shell (its process in `shell`, its window in `window`) and
# uses it a little: past the notice, pages, the highlight, the pointer.
start_on_desktop() {
  "$kestran" --drive "C=$menus" 'C:\MAIN' >/dev/null 2>&1 </dev/null &
  shell=$!
  pids+=("$shell")
  window=$(wait_for_window)
  [ -n "$window" ] || { echo "window_costs: no window" >&2; exit 1; }
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key Return
  sleep 2
  xdotool key Next Prior Right Down Home
  xdotool mousemove --window "$window" 300 300 mousemove --window "$window" 320 240
  sleep 2
}
peak_runs=$(( runs < 5 ? 1 : 5 ))
minimal_peaks=()
host_peaks=()
for _ in $(seq "$peak_runs"); do
  minimal_peaks+=($(/usr/bin/time -f %M "$work/minimal_frame" 2>&1 >/dev/null | tail -n1))
  start_on_desktop
  host_peaks+=($(awk '/VmHWM/ {print $2}' /proc/"$shell"/status))
  kill -KILL "$shell"
  wait "$shell" 2>/dev/null || true
done
minimal_kib=$(median "${minimal_peaks[@]}")
peak_kib=$(median "${host_peaks[@]}")
figure "peak memory (VmHWM), window" "$(awk -v k="$peak_kib" 'BEGIN { printf "%.1f", k / 1024 }')" MiB \
  "$(awk -v k="$minimal_kib" 'BEGIN { printf "%.1f", k / 1024 }')" 1.1

# --- Idle on the desktop and in the saver ----------------------------------------
start_on_desktop
idle_figures "$shell" "$seconds" "desktop"
figure "wake-ups a second, desktop" "$(awk -v n="$(cat "$work/wakeups")" -v s="$seconds" 'BEGIN { printf "%.2f", n / s }')" \
  "/s" - 2
xdotool key Tab
sleep 2
idle_figures "$shell" "$seconds" "screen saver"
figure "wake-ups a second, screen saver" "$(awk -v n="$(cat "$work/wakeups")" -v s="$seconds" 'BEGIN { printf "%.2f", n / s }')" \
  "/s" - 4
# A key ends the saver; the page comes back over a pattern.
xdotool key space
sleep 2
# --- Idle in the calendar ------------------------------------------------------------
xdotool key alt+c
sleep 2
idle_figures "$shell" "$seconds" "calendar"
xdotool key Escape
sleep 2
# --- Patterns laid at their pace ---------------------------------------------------------
# Page turns typed ahead wait in the host and are taken one at each input
# wait: each draws its page over a pattern laid in 0.7 s, so patterns follow
# one another for the whole measurement (and a few turns beyond it).
turns=$(( (seconds * 10 + 6) / 7 + 4 ))
keys=()
for i in $(seq "$turns"); do
  if [ $((i % 2)) = 1 ]; then keys+=(Next); else keys+=(Prior); fi
done
xdotool key --delay 5 "${keys[@]}"
sleep 1
idle_figures "$shell" "$seconds" "wallpaper patterns, paced" "CPU" 5
kill "$shell"
