#!/usr/bin/env bash
# The layers include only downward: core -> accessories -> saver -> desktop
# -> platform -> pc -> state. Names the first include in the tree given that
# runs up the layers or out of them (into a host, the program or the tests).
set -u
top="$1"

rank_of() {
  case "$1" in
    state) echo 0 ;;
    pc | fonts) echo 1 ;;
    platform) echo 2 ;;
    desktop) echo 3 ;;
    saver) echo 4 ;;
    accessories) echo 5 ;;
    core) echo 6 ;;
    *) echo 9 ;;  # hosts, app, tools, tests, bench: never seen from a layer
  esac
}

for folder in state pc platform desktop accessories saver core; do
  own=$(rank_of "$folder")
  for file in "$top/$folder"/*.h "$top/$folder"/*.cpp; do
    [ -f "$file" ] || continue
    while IFS=: read -r line included; do
      target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$included")
      layer=${target%%/*}
      [ "$layer" = "$target" ] && continue  # a file beside it
      if [ "$(rank_of "$layer")" -gt "$own" ]; then
        echo "${file#$top/}:$line: includes $target, a layer above it"
        exit 1
      fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
  done
done
exit 0
