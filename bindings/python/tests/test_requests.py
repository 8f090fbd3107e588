import copy
import dataclasses
import multiprocessing
import pickle
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor

import pytest

import divovivazezo as dvz
from divovivazezo import Backend, Kind, RequestError, Status
from independent_envelope import PATHS, bitanswer_payload, fno_payload, open_data, seal

FNO_VALUES = (b"RC-1", b"LC-2", b"host-7", b"Viewer Pro")


def request_data(address: str) -> str:
    return address.split("request=", 1)[1]


def expect_address(address: str, backend: str, kind: Kind) -> str:
    prefix = dvz.service_address() + PATHS[(backend, kind.name.lower())]
    assert address.startswith(prefix)
    data = address[len(prefix):]
    assert len(data) > 4 and data[:4].isalpha() and data[:4].isascii()
    return data


@pytest.mark.parametrize("kind", [Kind.ACTIVATION, Kind.RETURN])
def test_bitanswer_round_trip(kind):
    text = b"BITANSWER-REQUEST-TEXT\r\n with spaces"
    address = dvz.bitanswer_address(text, kind)
    data = expect_address(address, "bitanswer", kind)
    assert open_data(data) == bitanswer_payload(text)

    opened = dvz.open_request(address)
    assert (opened.backend, opened.kind, opened.seed) == (Backend.BITANSWER, kind, data[:4])
    assert opened.payload == bitanswer_payload(text)
    assert opened.fields == {"requestInfo": text, "identifyCode": bitanswer_payload(text).rsplit(b":", 1)[1]}
    assert list(opened.fields) == ["requestInfo", "identifyCode"]


@pytest.mark.parametrize("kind", [Kind.ACTIVATION, Kind.RETURN])
def test_fno_round_trip(kind):
    address = dvz.fno_address(*FNO_VALUES, kind=kind)
    data = expect_address(address, "fno", kind)
    payload = fno_payload(*FNO_VALUES)
    assert open_data(data) == payload

    opened = dvz.open_request(address)
    assert (opened.backend, opened.kind, opened.seed, opened.payload) == (Backend.FNO, kind, data[:4], payload)
    assert list(opened.fields) == ["requestCode", "licenseCode", "identifyCode", "machineId", "productName"]
    assert [opened.fields[name] for name in ("requestCode", "licenseCode", "machineId", "productName")] == list(
        FNO_VALUES)
    assert opened.text("productName") == "Viewer Pro"


def test_kind_given_as_its_value_and_fno_return_without_licence_code():
    assert dvz.open_request(dvz.bitanswer_address("t", 1)).kind is Kind.RETURN
    opened = dvz.open_request(dvz.fno_address("RC", "", "m", "p", Kind.RETURN))
    assert opened.fields["licenseCode"] == b""


# Sealed here, independently of the library, under every path and as bare data.
SEALED = [
    ("bitanswer", "activation", bitanswer_payload(b"sample")),
    ("bitanswer", "return", bitanswer_payload(b"a,identifyCode:1")),
    ("fno", "activation", fno_payload(b"R\",", b"L", b"m\",", b"p")),
    ("fno", "return", fno_payload(b"RC", b"", b"", b"")),
]


@pytest.mark.parametrize("backend,kind,payload", SEALED)
@pytest.mark.parametrize("with_path", [True, False])
def test_opens_independently_sealed_requests(backend, kind, payload, with_path):
    data = seal("AbCd", payload)
    opened = dvz.open_request(dvz.service_address() + PATHS[(backend, kind)] + data if with_path else data)
    assert opened.backend is Backend[backend.upper()]
    assert opened.kind is (Kind[kind.upper()] if with_path else None)
    assert (opened.seed, opened.payload) == ("AbCd", payload)


def test_published_example_opens():
    data = "AbCdd5iZaSUJ1_kzj-oe-HIqGimspfTezGQZAs0P7jHGjHlASoSAEN55j2zroU_BArAl"
    opened = dvz.open_request(data.encode())
    assert opened.fields == {"requestInfo": b"sample", "identifyCode": b"1896576707"}


