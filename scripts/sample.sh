#!/usr/bin/env bash
# Builds the library and the shortcode tool (preset release, in build/release), then
# prints a sample Bitanswer activation request address and draws its QR code.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build tool
cmake --workflow --preset release

echo
echo "A sample Bitanswer activation request, as the text of its QR code:"
build/release/tools/shortcode --qr bitanswer "SAMPLE-BITANSWER-REQUEST-0001"
echo
echo "Open it again with: build/release/tools/shortcode open ADDRESS   (more: build/release/tools/shortcode --help)"
