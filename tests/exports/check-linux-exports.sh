#!/usr/bin/env bash
# Checks the dynamic symbol table of the built shared library: every line of the
# expected list (demangled signatures) is defined there, and nothing else is, not
# even a weak instantiation of the standard library or a symbol of the linker's
# own (the library's version script keeps those out).
#
# Usage: check-linux-exports.sh NM CXXFILT LIBRARY EXPECTED_LIST
set -euo pipefail

if [ $# -ne 4 ]; then
  echo "usage: $0 NM CXXFILT LIBRARY EXPECTED_LIST" >&2
  exit 2
fi
nm=$1 cxxfilt=$2 library=$3 expected_list=$4

table=$("$nm" -D --defined-only --format=posix "$library")
[ -n "$table" ] || { echo "FAIL: $nm lists no defined dynamic symbols in $library" >&2; exit 1; }

ours_mangled=()
while read -r name _; do
  [ -n "$name" ] && ours_mangled+=("$name")
done <<<"$table"

ours=$(printf '%s\n' "${ours_mangled[@]}" | "$cxxfilt" | LC_ALL=C sort -u)
expected=$(grep -v -e '^#' -e '^[[:space:]]*$' "$expected_list" | LC_ALL=C sort -u)

status=0
missing=$(LC_ALL=C comm -13 <(printf '%s\n' "$ours") <(printf '%s\n' "$expected"))
unexpected=$(LC_ALL=C comm -23 <(printf '%s\n' "$ours") <(printf '%s\n' "$expected"))
if [ -n "$missing" ]; then
  echo "FAIL: not exported (or not with this exact signature):"
  printf '%s\n' "$missing" | sed 's/^/  /'
  status=1
fi
if [ -n "$unexpected" ]; then
  echo "FAIL: exported but not part of the interface:"
  printf '%s\n' "$unexpected" | sed 's/^/  /'
  status=1
fi
# The plain function must carry its C name, not a C++ mangled one.
if ! printf '%s\n' "${ours_mangled[@]}" | grep -qx 'DecryptionAES_Export'; then
  echo "FAIL: DecryptionAES_Export is not exported under its undecorated name"
  status=1
fi

if [ $status -eq 0 ]; then
  echo "OK: $(printf '%s\n' "$expected" | wc -l) interface symbols exported, nothing else"
else
  echo
  echo "All defined dynamic symbols of $library:"
  "$nm" -D --defined-only "$library" | "$cxxfilt" | sed 's/^/  /'
fi
exit $status