def test_bytes_that_are_not_utf8_pass_unchanged():
    text = b"\xff\xfe\x80 caf\xc3\xa9"
    opened = dvz.open_request(dvz.bitanswer_address(text))
    assert opened.fields["requestInfo"] == text
    assert opened.text("requestInfo") == "\ufffd\ufffd\ufffd caf\u00e9"

    opened = dvz.open_request(dvz.fno_address(b"R\xc0", "L", "Z\u00fcrich \u2603", b"\xe9t\xe9"))
    assert opened.fields["requestCode"] == b"R\xc0"
    assert opened.fields["machineId"] == "Z\u00fcrich \u2603".encode()
    assert opened.text("productName") == "\ufffdt\ufffd"
    with pytest.raises(KeyError):
        opened.text("requestInfo")


@pytest.mark.parametrize("call", [
    lambda: dvz.bitanswer_address("a\0b"),
    lambda: dvz.fno_address("RC", b"L\0", "m", "p"),
    lambda: dvz.fno_address("RC", "L", "m", "p\0"),
    lambda: dvz.open_request("AbCd\0"),
])
def test_nul_inside_a_text_is_a_value_error(call):
    with pytest.raises(ValueError, match="NUL"):
        call()


@pytest.mark.parametrize("call", [
    lambda: dvz.bitanswer_address(None),
    lambda: dvz.open_request(12),
    lambda: dvz.bitanswer_address("t", "return"),
    lambda: dvz.bitanswer_address("t", True),
])
def test_wrong_types_are_type_errors(call):
    with pytest.raises(TypeError):
        call()


def path(backend, kind):
    return dvz.service_address() + PATHS[(backend, kind)]


AMBIGUOUS_MACHINE_ID = b'm","productName": "x'
KEY = dvz.generate_key_pair()
SEALED_ADDRESS = dvz.sealed_bitanswer_address(KEY.public_key, "t")
ERRORS = [
    (Status.ARGUMENT, lambda: dvz.bitanswer_address("t", 2)),
    (Status.ARGUMENT, lambda: dvz.fno_address("RC", "LC", "m", "p", 2**32)),  # must not wrap to 0
    (Status.EMPTY, lambda: dvz.bitanswer_address(b"")),
    (Status.EMPTY, lambda: dvz.fno_address("RC", "", "m", "p", Kind.ACTIVATION)),
    (Status.NOT_REQUEST, lambda: dvz.open_request("https://shortcode.example.com/Activation/linuxActive?x=1")),
    (Status.DOES_NOT_OPEN, lambda: dvz.open_request(seal("AbCd", bitanswer_payload(b"t"), pad_byte=0))),
    (Status.LAYOUT, lambda: dvz.open_request(seal("AbCd", b"hello"))),
    (Status.IDENTIFY_CODE, lambda: dvz.open_request(seal("AbCd", bitanswer_payload(b"t", b"1")))),
    (Status.PATH, lambda: dvz.open_request(path("bitanswer", "activation") + seal("AbCd", fno_payload(*FNO_VALUES)))),
    (Status.AMBIGUOUS, lambda: dvz.fno_address("RC", "LC", AMBIGUOUS_MACHINE_ID, "p")),
    (Status.AMBIGUOUS, lambda: dvz.open_request(seal("AbCd", fno_payload(b"RC", b"LC", AMBIGUOUS_MACHINE_ID, b"p")))),
    (Status.NO_KEY_RING, lambda: dvz.open_request(SEALED_ADDRESS)),
    (Status.UNKNOWN_KEY, lambda: dvz.open_request(SEALED_ADDRESS, dvz.KeyRing([dvz.generate_key_pair().private_key]))),
    (Status.KEY, lambda: dvz.sealed_fno_address(KEY.public_key[1:], "RC", "LC", "m", "p")),
    (Status.KEY, lambda: dvz.KeyRing([KEY.private_key, b"no key"])),
    (Status.KEY, lambda: dvz.public_key_of(KEY.public_key + "=")),
    (Status.DUPLICATE_KEY, lambda: dvz.KeyRing([KEY.private_key, bytes(KEY.private_key) + b"\n"])),
    (Status.EMPTY, lambda: dvz.KeyRing([])),
]


@pytest.mark.parametrize("status,call", ERRORS)
def test_refusals_raise_request_error_with_the_library_message(status, call):
    with pytest.raises(RequestError) as raised:
        call()
    assert raised.value.status is status
    assert str(raised.value) == dvz._lib.dvz_status_text(status).decode()
    assert str(raised.value)


