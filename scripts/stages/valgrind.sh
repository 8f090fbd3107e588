#!/usr/bin/env bash
# The whole suite once under valgrind memcheck: any memory error or any definitely
# or indirectly lost block fails the test. Every test program is started through
# valgrind (CMake's test emulator); the tests that are CMake or shell scripts run
# as they are.
source "$(dirname "$0")/common.sh"

memcheck="valgrind;--tool=memcheck;--error-exitcode=99;--leak-check=full"
memcheck+=";--errors-for-leak-kinds=definite,indirect;--show-leak-kinds=definite,indirect"
memcheck+=";--track-origins=yes;--num-callers=40;--quiet"
# A test's own operator new (which allocates with malloc) stays in place.
memcheck+=";--soname-synonyms=somalloc=nouserintercepts"

configure_and_build "$ROOT/build/valgrind" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$memcheck" -DDIVOVIVAZEZO_BUILD_BENCHMARKS=OFF
run_ctest "$ROOT/build/valgrind" --timeout 900
