#!/usr/bin/env bash
# The Windows SDK zip from build/packages alone: unpacked into an empty folder,
# it holds the SDK's files; client programs build against only its include/ and
# lib/, and run under Wine with only its bin/ on the DLL search path:
#   - the example C++ client, built by mingw-w64 through the zip's CMake package;
#   - a C client and a client of divovivazezo.hpp built by mingw-w64 against
#     DIvOvivaZezo.dll.a;
#   - the same C client built for the MSVC ABI (clang, lld-link) against
#     DIvOvivaZezo.lib, with no C runtime at all.
source "$(dirname "$0")/support.sh"

zip=$(package_file "DIvOvivaZezo-${PROJECT_VERSION}-win64.zip")
mkdir "$WORK/unpacked"
run_logged unzip.log "unzip" unzip -q "$zip" -d "$WORK/unpacked"
sdk=$WORK/unpacked/DIvOvivaZezo-${PROJECT_VERSION}-win64
[ -d "$sdk" ] || fail "the zip has no folder DIvOvivaZezo-${PROJECT_VERSION}-win64"

# The SDK's files, and no file of the build outside them.
expected=(
  README.txt
  bin/DIvOvivaZezo.dll bin/libstdc++-6.dll bin/libgcc_s_seh-1.dll bin/libwinpthread-1.dll
  include/QRCodeHelper.h include/divovivazezo.h include/divovivazezo.hpp
  lib/DIvOvivaZezo.dll.a lib/DIvOvivaZezo.lib lib/DIvOvivaZezo.def
  lib/cmake/DIvOvivaZezo/DIvOvivaZezoConfig.cmake lib/cmake/DIvOvivaZezo/DIvOvivaZezoConfigVersion.cmake
  lib/cmake/DIvOvivaZezo/DIvOvivaZezoTargets.cmake lib/cmake/DIvOvivaZezo/DIvOvivaZezoTargets-release.cmake
  lib/pkgconfig/DIvOvivaZezo.pc
)
printf '%s\n' "${expected[@]}" | sort >"$WORK/expected-files"
(cd "$sdk" && find . -type f | sed 's|^\./||' | sort) >"$WORK/files"
diff -u "$WORK/expected-files" "$WORK/files" >&2 || fail "the zip's files differ from the SDK's (- expected, + found)"
grep -q $'\r$' "$sdk/README.txt" || fail "README.txt does not have Windows line ends"

# Programs built here go to their own folder, away from bin/.
mkdir "$WORK/programs"
toolchain=$SOURCE_DIR/cmake/toolchains/mingw-w64-x86_64.cmake

# The example C++ client through find_package: the toolchain searches only the
# target's own tree, so the package is named by its folder.
run_logged cxx-client.log "configuring examples/ against the zip's CMake package" \
  cmake -S "$SOURCE_DIR/examples" -B "$WORK/cxx-client" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DDIvOvivaZezo_DIR="$sdk/lib/cmake/DIvOvivaZezo"
run_logged cxx-client.log "building examples/ with mingw-w64" cmake --build "$WORK/cxx-client"
cp "$WORK/cxx-client/activation_client.exe" "$WORK/programs/cxx_client.exe"

# The C client with mingw-w64, against the mingw import library.
run_logged mingw-c-client.log "building the C client with mingw-w64" \
  x86_64-w64-mingw32-gcc-posix -std=c11 -Wall -Wextra -Wpedantic -Werror -I"$sdk/include" \
  "$TESTS_DIR/clients/c-client.c" "$sdk/lib/DIvOvivaZezo.dll.a" -o "$WORK/programs/mingw_c_client.exe"

# The C++ client of divovivazezo.hpp with mingw-w64, against the mingw import library.
run_logged hpp-client.log "building the divovivazezo.hpp client with mingw-w64" \
  x86_64-w64-mingw32-g++-posix -std=c++17 -Wall -Wextra -Wpedantic -Werror -I"$sdk/include" \
  "$TESTS_DIR/clients/hpp-client.cpp" "$sdk/lib/DIvOvivaZezo.dll.a" -o "$WORK/programs/hpp_client.exe"

# The C client for the MSVC ABI: clang and lld-link against DIvOvivaZezo.lib. With
# no Windows SDK here it uses no C runtime, only the three kernel32 functions of an
# import library made for the test.
msvc_request="zip MSVC request"
run_logged msvc-c-client.log "making kernel32.lib" \
  llvm-dlltool -m i386:x86-64 -d "$TESTS_DIR/clients/kernel32.def" -l "$WORK/kernel32.lib"
run_logged msvc-c-client.log "compiling the C client for the MSVC ABI" \
  clang --target=x86_64-pc-windows-msvc -ffreestanding -fno-builtin -O1 -Wall -Wextra -Werror -I"$sdk/include" \
  -DCLIENT_WITHOUT_CRT -DCLIENT_REQUEST_TEXT="\"$msvc_request\"" -c "$TESTS_DIR/clients/c-client.c" \
  -o "$WORK/msvc_c_client.obj"
run_logged msvc-c-client.log "linking the C client with lld-link and DIvOvivaZezo.lib" \
  lld-link /nologo /subsystem:console /entry:ClientEntry /nodefaultlib "$WORK/msvc_c_client.obj" \
  "$sdk/lib/DIvOvivaZezo.lib" "$WORK/kernel32.lib" /out:"$WORK/programs/msvc_c_client.exe"
imports=$(llvm-readobj --coff-imports "$WORK/programs/msvc_c_client.exe" | sed -n 's/^ *Name: \(.*\.dll\)$/\1/p' | sort | tr '\n' ' ')
expect_equal "$imports" "DIvOvivaZezo.dll kernel32.dll " "the DLLs that the MSVC-ABI client imports"

# Wine in a prefix of this test's own, with only the zip's bin/ on the DLL path.
wine_dir=/usr/lib/wine
[ -x "$wine_dir/wine64" ] || fail "no $wine_dir/wine64 (Debian: wine64)"
export WINEPREFIX=$WORK/wine-prefix WINEDEBUG=-all WINEPATH=$sdk/bin
stop_wine() { "$wine_dir/wineserver" -k 2>/dev/null || true; "$wine_dir/wineserver" -w 2>/dev/null || true; }
trap 'stop_wine; cleanup_work' EXIT
run_logged wineboot.log "wineboot" "$wine_dir/wine64" wineboot --init

# run_client CHECK NAME REQUEST-TEXT: runs programs/NAME.exe under Wine (with
# REQUEST-TEXT as its argument) and checks its output with CHECK.
run_client() {
  local out
  out=$("$wine_dir/wine64" "$WORK/programs/$2.exe" "$3" 2>"$WORK/$2.err" | tr -d '\r') ||
    { cat "$WORK/$2.err" >&2; fail "$2.exe failed under Wine"; }
  "$1" "$out" "$3" "$2"
  echo "$2: $(head -n 1 <<<"$out")"
}
run_client expect_client_output cxx_client "zip request"
run_client expect_c_client_output mingw_c_client "zip C request"
run_client expect_c_client_output hpp_client "zip hpp request"
run_client expect_c_client_output msvc_c_client "$msvc_request"
echo "PASS: Windows SDK zip"
