"""Finding the shared library and declaring its C functions for ctypes."""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import sys
from typing import List, Optional, Tuple

#: The environment variable that names the library file to load.
LIBRARY_VARIABLE = "DIVOVIVAZEZO_LIBRARY"

if sys.platform == "win32":
    _FILE_NAMES = ("DIvOvivaZezo.dll",)
else:
    _FILE_NAMES = ("libDIvOvivaZezo.so.1", "libDIvOvivaZezo.so")

# Every C function the binding calls: (name, result type, argument types).
_out_pointer = ctypes.POINTER(ctypes.c_void_p)  # char** and dvz_request**
_FUNCTIONS = (
    ("dvz_bitanswer_address", ctypes.c_int, (ctypes.c_char_p, ctypes.c_int, _out_pointer)),
    ("dvz_fno_address", ctypes.c_int,
     (ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int, _out_pointer)),
    ("dvz_bitanswer_sealed_address", ctypes.c_int, (ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int, _out_pointer)),
    ("dvz_fno_sealed_address", ctypes.c_int,
     (ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int,
      _out_pointer)),
    ("dvz_open_with_keys", ctypes.c_int, (ctypes.c_char_p, ctypes.c_void_p, _out_pointer)),
    ("dvz_request_sealed", ctypes.c_int, (ctypes.c_void_p,)),
    ("dvz_request_key_id", ctypes.c_char_p, (ctypes.c_void_p,)),
    ("dvz_request_backend", ctypes.c_int, (ctypes.c_void_p,)),
    ("dvz_request_kind", ctypes.c_int, (ctypes.c_void_p,)),
    ("dvz_request_seed", ctypes.c_char_p, (ctypes.c_void_p,)),
    ("dvz_request_payload", ctypes.c_char_p, (ctypes.c_void_p,)),
    ("dvz_request_field", ctypes.c_char_p, (ctypes.c_void_p, ctypes.c_int)),
    ("dvz_request_free", None, (ctypes.c_void_p,)),
    ("dvz_free", None, (ctypes.c_void_p,)),
    # Private key texts go in and come out as pointers to memory the binding wipes.
    ("dvz_free_secret", None, (ctypes.c_void_p,)),
    ("dvz_generate_key_pair", ctypes.c_int, (_out_pointer, _out_pointer)),
    ("dvz_public_key", ctypes.c_int, (ctypes.c_void_p, _out_pointer)),
    ("dvz_key_id", ctypes.c_int, (ctypes.c_char_p, _out_pointer)),
    ("dvz_key_ring_new", ctypes.c_int, (ctypes.POINTER(ctypes.c_void_p), ctypes.c_size_t, _out_pointer)),
    ("dvz_key_ring_free", None, (ctypes.c_void_p,)),
    ("dvz_sealing_key", ctypes.c_char_p, ()),
    ("dvz_status_text", ctypes.c_char_p, (ctypes.c_int,)),
    ("dvz_version", ctypes.c_char_p, ()),
    ("dvz_service_address", ctypes.c_char_p, ()),
)


def _candidates() -> List[Tuple[Optional[str], str]]:
    """The places to try, in order: each a path or name to load (None: nothing to
    load there) and how to name the place in a message."""
    named = os.environ.get(LIBRARY_VARIABLE)
    if named:
        # A library named explicitly is the one wanted: never fall back to another copy.
        return [(named, named)]
    here = os.path.dirname(os.path.abspath(__file__))
    places: List[Tuple[Optional[str], str]] = [(os.path.join(here, name),) * 2 for name in _FILE_NAMES]
    found = ctypes.util.find_library("DIvOvivaZezo")
    places.append((found, found or 'ctypes.util.find_library("DIvOvivaZezo")'))
    places.extend((name, name) for name in _FILE_NAMES)
    return places


def _declare(library: ctypes.CDLL) -> None:
    for name, result, arguments in _FUNCTIONS:
        function = getattr(library, name)  # AttributeError for a library without the C interface
        function.restype = result
        function.argtypes = arguments


def load() -> Tuple[ctypes.CDLL, str]:
    """The loaded library and the path or name it was loaded from.

    Raises ImportError naming every place tried when no usable library is found."""
    tried = []
    for place, label in _candidates():
        if place is None:
            tried.append(f"{label} (nothing found)")
        elif os.path.isabs(place) and not os.path.exists(place):
            tried.append(f"{label} (no such file)")
        else:
            try:
                library = ctypes.CDLL(place)
                _declare(library)
                return library, place
            except (OSError, AttributeError) as error:
                tried.append(f"{label} ({error})")
    raise ImportError("divovivazezo: the DIvOvivaZezo shared library was not found; tried "
                      + "; ".join(tried)
                      + f". Set {LIBRARY_VARIABLE} to the library's path.")
