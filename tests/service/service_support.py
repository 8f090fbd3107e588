"""What the service's tests share: starting shortcode-service on a free loopback
port, raw HTTP exchanges, request addresses from the library's C builders, and a
small back end to forward to.

Every process a test starts is killed when the test process ends, however it ends
(PR_SET_PDEATHSIG), and every wait has a timeout.
"""

import base64
import ctypes
import hashlib
import json
import os
import re
import resource
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time
import unittest
import urllib.request
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

SERVICE = os.environ.get("SHORTCODE_SERVICE", "")
DEPLOY = os.environ.get("SERVICE_DEPLOY_DIR", "")
ADDRESS_MAKER = os.environ.get("REQUEST_ADDRESS_MAKER", "")
# Set by the build for sanitizer trees: slower, and memory is not measured.
SANITIZED = os.environ.get("SERVICE_SANITIZED", "") == "1"
START_TIMEOUT = 60 if SANITIZED else 20

SECURITY_HEADERS = {
    "cache-control": "no-store",
    "referrer-policy": "no-referrer",
    "x-content-type-options": "nosniff",
    "content-security-policy": "default-src 'none'; style-src 'self'; img-src 'self'; "
    "frame-ancestors 'none'; base-uri 'none'; form-action 'none'",
}

_libc = ctypes.CDLL(None, use_errno=True)


def _die_with_parent():
    _libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def start_process(argv, **kwargs):
    return subprocess.Popen(argv, preexec_fn=_die_with_parent, **kwargs)


def program(name):
    """A program on the PATH or in the system's sbin directories (nginx), or None."""
    return shutil.which(name) or shutil.which(name, path="/usr/sbin:/usr/bin:/sbin")


def run(argv, **kwargs):
    return subprocess.run(argv, check=True, capture_output=True, timeout=120, **kwargs)


def raise_descriptor_limit(wanted):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < wanted:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(wanted, hard), hard))
    return resource.getrlimit(resource.RLIMIT_NOFILE)[0]


class Service:
    """One shortcode-service on 127.0.0.1, port 0; its standard error is kept."""

    def __init__(self, *args, threads=2, env=None):
        if not SERVICE:
            raise unittest.SkipTest("SHORTCODE_SERVICE is not set")
        argv = [SERVICE, "--listen", "127.0.0.1:0", "--threads", str(threads), *args]
        self.process = start_process(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE, env=env)
        self.lines = []
        self._terminated = False
        self._listening = threading.Event()
        self._lock = threading.Lock()
        self.url = None
        self.port = None
        self._reader = threading.Thread(target=self._read_stderr, daemon=True)
        self._reader.start()
        if not self._listening.wait(START_TIMEOUT) or self.url is None:
            self.kill()
            raise AssertionError("the service did not start: " + "".join(self.lines))

    def _read_stderr(self):
        for raw in self.process.stderr:
            line = raw.decode("utf-8", "replace")
            with self._lock:
                self.lines.append(line)
            match = re.search(r"listening on (http://127\.0\.0\.1:(\d+))", line)
            if match and self.url is None:
                self.url, self.port = match.group(1), int(match.group(2))
                self._listening.set()
        self._listening.set()

    def log_lines(self):
        """Every JSON log line written so far."""
        with self._lock:
            lines = list(self.lines)
        return [json.loads(line) for line in lines if line.startswith("{")]

    def log_records(self):
        """The request lines written so far (the others are events of the service's life)."""
        return [record for record in self.log_lines() if "event" not in record]

    def wait_for_log(self, predicate, timeout=10):
        """The log records once one of them fits the predicate (lines are written
        just after their answer)."""
        deadline = time.monotonic() + timeout
        while True:
            records = self.log_records()
            if any(predicate(r) for r in records) or time.monotonic() > deadline:
                return records
            time.sleep(0.05)

    def stderr_text(self):
        with self._lock:
            return "".join(self.lines)

    def terminate(self):
        """One SIGTERM (a second one would end the service at once)."""
        if not self._terminated and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self._terminated = True

    def wait(self, timeout):
        """The exit status once the service has ended by itself, with every line
        it wrote read (the reader may lag behind the exit)."""
        status = self.process.wait(timeout)
        self._reader.join(10)
        if self._reader.is_alive():
            raise AssertionError("the service's standard error was not read to its end")
        return status

    def stop(self, timeout=30):
        """SIGTERM, once; returns the exit status."""
        self.terminate()
        try:
            status = self.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError("the service did not stop within %d s of SIGTERM" % timeout)
        self.process.stderr.close()
        return status

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(10)
        self._reader.join(10)
        self.process.stderr.close()

    def rss_kib(self):
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise AssertionError("no VmRSS")

    def finish(self):
        """Stops gracefully; fails on a non-zero exit status or a sanitizer's
        report (what makes the sanitizer stage see the service's faults)."""
        status = self.stop()
        report = re.search(r"(ERROR: \w+Sanitizer|WARNING: ThreadSanitizer|runtime error:).*", self.stderr_text())
        if report:
            raise AssertionError("sanitizer report from the service:\n" + self.stderr_text()[report.start():][:4000])
        if status != 0:
            raise AssertionError("the service exited with status %d:\n%s" % (status, self.stderr_text()[-2000:]))

    def __enter__(self):
        return self

    def __exit__(self, kind, value, traceback):
        if kind is None:
            self.finish()
        else:
            self.kill()


