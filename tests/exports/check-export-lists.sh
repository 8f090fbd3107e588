#!/bin/sh
# The other lists of the library's exports name what the export list names:
#   - src/exports/DIvOvivaZezo-msvc.def (MSVC builds): its C names, the lines of
#     the list that are not members of QRCodeHelper;
#   - debian/libdivovivazezo1.symbols: every symbol, each with the version that
#     brought it (a new export is added there with the version being made).
#   check-export-lists.sh SOURCE-DIR
set -eu
LC_ALL=C
export LC_ALL
source_dir=$1
list=$source_dir/tests/exports/interface-exports.txt
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

grep -v -e '^#' -e '^[[:space:]]*$' "$list" | sort -u >"$work/all"
grep -v '^QRCodeHelper::' "$work/all" >"$work/c-names"

sed -n '/^EXPORTS/,$p' "$source_dir/src/exports/DIvOvivaZezo-msvc.def" | sed '1d; s/^[[:space:]]*//; s/[[:space:]].*//' |
  grep -v -e '^;' -e '^$' | sort -u >"$work/msvc-def"
if ! diff -u "$work/c-names" "$work/msvc-def"; then
  echo "check-export-lists.sh: DIvOvivaZezo-msvc.def differs from the C names of $list (-: missing, +: extra)" >&2
  status=1
fi

# Symbols: 'NAME@Base VERSION' and '(c++)"NAME@Base" VERSION'.
symbols=$source_dir/debian/libdivovivazezo1.symbols
sed -n 's/^ (c++)"\(.*\)@Base" .*/\1/p; s/^ \([^ (][^ ]*\)@Base .*/\1/p' "$symbols" | sort -u >"$work/symbols"
if ! diff -u "$work/all" "$work/symbols"; then
  echo "check-export-lists.sh: $symbols differs from $list (-: missing, +: extra)" >&2
  status=1
fi
if grep -Ev '^( .*@Base"? [0-9]+\.[0-9]+\.[0-9]+$|libDIvOvivaZezo\.so\.1 |\* )' "$symbols"; then
  echo "check-export-lists.sh: lines of $symbols above without a version" >&2
  status=1
fi
[ $status -ne 0 ] || echo "DIvOvivaZezo-msvc.def and the symbols file name the $(wc -l <"$work/all") exports of the list"
exit $status
