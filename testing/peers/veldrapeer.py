"""Shared pieces of the Python peers that tests start through PythonPeer.

A peer listens on 127.0.0.1 with port 0, prints the port it got as the first
line of its standard output (announce), then may print one JSON object per
line (record) for the test to read. serve() does both for an
http.server handler class.
"""
import json
import sys
import threading
from http.server import ThreadingHTTPServer

_lock = threading.Lock()


def announce(port):
    with _lock:
        print(port, flush=True)


def record(obj):
    with _lock:
        print(json.dumps(obj, ensure_ascii=False, sort_keys=True), flush=True)


def serve(handler_class, host="127.0.0.1"):
    """Serves handler_class on host with a free port until the process ends."""
    server = ThreadingHTTPServer((host, 0), handler_class)
    server.daemon_threads = True
    announce(server.server_address[1])
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    sys.exit(0)
