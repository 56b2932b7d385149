"""A queue service on loopback that checks SendMessage requests.

Each POST is verified with botocore's own Signature Version 4 signer
(SigV4Auth, service "sqs", region us-east-1, timestamp from the request's
X-Amz-Date, over the headers content-type, host and x-amz-date) against the
key pair given on the command line; a mismatch is answered 403
SignatureDoesNotMatch. A queue whose path ends in "/broken" answers 500
InternalError "Queue is on fire". A message body holding "slow" is
answered after 600 ms, one holding "stall" after 5 s. With --fail-containing
TEXT, a message body holding TEXT answers 500 InternalError "Queue refused
the message". Each request is recorded with its parameters.
"""
import argparse
import hashlib
import json
import time
import uuid
from http.server import BaseHTTPRequestHandler
from urllib.parse import parse_qs

from botocore.auth import SigV4Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials

import veldrapeer

args = None


def signature_ok(handler, body):
    headers = {}
    for name in ("Content-Type", "Host", "X-Amz-Date"):
        if handler.headers.get(name) is not None:
            headers[name] = handler.headers.get(name)
    request = AWSRequest(method=handler.command, url="http://%s%s" % (handler.headers.get("Host"), handler.path),
                         data=body, headers=headers)
    signer = SigV4Auth(Credentials(args.key_id, args.secret), "sqs", "us-east-1")
    request.context["timestamp"] = handler.headers.get("X-Amz-Date", "")
    canonical = signer.canonical_request(request)
    signature = signer.signature(signer.string_to_sign(request, canonical), request)
    expected = "AWS4-HMAC-SHA256 Credential=%s, SignedHeaders=%s, Signature=%s" % (
        signer.scope(request), signer.signed_headers(signer.headers_to_sign(request)), signature)
    return handler.headers.get("Authorization", "") == expected


def error_xml(kind, code, message):
    return ('<?xml version="1.0"?><ErrorResponse xmlns="http://queue.amazonaws.com/doc/2012-11-05/">'
            '<Error><Type>%s</Type><Code>%s</Code><Message>%s</Message><Detail/></Error>'
            '<RequestId>%s</RequestId></ErrorResponse>' % (kind, code, message, uuid.uuid4())).encode()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def answer(self, code, body):
        self.send_response(code)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        params = parse_qs(body.decode("utf-8"), keep_blank_values=True)
        one = lambda name: params.get(name, [None])[0]
        attributes = []
        index = 1
        while one("MessageAttribute.%d.Name" % index) is not None:
            attributes.append({"name": one("MessageAttribute.%d.Name" % index),
                               "type": one("MessageAttribute.%d.Value.DataType" % index),
                               "value": one("MessageAttribute.%d.Value.StringValue" % index)})
            index += 1
        message = one("MessageBody") or ""
        ok = signature_ok(self, body)
        entry = {"path": self.path, "action": one("Action"), "version": one("Version"),
                 "queueUrl": one("QueueUrl"), "body": message, "attributes": attributes,
                 "parameters": sorted(params.keys()), "signatureOk": ok,
                 "signedHeaders": self.headers.get("Authorization", "").split("SignedHeaders=")[-1].split(",")[0]}
        try:
            entry["pythonForm"] = json.dumps(json.loads(message), indent=4, sort_keys=True,
                                             ensure_ascii=False) + "\n"
        except ValueError:
            pass
        veldrapeer.record(entry)
        if "slow" in message:
            time.sleep(0.6)
        if "stall" in message:
            time.sleep(5)
        if not ok:
            self.answer(403, error_xml("Sender", "SignatureDoesNotMatch",
                                       "The request signature we calculated does not match the signature you provided."))
        elif (one("QueueUrl") or "").endswith("/broken"):
            self.answer(500, error_xml("Receiver", "InternalError", "Queue is on fire"))
        elif args.fail_containing and args.fail_containing in message:
            self.answer(500, error_xml("Receiver", "InternalError", "Queue refused the message"))
        elif one("Action") != "SendMessage":
            self.answer(400, error_xml("Sender", "InvalidAction", "Unknown action"))
        else:
            md5 = hashlib.md5(message.encode("utf-8")).hexdigest()
            self.answer(200, ('<?xml version="1.0"?><SendMessageResponse '
                              'xmlns="http://queue.amazonaws.com/doc/2012-11-05/"><SendMessageResult>'
                              '<MessageId>%s</MessageId><MD5OfMessageBody>%s</MD5OfMessageBody>'
                              '</SendMessageResult><ResponseMetadata><RequestId>%s</RequestId>'
                              '</ResponseMetadata></SendMessageResponse>' % (uuid.uuid4(), md5, uuid.uuid4())).encode())


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument("--key-id", required=True)
    parser.add_argument("--secret", required=True)
    parser.add_argument("--fail-containing")
    args = parser.parse_args()
    veldrapeer.serve(Handler)


if __name__ == "__main__":
    main()
