#!/usr/bin/env bash
# Benchmark, not a test: requests per second and p99 latency of shortcode-service
# opening a typical FNO request, beside Debian's nginx serving a static page of the
# same size (with the same headers) on the same machine, at the same concurrency and
# with the same number of threads / worker processes; prints a Markdown table with
# the ratio of the service's requests per second to nginx's.
#
# Builds preset release (build/release). Needs wrk and nginx (scripts/install-deps.sh test).
# Environment: BENCH_THREADS (service threads = nginx workers, default 4),
# BENCH_CONNECTIONS (default 64), BENCH_SECONDS (per run, default 6),
# BENCH_WRK_THREADS (default 4), BENCH_ROUNDS (runs of each, medians; default 5).
# BENCH_PIN=1 runs both servers on the same CPUs (the first BENCH_THREADS) and wrk on
# the next ones (on a machine shared with other work, pinning hurts more than it helps).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
THREADS=${BENCH_THREADS:-4}
CONNECTIONS=${BENCH_CONNECTIONS:-64}
SECONDS_PER_RUN=${BENCH_SECONDS:-6}
ROUNDS=${BENCH_ROUNDS:-5}
WRK_THREADS=${BENCH_WRK_THREADS:-4}
NGINX=$(command -v nginx || echo /usr/sbin/nginx)
for program in wrk "$NGINX" python3; do
  command -v "$program" >/dev/null ||
    { echo "bench-service.sh: $program is missing (bash scripts/install-deps.sh test)" >&2; exit 1; }
done

# The service is asked for: a tree configured before Boost was installed keeps it off otherwise.
(cd "$ROOT" && cmake --preset release -DDIVOVIVAZEZO_BUILD_SERVICE=ON && cmake --build --preset release) >/dev/null
SERVICE=$ROOT/build/release/service/shortcode-service
TOOL=$ROOT/build/release/tools/shortcode

WORK=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# BENCH_PIN=1: both servers on CPUs 0..THREADS-1, wrk on the next WRK_THREADS.
server_cpus=() wrk_cpus=()
if [ "${BENCH_PIN:-0}" = 1 ] && command -v taskset >/dev/null && [ "$(nproc)" -ge $((THREADS + WRK_THREADS)) ]; then
  server_cpus=(taskset -c "0-$((THREADS - 1))")
  wrk_cpus=(taskset -c "$THREADS-$((THREADS + WRK_THREADS - 1))")
fi

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# The request of the library's own benchmark: a request code of 1536 characters, a
# licence code of 29, a machine id of 40 and a product name of 20.
request_code=$(python3 -c 'print("".join("ABCDEFGHJKLMNPQRSTUVWXYZ23456789"[i * 7 % 32] for i in range(1536)))')
address=$("$TOOL" --no-qr fno --request-code "$request_code" --license-code "LIC-2024-0001-AAAA-BBBB-CCCCC" \
  --machine-id "WS-0042-8C1645A3F2E0-4D7B-9A41-22F0E3D1" --product-name "Widget Pro 2024 Edit")
target=/${address#https://*/}

service_port=$(free_port)
"${server_cpus[@]}" "$SERVICE" --listen "127.0.0.1:$service_port" --threads "$THREADS" 2>"$WORK/service.log" &
pids+=($!)
for _ in $(seq 100); do grep -q "listening on http:" "$WORK/service.log" && break; sleep 0.05; done

# The same page and headers as a static file from nginx.
mkdir -p "$WORK/root" "$WORK/temp"
python3 - "$service_port" "$target" "$WORK/root/page.html" <<'EOF'
import sys, urllib.request
with urllib.request.urlopen("http://127.0.0.1:%s%s" % (sys.argv[1], sys.argv[2])) as response:
    body = response.read()
    assert response.status == 200, response.status
open(sys.argv[3], "wb").write(body)
EOF
page_bytes=$(stat -c %s "$WORK/root/page.html")
chmod -R a+rX "$WORK"  # nginx's workers run as another user when started by root
nginx_port=$(free_port)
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
        location / {
            default_type "text/html; charset=utf-8";
            try_files /page.html =404;
            add_header Cache-Control no-store;
            add_header Referrer-Policy no-referrer;
            add_header X-Content-Type-Options nosniff;
            add_header Content-Security-Policy "default-src 'none'; style-src 'self'; img-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'";
        }
    }
}
EOF
"${server_cpus[@]}" "$NGINX" -e "$WORK/nginx-error.log" -p "$WORK" -c "$WORK/nginx.conf" -g "daemon off;" &
pids+=($!)
sleep 0.5

# run URL: prints "REQUESTS_PER_SECOND P99" of one wrk run after a short warm-up.
run() {
  "${wrk_cpus[@]}" wrk -t"$WRK_THREADS" -c"$CONNECTIONS" -d2s "$1" >/dev/null
  "${wrk_cpus[@]}" wrk -t"$WRK_THREADS" -c"$CONNECTIONS" -d"${SECONDS_PER_RUN}s" --latency "$1" >"$WORK/wrk.out"
  if grep -q "Non-2xx" "$WORK/wrk.out"; then cat "$WORK/wrk.out" >&2; exit 1; fi
  awk '/Requests\/sec:/ { rps = $2 } $1 == "99%" { p99 = $2 } END { print rps, p99 }' "$WORK/wrk.out"
}

# Rounds alternate between the two servers, so that a busy moment of a shared
# machine does not fall on one of them only; the medians are reported.
: >"$WORK/service.runs"
: >"$WORK/nginx.runs"
for round in $(seq "$ROUNDS"); do
  echo "round $round of $ROUNDS: shortcode-service ($THREADS threads), nginx ($THREADS workers) ..." >&2
  run "http://127.0.0.1:$service_port$target" >>"$WORK/service.runs"
  run "http://127.0.0.1:$nginx_port/Activation/FnoActive" >>"$WORK/nginx.runs"
done
median() { python3 - "$1" "$2" <<'EOF2'
import statistics, sys
column = int(sys.argv[2])
values = [line.split()[column] for line in open(sys.argv[1]) if line.strip()]
def seconds(text):
    for unit, scale in (("us", 1e-6), ("ms", 1e-3), ("s", 1.0)):
        if text.endswith(unit):
            return float(text[: -len(unit)]) * scale
    return float(text)
if column == 0:
    print("%.0f" % statistics.median(float(v) for v in values))
else:
    print("%.2f ms" % (statistics.median(seconds(v) for v in values) * 1000))
EOF2
}
service_rps=$(median "$WORK/service.runs" 0)
service_p99=$(median "$WORK/service.runs" 1)
nginx_rps=$(median "$WORK/nginx.runs" 0)
nginx_p99=$(median "$WORK/nginx.runs" 1)
ratio=$(python3 -c "print('%.2f' % ($service_rps / $nginx_rps))")

cat <<EOF
| Server ($CONNECTIONS connections, $THREADS threads / workers; medians of $ROUNDS runs) | Requests/s | p99 latency |
|---|---:|---:|
| shortcode-service, FNO request opened, page of $page_bytes bytes | $service_rps | $service_p99 |
| nginx $("$NGINX" -v 2>&1 | sed 's|.*nginx/||'), static page of $page_bytes bytes | $nginx_rps | $nginx_p99 |
| **ratio** (service / nginx) | **$ratio** | |
EOF
