#!/usr/bin/env bash
# The whole suite built with g++ and with clang++ (presets gcc and clang),
# warnings as errors.
source "$(dirname "$0")/common.sh"

workflow gcc
workflow clang
