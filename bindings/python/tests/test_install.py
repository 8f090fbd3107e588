"""The package as a user installs it: offline, into a fresh virtual environment."""

import os
import shutil
import subprocess
import sys
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent

ROUND_TRIP = """
import divovivazezo as dvz
address = dvz.fno_address("RC-1", "LC-2", "host-7", "Viewer Pro", dvz.Kind.RETURN)
opened = dvz.open_request(address)
assert opened.backend is dvz.Backend.FNO and opened.kind is dvz.Kind.RETURN
assert opened.fields["machineId"] == b"host-7"
print(dvz.__file__)
print(dvz.library_path())
"""


def run(command, **options):
    result = subprocess.run([str(part) for part in command], capture_output=True, text=True, **options)
    assert result.returncode == 0, f"{command} failed:\n{result.stdout}\n{result.stderr}"
    return result.stdout.splitlines()


def test_pip_installs_offline_into_a_fresh_venv_and_the_package_finds_the_library(tmp_path):
    # A copy, since building writes into the source directory.
    shutil.copytree(SOURCE, tmp_path / "bindings" / "python", ignore=shutil.ignore_patterns("tests", "__pycache__"))
    venv = tmp_path / "venv"
    run([sys.executable, "-m", "venv", "--system-site-packages", venv])
    python = venv / ("Scripts" if os.name == "nt" else "bin") / "python3"
    environment = {name: value for name, value in os.environ.items()
                   if name not in ("PYTHONPATH", "DIVOVIVAZEZO_LIBRARY") and not name.startswith("PIP_")}
    run([python, "-m", "pip", "install", "--quiet", "--no-build-isolation", "--no-index", "--no-cache-dir",
         "--disable-pip-version-check", "bindings/python"], cwd=tmp_path, env=environment)

    library = os.environ["DIVOVIVAZEZO_LIBRARY"]
    module, loaded = run([python, "-c", ROUND_TRIP], cwd=tmp_path,
                         env=dict(environment, DIVOVIVAZEZO_LIBRARY=library))
    assert Path(module).is_relative_to(venv) and loaded == library
    assert (Path(module).parent / "py.typed").is_file()

    # Without the variable, a library beside the package comes first.
    beside = Path(module).parent / "libDIvOvivaZezo.so.1"
    shutil.copyfile(library, beside)
    module, loaded = run([python, "-c", ROUND_TRIP], cwd=tmp_path, env=environment)
    assert loaded == str(beside)
