#!/usr/bin/env bash
# docs/kestran-kiosk.service as systemd reads it: systemd-analyze verify
# finds nothing to say, with the unit's /usr/bin/kestran taken from this
# build (systemd checks that the command exists).
#
#   tests/docs/kiosk_unit_test.sh UNIT KESTRAN_BINARY
set -uo pipefail
[ $# -eq 2 ] || { echo "usage: $0 UNIT KESTRAN_BINARY"; exit 2; }
command -v systemd-analyze >/dev/null 2>&1 || { echo "SKIP: systemd-analyze is missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unit="$work/$(basename "$1")"
sed "s|^ExecStart=/usr/bin/kestran |ExecStart=$2 |" "$1" >"$unit"
grep -q "^ExecStart=$2 " "$unit" || { echo "FAIL: the unit's ExecStart does not start /usr/bin/kestran"; exit 1; }
said=$(systemd-analyze verify "$unit" 2>&1)
status=$?
if [ "$status" -ne 0 ] || [ -n "$said" ]; then
  echo "$said"
  echo "FAIL: systemd-analyze verify (exit $status)"
  exit 1
fi
echo "systemd-analyze verify finds nothing to say of $(basename "$1")"
