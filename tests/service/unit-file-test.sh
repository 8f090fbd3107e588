#!/usr/bin/env bash
# deploy/shortcode-service@.service as systemd reads it: systemd-analyze verify on an
# instance of it, with ExecStart pointing at the service of this build tree.
# Usage: unit-file-test.sh UNIT SERVICE-BINARY; exit 77 without systemd-analyze.
set -euo pipefail
unit=$1 service=$2
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
grep -q '^ExecStart=/usr/bin/shortcode-service ' "$unit" || { echo "ExecStart is not /usr/bin/shortcode-service" >&2; exit 1; }
sed "s|^ExecStart=/usr/bin/shortcode-service |ExecStart=$service |" "$unit" >"$work/shortcode-service@8081.service"
if ! output=$(timeout 60 systemd-analyze verify --man=no "$work/shortcode-service@8081.service" 2>&1); then
  echo "$output" >&2
  exit 1
fi
# verify also warns without failing: any line about the unit is a fault here.
if grep -q 'shortcode-service@' <<<"$output"; then
  echo "$output" >&2
  exit 1
fi
echo "systemd-analyze verify: no findings"
