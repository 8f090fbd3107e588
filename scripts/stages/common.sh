# Shared by the stage scripts. Each configuration is a preset of CMakePresets.json
# (build tree build/PRESET); a stage runs its presets.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
JOBS=${JOBS:-$(nproc)}
# Parallel jobs for cmake --build and ctest, workflow presets included.
export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS CTEST_PARALLEL_LEVEL=$JOBS
cd "$ROOT"

# workflow PRESET: configure, build and (where the preset has tests) run CTest,
# which prints its summary; fails on any failure.
workflow() {
  cmake --workflow --preset "$1"
}
