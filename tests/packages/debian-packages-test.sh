#!/usr/bin/env bash
# The Debian packages from build/packages alone: lintian finds no error in them,
# their dependencies and the library's SONAME are right, `dpkg -i` installs them
# into this machine, clients build against /usr with find_package and with
# pkg-config and run, the installed shortcode works, and `dpkg -r` leaves no file
# behind. Needs root (CI runs as root); other users skip it.
source "$(dirname "$0")/support.sh"

packages=(shortcode libdivovivazezo-dev libdivovivazezo1)
runtime_deb=$(package_file "libdivovivazezo1_${PROJECT_VERSION}_*.deb")
dev_deb=$(package_file "libdivovivazezo-dev_${PROJECT_VERSION}_*.deb")
tool_deb=$(package_file "shortcode_${PROJECT_VERSION}_*.deb")
debs=("$runtime_deb" "$dev_deb" "$tool_deb")

# Lintian: errors fail the test; the warnings that stay are listed in docs/releases.md.
lintian --fail-on error "${debs[@]}" >"$WORK/lintian.log" 2>&1 ||
  { cat "$WORK/lintian.log" >&2; fail "lintian reports errors"; }
grep -v "^running with root privileges" "$WORK/lintian.log" || true

# Control fields.
field() { dpkg-deb --field "$1" "$2"; }
expect_equal "$(field "$runtime_deb" Package)" libdivovivazezo1 "runtime package name"
expect_contains "$(field "$runtime_deb" Depends)" "libstdc++6" "the library's dependencies (dpkg-shlibdeps)"
expect_contains "$(field "$dev_deb" Depends)" "libdivovivazezo1 (= $PROJECT_VERSION)" "the development package's dependencies"
tool_depends=$(field "$tool_deb" Depends)
for dependency in "libdivovivazezo1 (= $PROJECT_VERSION)" libqrencode4 libc6; do
  expect_contains "$tool_depends" "$dependency" "shortcode's dependencies"
done
dpkg-deb --ctrl-tarfile "$runtime_deb" | tar -xO ./shlibs >"$WORK/shlibs"
expect_equal "$(cat "$WORK/shlibs")" "libDIvOvivaZezo 1 libdivovivazezo1 (>= $PROJECT_VERSION)" "shlibs of the runtime package"

# The SONAME of the library as packaged.
mkdir "$WORK/runtime"
dpkg-deb -x "$runtime_deb" "$WORK/runtime"
library=$(find "$WORK/runtime" -name 'libDIvOvivaZezo.so.*.*' -type f)
[ -n "$library" ] || fail "no libDIvOvivaZezo.so in $runtime_deb"
soname=$(objdump -p "$library" | awk '$1 == "SONAME" { print $2 }')
expect_equal "$soname" libDIvOvivaZezo.so.1 "SONAME"
[ "$(readlink "$(dirname "$library")/$soname")" = "$(basename "$library")" ] || fail "no $soname link in the package"

if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the packages are not installed"
  exit $SKIP
fi

