#!/usr/bin/env bash
# The whole suite built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, then under ThreadSanitizer. A sanitizer report ends
# its test program with an error, so it fails the test and the stage.
source "$(dirname "$0")/common.sh"

# configure_and_build_with DIR FLAGS: the suite with FLAGS on every compile and
# link (the benchmark, which is no test, is not built).
configure_and_build_with() {
  local dir=$1 flags=$2
  configure_and_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
    -DDIVOVIVAZEZO_BUILD_BENCHMARKS=OFF
}

failed=0

# linux_exports is left out here: it checks the symbol table of the library as
# shipped, to which UndefinedBehaviorSanitizer adds type information of its own.
configure_and_build_with "$ROOT/build/asan" \
  "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
asan_checks=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1
asan_checks+=:check_initialization_order=1:strict_init_order=1
ASAN_OPTIONS=$asan_checks \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest "$ROOT/build/asan" -E '^linux_exports$' || failed=1

# (tests/CMakeLists.txt leaves out here the one program that replaces the global
# allocator, which ThreadSanitizer's runtime defines.)
configure_and_build_with "$ROOT/build/tsan" "-fsanitize=thread -fno-omit-frame-pointer"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
# ThreadSanitizer of clang 14 cannot run with the wider address randomisation of
# newer kernels ("unexpected memory mapping"); then run without randomisation.
probe=$("$ROOT/build/tsan/tests/concurrency_tests" --gtest_list_tests 2>&1) || true
if grep -q "unexpected memory mapping" <<<"$probe"; then
  echo "ThreadSanitizer needs address randomisation off here: running under setarch -R"
  setarch "$(uname -m)" -R ctest --test-dir "$ROOT/build/tsan" --output-on-failure -j "$JOBS" || failed=1
else
  run_ctest "$ROOT/build/tsan" || failed=1
fi

exit $failed
