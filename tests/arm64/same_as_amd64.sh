#!/usr/bin/env bash
# The arm64 build beside the amd64 one, byte for byte: the demo drive each
# build made (the pictures drawn, the menus and PAPER.ICN built by its own
# kestran-menu), the demo's tapes, bench/session.tape and a launch tape run
# headless by each build's kestran on its own demo drive (shots, sound log,
# standard output and error, hand-off, exit code, PAPER.ICN afterwards),
# kestran-menu's dump of MAIN.MNU, and a menu built from a picture that must
# be scaled and dithered. Any difference is a fault of one of the builds.
#
#   tests/arm64/same_as_amd64.sh AMD64_BUILD ARM64_BUILD
#
# The arm64 programs run through qemu (scripts/arm64-binfmt). KEEP=1 keeps
# the two builds' files for a look (the directory is named at the end).
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 AMD64_BUILD ARM64_BUILD"; exit 2; }
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] && echo "kept: $work" || rm -rf "$work"' EXIT
printf 'key Enter\nkey Right\nkey Right\nkey Enter\n' >"$work/launch.tape"
# A picture of 45x27 pixels in many colours: scaled to 32x32 and dithered.
convert -size 45x27 gradient:'#ff8000-#0040c0' -swirl 90 "PNG24:$work/odd.png" ||
  { echo "FAIL: ImageMagick made no picture"; exit 1; }
cat >"$work/odd.toml" <<TOML
[[icon]]
icon = "odd.png"
label = "Odd"
command = "date"
TOML

run_build() {  # NAME BUILD
  local name="$1" build="$2" out="$work/$1" tape run
  mkdir -p "$out"
  cp -r "$build/demo/pictures" "$out/pictures"
  for file in MAIN.MNU TOOLS.MNU PAPER.ICN; do cp "$build/demo/$file" "$out/$file"; done
  for tape in "$source_dir"/demo/*.tape "$source_dir/bench/session.tape" "$work/launch.tape"; do
    run="$out/run-$(basename "$tape" .tape)"
    mkdir -p "$run/drive" "$run/shots"
    cp "$build/demo"/*.MNU "$build/demo/PAPER.ICN" "$run/drive/"
    "$build/app/kestran" --headless --tape "$tape" --shots "$run/shots" --clock '2024-12-20 10:00:00' \
      --drive "C=$run/drive" --sound-log "$run/sound.log" --handoff "file:$run/handoff.txt" 'C:\MAIN' \
      >"$run/stdout" 2>"$run/stderr"
    echo $? >"$run/exit-code"
  done
  mkdir -p "$out/dump"
  "$build/tools/kestran_menu/kestran-menu" dump "$build/demo/MAIN.MNU" -o "$out/dump/main.toml" \
    >"$out/dump/stdout" 2>"$out/dump/stderr"
  echo $? >"$out/dump/exit-code"
  for dither in none ordered diffusion; do
    "$build/tools/kestran_menu/kestran-menu" build "$work/odd.toml" --dither "$dither" -o "$out/ODD-$dither.MNU" \
      >/dev/null 2>"$out/odd-$dither.stderr"
    echo $? >"$out/odd-$dither.exit-code"
  done
}
run_build amd64 "$1"
run_build arm64 "$2"
# The paths differ by the builds' names; nothing else may.
find "$work/amd64" "$work/arm64" -type f \( -name stdout -o -name stderr -o -name '*.stderr' -o -name '*.toml' \) \
  -exec sed -i -e "s|$work/amd64|WORK|g" -e "s|$work/arm64|WORK|g" {} +
if diff -r "$work/amd64" "$work/arm64" >"$work/differences" 2>&1; then
  shots=$(find "$work/amd64" -name '*.png' -path '*/shots/*' | wc -l)
  echo "the arm64 build made the same bytes as the amd64 build: $(find "$work/amd64" -type f | wc -l) files, $shots of them shots"
  exit 0
fi
head -40 "$work/differences"
echo "FAIL: the arm64 build differs from the amd64 build"
exit 1