class Response:
    def __init__(self, status, reason, headers, body, version):
        self.status = status
        self.reason = reason
        self.headers = headers  # [(lower-case name, value)] in order
        self.body = body
        self.version = version

    def header(self, name):
        values = [value for key, value in self.headers if key == name.lower()]
        return values[0] if len(values) == 1 else None

    def header_names(self):
        return sorted(key for key, _ in self.headers)

    def text(self):
        return self.body.decode("utf-8")


class Connection:
    """A raw HTTP/1.x client connection: what is sent is exactly what is given
    (over TLS when given an ssl.SSLContext)."""

    def __init__(self, port, timeout=10, tls=None):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        if tls is not None:
            self.sock = tls.wrap_socket(self.sock, server_hostname="127.0.0.1")
        self.buffer = b""

    def send(self, data):
        self.sock.sendall(data)

    def _fill(self):
        try:
            chunk = self.sock.recv(65536)
        except ssl.SSLEOFError:  # a peer that closes without TLS's close_notify
            chunk = b""
        if not chunk:
            raise EOFError("connection closed")
        self.buffer += chunk

    def read_response(self, head=False):
        while b"\r\n\r\n" not in self.buffer:
            self._fill()
        header, self.buffer = self.buffer.split(b"\r\n\r\n", 1)
        lines = header.decode("latin-1").split("\r\n")
        version, status, reason = (lines[0].split(" ", 2) + [""])[:3]
        headers = []
        for line in lines[1:]:
            name, value = line.split(":", 1)
            headers.append((name.strip().lower(), value.strip()))
        length = [int(v) for k, v in headers if k == "content-length"]
        if head or status in ("204", "304"):
            body = b""
        elif length:
            while len(self.buffer) < length[0]:
                self._fill()
            body, self.buffer = self.buffer[: length[0]], self.buffer[length[0]:]
        else:
            try:
                while True:
                    self._fill()
            except EOFError:
                pass
            body, self.buffer = self.buffer, b""
        return Response(int(status), reason, headers, body, version)

    def closed_by_peer(self, timeout):
        """Whether the peer closes the connection within the timeout."""
        self.sock.settimeout(timeout)
        try:
            while True:
                if not self.sock.recv(65536):
                    return True
        except socket.timeout:
            return False
        except (ConnectionResetError, ssl.SSLEOFError):
            return True

    def close(self):
        self.sock.close()


def exchange(port, data, head=False, timeout=10, tls=None):
    connection = Connection(port, timeout, tls)
    try:
        connection.send(data)
        return connection.read_response(head)
    finally:
        connection.close()


def get(port, target, method="GET", headers=(), version="HTTP/1.1", tls=None, timeout=10):
    lines = ["%s %s %s" % (method, target, version), "Host: 127.0.0.1:%d" % port]
    lines += list(headers)
    if version == "HTTP/1.1":
        lines.append("Connection: close")
    data = ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")
    return exchange(port, data, head=(method == "HEAD"), timeout=timeout, tls=tls)


def make_address(backend, kind, *values, seal_to=None):
    """An address from the library's C builders (values are str or bytes), sealed
    for the public key text seal_to when it is given."""
    if not ADDRESS_MAKER:
        raise unittest.SkipTest("REQUEST_ADDRESS_MAKER is not set")
    argv = [ADDRESS_MAKER.encode()] + (["--seal-to".encode(), seal_to.encode()] if seal_to else [])
    argv += [backend.encode(), kind.encode()]
    argv += [v if isinstance(v, bytes) else v.encode("utf-8") for v in values]
    done = subprocess.run(argv, capture_output=True, timeout=60, check=True)
    return done.stdout.decode("ascii").strip()


