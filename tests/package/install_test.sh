#!/usr/bin/env bash
# The Debian package on this machine, as a user meets it: apt-get installs
# it; kestran --version says the package's version and man finds the three
# pages; the installed demo runs headless from the user's copy; the desktop
# entry's command, started with no terminal under Xvfb, shows the notice in
# its first window, the desktop after a key, and ends at Esc; apt-get
# removes the package and leaves nothing behind but the user's copies of
# the demo.
#
#   tests/package/install_test.sh PACKAGE.deb [SHOT_DIR]
#
# SHOT_DIR keeps what the screen showed: first-window.png (the notice) and
# desktop.png. Needs root or sudo for apt-get. Exit code 77 (skipped) when a
# kestran package is installed already: the test removes only what it
# installed.
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: $0 PACKAGE.deb [SHOT_DIR]"; exit 2; }
deb=$(realpath "$1")
shot_dir=${2:-}
work=$(mktemp -d)
chmod 755 "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "SKIP: apt-get needs root or sudo"; exit 77; }
  sudo=(sudo)
fi
if dpkg-query -W -f='${Status}' kestran 2>/dev/null | grep -q "ok installed"; then
  echo "SKIP: a kestran package is installed already; this test installs and removes its own"
  exit 77
fi
for tool in Xvfb xdotool import convert compare man; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing (scripts/install-dependencies test)"; exit 1; }
done

installed=0
xvfb=""
session=""
cleanup() {
  [ -n "$session" ] && kill "$session" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  if [ "$installed" -eq 1 ]; then
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y -q -o DPkg::Lock::Timeout=300 kestran \
      >/dev/null 2>&1
  fi
  rm -rf "$work"
}
trap cleanup EXIT
apt() { DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -y -q -o DPkg::Lock::Timeout=300 "$@"; }

# --- Installing --------------------------------------------------------------------
# apt-get reads the package as the _apt user: it gets a copy it may read.
cp "$deb" "$work/"
if ! apt install "$work/$(basename "$deb")" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: apt-get could not install $deb"
  exit 1
fi
installed=1
dpkg -L kestran >"$work/listed"

# Only what the package installed: /usr/bin before anything a user put first.
export PATH=/usr/bin:/bin
unset XDG_DATA_HOME MANPATH
version=$(dpkg-deb -f "$deb" Version)
[ "$(kestran --version 2>&1)" = "kestran $version" ] || fail "kestran --version says $(kestran --version 2>&1), not $version"
for page in kestran kestran-menu kestran-demo kestran-apps; do
  found=$(man -w "$page" 2>&1)
  [ "$found" = "/usr/share/man/man1/$page.1.gz" ] || fail "man -w $page: $found"
done

# --- The installed demo, headless, as a user ----------------------------------------
home="$work/home"
mkdir -m 700 "$home"
printf 'shot notice\nkey Enter\nshot desktop\nkey Esc\n' >"$work/look.tape"
if ! HOME="$home" kestran-demo --headless --tape "$work/look.tape" --shots "$work" --clock '2027-01-01 10:00:00' \
      >"$work/headless.out" 2>&1; then
  fail "the headless demo failed: $(cat "$work/headless.out")"
fi
[ -f "$home/.local/share/kestran/demo/MAIN.MNU" ] || fail "kestran-demo made no copy of the demo"
[ -f "$work/notice.png" ] && [ -f "$work/desktop.png" ] || fail "the headless demo took no shots"

# --- The applications' desktop, headless, as a user: the package's own entries --------
mkdir "$work/apps"
if ! HOME="$home" kestran-apps --headless --tape "$work/look.tape" --shots "$work/apps" --clock '2027-01-01 10:00:00' \
      >"$work/apps.out" 2>&1; then
  fail "kestran-apps failed: $(cat "$work/apps.out")"
fi
cat "$home/.local/share/kestran/apps/"*.MNU 2>/dev/null | grep -q "Kestran" ||
  fail "the applications' desktop does not show the package's own entries: $(cat "$work/apps.out")"

# --- The desktop entry, with no terminal, under Xvfb -------------------------------
entry=/usr/share/applications/kestran.desktop
command_line=$(sed -n 's/^Exec=//p' "$entry")
grep -q '^Terminal=false$' "$entry" || fail "the desktop entry asks for a terminal"

