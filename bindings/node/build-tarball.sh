#!/usr/bin/env bash
# Packs the binding with npm, with the library inside:
#   DIVOVIVAZEZO_SERVICE_URL=https://... build-tarball.sh OUT-DIR LINUX-LIBRARY [WINDOWS-DLL]
# The tarball, divovivazezo-VERSION.tgz, holds native/linux-x64/libDIvOvivaZezo.so.1
# and, when WINDOWS-DLL is given, native/win32-x64/DIvOvivaZezo.dll; its description
# names the service address of the libraries.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../package-support.sh"
package_arguments build-tarball.sh "$@"

# The package's files as npm packs them, the libraries beside them.
stage=$(mktemp -d "${TMPDIR:-/tmp}/divovivazezo-npm.XXXXXX")
trap 'rm -rf "$stage"' EXIT
cp -r "$here/package.json" "$here/README.md" "$here/index.js" "$here/index.d.ts" "$here/lib" "$here/../LICENSE.txt" "$stage/"
mkdir -p "$stage/native/linux-x64"
strip_library "$linux" "$stage/native/linux-x64/libDIvOvivaZezo.so.1"
if [ -n "$windows" ]; then
  mkdir -p "$stage/native/win32-x64"
  strip_library "$windows" "$stage/native/win32-x64/DIvOvivaZezo.dll"
fi
DESCRIPTION="QR-code texts for offline licence activation and return, for the short-code service $address: \
the Node.js binding of the DIvOvivaZezo library, with the library for linux-x64${windows:+ and win32-x64}" \
  node -e '
    const fs = require("fs");
    const file = process.argv[1];
    const manifest = JSON.parse(fs.readFileSync(file, "utf8"));
    manifest.description = process.env.DESCRIPTION;
    delete manifest.scripts;
    fs.writeFileSync(file, JSON.stringify(manifest, null, 2) + "\n");
  ' "$stage/package.json"

mkdir -p "$out"
out=$(cd "$out" && pwd)
if ! (cd "$stage" && npm pack --quiet --pack-destination "$out" >"$stage/npm.log" 2>&1); then
  cat "$stage/npm.log" >&2
  echo "build-tarball.sh: the package was not packed" >&2
  exit 1
fi
echo "Packed $out/$(tail -n 1 "$stage/npm.log")"
