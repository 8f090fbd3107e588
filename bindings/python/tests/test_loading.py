import os
import re
import subprocess
import sys
from pathlib import Path

import divovivazezo as dvz


def test_the_library_under_test_is_the_one_loaded():
    wanted = os.path.realpath(os.environ["DIVOVIVAZEZO_LIBRARY"])
    assert dvz.library_path() == os.environ["DIVOVIVAZEZO_LIBRARY"]
    if os.path.exists("/proc/self/maps"):
        with open("/proc/self/maps") as maps:
            mapped = {line.split(None, 5)[5].strip() for line in maps if "DIvOvivaZezo" in line}
        assert mapped == {wanted}
    assert dvz.service_address().startswith("https://")


def test_the_package_carries_the_version_of_its_library():
    pyproject = (Path(__file__).resolve().parent.parent / "pyproject.toml").read_text()
    assert re.search(r'^version = "(.*)"$', pyproject, re.M).group(1) == dvz.__version__ == dvz.library_version()


def import_with(library):
    environment = dict(os.environ, DIVOVIVAZEZO_LIBRARY=library)
    return subprocess.run([sys.executable, "-c", "import divovivazezo"], env=environment,
                          capture_output=True, text=True)


def test_a_missing_library_is_an_import_error_naming_where_it_looked(tmp_path):
    missing = str(tmp_path / "libDIvOvivaZezo.so.1")
    result = import_with(missing)
    assert result.returncode != 0
    last = result.stderr.strip().splitlines()[-1]
    assert last.startswith("ImportError:") and missing in last and "DIVOVIVAZEZO_LIBRARY" in last


def test_a_library_without_the_c_interface_is_refused(tmp_path):
    # Named explicitly, a library that loads but lacks the functions is not used,
    # and no other copy is tried in its place.
    result = import_with("libm.so.6")
    assert result.returncode != 0
    last = result.stderr.strip().splitlines()[-1]
    assert last.startswith("ImportError:") and "libm.so.6" in last and "dvz_" in last
