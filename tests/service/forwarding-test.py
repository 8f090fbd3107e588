"""shortcode-service --forward: the JSON it POSTs, the page with the back end's
responseCode, 502 for every way a back end can fail, and a graceful stop while a
forwarded request is in progress."""

import json
import shutil
import socket
import struct
import tempfile
import threading
import time
import unittest

from service_support import (BackEnd, Connection, Service, free_port, get, key_id, main, make_address,
                             make_key_pair, request_data_of, request_hash, target_of, write_key_file)

FORWARD_TIMEOUT = 1.5
BACKEND_FAILED = "The licence server did not answer; try again later."


class Forwarding(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.backend = BackEnd()
        cls.work = tempfile.mkdtemp(prefix="service-forwarding-")
        private, cls.public_key = make_key_pair()
        cls.service = Service("--forward", cls.backend.url("/v1/activate?site=7"), "--forward-timeout",
                              str(FORWARD_TIMEOUT), "--key", write_key_file(cls.work, "key", private))
        cls.port = cls.service.port

    @classmethod
    def tearDownClass(cls):
        cls.backend.close()
        cls.service.finish()
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        self.backend.mode = "code"
        self.backend.code = "RC-1234-5678"
        self.backend.delay = 0
        self.backend.received.clear()

    def test_the_page_shows_the_code_and_the_json_carries_exactly_the_fields(self):
        fno = make_address("fno", "activation", "RC-1", "LC-2", "machine \"3\"", "caf\u00e9 <b>")
        bitanswer = make_address("bitanswer", "return", "BA-TEXT,x:y")
        sealed = make_address("fno", "return", "RC-4", "", "machine-5", "Widget", seal_to=self.public_key)
        cases = [
            (fno, {"backend": "fno", "kind": "activation", "requestCode": "RC-1", "licenseCode": "LC-2",
                   "machineId": "machine \"3\"", "productName": "caf\u00e9 <b>"}),
            (bitanswer, {"backend": "bitanswer", "kind": "return", "requestText": "BA-TEXT,x:y"}),
            # A sealed request has no seed: the key it was sealed for instead.
            (sealed, {"backend": "fno", "kind": "return", "requestCode": "RC-4", "licenseCode": "",
                      "machineId": "machine-5", "productName": "Widget", "sealed": True,
                      "keyId": key_id(self.public_key)}),
        ]
        for address, fields in cases:
            with self.subTest(fields["backend"], sealed="sealed" in fields):
                self.backend.received.clear()
                self.backend.code = "RESP-%s-0042" % fields["backend"].upper()
                response = get(self.port, target_of(address))
                self.assertEqual(response.status, 200)
                page = response.text()
                self.assertIn('<p class="code" id="response-code">%s</p>' % self.backend.code, page)
                self.assertNotIn("This request was read and is valid.", page)

                self.assertEqual(len(self.backend.received), 1)
                sent = self.backend.received[0]
                self.assertEqual(sent["path"], "/v1/activate?site=7")
                self.assertEqual(sent["headers"]["Content-Type"], "application/json")
                self.assertEqual(sent["headers"]["Host"], "127.0.0.1:%d" % self.backend.port)
                body = json.loads(sent["body"].decode("utf-8"))
                expected = dict(fields) if "sealed" in fields else dict(fields, seed=request_data_of(address)[:4])
                identify = body.pop("identifyCode")
                self.assertRegex(identify, r"^\d+$")
                self.assertEqual(body, expected)
                self.assertIn("%s-%s" % (expected.get("keyId") or expected["seed"], identify), page)

    def test_interim_answers_are_read_through(self):
        address = make_address("fno", "activation", "RC-I", "LC-I", "m", "p")
        self.backend.mode = "interim"
        response = get(self.port, target_of(address))
        self.assertEqual(response.status, 200)
        self.assertIn('id="response-code">%s<' % self.backend.code, response.text())

    def test_a_client_that_resets_while_its_request_is_forwarded(self):
        address = make_address("fno", "activation", "RC-R", "LC-R", "m", "p")
        self.backend.delay = 0.6
        client = socket.create_connection(("127.0.0.1", self.port))
        client.sendall(("GET %s HTTP/1.1\r\nHost: x\r\n\r\n" % target_of(address)).encode())
        deadline = time.monotonic() + 10
        while not self.backend.received and time.monotonic() < deadline:
            time.sleep(0.02)
        client.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        client.close()  # a reset
        data = request_data_of(address)
        records = self.service.wait_for_log(lambda r: r["request_hash"] == request_hash(data))
        mine = [r for r in records if r["request_hash"] == request_hash(data)]
        self.assertEqual([r["status"] for r in mine], [499])
        metrics = get(self.port, "/metrics").text()
        self.assertRegex(metrics, r'shortcode_requests_total\{route="/Activation/FnoActive",kind="activation",'
                                  r'status="499"\} 1')
        self.assertIn('shortcode_forwards_total{result="client_gone"} 1', metrics)

    def test_code_is_escaped_and_a_number_is_shown(self):
        address = make_address("fno", "activation", "RC-9", "LC-9", "m", "p")
        self.backend.code = "<script>alert(1)</script>&"
        page = get(self.port, target_of(address)).text()
        self.assertIn("&lt;script&gt;alert(1)&lt;/script&gt;&amp;", page)
        self.assertNotIn("<script", page)
        self.backend.mode = "number"
        self.assertIn('id="response-code">4711<', get(self.port, target_of(address)).text())

        # A code that would read "ABCD-1234" shows what it is; the back end gets
        # the request's values as they are.
        self.backend.mode = "code"
        self.backend.code = "\u202e4321-DCBA"
        self.backend.received.clear()
        hidden = make_address("fno", "activation", "RC-\u202e21", "LC-9", "m", "p")
        page = get(self.port, target_of(hidden)).text()
        self.assertIn('id="response-code"><span class="cp">U+202E</span>4321-DCBA<', page)
        self.assertNotIn("\u202e", page)
        self.assertEqual(json.loads(self.backend.received[0]["body"])["requestCode"], "RC-\u202e21")

    def test_failures_give_502_and_nothing_of_the_reply(self):
        address = make_address("fno", "activation", "RC-F", "LC-F", "m", "p")
        for mode in ("fail", "nocode", "notjson", "hang"):
            with self.subTest(mode):
                self.backend.mode = mode
                self.backend.hang_seconds = FORWARD_TIMEOUT + 2
                started = time.monotonic()
                response = get(self.port, target_of(address))
                elapsed = time.monotonic() - started
                self.assertEqual(response.status, 502)
                self.assertEqual(response.header("cache-control"), "no-store")
                self.assertIn(BACKEND_FAILED, response.text())
                self.assertNotIn("SECRET-DETAIL", response.text())
                if mode == "hang":
                    self.assertGreater(elapsed, FORWARD_TIMEOUT - 0.2)
                    self.assertLess(elapsed, FORWARD_TIMEOUT + 1.5)
        records = self.service.wait_for_log(lambda r: r.get("forward_error") == "timed out")
        records = [r for r in records if r["status"] == 502]
        self.assertTrue(any(r.get("forward_error") == "timed out" for r in records))
        self.assertTrue(any(r.get("forward_error") == "status 500" for r in records))

    def test_unreadable_requests_and_head_do_not_reach_the_back_end(self):
        address = make_address("fno", "activation", "RC-H", "LC-H", "m", "p")
        self.assertEqual(get(self.port, target_of(address)[:-8]).status, 400)
        head = get(self.port, target_of(address), method="HEAD")
        self.assertEqual(head.status, 200)
        self.assertIsNone(head.header("content-length"))
        self.assertEqual(self.backend.received, [])

    def test_a_back_end_that_is_not_there(self):
        port = free_port()
        with Service("--forward", "http://127.0.0.1:%d/" % port, "--forward-timeout", "5") as service:
            address = make_address("bitanswer", "activation", "BA-GONE")
            response = get(service.port, target_of(address))
            self.assertEqual(response.status, 502)
            self.assertIn(BACKEND_FAILED, response.text())

    def test_stop_during_a_forwarded_request(self):
        backend = BackEnd()
        backend.delay = 1.5
        service = Service("--forward", backend.url(), "--forward-timeout", "10")
        try:
            address = make_address("fno", "activation", "RC-S", "LC-S", "m", "p")
            results = {}

            def ask():
                results["response"] = get(service.port, target_of(address))

            asking = threading.Thread(target=ask)
            asking.start()
            # Two requests sent at once on one connection: the first is forwarded,
            # the second has arrived before the stop, so it is answered after it.
            pipelined = Connection(service.port)
            self.addCleanup(pipelined.close)
            pipelined.send(("GET %s HTTP/1.1\r\nHost: x\r\n\r\nGET /healthz HTTP/1.1\r\nHost: x\r\n\r\n" %
                            target_of(address)).encode())
            deadline = time.monotonic() + 10
            while len(backend.received) < 2 and time.monotonic() < deadline:
                time.sleep(0.02)
            self.assertEqual(len(backend.received), 2, "both forwards reached the back end")
            idle = socket.create_connection(("127.0.0.1", service.port), timeout=10)
            # Connections are taken in the order they came: once a later one is
            # answered, the service holds the idle one too.
            self.assertEqual(get(service.port, "/healthz").status, 200)
            service.terminate()
            # No new connections once stopping, while the forward is still under way.
            deadline = time.monotonic() + 10
            while True:
                try:
                    socket.create_connection(("127.0.0.1", service.port), timeout=2).close()
                except OSError:
                    break
                self.assertLess(time.monotonic(), deadline, "the service still takes connections")
                time.sleep(0.02)
            self.assertTrue(asking.is_alive(), "the forwarded request is still waiting for its back end")
            self.assertEqual(idle.recv(1), b"", "an idle connection is closed at once")
            idle.close()
            service.finish()
            asking.join(30)
            response = results["response"]
            self.assertEqual(response.status, 200)
            self.assertIn('id="response-code">RC-1234-5678<', response.text())
            self.assertEqual(pipelined.read_response().status, 200)
            self.assertEqual(pipelined.read_response().status, 200, "the request that had arrived")
            self.assertTrue(pipelined.closed_by_peer(5))
            self.assertIn("stopped", service.stderr_text())
        finally:
            service.kill()
            backend.close()


if __name__ == "__main__":
    main()
