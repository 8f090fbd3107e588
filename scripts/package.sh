#!/usr/bin/env bash
# Makes the release packages into build/packages/:
#   DIvOvivaZezo-VERSION-win64.zip   the Windows SDK, from the windows-x64 build tree
#   libdivovivazezo1_VERSION_ARCH.deb, libdivovivazezo-dev_..., shortcode_...
#                                    the Debian packages, from build/debian-packages
# A build tree that is already built (by the test stages) is used as it is.
# The service address of a release is set in each build tree's cache, e.g.
#   cmake --preset debian-packages -DDIVOVIVAZEZO_SERVICE_URL=https://activate.example.net
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}

bash scripts/install-deps.sh build tool windows packages
rm -rf build/packages

cmake --preset debian-packages
cmake --build --preset debian-packages -j "$JOBS"
cpack --preset debian

cmake --preset windows-x64
cmake --build --preset windows-x64 -j "$JOBS" --target DIvOvivaZezo
cpack --preset windows-zip

# CPack's staging folders.
rm -rf build/packages/_CPack_Packages
echo "Packages in build/packages:"
ls -l build/packages
