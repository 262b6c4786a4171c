#!/usr/bin/env bash
# The picture on laptop and desktop screens: under Xvfb at 1366x768, 1280x800
# and 1920x1080, full screen and the window that opens by default show the
# headless host's shot of the same desktop scaled by the picture's fit
# (hosts/common/picture_fit.h), pixel for pixel, the bars black; only the
# pointer (never in a shot) and the status bar's clock (real time here) aside.
#
#   screen_sizes_test.sh KESTRAN COMPARE DEMO_DIR
#
# Exit code 77 (skipped) when Xvfb, xdotool or xwd are missing. With
# KESTRAN_SCREEN_SHOTS=DIR the screens are kept there as PNGs.
set -uo pipefail
source "$(dirname "$0")/xvfb_server.sh"
kestran=$1
compare=$2
demo=$3
clock='2024-12-20 10:00:00'
menu='C:\MAIN'
for tool in Xvfb xdotool xwd xwininfo; do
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
export SDL_AUDIODRIVER=dummy

# The headless shot of the desktop the window shows.
printf 'key Enter\nwait 1s\nshot desktop\n' >"$work/desktop.tape"
mkdir -p "$work/headless"
"$kestran" --headless --tape "$work/desktop.tape" --shots "$work/headless" --clock "$clock" --handoff print \
  --drive "C=$demo" "$menu" >/dev/null 2>&1
[ -f "$work/headless/desktop.png" ] || { echo "FAIL: the headless host made no shot"; exit 1; }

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
}
size() { xwininfo -id "$window" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }

# shows NAME: the window, past the notice, shows the headless desktop by the fit.
shows() {
  local name=$1 keep=()
  xdotool key Return
  local shown=""
  # Until the desktop is drawn (the wallpaper's pattern takes a moment): a few seconds at most.
  for _ in $(seq 40); do
    sleep 0.25
    xwd -silent -id "$window" >"$work/$name.xwd" 2>/dev/null
    if "$compare" "$work/$name.xwd" "$work/headless/desktop.png" --ignore 320,240,11,17 --ignore 8,464,65,16 \
      >"$work/$name.out"; then
      shown=yes
      break
    fi
  done
  [ -n "${KESTRAN_SCREEN_SHOTS:-}" ] && mkdir -p "$KESTRAN_SCREEN_SHOTS" &&
    keep=(--window "$KESTRAN_SCREEN_SHOTS/$name.png")
  "$compare" "$work/$name.xwd" "$work/headless/desktop.png" --ignore 320,240,11,17 --ignore 8,464,65,16 \
    "${keep[@]}" >/dev/null
  if [ -n "$shown" ]; then echo "ok: $name: $(cat "$work/$name.out")"; else fail "$name: $(cat "$work/$name.out")"; fi
  kill -TERM "$kestran_pid" 2>/dev/null
  wait_exit
}

# SCREEN WINDOW: the screen's size and the window that opens by default there
# (the fit of the screen less the frame's room, 16x48).
for sizes in 1366x768:960x720 1280x800:1003x752 1920x1080:1280x960; do
  screen=${sizes%%:*}
  expected_window=${sizes##*:}
  start_xvfb "$work" "${screen}x24"
  if start_kestran --fullscreen --fast --clock "$clock" --handoff print --drive "C=$demo" "$menu"; then
    [ "$(size)" = "$screen" ] || fail "full screen on $screen: the window is $(size)"
    shows "fullscreen-$screen"
  fi
  if start_kestran --fast --clock "$clock" --handoff print --drive "C=$demo" "$menu"; then
    [ "$(size)" = "$expected_window" ] || fail "on $screen the window opens at $(size), not $expected_window"
    shows "window-on-$screen"
  fi
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
done

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all screens show the picture by its fit"
