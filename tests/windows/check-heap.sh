#!/bin/sh
# Runs a Windows program under Wine with its heap warnings on and judges them.
#   check-heap.sh clean WINE_SH PROGRAM     the program succeeds and prints "ok", and
#                                           Wine reports no block freed on another heap
#   check-heap.sh mismatch WINE_SH PROGRAM  Wine does report such a block: the negative
#                                           control that shows the check can fail
set -eu
mode=$1 wine_sh=$2 program=$3
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

status=0
DIVOVIVAZEZO_WINEDEBUG=warn+heap sh "$wine_sh" run "$program" >"$out" 2>"$err" || status=$?
mismatches=$(grep -c 'mismatching heap' "$err" || true)

case $mode in
clean)
  if [ "$status" -ne 0 ] || ! tr -d '\r' <"$out" | grep -qx ok || [ "$mismatches" -ne 0 ]; then
    cat "$out"
    grep -v -e ':fixme:' "$err" >&2 || true
    echo "check-heap.sh: $program: exit $status, $mismatches mismatching-heap warnings" >&2
    exit 1
  fi
  echo "$program: ok, no mismatching-heap warning"
  ;;
mismatch)
  if [ "$mismatches" -eq 0 ]; then
    cat "$out"
    cat "$err" >&2
    echo "check-heap.sh: $program: Wine printed no mismatching-heap warning" >&2
    exit 1
  fi
  echo "$program: Wine warned of a block freed on another heap ($mismatches), as it must"
  ;;
*)
  echo "usage: check-heap.sh clean|mismatch WINE_SH PROGRAM" >&2
  exit 2
  ;;
esac
