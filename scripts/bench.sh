#!/usr/bin/env bash
# Builds the benchmark (preset bench, in build/bench) and runs it twice: the
# library on its hardware paths (AES-NI, SHA extensions, PCLMULQDQ where the CPU
# has them) beside OpenSSL and zlib as they come; then the library's portable code
# (DIVOVIVAZEZO_CPU=generic) beside OpenSSL with AES-NI, SSSE3, AVX2 and the SHA
# extensions masked through OPENSSL_ia32cap, so that OpenSSL runs its own scalar
# AES and SHA-256. Then the openings each alone in a fresh process, by turns with
# Node (bench/node-opening.mjs, where Node 20.15 or later is found). Prints Markdown tables
# (bench/bench-report.py): each of the library's times beside the reference's in
# the same run; then, from the openings run alone, how their cost grows from a
# 1 KiB to a 1 MiB payload, and dvz_open beside Node.
#
# Usage: scripts/bench.sh [Google Benchmark options, e.g. --benchmark_filter=cbc]
# Environment: BENCH_REPETITIONS (default 7), BENCH_ROUNDS (rounds of the openings
# alone and Node's, default 7, 0 for none), NODE (default node).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
REPETITIONS=${BENCH_REPETITIONS:-7}
ROUNDS=${BENCH_ROUNDS:-7}
NODE=${NODE:-node}
# OPENSSL_ia32cap=~FIRST:~SECOND clears bits of OpenSSL's two capability words.
# First (CPUID 1: EDX low, ECX high): ECX bit 25 is AES-NI (57), ECX bit 9 is
# SSSE3 (41), which OpenSSL's vector-permutation AES and SIMD SHA-256 need.
# Second (CPUID 7: EBX low, ECX high): EBX bit 29 is the SHA extensions, EBX bit
# 5 is AVX2, on which OpenSSL would still run a vector SHA-256.
MASK="~0x200020000000000:~0x20000020"
AESNI_BIT=57
SSSE3_BIT=41
SHA_BIT=29
AVX2_BIT=5

LOAD_START=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)
(cd "$ROOT" && cmake --workflow --preset bench) >/dev/null
BENCH=$ROOT/build/bench/bench/divovivazezo_bench

OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT

# run NAME [VAR=VALUE]: one whole run into $OUT/NAME.json, every repetition kept.
run() {
  local name=$1
  shift
  echo "running the benchmark ($name)..." >&2
  if ! env -u OPENSSL_ia32cap -u DIVOVIVAZEZO_CPU "$@" "$BENCH" --benchmark_repetitions="$REPETITIONS" \
    --benchmark_display_aggregates_only=true --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.2 --benchmark_out="$OUT/$name.json" --benchmark_out_format=json \
    "${BENCH_ARGS[@]}" >"$OUT/$name.log" 2>&1; then
    cat "$OUT/$name.log" >&2
    exit 1
  fi
}

# capability_word NAME 1|2: one of the capability words that OpenSSL reports in that run.
capability_word() {
  sed -n 's/.*"openssl_cpu_settings": "OPENSSL_ia32cap=\(0x[0-9a-f]*\):\(0x[0-9a-f]*\).*/\'"$2"'/p' "$OUT/$1.json"
}

bit() { echo $(((${1} >> ${2}) & 1)); }

# The library's paths in that run: "aes=aesni|portable sha256=shani|portable crc32=pclmul|portable".
library_paths() {
  sed -n 's/.*"divovivazezo_paths": "\([^"]*\)".*/\1/p' "$OUT/$1.json"
}

