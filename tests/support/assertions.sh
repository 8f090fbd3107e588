# Shared by the shell tests: the skip status, assertions, a logged run, and the
# library's identifyCode computed independently of it. Sourced; needs $WORK for
# run_logged.

# CTest counts this exit status as a skipped test.
SKIP=77

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

expect_equal() {  # ACTUAL EXPECTED WHAT
  [ "$1" == "$2" ] || fail "$3: expected [$2], got [$1]"
}

expect_contains() {  # TEXT PART WHAT
  [[ "$1" == *"$2"* ]] || fail "$3: [$1] does not contain [$2]"
}

# run_logged LOG WHAT COMMAND...: runs COMMAND with its output in $WORK/LOG, shown on failure.
run_logged() {
  local log=$WORK/$1 what=$2
  shift 2
  "$@" >"$log" 2>&1 || { cat "$log" >&2; fail "$what"; }
}

# The library's identifyCode: CRC-32 as zlib computes it, with bit 31 cleared.
# gzip writes that same CRC-32 (little-endian) in its trailer.
identify_code() {
  local crc
  crc=$(printf '%s' "$1" | gzip -c | tail -c 8 | od -An -tu4 -N4 --endian=little | tr -d ' ')
  echo $((crc & 0x7FFFFFFF))
}
