# Shared by the makers of the bindings' packages (sourced).
set -euo pipefail

# service_address LIBRARY: DIVOVIVAZEZO_SERVICE_URL, the address a package names,
# which must be the one LIBRARY was built for (the text dvz_service_address returns,
# NUL-terminated in the library's data); the maker stops otherwise.
service_address() {
  local address=${DIVOVIVAZEZO_SERVICE_URL:-}
  [[ $address =~ ^https://[A-Za-z0-9.-]+(:[0-9]+)?$ ]] ||
    { echo "set DIVOVIVAZEZO_SERVICE_URL to the service address that $1 was built with" >&2; return 1; }
  LC_ALL=C grep -qaP "\Q$address\E\x00" "$1" ||
    { echo "$1 was not built for the service address $address" >&2; return 1; }
  echo "$address"
}

# package_arguments MAKER ARGUMENT...: the arguments OUT-DIR LINUX-LIBRARY
# [WINDOWS-DLL] of a maker of a package of both libraries, in out, linux and
# windows, and the service address that both carry, in address.
package_arguments() {
  local maker=$1
  shift
  [ $# -ge 2 ] && [ $# -le 3 ] || { echo "usage: $maker OUT-DIR LINUX-LIBRARY [WINDOWS-DLL]" >&2; exit 2; }
  out=$1 linux=$2 windows=${3:-}
  address=$(service_address "$linux") || exit 1
  [ -z "$windows" ] || service_address "$windows" >/dev/null || exit 1
}

# strip_library LIBRARY COPY: a copy without the symbols the loader does not need.
strip_library() {
  case $1 in
    *.dll) x86_64-w64-mingw32-strip --strip-unneeded -o "$2" "$1" ;;
    *) strip --strip-unneeded -o "$2" "$1" ;;
  esac
}
