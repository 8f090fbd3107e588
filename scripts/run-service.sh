#!/usr/bin/env bash
# Installs what the service needs, builds it (preset release, in build/release) and
# runs it in the foreground on 127.0.0.1:8080; arguments go to shortcode-service
# (for instance --forward http://127.0.0.1:9000/activate). Ctrl-C stops it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build tool service
# The service is asked for, not left to the default: a tree that sample.sh
# configured before Boost was installed keeps it off otherwise.
cmake --preset release -DDIVOVIVAZEZO_BUILD_SERVICE=ON >/dev/null
cmake --build --preset release --target shortcode-service >/dev/null
exec build/release/service/shortcode-service "$@"
