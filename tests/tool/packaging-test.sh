#!/usr/bin/env bash
# `cmake --install` of the build tree puts the library, its header, the tool, the
# CMake package and the pkg-config file in place, and client programs build and
# run against them: examples/ through find_package, and the same client through
# pkg-config. Set by CTest: SHORTCODE, BUILD_DIR, SOURCE_DIR, PROJECT_VERSION,
# GENERATOR, CXX_COMPILER, CXX_FLAGS, LINKER_FLAGS, BUILD_TYPE.
source "$(dirname "$0")/support.sh"
: "${BUILD_DIR:?}" "${SOURCE_DIR:?}" "${PROJECT_VERSION:?}" "${CXX_COMPILER:?}"

prefix=$WORK/prefix
run_logged install.log "cmake --install" cmake --install "$BUILD_DIR" --prefix "$prefix"

pc_file=$(find "$prefix" -name DIvOvivaZezo.pc)
[ -n "$pc_file" ] || fail "no DIvOvivaZezo.pc installed"
libdir=$(dirname "$(dirname "$pc_file")")
for file in "$prefix/include/QRCodeHelper.h" "$prefix/bin/shortcode" "$libdir/libDIvOvivaZezo.so" \
  "$libdir/cmake/DIvOvivaZezo/DIvOvivaZezoConfig.cmake" "$libdir/cmake/DIvOvivaZezo/DIvOvivaZezoConfigVersion.cmake"; do
  [ -e "$file" ] || fail "not installed: ${file#"$prefix"/}"
done

# uses_installed_library PROGRAM: it loads the library from the prefix, not from the build tree.
uses_installed_library() {
  local loaded
  loaded=$(env -u LD_LIBRARY_PATH ldd "$1" | awk '/libDIvOvivaZezo/ { print $3 }')
  [ -n "$loaded" ] && [ "$(dirname "$(realpath "$loaded")")" = "$(realpath "$libdir")" ] ||
    fail "$1 does not load the installed library but [$loaded]"
}

# expect_client_works PROGRAM: the example client builds a request and opens it again.
expect_client_works() {
  local out
  out=$(env -u LD_LIBRARY_PATH "$1" "client request") || fail "$1 failed"
  expect_contains "$out" "QR code text: https://" "$1"
  expect_contains "$out" "payload: requestInfo:client request,identifyCode:$(identify_code "client request")" "$1"
}

# The installed tool finds the installed library by itself.
uses_installed_library "$prefix/bin/shortcode"
address=$(env -u LD_LIBRARY_PATH "$prefix/bin/shortcode" bitanswer "installed" 2>/dev/null) || fail "installed tool"
SHORTCODE="$prefix/bin/shortcode" run_tool open "$address"
expect_equal "$OUT" "requestInfo:installed,identifyCode:$(identify_code installed)" "installed tool opens its request"

# find_package(DIvOvivaZezo) from the installed CMake package.
run_logged example.log "configuring examples/ against the installed package" \
  cmake -S "$SOURCE_DIR/examples" -B "$WORK/example" ${GENERATOR:+-G "$GENERATOR"} \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" -DCMAKE_CXX_COMPILER="$CXX_COMPILER" \
  -DCMAKE_CXX_FLAGS="${CXX_FLAGS:-}" -DCMAKE_EXE_LINKER_FLAGS="${LINKER_FLAGS:-}"
run_logged example.log "building examples/" cmake --build "$WORK/example"
uses_installed_library "$WORK/example/activation_client"
expect_client_works "$WORK/example/activation_client"

# The same client through pkg-config, if it is there.
if command -v pkg-config >/dev/null; then
  export PKG_CONFIG_PATH="$(dirname "$pc_file")"
  expect_equal "$(pkg-config --modversion DIvOvivaZezo)" "$PROJECT_VERSION" "pkg-config --modversion"
  read -r -a pc_flags <<<"$(pkg-config --cflags --libs DIvOvivaZezo)"
  read -r -a extra_flags <<<"${CXX_FLAGS:-} ${LINKER_FLAGS:-}"
  "$CXX_COMPILER" -std=c++17 "${extra_flags[@]}" "$SOURCE_DIR/examples/activation_client.cpp" "${pc_flags[@]}" \
    -Wl,-rpath,"$libdir" -o "$WORK/pkg_config_client" || fail "building the client with pkg-config's flags"
  uses_installed_library "$WORK/pkg_config_client"
  expect_client_works "$WORK/pkg_config_client"
else
  echo "pkg-config is missing: the .pc file is not tried"
fi
echo "PASS: packaging"
