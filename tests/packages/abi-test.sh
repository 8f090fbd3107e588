#!/usr/bin/env bash
# The ABI gate: the library of the Debian package, read with the debugging
# information of its -dbgsym package (it is built with -g), against the ABI
# baseline of the 1.1.0 release (abi/libDIvOvivaZezo-1.1.0.abi): abidiff
# --no-added-syms finds no change at all but added functions and variables (of
# the types that the public headers define: abi/libDIvOvivaZezo.abignore).
# Then the check must fail on a planted incompatible change: the library built
# again from a copy of the source whose QRCodeHelper has one more int member.
source "$(dirname "$0")/support.sh"

baseline=$SOURCE_DIR/abi/libDIvOvivaZezo-1.1.0.abi
abidiff=(abidiff --no-added-syms --suppressions "$SOURCE_DIR/abi/libDIvOvivaZezo.abignore")
runtime_deb=$(package_file "libdivovivazezo1_${PROJECT_VERSION}_*.deb")
dbgsym_deb=$(package_file "libdivovivazezo1-dbgsym_${PROJECT_VERSION}_*.deb")
mkdir "$WORK/root"
dpkg-deb -x "$runtime_deb" "$WORK/root"
dpkg-deb -x "$dbgsym_deb" "$WORK/root"
library=$(find "$WORK/root" -name 'libDIvOvivaZezo.so.*.*' -type f)
[ -n "$library" ] || fail "no libDIvOvivaZezo.so in $runtime_deb"

# Without debugging information abidiff compares symbols alone, and passes: the
# class must be read with its layout.
abidw -d "$WORK/root/usr/lib/debug" "$library" >"$WORK/packaged.abi" 2>"$WORK/abidw.log" ||
  { cat "$WORK/abidw.log" >&2; fail "abidw of the packaged library"; }
grep -q "<class-decl name='QRCodeHelper' size-in-bits='256'" "$WORK/packaged.abi" ||
  fail "abidw does not read QRCodeHelper's layout from the -dbgsym package"
status=0
"${abidiff[@]}" "$baseline" "$WORK/packaged.abi" >"$WORK/abidiff.log" 2>&1 || status=$?
if [ $status -ne 0 ]; then
  cat "$WORK/abidiff.log" >&2
  fail "abidiff --no-added-syms of the packaged library against the 1.1.0 baseline exits $status"
fi
# What it left out (abidiff exits 4 when anything was added).
added=$({ abidiff --suppressions "$SOURCE_DIR/abi/libDIvOvivaZezo.abignore" "$baseline" "$WORK/packaged.abi" ||
  true; } | sed -n 's/^Functions changes summary: //p')
echo "abidiff --no-added-syms against 1.1.0: no change${added:+ (functions: $added)}"

# The planted change, in a copy of the source (without its build trees).
mkdir "$WORK/planted"
tar -C "$SOURCE_DIR" --exclude=./build --exclude=./.git -cf - . | tar -C "$WORK/planted" -xf -
header=$WORK/planted/include/QRCodeHelper.h
grep -q '^    std::string loggerPath;$' "$header" || fail "QRCodeHelper.h has no member loggerPath to plant beside"
sed -i 's/^    std::string loggerPath;$/&\n    int planted;/' "$header"
run_logged planted.log "configuring the planted library" \
  cmake -S "$WORK/planted" -B "$WORK/planted-build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF \
  -DDIVOVIVAZEZO_BUILD_TESTS=OFF -DDIVOVIVAZEZO_BUILD_TOOL=OFF -DDIVOVIVAZEZO_BUILD_SERVICE=OFF \
  -DDIVOVIVAZEZO_BUILD_BENCHMARKS=OFF
run_logged planted.log "building the planted library" cmake --build "$WORK/planted-build" --target DIvOvivaZezo
planted=$(find "$WORK/planted-build" -maxdepth 1 -name 'libDIvOvivaZezo.so.*.*' -type f)
status=0
"${abidiff[@]}" "$baseline" "$planted" >"$WORK/planted-abidiff.log" 2>&1 || status=$?
# 1 and 2 are abidiff's own errors; 4 an ABI change, 8 an incompatible one.
if [ $status -eq 0 ] || [ $((status & 3)) -ne 0 ]; then
  cat "$WORK/planted-abidiff.log" >&2
  fail "abidiff of the planted change exits $status, not with an ABI change"
fi
grep -q "type size changed from 256 to 320 (in bits)" "$WORK/planted-abidiff.log" ||
  { cat "$WORK/planted-abidiff.log" >&2; fail "abidiff does not report QRCodeHelper's new size"; }
echo "the planted int member fails the check: abidiff exits $status, $(grep -m1 'type size changed' \
  "$WORK/planted-abidiff.log" | sed 's/^ *//')"
echo "PASS: ABI"
