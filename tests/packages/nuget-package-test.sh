#!/usr/bin/env bash
# The NuGet package from PACKAGE_DIR alone: its files and metadata, then Mono as a
# Linux user of the package meets it: a client compiled against lib/net461 alone,
# run with the package's assembly and its .config beside it and the library only as
# the runtime package installs it, libDIvOvivaZezo.so.1 on the loader's search path,
# which the dllmap names; the win-x64 DLL needs no other beside it.
# WINDOWS_PACKAGES=0: a package without the win-x64 library.
source "$(dirname "$0")/support.sh"

nupkg=$(package_file "DIvOvivaZezo.Net.${PROJECT_VERSION}.nupkg")
package=$WORK/package
run_logged unzip.log "unzipping the package" unzip -q "$nupkg" -d "$package"

expected=(DIvOvivaZezo.Net.nuspec LICENSE.txt '[Content_Types].xml' _rels/.rels
  lib/net461/DIvOvivaZezo.Net.dll lib/net461/DIvOvivaZezo.Net.dll.config lib/net461/DIvOvivaZezo.Net.xml
  runtimes/linux-x64/native/libDIvOvivaZezo.so)
[ "${WINDOWS_PACKAGES:-1}" = 0 ] || expected+=(runtimes/win-x64/native/DIvOvivaZezo.dll)
printf '%s\n' "${expected[@]}" | sort >"$WORK/expected-files"
(cd "$package" && find . -type f ! -path './package/services/metadata/core-properties/*.psmdcp' |
  sed 's|^\./||' | sort) >"$WORK/files"
diff -u "$WORK/expected-files" "$WORK/files" >&2 || fail "the package's files differ (- expected, + found)"

manifest=$(cat "$package/DIvOvivaZezo.Net.nuspec")
expect_contains "$manifest" "<id>DIvOvivaZezo.Net</id>" "the package id"
expect_contains "$manifest" "<version>$PROJECT_VERSION</version>" "the package version"
address=$(expr "$manifest" : '.*<description>[^<]* for the short-code service \(https://[^ :<]*\(:[0-9]*\)\?\):') ||
  fail "the description names no service address"
expect_binding_address "$address" "the service address in the package's description"
native=$package/runtimes/linux-x64/native/libDIvOvivaZezo.so
expect_equal "$(objdump -p "$native" | awk '$1 == "SONAME" { print $2 }')" libDIvOvivaZezo.so.1 "the library's SONAME"
if [ "${WINDOWS_PACKAGES:-1}" != 0 ]; then
  expect_windows_library "$package/runtimes/win-x64/native/DIvOvivaZezo.dll" "$address" "the win-x64 library"
fi

# The program's folder, as a build copies the reference and its related files.
app=$WORK/app system=$WORK/system
mkdir "$app" "$system"
cp "$package"/lib/net461/DIvOvivaZezo.Net.dll "$package"/lib/net461/DIvOvivaZezo.Net.dll.config "$app/"
run_logged mcs.log "compiling the client against the package's assembly" \
  mcs -nologo -warnaserror+ -r:"$app/DIvOvivaZezo.Net.dll" -r:System.Core.dll -out:"$app/client.exe" \
  "$TESTS_DIR/clients/dotnet-client.cs"
cp "$native" "$system/libDIvOvivaZezo.so.1"
(cd "$WORK" && LD_LIBRARY_PATH=$system mono "$app/client.exe") >"$WORK/client.out" 2>&1 ||
  { cat "$WORK/client.out" >&2; fail "the client with libDIvOvivaZezo.so.1 on the loader's path"; }
expect_equal "$(cat "$WORK/client.out")" "$PROJECT_VERSION
$address
$system/libDIvOvivaZezo.so.1" "the client's version, service address and library"
echo "package checked: $(basename "$nupkg")"
