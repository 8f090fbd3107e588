#!/usr/bin/env bash
# The whole suite built with g++ and with clang++ (presets gcc and clang),
# warnings as errors, and with the portable code only, as other architectures
# build it (preset portable).
source "$(dirname "$0")/common.sh"

workflow gcc
workflow clang
workflow portable
