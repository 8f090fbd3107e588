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

# expect_binding_address ADDRESS WHAT: the service address that a binding's package
# names is the release's (SERVICE_URL, where the test is given it).
expect_binding_address() {
  [ -z "${SERVICE_URL:-}" ] || expect_equal "$1" "$SERVICE_URL" "$2"
}

# expect_windows_library DLL ADDRESS WHAT: the DLL that a binding's package carries
# alone is 64-bit, imports nothing but DLLs of the system (the compiler's runtime
# is linked in), and was built for ADDRESS.
expect_windows_library() {
  expect_contains "$(file -b "$1")" "PE32+ executable (DLL)" "$3"
  expect_contains "$(file -b "$1")" "x86-64" "$3"
  run_logged imports.log "the imports of $3" sh "$SOURCE_DIR/tests/windows/check-dll-tables.sh" imports \
    x86_64-w64-mingw32-objdump "$1" "$SOURCE_DIR/tests/windows/dll-imports.txt"
  grep -qaF "$2" "$1" || fail "$3 was not built for $2"
}
