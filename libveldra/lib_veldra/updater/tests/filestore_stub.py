"""A file store on loopback for the downloader and update manager tests.

Serves the files below --root, in one of two forms:
- artifactory: GET /artifactory/generic-local/<path>, Basic authorisation
  decoded and compared with --user and --password (401 otherwise);
- azure: GET /<share>/<path>, Shared Key authorisation recomputed with hmac
  from the request's own x-ms-date and x-ms-version and the published string
  to sign (403 otherwise).
A path below "slow/" is sent in four chunks 100 ms apart; one below "hang/"
sends its headers and first bytes, then nothing for 30 s; one below "cut/"
announces its whole length, sends half of it and closes the connection.
Every request is recorded as a JSON line.
"""
import argparse
import base64
import hashlib
import hmac
import os
import time
from http.server import BaseHTTPRequestHandler

import veldrapeer

args = None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def fail(self, code, text=b"denied"):
        self.send_response(code)
        self.send_header("Content-Length", str(len(text)))
        self.end_headers()
        self.wfile.write(text)

    def authorised_artifactory(self):
        header = self.headers.get("Authorization", "")
        if not header.startswith("Basic "):
            return False, None
        decoded = base64.b64decode(header[6:]).decode("utf-8")
        return decoded == "%s:%s" % (args.user, args.password), decoded

    def authorised_azure(self):
        date = self.headers.get("x-ms-date", "")
        version = self.headers.get("x-ms-version", "")
        string_to_sign = "GET\n\n\n\n\n\n\n\n\n\n\n\nx-ms-date:%s\nx-ms-version:%s\n/%s%s" % (
            date, version, args.account, self.path)
        key = base64.b64decode(args.key)
        expected = base64.b64encode(hmac.new(key, string_to_sign.encode("utf-8"), hashlib.sha256).digest())
        return self.headers.get("Authorization", "") == "SharedKey %s:%s" % (args.account, expected.decode()), None

    def do_GET(self):
        entry = {"method": "GET", "path": self.path,
                 "authorization": self.headers.get("Authorization", ""),
                 "x-ms-date": self.headers.get("x-ms-date", ""),
                 "x-ms-version": self.headers.get("x-ms-version", "")}
        if args.mode == "artifactory":
            prefix = "/artifactory/generic-local/"
            ok, decoded = self.authorised_artifactory()
            entry["credentials"] = decoded
        else:
            prefix = "/%s/" % args.share
            ok, _ = self.authorised_azure()
        entry["authorised"] = ok
        veldrapeer.record(entry)
        if not ok:
            self.fail(401 if args.mode == "artifactory" else 403)
            return
        if not self.path.startswith(prefix):
            self.fail(404, b"not here")
            return
        relative = self.path[len(prefix):]
        local = os.path.normpath(os.path.join(args.root, relative))
        if not local.startswith(os.path.abspath(args.root)) or not os.path.isfile(local):
            self.fail(404, b"not found")
            return
        size = os.path.getsize(local)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        if not relative.startswith(("slow/", "hang/", "cut/")):
            with open(local, "rb") as f:
                while True:
                    chunk = f.read(1 << 20)
                    if not chunk:
                        break
                    self.wfile.write(chunk)
            return
        with open(local, "rb") as f:
            content = f.read()
        if relative.startswith("slow/"):
            step = max(1, (len(content) + 3) // 4)
            for i in range(0, len(content), step):
                self.wfile.write(content[i:i + step])
                self.wfile.flush()
                time.sleep(0.1)
        elif relative.startswith("cut/"):
            self.wfile.write(content[:len(content) // 2])
            self.wfile.flush()
            self.close_connection = True
        elif relative.startswith("hang/"):
            self.wfile.write(content[:1])
            self.wfile.flush()
            time.sleep(30)


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--mode", choices=["artifactory", "azure"], default="artifactory")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--account", default="")
    parser.add_argument("--share", default="")
    parser.add_argument("--key", default="")
    args = parser.parse_args()
    args.root = os.path.abspath(args.root)
    veldrapeer.serve(Handler)


if __name__ == "__main__":
    main()
