#!/usr/bin/env bash
# The Python wheels from PACKAGE_DIR alone:
#   - twine check --strict passes for each, and each wheel's files match its RECORD;
#   - the linux_x86_64 wheel installs offline into a virtual environment without the
#     system's packages, where, without DIVOVIVAZEZO_LIBRARY, the module loads the
#     library the wheel carries, builds and opens requests, and reports the service
#     address and version that the wheel's metadata names;
#   - the win_amd64 wheel holds the binding and DIvOvivaZezo.dll, nothing else, with
#     the same metadata, and the DLL imports only DLLs of the system (skipped with
#     WINDOWS_PACKAGES=0, for a build without the DLL).
source "$(dirname "$0")/support.sh"
python=/usr/bin/python3

linux_wheel=$(package_file "divovivazezo-${PROJECT_VERSION}-py3-none-linux_x86_64.whl")
wheels=("$linux_wheel")
[ "${WINDOWS_PACKAGES:-1}" = 0 ] || wheels+=("$(package_file "divovivazezo-${PROJECT_VERSION}-py3-none-win_amd64.whl")")

run_logged twine.log "twine check --strict" twine check --strict "${wheels[@]}"
metadata() { unzip -p "$1" "divovivazezo-${PROJECT_VERSION}.dist-info/METADATA"; }
summary=$(metadata "$linux_wheel" | sed -n 's/^Summary: //p')
address=$(expr "$summary" : '.* for the short-code service \(https://[^ ]*\)$') ||
  fail "the summary names no service address: $summary"
expect_binding_address "$address" "the service address in the wheel's summary"

# Unpacking checks every file against the RECORD's hashes and sizes.
for wheel in "${wheels[@]}"; do
  name=$(basename "$wheel" .whl)
  run_logged unpack.log "unpacking $name" "$python" -m wheel unpack -d "$WORK/$name" "$wheel"
  (cd "$WORK/$name"/divovivazezo-* && find . -type f | sed 's|^\./||' | sort) >"$WORK/$name.files"
done

# linux_x86_64: a clean environment, offline, and nothing of the build on any path.
venv=$WORK/venv
run_logged venv.log "making a virtual environment" "$python" -m venv "$venv"
clean=(env -u DIVOVIVAZEZO_LIBRARY -u PYTHONPATH -u PYTHONHOME -u PIP_INDEX_URL -u PIP_FIND_LINKS)
run_logged pip.log "pip install of the wheel" "${clean[@]}" "$venv/bin/python" -m pip install --no-index \
  --no-cache-dir --disable-pip-version-check --quiet "$linux_wheel"
cat >"$WORK/round-trip.py" <<'PYTHON'
import os, sys
import divovivazezo as dvz
address = dvz.fno_address("RC-1", "LC-2", "host-7", "Viewer Pro", dvz.Kind.RETURN)
opened = dvz.open_request(address)
assert opened.backend is dvz.Backend.FNO and opened.kind is dvz.Kind.RETURN, opened
assert opened.fields["machineId"] == b"host-7", opened
assert dvz.open_request(dvz.bitanswer_address(b"\xff text")).fields["requestInfo"] == b"\xff text"
try:
    dvz.open_request(address[:-4])
    sys.exit("a damaged request opened")
except dvz.RequestError as error:
    assert isinstance(error.status, dvz.Status), error
here = os.path.dirname(dvz.__file__)
print(dvz.library_path() == os.path.join(here, "libDIvOvivaZezo.so.1"), here.startswith(sys.prefix))
print(dvz.service_address(), dvz.library_version(), dvz.__version__)
PYTHON
(cd "$WORK" && "${clean[@]}" "$venv/bin/python" round-trip.py) >"$WORK/round-trip.out" 2>&1 ||
  { cat "$WORK/round-trip.out" >&2; fail "the round trip in the virtual environment"; }
expect_equal "$(sed -n 1p "$WORK/round-trip.out")" "True True" "the library beside the installed module"
expect_equal "$(sed -n 2p "$WORK/round-trip.out")" "$address $PROJECT_VERSION $PROJECT_VERSION" \
  "service address and versions of the installed module"
"$venv/bin/python" -c "import sys; sys.exit(sys.flags.no_site == 0 and any('dist-packages' in p for p in sys.path))" ||
  fail "the virtual environment sees the system's packages"

# win_amd64: the same files but the library, the same metadata, and a DLL that
# needs no other beside it.
if [ ${#wheels[@]} -eq 2 ]; then
  windows=$(basename "${wheels[1]}" .whl)
  diff -u <(sed 's/libDIvOvivaZezo\.so\.1$/DIvOvivaZezo.dll/' "$WORK/$(basename "$linux_wheel" .whl).files" | sort) \
    "$WORK/$windows.files" >&2 || fail "the win_amd64 wheel's files differ from the linux_x86_64 one's (+ found)"
  diff -u <(metadata "$linux_wheel") <(metadata "${wheels[1]}") >&2 || fail "the two wheels' metadata differ"
  expect_contains "$(unzip -p "${wheels[1]}" "divovivazezo-${PROJECT_VERSION}.dist-info/WHEEL")" \
    "Tag: py3-none-win_amd64" "the win_amd64 wheel's tag"
  expect_windows_library "$(echo "$WORK/$windows"/divovivazezo-*/divovivazezo/DIvOvivaZezo.dll)" "$address" \
    "the DLL in the win_amd64 wheel"
fi
echo "wheels checked: $(basename -a "${wheels[@]}" | tr '\n' ' ')"
