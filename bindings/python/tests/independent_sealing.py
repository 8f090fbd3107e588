"""Sealed request data with the cryptography package, written from the documented
wire format and RFC 9180 rather than taken from the library: HPKE base mode with
DHKEM(X25519, HKDF-SHA256), HKDF-SHA256 and AES-128-GCM, composed here from
cryptography's X25519, HMAC and AESGCM. The tests' oracle for sealed requests."""

import base64
import hashlib
import hmac

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

INFO = b"DIvOvivaZezo request v2"
KEM_SUITE = b"KEM\x00\x20"
HPKE_SUITE = b"HPKE\x00\x20\x00\x01\x00\x01"
RAW = serialization.Encoding.Raw


def _extract(suite: bytes, salt: bytes, label: bytes, ikm: bytes) -> bytes:
    return hmac.new(salt, b"HPKE-v1" + suite + label + ikm, hashlib.sha256).digest()


def _expand(suite: bytes, prk: bytes, label: bytes, info: bytes, length: int) -> bytes:
    labeled = length.to_bytes(2, "big") + b"HPKE-v1" + suite + label + info
    out, block, counter = b"", b"", 1
    while len(out) < length:
        block = hmac.new(prk, block + labeled + bytes([counter]), hashlib.sha256).digest()
        out += block
        counter += 1
    return out[:length]


def _text(key: bytes) -> str:
    return base64.urlsafe_b64encode(key).rstrip(b"=").decode()


def _bytes(text: str) -> bytes:
    return base64.urlsafe_b64decode(text + "=")


def key_pair():
    """(private key text, public key text), from cryptography."""
    private = X25519PrivateKey.generate()
    return (_text(private.private_bytes(RAW, serialization.PrivateFormat.Raw, serialization.NoEncryption())),
            _text(private.public_key().public_bytes(RAW, serialization.PublicFormat.Raw)))


def public_key_of(private_key_text: str) -> str:
    private = X25519PrivateKey.from_private_bytes(_bytes(private_key_text))
    return _text(private.public_key().public_bytes(RAW, serialization.PublicFormat.Raw))


def key_id_of(public_key_text: str) -> str:
    """The first 4 bytes of SHA-256 of the public key, in hexadecimal."""
    return hashlib.sha256(_bytes(public_key_text)).digest()[:4].hex()


def _schedule(dh: bytes, enc: bytes, recipient: bytes):
    eae_prk = _extract(KEM_SUITE, b"", b"eae_prk", dh)
    shared = _expand(KEM_SUITE, eae_prk, b"shared_secret", enc + recipient, 32)
    context = (b"\x00" + _extract(HPKE_SUITE, b"", b"psk_id_hash", b"") +
               _extract(HPKE_SUITE, b"", b"info_hash", INFO))
    secret = _extract(HPKE_SUITE, shared, b"secret", b"")
    return _expand(HPKE_SUITE, secret, b"key", context, 16), _expand(HPKE_SUITE, secret, b"base_nonce", context, 12)


def seal_data(public_key_text: str, path: str, payload: bytes, ephemeral_text: str = None) -> str:
    """Request data sealed for a public key text under a path ("/Activation/FnoActive");
    the ephemeral key is new unless given."""
    recipient = _bytes(public_key_text)
    ephemeral = (X25519PrivateKey.from_private_bytes(_bytes(ephemeral_text)) if ephemeral_text
                 else X25519PrivateKey.generate())
    enc = ephemeral.public_key().public_bytes(RAW, serialization.PublicFormat.Raw)
    key, nonce = _schedule(ephemeral.exchange(X25519PublicKey.from_public_bytes(recipient)), enc, recipient)
    sealed = AESGCM(key).encrypt(nonce, payload, path.encode())
    return "2" + _text(bytes.fromhex(key_id_of(public_key_text)) + enc + sealed)


def open_data(private_key_text: str, path: str, data: str) -> bytes:
    """The payload of sealed request data under its path; raises when it does not open."""
    assert data[0] == "2", "not sealed request data"
    raw = base64.urlsafe_b64decode(data[1:] + "=" * (-len(data[1:]) % 4))
    key_id, enc, sealed = raw[:4], raw[4:36], raw[36:]
    public = public_key_of(private_key_text)
    assert key_id.hex() == key_id_of(public), "sealed for another key"
    private = X25519PrivateKey.from_private_bytes(_bytes(private_key_text))
    key, nonce = _schedule(private.exchange(X25519PublicKey.from_public_bytes(enc)), enc, _bytes(public))
    return AESGCM(key).decrypt(nonce, sealed, path.encode())
