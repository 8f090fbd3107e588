#!/usr/bin/env bash
# The release packages (scripts/package.sh: the Debian packages and the Windows
# SDK zip, in build/packages), then their tests (test preset packages), each from
# the package alone. The Debian test installs the packages into this machine's
# /usr and removes them again, so it runs in this one stage of a run. The Windows
# build tree of the windows stage is used as it is.
source "$(dirname "$0")/common.sh"

bash scripts/package.sh
ctest --preset packages
