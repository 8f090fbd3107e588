#!/usr/bin/env bash
# Runs pytest under valgrind memcheck. Any memory error fails the run. Of the leaks,
# only those allocated through the library's C interface count: the interpreter and
# the cryptography package's cffi keep memory of their own at exit.
# Usage: memcheck-pytest.sh PYTHON LOG-FILE PYTEST-ARGUMENTS...
set -uo pipefail
python=$1 log=$2
shift 2

PYTHONMALLOC=malloc valgrind --tool=memcheck --quiet --error-exitcode=99 --num-callers=40 \
  --leak-check=full --show-leak-kinds=definite,indirect --errors-for-leak-kinds=none \
  --log-file="$log" "$python" -m pytest "$@"
status=$?

# A loss record is its heading line and the stack lines up to the next empty
# line; ours are those with a frame in the library. They go to ours.log.
awk '
  /are (definitely|indirectly) lost in loss record/ { inside = 1; ours = 0; record = $0; next }
  inside && /^==[0-9]+== *$/                        { if (ours) print record "\n"; inside = 0; next }
  inside                                            { record = record "\n" $0; if (/(dvz_|DIvOvivaZezo)/) ours = 1 }
' "$log" >"$log.ours"
leaks=$(grep -c 'lost in loss record' "$log.ours")

if [ "$status" -ne 0 ]; then
  head -n 300 "$log" >&2
  echo "memcheck-pytest.sh: pytest or memcheck failed (exit $status); log $log" >&2
  exit 1
fi
if [ "$leaks" -ne 0 ]; then
  head -n 300 "$log.ours" >&2
  echo "memcheck-pytest.sh: $leaks leak(s) of memory the library allocated; log $log" >&2
  exit 1
fi
