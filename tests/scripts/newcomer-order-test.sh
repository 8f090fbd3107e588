#!/usr/bin/env bash
# The README's commands in a fresh clone, in the order a newcomer runs them:
# scripts/sample.sh, then scripts/run-service.sh (a running service that answers
# one request), then scripts/bench-service.sh (a short run). The first configure
# does not find Boost, as on a fresh machine where sample.sh ran before
# run-service.sh installed it. The clone is of the committed HEAD of SOURCE-DIR.
# Usage: newcomer-order-test.sh SOURCE-DIR; exit 77 when a package that the scripts
# would install is missing (this test installs nothing).
set -euo pipefail
source=$1
status=0
missing=$(bash "$source/scripts/install-deps.sh" --check build tool service) || status=$?
if [ $status = 1 ]; then
  echo "$missing: skipped"
  exit 77
fi
[ $status = 0 ] || { echo "install-deps.sh --check failed ($status): $missing" >&2; exit 1; }
for program in git wrk nginx python3; do
  command -v "$program" >/dev/null || [ -x "/usr/sbin/$program" ] || { echo "$program is missing: skipped"; exit 77; }
done
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}

work=$(mktemp -d)
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $1" >&2
  [ -n "${2:-}" ] && tail -40 "$2" >&2
  exit 1
}

git clone -q "$source" "$work/clone"
cd "$work/clone"

# Boost as not yet installed: for the first configure only (a toolchain file is
# read at each configure, the variable is not).
cat >"$work/without-boost.cmake" <<'CMAKE'
if(DEFINED ENV{NEWCOMER_WITHOUT_BOOST})
  set(CMAKE_DISABLE_FIND_PACKAGE_Boost ON)
endif()
CMAKE

echo "== bash scripts/sample.sh"
NEWCOMER_WITHOUT_BOOST=1 CMAKE_TOOLCHAIN_FILE="$work/without-boost.cmake" bash scripts/sample.sh >"$work/sample.log" 2>&1 ||
  fail "scripts/sample.sh" "$work/sample.log"
grep -q '^https://[^ ]*?request=' "$work/sample.log" || fail "sample.sh printed no request address" "$work/sample.log"
grep -q '^DIVOVIVAZEZO_BUILD_SERVICE:BOOL=OFF$' build/release/CMakeCache.txt ||
  fail "the first configure was to leave the service off"

echo "== bash scripts/run-service.sh --listen 127.0.0.1:0"
bash scripts/run-service.sh --listen 127.0.0.1:0 >"$work/service.out" 2>"$work/service.log" &
service_pid=$!
url=""
for _ in $(seq 1200); do
  # The whole port: up to the quote that ends the log line's message.
  url=$(grep -o 'listening on http://127\.0\.0\.1:[0-9]*"' "$work/service.log" | head -1 | sed 's/^listening on //; s/"$//') || true
  [ -n "$url" ] && break
  kill -0 "$service_pid" 2>/dev/null || fail "scripts/run-service.sh ended" "$work/service.log"
  sleep 0.5
done
[ -n "$url" ] || fail "no service listening after 10 minutes" "$work/service.log"
address=$(build/release/tools/shortcode --no-qr fno --request-code RC-NEWCOMER-1 --license-code LIC-1 \
  --machine-id WS-1 --product-name Widget)
python3 - "$url/${address#https://*/}" <<'PYTHON' || fail "the service did not answer the request" "$work/service.log"
import sys, urllib.request
with urllib.request.urlopen(sys.argv[1], timeout=30) as response:
    page = response.read().decode()
assert response.status == 200, response.status
assert "This request was read and is valid." in page and "RC-NEWCOMER-1" in page, page
PYTHON
kill -TERM "$service_pid"
status=0
wait "$service_pid" || status=$?
service_pid=""
[ "$status" = 0 ] || fail "the service exited with $status on SIGTERM" "$work/service.log"

echo "== bash scripts/bench-service.sh (a short run)"
BENCH_SECONDS=1 BENCH_ROUNDS=1 BENCH_THREADS=1 BENCH_WRK_THREADS=1 BENCH_CONNECTIONS=8 \
  bash scripts/bench-service.sh >"$work/bench.log" 2>&1 || fail "scripts/bench-service.sh" "$work/bench.log"
grep -Eq '\| (\*\*)?ratio(\*\*)? \|' "$work/bench.log" || fail "bench-service.sh printed no ratio" "$work/bench.log"
cat "$work/bench.log"
echo "the README's commands work in a newcomer's order"
