#!/usr/bin/env bash
# What the window host costs a user, measured under Xvfb on the bench menu,
# with a session bus and a real sound server (PulseAudio with a null sink),
# both started here for the run (Kestran plays through it,
# SDL_AUDIODRIVER=pulseaudio):
#   - start to the first frame: the time from the program's start to the
#     first drawing inside its window, taken by one watcher
#     (window/first_frame_watch.cpp) for Kestran, for dmenu (its menu drawn)
#     and for a plain Xlib program that maps a 640x480 window and puts one
#     image (window/plain_xlib_frame.cpp); medians of RUNS starts of each,
#     taken in turns;
#   - memory on the desktop after a little use, the window at 1x (--scale 1):
#     private dirty pages and PSS (/proc/PID/smaps_rollup), beside the
#     minimal SDL2 program that shows one 640x480 frame by the same path
#     (window/minimal_frame.cpp), read after its
#     frame; the peak resident memory (VmHWM) of both, for information;
#     medians of up to five of each;
#   - the sound: when the audio device is let go after the start-up
#     notice's bell, and whether the sound server has suspended its sink ten
#     seconds after the bell;
#   - CPU and wake-ups a second (voluntary context switches) of Kestran and
#     of the sound server, while idle on the desktop and in the screen saver,
#     SECONDS each; Kestran's CPU while idle in the calendar, SECONDS;
#   - CPU while wallpaper patterns are laid at their pace (0.7 s each), one
#     after the other for SECONDS: page turns typed ahead, each page drawn over
#     a pattern.
#
#   bench/window_costs.sh BUILD_DIR MENU_DIR [SECONDS] [RUNS]
#
# Prints one line a figure for bench/run: "figure|NAME|VALUE|UNIT|FLOOR|TARGET",
# FLOOR "-" where the target is a plain bound; TARGET a ratio to the floor (or
# the bound), "+N" for at most N over the floor, "-" for information only. A
# VALUE that begins with ">" was not reached within the time measured.
# Needs Xvfb, dbus-daemon, xdotool, c++, sdl2-config, pkg-config (x11,
# xdamage), pulseaudio, pactl and dmenu (scripts/install-dependencies installs
# them).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
menus="$2"
seconds="${3:-30}"
runs="${4:-15}"
kestran="$build/app/kestran"
for tool in Xvfb dbus-daemon xdotool c++ sdl2-config pkg-config pulseaudio pactl dmenu; do
  command -v "$tool" >/dev/null || { echo "window_costs: $tool is missing" >&2; exit 1; }
