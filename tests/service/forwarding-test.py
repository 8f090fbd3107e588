"""shortcode-service --forward: the JSON it POSTs, the page with the back end's
responseCode, 502 for every way a back end can fail, and a graceful stop while a
forwarded request is in progress."""

import json
import socket
import threading
import time
import unittest

from service_support import (BackEnd, Service, free_port, get, main, make_address, request_data_of,
                             target_of)

FORWARD_TIMEOUT = 1.5
BACKEND_FAILED = "The licence server did not answer; try again later."


class Forwarding(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.backend = BackEnd()
        cls.service = Service("--forward", cls.backend.url("/v1/activate?site=7"), "--forward-timeout",
                              str(FORWARD_TIMEOUT))
        cls.port = cls.service.port

    @classmethod
    def tearDownClass(cls):
        cls.backend.close()
        cls.service.finish()

    def setUp(self):
        self.backend.mode = "code"
        self.backend.delay = 0
        self.backend.received.clear()

    def test_the_page_shows_the_code_and_the_json_carries_exactly_the_fields(self):
        fno = make_address("fno", "activation", "RC-1", "LC-2", "machine \"3\"", "caf\u00e9 <b>")
        bitanswer = make_address("bitanswer", "return", "BA-TEXT,x:y")
        cases = [
            (fno, {"backend": "fno", "kind": "activation", "requestCode": "RC-1", "licenseCode": "LC-2",
                   "machineId": "machine \"3\"", "productName": "caf\u00e9 <b>"}),
            (bitanswer, {"backend": "bitanswer", "kind": "return", "requestText": "BA-TEXT,x:y"}),
        ]
        for address, fields in cases:
            with self.subTest(fields["backend"]):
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
                expected = dict(fields, seed=request_data_of(address)[:4])
                identify = body.pop("identifyCode")
                self.assertRegex(identify, r"^\d+$")
                self.assertEqual(body, expected)
                self.assertIn("%s-%s" % (expected["seed"], identify), page)

    def test_code_is_escaped_and_a_number_is_shown(self):
        address = make_address("fno", "activation", "RC-9", "LC-9", "m", "p")
        self.backend.code = "<script>alert(1)</script>&"
        page = get(self.port, target_of(address)).text()
        self.assertIn("&lt;script&gt;alert(1)&lt;/script&gt;&amp;", page)
        self.assertNotIn("<script", page)
        self.backend.mode = "number"
        self.assertIn('id="response-code">4711<', get(self.port, target_of(address)).text())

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
            deadline = time.monotonic() + 10
            while not backend.received and time.monotonic() < deadline:
                time.sleep(0.02)
            self.assertTrue(backend.received, "the request reached the back end")
            idle = socket.create_connection(("127.0.0.1", service.port))
            time.sleep(0.2)
            service.terminate()
            time.sleep(0.3)
            with self.assertRaises(OSError):  # no new connections once stopping
                socket.create_connection(("127.0.0.1", service.port), timeout=2).close()
            self.assertEqual(idle.recv(1), b"", "an idle connection is closed at once")
            idle.close()
            service.finish()
            asking.join(30)
            response = results["response"]
            self.assertEqual(response.status, 200)
            self.assertIn('id="response-code">RC-1234-5678<', response.text())
            self.assertIn("stopped", service.stderr_text())
        finally:
            service.kill()
            backend.close()


if __name__ == "__main__":
    main()
