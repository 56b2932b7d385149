"""The drone's firmware web service on loopback, for the tests of the firmware
updater and of the models over it.

One aiohttp application serves both addresses of the service:
- GET /ws: the WebSocket of the flashing progress. Every connection and its
  close (with the close code the server saw) is recorded.
- POST /upload: reads the body with aiohttp's own multipart reader and
  records the boundary, each part's name and file name, and the size and
  SHA-256 of the file's bytes. A file name starting with "refuse" is
  answered with 500, every other with 200.
With --close-websocket, /ws closes each WebSocket as soon as it is open,
and /upload answers only after 300 ms, so the client sees its WebSocket
closed before the upload ends.
With --websocket-after-upload, /ws opens a WebSocket only half a second
after an upload has been read whole: the two connections the updater makes
at once arrive in the order a slow WebSocket gives, and the upload is over
well before the WebSocket opens.
POST /raw reads a plain body, hashing it as /upload does, and answers its
size (the benchmark's anchor).
Control addresses for the test:
- POST /control/send: sends the request's body as a text message on every
  open WebSocket;
- POST /control/close: closes every open WebSocket from the server's side.
"""
import argparse
import asyncio
import hashlib

from aiohttp import web, WSMsgType
from aiohttp.multipart import parse_mimetype

import veldrapeer

sockets = set()
args = None
uploaded = None


async def websocket(request):
    if args.websocket_after_upload:
        await uploaded.wait()
        await asyncio.sleep(0.5)
    ws = web.WebSocketResponse()
    await ws.prepare(request)
    veldrapeer.record({"event": "ws-open", "origin": request.headers.get("Origin"),
                       "version": request.headers.get("Sec-WebSocket-Version")})
    if args.close_websocket:
        await ws.close(code=1001, message=b"going away")
        veldrapeer.record({"event": "ws-closed", "code": ws.close_code})
        return ws
    sockets.add(ws)
    try:
        async for msg in ws:
            if msg.type == WSMsgType.TEXT:
                veldrapeer.record({"event": "ws-text", "text": msg.data})
    finally:
        sockets.discard(ws)
        veldrapeer.record({"event": "ws-closed", "code": ws.close_code})
    return ws


async def upload(request):
    entry = {"event": "upload", "method": request.method,
             "content_type": parse_mimetype(request.headers.get("Content-Type", "")).type + "/" +
             parse_mimetype(request.headers.get("Content-Type", "")).subtype,
             "boundary": parse_mimetype(request.headers.get("Content-Type", "")).parameters.get("boundary"),
             "parts": []}
    reader = await request.multipart()
    refuse = False
    while True:
        part = await reader.next()
        if part is None:
            break
        digest = hashlib.sha256()
        size = 0
        while True:
            chunk = await part.read_chunk(1 << 20)
            if not chunk:
                break
            digest.update(chunk)
            size += len(chunk)
        entry["parts"].append({"name": part.name, "filename": part.filename, "size": size,
                               "sha256": digest.hexdigest()})
        if part.filename and part.filename.startswith("refuse"):
            refuse = True
    veldrapeer.record(entry)
    uploaded.set()
    if args.close_websocket:
        await asyncio.sleep(0.3)
    if refuse:
        return web.Response(status=500, text="flashing refused")
    return web.Response(text="ok")


async def raw(request):
    digest = hashlib.sha256()
    size = 0
    async for chunk in request.content.iter_chunked(1 << 20):
        digest.update(chunk)
        size += len(chunk)
    return web.Response(text=str(size))


async def control_send(request):
    text = await request.text()
    for ws in list(sockets):
        await ws.send_str(text)
    return web.Response(text=str(len(sockets)))


async def control_close(request):
    count = len(sockets)
    for ws in list(sockets):
        await ws.close(code=1001, message=b"going away")
    return web.Response(text=str(count))


async def main():
    global args, uploaded
    parser = argparse.ArgumentParser()
    parser.add_argument("--close-websocket", action="store_true")
    parser.add_argument("--websocket-after-upload", action="store_true")
    args = parser.parse_args()
    uploaded = asyncio.Event()
    app = web.Application()
    app.router.add_get("/ws", websocket)
    app.router.add_post("/upload", upload)
    app.router.add_post("/raw", raw)
    app.router.add_post("/control/send", control_send)
    app.router.add_post("/control/close", control_close)
    runner = web.AppRunner(app, access_log=None)
    await runner.setup()
    site = web.TCPSite(runner, "127.0.0.1", 0)
    await site.start()
    veldrapeer.announce(site._server.sockets[0].getsockname()[1])
    await asyncio.Event().wait()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