done
[ -x "$kestran" ] || { echo "window_costs: no $kestran (build first)" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
# -noreset: the server would reset whenever its last client ends (between two
# starts), and refuse the next one meanwhile.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=("$!")
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

# A session bus, as a desktop session has one: without it, SDL's D-Bus start
# forks dbus-launch (looked for through PATH) at every start of the window.
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/bus"
pids+=("$(sed -n 2p "$work/bus")")
export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/bus")"

# --- The sound server ----------------------------------------------------------------
# PulseAudio as the current user (root too: it warns and goes on), with a
# home and runtime directory of its own under $work, a null sink that it
# suspends after its default 5 s of idleness, and never ending by itself.
mkdir -p "$work/pulse/home" "$work/pulse/runtime"
chmod 700 "$work/pulse/runtime"
HOME="$work/pulse/home" XDG_CONFIG_HOME="$work/pulse/home" XDG_RUNTIME_DIR="$work/pulse/runtime" \
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=stderr \
  -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
  -L "module-null-sink sink_name=bench" -L module-suspend-on-idle \
  >"$work/pulse.log" 2>&1 &
sound_server=$!
pids+=("$sound_server")
export PULSE_SERVER="unix:$work/pulse/native"
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { echo "window_costs: PulseAudio did not start: $(cat "$work/pulse.log")" >&2; exit 1; }
export SDL_AUDIODRIVER=pulseaudio

figure() { echo "figure|$1|$2|$3|$4|$5"; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now_ms() { awk '{ printf "%.0f", $1 * 1000 }' /proc/uptime; }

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
# CPU (percent of one core) of the shell over SECONDS, and with a wake-up
# target its wake-ups a second and the sound server's CPU and wake-ups over
# the same seconds: measure NAME STATE CPU_TARGET [WAKE_UP_TARGET]
measure() {
  local name=$1 state=$2 cpu_target=$3 wake_target=${4:-} cpu0 cpu1 wake0 wake1 pcpu0 pcpu1 pwake0 pwake1
  cpu0=$(cpu_ns "$shell"); wake0=$(wakeups "$shell")
  pcpu0=$(cpu_ns "$sound_server"); pwake0=$(wakeups "$sound_server")
  sleep "$seconds"
  cpu1=$(cpu_ns "$shell"); wake1=$(wakeups "$shell")
  pcpu1=$(cpu_ns "$sound_server"); pwake1=$(wakeups "$sound_server")
  local percent='BEGIN { printf "%.3f", ns / (s * 1e9) * 100 }' rate='BEGIN { printf "%.2f", n / s }'
  figure "$name, $state (${seconds} s)" "$(awk -v ns=$((cpu1 - cpu0)) -v s="$seconds" "$percent")" "% core" - "$cpu_target"
  [ -n "$wake_target" ] || return 0
  figure "wake-ups a second, $state" "$(awk -v n=$((wake1 - wake0)) -v s="$seconds" "$rate")" /s - "$wake_target"
  figure "sound server's CPU, $state" "$(awk -v ns=$((pcpu1 - pcpu0)) -v s="$seconds" "$percent")" "% core" - -
  figure "sound server's wake-ups a second, $state" "$(awk -v n=$((pwake1 - pwake0)) -v s="$seconds" "$rate")" \
    /s - -
}

c++ -O2 -o "$work/minimal_frame" "$here/bench/window/minimal_frame.cpp" $(sdl2-config --cflags --libs)
c++ -O2 -o "$work/plain_xlib_frame" "$here/bench/window/plain_xlib_frame.cpp" $(pkg-config --cflags --libs x11)
c++ -O2 -o "$work/first_frame_watch" "$here/bench/window/first_frame_watch.cpp" $(pkg-config --cflags --libs x11 xdamage)

# --- Start to the first frame ----------------------------------------------------------
# The three in turns, so that each meets the same load; each start's "drawn"
# time (the watcher prints "mapped drawn"). A start the watcher could not
# time (a load that held it past 10 s) is tried again, twice.
printf 'Kestran\nmenu\n' >"$work/items"
timed() {  # LIST INPUT PROGRAM [ARGUMENTS...]: one start's time appended to LIST
  local -n times=$1
  local input=$2 drawn
  shift 2
  for _ in 1 2 3; do
    if drawn=$("$work/first_frame_watch" "$@" <"$input" 2>>"$work/watch.log" | awk '{ print $2 }') &&
       [ -n "$drawn" ]; then
      times+=("$drawn")
      return 0
    fi
  done
  echo "window_costs: $1 could not be timed: $(tail -n 5 "$work/watch.log")" >&2
  exit 1
}
plain=()
menu=()
host=()
for _ in $(seq "$runs"); do
  timed plain /dev/null "$work/plain_xlib_frame"
  timed menu "$work/items" dmenu
  timed host /dev/null "$kestran" --drive "C=$menus" 'C:\MAIN'
done
k=$(median "${host[@]}")
figure "start to first frame, window / dmenu" "$k" ms "$(median "${menu[@]}")" 1
figure "start to first frame, window / plain Xlib" "$k" ms "$(median "${plain[@]}")" 3

# --- Memory on the desktop -------------------------------------------------------------
wait_for_window() {  # prints the shell's window, or nothing after 10 s
  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Kestran$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
    sleep 0.1
  done
  echo "$window"
}
# Starts the shell (ARGS...): its process in `shell`, its window in
# `window`, the time its window appeared in `shown_ms`.
launch_shell() {
  "$kestran" "$@" --sound-log "$work/sounds" --drive "C=$menus" 'C:\MAIN' >/dev/null 2>"$work/shell.log" </dev/null &
  shell=$!
  pids+=("$shell")
  window=$(wait_for_window)
  shown_ms=$(now_ms)
  if [ -z "$window" ]; then
    local state="still running"
    kill -0 "$shell" 2>/dev/null || { wait "$shell" && state="ended" || state="ended with $?"; }
    echo "window_costs: no Kestran window within 10 s ($state): $(cat "$work/shell.log")" >&2
    exit 1
  fi
}
# Uses the shell a little: past the notice, pages, the highlight, the pointer.
use_a_little() {
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key Return
  sleep 2
  xdotool key Next Prior Right Down Home
  xdotool mousemove --window "$window" 300 300 mousemove --window "$window" 320 240
  sleep 2
}
start_on_desktop() {  # ARGS...
  launch_shell "$@"
  use_a_little
}
rollup() { awk -v key="$2:" '$1 == key { print $2 }' /proc/"$1"/smaps_rollup; }
peak() { awk '/^VmHWM/ { print $2 }' /proc/"$1"/status; }
# Private dirty pages hardly move from run to run; PSS and the peak move
# with where the loader puts the libraries and with what else maps them.
memory_runs=$(( runs < 5 ? 1 : 5 ))
minimal_dirty=(); minimal_pss=(); minimal_peak=()
host_dirty=(); host_pss=(); host_peak=()
for _ in $(seq "$memory_runs"); do
  coproc minimal { exec "$work/minimal_frame" --stay; }
  read -r shown <&"${minimal[0]}" || true
  [ "${shown:-}" = "shown" ] || { echo "window_costs: the minimal program showed no frame" >&2; exit 1; }
  minimal_dirty+=($(rollup "$minimal_PID" Private_Dirty))
  minimal_pss+=($(rollup "$minimal_PID" Pss))
  minimal_peak+=($(peak "$minimal_PID"))
  kill "$minimal_PID"
  wait "$minimal_PID" 2>/dev/null || true
  start_on_desktop --scale 1
  host_dirty+=($(rollup "$shell" Private_Dirty))
  host_pss+=($(rollup "$shell" Pss))
  host_peak+=($(peak "$shell"))
  kill -KILL "$shell"
  wait "$shell" 2>/dev/null || true
done
figure "private dirty memory, window" "$(median "${host_dirty[@]}")" KiB "$(median "${minimal_dirty[@]}")" +1024
mib='{ printf "%.1f", $1 / 1024 }'
figure "PSS, window" "$(median "${host_pss[@]}" | awk "$mib")" MiB "$(median "${minimal_pss[@]}" | awk "$mib")" -
figure "peak memory (VmHWM), window" "$(median "${host_peak[@]}" | awk "$mib")" MiB \
  "$(median "${minimal_peak[@]}" | awk "$mib")" -

# --- The sound after the notice's bell ----------------------------------------------------
# The notice rings the bell as the window first shows. From then on, every
# tenth of a second for ten seconds: how many streams the sound server
# plays (the shell's is the only one), and the sink's state.
sound_samples() {
  local elapsed
  while :; do
    elapsed=$(( $(now_ms) - shown_ms ))
    echo "$elapsed $(pactl list sink-inputs short 2>/dev/null | wc -l) \
$(pactl list sinks short 2>/dev/null | awk '$2 == "bench" { print $NF }')"
    [ "$elapsed" -ge 10000 ] && break
    sleep 0.1
  done
}
launch_shell
sound_samples >"$work/sound-samples" &
sampler=$!
use_a_little
wait "$sampler"
# The time the stream ended for good, and the time the sink was suspended
# for good (">10" when either was still not so after ten seconds).
read -r let_go suspended streamed < <(awk '
  $2 > 0 { streamed = 1; ended = "" }
  $2 == 0 && streamed && ended == "" { ended = $1 }
  $3 == "SUSPENDED" && since == "" { since = $1 }
  $3 != "SUSPENDED" { since = "" }
  function s(ms) { return ms == "" ? ">10" : sprintf("%.2f", ms / 1000) }
  END { print s(ended), s(since), streamed ? "yes" : "no" }' "$work/sound-samples")
[ "$streamed" = yes ] || echo "window_costs: the shell's bell never reached the sound server" >&2
figure "audio device let go, after the bell" "$let_go" s - 2
figure "sink suspended, after the bell" "$suspended" s - 10

# --- Idle on the desktop and in the saver, beside the sound server --------------------
measure "idle CPU" desktop 0.1 2
xdotool key Tab
sleep 2
measure "idle CPU" "screen saver" 0.1 7
# A key ends the saver; the page comes back over a pattern.
xdotool key space
sleep 2
# --- Idle in the calendar ------------------------------------------------------------
xdotool key alt+c
sleep 2
measure "idle CPU" calendar 0.1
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
measure CPU "wallpaper patterns, paced" 5
kill "$shell"
wait "$shell" 2>/dev/null || true
# The sound log is written as the session ends: the bell should be its only sound.
[ "$(cat "$work/sounds" 2>/dev/null)" != "" ] && grep -Evq '^[0-9]+ bell$' "$work/sounds" &&
  echo "window_costs: sounds other than the notice's bell: $(cat "$work/sounds")" >&2
exit 0
