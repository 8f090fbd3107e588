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

# strip_library LIBRARY COPY: a copy without the symbols the loader does not need.
strip_library() {
  case $1 in
    *.dll) x86_64-w64-mingw32-strip --strip-unneeded -o "$2" "$1" ;;
    *) strip --strip-unneeded -o "$2" "$1" ;;
  esac
}
