#!/usr/bin/env bash
# Follows the README as a new user would: the first menu from two PNGs, run
# headless, must give a shot that shows both icons in the pictures' colours;
# the launcher snippet must run a chosen command and come back to the menu.
#
#   readme_test.sh first|launcher README BUILD_DIR
#
# The programs are found as the README's `export PATH=...` line finds them,
# with its build/ read as BUILD_DIR.
# The launcher check makes the first menu too, and runs the launcher on it.
# Exit code 77 (skipped) when ImageMagick's convert, which the README uses
# to draw the pictures, is missing.
set -uo pipefail
mode=$1
readme=$(realpath "$2")
build=$(realpath "$3")
path_line=$(grep -m1 '^export PATH="\$PWD/build/' "$readme") || { echo "FAIL: no export PATH line in $readme"; exit 1; }
# export PATH="$PWD/build/app:$PWD/build/tools/kestran_menu:$PATH" -> BUILD_DIR/app:BUILD_DIR/tools/kestran_menu
readme_path=$(printf '%s\n' "$path_line" | sed -e 's/^export PATH="//' -e 's/:\$PATH"$//' -e "s|\\\$PWD/build|$build|g")
export PATH="$readme_path:$PATH"
for program in kestran kestran-menu; do
  found=""
  IFS=: read -ra directories <<<"$readme_path"
  for directory in "${directories[@]}"; do [ -x "$directory/$program" ] && found=yes; done
  [ -n "$found" ] || { echo "FAIL: $program is not where the README's PATH says: $readme_path"; exit 1; }
done
command -v convert >/dev/null 2>&1 || { echo "SKIP: convert is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The first ```sh block after the line that starts with $1.
snippet() {
  awk -v marker="$1" '
    index($0, marker) == 1 { found = 1; next }
    found && /^```sh$/ { inside = 1; next }
    inside && /^```$/ { exit }
    inside { print }' "$readme"
}

# The colour of pixel X Y of a PNG as ImageMagick names it, e.g. srgb(255,255,85).
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }

# --- The first menu ---------------------------------------------------------------
first=$(snippet "Your first menu")
[ -n "$first" ] || { echo "FAIL: no first-menu snippet in $readme"; exit 1; }
mkdir "$work/home"
if ! (cd "$work" && HOME="$work/home" bash -e -c "$first" >"$work/first.out" 2>&1); then
  fail "the first-menu snippet failed: $(cat "$work/first.out")"
fi
shot="$work/home/my-menu/my-menu.png"
if [ ! -f "$shot" ]; then
  fail "the snippet made no shot: $(cat "$work/first.out")"
else
  # Slot 1's picture starts at (24, 28), slot 2's at (104, 28). Gold is
  # nearest to yellow; the gradient runs from blue (blue) to cyan (light cyan).
  check() {
    local got
    got=$(pixel "$shot" "$1" "$2")
    case "$got" in
      "$3" | "$4") ;;
      *) fail "pixel ($1, $2) of the shot is $got, not $3" ;;
    esac
  }
  check 40 44 "srgb(255,255,85)" "#FFFF55"
  check 120 28 "srgb(0,0,170)" "#0000AA"
  check 120 59 "srgb(85,255,255)" "#55FFFF"
fi

if [ "$mode" = first ]; then
  if [ "$failures" -gt 0 ]; then exit 1; fi
  echo "the README's first menu works"
  exit 0
fi

# --- The launcher ---------------------------------------------------------------------
launcher=$(snippet "A launcher of your own")
[ -n "$launcher" ] || { echo "FAIL: no launcher snippet in $readme"; exit 1; }
printf '%s\n' "$launcher" >"$work/launcher.sh"
# A kestran that plays a tape instead of waiting for a user: the first time
# it opens the first icon ("date"), the second time it picks EXIT.
real=$(command -v kestran)
mkdir "$work/wrapper"
cat >"$work/wrapper/kestran" <<WRAPPER
#!/bin/sh
count=\$(cat "$work/runs" 2>/dev/null || echo 0)
count=\$((count + 1))
echo \$count >"$work/runs"
if [ \$count = 1 ]; then tape='key Enter\nkey Enter\n'; else tape='key Enter\nkey Esc\n'; fi
printf "\$tape" | exec "$real" --headless --tape - --clock '2026-12-21 10:00:00' "\$@" >/dev/null
WRAPPER
chmod +x "$work/wrapper/kestran"
if ! (cd "$work/home/my-menu" && printf '\n' | PATH="$work/wrapper:$PATH" sh "$work/launcher.sh" MAIN.MNU \
      >"$work/launcher.out" 2>&1); then
  fail "the launcher failed: $(cat "$work/launcher.out")"
fi
[ "$(cat "$work/runs" 2>/dev/null)" = 2 ] || fail "the launcher ran kestran $(cat "$work/runs" 2>/dev/null) times, not 2"
grep -q "$(date +%Y)" "$work/launcher.out" || fail "the launcher did not run date: $(cat "$work/launcher.out")"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "the README's launcher works"
