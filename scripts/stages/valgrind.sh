#!/usr/bin/env bash
# The whole suite once under valgrind memcheck (preset valgrind): any memory error
# or any definitely or indirectly lost block fails the test. Every test program is
# started through valgrind (CMake's test emulator); the tests that are CMake or
# shell scripts run as they are. Then the constant-time check (preset ct): its
# own tree of optimised objects, with the secrets of sealing and opening marked
# undefined for memcheck.
source "$(dirname "$0")/common.sh"

failed=0
workflow valgrind || failed=1
workflow ct || failed=1
exit $failed
