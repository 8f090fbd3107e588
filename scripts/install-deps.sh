#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, skipping those
# already installed. Usage: install-deps.sh [GROUP...]; groups: build (default),
# tool, service, test, windows, packages, all.
set -euo pipefail

declare -A groups=(
  [build]="cmake ninja-build g++ pkg-config"
  [tool]="libqrencode-dev libpng-dev libcli11-dev pkg-config"
  [test]="clang libgtest-dev googletest libbenchmark-dev libssl-dev valgrind qemu-user libclang-rt-14-dev llvm zbar-tools libqrencode-dev libpng-dev libcli11-dev"
  [windows]="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 googletest llvm lld clang"
  [packages]="dpkg-dev fakeroot file lintian unzip binutils clang lld llvm pkg-config abigail-tools debhelper help2man autopkgtest"
  [service]="libboost-dev libsystemd-dev pkg-config"
)
# The bindings' tests: pytest, cryptography and an offline pip install; Mono.
groups[test]+=" python3-pytest python3-cryptography python3-cryptography-vectors python3-setuptools python3-wheel python3-venv mono-mcs mono-runtime"
# The service's tests: the load generator, nginx in front, a headless browser,
# systemd-analyze for the unit file and promtool (prometheus) for the metrics.
groups[test]+=" libboost-dev libsystemd-dev python3 wrk nginx openssl chromium chromium-driver python3-selenium fonts-dejavu-core systemd prometheus"

wanted=()
for group in "${@:-build}"; do
  if [ "$group" = all ]; then
    for g in "${!groups[@]}"; do wanted+=(${groups[$g]}); done
  elif [ -n "${groups[$group]:-}" ]; then
    wanted+=(${groups[$group]})
  else
    echo "install-deps.sh: unknown group '$group' (build, tool, service, test, windows, packages, all)" >&2
    exit 2
  fi
done

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
