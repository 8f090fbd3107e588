#!/usr/bin/env bash
# The Debian source package and its binary packages from build/packages alone:
# lintian --pedantic finds nothing that is not overridden with its reason; the
# control fields, the symbols file and the SONAME are right; each package names
# the service address in its description. Then, as root, autopkgtest runs the
# package's own tests (debian/tests) with its null runner, which installs the
# packages onto this machine; dpkg -r then leaves no file of theirs behind, and
# the purge no record. Other users skip the installing part.
source "$(dirname "$0")/support.sh"
: "${SERVICE_URL:?}"

packages=(shortcode-service shortcode libdivovivazezo-dev libdivovivazezo1)
changes=$(package_file "divovivazezo_${PROJECT_VERSION}_*.changes")
package_file "divovivazezo_${PROJECT_VERSION}.dsc" >/dev/null
package_file "divovivazezo_${PROJECT_VERSION}.tar.xz" >/dev/null
declare -A deb
for package in "${packages[@]}" libdivovivazezo1-dbgsym shortcode-dbgsym shortcode-service-dbgsym; do
  deb[$package]=$(package_file "${package}_${PROJECT_VERSION}_*.deb")
done

# Lintian on the source and the binaries, pedantic tags included: any tag that is
# not overridden fails (the overrides, with their reasons, are in debian/).
lintian --pedantic --fail-on error,warning,info,pedantic --display-info "$changes" >"$WORK/lintian.log" 2>&1 ||
  { cat "$WORK/lintian.log" >&2; fail "lintian reports tags"; }
grep -v "^running with root privileges" "$WORK/lintian.log" || true

# Control fields.
field() { dpkg-deb --field "${deb[$1]}" "$2"; }
for package in libdivovivazezo1 libdivovivazezo-dev; do
  expect_equal "$(field $package Multi-Arch)" same "Multi-Arch of $package"
done
for package in "${packages[@]}"; do
  expect_equal "$(field "$package" Version)" "$PROJECT_VERSION" "the version of $package"
  expect_contains "$(field "$package" Description | tr '\n' ' ' | tr -s ' ')" "short-code service at $SERVICE_URL." \
    "the service address in the description of $package"
done
expect_contains "$(field libdivovivazezo1 Depends)" "libstdc++6" "the library's dependencies (dpkg-shlibdeps)"
expect_contains "$(field libdivovivazezo-dev Depends)" "libdivovivazezo1 (= $PROJECT_VERSION)" \
  "the development package's dependencies"
for package in shortcode shortcode-service; do
  expect_contains "$(field $package Depends)" "libdivovivazezo1 (>= " "$package's dependencies"
done
expect_contains "$(field shortcode Depends)" "libqrencode4" "shortcode's dependencies"

# The symbols file, with the version that brought each symbol (the C++ names
# resolved to the mangled ones, both constructors of each).
dpkg-deb --ctrl-tarfile "${deb[libdivovivazezo1]}" | tar -xO ./symbols >"$WORK/symbols"
expect_equal "$(head -n 1 "$WORK/symbols")" "libDIvOvivaZezo.so.1 libdivovivazezo1 #MINVER#" "the symbols file"
for symbol in "DecryptionAES_Export@Base 1.0.0" "_ZN12QRCodeHelperC1Ev@Base 1.0.0" "_ZN12QRCodeHelperC2Ev@Base 1.0.0" \
  "dvz_open@Base 1.1.0"; do
  grep -qxF " $symbol" "$WORK/symbols" || fail "the symbols file has no line \"$symbol\""
done

# The SONAME of the library as packaged; its debugging information in -dbgsym.
mkdir "$WORK/runtime" "$WORK/dbgsym"
dpkg-deb -x "${deb[libdivovivazezo1]}" "$WORK/runtime"
dpkg-deb -x "${deb[libdivovivazezo1-dbgsym]}" "$WORK/dbgsym"
library=$(find "$WORK/runtime" -name 'libDIvOvivaZezo.so.*.*' -type f)
[ -n "$library" ] || fail "no libDIvOvivaZezo.so in ${deb[libdivovivazezo1]}"
soname=$(objdump -p "$library" | awk '$1 == "SONAME" { print $2 }')
expect_equal "$soname" libDIvOvivaZezo.so.1 "SONAME"
[ "$(readlink "$(dirname "$library")/$soname")" = "$(basename "$library")" ] || fail "no $soname link in the package"
build_id=$(readelf -n "$library" | awk '/Build ID:/ { print $3 }')
[ -f "$WORK/dbgsym/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug" ] ||
  fail "libdivovivazezo1-dbgsym has no debugging information for build ID $build_id"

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
for package in "${packages[@]}"; do dpkg-deb --fsys-tarfile "${deb[$package]}" | tar -t; done |
  sed 's|^\./|/|; s|/$||' | sort -u >"$WORK/contents"
while read -r path; do [ -z "$path" ] || [ -e "$path" ] || [ -L "$path" ] || echo "$path"; done <"$WORK/contents" \
  >"$WORK/new-paths"

# The package's own tests (debian/tests), from its source package, against these
# binary packages, installed onto this machine by the null runner.
status=0
autopkgtest --output-dir "$WORK/autopkgtest" "$changes" -- null >"$WORK/autopkgtest.log" 2>&1 || status=$?
if [ $status -ne 0 ]; then
  cat "$WORK/autopkgtest.log" >&2
  fail "autopkgtest exits $status"
fi
echo "autopkgtest:"
cat "$WORK/autopkgtest/summary"
for test in cmake-clients pkg-config-clients tool service; do
  grep -Eq "^$test +PASS" "$WORK/autopkgtest/summary" || fail "autopkgtest: $test did not pass"
done
grep -h "the installed unit:" "$WORK/autopkgtest/service-stdout" || true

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
