#!/usr/bin/env bash
# Every blocking wait of every host ends on an ending signal (SIGINT, SIGTERM,
# SIGHUP) with 128+N and no message but the one a stalled display gives, and
# what is being recorded is written whole. One case a wait: kestran is
# started, seen asleep in the wait, sent the signal, and must end within a
# bound far beyond what a run needs (a wait that ignores the signal never
# ends at all).
#
#   every_wait_ends_on_a_signal.sh KESTRAN
#
# The window cases run under Xvfb and are left out (said so) where it is
# missing.
set -uo pipefail
kestran=$1
clock='2024-12-20 10:00:00'
bound=5  # seconds

work=$(mktemp -d)
helpers=()
failures=0
cleanup() {
  for pid in "${helpers[@]}"; do kill -CONT "$pid" 2>/dev/null; kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A menu of one icon whose command is `sleep 60`, with the demo's look.
python3 - "$work/MAIN.MNU" <<'EOF'
import sys
record = bytearray(555)
record[516:536] = b"Sleep".ljust(20)
record[536:551] = b"sleep 60".ljust(15)
open(sys.argv[1], "wb").write(record)
EOF

# A FIFO whose reader holds it open and never reads, its buffer full, so
# that the first write into it blocks.
stalled_reader() {
  python3 - "$1" <<'EOF' &
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
writer = os.open(sys.argv[1], os.O_WRONLY | os.O_NONBLOCK)
try:
    while True:
        os.write(writer, b"x" * 4096)
except BlockingIOError:
    pass
os.close(writer)
open(sys.argv[1] + ".ready", "w").close()
time.sleep(600)
EOF
  helpers+=($!)
  for _ in $(seq 100); do [ -e "$1.ready" ] && return 0; sleep 0.05; done
  return 1
}

# A TCP display that accepts the connection and never answers: DISPLAY=127.0.0.1:N.
mute_display() {
  python3 - "$work/mute.port" <<'EOF' &
import socket, sys, time
s = socket.socket()
for n in range(40, 64):
    try:
        s.bind(("127.0.0.1", 6000 + n))
        break
    except OSError:
        continue
s.listen(8)
open(sys.argv[1], "w").write(str(n))
held = []
while True:
    held.append(s.accept()[0])
EOF
  helpers+=($!)
  for _ in $(seq 100); do [ -s "$work/mute.port" ] && return 0; sleep 0.05; done
  return 1
}

# Waits until the process has slept for five looks in a row (blocked in its wait).
await_asleep() {
  local pid=$1 asleep=0
  for _ in $(seq 400); do
    local state
    state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) || return 1
    if [ "$state" = S ]; then asleep=$((asleep + 1)); else asleep=0; fi
    [ "$asleep" -ge 5 ] && return 0
    sleep 0.05
  done
  return 1
}

