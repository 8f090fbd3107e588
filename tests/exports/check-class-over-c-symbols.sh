#!/bin/sh
# A client's object file compiled with DIVOVIVAZEZO_CLASS_OVER_C must reach the
# library through the C interface only: of the library's names, it references
# dvz_ functions and DecryptionAES_Export (also as __imp_ names of a DLL), and no
# member of the exported class QRCodeHelper.
#   check-class-over-c-symbols.sh NM OBJECT...
set -eu
nm=$1
shift
undefined=$("$nm" -u "$@" | awk 'NF { print $NF }')
if printf '%s\n' "$undefined" | grep -q 'QRCodeHelper'; then
  echo "check-class-over-c-symbols.sh: the object references the exported class:" >&2
  printf '%s\n' "$undefined" | grep 'QRCodeHelper' >&2
  exit 1
fi
ours=$(printf '%s\n' "$undefined" | sed 's/^__imp_//' | grep -E '^(dvz_|DecryptionAES_Export$)' | sort -u)
for name in dvz_bitanswer_address dvz_fno_address dvz_free DecryptionAES_Export; do
  printf '%s\n' "$ours" | grep -qx "$name" || { echo "check-class-over-c-symbols.sh: $name is not referenced" >&2; exit 1; }
done
echo "the client references only the C interface of the library: $(printf '%s\n' "$ours" | tr '\n' ' ')"
