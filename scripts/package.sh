#!/usr/bin/env bash
# Makes the release packages into build/packages/:
#   divovivazezo_VERSION.dsc, divovivazezo_VERSION.tar.xz
#       the Debian source package (native), and from it, with dpkg-buildpackage:
#   libdivovivazezo1_VERSION_ARCH.deb, libdivovivazezo-dev_..., shortcode_...,
#   shortcode-service_..., their -dbgsym packages, and the .changes and .buildinfo
#   the bindings' wheels, NuGet package and npm tarball, with the libraries of
#       the runtime package and the Windows build (scripts/package-bindings.sh)
#   DIvOvivaZezo-VERSION-win64.zip
#       the Windows SDK (presets windows-sdk: the DLL of build/windows-x64), with
#       the bindings' packages for Windows
# The service address of the release comes from the environment:
#   DIVOVIVAZEZO_SERVICE_URL=https://activate.example.net bash scripts/package.sh
# Without one, or with the placeholder, it makes nothing, unless
# DIVOVIVAZEZO_TEST_BUILD=1 says the packages are only tested (the packages stage).
# A Windows build tree that the test stages have already built is used as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs

source scripts/release-address.sh
release_service_address package.sh
echo "Service address of the packages: $DIVOVIVAZEZO_SERVICE_URL"

bash scripts/install-deps.sh build tool service windows packages
packages=$PWD/build/packages
rm -rf "$packages"
mkdir -p "$packages"
work=$(mktemp -d "${TMPDIR:-/tmp}/package.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Debian: dpkg-buildpackage in a copy of the source tree (the files that git
# tracks, and new ones it does not ignore), which writes its packages beside it.
version=$(dpkg-parsechangelog -S Version)
debian=$PWD/build/debian
rm -rf "$debian"
mkdir -p "$debian/divovivazezo-$version"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] || [ -L "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$debian/divovivazezo-$version"
else
  tar --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$debian/divovivazezo-$version"
fi
(cd "$debian/divovivazezo-$version" && DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -us -uc >"$debian/dpkg-buildpackage.log" 2>&1) ||
  { tail -n 60 "$debian/dpkg-buildpackage.log" >&2; echo "package.sh: dpkg-buildpackage failed" \
    "(build/debian/dpkg-buildpackage.log)" >&2; exit 1; }
mv "$debian"/*.deb "$debian"/*.dsc "$debian"/*.tar.* "$debian"/*.changes "$debian"/*.buildinfo "$packages"/

# The DLL, then the bindings' packages with the packaged Linux library and the DLL
# stripped as the zip's, then the zip, which carries the bindings' for Windows.
cmake --preset windows-sdk
cmake --build --preset windows-sdk
dpkg-deb -x "$packages/libdivovivazezo1_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb" "$work/runtime"
x86_64-w64-mingw32-strip -o "$work/DIvOvivaZezo.dll" build/windows-x64/DIvOvivaZezo.dll
bash scripts/package-bindings.sh "$(find "$work/runtime" -name 'libDIvOvivaZezo.so.*.*' -type f)" \
  "$work/DIvOvivaZezo.dll" "$packages"
cpack --preset windows-sdk
# CPack's staging folders.
rm -rf "$packages/_CPack_Packages"

echo "Packages in build/packages:"
ls -l "$packages"
