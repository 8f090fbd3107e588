# Sourced by the scripts that make release packages. The service address of the
# release is DIVOVIVAZEZO_SERVICE_URL; without one, or with the placeholder of
# cmake/ServiceUrl.cmake, they make nothing, unless DIVOVIVAZEZO_TEST_BUILD=1 says
# that the packages are only tested: then the placeholder stands.
#   release_service_address SCRIPT-NAME: exports DIVOVIVAZEZO_SERVICE_URL, or exits 2
release_service_address() {
  local placeholder
  placeholder=$(sed -n 's/^set(DIVOVIVAZEZO_PLACEHOLDER_SERVICE_URL "\(.*\)")$/\1/p' \
    "$(dirname "${BASH_SOURCE[0]}")/../cmake/ServiceUrl.cmake")
  if [ -z "${DIVOVIVAZEZO_SERVICE_URL:-}" ] || [ "$DIVOVIVAZEZO_SERVICE_URL" = "$placeholder" ]; then
    if [ "${DIVOVIVAZEZO_TEST_BUILD:-}" != 1 ]; then
      echo "$1: no service address for the release: set DIVOVIVAZEZO_SERVICE_URL (for example" \
        "DIVOVIVAZEZO_SERVICE_URL=https://activate.example.net), or DIVOVIVAZEZO_TEST_BUILD=1 for packages" \
        "with the placeholder $placeholder that are only tested" >&2
      exit 2
    fi
    DIVOVIVAZEZO_SERVICE_URL=$placeholder
  fi
  export DIVOVIVAZEZO_SERVICE_URL
}
