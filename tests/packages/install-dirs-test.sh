#!/usr/bin/env bash
# Install directories below the prefix or absolute, as GNUInstallDirs allows: the
# project is built once (library and tool) and installed for each case below
# with `cmake --install --prefix`, a prefix other than the configured one. In each
# case the pkg-config file and the CMake package name the directories where the
# files went, clients built with either run, and the installed tool finds the
# installed library by itself.
source "$(dirname "$0")/support.sh"

build=$WORK/build
jobs=${JOBS:-$(nproc)}

# case NAME BINDIR LIBDIR INCLUDEDIR (a relative directory lies below the prefix).
cases=(
  "below-the-prefix bin lib64 include"
  "absolute-libdir bin $WORK/absolute-libdir/opt/lib64 include"
  "all-absolute $WORK/all-absolute/opt/bin $WORK/all-absolute/opt/lib $WORK/all-absolute/opt/include"
)

# full DIR PREFIX: where DIR lies for an install into PREFIX.
full() { if [[ $1 == /* ]]; then echo "$1"; else echo "$2/$1"; fi; }

# loads_library PROGRAM LIBDIR: PROGRAM loads the installed library from LIBDIR by itself.
loads_library() {
  local loaded
  loaded=$(env -u LD_LIBRARY_PATH ldd "$1" | awk '/libDIvOvivaZezo/ { print $3 }')
  [ -n "$loaded" ] || fail "$1 does not find libDIvOvivaZezo"
  expect_equal "$(dirname "$(realpath "$loaded")")" "$2" "the library that $(basename "$1") loads"
}

for entry in "${cases[@]}"; do
  read -r name bindir libdir includedir <<<"$entry"
  echo "---- $name: bin $bindir, lib $libdir, include $includedir"
  prefix=$WORK/$name/prefix
  run_logged "$name-build.log" "configuring for $name" \
    cmake -S "$SOURCE_DIR" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF \
    -DDIVOVIVAZEZO_BUILD_BENCHMARKS=OFF -DDIVOVIVAZEZO_BUILD_TOOL=ON -DDIVOVIVAZEZO_BUILD_SERVICE=OFF \
    -DCMAKE_INSTALL_PREFIX="$WORK/configured-prefix" \
    -DCMAKE_INSTALL_BINDIR="$bindir" -DCMAKE_INSTALL_LIBDIR="$libdir" -DCMAKE_INSTALL_INCLUDEDIR="$includedir"
  run_logged "$name-build.log" "building for $name" cmake --build "$build" -j "$jobs"
  run_logged "$name-install.log" "installing $name" cmake --install "$build" --prefix "$prefix"
  [ ! -e "$WORK/configured-prefix" ] || fail "$name: files went to the configured prefix"
  full_bindir=$(full "$bindir" "$prefix")
  full_libdir=$(full "$libdir" "$prefix")
  full_includedir=$(full "$includedir" "$prefix")
  for file in "$full_bindir/shortcode" "$full_libdir/libDIvOvivaZezo.so.1" "$full_includedir/QRCodeHelper.h" \
    "$full_libdir/pkgconfig/DIvOvivaZezo.pc" "$full_libdir/cmake/DIvOvivaZezo/DIvOvivaZezoConfig.cmake"; do
    [ -e "$file" ] || fail "$name: not installed: $file"
  done

  # The tool: RUNPATH relative to itself where both directories lie below the prefix.
  runpath=$(readelf -d "$full_bindir/shortcode" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  if [[ $bindir != /* && $libdir != /* ]]; then
    expect_equal "$runpath" "\$ORIGIN/../$libdir" "$name: the tool's RUNPATH"
  fi
  loads_library "$full_bindir/shortcode" "$full_libdir"
  address=$(env -u LD_LIBRARY_PATH "$full_bindir/shortcode" --no-qr bitanswer "$name" 2>"$WORK/tool.err") ||
    { cat "$WORK/tool.err" >&2; fail "$name: the installed tool"; }
  expect_contains "$address" "request=" "$name: the installed tool's address"

  # pkg-config: its directories are where the files are.
  export PKG_CONFIG_PATH=$full_libdir/pkgconfig
  expect_equal "$(realpath -m "$(pkg-config --variable=libdir DIvOvivaZezo)")" "$full_libdir" "$name: pkg-config libdir"
  expect_equal "$(realpath -m "$(pkg-config --variable=includedir DIvOvivaZezo)")" "$full_includedir" \
    "$name: pkg-config includedir"
  read -r -a pc_flags <<<"$(pkg-config --cflags --libs DIvOvivaZezo)"
  run_logged "$name-pkg-config.log" "$name: building the client with pkg-config's flags" \
    c++ -std=c++17 "$SOURCE_DIR/examples/activation_client.cpp" "${pc_flags[@]}" -Wl,-rpath,"$full_libdir" \
    -o "$WORK/$name/pkg_config_client"
  expect_client_output "$(env -u LD_LIBRARY_PATH "$WORK/$name/pkg_config_client" "$name")" "$name" \
    "$name: the pkg-config client"

  # The CMake package.
  run_logged "$name-find-package.log" "$name: configuring examples/" \
    cmake -S "$SOURCE_DIR/examples" -B "$WORK/$name/find-package" -G Ninja \
    -DDIvOvivaZezo_DIR="$full_libdir/cmake/DIvOvivaZezo"
  run_logged "$name-find-package.log" "$name: building examples/" cmake --build "$WORK/$name/find-package"
  loads_library "$WORK/$name/find-package/activation_client" "$full_libdir"
  expect_client_output "$(env -u LD_LIBRARY_PATH "$WORK/$name/find-package/activation_client" "$name")" "$name" \
    "$name: the find_package client"
done
echo "PASS: install directories"
