"""Sealing and opening requests with the cryptography package, written from the
documented wire format rather than taken from the library: the tests' oracle."""

from __future__ import annotations

import base64
import hashlib
import zlib
from typing import Optional

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

PATHS = {
    ("bitanswer", "activation"): "/Activation/linuxActive?request=",
    ("bitanswer", "return"): "/Activation/linuxReturn?request=",
    ("fno", "activation"): "/Activation/FnoActive?request=",
    ("fno", "return"): "/Activation/FnoReturn?request=",
}


def identify_code(text: bytes) -> bytes:
    return str(zlib.crc32(text) & 0x7FFFFFFF).encode()


def bitanswer_payload(request_text: bytes, code: Optional[bytes] = None) -> bytes:
    code = identify_code(request_text) if code is None else code
    return b"requestInfo:" + request_text + b",identifyCode:" + code


def fno_payload(request_code: bytes, license_code: bytes, machine_id: bytes, product_name: bytes) -> bytes:
    return (b'{"requestCode": "' + request_code + b'","licenseCode": "' + license_code
            + b'","identifyCode": "' + identify_code(request_code + license_code)
            + b'","machineId": "' + machine_id + b'","productName": "' + product_name + b'"}')


def _key(seed: str) -> bytes:
    digest_text = base64.urlsafe_b64encode(hashlib.sha256(seed.encode()).digest()).rstrip(b"=")
    return digest_text[:16]


def seal(seed: str, payload: bytes, pad_byte: Optional[int] = None) -> str:
    """Request data: the seed and the body. Padded with PKCS#7, or with ``pad_byte``
    in its place when given."""
    p = 16 - len(payload) % 16
    padded = payload + bytes([p if pad_byte is None else pad_byte]) * p
    encryptor = Cipher(algorithms.AES(_key(seed)), modes.CBC(_key(seed))).encryptor()
    body = encryptor.update(padded) + encryptor.finalize()
    return seed + base64.urlsafe_b64encode(body).decode()


def open_data(data: str) -> bytes:
    """The payload of request data, PKCS#7 checked."""
    seed, body = data[:4], data[4:]
    decryptor = Cipher(algorithms.AES(_key(seed)), modes.CBC(_key(seed))).decryptor()
    padded = decryptor.update(base64.urlsafe_b64decode(body)) + decryptor.finalize()
    p = padded[-1]
    assert 1 <= p <= 16 and padded[-p:] == bytes([p]) * p, "bad padding"
    return padded[:-p]
