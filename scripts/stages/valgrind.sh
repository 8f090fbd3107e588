#!/usr/bin/env bash
# The whole suite once under valgrind memcheck (preset valgrind): any memory error
# or any definitely or indirectly lost block fails the test. Every test program is
# started through valgrind (CMake's test emulator); the tests that are CMake or
# shell scripts run as they are.
source "$(dirname "$0")/common.sh"

workflow valgrind