def make_key_pair():
    """(private key text, public key text), new from the library."""
    if not ADDRESS_MAKER:
        raise unittest.SkipTest("REQUEST_ADDRESS_MAKER is not set")
    done = subprocess.run([ADDRESS_MAKER, "keygen"], capture_output=True, timeout=60, check=True, text=True)
    private, public = done.stdout.split()
    return private, public


def write_key_file(directory, name, text, mode=0o600):
    """A key file as shortcode keygen writes one (the text and a line end)."""
    path = os.path.join(directory, name)
    descriptor = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(descriptor, "w") as key_file:
        key_file.write(text + "\n")
    os.chmod(path, mode)
    return path


def key_id(public_key_text):
    """The key id of a public key text: the first 4 bytes of the SHA-256 digest of
    its 32 bytes, in hexadecimal."""
    key = base64.urlsafe_b64decode(public_key_text + "=")
    return hashlib.sha256(key).digest()[:4].hex()


def target_of(address):
    """The path and query of an address, as a client sends them."""
    parts = urlsplit(address)
    return parts.path + "?" + parts.query


def request_data_of(address):
    return address.split("?request=", 1)[1]


def request_hash(text):
    """The log's request hash (service/RequestLog.h): the top 48 bits of a 64-bit
    hash over the data's little-endian 8-byte words."""
    mask = 0xFFFFFFFFFFFFFFFF
    data = text.encode()
    value = 0x6A09E667F3BCC908 ^ len(data)
    for at in range(0, len(data), 8):
        word = int.from_bytes(data[at:at + 8].ljust(8, b"\0"), "little")
        value = ((value ^ word) * 0x9E3779B97F4A7C15) & mask
        value ^= value >> 32
    value ^= value >> 29
    value = (value * 0xBF58476D1CE4E5B9) & mask
    value ^= value >> 32
    return ("%016x" % value)[:12]


