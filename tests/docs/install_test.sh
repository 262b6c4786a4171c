#!/usr/bin/env bash
# cmake --install into a prefix of its own puts each file where Debian users
# look for it, the installed kestran-demo runs the demo from a copy in the
# user's home, and kestran-apps a desktop of the session's applications.
#
#   install_test.sh BUILD_DIR
set -uo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
for file in bin/kestran bin/kestran-menu bin/kestran-demo bin/kestran-apps \
            share/man/man1/kestran.1.gz share/man/man1/kestran-menu.1.gz share/man/man1/kestran-demo.1.gz \
            share/man/man1/kestran-apps.1.gz share/applications/kestran.desktop share/applications/kestran-apps.desktop \
            share/doc/kestran/copyright share/doc/kestran/changelog.gz \
            share/kestran/demo/MAIN.MNU share/kestran/demo/TOOLS.MNU share/kestran/demo/PAPER.ICN \
            share/kestran/demo/main.toml share/kestran/demo/pictures/tile-01.png; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
for program in bin/kestran bin/kestran-menu bin/kestran-demo bin/kestran-apps; do
  [ -x "$prefix/$program" ] || fail "$program is not executable"
done
for page in kestran kestran-menu kestran-demo kestran-apps; do
  gzip -t "$prefix/share/man/man1/$page.1.gz" 2>/dev/null || fail "$page.1.gz is not gzip data"
done
# The icon in each of its sizes, each picture as large as its folder says.
for size in 32 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/kestran.png"
  file "$icon" 2>/dev/null | grep -q "PNG image data, $size x $size," || fail "no ${size}x${size} icon: $(file "$icon")"
done
entry="$prefix/share/applications/kestran.desktop"
grep -q "^Exec=kestran-demo --loop" "$entry" || fail "the desktop entry does not run kestran-demo"
# Started from a desktop, Kestran shows its notice in the window; a terminal
# would only ask for a key before the window opens.
grep -q "^Terminal=false$" "$entry" || fail "the desktop entry opens a terminal"

# The installed demo, run as a user: from a copy in ~/.local/share/kestran/demo,
# by the kestran installed beside kestran-demo, though the prefix is not on
# PATH and another kestran is.
mkdir "$work/home" "$work/other"
printf '#!/bin/sh\necho "the kestran on PATH ran"\nexit 99\n' >"$work/other/kestran"
chmod +x "$work/other/kestran"
printf 'key Enter\nshot desktop\nkey Esc\n' >"$work/steps.tape"
if ! HOME="$work/home" PATH="$work/other:$PATH" "$prefix/bin/kestran-demo" --headless --tape "$work/steps.tape" \
      --shots "$work" --clock '2026-12-21 10:00:00' >"$work/demo.out" 2>&1; then
  fail "kestran-demo failed: $(cat "$work/demo.out")"
fi
[ -f "$work/home/.local/share/kestran/demo/MAIN.MNU" ] || fail "kestran-demo made no copy of the demo"
[ -f "$work/desktop.png" ] || fail "kestran-demo's run made no shot: $(cat "$work/demo.out")"
# The copy is the user's: Kestran may write its wallpaper choice into it.
[ -w "$work/home/.local/share/kestran/demo/PAPER.ICN" ] || fail "the copy of PAPER.ICN is not writable"

apps_entry="$prefix/share/applications/kestran-apps.desktop"
grep -q "^Name=Kestran (applications)$" "$apps_entry" || fail "no desktop entry \"Kestran (applications)\""
grep -q "^Exec=kestran-apps --loop$" "$apps_entry" || fail "the applications' desktop entry does not run kestran-apps --loop"

# kestran-apps over a session of one application, whose command installs a
# second one: it shows when Kestran comes back from the command.
session="$work/session"
mkdir -p "$session/data/applications" "$session/home" "$session/bin"
printf '#!/bin/sh\nprintf "[Desktop Entry]\\nType=Application\\nName=Newcomer\\nExec=true\\n" >"%s/data/applications/new.desktop"\nsleep 3\n' \
  "$session" >"$session/bin/addapp"
chmod +x "$session/bin/addapp"
printf '[Desktop Entry]\nType=Application\nName=Installer\nExec=addapp\n' >"$session/data/applications/installer.desktop"
printf 'key Enter\nkey Enter\n' >"$session/first.tape"
printf 'shot back\n' >"$session/second.tape"
HOME="$session/home" XDG_DATA_HOME="$session/data" XDG_DATA_DIRS="$session/none" PATH="$session/bin:$PATH" \
  "$prefix/bin/kestran-apps" --headless --loop --tape "$session/first.tape" --tape "$session/second.tape" \
  --shots "$session" --clock '2027-01-01 10:00:00' >"$session/apps.out" 2>&1
desktop="$session/data/kestran/apps"
[ -f "$desktop/MAIN.MNU" ] || fail "kestran-apps built no desktop: $(cat "$session/apps.out")"
grep -q "Newcomer" "$desktop/MAIN.MNU" 2>/dev/null || fail "the application installed meanwhile is not on the desktop"
[ -f "$session/back.png" ] || fail "kestran-apps' run made no shot: $(cat "$session/apps.out")"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "the installation is complete and its demo runs"
