#!/usr/bin/env bash
# One fuzzer's bounded run, as a test of the fuzz preset:
#   run-fuzzer.sh FUZZER SEED-CORPUS WORK-DIR
# It fuzzes from a copy of the seed corpus (WORK-DIR/corpus/NAME) for FUZZ_SECONDS
# (default 60). Any finding (a crash, a sanitizer report, a leak, a timeout, running
# out of memory) fails the test, names the input that caused it (kept in
# WORK-DIR/artifacts/NAME/) and how to replay it. FUZZ_FORKS fuzzing processes
# (default 0: one, in-process); FUZZ_WORK_DIR in place of WORK-DIR.
set -uo pipefail
fuzzer=$1 seeds=$2
work=${FUZZ_WORK_DIR:-$3}
seconds=${FUZZ_SECONDS:-60}
forks=${FUZZ_FORKS:-0}
name=$(basename "$fuzzer")
corpus=$work/corpus/$name artifacts=$work/artifacts/$name log=$work/$name.log

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

fork_options=()
[ "$forks" -gt 0 ] && fork_options=(-fork="$forks" -ignore_timeouts=0 -ignore_ooms=0 -ignore_crashes=0)

rm -rf "$corpus" "$artifacts"
mkdir -p "$corpus" "$artifacts" || exit 1
cp "$seeds"/* "$corpus/" || exit 1
echo "Fuzzing $name for $seconds s"
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "${fork_options[@]}" "$corpus" >"$log" 2>&1 || status=$?

grep -E '^(Done|INFO: fuzzed for|stat::number_of_executed_units|stat::new_units_added)' "$log"
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$artifacts")" ]; then
  grep -E -m1 -A30 'ERROR|runtime error|ALARM|deadly signal|out-of-memory' "$log" >&2
  echo "$name: FINDING (exit $status); full log $log; reproduce with:" >&2
  for input in "$artifacts"/*; do [ -e "$input" ] && echo "  $fuzzer $input" >&2; done
  exit 1
fi
echo "$name: no findings"