# An 800x600 screen: the window opens at the whole scale 1, its 640x480
# picture pixel for pixel (on 1024x768 it would open at the exact fit, 1.5x).
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 800x600x24 >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# Rows of a headless shot beside the same rows of the window, OFFSET rows
# lower there: 40 for the text screen, whose 400 rows lie centred in 480.
same_rows() {  # WINDOW_PNG SHOT_PNG FIRST_ROW ROWS OFFSET
  local differing
  convert "$1" -crop "640x$4+0+$(($3 + $5))" +repage "$work/window-rows.png" 2>/dev/null || return 1
  convert "$2" -crop "640x$4+0+$3" +repage "$work/shot-rows.png" 2>/dev/null || return 1
  differing=$(compare -metric AE "$work/window-rows.png" "$work/shot-rows.png" null: 2>&1)
  [ "$differing" = "0" ]
}
# The notice but its red line, which blinks in the window.
shows_notice() { same_rows "$1" "$work/notice.png" 0 32 40 && same_rows "$1" "$work/notice.png" 48 352 40; }
# The desktop's title bar and its first three rows of icons, as the headless
# shot has them once the wallpaper is laid (the status bar's clock runs on
# real time, and the mouse's arrow lies lower, in the middle).
shows_desktop() { same_rows "$1" "$work/desktop.png" 0 224 0; }

desktop_home="$work/desktop-home"
mkdir -m 700 "$desktop_home"
HOME="$desktop_home" SDL_AUDIODRIVER=dummy setsid --wait sh -c "$command_line" \
  </dev/null >"$work/session.out" 2>"$work/session.err" &
session=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Kestran$' 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  fail "no window opened: $(cat "$work/session.out" "$work/session.err")"
else
  noticed=0
  for _ in $(seq 50); do
    import -window "$window" "$work/first-window.png" 2>/dev/null && shows_notice "$work/first-window.png" &&
      { noticed=1; break; }
    sleep 0.1
  done
  [ "$noticed" -eq 1 ] || fail "the first window does not show the notice"
  [ -n "$shot_dir" ] && mkdir -p "$shot_dir" && import -window root "$shot_dir/first-window.png"
  kill -0 "$session" 2>/dev/null || fail "the session did not wait for a key in its window"

  # Keys as the keyboard gives them (XTEST), to the window given the focus.
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key Return
  desktop=0
  for _ in $(seq 100); do
    import -window "$window" "$work/window-desktop.png" 2>/dev/null && shows_desktop "$work/window-desktop.png" &&
      { desktop=1; break; }
    sleep 0.1
  done
  [ "$desktop" -eq 1 ] || fail "a key in the window did not open the desktop"
  [ -n "$shot_dir" ] && import -window root "$shot_dir/desktop.png"

  xdotool key Escape
  for _ in $(seq 100); do kill -0 "$session" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$session" 2>/dev/null; then
    fail "Esc did not end the session"
  else
    wait "$session"
    status=$?
    [ "$status" -eq 0 ] || fail "the session ended with $status: $(cat "$work/session.err")"
  fi
  session=""
fi
[ -f "$desktop_home/.local/share/kestran/demo/MAIN.MNU" ] || fail "the desktop entry's run made no copy of the demo"
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
xvfb=""

# --- Removing ----------------------------------------------------------------------
if ! apt remove kestran >"$work/remove.log" 2>&1; then
  cat "$work/remove.log"
  fail "apt-get could not remove kestran"
fi
installed=0
# Every file the package held is gone; a directory it held stays only where
# another package owns it too or something else is in it.
while read -r path; do
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    if ! dpkg-query -S "$path" >/dev/null 2>&1 && [ -z "$(ls -A "$path")" ]; then
      fail "the empty directory $path is left behind"
    fi
  elif [ -e "$path" ] || [ -L "$path" ]; then
    fail "$path is left behind"
  fi
done <"$work/listed"
for copy in "$home" "$desktop_home"; do
  [ -f "$copy/.local/share/kestran/demo/MAIN.MNU" ] || fail "the user's copy of the demo went with the package"
done

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "the package installs, runs from the desktop entry without a terminal, and removes cleanly"
