#!/usr/bin/env bash
# Makes the release packages into build/packages/ (workflow presets):
#   libdivovivazezo1_VERSION_ARCH.deb, libdivovivazezo-dev_..., shortcode_...
#       the Debian packages (debian-packages: build/debian-packages, prefix /usr)
#   DIvOvivaZezo-VERSION-win64.zip
#       the Windows SDK (windows-sdk: the DLL of build/windows-x64)
#   the bindings' wheels, NuGet package and npm tarball, with the libraries of
#       the runtime package and the Windows SDK (scripts/package-bindings.sh)
# A build tree that is already built (by the test stages) is used as it is. The
# service address of a release is set in each build tree's cache first, e.g.
#   cmake --preset debian-packages -DDIVOVIVAZEZO_SERVICE_URL=https://activate.example.net
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${JOBS:-$(nproc)}

bash scripts/install-deps.sh build tool service windows packages
rm -rf build/packages
# The service is asked for: a tree configured before Boost was installed keeps it
# off otherwise (the workflow's configure keeps what is cached).
cmake --preset debian-packages -DDIVOVIVAZEZO_BUILD_SERVICE=ON >/dev/null
cmake --workflow --preset debian-packages
cmake --workflow --preset windows-sdk
DIVOVIVAZEZO_SERVICE_URL=$(sed -n 's/^DIVOVIVAZEZO_SERVICE_URL:STRING=//p' build/debian-packages/CMakeCache.txt) \
  bash scripts/package-bindings.sh
# CPack's staging folders.
rm -rf build/packages/_CPack_Packages
echo "Packages in build/packages:"
ls -l build/packages
