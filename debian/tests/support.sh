# Shared by the tests in debian/tests (sourced; autopkgtest runs them from the
# source tree): the shell assertions of tests/support, a work folder, and what
# the installed packages say of themselves.
set -euo pipefail
WORK=${AUTOPKGTEST_TMP:-$(mktemp -d)}
source tests/support/assertions.sh

# The installed version, and the service address that the library's package
# names in its description.
VERSION=$(dpkg-query -W -f='${Version}' libdivovivazezo1)
SERVICE_URL=$(dpkg-query -W -f='${Description}' libdivovivazezo1 | grep -o 'https://[^ ]*[^ .]' | head -n 1)
[ -n "$SERVICE_URL" ] || fail "the description of libdivovivazezo1 names no service address"

# uses_system_library PROGRAM: it loads the library that libdivovivazezo1 installed.
uses_system_library() {
  local loaded packaged
  loaded=$(env -u LD_LIBRARY_PATH ldd "$1" | awk '/libDIvOvivaZezo/ { print $3 }')
  [ -n "$loaded" ] || fail "$1 does not find libDIvOvivaZezo"
  packaged=$(dpkg -L libdivovivazezo1 | grep '/libDIvOvivaZezo\.so\.1$')
  expect_equal "$(realpath "$loaded")" "$(realpath "$packaged")" "the library that $1 loads"
}

# expect_client_output OUTPUT REQUEST-TEXT WHAT: a client built a request for
# REQUEST-TEXT at the packaged address and opened it again.
expect_client_output() {
  expect_contains "$1" "QR code text: $SERVICE_URL/Activation/linuxActive?request=" "$3"
  expect_contains "$1" "payload: requestInfo:$2,identifyCode:$(identify_code "$2")" "$3"
}
