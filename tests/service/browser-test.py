"""The phone page in a real browser: headless Chromium at 390 x 844 opens an
address that the shortcode tool made, read back from its QR PNG with zbarimg and
pointed at the test's service; a sealed one too, for a key the tool made. With --through-nginx the same goes through
deploy/nginx.conf (TLS with a certificate made here) in front of two services."""

import json
import os
import re
import shutil
import ssl
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

from service_support import BackEnd, Nginx, Service, key_id, main, program, request_data_of, run, target_of

THROUGH_NGINX = "--through-nginx" in sys.argv
if THROUGH_NGINX:
    sys.argv.remove("--through-nginx")

OUTPUT = os.environ.get("SERVICE_TEST_OUTPUT") or tempfile.gettempdir()
DEPLOY = os.environ.get("SERVICE_DEPLOY_DIR", "")
TOOL = os.environ.get("SHORTCODE", "")
WIDTH, HEIGHT = 390, 844
PRODUCT = 'Widget Pro "2024" <script>window.injected = 1</script>'


def missing():
    needed = ["chromium", "chromedriver", "zbarimg"] + (["nginx", "openssl"] if THROUGH_NGINX else [])
    lacking = [name for name in needed if not program(name)]
    try:
        import selenium  # noqa: F401
    except ImportError:
        lacking.append("python3-selenium")
    if not TOOL:
        lacking.append("the shortcode tool")
    return lacking


def png_size(path):
    with open(path, "rb") as png:
        header = png.read(24)
    return struct.unpack(">II", header[16:24])


