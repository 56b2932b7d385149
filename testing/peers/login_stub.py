"""The identity provider's Authentication API on loopback for the login tests.

POST /api/v1/authn answers by user name: "ann" succeeds, "nobody" succeeds
without naming a user, "mfa" needs a second
factor, "locked" gets 401 with WWW-Authenticate, "denied" 401 without it,
"garbage" a body that is not JSON. Every request is recorded.
"""
import json
from http.server import BaseHTTPRequestHandler

import veldrapeer

SUCCESS = {
    "status": "SUCCESS",
    "sessionToken": "session-secret-123",
    "expiresAt": "2030-01-01T00:00:00.000Z",
    "_embedded": {"user": {"id": "u1", "profile": {"firstName": "Ann", "lastName": "Lee", "login": "L"}}},
}
MFA = {
    "status": "MFA_REQUIRED",
    "stateToken": "state-secret-456",
    "_embedded": {"factors": [{"id": "f1", "factorType": "token:software:totp"}],
                  "user": {"id": "u2", "profile": {"firstName": "Bo", "lastName": "Ek", "login": "B"}}},
}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def answer(self, code, body, headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        veldrapeer.record({
            "method": "POST", "path": self.path,
            "contentType": self.headers.get("Content-Type"),
            "accept": self.headers.get("Accept"),
            "authorization": self.headers.get("Authorization"),
            "body": body.decode("utf-8"),
            "expectedBody": None,
        } | self.expected(body))
        try:
            user = json.loads(body)["username"]
        except Exception:
            user = ""
        if user == "ann":
            self.answer(200, json.dumps(SUCCESS).encode())
        elif user == "mfa":
            self.answer(200, json.dumps(MFA).encode())
        elif user == "nobody":
            self.answer(200, json.dumps({"status": "SUCCESS", "_embedded": {"user": {"profile": {}}}}).encode())
        elif user == "locked":
            self.answer(401, b'{"errorCode":"E0000004"}', [("WWW-Authenticate", 'Basic realm="okta"')])
        elif user == "denied":
            self.answer(401, b'{"errorCode":"E0000004"}')
        else:
            self.answer(200, b"<html>not json</html>")

    @staticmethod
    def expected(body):
        try:
            sent = json.loads(body)
        except Exception:
            return {}
        expected = {"username": sent.get("username"), "password": sent.get("password"),
                    "options": {"multiOptionalFactorEnroll": False, "warnBeforePasswordExpired": False}}
        return {"expectedBody": json.dumps(expected, separators=(",", ":"), sort_keys=True, ensure_ascii=False)}


if __name__ == "__main__":
    veldrapeer.serve(Handler)