class BackEnd:
    """A licensing back end stand-in on 127.0.0.1: records what is POSTed to it and
    answers as self.mode says: "code" (200 with responseCode), "fail" (500),
    "hang" (answers after hang_seconds), "nocode", "notjson", "number"."""

    def __init__(self):
        self.mode = "code"
        self.code = "RC-1234-5678"
        self.hang_seconds = 30
        self.delay = 0
        self.received = []
        backend = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                body = self.rfile.read(length)
                backend.received.append({"path": self.path, "headers": dict(self.headers.items()), "body": body})
                mode = backend.mode
                if backend.delay:
                    time.sleep(backend.delay)
                if mode == "hang":
                    time.sleep(backend.hang_seconds)
                if mode == "interim":
                    self.send_response_only(100)
                    self.end_headers()
                    self.send_response_only(103)
                    self.send_header("Link", "</style.css>; rel=preload")
                    self.end_headers()
                if mode == "fail":
                    self._answer(500, b'{"error":"the licence database is down SECRET-DETAIL"}')
                elif mode == "nocode":
                    self._answer(200, b'{"status":"ok","message":"SECRET-DETAIL"}')
                elif mode == "notjson":
                    self._answer(200, b"responseCode: SECRET-DETAIL")
                elif mode == "number":
                    self._answer(200, b'{"responseCode": 4711}')
                else:
                    self._answer(200, json.dumps({"responseCode": backend.code}).encode())

            def _answer(self, status, body):
                try:
                    self.send_response(status)
                    self.send_header("Content-Type", "application/json")
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the service gave up waiting

        self.server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path="/activate"):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Nginx:
    """deploy/nginx.conf in front of two services, with its ports, certificate and
    log paths made local; every file it logs to is in its work directory."""

    # nginx is given its ports, chosen free but free no longer once another
    # process has taken one meanwhile: then it starts again on others.
    PORT_ATTEMPTS = 5

    def __init__(self, work, upstream_ports):
        self.work = work
        cert, key = os.path.join(work, "cert.pem"), os.path.join(work, "key.pem")
        run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "1",
             "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"])
        self.cert = cert
        der = run(["openssl", "x509", "-in", cert, "-pubkey", "-noout"]).stdout
        der = run(["openssl", "pkey", "-pubin", "-outform", "der"], input=der).stdout
        digest = run(["openssl", "dgst", "-sha256", "-binary"], input=der).stdout
        self.spki = run(["openssl", "base64", "-A"], input=digest).stdout.decode().strip()
        self.access_log = os.path.join(work, "access.log")
        temp = os.path.join(work, "temp")
        os.makedirs(temp)
        with open(os.path.join(work, "nginx.conf"), "w") as main_conf:
            main_conf.write("""worker_processes 1;
pid {w}/nginx.pid;
error_log {w}/error.log warn;
events {{ worker_connections 256; }}
http {{
    client_body_temp_path {t}/body;
    proxy_temp_path {t}/proxy;
    fastcgi_temp_path {t}/fastcgi;
    uwsgi_temp_path {t}/uwsgi;
    scgi_temp_path {t}/scgi;
    include {w}/shortcode.conf;
}}
""".format(w=work, t=temp))
        os.chmod(work, 0o755)
        self.log_files = [os.path.join(work, name) for name in
                          ("error.log", "shortcode.error.log", "access.log", "nginx.stderr")]
        for attempt in range(self.PORT_ATTEMPTS):
            self.port = free_port()
            self._write_site(cert, key, free_port(), upstream_ports)
            if self._start():
                return
        raise AssertionError("nginx found no free ports in %d attempts: %s" % (self.PORT_ATTEMPTS, self.logs()))

    def _write_site(self, cert, key, http_port, upstream_ports):
        with open(os.path.join(DEPLOY, "nginx.conf")) as shipped:
            conf = shipped.read()

        def replace(old, new, count):
            nonlocal conf
            self_count = conf.count(old)
            if self_count != count:
                raise AssertionError("deploy/nginx.conf no longer holds %r %d times" % (old, count))
            conf = conf.replace(old, new)

        replace("listen 80;", "listen 127.0.0.1:%d;" % http_port, 1)
        replace("listen 443 ssl http2;", "listen 127.0.0.1:%d ssl http2;" % self.port, 1)
        conf = re.sub(r"\n\s*listen \[::\]:\d+[^;]*;", "", conf)
        replace("/etc/ssl/certs/shortcode.example.com.pem", cert, 1)
        replace("/etc/ssl/private/shortcode.example.com.key", key, 1)
        replace("/var/log/nginx/shortcode.access.log", self.access_log, 2)
        replace("/var/log/nginx/shortcode.error.log", os.path.join(self.work, "shortcode.error.log"), 2)
        replace("server 127.0.0.1:8081 ", "server 127.0.0.1:%d " % upstream_ports[0], 1)
        replace("server 127.0.0.1:8082 ", "server 127.0.0.1:%d " % upstream_ports[1], 1)
        with open(os.path.join(self.work, "shortcode.conf"), "w") as site:
            site.write(conf)

    def _start(self):
        """True once nginx answers; False when it could not bind its ports (it has
        then exited, its logs left for the next attempt)."""
        work = self.work
        with open(os.path.join(work, "nginx.stderr"), "w") as stderr:
            self.process = start_process([program("nginx"), "-e", os.path.join(work, "error.log"), "-p", work,
                                          "-c", os.path.join(work, "nginx.conf"), "-g", "daemon off;"],
                                         stdout=subprocess.DEVNULL, stderr=stderr)
        deadline = time.monotonic() + 60
        while True:
            try:
                with urllib.request.urlopen(self.url("/healthz"), context=self.tls(), timeout=5):
                    return True
            except OSError:
                if self.process.poll() is not None:
                    if any("Address already in use" in text for text in self.logs().values()):
                        for path in self.log_files:
                            if os.path.exists(path):
                                os.rename(path, path + ".port-taken")
                        return False
                    raise AssertionError("nginx did not start: %s" % self.logs())
                if time.monotonic() > deadline:
                    self.stop()
                    raise AssertionError("nginx did not start: %s" % self.logs())
                time.sleep(0.1)

    def url(self, target):
        return "https://127.0.0.1:%d%s" % (self.port, target)

    def tls(self):
        return ssl.create_default_context(cafile=self.cert)

    def get(self, target, **kwargs):
        """A raw GET through TLS (service_support.get)."""
        return get(self.port, target, tls=self.tls(), **kwargs)

    def logs(self):
        """{file name: text} of every file nginx logged to so far."""
        texts = {}
        for path in self.log_files:
            if os.path.exists(path):
                with open(path, encoding="utf-8", errors="replace") as log:
                    texts[os.path.basename(path)] = log.read()
        return texts

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(20)


def free_port():
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


def main():
    """unittest's main with a hard limit on the whole run; exit status 77 (a
    skip for CTest) when every test was skipped."""
    signal.alarm(int(os.environ.get("SERVICE_TEST_ALARM", "600")))
    program = unittest.main(verbosity=2, argv=[sys.argv[0]] + sys.argv[1:], exit=False)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun == len(result.skipped) or (result.testsRun == 0 and result.skipped):
        sys.exit(77)
    sys.exit(0)
