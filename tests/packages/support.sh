# Shared by the package tests: a work folder, assertions and the library's
# identifyCode. Set by CTest: PACKAGE_DIR, SOURCE_DIR, PROJECT_VERSION, and for the
# release packages' tests SERVICE_URL (the service address of the packages).
set -euo pipefail
: "${PACKAGE_DIR:?}" "${SOURCE_DIR:?}" "${PROJECT_VERSION:?}"
TESTS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$TESTS_DIR/../support/assertions.sh"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/package-test.XXXXXX")
cleanup_work() { rm -rf "$WORK"; }
trap cleanup_work EXIT

# The one package file matching PATTERN in PACKAGE_DIR.
package_file() {
  local files
  files=("$PACKAGE_DIR"/$1)
  [ ${#files[@]} -eq 1 ] && [ -f "${files[0]}" ] || fail "expected one package $1 in $PACKAGE_DIR (scripts/package.sh makes them)"
  echo "${files[0]}"
}

# expect_client_output OUTPUT REQUEST-TEXT WHAT: the output of an example client,
# which prints the address it built and the payload it opened.
expect_client_output() {
  expect_contains "$1" "QR code text: https://" "$3"
  expect_contains "$1" "payload: requestInfo:$2,identifyCode:$(identify_code "$2")" "$3"
}

# expect_c_client_output OUTPUT REQUEST-TEXT WHAT: the output of the clients in
# clients/, which also name the library's version.
expect_c_client_output() {
  expect_client_output "$1" "$2" "$3"
  expect_contains "$1" "library: $PROJECT_VERSION" "$3"
}
