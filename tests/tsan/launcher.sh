#!/usr/bin/env bash
# Starts a test program of the ThreadSanitizer tree: launcher.sh PROBE PROGRAM [ARGS...]
# ThreadSanitizer of clang 14 cannot run under the wider address randomisation of
# newer kernels: it stops at start with "unexpected memory mapping". PROBE, an
# empty program built with ThreadSanitizer, shows whether this machine is one of
# them; there PROGRAM runs with randomisation off (setarch -R, which its own child
# processes inherit), elsewhere as it is.
set -u
probe=$1
shift
if [[ "$("$probe" 2>&1)" == *"unexpected memory mapping"* ]]; then
  exec setarch "$(uname -m)" -R "$@"
fi
exec "$@"
