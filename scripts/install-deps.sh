#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, skipping those
# already installed. Usage: install-deps.sh [--check] [GROUP...]; groups: build
# (default), tool, service, test, windows, packages, node, all. The group node is
# not Debian's: the Node.js binding's packages from npm (see install_node_packages).
# With --check it installs nothing: it names the Debian packages that are missing
# and exits 1, or exits 0.
set -euo pipefail
check=0
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi

declare -A groups=(
  [build]="cmake ninja-build g++ pkg-config"
  [tool]="libqrencode-dev libpng-dev libcli11-dev pkg-config"
  [test]="clang libgtest-dev googletest libbenchmark-dev libssl-dev valgrind qemu-user libclang-rt-14-dev llvm zbar-tools libqrencode-dev libpng-dev libcli11-dev"
  [windows]="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 googletest llvm lld clang libz-mingw-w64-dev"
  [packages]="dpkg-dev fakeroot file lintian unzip binutils clang lld llvm pkg-config abigail-tools debhelper help2man autopkgtest"
  [service]="libboost-dev libcli11-dev libsystemd-dev pkg-config"
)
# The bindings' tests: pytest, cryptography and an offline pip install; Mono.
groups[test]+=" python3-pytest python3-cryptography python3-cryptography-vectors python3-setuptools python3-wheel python3-venv mono-mcs mono-runtime"
# zlib: the second CRC-32 of the tests and the benchmark.
groups[test]+=" zlib1g-dev"
# The bindings' packages, made and tested by the test and the packages stages: the
# wheel (python3-build, checked with twine), the NuGet package (nuget under Mono).
bindings_packages="python3-build python3-setuptools python3-wheel python3-venv twine nuget mono-mcs mono-runtime file unzip"
groups[test]+=" $bindings_packages"
groups[packages]+=" $bindings_packages binutils-mingw-w64-x86-64"
# autopkgtest's null runner installs the dependencies of debian/tests onto the
# machine: all but the project's own packages come from here, so that purging
# those leaves the machine as it was.
groups[packages]+=" build-essential cmake pkg-config binutils systemd"
# The service's tests: the load generator, nginx in front, a headless browser,
# systemd-analyze for the unit file, promtool (prometheus) for the metrics, and
# Unicode's data, which the pages' table of invisible characters is checked against.
groups[test]+=" libboost-dev libsystemd-dev python3 wrk nginx openssl chromium chromium-driver python3-selenium fonts-dejavu-core systemd prometheus unicode-data"

# The Node.js binding's packages (koffi, as bindings/node/package-lock.json pins it)
# into bindings/node/node_modules, with npm, from npm's cache where it holds them;
# nothing when they are there already. Node.js and npm come with the machine (Debian's
# npm conflicts with the nodejs that the image has); without npm the Node.js tests
# are left out, as CMake says.
install_node_packages() {
  local binding
  binding=$(cd "$(dirname "$0")/../bindings/node" && pwd)
  if ! command -v npm >/dev/null; then
    echo "install-deps.sh: no npm command, so no packages for the Node.js binding" >&2
    return 0
  fi
  cmp -s <(sed -n '/"node_modules\//,$p' "$binding/package-lock.json") \
    <(sed -n '/"node_modules\//,$p' "$binding/node_modules/.package-lock.json" 2>/dev/null) && return 0
  echo "Installing the Node.js binding's packages (npm ci in bindings/node)"
  (cd "$binding" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error)
}

wanted=()
node=0
for group in "${@:-build}"; do
  if [ "$group" = all ]; then
    for g in "${!groups[@]}"; do wanted+=(${groups[$g]}); done
    node=1
  elif [ "$group" = node ]; then
    node=1
  elif [ -n "${groups[$group]:-}" ]; then
    wanted+=(${groups[$group]})
  else
    echo "install-deps.sh: unknown group '$group' (build, tool, service, test, windows, packages, node, all)" >&2
    exit 2
  fi
done

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ $check = 1 ]; then
  [ ${#missing[@]} -eq 0 ] && exit 0
  echo "not installed: ${missing[*]}"
  exit 1
fi
if [ ${#missing[@]} -eq 0 ]; then
  [ $node -eq 0 ] || install_node_packages
  exit 0
fi

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
[ $node -eq 0 ] || install_node_packages
