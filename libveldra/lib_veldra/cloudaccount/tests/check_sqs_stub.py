"""Proves the queue stub with botocore's own SQS client: a message it signs
is accepted, one signed with another secret is refused as
SignatureDoesNotMatch."""
import json
import os
import subprocess
import sys

import botocore.session
from botocore.exceptions import ClientError

peers = os.environ["VELDRA_PEERS_DIR"]
KEY_ID, SECRET = "AKIAIOSFODNN7EXAMPLE", "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"

env = dict(os.environ, PYTHONPATH=peers, PYTHONUNBUFFERED="1")
stub = subprocess.Popen([sys.executable, os.path.join(peers, "sqs_stub.py"), "--key-id", KEY_ID, "--secret", SECRET],
                        stdout=subprocess.PIPE, env=env, text=True)
try:
    port = int(stub.stdout.readline())
    endpoint = "http://127.0.0.1:%d" % port
    queue = endpoint + "/123456789012/flights"

    def client(secret):
        return botocore.session.get_session().create_client(
            "sqs", region_name="us-east-1", endpoint_url=endpoint,
            aws_access_key_id=KEY_ID, aws_secret_access_key=secret)

    answer = client(SECRET).send_message(
        QueueUrl=queue, MessageBody="hello",
        MessageAttributes={"lumeris_version": {"DataType": "String", "StringValue": "1.0"}})
    assert answer["MessageId"], answer
    record = json.loads(stub.stdout.readline())
    assert record["signatureOk"] and record["body"] == "hello", record
    assert record["attributes"] == [{"name": "lumeris_version", "type": "String", "value": "1.0"}], record

    try:
        client("another" + SECRET[7:]).send_message(QueueUrl=queue, MessageBody="hello")
        raise AssertionError("a wrong signature was accepted")
    except ClientError as error:
        assert error.response["Error"]["Code"] == "SignatureDoesNotMatch", error.response
    print("1 passed, 0 failed")
finally:
    stub.kill()
    stub.wait()
