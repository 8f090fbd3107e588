#!/bin/sh
# The objects define every member of the exported class QRCodeHelper that the
# export list names: they were compiled with the class that the library exports,
# not with the inline one of its clients.
#   check-class-definitions.sh NM EXPORT-LIST OBJECT...
set -eu
nm=$1 list=$2
shift 2
defined=$("$nm" -C --defined-only "$@" | sed -n 's/^[0-9a-fA-F]* T //p' | sort -u)
missing=$(grep '^QRCodeHelper::' "$list" | while IFS= read -r member; do
  printf '%s\n' "$defined" | grep -qxF "$member" || printf '  %s\n' "$member"
done)
if [ -n "$missing" ]; then
  echo "check-class-definitions.sh: the objects do not define:" >&2
  printf '%s\n' "$missing" >&2
  exit 1
fi
echo "the objects define the $(grep -c '^QRCodeHelper::' "$list") members of the exported class"
