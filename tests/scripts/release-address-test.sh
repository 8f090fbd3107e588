#!/usr/bin/env bash
# The service address of the release scripts (scripts/release-address.sh): the
# placeholder, or no address, only with DIVOVIVAZEZO_TEST_BUILD=1. Then
# scripts/package.sh and scripts/package-bindings.sh refuse, exit 2 and make
# nothing, where the address says so. The scripts run in a tree of their own that
# holds only them and cmake/ServiceUrl.cmake: one that went on would stop there,
# making nothing.
#   release-address-test.sh SOURCE-DIR
set -uo pipefail
source_dir=$1
placeholder=https://shortcode.example.com
failed=0
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir "$tree/scripts" "$tree/cmake"
cp "$source_dir"/scripts/{package.sh,package-bindings.sh,release-address.sh} "$tree/scripts/"
cp "$source_dir/cmake/ServiceUrl.cmake" "$tree/cmake/"
fail() {
  echo "FAILED: $1" >&2
  failed=1
}

# Each case: DIVOVIVAZEZO_TEST_BUILD|address (- for none)|the address exported, or "refused".
cases=(
  "|-|refused"
  "||refused"
  "|$placeholder|refused"
  "0|$placeholder|refused"
  "1|$placeholder|$placeholder"
  "1|-|$placeholder"
  "|https://activate.example.net|https://activate.example.net"
  "1|https://activate.example.net|https://activate.example.net"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r test_build address expected <<<"$entry"
  environment=(env -u DIVOVIVAZEZO_SERVICE_URL DIVOVIVAZEZO_TEST_BUILD="$test_build")
  [ "$address" = - ] || environment+=(DIVOVIVAZEZO_SERVICE_URL="$address")
  # shellcheck disable=SC2016
  output=$("${environment[@]}" bash -c 'source "$1/scripts/release-address.sh"
    release_service_address check; bash -c "echo \$DIVOVIVAZEZO_SERVICE_URL"' - "$tree" 2>&1)
  status=$?
  if [ "$expected" = refused ]; then
    [ $status -eq 2 ] && [[ $output == "check: no service address for the release: set DIVOVIVAZEZO_SERVICE_URL"* ]] ||
      fail "test build '$test_build', address '$address': not refused (exit $status): $output"
    for script in package.sh package-bindings.sh; do
      output=$("${environment[@]}" bash "$tree/scripts/$script" 2>&1)
      status=$?
      [ $status -eq 2 ] && [[ $output == "$script: no service address for the release"* ]] ||
        fail "$script, test build '$test_build', address '$address': exit $status: $output"
    done
  else
    [ $status -eq 0 ] && [ "$output" = "$expected" ] ||
      fail "test build '$test_build', address '$address': exit $status, '$output', expected '$expected'"
  fi
done
[ $failed -eq 0 ] && echo "release addresses: ${#cases[@]} cases as expected"
exit $failed
