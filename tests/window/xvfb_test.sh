#!/usr/bin/env bash
# The real kestran in a real X server (Xvfb), driven with xdotool like a user:
# the notice, keys, a click on a page button and on an icon, Alt+C, Esc, the
# pop-up menu, the calendar and the calculator opened with keys and clicks. The
# window's picture (an xwd dump) must match the headless host's shot of the
# same steps pixel for pixel, apart from the mouse pointer (and, for a tape
# written by hand, the status bar's clock, which shows real time); a session
# recorded with --record must replay headless to the same final picture.
#
#   xvfb_test.sh KESTRAN COMPARE DEMO_DIR
#
# Exit code 77 (skipped) when Xvfb, xdotool or xwd are missing. Every wait
# has a limit. The pictures and tapes are kept in $KESTRAN_XVFB_OUT (default
# ./xvfb-out) when a check fails or KESTRAN_XVFB_KEEP is set.
set -uo pipefail
source "$(dirname "$0")/xvfb_server.sh"
kestran=$1
compare=$2
demo=$3
clock='2024-12-20 10:00:00'
menu='C:\MAIN'

skip() {
  echo "SKIP: $*"
  exit 77
}
for tool in Xvfb xdotool xwd; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

work=$(mktemp -d)
out="${KESTRAN_XVFB_OUT:-$PWD/xvfb-out}"
xvfb_pid=""
kestran_pid=""
failures=0
cleanup() {
  [ -n "$kestran_pid" ] && kill "$kestran_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  if [ "$failures" -gt 0 ] || [ -n "${KESTRAN_XVFB_KEEP:-}" ]; then
    mkdir -p "$out" && cp -r "$work"/. "$out"/ && echo "the pictures and tapes are in $out"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# --- The X server: a free display, picked by Xvfb itself. ----------------
start_xvfb "$work" 1600x1200x24
export SDL_AUDIODRIVER=dummy
echo "Xvfb on $DISPLAY"

# --- Helpers ---------------------------------------------------------------
window=""
scale=1

start_kestran() {  # ARGS...: kestran in the background, its output to files
  "$kestran" "$@" >"$work/stdout" 2>"$work/stderr" </dev/null &
  kestran_pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Kestran$' 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    kill -0 "$kestran_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$window" ]; then
    fail "no window appeared: $(cat "$work/stderr")"
    return 1
  fi
  local width
  width=$(xwininfo -id "$window" 2>/dev/null | awk '/Width:/ {print $2}')
  scale=$(( ${width:-640} / 640 ))
  [ "$scale" -ge 1 ] || scale=1
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  return 0
}

dump() {  # FILE: what the window shows
  xwd -silent -id "$window" >"$1" 2>/dev/null
}

settle() {  # until two dumps a little apart are the same (at most about 5 s)
  dump "$work/settle-a.xwd"
  for _ in $(seq 25); do
    sleep 0.2
    dump "$work/settle-b.xwd"
    cmp -s "$work/settle-a.xwd" "$work/settle-b.xwd" && return 0
    mv "$work/settle-b.xwd" "$work/settle-a.xwd"
  done
  return 0
}

key() {  # KEYS...: typed at about 15 keys a second
  xdotool key --delay 66 "$@"
  sleep 0.3
}

point() {  # X Y in the 640x480 picture: the middle of its window pixels
  xdotool mousemove --window "$window" $(( $1 * scale + scale / 2 )) $(( $2 * scale + scale / 2 ))
  pointer_x=$1
  pointer_y=$2
  sleep 0.2
}

click() {  # X Y
  point "$1" "$2"
  xdotool click 1
  sleep 0.5
}

matches() {  # NAME XWD PNG [--ignore X,Y,W,H]...: compares, keeping the window's picture on a mismatch
  local name=$1 xwd=$2 png=$3
  shift 3
  if "$compare" "$xwd" "$png" --actual "$work/$name-ACTUAL.png" "$@"; then
    echo "ok: $name"
  else
    fail "$name: the window does not show the headless host's picture"
  fi
}

headless() {  # TAPE SHOTS: the headless host on the same menu and clock; sets headless_code
  mkdir -p "$2"
  "$kestran" --headless --tape "$1" --shots "$2" --clock "$clock" --handoff print --drive "C=$demo" "$menu" \
    >"$2/stdout" 2>"$2/stderr"
  headless_code=$?
}

pointer_x=320
pointer_y=240
pointer_area() { echo "$pointer_x,$pointer_y,11,17"; }
clock_area="8,464,65,16"

# --- 1. The notice, then the desktop: keys, the next-page button, Page Up, a
# click on the first icon (the Tools sub-menu), Alt+C.
if start_kestran --fast --record "$work/session.tape" --clock "$clock" --handoff print --drive "C=$demo" "$menu"; then
  settle
  # The notice's second line blinks: one of the dumps shows it lit. They are
  # taken for a few seconds at a short step, since a slow dump (a sanitizer
  # build under load) repeated at the blink's own period would see only one phase.
  cat >"$work/steps.tape" <<'TAPE'
shot notice
key Enter
wait 1s
key Right
key Down
click left 630 8
wait 1s
key PgUp
wait 1s
click left 40 40
wait 1s
key Alt+C
wait 1s
move 300 300
shot steps
TAPE
  headless "$work/steps.tape" "$work/steps"
  notice_ok=""
  for attempt in $(seq 40); do
    dump "$work/notice.xwd"
    if "$compare" "$work/notice.xwd" "$work/steps/notice.png" >/dev/null; then
      notice_ok=yes
      break
    fi
    sleep "0.0$((attempt % 7 + 3))"
  done
  if [ -n "$notice_ok" ]; then echo "ok: the notice (text mode in the window)"; else
    matches notice "$work/notice.xwd" "$work/steps/notice.png"
  fi

  key Return
  settle
  key Right Down
  click 630 8
  key Prior
  click 40 40
  key alt+c
  point 300 300
  settle
  # The last picture: taken just after the clock has changed, so that the
  # end of the recording (right after it) holds the same clock.
  dump "$work/final-a.xwd"
  for _ in $(seq 40); do
    sleep 0.05
    dump "$work/final.xwd"
    cmp -s "$work/final-a.xwd" "$work/final.xwd" || break
  done
  kill -TERM "$kestran_pid"
  wait_exit
  # SIGTERM ends the run cleanly (the recording is kept) with 128 + 15.
  [ "$exit_code" = "143" ] || fail "ending the window with SIGTERM: exit code $exit_code, not 143"
  matches "same-steps" "$work/final.xwd" "$work/steps/steps.png" --ignore "$(pointer_area)" --ignore "$clock_area"

  # The recording, played back headless, reaches the same final picture.
  if grep -q '^key Alt+C$' "$work/session.tape" && grep -q '^press left$' "$work/session.tape"; then
    echo "ok: the recording holds the keys and clicks"
  else
    fail "the recording lacks Alt+C or the clicks: $(cat "$work/session.tape")"
  fi
  recorded_clock=$(sed -n "s/.*--clock '\([^']*\)'.*/\1/p" "$work/session.tape" | head -n1)
  [ "$recorded_clock" = "$clock" ] || fail "the recording names the clock '$recorded_clock', not '$clock'"
  { cat "$work/session.tape"; echo "shot final"; } >"$work/replay.tape"
  headless "$work/replay.tape" "$work/replay"
  # The tape ends while the shell waits: exit code 3 after the shot.
  [ "$headless_code" = "3" ] || fail "the replay ended with $headless_code: $(cat "$work/replay/stderr")"
  matches "recorded-session" "$work/final.xwd" "$work/replay/final.png" --ignore "$(pointer_area)"
fi

# --- 2. Esc ends the shell (no password): exit code 0, and so does the replay;
# the notice's bell is in the sound log.
if start_kestran --scale 1 --fast --record "$work/esc.tape" --sound-log "$work/esc.sound" --clock "$clock" \
    --handoff print --drive "C=$demo" "$menu"; then
  settle
  [ "$scale" = "1" ] || fail "--scale 1 gave a window of scale $scale"
  key Return
  settle
  key Escape
  wait_exit
  [ "$exit_code" = "0" ] || fail "Esc: exit code $exit_code, not 0"
  tail -n1 "$work/esc.tape" | grep -q '^key Esc$' || fail "the Esc recording does not end with Esc: $(cat "$work/esc.tape")"
  headless "$work/esc.tape" "$work/esc"
  [ "$headless_code" = "0" ] || fail "the Esc replay ended with $headless_code, not 0"
  grep -Eq '^[0-9]+ bell$' "$work/esc.sound" || fail "the notice's bell is not in the sound log: $(cat "$work/esc.sound")"
  [ $failures -eq 0 ] && echo "ok: Esc ends the window and its replay with exit code 0"
fi

# --- 3. A captured mouse moves by mickeys at the driver's ratio: speed 5 is
# 5 mickeys per 8 pixels, so 50 mickeys right and 30 up move the pointer from
# the middle (320, 240) to (400, 192). Alt and a click on "<<" make it speed
# 6, and the next mickeys are felt at that ratio.
if start_kestran --capture-mouse --scale 1 --fast --record "$work/mickeys.tape" --clock "$clock" --handoff print \
    --drive "C=$demo" "$menu"; then
  settle
  key Return
  settle
  xdotool mousemove_relative -- 50 0
  sleep 0.4
  xdotool mousemove_relative -- 0 -30
  sleep 0.4
  # Onto "<<" (x 605..621, y 0..16): 131 mickeys right and 118 up at 5 per
  # 8 pixels reach (609, 4), with 3/5 and -4/5 of a pixel carried. Alt and a
  # click there: speed 6. Then 60 mickeys left at 6 per 8 pixels and the
  # carry: 79 pixels, to (530, 4).
  xdotool mousemove_relative -- 131 -118
  sleep 0.4
  xdotool keydown alt click 1 keyup alt
  sleep 1
  xdotool mousemove_relative -- -60 0
  sleep 0.4
  kill -TERM "$kestran_pid"
  wait_exit
  # The recording is put in place when the run ends.
  first_move=$(grep -x 'move 400 192' "$work/mickeys.tape" | head -n1)
  last_move=$(grep '^move ' "$work/mickeys.tape" | tail -n1)
  if [ "$first_move" = "move 400 192" ] && [ "$last_move" = "move 530 4" ]; then
    echo "ok: the captured mouse moves by mickeys, at the speed Alt and a page button set"
  else
    fail "the captured mouse went to '$first_move' and '$last_move', not 'move 400 192' and 'move 530 4':
$(cat "$work/mickeys.tape")"
  fi
fi

# --- 4. Typing at human speed (15 keys a second) after a click on the locked
# icon (its password prompt, where the shell has one): the window shows what
# the headless host shows after the same keys, so no key was lost.
if start_kestran --scale 1 --fast --clock "$clock" --handoff print --drive "C=$demo" "$menu"; then
  settle
  key Return
  settle
  click 520 44
  settle
  xdotool type --delay 66 "abcdefghij"
  sleep 0.5
  point 620 300
  settle
  dump "$work/typed.xwd"
  kill -TERM "$kestran_pid"
  wait_exit
  cat >"$work/typed.tape" <<'TAPE'
key Enter
wait 1s
click left 520 44
wait 1s
type abcdefghij
wait 1s
move 620 300
shot typed
TAPE
  headless "$work/typed.tape" "$work/typed"
  matches "typed-at-15-keys-a-second" "$work/typed.xwd" "$work/typed/typed.png" --ignore "$(pointer_area)" \
    --ignore "$clock_area"
fi

# --- 5. The pop-up menu and the calendar, with real keys and clicks: F1 and
# Down to New Wallpaper; Esc; a left click on the menu button and one on
# Calendar; a left click on the month name (previous month), a right click on
# the year (next year), and a press on the year held down (its white
# outline). Each picture must be the headless host's of the same steps.
if start_kestran --scale 1 --fast --clock "$clock" --handoff print --drive "C=$demo" "$menu"; then
  settle
  key Return
  settle
  key F1 Down Down Down
  point 300 300
  settle
  dump "$work/popup.xwd"
  key Escape
  click 5 5
  click 60 40
  click 250 165
  point 370 165
  xdotool click 3
  sleep 0.5
  settle
  dump "$work/calendar.xwd"
  xdotool mousedown 1
  sleep 0.5
  settle
  dump "$work/calendar-held.xwd"
  xdotool mouseup 1
  kill -TERM "$kestran_pid"
  wait_exit
  cat >"$work/accessories.tape" <<'TAPE'
key Enter
wait 1s
key F1
key Down
key Down
key Down
move 300 300
shot popup
key Esc
click left 5 5
click left 60 40
click left 250 165
click right 370 165
move 370 165
shot calendar
press left 370 165
shot calendar-held
TAPE
  headless "$work/accessories.tape" "$work/accessories"
  matches "pop-up-menu" "$work/popup.xwd" "$work/accessories/popup.png" --ignore "300,300,11,17" \
    --ignore "$clock_area"
  matches "calendar-after-clicks" "$work/calendar.xwd" "$work/accessories/calendar.png" --ignore "$(pointer_area)" \
    --ignore "$clock_area"
  matches "calendar-area-held" "$work/calendar-held.xwd" "$work/accessories/calendar-held.png" \
    --ignore "$(pointer_area)" --ignore "$clock_area"
fi

# --- 6. The calculator: Alt+N, then keys and clicks on its legend, as a user gives
# them. The window shows what the headless host shows after the same steps:
# after a computation, after the error text, and in hexadecimal view.
if start_kestran --scale 1 --fast --clock "$clock" --handoff print --drive "C=$demo" "$menu"; then
  settle
  key Return
  settle
  key alt+n
  key 2 period 5
  click 260 216   # [M]
  key 2 plus 3 asterisk 4
  click 300 296   # the "=" bar
  point 620 300
  settle
  dump "$work/calculator-computed.xwd"
  key 5 slash 0 Return
  point 620 300
  settle
  dump "$work/calculator-error.xwd"
  key Return      # swallowed by the error text
  click 300 264   # [2]
  click 300 248   # [5]
  click 300 248   # [5]
  key h
  point 620 300
  settle
  dump "$work/calculator-hex.xwd"
  kill -TERM "$kestran_pid"
  wait_exit
  cat >"$work/calculator.tape" <<'TAPE'
key Enter
wait 1s
key Alt+N
type 2.5
click left 260 216
type 2+3*4
click left 300 296
move 620 300
shot computed
type 5/0
key Enter
shot error
key Enter
click left 300 264
click left 300 248
click left 300 248
type h
shot hex
TAPE
  headless "$work/calculator.tape" "$work/calculator"
  for view in computed error hex; do
    matches "calculator-$view" "$work/calculator-$view.xwd" "$work/calculator/$view.png" --ignore "$(pointer_area)" \
      --ignore "$clock_area"
  done
fi

# --- 7. The screen saver in the window, recorded: Tab, two seconds of the
# saver, a key ends it (and does nothing else), the pointer moved away; the
# recording replays headless to the same desktop.
if start_kestran --fast --record "$work/saver.tape" --clock "$clock" --handoff print --drive "C=$demo" "$menu"; then
  settle
  key Return
  settle
  key Tab
  sleep 2
  key Down
  settle
  point 620 300
  settle
  dump "$work/saver-after.xwd"
  kill -TERM "$kestran_pid"
  wait_exit
  if grep -q '^key Tab$' "$work/saver.tape" && grep -q '^key Down$' "$work/saver.tape"; then
    echo "ok: the saver recording holds Tab and the key that ended it"
  else
    fail "the saver recording lacks Tab or Down: $(cat "$work/saver.tape")"
  fi
  { cat "$work/saver.tape"; echo "shot after"; } >"$work/saver-replay.tape"
  headless "$work/saver-replay.tape" "$work/saver-replay"
  matches "saver-ended-by-a-key" "$work/saver-after.xwd" "$work/saver-replay/after.png" \
    --ignore "$(pointer_area)" --ignore "$clock_area"
fi

# --- 8. No colour VGA: the message, exit code 1, and no window at all.
"$kestran" --display cga --drive "C=$demo" "$menu" >"$work/cga.out" 2>&1 </dev/null
code=$?
[ "$code" = "1" ] || fail "--display cga: exit code $code, not 1"
grep -q "Color VGA video system required." "$work/cga.out" || fail "--display cga: no message: $(cat "$work/cga.out")"
[ -z "$(xdotool search --name '^Kestran$' 2>/dev/null)" ] || fail "--display cga opened a window"

# --- 9. Every kind of key reaches the shell as its word: letters, Shift,
# Ctrl and Alt with letters, digits and function keys, the grey keys and the
# keypad's, typed in the calculator (which passes over what it has no use
# for) and read back from the recording. A dead key typed last composes
# through Xlib's compose table (acute, e: e-acute, 0x82 in code page 437),
# also with a dead key on the keyboard from the start.
typed_keys=(a z shift+a 5 shift+5 ctrl+a ctrl+z alt+x alt+1 F1 shift+F1 ctrl+F3 alt+F2
            Home End Prior Next Insert Delete Up Down Left Right ctrl+Home ctrl+Left shift+End
            KP_Divide KP_Multiply KP_Subtract KP_Add KP_Enter KP_Home KP_Up KP_Begin BackSpace space Return)
expected_keys() {  # COMPOSED: the recording's keys, one a line, the dead key's outcome last
  printf '%s\n' "key Enter" "hold alt" "key Alt+N" "let alt" "type a" "type z" "type A" "type 5" "type %" \
    "key Ctrl+A" "key Ctrl+Z" "hold alt" "key Alt+X" "let alt" "hold alt" "key Alt+1" "let alt" \
    "key F1" "key Shift+F1" "key Ctrl+F3" "hold alt" "key Alt+F2" "let alt" \
    "key Home" "key End" "key PgUp" "key PgDn" "key Ins" "key Del" "key Up" "key Down" "key Left" "key Right" \
    "key Ctrl+Home" "key Ctrl+Left" "key End" \
    "key KP_Slash" "key KP_Star" "key KP_Minus" "key KP_Plus" "key KP_Enter" "key KP_Home(7)" "key KP_Up(8)" \
    "key KP_5" "key Backspace" "key Space" "key Enter"
  if [ "$1" = composed ]; then printf 'type \202\n'; else echo "type e"; fi
  echo "key Esc"
}
recorded_keys() {  # TAPE: its keys one a line, without the waits; a `type` step a character a line
  LC_ALL=C awk '/^(wait|#)/ { next }
    /^type / { t = substr($0, 6); for (i = 1; i <= length(t); i++) print "type " substr(t, i, 1); next }
    { print }' "$1"
}
keys_in_the_calculator() {  # NAME COMPOSED: types the keys into the calculator and checks the recording
  local name=$1 composed=$2
  start_kestran --scale 1 --fast --record "$work/$name.tape" --clock "$clock" --handoff print \
    --drive "C=$demo" "$menu" || return
  settle
  key Return
  settle
  key alt+n
  xdotool key --delay 66 "${typed_keys[@]}"
  key dead_acute e
  key Escape
  kill -TERM "$kestran_pid"
  wait_exit
  expected_keys "$composed" >"$work/$name.expected"
  recorded_keys "$work/$name.tape" >"$work/$name.recorded"
  if cmp -s "$work/$name.expected" "$work/$name.recorded"; then
    echo "ok: $name: every key typed reached the shell"
  else
    fail "$name: the keys recorded are not the keys typed:
$(diff "$work/$name.expected" "$work/$name.recorded")"
  fi
}
keys_in_the_calculator "keys" composed
# The apostrophe key (keycode 48 in Xvfb's evdev keycodes) made a dead key.
if command -v xmodmap >/dev/null 2>&1; then
  xmodmap -e "keycode 48 = dead_acute quotedbl"
  keys_in_the_calculator "keys-with-a-dead-key" composed
  xmodmap -e "keycode 48 = apostrophe quotedbl"
else
  echo "SKIP: keys-with-a-dead-key: xmodmap is not installed"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all window checks passed"
