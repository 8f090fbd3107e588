#!/usr/bin/env bash
# Builds the binding's NuGet package with Mono's compiler and nuget:
#   DIVOVIVAZEZO_SERVICE_URL=https://... build-nupkg.sh OUT-DIR LINUX-LIBRARY [WINDOWS-DLL]
# It holds lib/net461/ (the assembly, its XML documentation, and its .config, whose
# dllmap points Mono at libDIvOvivaZezo.so.1) and the native library of each
# runtime: runtimes/linux-x64/native/libDIvOvivaZezo.so and, when WINDOWS-DLL is
# given, runtimes/win-x64/native/DIvOvivaZezo.dll. Its version is the project
# file's, its description names the service address of the libraries.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../package-support.sh"
package_arguments build-nupkg.sh "$@"
version=$(sed -n 's|.*<Version>\(.*\)</Version>.*|\1|p' "$here/DIvOvivaZezo.Net.csproj")

# The package's files as they stand in it: nuget packs the whole folder.
stage=$(mktemp -d "${TMPDIR:-/tmp}/divovivazezo-nupkg.XXXXXX")
trap 'rm -rf "$stage"' EXIT
lib=$stage/package/lib/net461
mkdir -p "$lib" "$stage/package/runtimes/linux-x64/native"
mcs -nologo -target:library -warnaserror+ -nowarn:1591 -doc:"$lib/DIvOvivaZezo.Net.xml" \
  -out:"$lib/DIvOvivaZezo.Net.dll" "$here/DIvOvivaZezo.cs"
cp "$here/DIvOvivaZezo.Net.dll.config" "$lib/"
cp "$here/../LICENSE.txt" "$stage/package/"
strip_library "$linux" "$stage/package/runtimes/linux-x64/native/libDIvOvivaZezo.so"
if [ -n "$windows" ]; then
  mkdir -p "$stage/package/runtimes/win-x64/native"
  strip_library "$windows" "$stage/package/runtimes/win-x64/native/DIvOvivaZezo.dll"
fi

description="QR-code texts for offline licence activation and return, for the short-code service $address: \
the .NET binding of the DIvOvivaZezo library, with the library for linux-x64${windows:+ and win-x64}."
mkdir -p "$out"
# (nuget keeps its settings under HOME; a fresh one leaves the user's alone)
# nuget packs a manifest only under the file ending of its format.
manifest=$stage/DIvOvivaZezo.Net.nuspec
cp "$here/package-manifest.xml" "$manifest"
if ! HOME=$stage nuget pack "$manifest" -BasePath "$stage/package" -OutputDirectory "$out" \
  -Properties "version=$version;description=$description" -NoPackageAnalysis -NonInteractive >"$stage/nuget.log" 2>&1; then
  cat "$stage/nuget.log" >&2
  echo "build-nupkg.sh: the package was not built" >&2
  exit 1
fi
echo "Built $out/DIvOvivaZezo.Net.$version.nupkg"
