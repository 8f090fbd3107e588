#!/usr/bin/env bash
# The whole suite built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (preset asan), then under ThreadSanitizer (preset
# tsan). A sanitizer report ends its test program with an error, so it fails the
# test and the stage.
source "$(dirname "$0")/common.sh"

failed=0

# The asan test preset leaves out linux_exports: it checks the symbol table of the
# library as shipped, to which UndefinedBehaviorSanitizer adds type information of
# its own.
workflow asan || failed=1

# (tests/CMakeLists.txt leaves out here the one program that replaces the global
# allocator, which ThreadSanitizer's runtime defines.)
cmake --preset tsan
cmake --build --preset tsan
# ThreadSanitizer of clang 14 cannot run with the wider address randomisation of
# newer kernels ("unexpected memory mapping"); then run without randomisation.
probe=$("$ROOT/build/tsan/tests/concurrency_tests" --gtest_list_tests 2>&1) || true
if grep -q "unexpected memory mapping" <<<"$probe"; then
  echo "ThreadSanitizer needs address randomisation off here: running under setarch -R"
  setarch "$(uname -m)" -R ctest --preset tsan || failed=1
else
  ctest --preset tsan || failed=1
fi

exit $failed
