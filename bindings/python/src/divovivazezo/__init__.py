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
import threading
import types
from dataclasses import dataclass
from typing import Any, Iterable, List, Mapping, NamedTuple, Optional, Tuple, Union

from . import _library

__all__ = [
    "Backend",
    "KeyPair",
    "KeyRing",
    "Kind",
    "OpenedRequest",
    "RequestError",
    "Status",
    "bitanswer_address",
    "fno_address",
    "generate_key_pair",
    "key_id_of",
    "library_path",
    "library_version",
    "open_request",
    "public_key_of",
    "sealed_bitanswer_address",
    "sealed_fno_address",
    "sealing_key",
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
    NO_KEY_RING = 10
    UNKNOWN_KEY = 11
    KEY = 12
    DUPLICATE_KEY = 13
    RANDOM = 14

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
    """What a request asks for.

    A kind that a newer library opens and this binding does not know yet is
    still a ``Kind``: a member made for its value, named ``UNKNOWN_<value>``."""

    ACTIVATION = 0
    RETURN = 1

    @classmethod
    def _missing_(cls, value: object) -> Optional["Kind"]:
        if not isinstance(value, int) or isinstance(value, bool):
            return None
        member = object.__new__(cls)
        member._name_ = f"UNKNOWN_{value}"
        member._value_ = value
        # Kept, so that a value always gives the same member (members of an
        # Enum compare by identity).
        return cls._value2member_map_.setdefault(value, member)

    def __reduce_ex__(self, protocol: object) -> Tuple[Any, ...]:
        # By value, which a member made for an unknown kind also has.
        return type(self), (self._value_,)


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
    ``fields`` is a read-only copy of the mapping it was made from. A sealed request
    has no seed (None) but the key id it was sealed for.
    """

    backend: Backend
    #: None for bare request data, which names no path.
    kind: Optional[Kind]
    #: The four letters of the seed; None for a sealed request.
    seed: Optional[str]
    payload: bytes
    fields: Mapping[str, bytes]
    #: Whether the request was sealed, for a key of the ring it was opened with.
    sealed: bool = False
    #: The key id a sealed request was sealed for, 8 lower-case hexadecimal digits; None otherwise.
    key_id: Optional[str] = None

    def __post_init__(self) -> None:
        object.__setattr__(self, "fields", types.MappingProxyType(dict(self.fields)))

    def __reduce__(self) -> Tuple[Any, ...]:
        # (A mapping proxy does not pickle: the object is made again from a copy.)
        return type(self), (self.backend, self.kind, self.seed, self.payload, dict(self.fields), self.sealed,
                            self.key_id)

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


def sealed_bitanswer_address(public_key: Text, request_text: Text, kind: Union[Kind, int] = Kind.ACTIVATION) -> str:
    """The request address of a Bitanswer request sealed for a service's public key
    text (43 base64url characters), which only the holder of its private key opens.

    Raises RequestError as :func:`bitanswer_address` does, and ``KEY`` for a text
    that is no public key, ``RANDOM`` when the system's random source fails."""
    key, text = _text_in(public_key, "public_key"), _text_in(request_text, "request_text")
    address = ctypes.c_void_p()
    status = _lib.dvz_bitanswer_sealed_address(key, text, _kind_in(kind), ctypes.byref(address))
    return _take_address(status, address)


def sealed_fno_address(public_key: Text, request_code: Text, license_code: Text, machine_id: Text,
                       product_name: Text, kind: Union[Kind, int] = Kind.ACTIVATION) -> str:
    """The request address of an FNO request sealed for a public key text (as
    :func:`fno_address`; ``KEY``, ``RANDOM``)."""
    values = [_text_in(value, name) for value, name in (
        (public_key, "public_key"), (request_code, "request_code"), (license_code, "license_code"),
        (machine_id, "machine_id"), (product_name, "product_name"))]
    address = ctypes.c_void_p()
    status = _lib.dvz_fno_sealed_address(*values, _kind_in(kind), ctypes.byref(address))
    return _take_address(status, address)


class _SecretText:
    """A private key text, NUL-terminated, in one ctypes buffer that the binding
    overwrites when done: copied straight from a bytearray's or bytes' own memory
    (a str is encoded first, into bytes that cannot be wiped)."""

    def __init__(self, value: Union[Text, bytearray], name: str) -> None:
        if isinstance(value, str):
            value = value.encode("utf-8")
        if isinstance(value, bytearray):
            source: Any = (ctypes.c_char * len(value)).from_buffer(value) if value else b""
        elif isinstance(value, bytes):
            source = value
        else:
            raise TypeError(f"{name} must be bytearray, bytes or str, not {type(value).__name__}")
        self.buffer = (ctypes.c_char * (len(value) + 1))()
        ctypes.memmove(self.buffer, source, len(value))
        del source  # (a view would keep the bytearray from being resized)
        if b"\0" in value:
            self.wipe()
            raise ValueError(f"{name} contains a NUL character")

    def wipe(self) -> None:
        ctypes.memset(self.buffer, 0, ctypes.sizeof(self.buffer))

    def __enter__(self) -> "_SecretText":
        return self

    def __exit__(self, *exception: object) -> None:
        self.wipe()


def _take_secret(pointer: ctypes.c_void_p) -> bytearray:
    """The private key text at pointer, copied into a bytearray; the library's text is
    then wiped and released."""
    try:
        length = 0
        while ctypes.c_ubyte.from_address(pointer.value + length).value != 0:
            length += 1
        return bytearray((ctypes.c_char * length).from_address(pointer.value))
    finally:
        _lib.dvz_free_secret(pointer)


class KeyPair(NamedTuple):
    """A key pair from :func:`generate_key_pair`. ``private_key`` is a bytearray:
    overwrite it (``private_key[:] = bytes(len(private_key))``) once it is stored."""

    private_key: bytearray
    public_key: str

    def __repr__(self) -> str:
        # A pair that is printed, logged or shown by a failed assertion does not
        # show its private key.
        return f"KeyPair(private_key=<{len(self.private_key)} bytes>, public_key={self.public_key!r})"


def generate_key_pair() -> KeyPair:
    """A new key pair from the operating system's random source; the library's copy
    of the private key text is wiped before this returns.

    Raises RequestError ``RANDOM`` when the source fails."""
    private_key, public_key = ctypes.c_void_p(), ctypes.c_void_p()
    status = _lib.dvz_generate_key_pair(ctypes.byref(private_key), ctypes.byref(public_key))
    if status != Status.OK:
        raise RequestError(status)
    try:
        secret = _take_secret(private_key)
    except BaseException:
        _lib.dvz_free(public_key)
        raise
    return KeyPair(secret, _take_address(status, public_key))


def public_key_of(private_key: Union[Text, bytearray]) -> str:
    """The public key text of a private key text (which may end in one line end, as a
    key file holds it). Raises RequestError ``KEY`` for a text that is no private key."""
    with _SecretText(private_key, "private_key") as text:
        address = ctypes.c_void_p()
        status = _lib.dvz_public_key(ctypes.cast(text.buffer, ctypes.c_void_p), ctypes.byref(address))
        return _take_address(status, address)


def key_id_of(public_key: Text) -> str:
    """The key id of a public key text: 8 lower-case hexadecimal digits. Raises
    RequestError ``KEY`` for a text that is no public key."""
    key_id = ctypes.c_void_p()
    status = _lib.dvz_key_id(_text_in(public_key, "public_key"), ctypes.byref(key_id))
    return _take_address(status, key_id)


class KeyRing:
    """The private keys that open sealed requests: one or more private key texts, such
    as an old and a new key while a service's key changes.

    The library keeps its own copies of the keys; :meth:`close` (or leaving a ``with``
    block, or the ring's collection) wipes and releases them. Give the texts as
    bytearrays and overwrite them once the ring is made: bytes and str cannot be
    wiped. The binding's own copies are wiped before the constructor returns."""

    def __init__(self, private_keys: Iterable[Union[Text, bytearray]]) -> None:
        self._ring: Optional[int] = None
        # Openings on other threads use the ring while the library reads it: close waits for them.
        self._lock = threading.Condition()
        self._users = 0
        if isinstance(private_keys, (str, bytes, bytearray, memoryview)):
            raise TypeError("private_keys must be an iterable of key texts, not one text")
        texts: List[_SecretText] = []
        try:
            for index, key in enumerate(private_keys):
                texts.append(_SecretText(key, f"private_keys[{index}]"))
            pointers = (ctypes.c_void_p * max(1, len(texts)))(
                *(ctypes.cast(text.buffer, ctypes.c_void_p) for text in texts))
            ring = ctypes.c_void_p()
            status = _lib.dvz_key_ring_new(pointers, len(texts), ctypes.byref(ring))
            if status != Status.OK:
                raise RequestError(status)
            self._ring = ring.value
        finally:
            for text in texts:
                text.wipe()

    def close(self) -> None:
        """Wipes and releases the keys, once the openings under way with it are done;
        the ring opens nothing afterwards. Closing twice is fine."""
        with self._lock:
            ring, self._ring = self._ring, None
            while self._users:
                self._lock.wait()
        if ring is not None:
            _lib.dvz_key_ring_free(ring)

    def _use(self) -> int:
        with self._lock:
            if self._ring is None:
                raise ValueError("key_ring is closed")
            self._users += 1
            return self._ring

    def _done(self) -> None:
        with self._lock:
            self._users -= 1
            self._lock.notify_all()

    @property
    def closed(self) -> bool:
        return self._ring is None

    def __enter__(self) -> "KeyRing":
        return self

    def __exit__(self, *exception: object) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_ring", None) is not None:
            self.close()

    def __reduce__(self) -> Tuple[Any, ...]:
        raise TypeError("a KeyRing holds private keys: it is not pickled")


def open_request(address_or_data: Text, key_ring: Optional[KeyRing] = None) -> OpenedRequest:
    """Opens a request address, or bare request data (seed and body), and checks it.

    The check is strict: the padding, the payload's layout, the identifyCode, and the
    path against the layout; with a :class:`KeyRing`, sealed requests open too (only
    from an address or a target: each is checked against the path it was sealed with).
    Raises RequestError with the status of the first fault found (``NO_KEY_RING``
    for a sealed request without a ring, ``UNKNOWN_KEY`` for one sealed for a key not
    in it); ValueError for a NUL in the text or a closed ring, TypeError for anything
    but a KeyRing."""
    text = _text_in(address_or_data, "address_or_data")
    if key_ring is not None and not isinstance(key_ring, KeyRing):
        raise TypeError(f"key_ring must be a KeyRing, not {type(key_ring).__name__}")
    handle = ctypes.c_void_p()
    if key_ring is None:
        status = _lib.dvz_open_with_keys(text, None, ctypes.byref(handle))
    else:
        ring = key_ring._use()
        try:
            status = _lib.dvz_open_with_keys(text, ring, ctypes.byref(handle))
        finally:
            key_ring._done()
    try:
        if status != Status.OK:
            raise RequestError(status)
        kind = _lib.dvz_request_kind(handle)
        sealed = _lib.dvz_request_sealed(handle) != 0
        fields = {}
        for number, name in _FIELDS:
            value = _lib.dvz_request_field(handle, number)
            if value is not None:
                fields[name] = value
        return OpenedRequest(
            backend=Backend(_lib.dvz_request_backend(handle)),
            kind=None if kind < 0 else Kind(kind),
            seed=None if sealed else _text_out(_lib.dvz_request_seed(handle)),
            payload=_lib.dvz_request_payload(handle),
            fields=fields,
            sealed=sealed,
            key_id=_text_out(_lib.dvz_request_key_id(handle)) if sealed else None,
        )
    finally:
        _lib.dvz_request_free(handle)


def library_version() -> str:
    """The version of the loaded library, e.g. ``"1.2.0"``."""
    return _text_out(_lib.dvz_version())


def service_address() -> str:
    """The service base address compiled into the loaded library."""
    return _text_out(_lib.dvz_service_address())


def sealing_key() -> Optional[str]:
    """The public key text that the loaded library's builders seal every address for,
    or None when it was built without one."""
    key = _lib.dvz_sealing_key()
    return None if key is None else _text_out(key)


def library_path() -> str:
    """The path (or, from the system's search path, the name) the library was loaded from."""
    return _path
