#!/usr/bin/env bash
# Benchmark, not a test: shortcode-service beside Debian's nginx, in one run, on the
# same CPUs, at the same concurrency and with as many threads as nginx has worker
# processes. Three pages: the service opening a typical FNO request (its 200 page),
# the same request sealed for the service's key (its 200 page too) and one whose last
# cipher block was misread (its 400 page), beside nginx serving each page as a static
# file with the same headers. For each page and each number of
# connections: requests per second, p50 and p99 latency, CPU time per request (user
# and system, of all the server's processes), and the service's allocations per
# answer (counted in a separate run, see bench/MallocCounter.cpp). Rounds alternate
# between the two servers; the table gives the medians, and the ratios with their
# spread over the rounds (lowest to highest).
#
# Builds preset release (build/release). Needs wrk and nginx (scripts/install-deps.sh test).
# Environment: BENCH_SERVICE (a shortcode-service to measure instead of
# build/release's, to compare builds), BENCH_THREADS (service threads = nginx
# workers, default 4),
# BENCH_CONNECTIONS (numbers of connections, default "64 1000"), BENCH_SECONDS (per
# run, default 6), BENCH_WRK_THREADS (default 4), BENCH_ROUNDS (runs of each, default
# 5), BENCH_PIN (1, the default where there are CPUs enough: both servers on the first
# BENCH_THREADS CPUs that the script may run on, wrk on the next BENCH_WRK_THREADS;
# 0: no pinning).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
THREADS=${BENCH_THREADS:-4}
CONNECTION_COUNTS=${BENCH_CONNECTIONS:-64 1000}
SECONDS_PER_RUN=${BENCH_SECONDS:-6}
ROUNDS=${BENCH_ROUNDS:-5}
WRK_THREADS=${BENCH_WRK_THREADS:-4}
NGINX=$(command -v nginx || echo /usr/sbin/nginx)
for program in wrk "$NGINX" python3; do
  command -v "$program" >/dev/null ||
    { echo "bench-service.sh: $program is missing (bash scripts/install-deps.sh test)" >&2; exit 1; }
done
ulimit -n 65536 2>/dev/null || ulimit -n "$(ulimit -Hn)"

# The service is asked for: a tree configured before Boost was installed keeps it off otherwise.
(cd "$ROOT" && cmake --preset release -DDIVOVIVAZEZO_BUILD_SERVICE=ON && cmake --build --preset release &&
  cmake --build --preset release --target shortcode_malloc_counter) >/dev/null
SERVICE=${BENCH_SERVICE:-$ROOT/build/release/service/shortcode-service}
COUNTER=$ROOT/build/release/service/libshortcode_malloc_counter.so
TOOL=$ROOT/build/release/tools/shortcode

