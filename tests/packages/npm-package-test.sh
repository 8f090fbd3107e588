#!/usr/bin/env bash
# The npm tarball from PACKAGE_DIR alone: its files and manifest, then an empty
# project that installs it (koffi from npm's cache, else the registry) and uses it,
# without DIVOVIVAZEZO_LIBRARY: the module loads the library the package carries,
# builds and opens requests, and reports the service address and the version that
# the manifest names; the win32-x64 DLL needs no other beside it.
# WINDOWS_PACKAGES=0: a tarball without the win32-x64 library.
source "$(dirname "$0")/support.sh"

tarball=$(package_file "divovivazezo-${PROJECT_VERSION}.tgz")
expected=(LICENSE.txt README.md index.d.ts index.js lib/library.js native/linux-x64/libDIvOvivaZezo.so.1 package.json)
[ "${WINDOWS_PACKAGES:-1}" = 0 ] || expected+=(native/win32-x64/DIvOvivaZezo.dll)
printf 'package/%s\n' "${expected[@]}" | sort >"$WORK/expected-files"
tar -tzf "$tarball" | sort >"$WORK/files"
diff -u "$WORK/expected-files" "$WORK/files" >&2 || fail "the tarball's files differ (- expected, + found)"

manifest() { tar -xzOf "$tarball" package/package.json | node -e "
  const manifest = JSON.parse(require('fs').readFileSync(0, 'utf8'));
  console.log($1)"; }
expect_equal "$(manifest 'manifest.name, manifest.version')" "divovivazezo $PROJECT_VERSION" "the package's name and version"
expect_equal "$(manifest 'JSON.stringify(manifest.dependencies)')" '{"koffi":"2.16.4"}' "the package's dependencies"
description=$(manifest 'manifest.description')
address=$(expr "$description" : '.* for the short-code service \(https://[^ :]*\(:[0-9]*\)\?\):') ||
  fail "the description names no service address: $description"
expect_binding_address "$address" "the service address in the package's description"
if [ "${WINDOWS_PACKAGES:-1}" != 0 ]; then
  tar -xzf "$tarball" -C "$WORK" package/native/win32-x64/DIvOvivaZezo.dll
  expect_windows_library "$WORK/package/native/win32-x64/DIvOvivaZezo.dll" "$address" "the win32-x64 library"
fi

# An empty project, and nothing of the build in its environment.
project=$WORK/project
mkdir "$project"
echo '{ "name": "client", "version": "1.0.0", "private": true }' >"$project/package.json"
clean=(env -u DIVOVIVAZEZO_LIBRARY -u NODE_PATH -u NODE_OPTIONS)
run_logged npm.log "npm install of the tarball" "${clean[@]}" npm install --prefix "$project" --prefer-offline \
  --no-audit --no-fund "$tarball"
cat >"$project/client.js" <<'JS'
const assert = require('assert/strict');
const path = require('path');
const dvz = require('divovivazezo');
const address = dvz.fnoAddress('RC-1', 'LC-2', 'host-7', 'Viewer Pro', dvz.Kind.RETURN);
const opened = dvz.openRequest(address);
assert.equal(opened.backend, dvz.Backend.FNO);
assert.equal(opened.kind, dvz.Kind.RETURN);
assert.deepEqual(opened.fields.machineId, Buffer.from('host-7'));
assert.throws(() => dvz.openRequest(address.slice(0, -4)), dvz.RequestError);
const beside = path.join(__dirname, 'node_modules', 'divovivazezo', 'native', 'linux-x64', 'libDIvOvivaZezo.so.1');
console.log(dvz.libraryPath() === beside);
console.log(dvz.serviceAddress(), dvz.libraryVersion());
JS
(cd "$project" && "${clean[@]}" node client.js) >"$WORK/client.out" 2>&1 ||
  { cat "$WORK/client.out" >&2; fail "the client in the project"; }
expect_equal "$(cat "$WORK/client.out")" "true
$address $PROJECT_VERSION" "the library the installed package loads, its service address and version"
echo "package checked: $(basename "$tarball")"
