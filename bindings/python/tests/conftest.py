import os

import pytest

# The tests must use the library of the build under test, never an installed copy.
if not os.environ.get("DIVOVIVAZEZO_LIBRARY"):
    pytest.exit("set DIVOVIVAZEZO_LIBRARY to the path of the library under test", returncode=2)
