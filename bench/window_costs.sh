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
#     after the other for SECONDS: Show Paper (Alt+S);
#   - the answer to a key: from just before an XTest press to the window's
#     last change (the clock's area aside), p95 of PRESSES presses (20, or
#     RUNS when fewer) of each action, taken by the same watcher: page turns
#     (keys, and clicks on the page buttons, whose flash is the shell's own
#     wait of 3 ticks), the highlight, the pop-up menu, the calendar, the
#     calculator, a sub-menu and back; beside the program KESTRAN_BENCH_BEFORE
#     names (an earlier build, the same steps) and dmenu, rofi and jgmenu
#     answering Down and Up.
#
#   bench/window_costs.sh BUILD_DIR MENU_DIR [SECONDS] [RUNS]
#
# Prints one line a figure for bench/run: "figure|NAME|VALUE|UNIT|FLOOR|TARGET",
# FLOOR "-" where the target is a plain bound; TARGET a ratio to the floor (or
# the bound), "+N" for at most N over the floor, "-" for information only. A
# VALUE that begins with ">" was not reached within the time measured.
# Needs Xvfb, dbus-daemon, xdotool, c++, sdl2-config, pkg-config (x11,
# xdamage, xtst), pulseaudio, pactl, dmenu, rofi and jgmenu
# (scripts/install-dependencies and bench/install-dependencies install them).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
menus="$2"
seconds="${3:-30}"
runs="${4:-15}"
kestran="$build/app/kestran"
for tool in Xvfb dbus-daemon xdotool c++ sdl2-config pkg-config pulseaudio pactl pacat dmenu rofi jgmenu; do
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
c++ -O2 -o "$work/first_frame_watch" "$here/bench/window/first_frame_watch.cpp" \
  $(pkg-config --cflags --libs x11 xdamage xtst)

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
  # At rest: the notice's bell over and its audio device let go (the audio
  # threads gone), however late a loaded sound server played it.
  for _ in $(seq 100); do
    [ "$(ls /proc/"$shell"/task | wc -l)" = 1 ] && break
    sleep 0.1
  done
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
# The notice rings the bell as the window first shows; the audio device opens
# for it, so the sound server's new stream marks the bell's start (0.15 s of
# bell). Two watches for ten seconds: `pactl subscribe`'s events, each stamped
# as it arrives (the streams' new and remove, and at each change of the sink
# its state, asked at once), and a poll every tenth of a second of the
# streams and the sink's state. Once on the machine as it is, once with a
# busy loop on every core beside it.
now_us() { echo "${EPOCHREALTIME/./}"; }
stamp_events() {  # KEEPER: pactl subscribe's lines, stamped, until it ends
  local keeper=$1
  while IFS= read -r line; do
    case "$line" in
      *"'new' on sink-input"*)
        echo "$(now_us) $line"
        # The shell's stream is there: the sink was awake for it.
        [ -n "$keeper" ] && kill "$keeper" 2>/dev/null
        keeper="" ;;
      *"on sink-input"*) echo "$(now_us) $line" ;;
      *"'change' on sink #"*)
        echo "$(now_us) sink $(pactl list sinks short 2>/dev/null | awk '$2 == "bench" { print $NF }')" ;;
    esac
  done
}
sound_samples() {  # polled: microseconds, streams, the sink's state
  local start
  start=$(now_us)
  while :; do
    echo "$(now_us) $(pactl list sink-inputs short 2>/dev/null | wc -l) \
$(pactl list sinks short 2>/dev/null | awk '$2 == "bench" { print $NF }')"
    [ $(( $(now_us) - start )) -ge 10000000 ] && break
    sleep 0.1
  done
}
# One session watched: sound_session SUFFIX [poll|no-poll]; its figures
# (seconds after the bell's end) in let_go, suspended, polled_let_go,
# polled_suspended. The polls (two clients of the sound server every tenth of
# a second) load the server: on a busy machine they alone held the bell's
# stream back by a second, so the loaded session is watched by the events
# alone.
#
# The null sink, idle or suspended, renders in blocks of up to two seconds
# and takes a new stream's data only at its next block: the shell's audio
# thread then waits 1.5 to 2 s after its first 23 ms before the rest of the
# bell goes (its callbacks' times show it), which no listener of a real
# sink meets. So a stream of silence keeps the sink awake until the
# shell's stream appears, as where something has just played, and stops
# then: the bell's end is then its stream's start and 0.15 s, and the sink
# is left to suspend by itself after the shell's stream has gone.
sound_session() {
  local events=$work/sound-events$1 samples=$work/sound-samples$1 subscriber stamper sampler keeper
  pacat --raw --format=s16le --channels=1 --rate=44100 --latency-msec=20 -d bench </dev/zero 2>/dev/null &
  keeper=$!
  pids+=("$keeper")
  for _ in $(seq 50); do
    [ "$(pactl list sinks short 2>/dev/null | awk '$2 == "bench" { print $NF }')" = RUNNING ] && break
    sleep 0.1
  done
  rm -f "$work/pactl-events"
  mkfifo "$work/pactl-events"
  stdbuf -oL pactl subscribe >"$work/pactl-events" 2>/dev/null &
  subscriber=$!
  pids+=("$subscriber")
  stamp_events "$keeper" <"$work/pactl-events" >"$events" &
  stamper=$!
  sleep 0.5
  launch_shell
  if [ "${2:-poll}" = poll ]; then
    sound_samples >"$samples" &
    sampler=$!
    use_a_little
    wait "$sampler"
  else
    : >"$samples"
    use_a_little
    sleep 6
  fi
  kill "$subscriber" "$keeper" 2>/dev/null || true
  wait "$stamper" 2>/dev/null || true
  # The bell's start: the shell's stream's creation; its end 0.15 s later.
  local bell_end stream
  bell_end=$(awk '/new. on sink-input/ { printf "%.0f\n", $1 + 150000; exit }' "$events")
  stream=$(awk '/new. on sink-input/ { print $NF; exit }' "$events")
  if [ -z "$bell_end" ]; then
    echo "window_costs: the shell's bell never reached the sound server" >&2
    let_go=">10"; suspended=">10"; polled_let_go=">10"; polled_suspended=">10"
  else
    read -r let_go suspended < <(awk -v end="$bell_end" -v stream="$stream" '
      function s(us) { return us == "" ? ">10" : sprintf("%.2f", (us - end) / 1e6) }
      /remove. on sink-input/ && $NF == stream { removed = $1 }
      $2 == "sink" && $3 == "SUSPENDED" && since == "" { since = $1 }
      $2 == "sink" && $3 != "SUSPENDED" { since = "" }
      END { print s(removed), s(since) }' "$events")
    read -r polled_let_go polled_suspended < <(awk -v end="$bell_end" '
      function s(us) { return us == "" ? ">10" : sprintf("%.2f", (us - end) / 1e6) }
      $2 > 0 { streamed = 1; ended = "" }
      $2 == 0 && streamed && ended == "" { ended = $1 }
      $3 == "SUSPENDED" && since == "" { since = $1 }
      $3 != "SUSPENDED" { since = "" }
      END { print s(ended), s(since) }' "$samples")
  fi
  kill "$shell" 2>/dev/null || true
  wait "$shell" 2>/dev/null || true
}
sound_session ""
figure "audio device let go, after the bell's end" "$let_go" s - 2
figure "sink suspended, after the bell's end" "$suspended" s - 10
figure "audio device let go, polled every 0.1 s" "$polled_let_go" s - -
figure "sink suspended, polled every 0.1 s" "$polled_suspended" s - -
# A busy loop on every core, for the whole session.
loaders=()
for _ in $(seq "$(nproc)"); do
  sh -c 'while :; do :; done' &
  loaders+=("$!")
  pids+=("$!")
done
sound_session "-loaded" no-poll
kill "${loaders[@]}" 2>/dev/null || true
figure "audio device let go, after the bell's end, loaded" "$let_go" s - 2
figure "sink suspended, after the bell's end, loaded" "$suspended" s - 10
launch_shell
use_a_little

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
# Show Paper lays one wallpaper after the other, each paced to 0.7 s, with
# its own 16 ticks between them, until a key.
xdotool key alt+s
sleep 1
measure CPU "wallpaper patterns, paced (Show Paper)" 1
xdotool key space
sleep 1
kill "$shell"
wait "$shell" 2>/dev/null || true
# --- The answer to a key ---------------------------------------------------------------------
# Each action PRESSES times (two keys that undo each other alternate), the
# pointer off the window; the clicks on the page buttons last. The watcher
# waits until the window has been quiet for 300 ms before each press (the
# page buttons' flash lasts at most 165 ms).
presses=$(( runs < 20 ? runs : 20 ))
steps="$work/answer-steps"
{
  echo "key Return"
  echo "move -1 -1"
  pair() {  # NAME1 KEY1 NAME2 KEY2: PRESSES presses of each
    for _ in $(seq "$presses"); do echo "time $1 $2"; echo "time $3 $4"; done
  }
  pair page-keys Next page-keys Prior
  pair highlight Right highlight Left
  pair popup-open F1 popup-close Escape
  pair calendar-open alt+c calendar-close Escape
  pair calculator-open alt+n calculator-close Escape
  pair submenu-open Return submenu-back Return
  for _ in $(seq "$presses"); do echo "click page-click 630 8"; echo "click page-click 612 8"; done
} >"$steps"
answers() {  # OUTPUT STEPS PROGRAM [ARGUMENTS...]: the watcher's answer lines
  local output=$1 steps=$2
  shift 2
  "$work/first_frame_watch" --answers "$steps" --ignore 8,464,65,16 "$@" </dev/null >"$output" 2>>"$work/watch.log" || {
    echo "window_costs: the answers of $1 could not be timed: $(tail -n 5 "$work/watch.log")" >&2
    exit 1
  }
}
# p95 of the NAME answers' last (or first) change: p95 FILE NAME [first]
p95() {
  awk -v name="$2" -v column=$([ "${3:-}" = first ] && echo 3 || echo 4) \
    '$1 == "answer" && $2 == name { print ($column == "none" ? 99999 : $column) }' "$1" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) { print "missing"; exit } i = int(NR * 0.95 + 0.999); print v[i] }'
}
answers "$work/answers-after" "$steps" "$kestran" --scale 1 --drive "C=$menus" 'C:\KEYS'
before="${KESTRAN_BENCH_BEFORE:-}"
if [ -n "$before" ]; then answers "$work/answers-before" "$steps" "$before" --scale 1 --drive "C=$menus" 'C:\KEYS'; fi
# The menus: Down and Up through 20 items.
seq 1 20 | sed 's/^/item /' >"$work/menu-items"
menu_steps="$work/menu-steps"
for _ in $(seq "$presses"); do echo "time move Down"; echo "time move Up"; done >"$menu_steps"
menu_answers() {  # NAME PROGRAM [ARGUMENTS...]
  local name=$1
  shift
  "$work/first_frame_watch" --answers "$menu_steps" "$@" <"$work/menu-items" >"$work/answers-$name" \
    2>>"$work/watch.log" || { echo "window_costs: $name's answers could not be timed" >&2; exit 1; }
}
menu_answers dmenu dmenu -l 10
# rofi's text cursor blinks: not an answer.
menu_answers rofi rofi -dmenu -theme-str 'entry { blink: false; }'
menu_answers jgmenu jgmenu --simple
# figure NAME | answer name | which change | bound in ms: after, beside before
while IFS='|' read -r label name change bound; do
  after=$(p95 "$work/answers-after" "$name" "$change")
  was=-
  [ -n "$before" ] && was=$(p95 "$work/answers-before" "$name" "$change")
  figure "answer p95, $label" "$after" ms "$was" "<$bound"
done <<'ACTIONS'
page turn, keys|page-keys|last|181.7
page turn, keys: flash shown|page-keys|first|16.7
page turn, click << >>|page-click|last|181.7
page turn, click: flash shown|page-click|first|16.7
highlight move|highlight|last|5
pop-up open|popup-open|last|16.7
pop-up close|popup-close|last|16.7
calendar open|calendar-open|last|16.7
calendar close|calendar-close|last|16.7
calculator open|calculator-open|last|16.7
calculator close|calculator-close|last|16.7
sub-menu open|submenu-open|last|16.7
sub-menu back|submenu-back|last|16.7
ACTIONS
highlight=$(p95 "$work/answers-after" highlight)
for name in dmenu rofi jgmenu; do
  figure "answer p95, highlight / $name's move" "$highlight" ms "$(p95 "$work/answers-$name" move)" -
done

# The sound log is written as the session ends: the bell should be its only sound.
[ "$(cat "$work/sounds" 2>/dev/null)" != "" ] && grep -Evq '^[0-9]+ bell$' "$work/sounds" &&
  echo "window_costs: sounds other than the notice's bell: $(cat "$work/sounds")" >&2
exit 0
