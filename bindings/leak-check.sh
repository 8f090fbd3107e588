#!/usr/bin/env bash
# The bindings' leak check, not part of the test run: 100 000 calls through the
# Python binding, the .NET one (Mono) and the Node.js one, each against the library
# of a build tree, failing when the resident size grows with the calls. Each run is
# repeated as a control that leaks one buffer per round, which must fail: it shows
# that the measure sees a leak.
# Usage: bindings/leak-check.sh [BUILD-DIR] [CALLS]; default build/gcc, 100000.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/gcc}" && pwd)
calls=${2:-100000}
library=$(readlink -f "$build/libDIvOvivaZezo.so.1")
python=$(grep '^DIVOVIVAZEZO_TEST_PYTHON:' "$build/CMakeCache.txt" | cut -d= -f2)

DIVOVIVAZEZO_LIBRARY=$library "${python:-python3}" "$root/bindings/python/leak-check.py" "$calls"
if DIVOVIVAZEZO_LIBRARY=$library "${python:-python3}" "$root/bindings/python/leak-check.py" "$calls" --control; then
  echo "leak-check.sh: the control leaked and was not noticed: the measure is blind" >&2
  exit 1
fi
mono "$build/bindings/dotnet/ShortCodeTests.exe" "$library" --leak-check "$calls"
if mono "$build/bindings/dotnet/ShortCodeTests.exe" "$library" --leak-check "$calls" --control; then
  echo "leak-check.sh: the .NET control leaked and was not noticed: the measure is blind" >&2
  exit 1
fi
DIVOVIVAZEZO_LIBRARY=$library node --expose-gc "$root/bindings/node/leak-check.js" "$calls"
if DIVOVIVAZEZO_LIBRARY=$library node --expose-gc "$root/bindings/node/leak-check.js" "$calls" --control; then
  echo "leak-check.sh: the Node.js control leaked and was not noticed: the measure is blind" >&2
  exit 1
fi
echo "leak-check.sh: no growth"
