#!/usr/bin/env bash
# The installed kestran-demo where a user's setting is odd or an earlier copy
# is broken: a copy cut short by a full disk is made again (the broken one
# kept aside), a copy the user changed is kept, a relative XDG_DATA_HOME is
# ignored, a HOME that is unset, relative or looks like an option is refused
# with one line, and a link to the script finds the demo beside the script.
#
#   demo_launcher_test.sh BUILD_DIR
set -uo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
installed="$prefix/share/kestran/demo"
printf 'key Enter\nshot desktop\nkey Esc\n' >"$work/steps.tape"

# demo NAME [VARIABLE=VALUE ...]: runs kestran-demo headless from $work/cwd
# with only the variables given (and PATH); sets status.
demo() {
  local name=$1
  shift
  rm -rf "$work/cwd" "$work/shots"
  mkdir -p "$work/cwd" "$work/shots"
  (cd "$work/cwd" && env -i PATH="$PATH" "$@" "${launcher:-$prefix/bin/kestran-demo}" --headless \
    --tape "$work/steps.tape" --shots "$work/shots" --clock '2026-12-21 10:00:00') >"$work/$name.out" 2>"$work/$name.err"
  status=$?
}

same_as_installed() {
  (cd "$installed" && find . -type f) | while IFS= read -r file; do
    cmp -s "$installed/$file" "$1/$file" || exit 1
  done
}

# A copy cut short: MAIN.MNU whole, PAPER.ICN at 4,096 bytes, the rest empty.
home="$work/home"
copy="$home/.local/share/kestran/demo"
mkdir -p "$copy"
(cd "$installed" && find . -type f) | while IFS= read -r file; do
  mkdir -p "$(dirname "$copy/$file")"
  : >"$copy/$file"
done
cp "$installed/MAIN.MNU" "$copy/MAIN.MNU"
head -c 4096 "$installed/PAPER.ICN" >"$copy/PAPER.ICN"
demo half-made HOME="$home"
[ "$status" = 0 ] || fail "half-made: exit $status: $(cat "$work/half-made.err")"
[ -f "$work/shots/desktop.png" ] || fail "half-made: no desktop: $(cat "$work/half-made.out" "$work/half-made.err")"
same_as_installed "$copy" || fail "half-made: the copy was not made again"
grep -q "not whole; it is kept in" "$work/half-made.err" || fail "half-made: not told: $(cat "$work/half-made.err")"
kept=$(find "$home/.local/share/kestran" -maxdepth 1 -name 'demo.broken.*' | head -n1)
[ -n "$kept" ] && [ "$(wc -c <"$kept/demo/PAPER.ICN")" = 4096 ] || fail "half-made: the broken copy was not kept aside"
[ -z "$(find "$home/.local/share/kestran" -maxdepth 1 -name 'demo.new.*')" ] || fail "half-made: a half-made directory is left"

# A whole copy the user changed is theirs: kept as it is.
printf 'changed' >>"$copy/TOOLS.MNU"
demo changed HOME="$home"
[ "$status" = 0 ] || fail "changed: exit $status: $(cat "$work/changed.err")"
[ "$(tail -c7 "$copy/TOOLS.MNU")" = changed ] || fail "changed: the user's copy was replaced"

# A relative XDG_DATA_HOME is ignored; HOME's default is taken.
home2="$work/home2"
mkdir -p "$home2"
demo relative-xdg HOME="$home2" XDG_DATA_HOME=data
[ "$status" = 0 ] || fail "relative-xdg: exit $status: $(cat "$work/relative-xdg.err")"
[ -f "$home2/.local/share/kestran/demo/MAIN.MNU" ] || fail "relative-xdg: no copy under HOME"
[ -z "$(ls -A "$work/cwd")" ] || fail "relative-xdg: something was made in the working directory: $(ls -A "$work/cwd")"

# An absolute XDG_DATA_HOME is where the copy goes.
demo absolute-xdg HOME="$home2" XDG_DATA_HOME="$work/xdg"
[ "$status" = 0 ] && [ -f "$work/xdg/kestran/demo/MAIN.MNU" ] || fail "absolute-xdg: exit $status, no copy there"

# HOME unset, relative or an option's look: refused with one line, nothing made.
for setting in "" "HOME=rel" "HOME=-n" "HOME="; do
  if [ -n "$setting" ]; then demo bad-home "$setting"; else demo bad-home; fi
  [ "$status" = 1 ] || fail "'$setting': exit $status"
  [ "$(wc -l <"$work/bad-home.err")" = 1 ] && grep -q "^kestran-demo: HOME is not set to an absolute directory" \
    "$work/bad-home.err" || fail "'$setting': $(cat "$work/bad-home.err")"
  [ -z "$(ls -A "$work/cwd")" ] || fail "'$setting': something was made in the working directory: $(ls -A "$work/cwd")"
done

# Called through a link in another directory: the demo beside the script.
mkdir -p "$work/links"
ln -s "$prefix/bin/kestran-demo" "$work/links/kestran-demo"
home3="$work/home3"
mkdir -p "$home3"
launcher="$work/links/kestran-demo" demo linked HOME="$home3"
[ "$status" = 0 ] && [ -f "$work/shots/desktop.png" ] || fail "linked: exit $status: $(cat "$work/linked.err")"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "kestran-demo mends a broken copy and refuses a home it cannot use"
