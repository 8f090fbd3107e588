#!/usr/bin/env bash
# The Windows SDK zip from build/packages alone: unpacked into an empty folder,
# it holds the SDK's files and the bindings' packages for Windows,
# its DLL imports DLLs of the system only, its README.txt names the service
# address of the build; client programs build against only its include/ and lib/,
# and run under Wine with its bin/ on the DLL search path:
#   - the example C++ client, built by mingw-w64 through the zip's CMake package;
#   - a C client and a client of divovivazezo.hpp built by mingw-w64 against
#     DIvOvivaZezo.dll.a;
#   - the same C client for the MSVC ABI (clang-cl, lld-link) through the zip's
#     CMake package, which gives it DIvOvivaZezo.lib, with no C runtime at all.
# The C clients run with bin/ alone on the DLL search path; the C++ clients also
# with the compiler's runtime DLLs, which are their own, not the SDK's.
source "$(dirname "$0")/support.sh"
: "${SERVICE_URL:?}"

zip=$(package_file "DIvOvivaZezo-${PROJECT_VERSION}-win64.zip")
mkdir "$WORK/unpacked"
run_logged unzip.log "unzip" unzip -q "$zip" -d "$WORK/unpacked"
sdk=$WORK/unpacked/DIvOvivaZezo-${PROJECT_VERSION}-win64
[ -d "$sdk" ] || fail "the zip has no folder DIvOvivaZezo-${PROJECT_VERSION}-win64"

# The SDK's files, and no file of the build outside them; the bindings' packages
# for Windows are those of build/packages (scripts/package.sh makes them first).
expected=(
  README.txt
  bin/DIvOvivaZezo.dll
  include/QRCodeHelper.h include/divovivazezo.h include/divovivazezo.hpp
  lib/DIvOvivaZezo.dll.a lib/DIvOvivaZezo.lib lib/DIvOvivaZezo.def
  lib/cmake/DIvOvivaZezo/DIvOvivaZezoConfig.cmake lib/cmake/DIvOvivaZezo/DIvOvivaZezoConfigVersion.cmake
  lib/cmake/DIvOvivaZezo/DIvOvivaZezoTargets.cmake lib/cmake/DIvOvivaZezo/DIvOvivaZezoTargets-release.cmake
  lib/pkgconfig/DIvOvivaZezo.pc
  licenses/README.txt licenses/DIvOvivaZezo.txt licenses/gcc-runtime.txt licenses/GPL-3.txt
  licenses/mingw-w64-runtime.txt
)
wheel=$(package_file "divovivazezo-${PROJECT_VERSION}-*-win_amd64.whl")
nupkg=$(package_file "DIvOvivaZezo.Net.${PROJECT_VERSION}.nupkg")
expected+=("bindings/$(basename "$wheel")" "bindings/$(basename "$nupkg")")
printf '%s\n' "${expected[@]}" | sort >"$WORK/expected-files"
(cd "$sdk" && find . -type f | sed 's|^\./||' | sort) >"$WORK/files"
diff -u "$WORK/expected-files" "$WORK/files" >&2 || fail "the zip's files differ from the SDK's (- expected, + found)"
for binding in "$wheel" "$nupkg"; do
  cmp -s "$binding" "$sdk/bindings/$(basename "$binding")" || fail "bindings/$(basename "$binding") is not the package"
done
grep -q $'\r$' "$sdk/README.txt" || fail "README.txt does not have Windows line ends"
expect_contains "$(tr -d '\r' <"$sdk/README.txt" | tr '\n' ' ')" "short-code service at $SERVICE_URL." \
  "README.txt's service address"
# The wheel that README.txt's pip line names (a shell on Windows expands no "*").
named_wheel=$(tr -d '\r' <"$sdk/README.txt" | sed -n 's/^Python: pip install bindings\\\([^ ]*\)$/\1/p')
[ -n "$named_wheel" ] && [ -f "$sdk/bindings/$named_wheel" ] ||
  fail "README.txt's pip line names no wheel in bindings/: '$named_wheel'"
grep -q "GCC RUNTIME LIBRARY EXCEPTION" "$sdk/licenses/gcc-runtime.txt" ||
  fail "licenses/gcc-runtime.txt does not hold the GCC Runtime Library Exception"
grep -q "winpthreads" "$sdk/licenses/mingw-w64-runtime.txt" || fail "licenses/mingw-w64-runtime.txt names no winpthreads"