@pytest.mark.parametrize("number", [16, -1, 2**31, 2**32 + 5])  # (2**32 + 5 must not wrap to 5)
def test_a_status_that_the_library_does_not_define_keeps_its_number(number):
    error = RequestError(number)
    assert error.status == number
    assert str(error) == "unknown status"


def test_building_and_opening_from_many_threads_at_once():
    def work(i):
        text = f"request {i} \u00e9".encode()
        if i % 2:
            address = dvz.bitanswer_address(text, Kind(i % 4 // 2))
            return dvz.open_request(address).fields["requestInfo"] == text
        address = dvz.fno_address(text, b"LC", b"m", b"p", Kind(i % 4 // 2))
        opened = dvz.open_request(address)
        try:
            dvz.open_request(address[:-4])
        except RequestError:
            pass
        return opened.fields["requestCode"] == text and opened.kind is Kind(i % 4 // 2)

    with ThreadPoolExecutor(max_workers=8) as pool:
        assert all(pool.map(work, range(4000)))


def test_errors_and_results_come_back_from_worker_processes():
    # Spawned workers: each result and each error crosses back pickled.
    bad = seal("AbCd", bitanswer_payload(b"t", b"1"))
    good = dvz.fno_address(*FNO_VALUES)
    with ProcessPoolExecutor(max_workers=1, mp_context=multiprocessing.get_context("spawn")) as pool:
        refused, opened = pool.submit(dvz.open_request, bad), pool.submit(dvz.open_request, good)
        with pytest.raises(RequestError) as raised:
            refused.result(timeout=60)
        assert opened.result(timeout=60) == dvz.open_request(good)
    assert raised.value.status is Status.IDENTIFY_CODE
    assert str(raised.value) == dvz._lib.dvz_status_text(Status.IDENTIFY_CODE).decode()


@pytest.mark.parametrize("arguments", [(Status.PATH,), (42, "from a newer library")])
@pytest.mark.parametrize("duplicate", [copy.copy, copy.deepcopy, lambda value: pickle.loads(pickle.dumps(value))])
def test_request_errors_copy_and_pickle_with_status_and_message(arguments, duplicate):
    error = RequestError(*arguments)
    error.job = 7  # an attribute the caller added travels too
    twin = duplicate(error)
    assert type(twin) is RequestError and (twin.status, str(twin), twin.job) == (error.status, str(error), 7)
    assert type(twin.status) is Status


def test_a_status_newer_than_the_binding_is_still_a_status():
    status = Status(42)
    assert isinstance(status, Status) and status == 42 and status.name == "UNKNOWN_42"
    assert pickle.loads(pickle.dumps(status)) == status
    assert RequestError(42, "message").status == status
    assert [member.value for member in Status] == list(range(15))
    with pytest.raises(ValueError):
        Status("42")


def test_a_kind_newer_than_the_binding_is_still_a_kind():
    kind = Kind(7)
    assert isinstance(kind, Kind) and kind.value == 7 and kind.name == "UNKNOWN_7"
    assert Kind(7) is kind and pickle.loads(pickle.dumps(kind)) is kind
    assert kind not in list(Kind)  # the binding's own kinds stay its members
    opened = dvz.OpenedRequest(Backend.BITANSWER, kind, "AbCd", b"p", {"requestInfo": b"t"})
    assert pickle.loads(pickle.dumps(opened)) == opened
    with pytest.raises(RequestError) as refused:
        dvz.bitanswer_address("t", kind)
    assert refused.value.status == Status.ARGUMENT
    for no_kind in ("7", None):
        with pytest.raises(ValueError):
            Kind(no_kind)


def test_opened_requests_cannot_be_changed():
    values = {"requestInfo": b"t"}
    opened = dvz.OpenedRequest(Backend.BITANSWER, None, "AbCd", b"p", values)
    values["requestInfo"] = b"changed"
    assert opened.fields == {"requestInfo": b"t"}
    with pytest.raises(TypeError):
        opened.fields["requestInfo"] = b"x"
    with pytest.raises(dataclasses.FrozenInstanceError):
        opened.seed = "WxYz"
    assert pickle.loads(pickle.dumps(opened)) == copy.deepcopy(opened) == opened
