#!/usr/bin/env bash
# The release packages (scripts/package.sh: the Debian source and binary packages
# and the Windows SDK zip, in build/packages), then their tests (test preset
# packages, configured by debian-packages), each from the packages alone. It is a
# test build: the packages carry the placeholder service address. The Debian test
# installs the packages onto this machine (autopkgtest's null runner) and purges
# them again, so it runs in this one stage of a run. The Windows build tree of the
# windows stage is used as it is.
source "$(dirname "$0")/common.sh"

export DIVOVIVAZEZO_TEST_BUILD=1
bash scripts/package.sh
cmake --preset debian-packages
ctest --preset packages
