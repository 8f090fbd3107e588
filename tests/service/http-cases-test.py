"""shortcode-service over raw HTTP: each case checks the status and the whole
header set of the answer; then the limits, timeouts, log and metrics."""

import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

from service_support import (SECURITY_HEADERS, SERVICE, Connection, Service, exchange, get, key_id, main,
                             make_address, make_key_pair, request_data_of, request_hash, start_process, target_of,
                             write_key_file)

UNREADABLE = "this code could not be read; scan it again"
HTML = "text/html; charset=utf-8"
REQUEST_TIMEOUT = 2.0
DATE = re.compile(r"[A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d GMT")


def flip(data, at):
    """The request data with one body character changed."""
    ch = data[at]
    return data[:at] + ("B" if ch != "B" else "C") + data[at + 1:]


class HttpCases(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = Service("--request-timeout", str(REQUEST_TIMEOUT))
        cls.port = cls.service.port
        cls.bitanswer = make_address("bitanswer", "activation", "BA-REQUEST-TEXT,with:colon")
        cls.bitanswer_return = make_address("bitanswer", "return", "BA-RETURN-TEXT")
        cls.fno = make_address("fno", "activation", "RC-0001", "LC-0002", "machine-7", "Widget Pro")
        cls.fno_return = make_address("fno", "return", "RC-0003", "", "machine-8", "Widget Lite")
        cls.hostile = make_address("fno", "activation", "RC-X", "LC-Y", "\"'&", "<script>alert(1)</script>")
        cls.invalid_utf8 = make_address("fno", "activation", "RC-U", "LC-U", b"m\xff\xfeid", b"caf\xc3\xa9 \xe2\x82")
        cls.invisible = make_address("fno", "activation", "RC-\u202e9876-5432", "LC\u200b-1", "m\tid", "Pro\u2066")

    @classmethod
    def tearDownClass(cls):
        cls.service.finish()

    def assertHeaders(self, response, content_type=HTML, extra=(), close=True, length=True):
        """Exactly the headers every answer carries, and nothing else."""
        expected = {"date", "content-type", "cache-control", "referrer-policy", "x-content-type-options",
                    "content-security-policy", *extra}
        if length:
            expected.add("content-length")
        if close and response.version == "HTTP/1.1":
            expected.add("connection")
        self.assertEqual(response.header_names(), sorted(expected))
        self.assertEqual(response.header("content-type"), content_type)
        for name, value in SECURITY_HEADERS.items():
            self.assertEqual(response.header(name), value, name)
        self.assertRegex(response.header("date"), DATE)
        if close and response.version == "HTTP/1.1":
            self.assertEqual(response.header("connection"), "close")

    def test_good_requests(self):
        cases = [
            (self.bitanswer, "Bitanswer activation request", ["BA-REQUEST-TEXT,with:colon"]),
            (self.bitanswer_return, "Bitanswer return request", ["BA-RETURN-TEXT"]),
            (self.fno, "FNO activation request", ["RC-0001", "LC-0002", "machine-7", "Widget Pro"]),
            (self.fno_return, "FNO return request", ["RC-0003", "machine-8", "Widget Lite"]),
        ]
        for address, title, values in cases:
            with self.subTest(title):
                response = get(self.port, target_of(address))
                self.assertEqual(response.status, 200)
                self.assertHeaders(response)
                self.assertEqual(int(response.header("content-length")), len(response.body))
                page = response.text()
                self.assertIn("<h1>%s</h1>" % title, page)
                self.assertIn("This request was read and is valid.", page)
                for value in values:
                    self.assertIn("<dd>%s</dd>" % value, page)
                seed = request_data_of(address)[:4]
                self.assertRegex(page, r'<strong id="reference">%s-\d+</strong>' % seed)
                self.assertNotIn("<script", page)

                head = get(self.port, target_of(address), method="HEAD")
                self.assertEqual(head.status, 200)
                self.assertHeaders(head)
                self.assertEqual(head.body, b"")
                self.assertEqual(head.header("content-length"), response.header("content-length"))

    def test_requests_that_do_not_read(self):
        data = request_data_of(self.fno)
        fno_data_under_bitanswer = "/Activation/linuxActive?request=" + data
        cases = {
            "no query": "/Activation/FnoActive",
            "no request key": "/Activation/FnoActive?code=" + data,
            "empty request": "/Activation/FnoActive?request=",
            "seed only": "/Activation/FnoActive?request=" + data[:4],
            "bare body without seed": "/Activation/FnoActive?request=" + data[4:],
            "given twice": "/Activation/FnoActive?request=%s&request=%s" % (data, data),
            "truncated body": "/Activation/FnoActive?request=" + data[:-8],
            "changed first block": "/Activation/FnoActive?request=" + flip(data, 6),
            "changed last block": "/Activation/FnoActive?request=" + flip(data, len(data) - 6),
            "wrong seed": "/Activation/FnoActive?request=" + ("Q" if data[0] != "Q" else "R") + data[1:],
            "character outside base64url": "/Activation/FnoActive?request=" + data[:10] + "%26" + data[10:],
            "bad percent escape": "/Activation/FnoActive?request=" + data + "%4",
            "path of the other back end": fno_data_under_bitanswer,
        }
        bodies = set()
        for name, target in cases.items():
            with self.subTest(name):
                response = get(self.port, target)
                self.assertEqual(response.status, 400)
                self.assertHeaders(response)
                self.assertIn(UNREADABLE, response.text())
                bodies.add(response.body)
        self.assertEqual(len(bodies), 1, "every unreadable request gets the same page")

    def test_query_forms_that_still_read(self):
        data = request_data_of(self.fno)
        cases = {
            "other keys around": "/Activation/FnoActive?utm_source=qr&request=%s&x=1" % data,
            "percent-encoded padding": "/Activation/FnoActive?request=" + data.replace("=", "%3D"),
            "absolute form": "http://127.0.0.1:%d/Activation/FnoActive?request=%s" % (self.port, data),
        }
        for name, target in cases.items():
            with self.subTest(name):
                response = get(self.port, target)
                self.assertEqual(response.status, 200)
                self.assertIn("FNO activation request", response.text())

    def test_values_show_as_text(self):
        page = get(self.port, target_of(self.hostile)).text()
        self.assertIn("<dd>&lt;script&gt;alert(1)&lt;/script&gt;</dd>", page)
        self.assertIn("<dd>&quot;&#39;&amp;</dd>", page)
        self.assertNotIn("<script", page)

        page = get(self.port, target_of(self.invalid_utf8)).text()
        self.assertIn("<dd>m\ufffd\ufffdid</dd>", page)
        self.assertIn("<dd>caf\u00e9 \ufffd</dd>", page)

        # What would read otherwise than it is, or not show, shows as a marker.
        page = get(self.port, target_of(self.invisible)).text()
        marker = '<span class="cp">U+%s</span>'
        for value in ("RC-" + marker % "202E" + "9876-5432", "LC" + marker % "200B" + "-1", "m" + marker % "0009" + "id",
                      "Pro" + marker % "2066"):
            self.assertIn("<dd>%s</dd>" % value, page)
        for raw in ("\u202e", "\u200b", "\t", "\u2066"):
            self.assertNotIn(raw, page)

    def test_other_routes_and_statuses(self):
        fno_target = target_of(self.fno)
        cases = [
            ("unknown path", "GET", "/nowhere", 404, HTML, ()),
            ("trailing slash", "GET", "/Activation/FnoActive/?request=x", 404, HTML, ()),
            ("root", "GET", "/", 404, HTML, ()),
            ("POST to a request path", "POST", fno_target, 405, HTML, ("allow",)),
            ("PUT to /healthz", "PUT", "/healthz", 405, HTML, ("allow",)),
            ("DELETE to the stylesheet", "DELETE", "/style.css", 405, HTML, ("allow",)),
            ("health", "GET", "/healthz", 200, "text/plain; charset=utf-8", ()),
            ("stylesheet", "GET", "/style.css", 200, "text/css; charset=utf-8", ()),
            ("metrics", "GET", "/metrics", 200, "text/plain; version=0.0.4; charset=utf-8", ()),
        ]
        for name, method, target, status, content_type, extra in cases:
            with self.subTest(name):
                response = get(self.port, target, method=method, headers=["Content-Length: 0"])
                self.assertEqual(response.status, status)
                self.assertHeaders(response, content_type, extra)
                if "allow" in extra:
                    self.assertEqual(response.header("allow"), "GET, HEAD")
        self.assertEqual(get(self.port, "/healthz").body, b"ok\n")

    def test_limits(self):
        long_target = "/Activation/FnoActive?request=" + "A" * 9000
        cases = [
            ("request line over 8 KiB", "GET %s HTTP/1.1\r\nHost: x\r\n\r\n" % long_target, 414),
            ("request line of 20 KiB", "GET /%s HTTP/1.1\r\nHost: x\r\n\r\n" % ("A" * 20000), 414),
            ("one header field over 8 KiB", "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: %s\r\n\r\n" % ("b" * 9000),
             431),
            ("many header fields over 8 KiB", "GET /healthz HTTP/1.1\r\nHost: x\r\n%s\r\n" %
             "".join("X-F%d: %s\r\n" % (i, "v" * 90) for i in range(100)), 431),
            ("header of 40 KiB", "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: %s\r\n\r\n" % ("b" * 40000), 431),
            # The longest address a QR code holds, then a large cookie: the fields, not the address.
            ("address of 2.9 KB and a cookie of 15 KB", "GET /Activation/FnoActive?request=%s HTTP/1.1\r\nHost: x\r\n"
             "Cookie: %s\r\n\r\n" % ("A" * 2900, "c" * 15000), 431),
            ("request line of 7 KB and a cookie of 15 KB", "GET /%s HTTP/1.1\r\nHost: x\r\nCookie: %s\r\n\r\n" %
             ("A" * 7000, "c" * 15000), 431),
            ("body over 64 KiB", "GET /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 70000\r\n\r\n" + "x" * 70000,
             413),
            ("not HTTP", "HELLO THERE\r\n\r\n", 400),
            ("bad header line", "GET /healthz HTTP/1.1\r\nHost x\r\n\r\n", 400),
        ]
        for name, data, status in cases:
            with self.subTest(name):
                response = exchange(self.port, data.encode("latin-1"))
                self.assertEqual(response.status, status)
                self.assertHeaders(response)
                self.assertNotIn("<script", response.text())

        # HEAD gets the same statuses, without a body.
        head_cases = [
            ("HEAD with a body over 64 KiB", "HEAD /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 70000\r\n\r\n" +
             "x" * 70000, 413),
            ("HEAD with a bad header line", "HEAD /healthz HTTP/1.1\r\nHost x\r\n\r\n", 400),
            ("HEAD of a header of 40 KiB", "HEAD /healthz HTTP/1.1\r\nHost: x\r\nX-Big: %s\r\n\r\n" %
             ("b" * 40000), 431),
        ]
        for name, data, status in head_cases:
            with self.subTest(name):
                connection = Connection(self.port)
                try:
                    connection.send(data.encode("latin-1"))
                    response = connection.read_response(head=True)
                    self.assertEqual(response.status, status)
                    self.assertHeaders(response)
                    self.assertTrue(connection.closed_by_peer(5))
                    self.assertEqual(connection.buffer, b"", "no body after the head")
                finally:
                    connection.close()

        # Just inside the limits is fine.
        line_fits = "/healthz?" + "a" * (8192 - len("GET /healthz? HTTP/1.1"))
        self.assertEqual(get(self.port, line_fits).status, 200)
        fields_fit = ["X-Big: " + "b" * 7000]
        self.assertEqual(get(self.port, "/healthz", headers=fields_fit).status, 200)

    def test_framing_that_leaves_the_body_unsure_is_refused(self):
        """Anything but one Transfer-Encoding of exactly chunked, or a chunked body
        with bare LF line ends, or a host named zero or two times: 400 and close,
        and nothing of the body is read as a next request."""
        body = "5\r\nhello\r\n0\r\n\r\nGET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"
        start = "GET /healthz HTTP/1.1\r\nHost: x\r\n"
        cases = {
            "xchunked": start + "Transfer-Encoding: xchunked\r\n\r\n" + body,
            "gzip": start + "Transfer-Encoding: gzip\r\n\r\n" + body,
            "identity": start + "Transfer-Encoding: identity\r\n\r\n" + body,
            "chunked, gzip": start + "Transfer-Encoding: chunked, gzip\r\n\r\n" + body,
            "two fields": start + "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" + body,
            "gzip and a length": start + "Transfer-Encoding: gzip\r\nContent-Length: 5\r\n\r\nhello",
            "a length, then chunked": start + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n" + body,
            "chunked in HTTP/1.0": "GET /healthz HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n" + body,
            "chunks with bare LF": start + "Transfer-Encoding: chunked\r\n\r\n5\nhello\n0\n\n",
            "no Host": "GET /healthz HTTP/1.1\r\n\r\n",
            "two Host fields": start + "Host: y\r\n\r\n",
        }
        for name, data in cases.items():
            with self.subTest(name):
                connection = Connection(self.port, timeout=REQUEST_TIMEOUT - 0.5)  # before the request timeout
                try:
                    connection.send(data.encode("latin-1"))
                    response = connection.read_response()
                    self.assertEqual(response.status, 400)
                    self.assertHeaders(response)
                    self.assertTrue(connection.closed_by_peer(5))
                    self.assertEqual(connection.buffer, b"", "one answer only")
                finally:
                    connection.close()
        # A host in the absolute form still needs its field; HTTP/1.0 needs none.
        self.assertEqual(get(self.port, "/healthz", version="HTTP/1.0").status, 200)

    def test_expect_100_continue(self):
        connection = Connection(self.port)
        try:
            connection.send(b"GET /healthz HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n")
            while b"\r\n\r\n" not in connection.buffer:
                connection._fill()
            self.assertTrue(connection.buffer.startswith(b"HTTP/1.1 100 Continue\r\n\r\n"), connection.buffer)
            connection.buffer = connection.buffer[len(b"HTTP/1.1 100 Continue\r\n\r\n"):]
            connection.send(b"hello")
            response = connection.read_response()
            self.assertEqual((response.status, response.body), (200, b"ok\n"))
        finally:
            connection.close()

    def test_body_of_a_get_is_ignored(self):
        connection = Connection(self.port)
        try:
            target = target_of(self.fno)
            body = "GET /nowhere HTTP/1.1\r\n\r\n"  # read as a body, not as a second request
            connection.send(("GET %s HTTP/1.1\r\nHost: x\r\nContent-Length: %d\r\n\r\n%s" %
                             (target, len(body), body)).encode())
            first = connection.read_response()
            self.assertEqual(first.status, 200)
            self.assertIsNone(first.header("connection"))
            connection.send(b"GET /healthz HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                            b"5\r\nhello\r\n0\r\n\r\n")
            second = connection.read_response()
            self.assertEqual((second.status, second.body), (200, b"ok\n"))
        finally:
            connection.close()

    def test_keep_alive_and_http_1_0(self):
        connection = Connection(self.port)
        try:
            for _ in range(3):
                connection.send(b"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n")
                response = connection.read_response()
                self.assertEqual(response.status, 200)
                self.assertHeaders(response, "text/plain; charset=utf-8", close=False)
        finally:
            connection.close()
        old = get(self.port, "/healthz", version="HTTP/1.0")
        self.assertEqual((old.version, old.status), ("HTTP/1.0", 200))
        self.assertHeaders(old, "text/plain; charset=utf-8", close=False)

    def test_slow_and_idle_clients_are_cut_off(self):
        idle = Connection(self.port)
        slow = Connection(self.port)
        started = time.monotonic()
        try:
            slow.send(b"GET /healthz HTTP/1.1\r\n")
            cut = False
            for _ in range(40):  # one header byte every 0.1 s would take 4 s
                try:
                    slow.send(b"X")
                except (BrokenPipeError, ConnectionResetError):
                    cut = True
                    break
                slow.sock.settimeout(0.1)
                try:
                    if slow.sock.recv(1) == b"":
                        cut = True
                        break
                except socket.timeout:
                    pass
            elapsed = time.monotonic() - started
            self.assertTrue(cut, "a client that sends slowly is cut off")
            self.assertLess(elapsed, REQUEST_TIMEOUT + 1.5)
            self.assertGreater(elapsed, REQUEST_TIMEOUT - 0.5)
            self.assertTrue(idle.closed_by_peer(REQUEST_TIMEOUT + 1.5), "an idle connection is closed")
        finally:
            idle.close()
            slow.close()

    def test_log_and_metrics(self):
        address = make_address("fno", "return", "RC-LOG-1", "LC-LOG-2", "machine-LOG", "Product-LOG")
        data = request_data_of(address)
        others_before = len([r for r in self.service.log_records() if r["path"] == "other"])
        self.assertEqual(get(self.port, target_of(address)).status, 200)
        self.assertEqual(get(self.port, "/Activation/FnoReturn?request=" + data[:-8]).status, 400)
        # Request data in the path itself, where a query was meant: 404, and the
        # log names no more of the path than "other".
        mangled = ["/Activation/FnoReturn%3Frequest=" + data, "/Activation/FnoReturn;request=" + data,
                   "/Activation/FnoReturn/" + data, "/" + data]
        for target in mangled:
            self.assertEqual(get(self.port, target).status, 404)
        # Each line is written just after its answer, on the thread that answered: wait for both.
        self.service.wait_for_log(lambda r: r["request_hash"] == request_hash(data))
        records = self.service.wait_for_log(lambda r: r["request_hash"] == request_hash(data[:-8]))
        good = [r for r in records if r["request_hash"] == request_hash(data)]
        self.assertEqual(len(good), 1)
        self.assertEqual(set(good[0]), {"time", "level", "method", "path", "status", "backend", "kind", "sealed",
                                        "duration_ms", "request_hash"})
        self.assertIs(good[0]["sealed"], False)
        self.assertEqual((good[0]["method"], good[0]["path"], good[0]["status"], good[0]["backend"],
                          good[0]["kind"]), ("GET", "/Activation/FnoReturn", 200, "fno", "return"))
        self.assertRegex(good[0]["time"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")
        bad = [r for r in records if r["request_hash"] == request_hash(data[:-8])]
        self.assertEqual(len(bad), 1)
        self.assertEqual((bad[0]["status"], bad[0]["backend"], bad[0]["kind"]), (400, None, None))
        self.assertNotIn("sealed", bad[0])

        deadline = time.monotonic() + 10
        while len([r for r in self.service.log_records() if r["path"] == "other"]) < others_before + len(mangled):
            self.assertLess(time.monotonic(), deadline, "the lines of the mangled targets")
            time.sleep(0.05)
        self.assertTrue(all(r["level"] == "info" for r in records))
        log = self.service.stderr_text()
        for secret in (data, data[4:20], data[-20:], "RC-LOG-1", "LC-LOG-2", "machine-LOG", "Product-LOG",
                       "request="):
            self.assertNotIn(secret, log)

        metrics = get(self.port, "/metrics").text()
        self.assertRegex(metrics, r'shortcode_requests_total\{route="/Activation/FnoReturn",kind="return",'
                                  r'status="200"\} [1-9]')
        self.assertRegex(metrics, r'shortcode_requests_total\{route="/Activation/FnoReturn",kind="none",'
                                  r'status="400"\} [1-9]')
        self.assertRegex(metrics, r'shortcode_request_duration_seconds_bucket\{route="/Activation/FnoReturn",'
                                  r'le="\+Inf"\} [1-9]')
        self.assertIn("# TYPE shortcode_request_duration_seconds histogram", metrics)
        self.assertRegex(metrics, r"shortcode_open_connections [1-9]")
        self.assertNotIn("/nowhere", metrics)  # unknown paths are counted as "other"
        self.assertRegex(metrics, r'shortcode_opened_requests_total\{format="unsealed"\} [1-9]')
        self.assertIn('shortcode_opened_requests_total{format="sealed"} 0\n', metrics)

    def test_sealed_requests_without_keys(self):
        """A service that holds no key cannot open a sealed request: the page of
        every request that does not open."""
        _, public = make_key_pair()
        address = make_address("fno", "activation", "RC-1", "LC-1", "m-1", "P-1", seal_to=public)
        response = get(self.port, target_of(address))
        self.assertEqual(response.status, 400)
        self.assertIn(UNREADABLE, response.text())


class SealedCases(unittest.TestCase):
    """A service that holds two keys (a rotation under way) opens requests sealed
    for either, and the unsealed ones; with --require-sealed only the sealed ones."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="service-keys-")
        (cls.old_private, cls.old_public), (cls.new_private, cls.new_public) = make_key_pair(), make_key_pair()
        cls.key_files = [write_key_file(cls.work, "old-key", cls.old_private),
                         write_key_file(cls.work, "new-key", cls.new_private)]
        key_args = [arg for path in cls.key_files for arg in ("--key", path)]
        cls.service = Service(*key_args)
        cls.strict = Service("--require-sealed", *key_args)
        cls.fno = make_address("fno", "activation", "RC-S1", "LC-S2", "machine-S3", "Widget <S4>",
                               seal_to=cls.new_public)
        cls.unsealed = make_address("fno", "activation", "RC-U1", "LC-U2", "machine-U3", "Widget U4")

    @classmethod
    def tearDownClass(cls):
        cls.service.finish()
        cls.strict.finish()
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_sealed_requests_open_under_either_key(self):
        cases = [
            (self.fno, self.new_public, "FNO activation request", ["RC-S1", "LC-S2", "machine-S3", "Widget &lt;S4&gt;"]),
            (make_address("bitanswer", "return", "BA-SEALED-RETURN", seal_to=self.old_public), self.old_public,
             "Bitanswer return request", ["BA-SEALED-RETURN"]),
            (make_address("fno", "return", "RC-S5", "", "machine-S6", "Widget S7", seal_to=self.old_public),
             self.old_public, "FNO return request", ["RC-S5", "machine-S6", "Widget S7"]),
        ]
        for address, public, title, values in cases:
            with self.subTest(title):
                self.assertTrue(request_data_of(address).startswith("2"))
                for port in (self.service.port, self.strict.port):
                    response = get(port, target_of(address))
                    self.assertEqual(response.status, 200)
                    page = response.text()
                    self.assertIn("<h1>%s</h1>" % title, page)
                    for value in values:
                        self.assertIn("<dd>%s</dd>" % value, page)
                    self.assertIn('Sealed for the service\'s key <strong id="key-id">%s</strong>' % key_id(public),
                                  page)
                    self.assertRegex(page, r'<strong id="reference">%s-\d+</strong>' % key_id(public))

    def test_what_does_not_open(self):
        """Any change to sealed data or to its path, and a key the service does not
        hold, get the one page of every request that does not open."""
        data = request_data_of(self.fno)
        _, stranger = make_key_pair()
        foreign = request_data_of(make_address("fno", "activation", "RC-S1", "LC-S2", "machine-S3", "Widget <S4>",
                                               seal_to=stranger))
        cases = {
            "a character changed": "/Activation/FnoActive?request=" + flip(data, 20),
            "the last character changed": "/Activation/FnoActive?request=" + flip(data, len(data) - 1),
            "the key id changed": "/Activation/FnoActive?request=" + flip(data, 2),
            "truncated": "/Activation/FnoActive?request=" + data[:-4],
            "padded": "/Activation/FnoActive?request=" + data + "=",
            "sent as a return": "/Activation/FnoReturn?request=" + data,
            "sent to the other back end": "/Activation/linuxActive?request=" + data,
            "sealed for another key": "/Activation/FnoActive?request=" + foreign,
        }
        bodies = set()
        for name, target in cases.items():
            with self.subTest(name):
                response = get(self.service.port, target)
                self.assertEqual(response.status, 400)
                self.assertIn(UNREADABLE, response.text())
                bodies.add(response.body)
        bodies.add(get(self.service.port, "/Activation/FnoActive?request=x").body)
        self.assertEqual(len(bodies), 1, "every unreadable request gets the same page")

    def test_unsealed_requests(self):
        """They open beside the sealed ones, except under --require-sealed."""
        target = target_of(self.unsealed)
        opened = get(self.service.port, target)
        self.assertEqual(opened.status, 200)
        self.assertNotIn("Sealed", opened.text())
        refused = get(self.strict.port, target)
        self.assertEqual(refused.status, 400)
        self.assertEqual(refused.body, get(self.strict.port, "/Activation/FnoActive?request=x").body)

        hashes = {request_hash(request_data_of(self.unsealed)), request_hash(request_data_of(self.fno))}
        get(self.strict.port, target_of(self.fno))
        # Each line is written just after its answer, on the thread that answered: wait for both.
        self.strict.wait_for_log(lambda r: r["request_hash"] in hashes and r["status"] == 400)
        records = self.strict.wait_for_log(lambda r: r["request_hash"] in hashes and r["status"] == 200)
        facts = sorted((r["status"], r["sealed"], r["backend"]) for r in records if r["request_hash"] in hashes)
        self.assertEqual(facts[0], (200, True, "fno"))
        self.assertIn((400, False, None), facts)
        metrics = get(self.strict.port, "/metrics").text()
        self.assertRegex(metrics, r'shortcode_opened_requests_total\{format="sealed"\} [1-9]')
        self.assertRegex(metrics, r'shortcode_opened_requests_total\{format="unsealed"\} [1-9]')

    def test_the_log_names_key_ids_and_never_a_key(self):
        for service in (self.service, self.strict):
            events = [r for r in service.log_lines() if r.get("event") == "keys"]
            self.assertEqual(len(events), 1)
            self.assertIn("%s, %s" % (key_id(self.old_public), key_id(self.new_public)), events[0]["message"])
            log = service.stderr_text()
            for secret in (self.old_private, self.new_private, self.old_private[:16], self.new_private[-16:]):
                self.assertNotIn(secret, log)


class Signals(unittest.TestCase):
    def test_a_log_reader_that_goes_away(self):
        """Writes to a standard error whose reader has gone fail and are dropped:
        SIGPIPE does not end the service."""
        if not SERVICE:
            self.skipTest("SHORTCODE_SERVICE is not set")
        process = start_process([SERVICE, "--listen", "127.0.0.1:0", "--threads", "1"], stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            line = process.stderr.readline().decode()
            port = int(re.search(r"listening on http://127\.0\.0\.1:(\d+)", line).group(1))
            process.stderr.close()
            for _ in range(3):
                self.assertEqual(get(port, "/healthz").status, 200)
            self.assertIsNone(process.poll(), "the service is still running")
            process.terminate()
            self.assertEqual(process.wait(10), 0)
        finally:
            process.kill()
            process.wait(10)

    def test_signals_that_mean_nothing_and_sighup(self):
        with Service() as service:
            for number in (signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM):
                service.process.send_signal(number)
            time.sleep(0.2)
            self.assertEqual(get(service.port, "/healthz").status, 200)
            service.process.send_signal(signal.SIGHUP)
            self.assertEqual(service.wait(10), 0)
            events = [(r["level"], r["event"]) for r in service.log_lines() if "event" in r]
            self.assertEqual(events, [("info", "listening"), ("info", "stopping"), ("info", "stopped")])
            self.assertEqual(service.log_lines()[0]["message"], "listening on " + service.url)

    def test_stopping_answers_what_has_arrived_and_cuts_what_has_not(self):
        """Requests sent on kept-alive connections just before SIGTERM are
        answered; a request that has only begun to arrive is cut off after the
        stop timeout, not after the request timeout."""
        with Service("--stop-timeout", "1", "--request-timeout", "30") as service:
            waiting = [Connection(service.port) for _ in range(48)]
            partial = Connection(service.port)
            try:
                for connection in waiting:
                    connection.send(b"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n")
                    self.assertEqual(connection.read_response().status, 200)
                partial.send(b"GET /healthz HTTP/1.1\r\nHost: x\r\n")
                # Connections are taken in the order they came: once a later one is
                # answered, the service holds the partial one too.
                self.assertEqual(get(service.port, "/healthz").status, 200)
                for connection in waiting:
                    connection.send(b"GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n")
                stopped_at = time.monotonic()
                service.terminate()
                for connection in waiting:
                    self.assertEqual(connection.read_response().status, 200)
                    self.assertTrue(connection.closed_by_peer(5))
                self.assertTrue(partial.closed_by_peer(5))
                self.assertEqual(service.wait(10), 0)
                self.assertLess(time.monotonic() - stopped_at, 4)
            finally:
                for connection in waiting + [partial]:
                    connection.close()


class CommandLine(unittest.TestCase):
    def run_service(self, *args):
        return subprocess.run([SERVICE, *args], capture_output=True, text=True, timeout=60)

    def test_help_version_and_refused_command_lines(self):
        if not SERVICE:
            self.skipTest("SHORTCODE_SERVICE is not set")
        shown = self.run_service("--help")
        self.assertEqual(shown.returncode, 0)
        self.assertIn("Usage: shortcode-service [--listen HOST:PORT] [--forward URL] [--threads N]", shown.stdout)
        version = self.run_service("--version")
        self.assertEqual(version.returncode, 0)
        self.assertRegex(version.stdout, r"^shortcode-service \(DIvOvivaZezo\) \d+\.\d+\.\d+\n$")
        for args in (["--listen", "8080"], ["--forward", "https://backend/"], ["--threads", "0"],
                     ["--forward-timeout", "soon"], ["--what"], ["--listen"]):
            with self.subTest(args):
                refused = self.run_service(*args)
                self.assertEqual(refused.returncode, 2)
                self.assertRegex(refused.stderr, r"^shortcode-service: [^\n]+\n$")

    def test_key_files_that_are_refused(self):
        """A key file that others could read, or that holds no key, or a key given
        twice: one line on standard error naming the file, never its text, and
        exit status 1."""
        if not SERVICE:
            self.skipTest("SHORTCODE_SERVICE is not set")
        work = tempfile.mkdtemp(prefix="service-key-files-")
        self.addCleanup(shutil.rmtree, work, True)
        private, _ = make_key_pair()
        good = write_key_file(work, "good", private)
        cases = {
            "readable by others": (["--key", write_key_file(work, "world", private, 0o644)], "readable by others"),
            "readable by its group": (["--key", write_key_file(work, "group", private, 0o640)], "readable by others"),
            "not a key": (["--key", write_key_file(work, "short", private[:-1])], "holds no private key text"),
            "two keys in one file": (["--key", write_key_file(work, "two", private + "\n" + private)],
                                     "holds no private key text"),
            "a long file": (["--key", write_key_file(work, "long", private * 4)], "holds more than a private key"),
            "missing": (["--key", os.path.join(work, "missing")], "No such file"),
            "a directory": (["--key", work], "not a regular file"),
            "the same key twice": (["--key", good, "--key", write_key_file(work, "again", private)],
                                   "hold keys of one key id"),
        }
        for name, (args, message) in cases.items():
            with self.subTest(name):
                refused = self.run_service("--listen", "127.0.0.1:0", *args)
                self.assertEqual(refused.returncode, 1, refused.stderr)
                self.assertRegex(refused.stderr, r"^shortcode-service: [^\n]+\n$")
                self.assertIn(message, refused.stderr)
                self.assertIn(args[-1], refused.stderr)
                self.assertNotIn(private[:12], refused.stderr)
        refused = self.run_service("--require-sealed")
        self.assertEqual(refused.returncode, 2)
        self.assertRegex(refused.stderr, r"^shortcode-service: --require-sealed needs a --key[^\n]*\n$")

    def test_a_port_in_use(self):
        if not SERVICE:
            self.skipTest("SHORTCODE_SERVICE is not set")
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            refused = self.run_service("--listen", "127.0.0.1:%d" % taken.getsockname()[1])
        self.assertEqual(refused.returncode, 1)
        self.assertRegex(refused.stderr, r"^shortcode-service: cannot listen on 127\.0\.0\.1 port \d+: .+\n$")


if __name__ == "__main__":
    main()
