"""deploy/nginx.conf as deployed: TLS in front of two services that forward to a
back end which takes its time. One scan reaches the back end once, even when the
instance holding its forward is killed; the pages nginx writes itself carry the
service's security headers; and no log that nginx or a service wrote holds any
request data. The tests run in order on one deployment."""

import shutil
import tempfile
import threading
import time
import unittest

from service_support import (SECURITY_HEADERS, BackEnd, Connection, Nginx, Service, main, make_address,
                             program, request_data_of, target_of)

BACKEND_SECONDS = 3.0
KILL_AFTER = 0.7
TRY_AGAIN = "try again"
RATE_BURST = 20  # deploy/nginx.conf's limit_req


def make_fno(tag):
    return make_address("fno", "activation", "RC-%s-7Q2X" % tag, "LIC-%s-0001" % tag, "WS-%s" % tag,
                        "Widget %s" % tag)


class Deployment(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        lacking = [name for name in ("nginx", "openssl") if not program(name)]
        if lacking:
            raise unittest.SkipTest("not installed: " + ", ".join(lacking))
        cls.work = tempfile.mkdtemp(prefix="service-deployment-")
        # A back end per instance, so that a POST tells which instance sent it.
        cls.backends = [BackEnd(), BackEnd()]
        cls.services = [Service("--forward", backend.url()) for backend in cls.backends]
        cls.killed = set()
        cls.nginx = Nginx(cls.work, [service.port for service in cls.services])
        cls.request_data = []  # of every request sent: no log may hold any of it

    @classmethod
    def tearDownClass(cls):
        cls.nginx.stop()
        for index, service in enumerate(cls.services):
            if index not in cls.killed:
                service.finish()
        for backend in cls.backends:
            backend.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def scan_target(self, tag):
        address = make_fno(tag)
        self.request_data.append(request_data_of(address))
        return target_of(address)

    def assertSecurityHeaders(self, response, what):
        for name, value in dict(SECURITY_HEADERS, **{"strict-transport-security": "max-age=31536000"}).items():
            values = [v for k, v in response.headers if k == name]
            self.assertEqual(values, [value], "%s: %s" % (what, name))

    def test_1_a_scan_reaches_the_back_end_once_when_its_instance_is_killed(self):
        target = self.scan_target("KILL")
        for backend in self.backends:
            backend.delay = BACKEND_SECONDS
            self.addCleanup(setattr, backend, "delay", 0)
        answer = {}
        scan = threading.Thread(target=lambda: answer.setdefault("response", self.nginx.get(target, timeout=30)))
        started = time.monotonic()
        scan.start()
        deadline = started + 10
        while not any(backend.received for backend in self.backends) and time.monotonic() < deadline:
            time.sleep(0.01)
        holder = [index for index, backend in enumerate(self.backends) if backend.received]
        self.assertEqual(len(holder), 1, "one instance forwards the scan")
        time.sleep(max(0.0, started + KILL_AFTER - time.monotonic()))
        self.services[holder[0]].kill()
        self.killed.add(holder[0])
        scan.join(30)
        # A second try would reach the other back end at once.
        time.sleep(0.5)
        self.assertEqual([len(backend.received) for backend in self.backends].count(1), 1)
        self.assertEqual(sum(len(backend.received) for backend in self.backends), 1)

        response = answer["response"]
        self.assertEqual(response.status, 502)
        self.assertIn(TRY_AGAIN, response.text())
        self.assertSecurityHeaders(response, "502 of a killed instance")

        # The instance that is gone costs at most one more page; then the other answers.
        self.doCleanups()
        statuses = [self.nginx.get(self.scan_target("AFTER%d" % i)).status for i in range(4)]
        self.assertLessEqual(statuses.count(502), 1, statuses)
        self.assertEqual(statuses.count(200), len(statuses) - statuses.count(502), statuses)
        self.assertEqual(statuses[-1], 200)

    def test_2_every_page_carries_the_security_headers_once(self):
        data = request_data_of(make_fno("PAGES"))
        self.request_data.append(data)
        mangled = request_data_of(make_fno("MANGLED"))
        self.request_data.append(mangled)
        # The service's pages keep their own headers, without a second copy.
        for target, status in (("/Activation/FnoActive?request=" + data, 200),
                               ("/Activation/FnoActive%3Frequest=" + mangled, 404),
                               ("/Activation/FnoActive;request=" + mangled, 404),
                               ("/Activation/FnoActive/" + mangled, 404)):
            with self.subTest(target[:30]):
                response = self.nginx.get(target)
                self.assertEqual(response.status, status)
                self.assertSecurityHeaders(response, target[:30])
        # nginx's own pages.
        for target, headers, status in (
                ("/Activation/FnoActive?request=" + data + "A" * 9000, (), 414),
                ("/Activation/FnoActive?request=" + data, ("Transfer-Encoding: xchunked",), 501),
                ("/Activation/FnoActive?request=" + data, ("Host: second.example",), 400)):
            with self.subTest(status):
                response = self.nginx.get(target, headers=headers)
                self.assertEqual(response.status, status)
                self.assertSecurityHeaders(response, str(status))
        # Beyond the rate limit (10 a second, bursts of 20): twice the burst at
        # once, on connections opened beforehand, so that the requests arrive
        # faster than the limit refills however slowly this machine answers them.
        request = ("GET /Activation/FnoActive?request=%s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n"
                   "Connection: close\r\n\r\n" % (data, self.nginx.port)).encode()
        connections = []
        try:
            for _ in range(2 * RATE_BURST):
                connections.append(Connection(self.nginx.port, timeout=30, tls=self.nginx.tls()))
            for connection in connections:
                connection.send(request)
            responses = [connection.read_response() for connection in connections]
        finally:
            for connection in connections:
                connection.close()
        statuses = [response.status for response in responses]
        self.assertIn(429, statuses)
        self.assertEqual(set(statuses), {200, 429}, statuses)
        for response in responses:
            if response.status == 429:
                self.assertSecurityHeaders(response, "429")

    def test_3_no_log_holds_request_data(self):
        self.assertTrue(self.request_data, "the tests before this one sent requests")
        # nginx logs a refusal only once its connection has closed, which may be a
        # moment after the client has read the answer: the last 429 may still come.
        deadline = time.monotonic() + 5
        while " 429 " not in self.nginx.logs().get("access.log", "") and time.monotonic() < deadline:
            time.sleep(0.05)
        logs = {"nginx " + name: text for name, text in self.nginx.logs().items()}
        for index, service in enumerate(self.services):
            logs["service %d" % index] = service.stderr_text()
        self.assertIn("upstream_status=502", logs["nginx access.log"], "the instance that was down is logged")
        self.assertIn(" 429 ", logs["nginx access.log"], "the rate limit's refusals are logged")
        for name, text in logs.items():
            for data in self.request_data:
                # (Addresses made in the same second share their seed, and so the
                # first block of the body: pieces from the middle and the end.)
                middle = len(data) // 2
                for secret in (data, data[middle:middle + 20], data[-20:]):
                    self.assertNotIn(secret, text, name)
            if name.startswith("nginx"):
                self.assertNotIn("request=", text, name)


if __name__ == "__main__":
    main()
