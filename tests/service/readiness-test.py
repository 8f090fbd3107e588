"""shortcode-service as a systemd unit of Type=notify sees it, with this test in
systemd's place: it owns the NOTIFY_SOCKET (an AF_UNIX datagram socket) and hears
READY=1 once the service accepts connections and STOPPING=1 once SIGTERM has
begun its stop."""

import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import unittest

from service_support import SERVICE, START_TIMEOUT, get, main, start_process


def kill(process):
    if process.poll() is None:
        process.kill()
        process.wait(10)


class Readiness(unittest.TestCase):
    def setUp(self):
        if not SERVICE:
            self.skipTest("SHORTCODE_SERVICE is not set")
        self.work = tempfile.mkdtemp(prefix="service-notify-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.notify = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.addCleanup(self.notify.close)
        self.notify.bind(os.path.join(self.work, "notify"))
        self.notify.settimeout(START_TIMEOUT)

    def message(self):
        fields = {}
        for line in self.notify.recv(4096).decode().splitlines():
            name, _, value = line.partition("=")
            fields[name] = value
        return fields

    def test_ready_when_listening_and_stopping_at_sigterm(self):
        env = dict(os.environ, NOTIFY_SOCKET=os.path.join(self.work, "notify"))
        with open(os.path.join(self.work, "stderr"), "w+") as stderr:
            process = start_process([SERVICE, "--listen", "127.0.0.1:0", "--threads", "2"], env=env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr)
            self.addCleanup(kill, process)

            ready = self.message()
            self.assertEqual(ready.get("READY"), "1", ready)
            url = re.fullmatch(r"listening on http://127\.0\.0\.1:(\d+)", ready.get("STATUS", ""))
            self.assertTrue(url, ready)
            # Ready means it answers: no wait between the two.
            self.assertEqual(get(int(url.group(1)), "/healthz").status, 200)

            process.send_signal(signal.SIGTERM)
            stopping = self.message()
            self.assertEqual(stopping.get("STOPPING"), "1", stopping)
            self.assertEqual(process.wait(30), 0)
            stderr.seek(0)
            self.assertNotRegex(stderr.read(), r"ERROR: \w+Sanitizer|WARNING: ThreadSanitizer|runtime error:")


if __name__ == "__main__":
    main()