# run_case NAME SIGNAL READY_FILE -- COMMAND...: starts the command in $work
# with the ending signals at their defaults, waits for READY_FILE (or "-")
# and for it to sleep, sends SIGNAL, and checks the exit status and standard
# error ($expected_errors, empty unless set).
expected_errors=""
stdin_from=/dev/null
run_case() {
  local name=$1 signal=$2 ready=$3
  shift 4
  (cd "$work" && exec env --default-signal=INT,TERM,HUP "$@" <"$stdin_from" >"$work/$name.out" 2>"$work/$name.err") &
  local pid=$!
  if [ "$ready" != - ]; then
    for _ in $(seq 200); do [ -e "$work/$ready" ] && break; sleep 0.05; done
  fi
  if ! await_asleep "$pid"; then
    fail "$name: kestran never waited ($(cat "$work/$name.err"))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return
  fi
  kill "-$signal" "$pid"
  local status=""
  for _ in $(seq $((bound * 20))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      break
    fi
    sleep 0.05
  done
  if [ -z "$status" ]; then
    fail "$name: SIG$signal did not end the wait within $bound s"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return
  fi
  local before=$failures want=$((128 + $(kill -l "$signal")))
  [ "$status" = "$want" ] || fail "$name: exit status $status after SIG$signal, not $want ($(cat "$work/$name.err"))"
  [ "$(cat "$work/$name.err")" = "$expected_errors" ] || fail "$name: standard error: $(cat "$work/$name.err")"
  [ "$failures" = "$before" ] && echo "ok: $name (SIG$signal, $status)"
}

headless=("$kestran" --headless --clock "$clock")

# The first start's tape, a FIFO nobody writes: before the run has begun.
mkfifo "$work/silent.tape"
run_case tape-fifo TERM - -- "${headless[@]}" --tape silent.tape MAIN

# The password file, a FIFO nobody writes.
printf 'key Enter\nkey Esc\n' >"$work/exit.tape"
mkfifo "$work/silent.pw"
run_case password-fifo INT - -- "${headless[@]}" --tape exit.tape --password-file silent.pw MAIN

# The tape on standard input from a writer that never writes.
mkfifo "$work/silent.input"
sleep 600 >"$work/silent.input" &
helpers+=($!)
stdin_from="$work/silent.input"
run_case tape-stdin HUP - -- "${headless[@]}" --tape - MAIN
stdin_from=/dev/null

# A shot into a FIFO read by no one, with steps after it and as the last step.
mkdir -p "$work/shots"
mkfifo "$work/shots/desktop.png" "$work/shots/last.png"
stalled_reader "$work/shots/desktop.png" || fail "the shot's reader did not start"
stalled_reader "$work/shots/last.png" || fail "the shot's reader did not start"
printf 'key Enter\nshot desktop\nkey Right\nwait 10s\nkey Esc\n' >"$work/shot.tape"
printf 'key Enter\nshot last\n' >"$work/last.tape"
run_case shot-fifo TERM - -- "${headless[@]}" --shots shots --tape shot.tape MAIN
run_case last-shot-fifo INT - -- "${headless[@]}" --shots shots --tape last.tape MAIN

# The sound log into a FIFO read by no one.
mkfifo "$work/sounds.fifo"
stalled_reader "$work/sounds.fifo" || fail "the sound log's reader did not start"
run_case sound-log-fifo HUP - -- "${headless[@]}" --sound-log sounds.fifo --tape exit.tape MAIN

# --loop: the launched command runs; then a later start's tape nobody writes.
printf 'key Enter\nkey Enter\n' >"$work/launch.tape"
run_case loop-command TERM - -- "${headless[@]}" --loop --tape launch.tape --tape exit.tape MAIN
printf 'key Enter\nkey Enter\n' >"$work/launch-quick.tape"
python3 - "$work/QUICK.MNU" <<'EOF'
import sys
record = bytearray(555)
record[516:536] = b"True".ljust(20)
record[536:551] = b"true".ljust(15)
open(sys.argv[1], "wb").write(record)
EOF
run_case loop-next-tape INT - -- "${headless[@]}" --loop --tape launch-quick.tape --tape silent.tape QUICK

# The window host: a display that accepts and never answers, at the start.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && [ -n "$(ldd "$kestran" | grep -i sdl)" ]; then
  if mute_display; then
    expected_errors="kestran: the display does not answer; the run ends for the signal"
    run_case mute-display TERM - -- env DISPLAY="127.0.0.1:$(cat "$work/mute.port")" SDL_VIDEODRIVER=x11 \
      "$kestran" --clock "$clock" --record mute.tape MAIN
    grep -q '^# A session in the Kestran window' "$work/mute.tape" 2>/dev/null || fail "mute-display: no tape recorded"
    expected_errors=""
  else
    fail "the mute display did not start"
  fi

  # An X server stopped with SIGSTOP in mid-session, while --record records.
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  helpers+=("$xvfb")
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  display=":$(head -n1 "$work/display")"
  (cd "$work" && exec env --default-signal=INT,TERM,HUP DISPLAY="$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    "$kestran" --clock "$clock" --record stopped.tape MAIN </dev/null >"$work/stopped.out" 2>"$work/stopped.err") &
  pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(DISPLAY="$display" xdotool search --name Kestran 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    fail "x-stopped: no window"
  else
    DISPLAY="$display" xdotool key --window "$window" Return Right
    sleep 0.5
    kill -STOP "$xvfb"
    sleep 0.3
    kill -HUP "$pid"
    status=""
    for _ in $(seq $((bound * 20))); do
      if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        status=$?
        break
      fi
      sleep 0.05
    done
    if [ -z "$status" ]; then
      fail "x-stopped: SIGHUP did not end the run within $bound s"
      kill -KILL "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
    else
      before=$failures
      [ "$status" = 129 ] || fail "x-stopped: exit status $status, not 129 ($(cat "$work/stopped.err"))"
      # Written whole: the keys taken, the last wait, and a tape the headless host plays.
      grep -q '^key Right$' "$work/stopped.tape" || fail "x-stopped: the recording lacks its keys"
      [ "$(tail -c1 "$work/stopped.tape" | od -An -c | tr -d ' ')" = '\n' ] || fail "x-stopped: the recording ends mid-line"
      echo 'key Esc' >>"$work/stopped.tape"
      (cd "$work" && "$kestran" --headless --tape stopped.tape MAIN >/dev/null 2>"$work/replay.err") ||
        fail "x-stopped: the recording does not play back: $(cat "$work/replay.err")"
      [ "$failures" = "$before" ] && echo "ok: x-stopped (SIGHUP, $status)"
    fi
    kill -CONT "$xvfb"
  fi
else
  echo "the window cases are left out: Xvfb, xdotool or the window host is missing"
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