class PhonePage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        lacking = missing()
        if lacking:
            raise unittest.SkipTest("not installed: " + ", ".join(lacking))
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service as DriverService

        cls.work = tempfile.mkdtemp(prefix="service-browser-")
        png = os.path.join(cls.work, "request.png")
        run([TOOL, "--no-qr", "--png", png, "fno", "--request-code", "RC-7Q2X-9KD4", "--license-code",
             "LIC-2024-000123", "--machine-id", "WS-0042", "--product-name", PRODUCT])
        cls.address = run(["zbarimg", "--raw", "-q", png]).stdout.decode().strip()
        # The service's key as a maker makes it, and a code sealed for it.
        key_file = os.path.join(cls.work, "service-key")
        cls.public_key = run([TOOL, "keygen", key_file]).stdout.decode().strip()
        key = ["--key", key_file]
        sealed_png = os.path.join(cls.work, "sealed.png")
        run([TOOL, "--no-qr", "--png", sealed_png, "fno", "--seal-to", cls.public_key, "--request-code",
             "RC-7Q2X-9KD4", "--license-code", "LIC-2024-000123", "--machine-id", "WS-0042", "--product-name",
             PRODUCT])
        cls.sealed_address = run(["zbarimg", "--raw", "-q", sealed_png]).stdout.decode().strip()

        # Through nginx the services forward to a back end, and the page shows its code.
        cls.backend = None
        cls.nginx = None
        if THROUGH_NGINX:
            cls.backend = BackEnd()
            cls.backend.code = "7KQ2-M9XD-4WPL"
            cls.services = [Service("--forward", cls.backend.url(), *key) for _ in range(2)]
        else:
            cls.services = [Service(*key)]
        if THROUGH_NGINX:
            cls.nginx = Nginx(cls.work, [s.port for s in cls.services])
            cls.base = cls.nginx.url("")
        else:
            cls.base = cls.services[0].url

        arguments = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--window-size=%d,%d" % (WIDTH, HEIGHT), "--hide-scrollbars",
                     "--user-data-dir=" + os.path.join(cls.work, "profile")]
        if os.geteuid() == 0:
            arguments.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        if cls.nginx:
            arguments.append("--ignore-certificate-errors-spki-list=" + cls.nginx.spki)
        options = webdriver.ChromeOptions()
        options.binary_location = program("chromium")
        for argument in arguments:
            options.add_argument(argument)
        # Desktop windows are at least 500 pixels wide: the phone's viewport is emulated.
        options.add_experimental_option("mobileEmulation", {
            "deviceMetrics": {"width": WIDTH, "height": HEIGHT, "pixelRatio": 1.0, "touch": True, "mobile": True}})
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        driver_service = DriverService(executable_path=program("chromedriver"),
                                       log_path=os.path.join(cls.work, "chromedriver.log"))
        cls.driver = webdriver.Chrome(service=driver_service, options=options)
        cls.driver.set_page_load_timeout(30)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        if cls.nginx:
            cls.nginx.stop()
        for service in cls.services:
            service.finish()
        if cls.backend:
            cls.backend.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def console(self):
        return self.driver.get_log("browser")

    def assertNoCspViolation(self, entries):
        for entry in entries:
            self.assertNotRegex(entry["message"], "Content Security Policy|Refused to", entry)

    def test_the_page_of_a_scanned_code(self):
        self.assertRegex(self.address, r"^https://[^/]+/Activation/FnoActive\?request=[A-Za-z]{4}[A-Za-z0-9_=-]+$")
        self.console()  # start from an empty console
        self.driver.get(self.base + target_of(self.address))
        driver = self.driver
        self.assertEqual(driver.title, "FNO activation request")
        text = driver.find_element("tag name", "main").text
        for expected in ("FNO activation request", "RC-7Q2X-9KD4", "LIC-2024-000123", "WS-0042", PRODUCT):
            self.assertIn(expected, text)
        if self.backend:
            self.assertEqual(driver.find_element("id", "response-code").text, self.backend.code)
        else:
            self.assertIn("This request was read and is valid.", text)
        seed = request_data_of(self.address)[:4]
        self.assertRegex(driver.find_element("id", "reference").text, r"^%s-\d+$" % seed)

        # No script ran: none is on the page, the one in the product name is text.
        self.assertEqual(driver.execute_script("return document.scripts.length"), 0)
        self.assertEqual(driver.execute_script("return typeof window.injected"), "undefined")
        # The service's own stylesheet applies under its policy.
        radius = driver.execute_script("return getComputedStyle(document.querySelector('main')).borderTopLeftRadius")
        self.assertEqual(radius, "14px")
        self.assertEqual(driver.execute_script("return [innerWidth, innerHeight]"), [WIDTH, HEIGHT])

        entries = self.console()
        self.assertNoCspViolation(entries)
        for entry in entries:
            if entry["level"] == "SEVERE":
                self.assertIn("favicon.ico", entry["message"], entry)

        name = "phone-page-nginx.png" if THROUGH_NGINX else "phone-page.png"
        screenshot = os.path.join(OUTPUT, name)
        self.assertTrue(driver.save_screenshot(screenshot))
        self.assertEqual(png_size(screenshot), (WIDTH, HEIGHT))
        print("screenshot: " + screenshot)

        # The check above would see a violation: a script added to the page is
        # refused, and the console says so.
        driver.execute_script("var s = document.createElement('script'); s.textContent = 'window.added = 1';"
                              "document.body.appendChild(s);")
        self.assertEqual(driver.execute_script("return typeof window.added"), "undefined")
        deadline = time.monotonic() + 5
        seen = []
        while not seen and time.monotonic() < deadline:
            seen = [e for e in self.console() if re.search("Content Security Policy", e["message"])]
            time.sleep(0.1)
        self.assertTrue(seen, "a refused script shows in the console")

    def test_the_page_of_a_sealed_code(self):
        self.assertRegex(self.sealed_address, r"^https://[^/]+/Activation/FnoActive\?request=2[A-Za-z0-9_-]+$")
        self.console()
        self.driver.get(self.base + target_of(self.sealed_address))
        driver = self.driver
        self.assertEqual(driver.title, "FNO activation request")
        text = driver.find_element("tag name", "main").text
        for expected in ("RC-7Q2X-9KD4", "LIC-2024-000123", "WS-0042", PRODUCT):
            self.assertIn(expected, text)
        self.assertEqual(driver.find_element("id", "key-id").text, key_id(self.public_key))
        self.assertRegex(driver.find_element("id", "reference").text, r"^%s-\d+$" % key_id(self.public_key))
        self.assertEqual(driver.execute_script("return typeof window.injected"), "undefined")
        self.assertNoCspViolation(self.console())

    def test_a_damaged_code(self):
        data = request_data_of(self.address)
        damaged = data[:10] + ("A" if data[10] != "A" else "B") + data[11:]
        self.console()
        self.driver.get(self.base + "/Activation/FnoActive?request=" + damaged)
        self.assertEqual(self.driver.title, "Code not read")
        self.assertIn("this code could not be read; scan it again", self.driver.page_source)
        self.assertEqual(self.driver.find_element("tag name", "p").text, "this code could not be read; scan it again")
        self.assertNoCspViolation(self.console())

    @unittest.skipUnless(THROUGH_NGINX, "only through nginx")
    def test_nginx_balances_and_keeps_the_headers(self):
        before = [len(s.log_records()) for s in self.services]
        for _ in range(6):
            request = urllib.request.Request(self.nginx.url(target_of(self.address)))
            with urllib.request.urlopen(request, context=self.nginx.tls(), timeout=10) as response:
                self.assertEqual(response.status, 200)
                headers = response.headers
                self.assertEqual(headers["Cache-Control"], "no-store")
                self.assertEqual(headers["X-Content-Type-Options"], "nosniff")
                self.assertIn("default-src 'none'", headers["Content-Security-Policy"])
                self.assertEqual(headers["Strict-Transport-Security"], "max-age=31536000")
                self.assertEqual(headers["Server"], "nginx")
        for service, count in zip(self.services, before):
            records = service.wait_for_log(lambda r: True)
            self.assertGreater(len(records), count, "each instance answers some of the requests")
        with open(self.nginx.access_log) as log:
            access = log.read()
        self.assertIn("/Activation/FnoActive", access)
        self.assertNotIn("request=", access)
        self.assertNotIn(request_data_of(self.address)[4:20], access)


if __name__ == "__main__":
    main()
