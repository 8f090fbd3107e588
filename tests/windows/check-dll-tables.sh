#!/bin/sh
# Compares a table of DIvOvivaZezo.dll, as objdump reads it on the build machine,
# with the list that a client may rely on.
#   check-dll-tables.sh exports OBJDUMP CXXFILT DLL EXPECTED
#     the names that the DLL exports, demangled (the complete-object and the
#     base-object entry points of a constructor or destructor count once)
#   check-dll-tables.sh imports OBJDUMP DLL EXPECTED
#     the DLLs that it imports
# EXPECTED holds one entry a line; lines starting with "#" are comments.
set -eu
LC_ALL=C
export LC_ALL

fail() {
  echo "check-dll-tables.sh: $*" >&2
  exit 1
}

mode=$1
objdump=$2
case $mode in
exports) cxxfilt=$3 dll=$4 expected=$5 ;;
imports) dll=$3 expected=$4 ;;
*) fail "unknown table '$mode' (exports, imports)" ;;
esac

headers=$("$objdump" -p "$dll") || fail "$objdump cannot read $dll"
actual=$(mktemp)
wanted=$(mktemp)
trap 'rm -f "$actual" "$wanted"' EXIT
grep -v -e '^#' -e '^[[:space:]]*$' "$expected" | sort -u >"$wanted"

case $mode in
exports)
  # Every entry of the address table must have a name: no export by ordinal alone.
  counts=$(printf '%s\n' "$headers" | sed -n '/^Number in:/{n;s/.*Table[[:space:]]*//p;n;s/.*Table[[:space:]]*//p;}')
  addresses=$(printf '%s\n' "$counts" | sed -n 1p)
  names=$(printf '%s\n' "$counts" | sed -n 2p)
  [ -n "$addresses" ] || fail "$dll has no export table"
  [ "$addresses" = "$names" ] || fail "$dll exports 0x$addresses entries but names only 0x$names"
  printf '%s\n' "$headers" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^[[:space:]]*$/s/^[[:space:]]*\[ *[0-9]*\] //p' |
    "$cxxfilt" | sort -u >"$actual"
  ;;
imports)
  printf '%s\n' "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort >"$actual"
  ;;
esac

if ! diff -u "$wanted" "$actual"; then
  fail "the $mode of $dll differ from $expected (lines with - are missing, with + unexpected)"
fi
echo "$dll: its $mode match $expected ($(wc -l <"$actual") entries)"
