"""The wheel of the binding (pyproject.toml holds the rest).

With the shared library beside the module (build-wheel.sh puts it there), the wheel
carries it: a wheel for the library's platform and any Python 3 (py3-none-PLATFORM;
the platform is the build's, or bdist_wheel's --plat-name, win_amd64 for the DLL).
Its summary and project URLs name the service address that the library builds its
addresses for, given in DIVOVIVAZEZO_SERVICE_URL and checked against the library's
bytes. Without a library, the wheel is for any platform and uses the library
installed on the system.
"""

import os
import re

from setuptools import Distribution, setup

try:
    from setuptools.command.bdist_wheel import bdist_wheel
except ImportError:  # setuptools before 70.1
    from wheel.bdist_wheel import bdist_wheel

PACKAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "src", "divovivazezo")
# The library's file name for each platform's wheel.
LIBRARIES = {"linux": "libDIvOvivaZezo.so.1", "win": "DIvOvivaZezo.dll"}
SUMMARY = "QR-code texts for offline licence activation and return: Python binding of the DIvOvivaZezo library"
HTTPS_ORIGIN = re.compile(r"https://[A-Za-z0-9.-]+(:[0-9]+)?")


def staged_library():
    staged = [(system, name) for system, name in LIBRARIES.items() if os.path.isfile(os.path.join(PACKAGE, name))]
    if len(staged) > 1:
        raise SystemExit(f"setup.py: more than one library beside the module: {staged}")
    return staged[0] if staged else (None, None)


def service_address(library):
    """The address in DIVOVIVAZEZO_SERVICE_URL, which the library must carry as the text
    that dvz_service_address returns."""
    address = os.environ.get("DIVOVIVAZEZO_SERVICE_URL", "")
    if not HTTPS_ORIGIN.fullmatch(address):
        raise SystemExit("setup.py: set DIVOVIVAZEZO_SERVICE_URL to the service address that "
                         f"{library} was built with (an HTTPS origin), not {address!r}")
    with open(os.path.join(PACKAGE, library), "rb") as file:
        if address.encode() + b"\0" not in file.read():
            raise SystemExit(f"setup.py: {library} was not built for the service address {address}")
    return address


class LibraryDistribution(Distribution):
    """The library inside makes the package platform-specific, as a compiled
    extension would (it goes to platlib)."""

    def has_ext_modules(self):
        return True


class LibraryWheel(bdist_wheel):
    """A wheel for the platform of the library inside, for any Python 3: the binding
    itself is pure Python (ctypes)."""

    def get_tag(self):
        platform = super().get_tag()[2]
        system, library = staged_library()
        if not platform.startswith(system):
            raise SystemExit(f"setup.py: {library} does not belong in a wheel for {platform}")
        return "py3", "none", platform


system, library = staged_library()
if library:
    address = service_address(library)
    setup(description=f"{SUMMARY}, for the short-code service {address}",
          project_urls={"Short-code service": address},
          distclass=LibraryDistribution, cmdclass={"bdist_wheel": LibraryWheel})
else:
    setup(description=SUMMARY, project_urls={})
