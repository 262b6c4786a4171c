#!/usr/bin/env bash
# Every source file of the shell includes state/forbidden.h after all its other
# includes, so the compiler refuses host calls there.
set -u
top="$1"
status=0
for file in "$top"/core/*.cpp "$top"/desktop/*.cpp "$top"/accessories/*.cpp "$top"/platform/*.cpp "$top"/saver/*.cpp; do
  [ -f "$file" ] || continue
  last=$(grep '^#include' "$file" | tail -n 1)
  if [ "$last" != '#include "state/forbidden.h"' ]; then
    echo "${file#$top/}: the last include is not state/forbidden.h (${last:-no include})"
    status=1
  fi
done
exit $status
