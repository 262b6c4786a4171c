#!/usr/bin/env bash
# A paced laying of the wallpaper is finished at once by a key, under Xvfb:
# the desktop, then Alt+W (New Wallpaper, whose laying is paced to about
# 0.7 s) and Right 60 ms later. A quarter of a second after Right the window
# must already show the whole new wallpaper with the highlight on slot 5:
# the same picture as the headless host's for the same steps, and as the
# recorded session replayed headless.
#
#   paced_laying_test.sh KESTRAN COMPARE DEMO_DIR
#
# Exit code 77 (skipped) when a tool is missing. Every wait has a limit.
set -uo pipefail
source "$(dirname "$0")/xvfb_server.sh"
kestran=$1
compare=$2
demo=$3
clock='2024-12-20 10:00:00'
menu='C:\MAIN'
for tool in Xvfb xdotool xwd; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
out="${KESTRAN_XVFB_OUT:-$PWD/paced-laying-out}"
xvfb_pid=""
kestran_pid=""
failures=0
cleanup() {
  [ -n "$kestran_pid" ] && kill "$kestran_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  if [ "$failures" -gt 0 ]; then mkdir -p "$out" && cp -r "$work"/. "$out"/ && echo "the pictures are in $out"; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

start_xvfb "$work" 1024x768x24
export SDL_AUDIODRIVER=dummy
cp -r "$demo"/. "$work/drive"

"$kestran" --scale 1 --record "$work/session.tape" --clock "$clock" --drive "C=$work/drive" "$menu" \
  >"$work/stdout" 2>"$work/stderr" </dev/null &
kestran_pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Kestran$' 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  kill -0 "$kestran_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$window" ] || { fail "no window appeared: $(cat "$work/stderr")"; exit 1; }
xdotool windowfocus --sync "$window" 2>/dev/null || true
# The pointer where the mouse driver starts it: no move is recorded.
xdotool mousemove --window "$window" 320 240
sleep 0.5
xdotool key Return
# The first desktop's laying is paced too: let it end.
sleep 2
xdotool key alt+w
sleep 0.06
xdotool key Right
sleep 0.25
xwd -silent -id "$window" >"$work/early.xwd"
kill -TERM "$kestran_pid"
wait_exit

# The headless host, the same steps.
cat >"$work/steps.tape" <<'TAPE'
key Enter
key Alt+W
key Right
shot steps
TAPE
mkdir -p "$work/steps" "$work/replay"
cp -r "$demo"/. "$work/drive-steps"
"$kestran" --headless --tape "$work/steps.tape" --shots "$work/steps" --clock "$clock" \
  --drive "C=$work/drive-steps" "$menu" >/dev/null 2>&1
# The pointer (never in a shot) and the clock (real time in the window) aside.
ignore=(--ignore 320,240,11,17 --ignore 8,464,65,16)
if "$compare" "$work/early.xwd" "$work/steps/steps.png" --actual "$work/early-ACTUAL.png" "${ignore[@]}" >/dev/null; then
  echo "ok: a key finishes the paced laying at once and then acts"
else
  fail "a quarter of a second after Right the window does not show the finished wallpaper and the moved highlight"
fi

# The recorded session replays headless to the same picture.
if grep -q '^key Alt+W$' "$work/session.tape" && grep -q '^key Right$' "$work/session.tape"; then
  { cat "$work/session.tape"; echo "shot replay"; } >"$work/replay.tape"
  cp -r "$demo"/. "$work/drive-replay"
  "$kestran" --headless --tape "$work/replay.tape" --shots "$work/replay" --clock "$clock" \
    --drive "C=$work/drive-replay" "$menu" >/dev/null 2>&1
  if "$compare" "$work/early.xwd" "$work/replay/replay.png" "${ignore[@]}" >/dev/null; then
    echo "ok: the recorded session replays headless to the same picture"
  else
    fail "the recorded session replays to another picture"
  fi
else
  fail "the recording lacks Alt+W or Right: $(cat "$work/session.tape")"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all paced laying checks passed"
