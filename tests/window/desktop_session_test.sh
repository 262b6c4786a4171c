#!/usr/bin/env bash
# The window as a desktop session meets it, under Xvfb with a window manager
# (openbox): the window's own icon; F11 toggling full screen; full screen
# pointing with the absolute pointer; the close button going through EXIT
# when an access password guards leaving, and ending the run when none does;
# --handoff print keeping standard output for the command; the display
# going away under the run, which keeps the recording and the sound log
# whole and ends with its own exit code.
#
#   desktop_session_test.sh KESTRAN COMPARE DEMO_DIR
#
# Exit code 77 (skipped) when a tool is missing. Every wait has a limit.
set -uo pipefail
source "$(dirname "$0")/xvfb_server.sh"
kestran=$1
compare=$2
demo=$3
clock='2024-12-20 10:00:00'
menu='C:\MAIN'
for tool in Xvfb xdotool xwd xprop xwininfo openbox wmctrl; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
pids=()
kestran_pid=""
failures=0
cleanup() {
  [ -n "$kestran_pid" ] && kill "$kestran_pid" 2>/dev/null
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

start_xvfb "$work" 1024x768x24
pids+=("$xvfb_pid")
export SDL_AUDIODRIVER=dummy
openbox >"$work/openbox.log" 2>&1 &
pids+=("$!")
for _ in $(seq 50); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
cp -r "$demo"/. "$work/drive"

window=""
start_kestran() {  # ARGS...
  "$kestran" "$@" >"$work/stdout" 2>"$work/stderr" </dev/null &
  kestran_pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Kestran$' 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    kill -0 "$kestran_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$window" ] || { fail "no window appeared: $(cat "$work/stderr")"; return 1; }
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 0.5
}
key() { xdotool key --delay 66 "$@"; sleep 0.5; }
size() { xwininfo -id "$window" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
stop_kestran() { kill -TERM "$kestran_pid" 2>/dev/null; wait_exit; }

# --- The icon and F11.
if start_kestran --fast --drive "C=$work/drive" "$menu"; then
  if xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (32 x 32)'; then echo "ok: the window's icon"; else
    fail "the window has no 32x32 icon: $(xprop -id "$window" _NET_WM_ICON | head -n1)"
  fi
  key Return
  # The picture's fit to the work area less the frame's room (1008x720): 1.5x.
  [ "$(size)" = "960x720" ] || fail "the window opens at $(size), not 960x720"
  key F11
  sleep 0.5
  if [ "$(size)" = "1024x768" ] && xprop -id "$window" _NET_WM_STATE | grep -q FULLSCREEN; then
    echo "ok: F11 makes the window full screen"
  else
    fail "after F11 the window is $(size): $(xprop -id "$window" _NET_WM_STATE)"
  fi
  key F11
  sleep 0.5
  [ "$(size)" = "960x720" ] && echo "ok: F11 again makes it a window" || fail "after F11 twice the window is $(size)"
  stop_kestran
fi

# --- --scale 2 does not fit 1024x768: kept as asked, with one line that
# names the scale that fits; its title bar stays on the screen.
if start_kestran --fast --scale 2 --drive "C=$work/drive" "$menu"; then
  key Return
  top=$(xwininfo -id "$window" 2>/dev/null | awk '/Absolute upper-left Y:/ {print $4}')
  if [ "$(size)" = "1280x960" ] && [ "${top:--1}" -ge 0 ]; then echo "ok: --scale 2 is kept on a smaller screen"; else
    fail "--scale 2 on 1024x768: the window is $(size) at y = $top"
  fi
  stop_kestran
  if [ "$(wc -l <"$work/stderr")" = "1" ] && grep -q -- '--scale 1 fits it' "$work/stderr"; then
    echo "ok: one warning names the scale that fits"
  else
    fail "--scale 2 on 1024x768, the warnings: $(cat "$work/stderr")"
  fi
fi

# --- Full screen points with the absolute pointer: a move to a screen
# position is a move to the picture's pixel whose block holds it (the
# picture's exact fit of 1024x768, 1.6x: (481, 321) is the last screen pixel
# of picture pixel (300, 200)).
if start_kestran --fast --fullscreen --record "$work/fullscreen.tape" --clock "$clock" --drive "C=$work/drive" "$menu"; then
  key Return
  xdotool mousemove 481 321
  sleep 0.5
  key Right
  stop_kestran
  if grep -q '^move 300 200$' "$work/fullscreen.tape"; then echo "ok: full screen points with the absolute pointer"; else
    fail "full screen: no 'move 300 200' in the recording: $(grep move "$work/fullscreen.tape" | head -n3)"
  fi
fi

# --- The close button: with an access password it asks for it, as EXIT does.
printf 'SECRET\n' >"$work/password"
if start_kestran --fast --clock "$clock" --password-file "$work/password" --drive "C=$work/drive" "$menu"; then
  key Return
  wmctrl -i -c "$window"
  sleep 1
  if kill -0 "$kestran_pid" 2>/dev/null; then
    printf 'key Enter\nkey Esc\nshot asked\n' >"$work/asked.tape"
    mkdir -p "$work/asked"
    printf 'SECRET\n' >"$work/password2"
    "$kestran" --headless --tape "$work/asked.tape" --shots "$work/asked" --clock "$clock" \
      --password-file "$work/password2" --drive "C=$work/drive" "$menu" >/dev/null 2>&1
    xwd -silent -id "$window" >"$work/asked.xwd"
    # The pointer (never in a shot) and the clock (real time here) aside.
    if "$compare" "$work/asked.xwd" "$work/asked/asked.png" --ignore 320,240,11,17 --ignore 8,464,65,16 >/dev/null; then
      echo "ok: with an access password the close button asks for it"
    else
      fail "the close button with a password does not show the password prompt"
    fi
  else
    fail "the close button ended a run that an access password guards"
  fi
  stop_kestran
fi
if start_kestran --fast --drive "C=$work/drive" "$menu"; then
  key Return
  wmctrl -i -c "$window"
  wait_exit && echo "ok: without a password the close button ends the run"
fi

# --- --handoff print: standard output holds the command line alone (the
# notice goes to standard error), so that cmd=$(kestran --handoff print ...)
# takes the command.
if start_kestran --fast --handoff print --drive "C=$work/drive" "$menu"; then
  key Return
  key Right Return
  wait_exit
  if [ "$(cat "$work/stdout")" = "date" ] && grep -q 'Type any key to continue' "$work/stderr"; then
    echo "ok: --handoff print writes the command alone to standard output"
  else
    fail "--handoff print: standard output is '$(cat "$work/stdout")'"
  fi
fi

# --- The display goes away: the window's connection closed under the run.
mkdir -p "$work/kept"
if start_kestran --fast --clock "$clock" --record "$work/kept/session.tape" --sound-log "$work/kept/sounds.log" \
     --drive "C=$work/drive" "$menu"; then
  key Return
  key Right
  xdotool windowkill "$window"
  wait_exit
  [ "$exit_code" = "5" ] || fail "the display lost: exit code $exit_code, not 5"
  grep -q 'connection to the display was lost' "$work/stderr" || fail "the display lost: no message: $(cat "$work/stderr")"
  left=$(ls -A "$work/kept" | sort | tr '\n' ' ')
  [ "$left" = "session.tape sounds.log " ] || fail "the display lost: the files left are: $left"
  if grep -q '^key Right$' "$work/kept/session.tape" 2>/dev/null && grep -q 'bell' "$work/kept/sounds.log" 2>/dev/null; then
    echo "ok: the display lost, the recording and the sound log are kept whole"
  else
    fail "the display lost: the recording or the sound log is incomplete"
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all desktop session checks passed"