# Other runs on this machine install the same packages: one at a time. Any
# earlier install goes first, and the packages go again however this test ends.
is_installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }
# known_to_dpkg PACKAGE: installed, or removed with its record kept (config-files).
known_to_dpkg() {
  local state
  state=$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != not-installed ]
}
lock_dir=/run/lock
[ -d "$lock_dir" ] || lock_dir=/tmp
exec 9>"$lock_dir/divovivazezo-debian-packages.lock"
flock 9
remove_packages() {
  local known=()
  for package in "${packages[@]}"; do
    if known_to_dpkg "$package"; then known+=("$package"); fi
  done
  [ ${#known[@]} -eq 0 ] || dpkg --purge "${known[@]}" >/dev/null
}
trap 'remove_packages; cleanup_work' EXIT
remove_packages

# Files and directories of the packages that are not on the machine before.
for deb in "${debs[@]}"; do dpkg-deb --fsys-tarfile "$deb" | tar -t; done | sed 's|^\./|/|; s|/$||' | sort -u >"$WORK/contents"
while read -r path; do [ -z "$path" ] || [ -e "$path" ] || [ -L "$path" ] || echo "$path"; done <"$WORK/contents" >"$WORK/new-paths"

run_logged dpkg-install.log "dpkg -i" dpkg -i "${debs[@]}"

# uses_system_library PROGRAM: it loads the library that the package installed.
arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
uses_system_library() {
  local loaded
  loaded=$(env -u LD_LIBRARY_PATH ldd "$1" | awk '/libDIvOvivaZezo/ { print $3 }')
  [ -n "$loaded" ] || fail "$1 does not find libDIvOvivaZezo"
  expect_equal "$(realpath "$loaded")" "$(realpath "/usr/lib/$arch/libDIvOvivaZezo.so.1")" "the library that $1 loads"
}

# find_package against /usr, with no hint where.
run_logged find-package.log "configuring examples/ against /usr" \
  env -u CMAKE_PREFIX_PATH cmake -S "$SOURCE_DIR/examples" -B "$WORK/find-package" -G Ninja -DCMAKE_BUILD_TYPE=Release
run_logged find-package.log "building examples/ against /usr" cmake --build "$WORK/find-package"
uses_system_library "$WORK/find-package/activation_client"
expect_client_output "$(env -u LD_LIBRARY_PATH "$WORK/find-package/activation_client" "debian request")" \
  "debian request" "the find_package client"

# pkg-config against /usr.
expect_equal "$(env -u PKG_CONFIG_PATH pkg-config --modversion DIvOvivaZezo)" "$PROJECT_VERSION" "pkg-config --modversion"
read -r -a pc_flags <<<"$(env -u PKG_CONFIG_PATH pkg-config --cflags --libs DIvOvivaZezo)"
run_logged pkg-config.log "building the client with pkg-config's flags" \
  c++ -std=c++17 "$SOURCE_DIR/examples/activation_client.cpp" "${pc_flags[@]}" -o "$WORK/pkg_config_client"
uses_system_library "$WORK/pkg_config_client"
expect_client_output "$(env -u LD_LIBRARY_PATH "$WORK/pkg_config_client" "pkg-config request")" \
  "pkg-config request" "the pkg-config client"

# Clients of the C interface, in C and through divovivazezo.hpp, with pkg-config.
run_logged pkg-config.log "building the C client with pkg-config's flags" \
  cc -std=c11 -Wall -Wextra -Wpedantic -Werror "$TESTS_DIR/clients/c-client.c" "${pc_flags[@]}" -o "$WORK/c_client"
uses_system_library "$WORK/c_client"
expect_c_client_output "$(env -u LD_LIBRARY_PATH "$WORK/c_client" "debian C request")" "debian C request" "the C client"
run_logged pkg-config.log "building the divovivazezo.hpp client with pkg-config's flags" \
  c++ -std=c++17 -Wall -Wextra -Wpedantic -Werror "$TESTS_DIR/clients/hpp-client.cpp" "${pc_flags[@]}" \
  -o "$WORK/hpp_client"
expect_c_client_output "$(env -u LD_LIBRARY_PATH "$WORK/hpp_client" "debian hpp request")" "debian hpp request" \
  "the divovivazezo.hpp client"

# The installed programs (the tool, and the service where it is built), on the
# PATH, with no RUNPATH.
[ "$(command -v shortcode)" = /usr/bin/shortcode ] || fail "shortcode is not /usr/bin/shortcode"
for program in $(dpkg -L shortcode | grep '^/usr/bin/'); do
  uses_system_library "$program"
  if readelf -d "$program" | grep -Eq 'RPATH|RUNPATH'; then fail "$program has a RUNPATH"; fi
done
address=$(env -u LD_LIBRARY_PATH shortcode --no-qr bitanswer "packaged tool" 2>"$WORK/tool.err") ||
  { cat "$WORK/tool.err" >&2; fail "shortcode bitanswer"; }
payload=$(env -u LD_LIBRARY_PATH shortcode open "$address" 2>"$WORK/tool.err") ||
  { cat "$WORK/tool.err" >&2; fail "shortcode open"; }
expect_equal "$payload" "requestInfo:packaged tool,identifyCode:$(identify_code "packaged tool")" "shortcode open"
if dpkg -L shortcode | grep -qx /usr/bin/shortcode-service; then
  usage=$(env -u LD_LIBRARY_PATH shortcode-service --help 2>&1) || fail "shortcode-service --help: $usage"
  expect_contains "$usage" "Usage: shortcode-service" "shortcode-service --help"
fi

# dpkg -r takes away every file and directory that the packages brought.
run_logged dpkg-remove.log "dpkg -r" dpkg -r "${packages[@]}"
left=()
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then left+=("$path"); fi
done <"$WORK/new-paths"
[ ${#left[@]} -eq 0 ] || fail "left after dpkg -r: ${left[*]}"
for package in "${packages[@]}"; do
  if is_installed "$package"; then fail "$package is still installed"; fi
done
# The removed packages keep only dpkg's record (for their maintainer scripts),
# which purging takes away.
run_logged dpkg-purge.log "dpkg --purge" dpkg --purge "${packages[@]}"
for package in "${packages[@]}"; do
  if known_to_dpkg "$package"; then fail "dpkg still knows $package after --purge"; fi
done
echo "PASS: Debian packages"
