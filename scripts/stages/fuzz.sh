#!/usr/bin/env bash
# The libFuzzer targets (preset fuzz: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer over the whole tree, in build/fuzz), each run from a
# copy of its seed corpus for a bounded time as a test, as many at once as there
# are jobs. Any finding fails its test and leaves the input that caused it in
# build/fuzz/artifacts/. Settings (environment): FUZZ_SECONDS per target (default
# 60); FUZZ_FORKS, fuzzing processes per target (default 0: one, in-process);
# FUZZ_WORK_DIR, where corpora, artifacts and logs go (default build/fuzz).
source "$(dirname "$0")/common.sh"

workflow fuzz
