"""Sealed requests through the binding, against HPKE composed independently from
the cryptography package (independent_sealing.py)."""

import pickle
import threading
from concurrent.futures import ThreadPoolExecutor

import pytest

import divovivazezo as dvz
import independent_sealing as oracle
from divovivazezo import Backend, KeyRing, Kind, RequestError, Status
from independent_envelope import PATHS, bitanswer_payload, fno_payload

FNO_VALUES = (b"RC-1", b"LC-2", b"host-7", b"Viewer Pro")


def path_of(backend, kind):
    return PATHS[(backend, kind)][:-len("?request=")]


def sealed_cases(public_key):
    """Addresses the library seals, with the path and payload the oracle must find."""
    return [
        ("bitanswer", "activation", dvz.sealed_bitanswer_address(public_key, b"text"), bitanswer_payload(b"text")),
        ("bitanswer", "return", dvz.sealed_bitanswer_address(public_key, "back", Kind.RETURN),
         bitanswer_payload(b"back")),
        ("fno", "activation", dvz.sealed_fno_address(public_key, *FNO_VALUES), fno_payload(*FNO_VALUES)),
        ("fno", "return", dvz.sealed_fno_address(public_key, "RC", "", "m", "p", Kind.RETURN),
         fno_payload(b"RC", b"", b"m", b"p")),
    ]


def test_what_the_library_seals_opens_with_the_oracle_under_its_path_and_with_a_key_ring():
    private, public = oracle.key_pair()
    with KeyRing([bytearray(private.encode())]) as ring:
        for backend, kind, address, payload in sealed_cases(public):
            prefix = dvz.service_address() + PATHS[(backend, kind)]
            assert address.startswith(prefix + "2")
            data = address[len(prefix):]
            assert oracle.open_data(private, path_of(backend, kind), data) == payload
            other = "return" if kind == "activation" else "activation"
            with pytest.raises(Exception):  # the path is sealed with it
                oracle.open_data(private, path_of(backend, other), data)

            opened = dvz.open_request(address, ring)
            assert (opened.backend, opened.kind) == (Backend[backend.upper()], Kind[kind.upper()])
            assert (opened.sealed, opened.seed, opened.key_id) == (True, None, oracle.key_id_of(public))
            assert opened.payload == payload


def test_what_the_oracle_seals_for_an_old_or_a_new_key_opens_with_a_ring_of_both():
    old, new = oracle.key_pair(), oracle.key_pair()
    both = KeyRing([old[0], (new[0] + "\n").encode()])
    only_new = KeyRing([new[0]])
    for private, public in (old, new):
        data = oracle.seal_data(public, path_of("fno", "return"), fno_payload(b"RC", b"", b"m", b"p"))
        address = dvz.service_address() + PATHS[("fno", "return")] + data
        opened = dvz.open_request(address, both)
        assert (opened.kind, opened.key_id, opened.fields["requestCode"]) == (Kind.RETURN, oracle.key_id_of(public),
                                                                             b"RC")
        if private == old[0]:
            with pytest.raises(RequestError) as raised:
                dvz.open_request(address, only_new)
            assert raised.value.status is Status.UNKNOWN_KEY
    both.close()
    only_new.close()


def test_sealed_data_opens_only_whole_and_under_its_own_path():
    private, public = oracle.key_pair()
    ring = KeyRing([private])
    data = dvz.sealed_fno_address(public, *FNO_VALUES).split("request=", 1)[1]
    base = dvz.service_address()

    def flip(at):
        return data[:at] + ("B" if data[at] == "A" else "A") + data[at + 1:]

    refused = [
        (Status.PATH, data),  # bare sealed data: no path to check
        (Status.DOES_NOT_OPEN, base + PATHS[("fno", "return")] + data),
        (Status.DOES_NOT_OPEN, base + PATHS[("bitanswer", "activation")] + data),
        (Status.DOES_NOT_OPEN, base + PATHS[("fno", "activation")] + flip(30)),
        (Status.UNKNOWN_KEY, base + PATHS[("fno", "activation")] + flip(3)),
        (Status.NOT_REQUEST, base + PATHS[("fno", "activation")] + data[:40]),  # shorter than key id, enc and tag
        (Status.NOT_REQUEST, base + PATHS[("fno", "activation")] + data + "="),
    ]
    for status, text in refused:
        with pytest.raises(RequestError) as raised:
            dvz.open_request(text, ring)
        assert raised.value.status is status, text


def test_key_pairs_from_the_library_are_x25519_key_pairs():
    first, second = dvz.generate_key_pair(), dvz.generate_key_pair()
    for pair in (first, second):
        private, public = pair
        assert isinstance(private, bytearray) and len(private) == 43 and len(public) == 43
        assert oracle.public_key_of(private.decode()) == public
        assert dvz.public_key_of(private) == dvz.public_key_of(bytes(private) + b"\r\n") == public
        assert dvz.key_id_of(public) == oracle.key_id_of(public)
    assert first.private_key != second.private_key
    shown = repr(first) + str(first) + "%s" % (first,)
    assert first.private_key.decode() not in shown and first.public_key in shown
    # The caller's copy is the only one the binding hands out, and it can be overwritten.
    first.private_key[:] = bytes(43)
    assert first.private_key == bytearray(43)


def test_a_key_ring_closes_once_waits_for_openings_and_refuses_misuse():
    private, public = dvz.generate_key_pair()
    ring = KeyRing([private])
    address = dvz.sealed_bitanswer_address(public, "t")
    assert dvz.open_request(address, ring).sealed
    assert not dvz.open_request(dvz.bitanswer_address("t"), ring).sealed, "unsealed requests open too"
    with ThreadPoolExecutor(max_workers=8) as pool:
        opening = [pool.submit(lambda: [dvz.open_request(address, ring).key_id for _ in range(200)])
                   for _ in range(8)]
        closing = threading.Thread(target=ring.close)
        closing.start()
        for future in opening:
            try:
                assert set(future.result(timeout=60)) == {dvz.key_id_of(public)}
            except ValueError as error:  # begun once the ring was closed
                assert "closed" in str(error)
        closing.join(60)
    assert ring.closed
    ring.close()
    with pytest.raises(ValueError, match="closed"):
        dvz.open_request(address, ring)
    for wrong in ({}, "key", [private]):
        with pytest.raises(TypeError):
            dvz.open_request(address, wrong)
    for wrong in (private, [12], [None]):
        with pytest.raises(TypeError):
            KeyRing(wrong)
    with pytest.raises(ValueError, match="NUL"):
        KeyRing([b"a\0b"])
    with pytest.raises(TypeError):
        pickle.dumps(KeyRing([private]))
    assert dvz.sealing_key() is None, "this library seals only for keys given at run time"
