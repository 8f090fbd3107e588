"""DIvOvivaZezo: the QR-code texts of offline licence requests, and their opening.

A thin binding of the DIvOvivaZezo shared library's C interface: the library does
all the work, so the addresses and the strict reading are the same in every
language. The library is looked for in this order: the file named by the
environment variable ``DIVOVIVAZEZO_LIBRARY`` (then only there), the package's own
directory, then the system's search path. Every function may be called from any
thread at the same time.
"""

from __future__ import annotations

import ctypes
import enum
import types
from dataclasses import dataclass
from typing import Any, Mapping, Optional, Tuple, Union

from . import _library

__all__ = [
    "Backend",
    "Kind",
    "OpenedRequest",
    "RequestError",
    "Status",
    "bitanswer_address",
    "fno_address",
    "library_path",
    "library_version",
    "open_request",
    "service_address",
]

__version__ = "1.2.0"

_lib, _path = _library.load()

#: A text given to the library: ``str`` is encoded as UTF-8, ``bytes`` pass as they are.
Text = Union[str, bytes]


def _c_int(value: int) -> int:
    """``value`` for a parameter of C's int; -1, which names nothing, for one beyond it
    (ctypes would pass it wrapped around, perhaps to a value that names something)."""
    return value if -(2**31) <= value <= 2**31 - 1 else -1


class Status(enum.IntEnum):
    """The library's status codes (``dvz_status``).

    A status that a newer library returns and this binding does not know yet is
    still a ``Status``: a member made for its value, named ``UNKNOWN_<value>``."""

    OK = 0
    ARGUMENT = 1
    EMPTY = 2
    NO_MEMORY = 3
    NOT_REQUEST = 4
    DOES_NOT_OPEN = 5
    LAYOUT = 6
    IDENTIFY_CODE = 7
    PATH = 8
    AMBIGUOUS = 9

    @classmethod
    def _missing_(cls, value: object) -> Optional["Status"]:
        if not isinstance(value, int) or isinstance(value, bool):
            return None
        member = int.__new__(cls, value)
        member._name_ = f"UNKNOWN_{value}"
        member._value_ = value
        return member

    def __reduce_ex__(self, protocol: object) -> Tuple[Any, ...]:
        # By value, which a member made for an unknown status also has (some
        # Pythons pickle members by name).
        return type(self), (self._value_,)


class Kind(enum.Enum):
    """What a request asks for."""

    ACTIVATION = 0
    RETURN = 1


class Backend(enum.Enum):
    """The licensing back end whose request an address carries."""

    BITANSWER = 1
    FNO = 2


class RequestError(Exception):
    """The library refused a call; ``status`` says why, the message is the library's.

    Pickles and copies with its status and message, so that it can come back from
    another process (a ``ProcessPoolExecutor`` worker)."""

    def __init__(self, status: Union[Status, int], message: Optional[str] = None) -> None:
        self.status: Status = Status(status)
        if message is None:
            message = _text_out(_lib.dvz_status_text(_c_int(int(self.status))))
        super().__init__(message)

    def __reduce__(self) -> Tuple[Any, ...]:
        return type(self), (int(self.status), str(self)), self.__dict__


# dvz_field, in the order in which the fields stand in a payload.
_FIELDS = (
    (0, "requestInfo"),
    (1, "requestCode"),
    (2, "licenseCode"),
    (5, "identifyCode"),
    (3, "machineId"),
    (4, "productName"),
)


@dataclass(frozen=True)
class OpenedRequest:
    """A request opened and checked by :func:`open_request`; it cannot be changed.

    ``fields`` holds the payload's values under the layout's names, in payload
    order: ``requestInfo`` and ``identifyCode`` for Bitanswer; ``requestCode``,
    ``licenseCode``, ``identifyCode``, ``machineId`` and ``productName`` for FNO.
    Values are bytes, since request texts need not be UTF-8; :meth:`text` decodes one.
    ``fields`` is a read-only copy of the mapping it was made from.
    """

    backend: Backend
    #: None for bare request data, which names no path.
    kind: Optional[Kind]
    seed: str
    payload: bytes
    fields: Mapping[str, bytes]

    def __post_init__(self) -> None:
        object.__setattr__(self, "fields", types.MappingProxyType(dict(self.fields)))

    def __reduce__(self) -> Tuple[Any, ...]:
        # (A mapping proxy does not pickle: the object is made again from a copy.)
        return type(self), (self.backend, self.kind, self.seed, self.payload, dict(self.fields))

    def text(self, name: str) -> str:
        """The field ``name`` decoded from UTF-8, invalid bytes replaced; KeyError if absent."""
        return self.fields[name].decode("utf-8", errors="replace")


