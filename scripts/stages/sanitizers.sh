#!/usr/bin/env bash
# The whole suite built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (preset asan), then under ThreadSanitizer (preset
# tsan). A sanitizer report ends its test program with an error, so it fails the
# test and the stage. (The asan test preset leaves out linux_exports, which checks
# the symbol table of the library as shipped; the tsan tree starts its test
# programs through tests/tsan/launcher.sh.)
source "$(dirname "$0")/common.sh"

failed=0
workflow asan || failed=1
workflow tsan || failed=1
exit $failed
