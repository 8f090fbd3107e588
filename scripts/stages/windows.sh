#!/usr/bin/env bash
# The 64-bit Windows DLL cross-built with mingw-w64 (preset windows-x64), and the
# whole suite run under Wine in a prefix that the run makes and removes.
source "$(dirname "$0")/common.sh"

workflow windows-x64
