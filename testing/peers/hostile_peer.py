"""A hostile web server on loopback, for the tests of the network bounds.

It listens on 127.0.0.1 and on 127.0.0.2 with the same port (announced as
usual) and answers each GET or POST after the first route whose prefix the
path starts with (--route PREFIX MODE, in the order given; "files" when none
matches):
- files: the file below --root named by the path (404 when there is none);
- redirect: 302 to the same path below "/landed" on the other address
  (127.0.0.1 and 127.0.0.2 swap), same port;
- samehost: 302 to the same path below "/landed" on the same address;
- landed: 200 with the text "landed";
- endless: 200 without a length, bytes without end, as fast as they go;
- drip: 200 without a length, one byte every 100 ms, without end;
- stall: 200 announcing 1000 bytes, one byte, then nothing;
- headers: a status line, then header lines without end, as fast as they
  go; when the client ends the connection, a record {"ended": path, "sent":
  the bytes sent} follows;
- large:N: 200 with N bytes (announced);
- unannounced:N: 200 with N bytes, the length not announced.
The "/landed" prefix always answers "landed". With --gate PATH an endless or
unannounced answer drips (as "drip") until PATH exists, and only then goes as
fast as it can: the test decides when the bulk of it begins. Every request is recorded as a
JSON line: method, path, the address it arrived on ("server"), its Host and
Authorization headers, and the other headers whose names start with "x-".
"""
import argparse
import os
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import veldrapeer

ADDRESSES = ("127.0.0.1", "127.0.0.2")
args = None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def head(self, code, length=None, extra=()):
        self.send_response(code)
        for name, value in extra:
            self.send_header(name, value)
        if length is None:
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(length))
        self.end_headers()

    def answer(self, code, body, extra=()):
        self.head(code, len(body), extra)
        self.wfile.write(body)

    def drip_until_gate(self):
        """Drips until the gate exists; answers the bytes sent."""
        sent = 0
        while args.gate and not os.path.exists(args.gate):
            self.wfile.write(b"x")
            self.wfile.flush()
            sent += 1
            time.sleep(0.1)
        return sent

    def send_headers_forever(self):
        self.wfile.write(b"HTTP/1.1 200 OK\r\n")
        block = b"X-Filler: " + b"h" * 100 + b"\r\n"
        block *= 64
        sent = 0
        try:
            while True:
                self.wfile.write(block)
                sent += len(block)
        except (BrokenPipeError, ConnectionResetError):
            veldrapeer.record({"ended": self.path, "sent": sent})

    def mode(self):
        if self.path.startswith("/landed"):
            return "landed"
        for prefix, mode in args.route:
            if self.path.startswith(prefix):
                return mode
        return "files"

    def handle_request(self, method):
        length = int(self.headers.get("Content-Length", "0") or 0)
        if length:
            self.rfile.read(length)
        server = self.server.server_address[0]
        entry = {"method": method, "path": self.path, "server": server,
                 "host": self.headers.get("Host", ""),
                 "authorization": self.headers.get("Authorization", "")}
        for name, value in self.headers.items():
            if name.lower().startswith("x-"):
                entry[name.lower()] = value
        veldrapeer.record(entry)
        mode = self.mode()
        port = self.server.server_address[1]
        try:
            if mode == "files":
                local = os.path.normpath(os.path.join(args.root, self.path.lstrip("/").split("?")[0]))
                if not local.startswith(args.root + os.sep) or not os.path.isfile(local):
                    self.answer(404, b"not found")
                    return
                with open(local, "rb") as f:
                    self.answer(200, f.read())
            elif mode in ("redirect", "samehost"):
                other = server if mode == "samehost" else ADDRESSES[1 - ADDRESSES.index(server)]
                self.answer(302, b"", [("Location", "http://%s:%d/landed%s" % (other, port, self.path))])
            elif mode == "landed":
                self.answer(200, b"landed")
            elif mode == "endless":
                self.head(200)
                self.drip_until_gate()
                block = b"<item>" + b"x" * 65530
                while True:
                    self.wfile.write(block)
            elif mode == "drip":
                self.head(200)
                while True:
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(0.1)
            elif mode == "headers":
                self.send_headers_forever()
            elif mode == "stall":
                self.head(200, 1000)
                self.wfile.write(b"x")
                self.wfile.flush()
                time.sleep(3600)
            elif mode.startswith(("large:", "unannounced:")):
                kind, count = mode.split(":")
                count = int(count)
                self.head(200, count if kind == "large" else None)
                if kind == "unannounced":
                    count -= self.drip_until_gate()
                block = b"y" * 65536
                while count > 0:
                    self.wfile.write(block[:count])
                    count -= len(block)
            else:
                self.answer(500, b"unknown mode")
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_GET(self):
        self.handle_request("GET")

    def do_POST(self):
        self.handle_request("POST")


class Server(ThreadingHTTPServer):
    daemon_threads = True


def bind_both():
    """Two servers on the same free port, one per address."""
    for _ in range(50):
        first = Server((ADDRESSES[0], 0), Handler)
        port = first.server_address[1]
        try:
            second = Server((ADDRESSES[1], port), Handler)
        except OSError:
            first.server_close()
            continue
        return first, second
    raise OSError("no port free on both addresses")


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=".")
    parser.add_argument("--gate", default="")
    parser.add_argument("--route", nargs=2, action="append", default=[], metavar=("PREFIX", "MODE"))
    args = parser.parse_args()
    args.root = os.path.abspath(args.root)
    servers = bind_both()
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    veldrapeer.announce(servers[0].server_address[1])
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
