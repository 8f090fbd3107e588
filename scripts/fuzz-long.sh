#!/usr/bin/env bash
# A longer fuzzing run than the test command's: every target for SECONDS (default
# 3600), one target after another, each with one fuzzing process per core.
# Usage: bash scripts/fuzz-long.sh [SECONDS]
# The grown corpora stay in build/fuzz-long/corpus/; inputs that cause a finding
# in build/fuzz-long/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build test
export FUZZ_SECONDS=${1:-3600} FUZZ_FORKS=${FUZZ_FORKS:-$(nproc)} FUZZ_WORK_DIR=$PWD/build/fuzz-long
export CMAKE_BUILD_PARALLEL_LEVEL=${JOBS:-$(nproc)} CTEST_PARALLEL_LEVEL=1
exec cmake --workflow --preset fuzz