WORK=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# The CPUs this script may run on (all of them, unless it was started pinned itself).
read -r -a cpus <<<"$(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
server_cpus=() wrk_cpus=() pinned="not pinned"
if [ "${BENCH_PIN:-1}" = 1 ] && command -v taskset >/dev/null && [ ${#cpus[@]} -ge $((THREADS + WRK_THREADS)) ]; then
  server_list=$(IFS=,; echo "${cpus[*]:0:THREADS}")
  wrk_list=$(IFS=,; echo "${cpus[*]:THREADS:WRK_THREADS}")
  server_cpus=(taskset -c "$server_list")
  wrk_cpus=(taskset -c "$wrk_list")
  pinned="both on CPUs $server_list, wrk on CPUs $wrk_list"
fi

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# wait_for PID SECONDS COMMAND...: until COMMAND succeeds; fails once PID has ended
# or the time is up.
wait_for() {
  local pid=$1 seconds=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    kill -0 "$pid" 2>/dev/null || return 1
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# The request of the library's own benchmark: a request code of 1536 characters, a
# licence code of 29, a machine id of 40 and a product name of 20.
request_code=$(python3 -c 'print("".join("ABCDEFGHJKLMNPQRSTUVWXYZ23456789"[i * 7 % 32] for i in range(1536)))')
address=$("$TOOL" --no-qr fno --request-code "$request_code" --license-code "LIC-2024-0001-AAAA-BBBB-CCCCC" \
  --machine-id "WS-0042-8C1645A3F2E0-4D7B-9A41-22F0E3D1" --product-name "Widget Pro 2024 Edit")
target=/${address#https://*/}
# The same request with one character of its last cipher block misread: it is
# deciphered whole, then its padding fails.
misread=$(python3 -c 'import sys; t = sys.argv[1]; c = t[-6]; print(t[:-6] + ("B" if c != "B" else "C") + t[-5:])' "$target")
# The same values sealed for a key of the run's own, which the service holds.
key_file=$WORK/service.key
public_key=$("$TOOL" keygen "$key_file" 2>/dev/null)
sealed_address=$("$TOOL" --no-qr fno --seal-to "$public_key" --request-code "$request_code" \
  --license-code "LIC-2024-0001-AAAA-BBBB-CCCCC" --machine-id "WS-0042-8C1645A3F2E0-4D7B-9A41-22F0E3D1" \
  --product-name "Widget Pro 2024 Edit")
sealed=/${sealed_address#https://*/}

# start_service LOG [ENV...]: starts the service in the background on a port of
# its choosing, sets started_port and started_pid.
start_service() {
  local log=$1
  shift
  # Emptied here, not by the background job's redirection, which may come after
  # the first look at it: an earlier run's line would be read.
  : >"$log"
  env "$@" "${server_cpus[@]}" "$SERVICE" --listen 127.0.0.1:0 --threads "$THREADS" --key "$key_file" 2>>"$log" &
  started_pid=$!
  pids+=($started_pid)
  local listening='listening on http://127\.0\.0\.1:[0-9]+"'
  wait_for "$started_pid" 60 grep -Eq "$listening" "$log" || { cat "$log" >&2; exit 1; }
  started_port=$(grep -Eo "$listening" "$log" | head -n 1 | sed -E 's/.*:([0-9]+)"$/\1/')
}

start_service "$WORK/service.log"
service_port=$started_port service_pid=$started_pid

# The same pages and headers as static files from nginx.
mkdir -p "$WORK/root" "$WORK/temp"
python3 - "$service_port" "$target" "$sealed" "$misread" "$WORK/root" <<'EOF'
import sys, urllib.error, urllib.request
port, good, sealed, bad, root = sys.argv[1:]
for target, name in ((good, "page"), (sealed, "sealed")):
    with urllib.request.urlopen("http://127.0.0.1:%s%s" % (port, target)) as response:
        assert response.status == 200, response.status
        open(root + "/" + name + ".html", "wb").write(response.read())
try:
    urllib.request.urlopen("http://127.0.0.1:%s%s" % (port, bad))
    raise AssertionError("the misread request was read")
except urllib.error.HTTPError as error:
    assert error.code == 400, error.code
    open(root + "/unreadable.html", "wb").write(error.read())
EOF
chmod -R a+rX "$WORK"  # nginx's workers run as another user when started by root
chmod 600 "$key_file"  # the service reads no key file that others may read

# write_nginx_conf PORT
write_nginx_conf() {
  local nginx_port=$1
  cat >"$WORK/nginx.conf" <<EOF
worker_processes $THREADS;
pid $WORK/nginx.pid;
error_log $WORK/nginx-error.log warn;
events { worker_connections 4096; }
http {
    client_body_temp_path $WORK/temp/body;
    proxy_temp_path $WORK/temp/proxy;
    fastcgi_temp_path $WORK/temp/fastcgi;
    uwsgi_temp_path $WORK/temp/uwsgi;
    scgi_temp_path $WORK/temp/scgi;
    access_log $WORK/nginx-access.log;
    server_tokens off;
    server {
        listen 127.0.0.1:$nginx_port;
        root $WORK/root;
        default_type "text/html; charset=utf-8";
        add_header Cache-Control no-store;
        add_header Referrer-Policy no-referrer;
        add_header X-Content-Type-Options nosniff;
        add_header Content-Security-Policy "default-src 'none'; style-src 'self'; img-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'";
        location = /page { try_files /page.html =404; }
        location = /sealed { try_files /sealed.html =404; }
        location = /unreadable { try_files /unreadable.html =404; }
    }
}
EOF
}

nginx_answers() { python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1], timeout=5)' "$1" 2>/dev/null; }

# nginx needs its port before it starts: one chosen free may have been taken
# meanwhile, and then nginx starts again on another.
for attempt in 1 2 3 4 5; do
  nginx_port=$(free_port)
  write_nginx_conf "$nginx_port"
  : >"$WORK/nginx-error.log"
  "${server_cpus[@]}" "$NGINX" -e "$WORK/nginx-error.log" -p "$WORK" -c "$WORK/nginx.conf" -g "daemon off;" &
  nginx_pid=$!
  pids+=($nginx_pid)
  wait_for "$nginx_pid" 60 nginx_answers "http://127.0.0.1:$nginx_port/page" && break
  if kill -0 "$nginx_pid" 2>/dev/null || ! grep -q "Address already in use" "$WORK/nginx-error.log" || [ $attempt = 5 ]; then
    cat "$WORK/nginx-error.log" >&2
    echo "bench-service.sh: nginx did not start" >&2
    exit 1
  fi
done

# CPU time (clock ticks, user and system) of a process and its children so far.
cpu_ticks() {
  local total=0 pid
  for pid in "$1" $(pgrep -P "$1" || true); do
    total=$((total + $(awk '{ print $14 + $15 }' "/proc/$pid/stat")))
  done
  echo "$total"
}

# run SERVER_PID URL CONNECTIONS: one wrk run after a short warm-up; prints
# "REQUESTS_PER_SECOND P50 P99 CPU_US_PER_REQUEST".
run() {
  local pid=$1 url=$2 connections=$3 before after requests threads=$WRK_THREADS
  [ "$threads" -le "$connections" ] || threads=$connections
  "${wrk_cpus[@]}" wrk -t"$threads" -c"$connections" -d1s "$url" >/dev/null
  before=$(cpu_ticks "$pid")
  "${wrk_cpus[@]}" wrk -t"$threads" -c"$connections" -d"${SECONDS_PER_RUN}s" --timeout 10s --latency "$url" \
    >"$WORK/wrk.out"
  after=$(cpu_ticks "$pid")
  if grep -q "Non-2xx" "$WORK/wrk.out" && [ "$url" = "${url%$misread}" ]; then
    cat "$WORK/wrk.out" >&2
    exit 1
  fi
  grep -h "Socket errors" "$WORK/wrk.out" | sed "s|^ *|$url: |" >&2 || true
  requests=$(awk '/requests in/ { print $1 }' "$WORK/wrk.out")
  awk -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" -v requests="$requests" '
    function us(text) {
      if (text ~ /us$/) return substr(text, 1, length(text) - 2) + 0
      if (text ~ /ms$/) return substr(text, 1, length(text) - 2) * 1000
      if (text ~ /s$/) return substr(text, 1, length(text) - 1) * 1000000
      return text + 0
    }
    /Requests\/sec:/ { rps = $2 } $1 == "50%" { p50 = us($2) } $1 == "99%" { p99 = us($2) }
    END { printf "%.0f %.0f %.0f %.2f\n", rps, p50, p99, ticks / hz * 1e6 / requests }' "$WORK/wrk.out"
}

pages=("page:$target:/page" "sealed:$sealed:/sealed" "unreadable:$misread:/unreadable")
for connections in $CONNECTION_COUNTS; do
  for page in "${pages[@]}"; do
    IFS=: read -r name service_path nginx_path <<<"$page"
    for round in $(seq "$ROUNDS"); do
      echo "$name, $connections connections, round $round of $ROUNDS ..." >&2
      echo "$(run "$service_pid" "http://127.0.0.1:$service_port$service_path" "$connections")" \
        "$(run "$nginx_pid" "http://127.0.0.1:$nginx_port$nginx_path" "$connections")" \
        >>"$WORK/$name-$connections.runs"
    done
  done
done
kill "$service_pid"
wait "$service_pid" || true

# Allocations per answer: a counted run less one that answers nothing, over the
# answers logged; sets counted and answers.
count_allocations() {
  local path=$1 log=$WORK/counted.log
  start_service "$log" LD_PRELOAD="$COUNTER" MALLOC_COUNTER_FILE="$WORK/allocations"
  [ -z "$path" ] || "${wrk_cpus[@]}" wrk -t1 -c8 -d1s "http://127.0.0.1:$started_port$path" >/dev/null
  kill "$started_pid"
  wait "$started_pid" || true
  counted=$(cat "$WORK/allocations")
  answers=$(grep -c '"status":' "$log" || true)
}
count_allocations ""
idle=$counted
for page in "${pages[@]}"; do
  IFS=: read -r name service_path _ <<<"$page"
  count_allocations "$service_path"
  python3 -c "print('%.1f' % (($counted - $idle) / $answers))" >"$WORK/$name.allocations"
done

nginx_version=$("$NGINX" -v 2>&1 | sed 's|.*nginx/||')
echo
echo "shortcode-service ($THREADS threads) and nginx $nginx_version ($THREADS workers), $pinned;" \
  "medians of $ROUNDS alternating runs of ${SECONDS_PER_RUN} s; ratios service / nginx, lowest to highest in brackets."
echo
echo "| Page | Connections | Server | Requests/s | p50 | p99 | CPU per request | Allocations per answer |"
echo "|---|---:|---|---:|---:|---:|---:|---:|"
for connections in $CONNECTION_COUNTS; do
  for page in "${pages[@]}"; do
    IFS=: read -r name _ _ <<<"$page"
    bytes=$(stat -c %s "$WORK/root/$name.html")
    python3 - "$WORK/$name-$connections.runs" "$name" "$bytes" "$connections" "$(cat "$WORK/$name.allocations")" <<'EOF'
import statistics, sys
runs, name, size, connections, allocations = sys.argv[1:]
rows = [[float(v) for v in line.split()] for line in open(runs) if line.strip()]
service, nginx = [r[:4] for r in rows], [r[4:] for r in rows]
def median(values, column):
    return statistics.median(v[column] for v in values)
def ms(us):
    return "%.2f ms" % (us / 1000)
label = "%s (%s bytes)" % ({"page": "200, FNO request opened", "sealed": "200, sealed FNO request opened",
                             "unreadable": "400, misread request"}[name], size)
for server, values, allocs in (("shortcode-service", service, allocations), ("nginx", nginx, "")):
    print("| %s | %s | %s | %.0f | %s | %s | %.1f us | %s |" % (label, connections, server, median(values, 0),
          ms(median(values, 1)), ms(median(values, 2)), median(values, 3), allocs))
def ratio(column):
    ratios = sorted(s[column] / n[column] for s, n in zip(service, nginx) if n[column])
    return "**%.2f** [%.2f-%.2f]" % (statistics.median(ratios), ratios[0], ratios[-1])
print("| %s | %s | ratio | %s | %s | %s | %s | |" % (label, connections, ratio(0), ratio(1), ratio(2), ratio(3)))
EOF
  done
done
