#!/usr/bin/env bash
# Every test of the project: installs what is missing, then runs each stage in
# scripts/stages/ in turn. A failing stage does not stop the later ones, but fails
# the whole run.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh all || exit 1

stages=(linux)
for stage in sanitizers valgrind windows packages fuzz; do
  [ -f "scripts/stages/$stage.sh" ] && stages+=("$stage")
done

declare -A outcome
failed=0
for stage in "${stages[@]}"; do
  echo
  echo "==== stage: $stage ===="
  start=$SECONDS
  if bash "scripts/stages/$stage.sh"; then
    outcome[$stage]="passed"
  else
    outcome[$stage]="FAILED"
    failed=1
  fi
  outcome[$stage]+=" ($((SECONDS - start)) s)"
done

echo
echo "==== summary ===="
for stage in "${stages[@]}"; do printf '%-12s %s\n' "$stage" "${outcome[$stage]}"; done
exit $failed
