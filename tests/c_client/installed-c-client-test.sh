#!/usr/bin/env bash
# Installs this build tree into a temporary prefix and builds the C client of
# examples/c against it with gcc -std=c99 -pedantic, once through the CMake package
# and once through pkg-config; each program must link without the C++ runtime
# and build and open a request. Set by CTest: BUILD_DIR, SOURCE_DIR, C_COMPILER.
set -euo pipefail
: "${BUILD_DIR:?}" "${SOURCE_DIR:?}" "${C_COMPILER:?}"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/c-client-test.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
source "$(dirname "$0")/../support/assertions.sh"

# expect_client_works PROGRAM: no C++ runtime among its own needs; builds and opens a request.
expect_client_works() {
  local out
  if readelf -d "$1" | grep -q 'NEEDED.*libstdc++'; then fail "$1 needs libstdc++ itself"; fi
  out=$(LD_LIBRARY_PATH=$libdir "$1" "RC c99") || fail "$1 failed"
  [[ $out == *"QR code text: https://"* ]] || fail "$1 printed no address: [$out]"
  [[ $out == *"request code: RC c99"* ]] || fail "$1 did not open its request: [$out]"
  echo "$1: ${out%%$'\n'*}"
}

flags=(-std=c99 -pedantic -Wall -Wextra -Werror)
prefix=$WORK/prefix
run_logged install.log "cmake --install" cmake --install "$BUILD_DIR" --prefix "$prefix"
[ -f "$prefix/include/divovivazezo.h" ] || fail "divovivazezo.h is not installed"
pc_file=$(find "$prefix" -name DIvOvivaZezo.pc)
[ -n "$pc_file" ] || fail "no DIvOvivaZezo.pc installed"
libdir=$(dirname "$(dirname "$pc_file")")

run_logged cmake.log "configuring examples/c against the installed package" \
  cmake -S "$SOURCE_DIR/examples/c" -B "$WORK/cmake-client" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER="$C_COMPILER" -DCMAKE_C_FLAGS="${flags[*]}"
run_logged cmake.log "building examples/c" cmake --build "$WORK/cmake-client" --verbose
grep -q -e '-lstdc++' -e 'libstdc++' "$WORK/cmake.log" && fail "the C client's link names the C++ runtime"
expect_client_works "$WORK/cmake-client/request_client"

export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$pc_file")
read -r -a pc_flags <<<"$(pkg-config --cflags --libs DIvOvivaZezo)"
run_logged pkg-config.log "building the C client with pkg-config's flags" \
  "$C_COMPILER" "${flags[@]}" "$SOURCE_DIR/examples/c/request_client.c" "${pc_flags[@]}" -o "$WORK/pkg-config-client"
expect_client_works "$WORK/pkg-config-client"
echo "PASS: C client against the installed library"
