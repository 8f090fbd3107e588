"""shortcode-service's /metrics after forwards that end every way a back end can
end them: each counted under its result and in the latency histogram, the build
named, and the whole exposition accepted by promtool."""

import re
import shutil
import subprocess
import unittest

from service_support import SERVICE, BackEnd, Service, free_port, get, main, make_address, target_of

FORWARD_TIMEOUT = 1.0


def samples(text):
    """{series with labels: value} of the exposition text."""
    found = {}
    for line in text.splitlines():
        if line and not line.startswith("#"):
            series, value = line.rsplit(" ", 1)
            found[series] = float(value)
    return found


class ForwardMetrics(unittest.TestCase):
    def test_forwards_by_result_and_the_exposition_is_valid(self):
        promtool = shutil.which("promtool")
        if not promtool:
            self.skipTest("promtool (Debian: prometheus) is not installed")
        address = make_address("fno", "activation", "RC-M", "LC-M", "machine-M", "product-M")
        backend = BackEnd()
        try:
            with Service("--forward", backend.url(), "--forward-timeout", str(FORWARD_TIMEOUT)) as service, \
                    Service("--forward", "http://127.0.0.1:%d/activate" % free_port()) as unreachable:
                backend.hang_seconds = FORWARD_TIMEOUT + 1
                expected_status = {"code": 200, "fail": 502, "nocode": 502, "hang": 502}
                for mode in ("code", "code", "fail", "nocode", "hang"):
                    backend.mode = mode
                    self.assertEqual(get(service.port, target_of(address)).status, expected_status[mode], mode)
                self.assertEqual(get(unreachable.port, target_of(address)).status, 502)

                # A forward is counted once its answer is written, just before its log line.
                for each, count in ((service, 5), (unreachable, 1)):
                    each.wait_for_log(lambda r, each=each, count=count: len(each.log_records()) >= count)
                text = get(service.port, "/metrics").text()
                unreachable_text = get(unreachable.port, "/metrics").text()
        finally:
            backend.close()

        for exposition in (text, unreachable_text):
            checked = subprocess.run([promtool, "check", "metrics"], input=exposition, capture_output=True,
                                     text=True, timeout=60)
            self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)

        found = samples(text)
        results = {"answered": 2, "refused": 2, "timeout": 1, "error": 0, "client_gone": 0}
        for result, count in results.items():
            self.assertEqual(found['shortcode_forwards_total{result="%s"}' % result], count, result)
        self.assertEqual(found["shortcode_forward_duration_seconds_count"], 5)
        self.assertEqual(found['shortcode_forward_duration_seconds_bucket{le="+Inf"}'], 5)
        # Only the forward that timed out took a second or more.
        self.assertEqual(found['shortcode_forward_duration_seconds_bucket{le="0.5"}'], 4)
        self.assertGreaterEqual(found["shortcode_forward_duration_seconds_sum"], FORWARD_TIMEOUT)
        self.assertEqual(samples(unreachable_text)['shortcode_forwards_total{result="error"}'], 1)

        version = subprocess.run([SERVICE, "--version"], capture_output=True, text=True, timeout=60).stdout
        version = re.search(r"\d+\.\d+\.\d+\S*", version).group(0)
        self.assertEqual(found['shortcode_build_info{version="%s"}' % version], 1)


if __name__ == "__main__":
    main()
