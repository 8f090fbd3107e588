#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz: clang, AddressSanitizer,
# UndefinedBehaviorSanitizer, in build/fuzz) and runs each from a copy of its seed corpus for a bounded time, as many at once
# as there are jobs. Any finding (a crash, a sanitizer report, a leak, a timeout,
# running out of memory) fails the stage and leaves the input that caused it in
# the work directory's artifacts/.
#
# Settings (environment): FUZZ_SECONDS per target (default 60); FUZZ_FORKS, the
# number of fuzzing processes per target (default 0: one, in-process); FUZZ_PARALLEL,
# targets run at once (default JOBS, or 1 with FUZZ_FORKS); FUZZ_WORK_DIR, where the
# corpora, artifacts and logs go (default build/fuzz).
source "$(dirname "$0")/common.sh"

seconds=${FUZZ_SECONDS:-60}
forks=${FUZZ_FORKS:-0}
build=${FUZZ_WORK_DIR:-$ROOT/build/fuzz}
fuzzers=$ROOT/build/fuzz/fuzz
targets=(decryption_export_fuzzer base64url_fuzzer envelope_fuzzer request_builders_fuzzer request_reader_fuzzer
         crypto_paths_fuzzer service_text_fuzzer)
if [ "$forks" -gt 0 ]; then parallel=${FUZZ_PARALLEL:-1}; else parallel=${FUZZ_PARALLEL:-$JOBS}; fi

workflow fuzz

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

fork_options=()
[ "$forks" -gt 0 ] && fork_options=(-fork="$forks" -ignore_timeouts=0 -ignore_ooms=0 -ignore_crashes=0)

# fuzz TARGET: one bounded run; its exit status goes to build/TARGET.status.
fuzz() {
  local target=$1 status=0
  local corpus=$build/corpus/$target artifacts=$build/artifacts/$target
  rm -rf "$corpus" "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  cp "$ROOT/fuzz/corpus/$target/"* "$corpus/"
  "$fuzzers/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "${fork_options[@]}" "$corpus" \
    >"$build/$target.log" 2>&1 || status=$?
  echo "$status" >"$build/$target.status"
}

echo "Fuzzing ${#targets[@]} targets for ${seconds} s each, $parallel at a time"
running=0
for target in "${targets[@]}"; do
  fuzz "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=()
for target in "${targets[@]}"; do
  status=$(cat "$build/$target.status")
  echo "---- $target"
  grep -E '^(Done|INFO: fuzzed for|stat::number_of_executed_units|stat::new_units_added)' "$build/$target.log" || true
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$build/artifacts/$target")" ]; then
    grep -E -m1 -A30 'ERROR|runtime error|ALARM|deadly signal|out-of-memory' "$build/$target.log" >&2 || true
    echo "$target: FINDING (exit $status); full log $build/$target.log; reproduce with:" >&2
    for input in "$build/artifacts/$target"/*; do [ -e "$input" ] && echo "  $fuzzers/$target $input" >&2; done
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: no findings in ${#targets[@]} targets"