# The DLL imports DLLs of the system only: the compiler's runtime is linked in.
run_logged imports.log "the DLL's imports" sh "$SOURCE_DIR/tests/windows/check-dll-tables.sh" imports \
  x86_64-w64-mingw32-objdump "$sdk/bin/DIvOvivaZezo.dll" "$SOURCE_DIR/tests/windows/dll-imports.txt"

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

# The C client for the MSVC ABI through the zip's CMake package: clang-cl stands in
# for MSVC (CMake sets MSVC for it) and lld-link for link.exe. With no Windows SDK
# here it uses no C runtime, only the three kernel32 functions of an import
# library made for the test.
msvc_request="zip MSVC request"
run_logged msvc-c-client.log "making kernel32.lib" \
  llvm-dlltool -m i386:x86-64 -d "$TESTS_DIR/clients/kernel32.def" -l "$WORK/kernel32.lib"
clang_cl=$(command -v clang-cl || command -v clang-cl-16 || command -v clang-cl-15 || command -v clang-cl-14) ||
  fail "no clang-cl (Debian: clang)"
run_logged msvc-c-client.log "configuring the C client with clang-cl against the zip's CMake package" \
  cmake -S "$TESTS_DIR/clients" -B "$WORK/msvc-c-client" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER="$clang_cl" -DCMAKE_LINKER=lld-link -DCMAKE_AR="$(command -v llvm-lib)" \
  -DCMAKE_RC_COMPILER=llvm-rc -DCMAKE_MT=llvm-mt -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY \
  -DCMAKE_C_STANDARD_LIBRARIES= -DCMAKE_PREFIX_PATH="$sdk" -DCLIENT_WITHOUT_CRT=ON \
  -DCLIENT_REQUEST_TEXT="$msvc_request" -DKERNEL32_LIBRARY="$WORK/kernel32.lib"
link_line=$(ninja -C "$WORK/msvc-c-client" -t commands c_client.exe | tail -n 1)
expect_contains "$link_line" "$sdk/lib/DIvOvivaZezo.lib" "the MSVC client's link line"
[[ $link_line != *DIvOvivaZezo.dll.a* ]] || fail "the MSVC client links DIvOvivaZezo.dll.a: $link_line"
run_logged msvc-c-client.log "building the C client with clang-cl and lld-link" cmake --build "$WORK/msvc-c-client"
cp "$WORK/msvc-c-client/c_client.exe" "$WORK/programs/msvc_c_client.exe"
imports=$(llvm-readobj --coff-imports "$WORK/programs/msvc_c_client.exe" | sed -n 's/^ *Name: \(.*\.dll\)$/\1/p' | sort | tr '\n' ' ')
expect_equal "$imports" "DIvOvivaZezo.dll kernel32.dll " "the DLLs that the MSVC-ABI client imports"

# Wine in a prefix of this test's own.
wine_dir=/usr/lib/wine
[ -x "$wine_dir/wine64" ] || fail "no $wine_dir/wine64 (Debian: wine64)"
export WINEPREFIX=$WORK/wine-prefix WINEDEBUG=-all WINEPATH=$sdk/bin
stop_wine() { "$wine_dir/wineserver" -k 2>/dev/null || true; "$wine_dir/wineserver" -w 2>/dev/null || true; }
trap 'stop_wine; cleanup_work' EXIT
run_logged wineboot.log "wineboot" "$wine_dir/wine64" wineboot --init
compiler_runtime=
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  compiler_runtime+=";$(dirname "$(realpath "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)")")"
done

# run_client CHECK NAME REQUEST-TEXT [DLL-PATH]: runs programs/NAME.exe under Wine
# (with REQUEST-TEXT as its argument and DLL-PATH, bin/ by default, as its DLL
# search path) and checks its output with CHECK.
run_client() {
  local out
  out=$(WINEPATH=${4:-$sdk/bin} "$wine_dir/wine64" "$WORK/programs/$2.exe" "$3" 2>"$WORK/$2.err" | tr -d '\r') ||
    { cat "$WORK/$2.err" >&2; echo "$out" >&2; fail "$2.exe failed under Wine"; }
  "$1" "$out" "$3" "$2"
  expect_contains "$out" "QR code text: $SERVICE_URL/" "$2"
  echo "$2: $(head -n 1 <<<"$out")"
}
run_client expect_client_output cxx_client "zip request" "$sdk/bin$compiler_runtime"
run_client expect_c_client_output mingw_c_client "zip C request"
run_client expect_c_client_output hpp_client "zip hpp request" "$sdk/bin$compiler_runtime"
run_client expect_c_client_output msvc_c_client "$msvc_request"
echo "PASS: Windows SDK zip"
