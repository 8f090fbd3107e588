#!/usr/bin/env bash
# Builds the benchmark (preset bench, in build/bench) and runs it twice: the
# library on its hardware paths (AES-NI, SHA extensions where the CPU has them)
# beside OpenSSL as it comes; then the library's portable code
# (DIVOVIVAZEZO_CPU=generic) beside OpenSSL with AES-NI and SSSE3 masked through
# OPENSSL_ia32cap, so that OpenSSL runs its own table-driven AES. Prints, as a
# Markdown table, each of the library's times as a ratio to OpenSSL's in the same
# run (below 1: the library is faster), and how the cost of an opening grows from
# a 1 KiB to a 1 MiB payload.
#
# Usage: scripts/bench.sh [Google Benchmark options, e.g. --benchmark_filter=cbc]
# Environment: BENCH_REPETITIONS (default 5).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
REPETITIONS=${BENCH_REPETITIONS:-5}
# Bits of the first capability word (CPUID 1: EDX low, ECX high): ECX bit 25 is
# AES-NI (57), ECX bit 9 is SSSE3 (41), which OpenSSL's vector-permutation AES
# needs. ":~0" keeps the second word, which OpenSSL would otherwise clear.
MASK="~0x200020000000000:~0"
AESNI_BIT=57
SSSE3_BIT=41

(cd "$ROOT" && cmake --workflow --preset bench) >/dev/null
BENCH=$ROOT/build/bench/bench/divovivazezo_bench

OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

# run NAME [VAR=VALUE]: one whole run into $OUT/NAME.json, medians only.
run() {
  local name=$1
  shift
  echo "running the benchmark ($name)..." >&2
  if ! env -u OPENSSL_ia32cap -u DIVOVIVAZEZO_CPU "$@" "$BENCH" --benchmark_repetitions="$REPETITIONS" \
    --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.2 --benchmark_out="$OUT/$name.json" --benchmark_out_format=json \
    "${BENCH_ARGS[@]}" >"$OUT/$name.log" 2>&1; then
    cat "$OUT/$name.log" >&2
    exit 1
  fi
}

# The capability word that OpenSSL itself reports in that run.
capability_word() {
  sed -n 's/.*"openssl_cpu_settings": "OPENSSL_ia32cap=\(0x[0-9a-f]*\).*/\1/p' "$OUT/$1.json"
}

bit() { echo $(((${1} >> ${2}) & 1)); }

# The library's paths in that run: "aes=aesni|portable sha256=shani|portable".
library_paths() {
  sed -n 's/.*"divovivazezo_paths": "\([^"]*\)".*/\1/p' "$OUT/$1.json"
}

# medians NAME: "benchmark-name nanoseconds" per line.
medians() {
  awk '
    /"name":/ { name = $0; sub(/.*"name": "/, "", name); sub(/".*/, "", name) }
    /"aggregate_name": "median"/ { median = 1 }
    /"cpu_time":/ { time = $2; sub(/,/, "", time) }
    /"time_unit":/ {
      unit = $2; gsub(/[",]/, "", unit)
      scale = unit == "us" ? 1e3 : unit == "ms" ? 1e6 : unit == "s" ? 1e9 : 1
      if (median) { sub(/_median$/, "", name); printf "%s %.6g\n", name, time * scale }
      median = 0
    }' "$OUT/$1.json"
}

BENCH_ARGS=("$@")
"$BENCH" --benchmark_list_tests "${BENCH_ARGS[@]}" >"$OUT/order.txt"
run plain
run masked OPENSSL_ia32cap="$MASK" DIVOVIVAZEZO_CPU=generic

plain_word=$(capability_word plain)
masked_word=$(capability_word masked)
if [ -z "$masked_word" ] || [ "$(bit "$masked_word" $AESNI_BIT)" != 0 ] || [ "$(bit "$masked_word" $SSSE3_BIT)" != 0 ]; then
  echo "bench.sh: OPENSSL_ia32cap=$MASK did not mask AES-NI and SSSE3 (OpenSSL reports ${masked_word:-nothing})" >&2
  exit 1
fi
if [ "$(library_paths masked)" != "aes=portable sha256=portable" ]; then
  echo "bench.sh: DIVOVIVAZEZO_CPU=generic did not give the portable paths ($(library_paths masked))" >&2
  exit 1
fi
echo "Library paths as it comes: $(library_paths plain); with DIVOVIVAZEZO_CPU=generic: $(library_paths masked)"
echo "OpenSSL capability word as it comes: $plain_word (AES-NI $(bit "$plain_word" $AESNI_BIT), SSSE3 $(bit "$plain_word" $SSSE3_BIT))"
echo "OpenSSL capability word masked:      $masked_word (AES-NI 0, SSSE3 0), OPENSSL_ia32cap=$MASK"
echo

medians plain >"$OUT/plain.txt"
medians masked >"$OUT/masked.txt"
awk '
  function key(name) { sub(/\/(ours|openssl)/, "", name); return name }
  function side(name) { return name ~ /\/ours/ ? "ours" : "openssl" }
  FNR == 1 { file++ }
  file == 1 { k = key($1); if (!(k in seen)) { seen[k] = 1; order[++n] = k }; next }
  { t[file - 1, side($1), key($1)] = $2 }
  function ns(x) { return x >= 1e6 ? sprintf("%.2f ms", x / 1e6) : x >= 1e3 ? sprintf("%.2f us", x / 1e3) : sprintf("%.1f ns", x) }
  function cell(r, s, k) { return ((r, s, k) in t) ? ns(t[r, s, k]) : "-" }
  function ratio(r, k) { return ((r, "ours", k) in t && (r, "openssl", k) in t) ? sprintf("%.2f", t[r, "ours", k] / t[r, "openssl", k]) : "-" }
  END {
    print "Times are medians of " reps " repetitions; a ratio is ours / OpenSSL within one run."
    print ""
    print "| Case | Ours, hardware paths | OpenSSL as it comes | Ratio | Ours, portable | OpenSSL, AES-NI and SSSE3 masked | Ratio |"
    print "|---|---:|---:|---:|---:|---:|---:|"
    for (i = 1; i <= n; i++) {
      k = order[i]
      printf "| %s | %s | %s | **%s** | %s | %s | **%s** |\n", k, cell(1, "ours", k), cell(1, "openssl", k), ratio(1, k),
             cell(2, "ours", k), cell(2, "openssl", k), ratio(2, k)
    }
    small = "opening_by_payload/1024"; large = "opening_by_payload/1048576"
    print ""
    print "Linearity: time of a 1 MiB opening / (1024 x time of a 1 KiB opening); 1.00 is linear."
    print ""
    print "| Opening | As it comes | Masked |"
    print "|---|---:|---:|"
    for (s = 0; s < 2; s++) {
      who = s == 0 ? "ours" : "openssl"
      printf "| %s |", who
      for (r = 1; r <= 2; r++) {
        if ((r, who, small) in t && (r, who, large) in t) printf " %.2f |", t[r, who, large] / (1024 * t[r, who, small])
        else printf " - |"
      }
      printf "\n"
    }
  }' reps="$REPETITIONS" "$OUT/order.txt" "$OUT/plain.txt" "$OUT/masked.txt"
