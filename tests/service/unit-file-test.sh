#!/usr/bin/env bash
# deploy/shortcode-service@.service as systemd reads it, on an instance of it with
# ExecStart pointing at the service of this build tree: systemd-analyze verify
# finds nothing, systemd-analyze security scores its exposure at 1.5 or less, and
# a stop may take as long as a forward and a request still arriving together.
# Usage: unit-file-test.sh UNIT SERVICE-BINARY; exit 77 without systemd-analyze.
set -euo pipefail
unit=$1 service=$2
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
grep -q '^ExecStart=/usr/bin/shortcode-service ' "$unit" || { echo "ExecStart is not /usr/bin/shortcode-service" >&2; exit 1; }
instance=$work/shortcode-service@8081.service
sed "s|^ExecStart=/usr/bin/shortcode-service |ExecStart=$service |" "$unit" >"$instance"
if ! output=$(timeout 60 systemd-analyze verify --man=no "$instance" 2>&1); then
  echo "$output" >&2
  exit 1
fi
# verify also warns without failing: any line about the unit is a fault here.
if grep -q 'shortcode-service@' <<<"$output"; then
  echo "$output" >&2
  exit 1
fi
echo "systemd-analyze verify: no findings"

# The threshold is in tenths.
if ! output=$(timeout 60 systemd-analyze security --offline=yes --threshold=15 --no-pager "$instance" 2>&1); then
  grep -E '✗|Overall' <<<"$output" >&2 || echo "$output" >&2
  echo "the unit's exposure is above 1.5" >&2
  exit 1
fi
grep 'Overall exposure level' <<<"$output"

grep -qx 'Type=notify' "$unit" || { echo "the unit is not Type=notify" >&2; exit 1; }
# The service's defaults, as its --help states them (a service without a stop
# timeout gives none).
help=$("$service" --help)
default_of() { tr '\n' ' ' <<<"$help" | grep -oP -- "$1 SECONDS .*?\(default \K[0-9]+(?=\))" | head -1; }
forward=$(default_of --forward-timeout)
stop=$(default_of --stop-timeout || true)
stop_timeout=$(sed -n 's/^TimeoutStopSec=\([0-9]*\)$/\1/p' "$unit")
[ -n "$forward" ] || { echo "no default of --forward-timeout in --help" >&2; exit 1; }
if [ -z "$stop_timeout" ] || [ "$stop_timeout" -lt $((forward + ${stop:-0})) ]; then
  echo "TimeoutStopSec=${stop_timeout:-(none)} is below --forward-timeout $forward s + --stop-timeout ${stop:-0} s" >&2
  exit 1
fi
echo "TimeoutStopSec=$stop_timeout: a forward ($forward s) and a request still arriving (${stop:-0} s) fit"
