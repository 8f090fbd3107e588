"""shortcode-service under load on loopback (wrk, 64 connections): a bounded
number of requests, all answered 200, memory steady; 1000 connections opened
and left idle; SIGTERM during a load run."""

import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

from service_support import SANITIZED, Service, main, make_address, raise_descriptor_limit, start_process, target_of

CONNECTIONS = 64
# Tens of thousands of requests; fewer where a sanitizer slows everything down.
REQUESTS = 10000 if SANITIZED else 40000
IDLE_CONNECTIONS = 1000

# Each wrk thread stops after its share of the requests and leaves a file in
# WRK_DONE_DIR; wrk itself runs for its whole duration unless interrupted, which
# the test does once every thread is done. done() prints the counts the test reads.
COUNTING_SCRIPT = """
local threads = 0
setup = function(thread)
  threads = threads + 1
  thread:set("id", threads)
end
local limit = tonumber(os.getenv("WRK_REQUESTS_PER_THREAD"))
local answered = 0
response = function(status, headers, body)
  answered = answered + 1
  if answered == limit then
    local marker = io.open(os.getenv("WRK_DONE_DIR") .. "/thread-" .. id, "w")
    marker:close()
    wrk.thread:stop()
  end
end
done = function(summary, latency, requests)
  local e = summary.errors
  io.write(string.format("RESULT requests=%d connect=%d read=%d write=%d status=%d timeout=%d p99_us=%d\\n",
    summary.requests, e.connect, e.read, e.write, e.status, e.timeout, latency:percentile(99)))
end
"""


def parse_result(output):
    for line in output.splitlines():
        if line.startswith("RESULT "):
            return {k: int(v) for k, v in (item.split("=") for item in line.split()[1:])}
    raise AssertionError("wrk printed no result:\n" + output)


@unittest.skipUnless(shutil.which("wrk"), "wrk is not installed")
class Load(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.script = os.path.join(cls.work.name, "count.lua")
        with open(cls.script, "w") as script:
            script.write(COUNTING_SCRIPT)
        cls.address = make_address("fno", "activation", "RC-LOAD-0001", "LC-LOAD-0002", "machine-load",
                                   "Widget Pro 2024")

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def wrk(self, service, requests, seconds=120, limit=True):
        done = tempfile.mkdtemp(dir=self.work.name)
        env = dict(os.environ, WRK_REQUESTS_PER_THREAD=str(max(1, requests // 2)), WRK_DONE_DIR=done)
        argv = ["wrk", "-t2", "-c%d" % CONNECTIONS, "-d%ds" % seconds, "--timeout", "10s", "-s", self.script,
                service.url + target_of(self.address)]
        if not limit:
            env["WRK_REQUESTS_PER_THREAD"] = str(10 ** 9)
        process = start_process(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        process.done_dir = done
        return process

    def run_wrk(self, service, requests):
        process = self.wrk(service, requests)
        deadline = time.monotonic() + 300
        while len(os.listdir(process.done_dir)) < 2 and process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        process.send_signal(signal.SIGINT)
        output, _ = process.communicate(timeout=60)
        self.assertEqual(process.returncode, 0, output)
        return parse_result(output.decode())

    def test_bounded_run_all_200_and_memory_steady(self):
        with Service(threads=2) as service:
            warm = self.run_wrk(service, REQUESTS // 4)
            self.assertEqual(warm["status"], 0)
            before = service.rss_kib()
            result = self.run_wrk(service, REQUESTS)
            after = service.rss_kib()
            print("load: %d requests, p99 %.2f ms, RSS %d -> %d KiB" %
                  (result["requests"], result["p99_us"] / 1000, before, after))
            self.assertGreaterEqual(result["requests"], REQUESTS - CONNECTIONS)
            for error in ("connect", "read", "write", "status", "timeout"):
                self.assertEqual(result[error], 0, error)
            if not SANITIZED:
                self.assertLess(after - before, 16 * 1024, "memory grows under load")
            self.assertEqual(service.stop(), 0)
            statuses = {r["status"] for r in service.log_records()}
            self.assertEqual(statuses, {200})

    def test_thousand_idle_connections(self):
        raise_descriptor_limit(4 * IDLE_CONNECTIONS)
        with Service("--request-timeout", "3", threads=2) as service:
            idle = []
            try:
                for _ in range(IDLE_CONNECTIONS):
                    idle.append(socket.create_connection(("127.0.0.1", service.port), timeout=10))
                result = self.run_wrk(service, 2000)
                self.assertEqual(result["status"], 0)
                self.assertEqual(result["connect"] + result["read"] + result["timeout"], 0)
                # The idle ones are closed after the request timeout.
                time.sleep(3.5)
                for sock in idle[:: IDLE_CONNECTIONS // 10]:
                    sock.settimeout(5)
                    self.assertEqual(sock.recv(1), b"")
            finally:
                for sock in idle:
                    sock.close()
            self.assertEqual(service.stop(), 0)

    def test_sigterm_during_load(self):
        with Service(threads=2) as service:
            load = self.wrk(service, 0, seconds=20, limit=False)
            time.sleep(1.5)
            stopped_at = time.monotonic()
            service.terminate()
            status = service.stop(timeout=30)
            took = time.monotonic() - stopped_at
            load.send_signal(signal.SIGINT)
            output, _ = load.communicate(timeout=60)
            result = parse_result(output.decode())
            print("sigterm during load: %d requests answered, stopped in %.2f s" % (result["requests"], took))
            self.assertEqual(status, 0)
            self.assertLess(took, 5)
            self.assertGreater(result["requests"], 0)
            # Every answer that arrived was whole and a 200; what failed were
            # connections refused or closed once the service stopped.
            self.assertEqual(result["status"], 0)
            self.assertEqual({r["status"] for r in service.log_records()}, {200})


if __name__ == "__main__":
    main()
