"""An OpenID Connect server on loopback: authorisation, token and logout
endpoints of the realm "korvane".

The authorisation endpoint redirects the browser to the given redirect_uri
with a code and the state; the token endpoint exchanges that code (checking
grant type, code, client id and redirect URI) for an access token, a
refresh token and an id token; the logout endpoint answers 204 with an
empty body. Every request is recorded.
"""
import json
from http.server import BaseHTTPRequestHandler
from urllib.parse import parse_qs, urlencode, urlsplit

import veldrapeer

REALM = "/auth/realms/korvane/protocol/openid-connect"
CODE = "code-42"
redirects = {}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def answer(self, code, body=b"", headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urlsplit(self.path)
        query = {k: v[0] for k, v in parse_qs(url.query).items()}
        veldrapeer.record({"method": "GET", "path": url.path, "query": query})
        if url.path != REALM + "/auth" or query.get("response_type") != "code":
            self.answer(404)
            return
        redirects[CODE] = query.get("redirect_uri")
        target = query["redirect_uri"] + "?" + urlencode({"code": CODE, "state": query.get("state", "")})
        self.answer(302, headers=[("Location", target)])

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode()
        form = {k: v[0] for k, v in parse_qs(body, keep_blank_values=True).items()}
        veldrapeer.record({"method": "POST", "path": self.path, "form": form, "body": body,
                           "authorization": self.headers.get("Authorization"),
                           "contentType": self.headers.get("Content-Type")})
        if self.path == REALM + "/token":
            if (form.get("grant_type") != "authorization_code" or form.get("code") != CODE
                    or form.get("client_id") != "veldra-desk" or form.get("redirect_uri") != redirects.get(CODE)):
                self.answer(400, b'{"error":"invalid_grant"}', [("Content-Type", "application/json")])
                return
            token = json.dumps({"access_token": "access-1", "refresh_token": "refresh+1&x=y",
                                "token_type": "Bearer", "expires_in": 300, "id_token": "id-1"}).encode()
            self.answer(200, token, [("Content-Type", "application/json")])
        elif self.path == REALM + "/logout":
            self.answer(204)
        else:
            self.answer(404)


if __name__ == "__main__":
    veldrapeer.serve(Handler)