def _text_in(value: Text, name: str) -> bytes:
    if isinstance(value, str):
        data = value.encode("utf-8")
    elif isinstance(value, (bytes, bytearray, memoryview)):
        data = bytes(value)
    else:
        raise TypeError(f"{name} must be str or bytes, not {type(value).__name__}")
    if b"\0" in data:
        raise ValueError(f"{name} contains a NUL character")
    return data


def _text_out(value: Optional[bytes]) -> str:
    return (value or b"").decode("utf-8", errors="replace")


def _kind_in(kind: Union[Kind, int]) -> int:
    if isinstance(kind, Kind):
        return kind.value
    if isinstance(kind, int) and not isinstance(kind, bool):
        # Any other value goes to the library, which refuses it.
        return _c_int(kind)
    raise TypeError(f"kind must be a Kind, not {type(kind).__name__}")


def _take_address(status: int, address: ctypes.c_void_p) -> str:
    try:
        if status != Status.OK:
            raise RequestError(status)
        if not address.value:
            raise RequestError(Status.NO_MEMORY)
        return _text_out(ctypes.string_at(address.value))
    finally:
        _lib.dvz_free(address)


def bitanswer_address(request_text: Text, kind: Union[Kind, int] = Kind.ACTIVATION) -> str:
    """The request address (the QR code's text) for a Bitanswer request text.

    Raises RequestError: ``EMPTY`` for an empty request text, ``ARGUMENT`` for a
    kind other than activation (0) or return (1); ValueError for a NUL in the text."""
    text = _text_in(request_text, "request_text")
    address = ctypes.c_void_p()
    status = _lib.dvz_bitanswer_address(text, _kind_in(kind), ctypes.byref(address))
    return _take_address(status, address)


def fno_address(request_code: Text, license_code: Text, machine_id: Text, product_name: Text,
                kind: Union[Kind, int] = Kind.ACTIVATION) -> str:
    """The request address (the QR code's text) for an FNO request.

    Raises RequestError: ``EMPTY`` for an empty request code, or an empty licence code
    of an activation; ``AMBIGUOUS`` for values whose payload could be read more than
    one way; ``ARGUMENT`` for an unknown kind. ValueError for a NUL in a value."""
    values = [_text_in(value, name) for value, name in (
        (request_code, "request_code"), (license_code, "license_code"),
        (machine_id, "machine_id"), (product_name, "product_name"))]
    address = ctypes.c_void_p()
    status = _lib.dvz_fno_address(*values, _kind_in(kind), ctypes.byref(address))
    return _take_address(status, address)


def open_request(address_or_data: Text) -> OpenedRequest:
    """Opens a request address, or bare request data (seed and body), and checks it.

    The check is strict: the padding, the payload's layout, the identifyCode, and the
    path against the layout. Raises RequestError with the status of the first fault
    found; ValueError for a NUL in the text."""
    text = _text_in(address_or_data, "address_or_data")
    handle = ctypes.c_void_p()
    status = _lib.dvz_open(text, ctypes.byref(handle))
    try:
        if status != Status.OK:
            raise RequestError(status)
        kind = _lib.dvz_request_kind(handle)
        fields = {}
        for number, name in _FIELDS:
            value = _lib.dvz_request_field(handle, number)
            if value is not None:
                fields[name] = value
        return OpenedRequest(
            backend=Backend(_lib.dvz_request_backend(handle)),
            kind=None if kind < 0 else Kind(kind),
            seed=_text_out(_lib.dvz_request_seed(handle)),
            payload=_lib.dvz_request_payload(handle),
            fields=fields,
        )
    finally:
        _lib.dvz_request_free(handle)


def library_version() -> str:
    """The version of the loaded library, e.g. ``"1.2.0"``."""
    return _text_out(_lib.dvz_version())


def service_address() -> str:
    """The service base address compiled into the loaded library."""
    return _text_out(_lib.dvz_service_address())


def library_path() -> str:
    """The path (or, from the system's search path, the name) the library was loaded from."""
    return _path
