#!/usr/bin/env bash
# --loop in a window under Xvfb: with --record TAPE every start is recorded,
# the first into TAPE, the second into TAPE.2, and the headless host plays
# the whole loop back from them to the same end; and a display gone while
# the launched command ran ends the loop with 5, the display's own code.
#
#   loop_record_test.sh KESTRAN
#
# Exit code 77 (skipped) when a tool is missing. Every wait has a limit.
set -uo pipefail
source "$(dirname "$0")/xvfb_server.sh"
kestran=$1
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
xvfb_pid=""
kestran_pid=""
failures=0
cleanup() {
  [ -n "$kestran_pid" ] && kill "$kestran_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

start_xvfb "$work" 1024x768x24
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
# One icon, whose command leaves a mark.
python3 - "$work/MAIN.MNU" <<'PY'
import sys
record = bytearray(555)
record[516:536] = b"Mark".ljust(20)
record[536:551] = b"touch ran".ljust(15)
open(sys.argv[1], "wb").write(record)
PY

# Waits for a Kestran window and presses the keys in it.
press_in_window() {
  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name Kestran 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || { fail "no window for the keys $*"; return 1; }
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 0.3
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.3
  done
}

cd "$work" || exit 1
"$kestran" --loop --record session.tape --clock '2024-12-20 10:00:00' MAIN </dev/null >out.txt 2>err.txt &
kestran_pid=$!
press_in_window Return Return       # the notice, then the icon: `touch ran`
for _ in $(seq 100); do [ -e ran ] && break; sleep 0.1; done
[ -e ran ] || fail "the first start launched nothing: $(cat err.txt)"
press_in_window Escape              # the second start: EXIT
wait_exit
[ "$exit_code" = 0 ] || fail "the loop ended with $exit_code: $(cat err.txt)"

[ -f session.tape ] || fail "the first start left no tape"
[ -f session.tape.2 ] || fail "the second start left no tape"
grep -q '^key Enter$' session.tape || fail "the first tape lacks the launch: $(cat session.tape)"
grep -q '^key Esc$' session.tape.2 || fail "the second tape lacks EXIT: $(cat session.tape.2)"
rm -f ran
"$kestran" --headless --loop --tape session.tape --tape session.tape.2 --clock '2024-12-20 10:00:00' MAIN \
  >replay.out 2>replay.err
status=$?
[ "$status" = 0 ] || fail "the replay ended with $status: $(cat replay.err)"
[ -e ran ] || fail "the replay launched nothing"

# The command stops the X server: the next start has no display to open.
python3 - "$work/MAIN.MNU" <<'PY'
import sys
record = bytearray(555)
record[516:536] = b"Stop X".ljust(20)
record[536:551] = b"sh stop-x".ljust(15)
open(sys.argv[1], "wb").write(record)
PY
printf 'kill %s\nwhile kill -0 %s 2>/dev/null; do sleep 0.1; done\n' "$xvfb_pid" "$xvfb_pid" >stop-x
"$kestran" --loop --clock '2024-12-20 10:00:00' MAIN </dev/null >out.txt 2>err.txt &
kestran_pid=$!
press_in_window Return Return
wait_exit
[ "$exit_code" = 5 ] || fail "the display gone between two starts ended with $exit_code, not 5: $(cat err.txt)"
grep -q "^kestran: the display went away while the command ran" err.txt || fail "not told: $(cat err.txt)"
xvfb_pid=""

[ "$failures" -eq 0 ] || exit 1
echo "every start of the loop was recorded and plays back; a display gone between two starts ends it with 5"
