#!/usr/bin/env bash
# Builds a wheel of the binding with a shared library inside, offline, with the
# system's Python and its build front end (Debian: python3-build):
#   DIVOVIVAZEZO_SERVICE_URL=https://... build-wheel.sh LIBRARY OUT-DIR [PLATFORM]
# LIBRARY is libDIvOvivaZezo.so.1 (the wheel is for this machine's platform,
# linux_x86_64) or DIvOvivaZezo.dll (PLATFORM win_amd64); it is stripped on the way
# in. DIVOVIVAZEZO_SERVICE_URL is the service address the library was built with.
set -euo pipefail
[ $# -ge 2 ] && [ $# -le 3 ] || { echo "usage: build-wheel.sh LIBRARY OUT-DIR [PLATFORM]" >&2; exit 2; }
library=$1 out=$2 platform=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$library" ] || { echo "build-wheel.sh: no library $library" >&2; exit 1; }

# The build writes into its source directory: a copy, with the library beside the module.
stage=$(mktemp -d "${TMPDIR:-/tmp}/divovivazezo-wheel.XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp "$here/pyproject.toml" "$here/setup.py" "$here/README.md" "$here/../LICENSE.txt" "$stage/"
mkdir -p "$stage/src/divovivazezo"
cp "$here"/src/divovivazezo/*.py "$here/src/divovivazezo/py.typed" "$stage/src/divovivazezo/"
case $library in
  *.dll) name=DIvOvivaZezo.dll strip=x86_64-w64-mingw32-strip ;;
  *) name=libDIvOvivaZezo.so.1 strip=strip ;;
esac
"$strip" --strip-unneeded -o "$stage/src/divovivazezo/$name" "$library"

options=()
[ -z "$platform" ] || options+=("-C--build-option=--plat-name=$platform")
mkdir -p "$out"
if ! /usr/bin/python3 -m build --no-isolation --wheel --outdir "$out" "${options[@]}" "$stage" >"$stage/build.log" 2>&1; then
  cat "$stage/build.log" >&2
  echo "build-wheel.sh: the wheel of $library was not built" >&2
  exit 1
fi
tail -n 1 "$stage/build.log"