# Node 20.15 or later, which has zlib.crc32.
node_usable() {
  local version
  version=$("$NODE" --version 2>/dev/null) || return 1
  version=${version#v}
  local major=${version%%.*} rest=${version#*.}
  local minor=${rest%%.*}
  [ "$major" -gt 20 ] || { [ "$major" -eq 20 ] && [ "$minor" -ge 15 ]; }
}

BENCH_ARGS=("$@")
run plain
run masked OPENSSL_ia32cap="$MASK" DIVOVIVAZEZO_CPU=generic

plain_first=$(capability_word plain 1)
plain_second=$(capability_word plain 2)
masked_first=$(capability_word masked 1)
masked_second=$(capability_word masked 2)
if [ -z "$masked_first" ] || [ -z "$masked_second" ] || [ "$(bit "$masked_first" $AESNI_BIT)" != 0 ] ||
  [ "$(bit "$masked_first" $SSSE3_BIT)" != 0 ] || [ "$(bit "$masked_second" $SHA_BIT)" != 0 ] ||
  [ "$(bit "$masked_second" $AVX2_BIT)" != 0 ]; then
  echo "bench.sh: OPENSSL_ia32cap=$MASK did not mask AES-NI, SSSE3, AVX2 and the SHA extensions" \
    "(OpenSSL reports ${masked_first:-nothing}:${masked_second:-nothing})" >&2
  exit 1
fi
if [ "$(library_paths masked)" != "aes=portable sha256=portable crc32=portable" ]; then
  echo "bench.sh: DIVOVIVAZEZO_CPU=generic did not give the portable paths ($(library_paths masked))" >&2
  exit 1
fi

# The openings again, each case alone in a fresh process (the heap of a long run
# depends on what ran before), by turns with Node's, ROUNDS times over.
ROUNDS_DIR=$OUT/rounds
mkdir -p "$ROUNDS_DIR"
ROUND_CASES=()
for size in 1024 1048576; do
  ROUND_CASES+=("opening_by_payload/ours/$size" "opening_by_payload/openssl/$size")
done
for size in 1024 16384 1048576; do
  ROUND_CASES+=("fno_address_opening/ours/$size" "fno_address_opening/openssl/$size")
done
node_note=""
run_node=0
if ! node_usable; then
  node_note="Node: skipped: \"$NODE\" is missing or older than 20.15, which has zlib.crc32 ($("$NODE" --version 2>/dev/null || echo "no version"))."
else
  run_node=1
  "$NODE" --version >"$ROUNDS_DIR/node-version.txt"
fi
if [ "$ROUNDS" -gt 0 ]; then
  echo "running the openings alone and Node by turns ($ROUNDS rounds)..." >&2
fi
for round in $(seq "$ROUNDS"); do
  for case in "${ROUND_CASES[@]}"; do
    if ! env -u DIVOVIVAZEZO_CPU -u OPENSSL_ia32cap "$BENCH" --benchmark_filter="^$case\$" \
      --benchmark_min_time=0.2 --benchmark_out="$ROUNDS_DIR/$round-${case//\//_}.json" \
      --benchmark_out_format=json >"$OUT/round.log" 2>&1; then
      cat "$OUT/round.log" >&2
      exit 1
    fi
  done
  if [ "$run_node" = 1 ] && ! "$NODE" "$ROOT/bench/node-opening.mjs" --min-time 0.2 >"$ROUNDS_DIR/$round-node.jsonl"; then
    echo "bench.sh: bench/node-opening.mjs failed" >&2
    exit 1
  fi
done

echo "Library paths as it comes: $(library_paths plain); with DIVOVIVAZEZO_CPU=generic: $(library_paths masked)"
echo "OpenSSL capability words as they come: $plain_first:$plain_second" \
  "(AES-NI $(bit "$plain_first" $AESNI_BIT), SSSE3 $(bit "$plain_first" $SSSE3_BIT)," \
  "SHA $(bit "$plain_second" $SHA_BIT), AVX2 $(bit "$plain_second" $AVX2_BIT))"
echo "OpenSSL capability words masked:       $masked_first:$masked_second (AES-NI 0, SSSE3 0, SHA 0, AVX2 0)," \
  "OPENSSL_ia32cap=$MASK"
echo "Load average at the start: $LOAD_START, at the end: $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo unknown)," \
  "$(nproc) processors; $REPETITIONS repetitions per case, $ROUNDS rounds of the openings alone."
[ -n "$node_note" ] && echo "$node_note"
echo
python3 "$ROOT/bench/bench-report.py" "$OUT/plain.json" "$OUT/masked.json" "$ROUNDS_DIR"
