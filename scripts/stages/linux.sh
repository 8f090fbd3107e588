#!/usr/bin/env bash
# The whole suite built with g++ and with clang++, warnings as errors.
source "$(dirname "$0")/common.sh"

configure_and_build "$ROOT/build/gcc" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++
run_ctest "$ROOT/build/gcc"

configure_and_build "$ROOT/build/clang" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++
run_ctest "$ROOT/build/clang"
