#!/usr/bin/env bash
# Makes the bindings' packages of a release into OUT-DIR (default build/packages),
# each with the release's libraries inside (scripts/package.sh calls it):
#   divovivazezo-VERSION-py3-none-linux_x86_64.whl, divovivazezo-VERSION-py3-none-win_amd64.whl
#       the Python wheels (bindings/python/build-wheel.sh)
#   DIvOvivaZezo.Net.VERSION.nupkg
#       the NuGet package (bindings/dotnet/build-nupkg.sh)
#   divovivazezo-VERSION.tgz
#       the npm package (bindings/node/build-tarball.sh)
# Usage: package-bindings.sh [LINUX-LIBRARY WINDOWS-DLL [OUT-DIR]]
# By default the Linux library is the one in the runtime package
# libdivovivazezo1_*.deb of OUT-DIR, the DLL build/windows-x64's. The service
# address is DIVOVIVAZEZO_SERVICE_URL, which every library must carry; as for
# package.sh, the placeholder only with DIVOVIVAZEZO_TEST_BUILD=1.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -le 3 ] && [ $# -ne 1 ] || { echo "usage: package-bindings.sh [LINUX-LIBRARY WINDOWS-DLL [OUT-DIR]]" >&2; exit 2; }
out=${3:-build/packages}
source scripts/release-address.sh
release_service_address package-bindings.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/package-bindings.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ $# -ge 2 ]; then
  linux=$1 windows=$2
else
  debs=("$out"/libdivovivazezo1_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] ||
    { echo "package-bindings.sh: expected one runtime package libdivovivazezo1_*.deb in $out" >&2; exit 1; }
  dpkg-deb -x "${debs[0]}" "$work/runtime"
  linux=$(find "$work/runtime" -name 'libDIvOvivaZezo.so.*.*' -type f)
  windows=build/windows-x64/DIvOvivaZezo.dll
fi
for library in "$linux" "$windows"; do
  [ -f "$library" ] || { echo "package-bindings.sh: no library $library" >&2; exit 1; }
done

bash bindings/python/build-wheel.sh "$linux" "$out"
bash bindings/python/build-wheel.sh "$windows" "$out" win_amd64
bash bindings/dotnet/build-nupkg.sh "$out" "$linux" "$windows"
bash bindings/node/build-tarball.sh "$out" "$linux" "$windows"
